#ifndef DRENOT_MODEL_CHANNEL_H_
#define DRENOT_MODEL_CHANNEL_H_

#include "storage/ChannelFilterMode.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ChanACL;
class ChannelPointer;
class ClientUser;
class Group;
class User;

class Channel;

/// A counted reference to a channel: while it is held the channel object stays alive, also after
/// the GUI thread destroyed it.
using ChannelPtr = std::shared_ptr< Channel >;

/// One channel of the server's tree, registered by id; the root has id 0.
///
/// Ownership and lifetime. `add` makes the channel and holds it in a counted reference, the owner's, which `destroy`
/// drops (the owner's deletion) after the channel left the registry; readers take references of their own
/// (`getShared`, `sharedFromThis`). The object is freed when the last reference goes, on the GUI thread
/// (`ModelLifetime`). A child is not made a QObject child of its parent: Qt
/// would then delete a chain of nested channels recursively, one stack frame per level, and regardless of other
/// threads' references. The parent still owns its children: `destroy` takes the whole subtree down, iteratively.
///
/// Thread rules:
/// - The registry (`add`, `remove`, `destroy`) and the tree (every field but the two atomics) are
///   changed on the GUI thread only; the registry's lock is private and held only inside `get`,
///   `getShared`, `all`, `add`, `remove` and `destroy`.
/// - `get` may be called on any thread, but only the GUI thread may dereference what it returns.
///   Other threads use `getShared` (or `User::channel.shared()`) and read only `id` (fixed) and
///   the two atomic fields.
/// - Nothing here recurses over the tree, so its depth is bounded by memory only.
class Channel : public QObject, public std::enable_shared_from_this< Channel > {
	Q_OBJECT
	Q_DISABLE_COPY(Channel)

public:
	/// What `isFiltered` decides by; `current` reads them from the global state.
	struct FilterRules {
		/// Setting `filter_active`.
		bool filterActive = false;
		/// Setting `filter_hides_empty_channel`.
		bool hidesEmptyChannels = true;
		/// The local user's channel; none before the server synchronised the session.
		const Channel *localChannel = nullptr;

		/// GUI thread. The settings and the local user's channel of `g_globalState`; filtering off
		/// without a global state.
		static FilterRules current();
	};

	/// Any thread. The channel with this id, null when there is none. See the thread rules for who
	/// may dereference it.
	static Channel *get(int id);
	/// Any thread. A counted reference to the channel with this id, null when there is none.
	static ChannelPtr getShared(int id);
	/// GUI thread. Every registered channel, in the registry's order, taken under its read lock.
	static QList< Channel * > all();
	/// GUI thread. Makes and registers a channel without parent; null (and nothing changed) when
	/// the id is already registered. `ModelNotifier::channelAdded` is emitted once it is registered.
	static Channel *add(int id, const QString &name);
	/// GUI thread. Takes the channel's id out of the registry (when it is registered for this
	/// channel); the channel stays alive until `destroy`.
	static void remove(Channel *channel);
	/// GUI thread. The owner's deletion of a channel made by `add`, doing what a destructor
	/// does: the channel leaves its parent; the whole subtree is unregistered, its users are removed
	/// and destroyed (never the channels' object children), its access-control
	/// entries and groups are deleted and its links are undone; then the owner's references are
	/// dropped. Each object is freed once no other thread holds a reference to it. Work and stack
	/// use grow with the subtree's size, never with recursion depth. The caller must not use the
	/// pointers of the subtree afterwards.
	static void destroy(Channel *channel);

	/// Any thread. A counted reference to this channel; null for one that is already freed.
	ChannelPtr sharedFromThis() { return weak_from_this().lock(); }

	/// Hangs child below this channel (appended to `children`).
	void addChannel(Channel *child);
	/// Unhangs child: its `parent` is cleared and every occurrence leaves `children`.
	void removeChannel(Channel *child);
	/// Moves the user into this channel: out of the previous one (which emits its `channelExited`),
	/// `channel` set, appended to `users`, then `channelEntered` (this, previous, user).
	void addClientUser(ClientUser *user);
	/// Takes every occurrence of the user out of `users`, then emits `channelExited` (this, user).
	/// The user's `channel` stays as it is.
	void removeUser(User *user);

	/// Links the two channels both ways (nothing when they are linked already).
	void link(Channel *other);
	/// Undoes the link with other, both ways; with null undoes every link of this channel.
	void unlink(Channel *other = nullptr);
	/// The channels reachable over links, this one included; no order.
	QSet< Channel * > allLinks() const;

	/// GUI thread. Whether the user tree hides this channel's row, by the rules of now.
	bool isFiltered() const;
	/// Whether the user tree hides this channel's row under the given rules: never the local
	/// user's channel or an ancestor of it, nor a channel with a pinned channel in its subtree;
	/// else when it or an ancestor is marked `Hide`, or, when empty channels are hidden, when its
	/// subtree holds no user (listeners do not count).
	bool isFiltered(const FilterRules &rules) const;
	/// Stores the mode and emits `ModelNotifier::channelFilterModeChanged`, whose receiver keeps
	/// it in the local database while a server connection exists.
	void setFilterMode(ChannelFilterMode mode);

	/// The names from below the root down to this channel, each followed by "/"; empty for the root.
	QString getPath() const;

	/// The channel sort order: by position among siblings of the same parent when the positions
	/// differ, else by name (locale-aware). True when a comes before b.
	static bool lessThan(const Channel *a, const Channel *b);
	/// The same order for a and b as children of one channel, whatever parents they have now: a
	/// channel being added or moved is placed among its new siblings before it is attached to them.
	static bool lessThanAsSiblings(const Channel *a, const Channel *b);

	/// The server's channel id; 0 is the root. Fixed for the channel's life.
	int id = 0;
	/// Sort position among siblings.
	int position = 0;
	bool temporary = false;
	/// Null for the root and for a channel not attached yet.
	Channel *parent = nullptr;
	QString name;
	/// Rich text; may be empty while `descriptionHash` is known.
	QString description;
	QByteArray descriptionHash;
	/// In the order they were attached; owned (see `destroy`).
	QList< Channel * > children;
	/// In the order they entered; not owned.
	QList< User * > users;
	/// Access-control groups by name; owned. Empty in this client.
	QHash< QString, Group * > groups;
	/// Access-control entries; owned. Empty in this client.
	QList< ChanACL * > acl;
	/// The channel restricts entering. Any thread reads it.
	std::atomic< bool > hasEnterRestrictions{false};
	/// The local user may enter nonetheless. Any thread reads it.
	std::atomic< bool > localUserCanEnter{true};
	/// The channels linked with this one.
	QSet< Channel * > permanentLinks;
	/// The same channels with a link count; its keys are the links the traversals follow.
	QHash< Channel *, int > linkCounts;
	/// 0 = the server's default applies.
	std::uint32_t maxUsers = 0;
	/// The local user's permission bits here as last reported; 0 = none received.
	std::uint32_t permissions = 0;
	ChannelFilterMode filterMode = ChannelFilterMode::Normal;

signals:
	void channelEntered(const Channel *newChannel, const Channel *previousChannel, const User *user);
	void channelExited(const Channel *channel, const User *user);

private:
	Channel(int id, const QString &name);
	/// Only through `destroy`.
	~Channel() override;

	/// The deleter of the counted references.
	static void release(Channel *channel);
	/// Takes the channels' ids out of the registry where they are registered for them, under one
	/// hold of its lock.
	static void unregister(const std::vector< Channel * > &channels);

	/// The owner's reference; dropped by `destroy`.
	ChannelPtr m_self;
	/// The first of the `User::channel` pointers at this channel (a list kept by `ChannelPointer`),
	/// so that `destroy` leaves none of them pointing at a freed channel.
	ChannelPointer *m_pointers = nullptr;

	friend class ChannelPointer;
};

#endif
