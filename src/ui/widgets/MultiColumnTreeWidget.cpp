/*
 * Turns the tree's cursor moves into grid moves over a flat list. The base class picks the row;
 * left and right then step one column within the row's bounds, and up and down go back to column
 * 0.
 */
#include "ui/widgets/MultiColumnTreeWidget.h"

#include <algorithm>

MultiColumnTreeWidget::MultiColumnTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

QModelIndex MultiColumnTreeWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
	const QModelIndex base = QTreeWidget::moveCursor(action, modifiers);
	QAbstractItemModel *itemModel = model();
	if (!itemModel || !base.isValid()) {
		return base;
	}
	// With no columns, columnCount() - 1 is -1; clamping to 0 keeps MoveRight at column 0.
	const int lastColumn = std::max(0, itemModel->columnCount() - 1);
	switch (action) {
	case MoveLeft:
		return itemModel->index(base.row(), std::max(0, base.column() - 1));
	case MoveRight:
		return itemModel->index(base.row(), std::min(lastColumn, base.column() + 1));
	case MoveUp:
	case MoveDown:
		return itemModel->index(base.row(), 0);
	default:
		return base;
	}
}

#include "moc_MultiColumnTreeWidget.cpp"
