// What existing rows of the user tree show: registration, certificate hash and friend name, the
// comments and descriptions with their seen state, the links of the local user's channel, row
// refreshes and the display text of a user.

#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"

#include "core/DisplayText.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTimer>

#include <cmath>
#include <limits>
#include <optional>

namespace {

/// 6·log2(factor) rounded to whole decibels; none when that is not a representable number.
std::optional< int > wholeDecibels(float factor) {
	// Six decibels per doubling of the factor: 2.0 gives 6·1 = 6, 0.5 gives −6 and 1.0 gives 0. A
	// factor of zero makes log2 minus infinity and a negative factor makes it NaN; the check below
	// turns both into no value.
	const double decibels = std::round(6.0 * std::log2(static_cast< double >(factor)));
	// The range is checked on the double before the cast, because converting a double outside the
	// range of int is undefined behaviour.
	if (!std::isfinite(decibels) || decibels > std::numeric_limits< int >::max() ||
	    decibels < std::numeric_limits< int >::min()) {
		return std::nullopt;
	}
	return static_cast< int >(decibels);
}

QByteArray sha1Of(const QString &text) {
	// An empty text maps to an empty hash, the same "no comment" mark that commentState tests for.
	return text.isEmpty() ? QByteArray() : QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

} // namespace

// Three icon states for a row's comment: 0 when there is neither text nor hash, 1 when present and
// unseen, 2 when present and seen. A missing item counts as unseen. The setters compare the state
// before and after a change and refresh the row only when it differs.
int UserModel::commentState(const QString &text, const QByteArray &hash, const ModelItem *item) {
	if (text.isEmpty() && hash.isEmpty()) {
		return 0;
	}
	return item && item->commentSeen ? 2 : 1;
}

// Looks the comment up by its hash under this row's identity. Without an item or a database the
// answer is false, so the comment then shows as unseen.
bool UserModel::seenInDatabase(const ModelItem *item, const QByteArray &hash) const {
	if (!item || !m_state.database) {
		return false;
	}
	return m_state.database->seenComment(item->hash(m_state.serverHandler.get()), hash);
}

// Caches the text under its hash so that it can be found later by hash alone. Without a database
// nothing is kept.
void UserModel::storeBlob(const QByteArray &hash, const QString &text) const {
	if (m_state.database) {
		m_state.database->setBlob(hash, text.toUtf8());
	}
}

void UserModel::setUserId(ClientUser *user, int userId) {
	user->userId = userId;
	refresh(index(user));
}

// Moves the user's entry in usersByHash from its old hash to the new one. No row is refreshed,
// because the hash is not part of the display.
void UserModel::setHash(ClientUser *user, const QString &hash) {
	if (!user->hash.isEmpty()) {
		usersByHash.remove(user->hash);
	}
	user->hash = hash;
	usersByHash.insert(hash, user);
}

void UserModel::setFriendName(ClientUser *user, const QString &name) {
	user->friendName = name;
	refresh(index(user));
}

void UserModel::setComment(ClientUser *user, const QString &comment) {
	// A comment cleared while only its hash was known (the text never fetched) still changes the
	// row: the early stop needs the hash to be unchanged too, and the old state counts the old hash.
	const QByteArray oldHash = user->commentHash;
	user->commentHash = sha1Of(comment);
	if (comment == user->comment && oldHash == user->commentHash) {
		return;
	}
	// The item is null when the user has no row. Every use below checks for this, and the seen
	// flag is then kept nowhere.
	ModelItem *item = m_registry.itemsByUser.value(user);
	const int oldState = commentState(user->comment, oldHash.isEmpty() ? user->commentHash : oldHash, item);
	user->comment = comment;

	int newState = 0;
	if (comment.isEmpty()) {
		if (item) {
			// An empty comment leaves nothing to read, so the flag is set to seen and newState
			// stays 0.
			item->commentSeen = true;
		}
	} else {
		// Every non-empty text is cached under its hash, whichever branch follows.
		storeBlob(user->commentHash, comment);
		// A pending request equal to the session marks a comment the user asked to see in a
		// tooltip. The request is consumed, the comment is counted unseen and the tooltip is asked
		// for.
		if (pendingCommentSession != 0 && pendingCommentSession == user->session) {
			pendingCommentSession = 0;
			if (item) {
				item->commentSeen = false;
			}
			emit toolTipRequested(index(user), commentRequestedByClick);
		} else if (pendingCommentSession != 0 && pendingCommentSession == ~user->session) {
			pendingCommentSession = 0;
			// After the message that brought the comment has been handled.
			const std::uint32_t session = user->session;
			// The request is deferred to the event loop with a zero timer. Only the session number
			// is captured, and the user is looked up again because it may have left before the
			// timer fires.
			QTimer::singleShot(0, this, [this, session] {
				if (ClientUser::get(session)) {
					emit commentViewRequested(session);
				}
			});
		} else {
			// Otherwise the seen state comes from the database. A hash already marked seen gives
			// state 2 and a new hash gives 1.
			const bool seen = seenInDatabase(item, user->commentHash);
			if (item) {
				item->commentSeen = seen;
			}
			newState = seen ? 2 : 1;
		}
	}
	// Only a change of icon state needs a repaint. Replacing one text with another that has the
	// same seen state leaves the row as it is.
	if (oldState != newState) {
		refresh(item);
	}
}

// Descriptions follow the user version. The request field is pendingDescriptionChannel, holding
// the channel id, with −1 for no request. There is no full-view request here.
void UserModel::setComment(Channel *channel, const QString &description) {
	// As for users: a description cleared while only its hash was known changes the row.
	const QByteArray oldHash = channel->descriptionHash;
	channel->descriptionHash = sha1Of(description);
	if (description == channel->description && oldHash == channel->descriptionHash) {
		return;
	}
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	const int oldState = commentState(channel->description, oldHash, item);
	channel->description = description;

	int newState = 0;
	if (description.isEmpty()) {
		if (item) {
			item->commentSeen = true;
		}
	} else {
		storeBlob(channel->descriptionHash, description);
		if (pendingDescriptionChannel != -1 && pendingDescriptionChannel == channel->id) {
			pendingDescriptionChannel = -1;
			if (item) {
				item->commentSeen = false;
			}
			emit toolTipRequested(index(channel), commentRequestedByClick);
		} else {
			const bool seen = seenInDatabase(item, channel->descriptionHash);
			if (item) {
				item->commentSeen = seen;
			}
			newState = seen ? 2 : 1;
		}
	}
	if (oldState != newState) {
		refresh(item);
	}
}

void UserModel::setCommentHash(ClientUser *user, const QByteArray &hash) {
	// An unchanged hash keeps whatever text is already known for it.
	if (hash == user->commentHash) {
		return;
	}
	ModelItem *item = m_registry.itemsByUser.value(user);
	const int oldState = commentState(user->comment, user->commentHash, item);
	// The stored text belonged to the old hash, so it is dropped. The seen state is then looked up
	// by the new hash.
	user->comment.clear();
	user->commentHash = hash;
	const bool seen = seenInDatabase(item, hash);
	if (item) {
		item->commentSeen = seen;
	}
	if (oldState != (seen ? 2 : 1)) {
		refresh(item);
	}
}

void UserModel::setCommentHash(Channel *channel, const QByteArray &hash) {
	if (hash == channel->descriptionHash) {
		return;
	}
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	const int oldState = commentState(channel->description, channel->descriptionHash, item);
	channel->description.clear();
	channel->descriptionHash = hash;
	const bool seen = seenInDatabase(item, hash);
	if (item) {
		item->commentSeen = seen;
	}
	if (oldState != (seen ? 2 : 1)) {
		refresh(item);
	}
}

// Marks a row's comment seen only once. An already-seen row returns early, so neither the view nor
// the database is told twice. A channel row stores its description hash and a user row its comment
// hash.
void UserModel::seenComment(const QModelIndex &idx) {
	if (!idx.isValid()) {
		return;
	}
	ModelItem *item = static_cast< ModelItem * >(idx.internalPointer());
	if (item->commentSeen) {
		return;
	}
	item->commentSeen = true;
	emit dataChanged(idx, idx);
	if (m_state.database) {
		const QByteArray hash = item->channel ? item->channel->descriptionHash : item->user->commentHash;
		m_state.database->setSeenComment(item->hash(m_state.serverHandler.get()), hash);
	}
}

void UserModel::linkChannels(Channel *channel, const QList< Channel * > &links) {
	// Null entries are skipped. The local user's linked set is then recomputed once for the whole
	// list.
	for (Channel *other : links) {
		if (other) {
			channel->link(other);
		}
	}
	recheckLinks();
}

void UserModel::unlinkChannels(Channel *channel, const QList< Channel * > &links) {
	for (Channel *other : links) {
		channel->unlink(other);
	}
	recheckLinks();
}

// Keeps linkedChannels equal to the set returned by allLinks() for the local user's channel, and
// refreshes only the channels whose membership changed. Without a local user or channel it returns
// early, and linkedChannels keeps its old value.
void UserModel::recheckLinks() {
	const ClientUser *self = m_state.sessionId != 0 ? ClientUser::get(m_state.sessionId) : nullptr;
	if (!self || !self->channel) {
		return;
	}
	Channel *home = self->channel;
	const QSet< Channel * > links = home->allLinks();
	if (links == linkedChannels) {
		return;
	}
	// This is the symmetric difference: for example, old {A, B} and new {A, C} give {B, C}.
	QSet< Channel * > changed = (links - linkedChannels) | (linkedChannels - links);
	// When either set has exactly one member, the home channel is refreshed too, even if it is not
	// in the difference.
	if (links.size() == 1 || linkedChannels.size() == 1) {
		changed.insert(home);
	}
	linkedChannels = links;
	bool refreshed = false;
	for (Channel *channel : qAsConst(changed)) {
		refresh(index(channel));
		refreshed = true;
	}
	if (refreshed) {
		emit userViewChanged();
	}
}

void UserModel::userStateChanged() {
	// When the slot is called directly, sender() is null. qobject_cast then gives null, and
	// refreshUser does nothing.
	refreshUser(qobject_cast< ClientUser * >(sender()));
}

void UserModel::refreshUser(const ClientUser *user) {
	const ModelItem *item = user ? m_registry.itemsByUser.value(user) : nullptr;
	if (!item) {
		return;
	}
	refresh(item);
	emit userViewChanged();
}

// The volumes passed in are ignored. Only the local user's listener row in that channel is
// refreshed, so its display string recomputes the decibels.
void UserModel::on_channelListenerLocalVolumeAdjustmentChanged(uint channelId, float, float) {
	const ClientUser *self = m_state.sessionId != 0 ? ClientUser::get(m_state.sessionId) : nullptr;
	const Channel *channel = Channel::get(static_cast< int >(channelId));
	refresh(channelListenerIndex(self, channel));
}

void UserModel::forceVisualUpdate(Channel *channel) {
	if (channel) {
		const QModelIndex idx = index(channel);
		if (idx.isValid()) {
			emit dataChanged(idx, idx);
		}
	} else if (rowCount() > 0) {
		// Every row: announced as the whole top level (a range of valid indexes, which views take as
		// the whole tree) rather than with invalid indexes, which break the model contract.
		emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
	}
	// userViewChanged is emitted in every case, even when there are no rows.
	emit userViewChanged();
}

void UserModel::forceVisualUpdate() {
	forceVisualUpdate(nullptr);
}

void UserModel::updateOverlay() {
	emit userViewChanged();
}

// Builds the name, then the friend name in parentheses, then the nickname in brackets, then the
// volume. Example: name ann, friend name Anna, nickname boss, factor 2.0, nicknames-only off gives
// "ann (Anna) [boss]" followed by three spaces and "|+6|", with each name passed through
// DisplayText::cut.
QString UserModel::createDisplayString(const ClientUser *user, bool isListener, const Channel *parent) const {
	float factor = 1.0f;
	// A user row uses the user's own local volume. A listener row uses the listener adjustment
	// only for the local user's listener in that channel. Any other row keeps 1.0, which shows no
	// volume.
	if (!isListener) {
		factor = user->localVolume.load();
	} else if (parent && isLocal(user) && m_state.channelListenerManager) {
		factor = m_state.channelListenerManager->getListenerVolumeAdjustment(user->session, parent->id).factor;
	}
	const std::optional< int > decibels = wholeDecibels(factor);

	const Settings &settings = m_state.settings;
	const QString friendName = user->friendName.get();
	const QString &nickname = user->localNickname;

	// In nicknames-only mode with a nickname set, the nickname replaces the name and is not
	// repeated in brackets below.
	QString text = DisplayText::cut(settings.display_nicknames_only && !nickname.isEmpty() ? nickname : user->name);
	// A friend name that differs from the name only in case adds nothing and is left out.
	if (!friendName.isEmpty() && friendName.compare(user->name, Qt::CaseInsensitive) != 0) {
		text += QLatin1Char(' ') + QStringLiteral("(%2)").arg(DisplayText::cut(friendName));
	}
	if (!settings.display_nicknames_only && !nickname.isEmpty() &&
	    nickname.compare(user->name, Qt::CaseInsensitive) != 0) {
		text += QLatin1Char(' ') + QStringLiteral("[%1]").arg(DisplayText::cut(nickname));
	}
	// Zero and unrepresentable adjustments show nothing. The %+d format always writes the sign, so
	// −6 appears as |-6|.
	if (decibels && *decibels != 0 && settings.display_volume_adjustments) {
		text += QStringLiteral("   ") + QString::asprintf("|%+d|", *decibels);
	}
	return text;
}
