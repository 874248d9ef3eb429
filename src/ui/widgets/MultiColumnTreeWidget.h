#ifndef DRENOT_UI_WIDGETS_MULTICOLUMNTREEWIDGET_H_
#define DRENOT_UI_WIDGETS_MULTICOLUMNTREEWIDGET_H_

#include <QtWidgets/QTreeWidget>

/// A flat multi-column list whose arrow keys move across cells like in a grid.
class MultiColumnTreeWidget : public QTreeWidget {
	Q_OBJECT
	Q_DISABLE_COPY(MultiColumnTreeWidget)

public:
	explicit MultiColumnTreeWidget(QWidget *parent = nullptr);

	/// Public for tests: the index the cursor action leads to.
	QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

#endif
