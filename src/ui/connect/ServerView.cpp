/*
 * Builds the server browser's tree with a favourites group row, hidden at the start, and an
 * optional public group row, and converts between rows and link data for drag and drop. Dragging
 * hands out the link data of the first dragged row. A drop turns the data into a new favourite
 * through ServerItem::fromMimeData, makes its name unique with fixupName and adds it under the
 * favourites group. When the view sits in a ConnectDialog, the new entry also joins the dialog's
 * items and a lookup is started for it. The delegate paints a cell's background role before the
 * standard painting.
 */
#include "ui/connect/ServerView.h"

#include "ui/connect/ConnectDialog.h"
#include "ui/connect/ServerItem.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>

ServerView::ServerView(QWidget *parent, bool publicListEnabled) : QTreeWidget(parent) {
	favoriteRoot = new ServerItem(tr("Favorite"), ServerItem::FavoriteKind);
	addTopLevelItem(favoriteRoot);
	favoriteRoot->setExpanded(true);
	favoriteRoot->setHidden(true);

	if (publicListEnabled) {
		publicRoot = new ServerItem(tr("Public Internet"), ServerItem::PublicKind);
		// Shows an expander on the public group even before any entry is added to it.
		publicRoot->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
		addTopLevelItem(publicRoot);
	} else {
		qWarning("Public list disabled");
	}
}

// publicRoot stays null when the public list is off, and delete on null does nothing.
ServerView::~ServerView() {
	delete favoriteRoot;
	delete publicRoot;
}

// Drops are offered only as a URL list or plain text, the two forms fromMimeData reads.
QStringList ServerView::mimeTypes() const {
	return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

Qt::DropActions ServerView::supportedDropActions() const {
	return Qt::CopyAction | Qt::LinkAction;
}

QMimeData *ServerView::mimeData(const QList< QTreeWidgetItem * > items) const {
	if (items.isEmpty()) {
		return nullptr;
	}
	// Only the first row becomes link data; the cast assumes every row of this tree is a
	// ServerItem.
	return static_cast< ServerItem * >(items.constFirst())->toMimeData();
}

bool ServerView::dropMimeData(QTreeWidgetItem *, int, const QMimeData *data, Qt::DropAction) {
	// The title defaults to the host; http and https links are not converted here, so they yield
	// no entry.
	ServerItem *entry = ServerItem::fromMimeData(data, true, false);
	if (!entry) {
		return false;
	}
	// Runs before the entry joins favoriteRoot, or its own name would count as taken.
	fixupName(entry);
	if (auto *browser = qobject_cast< ConnectDialog * >(parentWidget())) {
		browser->items.append(entry);
		favoriteRoot->addServerItem(entry);
		browser->startLookup(entry);
	} else {
		favoriteRoot->addServerItem(entry);
	}
	setCurrentItem(entry);
	return true;
}

void ServerView::fixupName(ServerItem *entry) const {
	QString base = entry->name;
	int tag = 1;
	// Splits off a trailing number: "Foo (3)" gives base "Foo" and tag 3; a number too big for int
	// gives tag 0, so the search starts from the bare base.
	static const QRegularExpression numbered(QStringLiteral("^(.+?)\\((\\d+)\\)$"));
	const QRegularExpressionMatch match = numbered.match(base);
	if (match.hasMatch()) {
		base = match.captured(1).trimmed();
		bool fits = false;
		tag = match.captured(2).toInt(&fits);
		if (!fits) {
			tag = 0;
		}
	}
	// Tags 0 and 1 try the bare base and the first free name wins: with "Foo" and "Foo (2)" taken,
	// a new "Foo" ends as "Foo (3)".
	for (;; ++tag) {
		const QString candidate = tag < 2 ? base : QStringLiteral("%1 (%2)").arg(base).arg(tag);
		const bool taken = std::any_of(favoriteRoot->children.cbegin(), favoriteRoot->children.cend(),
		                               [&](const ServerItem *other) { return other->name == candidate; });
		if (!taken) {
			entry->name = candidate;
			return;
		}
	}
}

// Fills the cell with the row's background brush, then lets the standard painting draw over it.
void ServerViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
	const QVariant background = index.data(Qt::BackgroundRole);
	if (background.isValid()) {
		painter->fillRect(option.rect, background.value< QBrush >());
	}
	QStyledItemDelegate::paint(painter, option, index);
}
