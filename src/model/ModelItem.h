#ifndef DRENOT_MODEL_MODELITEM_H_
#define DRENOT_MODEL_MODELITEM_H_

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

class Channel;
class ClientUser;
class ModelItemRegistry;
class ServerHandler;

/// One row of the user tree: a channel, a user in his channel, or a user's listener entry in a
/// channel he listens to. A plain record; the tree of these is owned by `UserModel`.
///
/// Items are replaced by copies when they move (`UserModel::moveItem`), so a `ModelItem*` must not
/// be kept across a change of the tree: look it up again through the registry.
///
/// GUI thread only.
class ModelItem {
public:
	/// A channel item, registered for the channel; its parent is the item of the channel's parent
	/// channel (none when that has no item).
	ModelItem(ModelItemRegistry &registry, Channel *channel);
	/// A user item (registered for the user) or a listener item (added to the user's listener items).
	ModelItem(ModelItemRegistry &registry, ClientUser *user, bool isListener);
	/// A copy without children, registered in place of the copied item (a listener copy beside it).
	ModelItem(const ModelItem &other);
	/// Unregisters the item where the registry still names it; the children are not destroyed.
	~ModelItem();
	ModelItem &operator=(const ModelItem &) = delete;

	/// Destroys every descendant, depth first, and sets `userCount` to 0.
	void wipe();

	/// The row of this item under its parent; 0 without parent, -1 when the parent does not hold it.
	int rowOfSelf() const;
	/// The channel of the child at row; null out of range or for a user or listener child.
	Channel *channelAt(int row) const;
	/// The row at which the channel's item belongs among the children, not counting the channel's
	/// own item if it is already one of them.
	int insertIndex(const Channel *channel) const;
	/// The row at which a user item (or, with isListener, a listener item) for the user belongs,
	/// not counting such an item of the user if it is already a child.
	int insertIndex(const ClientUser *user, bool isListener) const;
	/// The identity under which the local database remembers that this item's comment was seen. A
	/// channel's identity includes the server's host and port while handler runs.
	QString hash(const ServerHandler *handler) const;

	bool isChannel() const { return channel != nullptr; }

	/// Puts child into `children` at row (the child's `parent` is the caller's to set).
	void insertChild(int row, ModelItem *child) {
		children.insert(row, child);
		child->m_rowHint = row;
	}

	ModelItemRegistry &registry;
	Channel *channel = nullptr;
	ClientUser *user = nullptr;
	bool isListener = false;
	bool commentSeen = true;
	ModelItem *parent = nullptr;
	QList< ModelItem * > children;
	/// User and listener items anywhere below this item.
	int userCount = 0;

private:
	/// Where `rowOfSelf` found this item last; only a place to start looking.
	mutable int m_rowHint = 0;
};

/// The user items of one tree by user. Each user keeps its own (a user stands in one tree at a
/// time), so that the lookup, which every arrival and move of a user makes several times, costs no
/// hash; an entry that another tree made is not this tree's. The users must outlive their items.
class UserItemIndex {
public:
	explicit UserItemIndex(const ModelItemRegistry &owner) : m_owner(owner) {}
	UserItemIndex(const UserItemIndex &) = delete;
	UserItemIndex &operator=(const UserItemIndex &) = delete;

	/// The user's item in this tree; null for none.
	ModelItem *value(const ClientUser *user) const;
	/// Makes item the user's item, in place of any other.
	void insert(const ClientUser *user, ModelItem *item);
	/// Forgets the user's item when it is still item.
	void remove(const ClientUser *user, const ModelItem *item);

private:
	const ModelItemRegistry &m_owner;
};

/// The lookups from model objects to their items, and the sibling order, shared by every item of
/// one tree.
class ModelItemRegistry {
public:
	explicit ModelItemRegistry(bool usersBeforeChannels) : usersBeforeChannels(usersBeforeChannels) {}
	ModelItemRegistry(const ModelItemRegistry &) = delete;
	ModelItemRegistry &operator=(const ModelItemRegistry &) = delete;

	QHash< const Channel *, ModelItem * > itemsByChannel;
	UserItemIndex itemsByUser{*this};
	QHash< const ClientUser *, QList< ModelItem * > > listenerItemsByUser;
	/// Listener items, then user items, then channels; when false, channels come first.
	const bool usersBeforeChannels;
};

#endif
