/*
 * Turns users and channels into the short texts a screen reader speaks: a name line and a
 * comma-separated list of states in a fixed order, or an empty string for a null pointer. The
 * local session id from the global state decides which user is "you" and which channel is "your
 * channel".
 */
#include "ui/main/Accessibility.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace {

QString tr(const char *text) {
	return QCoreApplication::translate("Accessibility", text);
}

bool isLocalUser(const ClientUser *user) {
	// A session id of 0 matches no user, so without global state or a session nobody counts as the
	// local user.
	return g_globalState && g_globalState->sessionId != 0 && user->session == g_globalState->sessionId;
}

} // namespace

namespace Accessibility {

QString userToText(const ClientUser *user) {
	if (!user) {
		return QString();
	}
	if (isLocalUser(user)) {
		return tr("This is you, %1").arg(user->name);
	}
	// A friend name wins over the local nickname, which in turn wins over the server name.
	const QString friendName = user->friendName.get();
	if (!friendName.isEmpty()) {
		return tr("friend %1").arg(friendName);
	}
	return tr("user %1").arg(user->localNickname.isEmpty() ? user->name : user->localNickname);
}

QString userToDescription(const ClientUser *user) {
	if (!user) {
		return QString();
	}
	QStringList states;
	if (user->selfMute) {
		states << tr("muted by self");
	}
	if (user->selfDeaf) {
		states << tr("deafened by self");
	}
	if (user->mute) {
		states << tr("muted by server");
	}
	if (user->deaf) {
		states << tr("deafened by server");
	}
	if (user->suppress) {
		states << tr("suppressed");
	}
	if (user->localMute) {
		states << tr("locally muted");
	}
	if (user->localIgnore) {
		states << tr("text messages ignored");
	}
	if (user->recording) {
		states << tr("recording");
	}
	if (user->prioritySpeaker) {
		states << tr("priority speaker");
	}
	if (!user->commentHash.isEmpty()) {
		states << tr("has a comment");
	}
	// A user id below 0 adds no "registered".
	if (user->userId >= 0) {
		states << tr("registered");
	}
	return states.join(QStringLiteral(", "));
}

QString channelToText(const Channel *channel) {
	return channel ? tr("channel %1").arg(channel->name) : QString();
}

QString channelToDescription(const Channel *channel) {
	if (!channel) {
		return QString();
	}
	QStringList states;
	const ClientUser *self =
	    g_globalState && g_globalState->sessionId != 0 ? ClientUser::get(g_globalState->sessionId) : nullptr;
	if (self && self->channel.get() == channel) {
		states << tr("your channel");
	}
	// Without enter restrictions the channel is public; otherwise it is accessible or inaccessible
	// according to whether the local user can enter it.
	if (!channel->hasEnterRestrictions.load()) {
		states << tr("public");
	} else {
		states << (channel->localUserCanEnter.load() ? tr("accessible") : tr("inaccessible"));
	}
	// Filter modes other than Pin and Hide add nothing.
	if (channel->filterMode == ChannelFilterMode::Pin) {
		states << tr("pinned");
	} else if (channel->filterMode == ChannelFilterMode::Hide) {
		states << tr("filtered");
	}
	if (!channel->descriptionHash.isEmpty()) {
		states << tr("has a description");
	}
	return states.join(QStringLiteral(", "));
}

} // namespace Accessibility
