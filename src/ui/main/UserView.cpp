#include "ui/main/UserView.h"

#include "model/Channel.h"
#include "model/ChannelFilterPass.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/OutsideLink.h"
#include "ui/main/UserDelegate.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWhatsThisClickedEvent>
#include <QtWidgets/QWhatsThis>

#include <utility>
#include <vector>

UserView::UserView(QWidget *parent) : QTreeView(parent), m_delegate(new UserDelegate(this)) {
	linkOpener = [this](const QUrl &url) { OutsideLink::open(url, window()); };
	adjustIcons();
	setItemDelegate(m_delegate);
	// The font may still change once the window is polished.
	QTimer::singleShot(0, this, &UserView::adjustIcons);
	connect(this, &QAbstractItemView::doubleClicked, this, &UserView::nodeActivated);
}

void UserView::adjustIcons() {
	const int height = fontMetrics().height();
	flagTotalDimension = height;
	m_delegate->iconTotalDimension = height;
	m_delegate->iconIconPadding = 1;
	m_delegate->iconIconDimension = height - 2;
	viewport()->update();
}

void UserView::setChannelColor(const QColor &color) {
	if (color == m_channelColor) {
		return;
	}
	m_channelColor = color;
	viewport()->update();
}

void UserView::setChannelFontScale(double scale) {
	if (scale == m_channelFontScale) {
		return;
	}
	m_channelFontScale = scale;
	viewport()->update();
}

UserModel *UserView::userModel() const {
	return qobject_cast< UserModel * >(model());
}

bool UserView::event(QEvent *event) {
	if (event->type() == QEvent::WhatsThisClicked) {
		const auto *clicked = static_cast< QWhatsThisClickedEvent * >(event);
		if (linkOpener) {
			linkOpener(QUrl(clicked->href(), QUrl::TolerantMode));
		}
		event->accept();
		return true;
	}
	return QTreeView::event(event);
}

void UserView::mouseReleaseEvent(QMouseEvent *event) {
	const QPoint position = event->localPos().toPoint();
	const QModelIndex index = indexAt(position);
	UserModel *model = userModel();
	if (event->button() != Qt::LeftButton || !index.isValid() || !model) {
		QTreeView::mouseReleaseEvent(event);
		return;
	}

	const ClientUser *user = model->getUser(index);
	const Channel *channel = model->getChannel(index);
	const auto *item = static_cast< const ModelItem * >(index.internalPointer());
	// The comment icon leads the flag list only where the row shows one; a listener row has none.
	bool hasCommentIcon = false;
	if (user) {
		hasCommentIcon = !item->isListener && !user->commentHash.isEmpty();
	} else if (channel) {
		hasCommentIcon = !channel->descriptionHash.isEmpty();
	}
	if (!hasCommentIcon) {
		QTreeView::mouseReleaseEvent(event);
		return;
	}

	const QRect rect = visualRect(index);
	const int n = UserDelegate::flagIcons(index).size();
	const int left = rect.right() - n * flagTotalDimension;
	if (position.x() < left || position.x() > left + flagTotalDimension) {
		QTreeView::mouseReleaseEvent(event);
		return;
	}

	const QString text = model->data(index, Qt::ToolTipRole).toString();
	if (text.isEmpty()) {
		// Asked from the server; the model shows it at the row when it arrives.
		model->commentRequestedByClick = true;
	} else {
		QWhatsThis::showText(viewport()->mapToGlobal(rect.bottomRight()), text, this);
		model->seenComment(index);
	}
}

void UserView::keyPressEvent(QKeyEvent *event) {
	if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
		nodeActivated(currentIndex());
	}
	QTreeView::keyPressEvent(event);
}

void UserView::nodeActivated(const QModelIndex &index) {
	UserModel *model = userModel();
	if (!index.isValid() || !model) {
		return;
	}
	if (ClientUser *user = model->getUser(index)) {
		emit textMessageRequested(user);
		return;
	}
	const Channel *channel = model->getChannel(index);
	const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
	if (channel && handler) {
		handler->joinChannel(g_globalState->sessionId, static_cast< unsigned int >(channel->id));
	}
}

void UserView::updateChannel(const QModelIndex &index) {
	if (applyFilterBelow(index)) {
		m_filterHidesRows = true;
	}
}

bool UserView::applyFilterBelow(const QModelIndex &index) {
	UserModel *model = userModel();
	if (!index.isValid() || !model) {
		return false;
	}
	// The whole subtree, children before their parent; with a stack of its own, since the server
	// decides how deep channels nest. Each row keeps its parent index: the model finds a parent by
	// searching among its siblings, which on a flat tree of thousands of channels is the cost.
	struct Row {
		QModelIndex index;
		QModelIndex parent;
	};
	std::vector< Row > pending{{index, index.parent()}};
	std::vector< Row > order;
	while (!pending.empty()) {
		const Row current = pending.back();
		pending.pop_back();
		order.push_back(current);
		for (int row = 0;; ++row) {
			const QModelIndex child = model->index(row, 0, current.index);
			if (!child.isValid()) {
				break;
			}
			pending.push_back({child, current.index});
		}
	}
	// Every channel of the subtree decided in one walk: deciding each alone walks its own subtree
	// again, which on a deep chain of channels costs the square of its depth.
	const ChannelFilterPass filter(model->getChannel(index), Channel::FilterRules::current());
	bool anyHidden = false;
	for (auto it = order.crbegin(); it != order.crend(); ++it) {
		const Channel *channel = model->getChannel(it->index);
		if (channel && it->parent.isValid()) {
			const bool hidden = filter.isFiltered(channel);
			anyHidden = anyHidden || hidden;
			// Unchanged rows are left alone, so that a pass over an unchanged tree lays nothing out again.
			if (isRowHidden(it->index.row(), it->parent) != hidden) {
				setRowHidden(it->index.row(), it->parent, hidden);
			}
		}
	}
	return anyHidden;
}

void UserView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector< int > &) {
	// One pass over the whole tree serves all the changes of one turn of the event loop: a server's
	// session start brings thousands of them, and a pass for each would cost the square of the
	// tree's size. The pass runs before the view paints again.
	if (!m_filterPassPending) {
		m_filterPassPending = true;
		QMetaObject::invokeMethod(this, &UserView::applyFilterToTree, Qt::QueuedConnection);
	}
	QTreeView::dataChanged(topLeft, bottomRight, QVector< int >());
}

void UserView::requestExpanded(const QModelIndex &index, bool expanded) {
	UserModel *model = userModel();
	const Channel *channel = model && !model->getUser(index) ? model->getChannel(index) : nullptr;
	if (!channel) {
		setExpanded(index, expanded);
		return;
	}
	if (m_pendingExpansion.isEmpty()) {
		QMetaObject::invokeMethod(this, &UserView::applyExpansionRequests, Qt::QueuedConnection);
	}
	m_pendingExpansion.insert(channel, expanded);
}

bool UserView::isExpandedOrPending(const QModelIndex &index) const {
	UserModel *model = userModel();
	if (model && !m_pendingExpansion.isEmpty() && !model->getUser(index)) {
		const auto it = m_pendingExpansion.constFind(model->getChannel(index));
		if (it != m_pendingExpansion.constEnd()) {
			return it.value();
		}
	}
	return isExpanded(index);
}

void UserView::scrollTo(const QModelIndex &index, ScrollHint hint) {
	applyExpansionRequests();
	QTreeView::scrollTo(index, hint);
}

void UserView::applyExpansionRequests() {
	const QHash< const Channel *, bool > pending = std::exchange(m_pendingExpansion, {});
	UserModel *model = userModel();
	if (!model) {
		return;
	}
	for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
		const QModelIndex index = model->index(it.key());
		if (index.isValid()) {
			setExpanded(index, it.value());
		}
	}
}

void UserView::applyFilterToTree() {
	m_filterPassPending = false;
	// With filtering off the pass hides nothing; it only shows again what an earlier pass hid. Once
	// no row is hidden by the filter, a pass changes nothing until filtering is turned on, so a
	// data change (a user talking, on a large server many times a second) walks no tree.
	if (!m_filterHidesRows && !Channel::FilterRules::current().filterActive) {
		return;
	}
	bool anyHidden = false;
	if (QAbstractItemModel *m = model()) {
		for (int row = 0; row < m->rowCount(); ++row) {
			anyHidden = applyFilterBelow(m->index(row, 0)) || anyHidden;
		}
	}
	m_filterHidesRows = anyHidden;
}

#include "moc_UserView.cpp"
