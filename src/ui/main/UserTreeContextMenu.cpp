#include "ui/main/UserTreeContextMenu.h"

#include "ui/main/MainWindow.h"
#include "ui/main/UserView.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPoint>

void requestUserTreeContextMenu(MainWindow &window, const QPoint &globalPos) {
	if (!window.qtvUsers) {
		return;
	}
	// The tree's rows and the menu's placement both work in the viewport's coordinates.
	const QPoint inTree = window.qtvUsers->viewport()->mapFromGlobal(globalPos);
	// By name: the menus are the main window's, and the call must not run inside the caller's event.
	QMetaObject::invokeMethod(&window, "showTreeContextMenu", Qt::QueuedConnection, Q_ARG(QPoint, inTree),
	                          Q_ARG(bool, false));
}
