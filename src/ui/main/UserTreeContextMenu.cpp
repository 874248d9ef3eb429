#include "ui/main/UserTreeContextMenu.h"

#include "ui/main/MainWindow.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPoint>

void requestUserTreeContextMenu(MainWindow &window, const QPoint &globalPos) {
	if (!window.qtvUsers) {
		return;
	}
	const QPoint inTree = window.qtvUsers->mapFromGlobal(globalPos);
	// By name: the menus are the main window's, and the call must not run inside the caller's event.
	QMetaObject::invokeMethod(&window, "showTreeContextMenu", Qt::QueuedConnection, Q_ARG(QPoint, inTree),
	                          Q_ARG(bool, false));
}
