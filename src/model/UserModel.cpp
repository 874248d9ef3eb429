/*
 * Implements the user tree's item model on a tree of ModelItems, each QModelIndex carrying its
 * ModelItem as the internal pointer. Lookups by user, channel or listener go through the
 * registry's maps and turn an item back into an index by its row under its parent. `moveItem`
 * relocates a row by inserting a copy at the sorted place, copying the subtree below it and
 * redirecting persistent indexes from old items to copies. Only then does it remove the old row
 * and restore the view's selection and expansion. State changes of users reach the model through
 * `ModelNotifier` and end in `refreshUser`.
 */
#include "model/UserModel.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelNotifier.h"
#include "settings/GlobalState.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QtDebug>

// The root item stands for channel 0, which must already exist. The lambda ignores the change kind
// and looks the session up again, so a user already gone yields whatever `ClientUser::get` returns
// for a missing session; with `this` as context the call runs on the model's thread.
UserModel::UserModel(GlobalState &state, QObject *parent)
    : QAbstractItemModel(parent), m_state(state), m_registry(state.settings.display_users_before_channels),
      m_root(std::make_unique< ModelItem >(m_registry, Channel::get(0))) {
	// Automatic: the talking state changes on the audio threads, and then the refresh is queued.
	connect(&ModelNotifier::instance(), &ModelNotifier::userStateChanged, this,
	        [this](uint session) { refreshUser(ClientUser::get(session)); });
}

// The rows below the root are removed while the root item still exists, and only then is the root
// item freed.
UserModel::~UserModel() {
	removeAll();
	m_root.reset();
}

// A negative `rowOfSelf` means the item is not among its parent's children, and it then gets no
// index.
QModelIndex UserModel::indexOf(const ModelItem *item, int column) const {
	if (!item) {
		return QModelIndex();
	}
	const int row = item->rowOfSelf();
	if (row < 0) {
		return QModelIndex();
	}
	return createIndex(row, column, const_cast< ModelItem * >(item));
}

// Exactly one top-level row exists, the root; columns 0 and 1 are accepted, and only column-0
// indexes have children.
QModelIndex UserModel::index(int row, int column, const QModelIndex &parent) const {
	if (row < 0 || column < 0 || column > 1) {
		return QModelIndex();
	}
	if (!parent.isValid()) {
		return row == 0 ? createIndex(0, column, m_root.get()) : QModelIndex();
	}
	const ModelItem *item = static_cast< const ModelItem * >(parent.internalPointer());
	if (parent.column() != 0 || row >= item->children.size()) {
		return QModelIndex();
	}
	return createIndex(row, column, item->children.at(row));
}

QModelIndex UserModel::parent(const QModelIndex &index) const {
	if (!index.isValid()) {
		return QModelIndex();
	}
	const ModelItem *item = static_cast< const ModelItem * >(index.internalPointer());
	return item->parent ? indexOf(item->parent) : QModelIndex();
}

// The invisible top has one row, the root channel's; indexes in other columns report no children.
int UserModel::rowCount(const QModelIndex &parent) const {
	if (!parent.isValid()) {
		return 1;
	}
	if (parent.column() != 0) {
		return 0;
	}
	return static_cast< const ModelItem * >(parent.internalPointer())->children.size();
}

int UserModel::columnCount(const QModelIndex &) const {
	return 1;
}

QVariant UserModel::headerData(int section, Qt::Orientation orientation, int role) const {
	if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
		return QVariant();
	}
	switch (section) {
	case 0:
		return tr("Name");
	case 1:
		return tr("Flags");
	default:
		return QVariant();
	}
}

QModelIndex UserModel::index(const ClientUser *user, int column) const {
	return user ? indexOf(m_registry.itemsByUser.value(user), column) : QModelIndex();
}

QModelIndex UserModel::index(const Channel *channel, int column) const {
	return channel ? indexOf(m_registry.itemsByChannel.value(channel), column) : QModelIndex();
}

// Scans the user's listener items for the one whose parent row is the given channel.
QModelIndex UserModel::channelListenerIndex(const ClientUser *user, const Channel *channel) const {
	if (!user || !channel) {
		return QModelIndex();
	}
	for (const ModelItem *item : m_registry.listenerItemsByUser.value(user)) {
		if (item->parent && item->parent->channel == channel) {
			return indexOf(item);
		}
	}
	return QModelIndex();
}

ClientUser *UserModel::getUser(const QModelIndex &index) const {
	if (!index.isValid()) {
		return nullptr;
	}
	return static_cast< const ModelItem * >(index.internalPointer())->user;
}

// For a user or listener row the answer is the channel of its parent row; a row without a parent
// channel falls back to the user's own channel, with a warning.
Channel *UserModel::getChannel(const QModelIndex &index) const {
	if (!index.isValid()) {
		return nullptr;
	}
	const ModelItem *item = static_cast< const ModelItem * >(index.internalPointer());
	if (item->channel) {
		return item->channel;
	}
	if (!item->parent || !item->parent->channel) {
		qWarning("UserModel::getChannel encountered weird program flow - that's a bug (please report)!");
		return item->user->channel;
	}
	return item->parent->channel;
}

ClientUser *UserModel::getSelectedUser() const {
	QItemSelectionModel *selection = m_view ? m_view->selectionModel() : nullptr;
	return selection ? getUser(selection->currentIndex()) : nullptr;
}

// Unlike `getChannel`, a current user row yields null here rather than the user's channel.
Channel *UserModel::getSelectedChannel() const {
	QItemSelectionModel *selection = m_view ? m_view->selectionModel() : nullptr;
	const QModelIndex current = selection ? selection->currentIndex() : QModelIndex();
	if (!current.isValid()) {
		return nullptr;
	}
	return static_cast< const ModelItem * >(current.internalPointer())->channel;
}

// n counts only channel children, skipping users and listeners. With children [user, A, B], n = 1
// passes A (n goes 1 to 0) and returns B.
Channel *UserModel::getSubChannel(const Channel *channel, int n) const {
	const ModelItem *item = m_registry.itemsByChannel.value(channel);
	if (!item || n < 0) {
		return nullptr;
	}
	for (const ModelItem *child : item->children) {
		if (child->channel && n-- == 0) {
			return child->channel;
		}
	}
	return nullptr;
}

void UserModel::refresh(const QModelIndex &index) {
	emit dataChanged(index, index);
}

// Walks from the item up to the root, so every ancestor's count includes the change.
void UserModel::addToCount(ModelItem *item, int delta) {
	for (; item; item = item->parent) {
		item->userCount += delta;
	}
}

// A session id of 0 means there is no local session, so no user counts as local then.
bool UserModel::isLocal(const ClientUser *user) const {
	return user && m_state.sessionId != 0 && user->session == m_state.sessionId;
}

ModelItem *UserModel::moveItem(ModelItem *oldParent, ModelItem *newParent, ModelItem *item) {
	// The old row is read from the item itself when oldParent is its parent, else searched for; a
	// miss gives -1 and the item is returned unmoved.
	const int oldRow = item->parent == oldParent ? item->rowOfSelf() : oldParent->children.indexOf(item);
	const int newRow =
	    item->channel ? newParent->insertIndex(item->channel) : newParent->insertIndex(item->user, false);
	const bool sameParent = oldParent == newParent;
	if (oldRow < 0) {
		// Not a child of oldParent: nothing to move from.
		return item;
	}

	if (sameParent && newRow == oldRow) {
		refresh(item);
		return item;
	}

	// The copy is made while the old item still stands in its row, so the old indexes remain valid
	// for the persistent-index redirection below.
	ModelItem *copy = new ModelItem(*item);
	QItemSelectionModel *selection = m_view ? m_view->selectionModel() : nullptr;

	QPersistentModelIndex reselect;
	bool expanded = false;
	// Selection is cleared before the rows change, and the persistent index kept in reselect
	// follows the move to the copy, where it is selected again at the end.
	if (m_view) {
		const QModelIndex itemIndex = createIndex(oldRow, 0, item);
		if (selection && (selection->isSelected(itemIndex) || selection->currentIndex() == itemIndex)) {
			reselect = itemIndex;
			selection->clearSelection();
			selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
		}
		expanded = m_view->isExpanded(itemIndex);
	}

	// The old row is still present when the copy goes in. For oldRow 1 and newRow 3 the copy goes
	// in at row 4, then becomes row 3 once row 1 is removed.
	const int insertRow = (sameParent && oldRow < newRow) ? newRow + 1 : newRow;

	beginInsertRows(indexOf(newParent), insertRow, insertRow);
	copy->parent = newParent;
	newParent->insertChild(insertRow, copy);
	// The channel objects learn of the move inside the insert bracket; a root-level old parent
	// without a channel skips the removal.
	if (item->channel) {
		if (oldParent->channel) {
			oldParent->channel->removeChannel(item->channel);
		}
		newParent->channel->addChannel(item->channel);
	} else {
		newParent->channel->addClientUser(item->user);
	}
	endInsertRows();

	// An insertion at or above the old row pushes it down by one. For oldRow 3 and newRow 1 the
	// old item sits at row 4 when it is removed, leaving the copy at row 1.
	const int currentOldRow = (sameParent && oldRow >= newRow) ? oldRow + 1 : oldRow;

	IndexMoves moves{{createIndex(currentOldRow, 0, item), createIndex(insertRow, 0, copy)},
	                 {createIndex(currentOldRow, 1, item), createIndex(insertRow, 1, copy)}};
	cloneChildren(item, copy, moves);
	// Pair by pair: what changePersistentIndexList does with two lists, without a list
	// node for every index (each move of a user would otherwise allocate four of them). The old
	// items and the copies are different items, so no pair's target is another pair's source.
	for (const auto &[from, to] : moves) {
		changePersistentIndex(from, to);
	}

	const QModelIndex oldParentIndex = indexOf(oldParent);
	beginRemoveRows(oldParentIndex, currentOldRow, currentOldRow);
	if (currentOldRow >= 0 && currentOldRow < oldParent->children.size()) {
		oldParent->children.removeAt(currentOldRow);
	}
	endRemoveRows();

	item->wipe();
	delete item;

	if (selection && reselect.isValid()) {
		selection->select(reselect, QItemSelectionModel::Select | QItemSelectionModel::Current);
		selection->setCurrentIndex(reselect, QItemSelectionModel::NoUpdate);
	}
	if (expanded) {
		emit expandRequested(indexOf(copy));
	}
	return copy;
}

// Each source's children are copied in one insertRows announcement, with index pairs for both
// columns. Children are pushed in reverse, so `takeLast` handles row 0 first, and each copy's own
// children are filled in when it is popped.
void UserModel::cloneChildren(ModelItem *old, ModelItem *copy, IndexMoves &moves) {
	if (old->children.isEmpty()) {
		return;
	}
	// Depth first in row order, as a recursive walk would go, but with a stack of its own so that
	// the depth of the tree costs no call stack.
	QList< QPair< ModelItem *, ModelItem * > > pending{{old, copy}};
	while (!pending.isEmpty()) {
		const auto [source, target] = pending.takeLast();
		const int n = source->children.size();
		if (n == 0) {
			continue;
		}
		beginInsertRows(indexOf(target), 0, n - 1);
		for (int i = 0; i < n; ++i) {
			ModelItem *child = source->children.at(i);
			ModelItem *childCopy = new ModelItem(*child);
			childCopy->parent = target;
			target->insertChild(i, childCopy);
			moves.append({createIndex(i, 0, child), createIndex(i, 0, childCopy)});
			moves.append({createIndex(i, 1, child), createIndex(i, 1, childCopy)});
		}
		endInsertRows();
		for (int i = n - 1; i >= 0; --i) {
			pending.append(qMakePair(source->children.at(i), target->children.at(i)));
		}
	}
}

#include "moc_UserModel.cpp"
