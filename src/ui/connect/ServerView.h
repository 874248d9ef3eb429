#ifndef DRENOT_UI_CONNECT_SERVERVIEW_H_
#define DRENOT_UI_CONNECT_SERVERVIEW_H_

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

class ServerItem;

/// The server browser's tree: a "Favorite" group and, unless the public list is off, a "Public
/// Internet" group. Rows leave as server links and dropped links become favourites.
class ServerView : public QTreeWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ServerView)

public:
	/// publicListEnabled: whether the "Public Internet" group exists.
	ServerView(QWidget *parent, bool publicListEnabled);
	~ServerView() override;

	/// Makes the entry's label unique among the favourites: "Foo" becomes "Foo (2)", "Foo (3)", ...
	void fixupName(ServerItem *entry) const;

	ServerItem *favoriteRoot = nullptr;
	ServerItem *publicRoot = nullptr;

protected:
	QStringList mimeTypes() const override;
	QMimeData *mimeData(const QList< QTreeWidgetItem * > items) const override;
	bool dropMimeData(QTreeWidgetItem *parent, int index, const QMimeData *data, Qt::DropAction action) override;
	Qt::DropActions supportedDropActions() const override;
};

/// Paints a cell's background role under the cell.
class ServerViewDelegate : public QStyledItemDelegate {
	Q_OBJECT
	Q_DISABLE_COPY(ServerViewDelegate)

public:
	using QStyledItemDelegate::QStyledItemDelegate;
	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

#endif
