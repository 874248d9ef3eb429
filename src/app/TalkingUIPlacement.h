#ifndef DRENOT_APP_TALKINGUIPLACEMENT_H_
#define DRENOT_APP_TALKINGUIPLACEMENT_H_

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

/// One screen: its whole area and the part of it that windows may use.
struct ScreenArea {
	QRect geometry;
	QRect available;
};

/// Where the talking window opens: its saved position when that lies on a screen, else 10 pixels to
/// the right of the main window when that lies on a screen, else (0, 0); then pulled left and up so
/// that its right and bottom edges stay on a screen.
QPoint placeTalkingUI(const QPoint &savedPosition, const QPoint &mainWindowPosition, int mainWindowWidth,
                      const QSize &talkingUISize, const QList< ScreenArea > &screens);

/// The same for the live windows and screens; the talking window is first sized to its contents.
QPoint placeTalkingUI(QWidget &talkingUI, const QWidget &mainWindow, const QPoint &savedPosition);

#endif
