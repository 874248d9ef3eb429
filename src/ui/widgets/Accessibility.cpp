/*
 * Builds the screen-reader texts for users and channels from their fields, using translated fixed
 * words, and helps widgets give better accessible names and descriptions. The user and channel
 * texts are strings of phrases, each ending in a comma. There are also helpers that strip HTML
 * tags from a label's text, name the wizard buttons, and find the first widget that can take
 * focus.
 */
#include "ui/widgets/Accessibility.h"

#include "model/Channel.h"
#include "model/ClientUser.h"

#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWizard>

namespace Accessibility {

namespace {

QString word(const char *text) {
	// Translated in the QObject context, so every word here shares one translation context.
	return QObject::tr(text);
}

} // namespace

QString removeHTMLTags(const QString &text) {
	// Removes each run from "<" to the next ">": "<b>Name</b>:" becomes "Name:". Entities stay as
	// they are.
	static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
	return QString(text).remove(tag);
}

void setDescriptionFromLabel(QWidget *widget, const QWidget *label) {
	// Only a QLabel gives a description; any other widget keeps its own.
	if (const auto *textLabel = qobject_cast< const QLabel * >(label)) {
		widget->setAccessibleDescription(removeHTMLTags(textLabel->text()));
	}
}

void fixWizardButtonLabels(QWizard *wizard) {
	wizard->button(QWizard::NextButton)->setAccessibleName(word("Next"));
	wizard->button(QWizard::BackButton)->setAccessibleName(word("Back"));
}

QString userToText(const ClientUser *user, unsigned int localSession) {
	// With session 0 no lookup is made; the own user is found by pointer equality.
	if (localSession != 0 && user == ClientUser::get(localSession)) {
		return QStringLiteral("%1, %2").arg(word("This is you"), user->name);
	}
	// The own user comes first, then a friend name, then a local nickname, and last the server
	// name.
	const QString friendName = user->friendName.get();
	if (!friendName.isEmpty()) {
		return QStringLiteral("%1 %2").arg(word("friend"), friendName);
	}
	return QStringLiteral("%1 %2").arg(word("user"), user->localNickname.isEmpty() ? user->name : user->localNickname);
}

QString userToDescription(const ClientUser *user) {
	// A server mute, suppression or self-mute each count as muted.
	const bool muted = user->mute || user->suppress || user->selfMute;
	const bool deafened = user->deaf || user->selfDeaf;
	QString state;
	if (muted && deafened) {
		state = word("muted and deafened");
	} else if (muted) {
		state = word("muted");
	} else if (user->localMute) {
		state = word("locally muted");
	} else {
		state = word("unmuted");
	}
	// Phrases are joined with no space: a muted user who is recording gives "status
	// muted,recording,".
	QString text = QStringLiteral("%1 %2,").arg(word("status"), state);
	if (user->recording) {
		text += QStringLiteral("%1,").arg(word("recording"));
	}
	if (user->prioritySpeaker) {
		text += QStringLiteral("%1,").arg(word("priority speaker"));
	}
	if (!user->comment.isEmpty()) {
		// A comment longer than 20 characters is replaced by a phrase; a shorter one is read out
		// in full.
		text += QStringLiteral("%1,").arg(user->comment.size() > 20 ? word("has a long comment") : user->comment);
	}
	if (user->localIgnore) {
		text += QStringLiteral("%1,").arg(word("text messages ignored"));
	}
	if (user->userId >= 0) {
		text += QStringLiteral("%1,").arg(word("registered"));
	}
	return text;
}

QString channelToText(const Channel *channel) {
	return QStringLiteral("%1 %2").arg(word("channel"), channel->name);
}

QString channelToDescription(const Channel *channel, unsigned int localSession) {
	const ClientUser *self = localSession != 0 ? ClientUser::get(localSession) : nullptr;
	QString access;
	// The own channel wins over any enter restriction.
	if (self && self->channel.get() == channel) {
		access = word("your channel");
	} else if (channel->hasEnterRestrictions) {
		access = channel->localUserCanEnter ? word("accessible") : word("inaccessible");
	} else {
		access = word("public");
	}
	QString text = QStringLiteral("%1 %2,").arg(word("status"), access);
	if (channel->filterMode == ChannelFilterMode::Hide) {
		text += QStringLiteral("%1,").arg(word("filtered"));
	} else if (channel->filterMode == ChannelFilterMode::Pin) {
		text += QStringLiteral("%1,").arg(word("pinned"));
	}
	if (!channel->description.isEmpty()) {
		// The description is appended after a colon, unlike the comma-ended phrases before it.
		text += QStringLiteral(": %1").arg(channel->description);
	}
	return text;
}

QWidget *findFirstFocusableChild(QWidget *root) {
	// Breadth first: the root itself is checked first, then nearer descendants before deeper ones.
	// Disabled widgets and labels are skipped but their children are still searched. Returns null
	// when nothing qualifies.
	QQueue< QObject * > queue;
	queue.enqueue(root);
	while (!queue.isEmpty()) {
		QObject *object = queue.dequeue();
		auto *widget = qobject_cast< QWidget * >(object);
		if (widget && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus &&
		    !qobject_cast< QLabel * >(widget)) {
			return widget;
		}
		for (QObject *child : object->children()) {
			queue.enqueue(child);
		}
	}
	return nullptr;
}

} // namespace Accessibility
