/*
 * Chooses the screen position of the talking UI window. The widget overload collects each screen's
 * full and available geometry, sizes the widget to its contents and hands plain values to the
 * value overload. That overload takes the saved position if it lies on a screen, else the point 10
 * pixels right of the main window, else (0, 0), then moves it left or up when the point one width
 * right or one height below lies on no screen.
 */
#include "app/TalkingUIPlacement.h"

#include "settings/Settings.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

const ScreenArea *screenContaining(const QList< ScreenArea > &screens, const QPoint &point) {
	for (const ScreenArea &screen : screens) {
		if (screen.geometry.contains(point)) {
			return &screen;
		}
	}
	return nullptr;
}

} // namespace

QPoint placeTalkingUI(const QPoint &savedPosition, const QPoint &mainWindowPosition, int mainWindowWidth,
                      const QSize &talkingUISize, const QList< ScreenArea > &screens) {
	QPoint position(0, 0);
	if (savedPosition != Settings::unsavedPosition && screenContaining(screens, savedPosition)) {
		position = savedPosition;
	} else {
		const QPoint besideMainWindow = mainWindowPosition + QPoint(mainWindowWidth + 10, 0);
		if (screenContaining(screens, besideMainWindow)) {
			position = besideMainWindow;
		}
	}

	const int width = talkingUISize.width();
	const int height = talkingUISize.height();
	const ScreenArea *reference = screenContaining(screens, position);
	const QRect area = reference ? reference->available : QRect();

	if (!screenContaining(screens, QPoint(position.x() + width, position.y()))) {
		// Example: an available right edge of 1919 and width 300 give x = 1620; with no reference
		// screen the empty area's right edge is -1 and x becomes 0.
		position.setX(std::max(area.right() - width + 1, 0));
	}
	if (!screenContaining(screens, QPoint(position.x(), position.y() + height))) {
		position.setY(std::max(area.bottom() - height + 1, 0));
	}
	return position;
}

QPoint placeTalkingUI(QWidget &talkingUI, const QWidget &mainWindow, const QPoint &savedPosition) {
	QList< ScreenArea > screens;
	for (const QScreen *screen : QGuiApplication::screens()) {
		screens << ScreenArea{screen->geometry(), screen->availableGeometry()};
	}
	talkingUI.adjustSize();
	return placeTalkingUI(savedPosition, mainWindow.pos(), mainWindow.width(), talkingUI.size(), screens);
}
