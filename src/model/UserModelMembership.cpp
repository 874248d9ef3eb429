// Who and what stands in the user tree: users arriving, moving, renamed and leaving; channels
// added, moved, renamed, re-positioned and removed; listener entries; the automatic expansion.

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QVarLengthArray>
#include <QtCore/QtDebug>

#include <vector>

namespace {

// True only in the mode where channels holding users are kept open and empty ones are collapsed.
bool expandsChannelsWithUsers(const Settings &settings) {
	return settings.channel_expansion_mode == Settings::ChannelExpansionMode::ChannelsWithUsers;
}

} // namespace

// A new user always starts under the root item. It is moved to its real channel later, through
// `moveUser`.
ClientUser *UserModel::addUser(std::uint32_t session, const QString &name) {
	ClientUser *user = ClientUser::add(session, this);
	user->name = name;

	ModelItem *item = new ModelItem(m_registry, user, false);

	// The user's six state signals reach `refreshUser` through the one connection the model made
	// with `ModelNotifier::userStateChanged`: six connections per user would cost more than the row.

	ModelItem *root = m_root.get();
	// The row is worked out while the new item is not yet among the children, and views are told
	// before the children list changes, as Qt's insert protocol requires.
	const int row = root->insertIndex(user, false);
	beginInsertRows(indexOf(root), row, row);
	root->channel->addClientUser(user);
	item->parent = root;
	root->insertChild(row, item);
	endInsertRows();

	// The root's user count rises by one to take in the new row.
	root->userCount += 1;
	emit userViewChanged();
	emit userAdded(session);
	return user;
}

// Listener entries go first, all of them, because a null channel means every channel. Then comes
// the user's own row, the registries, the counts and the signals. The user is destroyed last.
void UserModel::removeUser(ClientUser *user) {
	if (!user) {
		return;
	}
	removeChannelListener(user, nullptr);

	// A session id of 0 means there is no local user. The local user leaving clears it, so later
	// lookups of "self" find nothing.
	if (m_state.sessionId != 0 && m_state.sessionId == user->session) {
		m_state.sessionId = 0;
	}

	ModelItem *item = m_registry.itemsByUser.value(user);
	Channel *channel = user->channel;
	ModelItem *channelItem = item ? item->parent : nullptr;
	// A user without an item, or with an item that has no parent, has no row to remove, but the
	// rest of the cleanup still runs.
	if (item && channelItem) {
		const int row = item->rowOfSelf();
		beginRemoveRows(indexOf(channelItem), row, row);
		if (channel) {
			channel->removeUser(user);
		}
		channelItem->children.removeAt(row);
		endRemoveRows();
	}

	// Saved for the `userRemoved` signal, which is emitted after the user has left the session
	// registry.
	const std::uint32_t session = user->session;
	user->channel = nullptr;
	ClientUser::remove(session);
	usersByHash.remove(user->hash);

	// One fewer user in the channel the row stood under. In the channels-with-users mode, that
	// channel and any emptied ancestors then collapse.
	addToCount(channelItem, -1);
	if (channelItem && channelItem->channel && expandsChannelsWithUsers(m_state.settings)) {
		collapseEmpty(channelItem->channel);
	}

	emit userViewChanged();
	emit userRemoved(session);
	// The item first: it leaves the user's record of it, which the user's destruction ends.
	delete item;
	ClientUser::destroy(user);
}

// Does nothing unless the user, the target channel and the user's current channel all have items.
void UserModel::moveUser(ClientUser *user, Channel *channel) {
	ModelItem *item = m_registry.itemsByUser.value(user);
	ModelItem *target = m_registry.itemsByChannel.value(channel);
	ModelItem *source = item ? item->parent : nullptr;
	if (!item || !target || !source) {
		return;
	}
	// Taken before `moveItem`, which changes the item's parent.
	Channel *oldChannel = source->channel;
	moveItem(source, target, item);

	// Only the local user's own moves scroll to keep them in view and recheck which channels are
	// linked.
	if (isLocal(user)) {
		ensureSelfVisible();
		recheckLinks();
	}

	addToCount(source, -1);
	addToCount(target, 1);

	if (expandsChannelsWithUsers(m_state.settings)) {
		expandAll(channel);
		collapseEmpty(oldChannel);
	}
	emit userViewChanged();
}

// Moving the row within its own parent recomputes its place for the new name.
void UserModel::renameUser(ClientUser *user, const QString &name) {
	user->name = name;
	ModelItem *item = m_registry.itemsByUser.value(user);
	if (item && item->parent) {
		moveItem(item->parent, item->parent, item);
	}
	emit userViewChanged();
}

// Returns null and creates no item when the parent channel has no item or when `Channel::add`
// refuses the id.
Channel *UserModel::addChannel(int id, Channel *parent, const QString &name) {
	ModelItem *parentItem = m_registry.itemsByChannel.value(parent);
	if (!parentItem) {
		return nullptr;
	}
	Channel *channel = Channel::add(id, name);
	if (!channel) {
		return nullptr;
	}
	ModelItem *item = new ModelItem(m_registry, channel);
	item->parent = parentItem;

	const int row = parentItem->insertIndex(channel);
	beginInsertRows(indexOf(parentItem), row, row);
	parent->addChannel(channel);
	parentItem->insertChild(row, item);
	endInsertRows();

	// In the all-channels mode every new channel asks to be shown expanded at once.
	if (m_state.settings.channel_expansion_mode == Settings::ChannelExpansionMode::AllChannels) {
		emit expandRequested(indexOf(item));
	}
	emit channelAdded(static_cast< uint >(id));
	return channel;
}

// With `keepOccupied` set, a channel that still counts users is left alone and false is returned.
// Otherwise everything below it is removed and true is returned.
bool UserModel::removeChannel(Channel *channel, bool keepOccupied) {
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	if (!item) {
		return false;
	}
	if (keepOccupied && item->userCount != 0) {
		return false;
	}

	// Each channel's rows go in display order, a sub-channel with everything below it before the
	// next row, and the channel itself last. The walk reads each channel's rows as they stand, not
	// a copy taken beforehand: removing a user takes his listener entries with him, and one of them
	// may stand further down in a channel still being walked. It keeps its own stack: a server may
	// nest channels deeper than the call stack would allow.
	struct Pending {
		Channel *channel;
		/// Rows at the front that could not be removed and are stepped over.
		int kept;
	};
	// For example, channel A shows sub-channel B then user u, and B holds listener l. The walk
	// pushes B, removes l, detaches B, removes u, then detaches A.
	std::vector< Pending > stack{{channel, 0}};
	while (!stack.empty()) {
		Pending &top = stack.back();
		// A channel with no item counts as empty and is detached straight away.
		const ModelItem *current = m_registry.itemsByChannel.value(top.channel);
		if (current && top.kept < current->children.size()) {
			const ModelItem *child = current->children.at(top.kept);
			if (child->channel) {
				stack.push_back({child->channel, 0});
				continue;
			}
			const int rowsBefore = current->children.size();
			if (child->isListener) {
				removeChannelListener(child->user, top.channel);
			} else {
				removeUser(child->user);
			}
			// If the row count did not drop, the removal failed, for example a listener whose
			// checks refused. The walk then steps past that row instead of retrying it forever.
			if (current->children.size() >= rowsBefore) {
				++top.kept;
			}
			continue;
		}
		Channel *emptied = top.channel;
		stack.pop_back();
		detachChannel(emptied);
	}
	return true;
}

// The row is found from the item itself when it hangs under its parent's item. Otherwise the
// parent's children are searched for a row showing this channel.
void UserModel::detachChannel(Channel *channel) {
	// The root channel and its item stay.
	if (!channel->parent) {
		return;
	}
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	ModelItem *parentItem = m_registry.itemsByChannel.value(channel->parent);
	int row = item && item->parent == parentItem ? item->rowOfSelf() : -1;
	for (int i = 0; row < 0 && parentItem && i < parentItem->children.size(); ++i) {
		if (parentItem->children.at(i)->channel == channel) {
			row = i;
		}
	}
	if (row >= 0) {
		beginRemoveRows(indexOf(parentItem), row, row);
		channel->parent->removeChannel(channel);
		parentItem->children.removeAt(row);
		linkedChannels.remove(channel);
		endRemoveRows();
	} else {
		// Not shown under its parent: only the objects need taking apart.
		channel->parent->removeChannel(channel);
		linkedChannels.remove(channel);
	}

	// The channel leaves the registry before the signal. Its id is still readable there because it
	// is only destroyed after its item is deleted.
	Channel::remove(channel);
	emit channelRemoved(static_cast< uint >(channel->id));
	delete item;
	Channel::destroy(channel);
}

// Does nothing unless the channel, its new parent and its current parent all have items.
void UserModel::moveChannel(Channel *channel, Channel *newParent) {
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	ModelItem *target = m_registry.itemsByChannel.value(newParent);
	ModelItem *source = item ? item->parent : nullptr;
	if (!item || !target || !source) {
		return;
	}
	Channel *oldParent = source->channel;
	ModelItem *moved = moveItem(source, target, item);

	// The moved subtree's whole user count is taken from the old parent and given to the new one.
	// The item `moveItem` returns is the one whose count is read.
	addToCount(source, -moved->userCount);
	addToCount(target, moved->userCount);

	ensureSelfVisible();
	if (expandsChannelsWithUsers(m_state.settings)) {
		collapseEmpty(oldParent);
	}
}

// The channel with id 0, or one with no parent item, has no place to re-sort, so its row is only
// refreshed.
void UserModel::renameChannel(Channel *channel, const QString &name) {
	channel->name = name;
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	if (channel->id != 0 && item && item->parent) {
		moveItem(item->parent, item->parent, item);
	} else {
		refresh(item);
	}
	emit channelRenamed(static_cast< uint >(channel->id));
}

// A new position changes the channel's place among its siblings, so the row is re-placed just as
// on rename.
void UserModel::repositionChannel(Channel *channel, std::int32_t position) {
	channel->position = position;
	ModelItem *item = m_registry.itemsByChannel.value(channel);
	if (channel->id != 0 && item && item->parent) {
		moveItem(item->parent, item->parent, item);
	} else {
		refresh(item);
	}
}

void UserModel::addChannelListener(ClientUser *user, Channel *channel) {
	ModelItem *parentItem = m_registry.itemsByChannel.value(channel);
	if (!user || !parentItem) {
		return;
	}
	// The row first: the new entry is not among the children yet.
	const int row = parentItem->insertIndex(user, true);
	ModelItem *item = new ModelItem(m_registry, user, true);
	item->parent = parentItem;
	beginInsertRows(indexOf(parentItem), row, row);
	parentItem->insertChild(row, item);
	endInsertRows();

	// Listener entries count as users of their channel. This keeps a channel that only has
	// listeners from being collapsed as empty.
	addToCount(parentItem, 1);
	emit userViewChanged();
}

void UserModel::removeChannelListener(ClientUser *user, Channel *channel) {
	// A copy of the user's listener entries, so removals made in the loops do not disturb the list
	// being walked.
	const QList< ModelItem * > items = m_registry.listenerItemsByUser.value(user);
	if (items.isEmpty()) {
		return;
	}
	// With a channel given, only the first entry shown under that channel is removed. If there is
	// none, the fact is logged as critical and nothing changes.
	if (channel) {
		ModelItem *channelItem = m_registry.itemsByChannel.value(channel);
		for (ModelItem *item : items) {
			if (channelItem && item->parent == channelItem && item->rowOfSelf() >= 0) {
				removeChannelListener(item, channelItem);
				return;
			}
		}
		qCritical("UserModel::removeChannelListener: Can't find item for provided channel");
		return;
	}
	for (ModelItem *item : items) {
		removeChannelListener(item, nullptr);
	}
}

// A null parent means the item's own parent. When the parent differs from the item's own, the row
// is searched for among the parent's children.
void UserModel::removeChannelListener(ModelItem *item, ModelItem *parent) {
	if (!parent && item) {
		parent = item->parent;
	}
	if (!item || !parent) {
		qCritical("UserModel::removeChannelListener: Invalid state encountered");
		return;
	}
	const int row = item->parent == parent ? item->rowOfSelf() : parent->children.indexOf(item);
	if (row < 0) {
		qCritical("UserModel::removeChannelListener: Item does not match parent");
		return;
	}
	if (!item->user) {
		qCritical("UserModel::removeChannelListener: Can't find associated ClientUser");
		return;
	}
	if (!parent->channel) {
		qCritical("UserModel::removeChannelListener: Can't find associated Channel");
		return;
	}
	beginRemoveRows(indexOf(parent), row, row);
	parent->children.removeAt(row);
	endRemoveRows();

	// Undoes the +1 that `addChannelListener` gave the channel's count.
	addToCount(parent, -1);
	if (expandsChannelsWithUsers(m_state.settings)) {
		collapseEmpty(parent->channel);
	}
	emit userViewChanged();
	delete item;
}

// Clears the pending comment and description state, then empties the tree below the root. The root
// item itself stays.
void UserModel::removeAll() {
	pendingCommentSession = 0;
	pendingDescriptionChannel = -1;
	commentRequestedByClick = false;

	ModelItem *root = m_root.get();
	// Each pass works on a snapshot, because removing rows changes the root's children. Root-level
	// listeners go first, so the second pass sees only channels and users.
	const QList< ModelItem * > first = root->children;
	for (ModelItem *child : first) {
		if (child->isListener) {
			removeChannelListener(child, root);
		}
	}
	const QList< ModelItem * > second = root->children;
	for (ModelItem *child : second) {
		if (child->channel) {
			// `keepOccupied` is false, so occupied channels go too, together with their users and
			// listeners.
			removeChannel(child->channel, false);
		} else if (!child->isListener) {
			removeUser(child->user);
		}
	}
	linkedChannels.clear();
	emit userViewChanged();
}

void UserModel::ensureSelfVisible() {
	// Without a local session there is no own row to scroll to.
	if (m_state.sessionId == 0) {
		return;
	}
	const QModelIndex self = index(ClientUser::get(m_state.sessionId));
	if (self.isValid()) {
		emit scrollToRequested(self);
	}
}

void UserModel::expandAll(Channel *channel) {
	// Looked up once. When no view listens for expand requests, walking the ancestors would be
	// wasted.
	static const QMetaMethod expandSignal = QMetaMethod::fromSignal(&UserModel::expandRequested);
	if (!isSignalConnected(expandSignal)) {
		return;
	}
	QVarLengthArray< const ModelItem *, 16 > path;
	for (const ModelItem *item = m_registry.itemsByChannel.value(channel); item; item = item->parent) {
		path.append(item);
	}
	// The root first.
	for (auto it = path.crbegin(); it != path.crend(); ++it) {
		const QModelIndex idx = indexOf(*it);
		if (idx.isValid()) {
			emit expandRequested(idx);
		}
	}
}

void UserModel::collapseEmpty(Channel *channel) {
	// Walks up from the channel and collapses each ancestor whose count is 0. It stops at the
	// first one that still has users, or that has no item. For example, an empty channel under a
	// parent counting 3 collapses alone.
	for (Channel *c = channel; c; c = c->parent) {
		const ModelItem *item = m_registry.itemsByChannel.value(c);
		if (!item || item->userCount != 0) {
			return;
		}
		emit collapseRequested(indexOf(item));
	}
}
