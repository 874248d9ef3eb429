#include "model/ModelItem.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/HashRemoval.h"
#include "net/ServerHandler.h"

#include <QtCore/QCryptographicHash>

ModelItem *UserItemIndex::value(const ClientUser *user) const {
	ModelItem *item = user ? user->m_treeItem : nullptr;
	return item && &item->registry == &m_owner ? item : nullptr;
}

void UserItemIndex::insert(const ClientUser *user, ModelItem *item) {
	user->m_treeItem = item;
}

void UserItemIndex::remove(const ClientUser *user, const ModelItem *item) {
	if (user->m_treeItem == item) {
		user->m_treeItem = nullptr;
	}
}

ModelItem::ModelItem(ModelItemRegistry &registry, Channel *channel) : registry(registry), channel(channel) {
	registry.itemsByChannel.insert(channel, this);
	parent = channel->parent ? registry.itemsByChannel.value(channel->parent) : nullptr;
}

ModelItem::ModelItem(ModelItemRegistry &registry, ClientUser *user, bool isListener)
    : registry(registry), user(user), isListener(isListener) {
	if (isListener) {
		registry.listenerItemsByUser[user].append(this);
	} else {
		registry.itemsByUser.insert(user, this);
	}
}

ModelItem::ModelItem(const ModelItem &other)
    : registry(other.registry), channel(other.channel), user(other.user), isListener(other.isListener),
      commentSeen(other.commentSeen), parent(other.parent), userCount(other.userCount) {
	if (channel) {
		registry.itemsByChannel.insert(channel, this);
	} else if (isListener) {
		registry.listenerItemsByUser[user].append(this);
	} else {
		registry.itemsByUser.insert(user, this);
	}
}

ModelItem::~ModelItem() {
	if (channel) {
		removeIfMappedTo(registry.itemsByChannel, channel, this);
	} else if (isListener) {
		// The user's entry stays, possibly empty.
		const auto it = registry.listenerItemsByUser.find(user);
		if (it != registry.listenerItemsByUser.end()) {
			it.value().removeAll(this);
		}
	} else if (user) {
		registry.itemsByUser.remove(user, this);
	}
}

void ModelItem::wipe() {
	userCount = 0;
	if (children.isEmpty()) {
		return;
	}
	// Depth first without recursion: a server may nest channels as deep as it likes.
	QList< ModelItem * > pending = children;
	children.clear();
	userCount = 0;
	QList< ModelItem * > doomed;
	while (!pending.isEmpty()) {
		ModelItem *item = pending.takeLast();
		pending.append(item->children);
		item->children.clear();
		doomed.append(item);
	}
	// Children before parents.
	for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
		delete *it;
	}
}

int ModelItem::rowOfSelf() const {
	if (!parent) {
		return 0;
	}
	// By identity: while an item is being moved, its copy and the original stand side by side under
	// the same parent, and only the pointer tells them apart. The search starts at the row found
	// last time and goes outwards: a row moves only by the rows inserted or removed before it, so
	// on a parent with thousands of children it is found at once, not after a walk over them.
	const QList< ModelItem * > &siblings = parent->children;
	const int n = siblings.size();
	const int hint = qBound(0, m_rowHint, n);
	for (int distance = 0; hint + distance < n || hint - distance > 0; ++distance) {
		const int after = hint + distance;
		if (after < n && siblings.at(after) == this) {
			m_rowHint = after;
			return after;
		}
		const int before = hint - distance - 1;
		if (before >= 0 && siblings.at(before) == this) {
			m_rowHint = before;
			return before;
		}
	}
	return -1;
}

Channel *ModelItem::channelAt(int row) const {
	if (row < 0 || row >= children.size()) {
		return nullptr;
	}
	return children.at(row)->channel;
}

namespace {

/// The first index in [first, last) at which pred turns false, for a predicate that holds on a
/// prefix of the range and not after it.
template < typename Pred > int partitionPoint(int first, int last, Pred pred) {
	while (first < last) {
		const int middle = first + (last - first) / 2;
		if (pred(middle)) {
			first = middle + 1;
		} else {
			last = middle;
		}
	}
	return first;
}

/// The number of entries of the sorted segment [first, last) that sort before the placed one,
/// leaving out the entry at own (-1 for none), by binary search: the segment without own is in order.
template < typename Less > int countBefore(int first, int last, int own, Less less) {
	const bool skips = own >= first && own < last;
	const int size = last - first - (skips ? 1 : 0);
	return partitionPoint(0, size, [&](int k) {
		const int index = first + k + (skips && first + k >= own ? 1 : 0);
		return less(index);
	});
}

/// As partitionPoint, for a boundary that is likely near first: the steps grow from there, so the
/// search looks at about twice the logarithm of the distance, not of the whole range.
template < typename Pred > int partitionPointFromFront(int first, int last, Pred pred) {
	int step = 1;
	int known = first; // pred holds below known
	while (known < last && pred(known)) {
		first = known + 1;
		known = first + step - 1;
		step *= 2;
	}
	return partitionPoint(first, qMin(known, last), pred);
}

/// As partitionPoint, for a boundary that is likely near last.
template < typename Pred > int partitionPointFromBack(int first, int last, Pred pred) {
	int step = 1;
	int probe = last - 1; // pred fails from probe + 1 on
	while (probe >= first && !pred(probe)) {
		last = probe;
		probe = last - step;
		step *= 2;
	}
	return partitionPoint(qMax(probe + 1, first), last, pred);
}

} // namespace

// The children are kept as contiguous sorted segments (channels; listener entries; users), so a
// place is found by binary searches instead of comparing with every sibling: a parent with many
// thousands of children fills in time proportional to n log n, not n squared. The segments'
// bounds are searched from the side where the few users of a channel among many sub-channels are.

int ModelItem::insertIndex(const Channel *placed) const {
	const int n = children.size();
	const auto isNotChannel = [this](int i) { return !children.at(i)->channel; };
	const auto isChannel = [this](int i) { return children.at(i)->channel != nullptr; };
	const int first = registry.usersBeforeChannels ? partitionPointFromFront(0, n, isNotChannel) : 0;
	const int last = registry.usersBeforeChannels ? n : partitionPointFromBack(0, n, isChannel);
	// The channel's own item can be among the children only while it hangs below this channel
	// (a re-sort in place); an arriving or moving channel is not there yet.
	int own = -1;
	if (channel && placed->parent == channel) {
		if (const ModelItem *item = registry.itemsByChannel.value(placed); item && item->parent == this) {
			own = item->rowOfSelf();
		}
	}
	// Compared as the sibling it is to become: an arriving or moving channel has not got this
	// parent yet, and by its old parent (or none) only its name would count.
	const int before = countBefore(first, last, own,
	                               [&](int i) { return Channel::lessThanAsSiblings(children.at(i)->channel, placed); });
	return first + before;
}

int ModelItem::insertIndex(const ClientUser *placed, bool placedIsListener) const {
	const int n = children.size();
	const auto isNotChannel = [this](int i) { return !children.at(i)->channel; };
	const auto isChannel = [this](int i) { return children.at(i)->channel != nullptr; };
	// The block of listener entries and users, and inside it the listener entries first.
	const int blockFirst = registry.usersBeforeChannels ? 0 : partitionPointFromBack(0, n, isChannel);
	const int blockLast = registry.usersBeforeChannels ? partitionPointFromFront(0, n, isNotChannel) : n;
	const int split =
	    partitionPointFromFront(blockFirst, blockLast, [this](int i) { return children.at(i)->isListener; });
	const int first = placedIsListener ? blockFirst : split;
	const int last = placedIsListener ? split : blockLast;
	// A user row can be here only while the user is in this channel; listener rows are looked for
	// always (a user listens to channels it is not in).
	// Of several listener entries of the user here any one will do: they sort alike.
	int own = -1;
	if (placedIsListener) {
		for (const ModelItem *item : registry.listenerItemsByUser.value(placed)) {
			if (item->parent == this) {
				own = item->rowOfSelf();
				break;
			}
		}
	} else if (channel && placed->channel.get() == channel) {
		if (const ModelItem *item = registry.itemsByUser.value(placed); item && item->parent == this) {
			own = item->rowOfSelf();
		}
	}
	const int before =
	    countBefore(first, last, own, [&](int i) { return User::lessThan(children.at(i)->user, placed); });
	return first + before;
}

QString ModelItem::hash(const ServerHandler *handler) const {
	if (channel) {
		QCryptographicHash sha1(QCryptographicHash::Sha1);
		sha1.addData(channel->name.toUtf8());
		sha1.addData(QString::number(channel->id).toUtf8());
		if (handler && handler->isRunning()) {
			sha1.addData(handler->qsHost.toUtf8());
			sha1.addData(QString::number(handler->usPort).toUtf8());
		}
		return QString::fromLatin1(sha1.result().toHex());
	}
	const QString suffix = isListener ? QStringLiteral("l") : QString();
	if (!user->hash.isEmpty()) {
		return user->hash + suffix;
	}
	return QString::fromLatin1(QCryptographicHash::hash(user->name.toUtf8(), QCryptographicHash::Sha1).toHex()) +
	       suffix;
}
