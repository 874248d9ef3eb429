// The main window's four dock layouts, the minimal view, the stay-on-top rule, the extra menus and
// the store of geometry and dock state behind the settings latch.

#include "ui/main/MainWindow.h"

#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <algorithm>
#include <cmath>

bool MainWindow::wantsStayOnTop(Settings::AlwaysOnTop rule, bool minimalView) {
	switch (rule) {
	case Settings::AlwaysOnTop::Always:
		return true;
	case Settings::AlwaysOnTop::InMinimal:
		return minimalView;
	case Settings::AlwaysOnTop::InNormal:
		return !minimalView;
	default:
		return false;
	}
}

void MainWindow::applyViewSettings(bool toggledMinimalView) {
	if (!g_globalState) {
		return;
	}
	const Settings &settings = g_globalState->settings;
	const bool minimal = settings.minimal_view;

	switch (settings.window_layout) {
	case Settings::WindowLayout::Classic:
	case Settings::WindowLayout::Stacked: {
		const Qt::DockWidgetArea area = settings.window_layout == Settings::WindowLayout::Classic
		                                    ? Qt::LeftDockWidgetArea
		                                    : Qt::BottomDockWidgetArea;
		removeDockWidget(qdwLog);
		addDockWidget(area, qdwLog);
		qdwLog->show();
		splitDockWidget(qdwLog, qdwChat, Qt::Vertical);
		qdwChat->show();
		break;
	}
	case Settings::WindowLayout::Hybrid:
		removeDockWidget(qdwLog);
		removeDockWidget(qdwChat);
		addDockWidget(Qt::LeftDockWidgetArea, qdwLog);
		qdwLog->show();
		addDockWidget(Qt::BottomDockWidgetArea, qdwChat);
		qdwChat->show();
		break;
	case Settings::WindowLayout::Custom:
		break;
	}

	const bool custom = settings.window_layout == Settings::WindowLayout::Custom;
	qtIconToolbar->setMovable(custom && !settings.lock_layout);
	addToolBar(custom ? toolBarArea(qtIconToolbar) : Qt::TopToolBarArea, qtIconToolbar);
	if (logDockTitleBar) {
		updateDockTitleBars();
	}

	const QRect frame = frameGeometry();

	if (toggledMinimalView) {
		storeWindowState(!minimal);
	}

	const bool frameless = minimal && settings.hide_frame;
	const bool onTop = wantsStayOnTop(settings.always_on_top, minimal);
	Qt::WindowFlags flags = Qt::Window;
	if (frameless) {
		flags |= Qt::FramelessWindowHint;
	}
	if (onTop) {
		flags |= Qt::WindowStaysOnTopHint;
	}
	// Setting flags re-creates the native window; while the frame and stay-on-top hints are already
	// as wanted they are left alone, so the window manager does not see the window vanish and return.
	const bool changed = windowFlags().testFlag(Qt::FramelessWindowHint) != frameless ||
	                     windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop;
	if (!graphicsProxyWidget() && changed) {
		setWindowFlags(flags);
	}

	if (settings.display_context_menu_entries_in_menu_bar) {
		if (!menubar->actions().contains(qmUser->menuAction())) {
			menubar->insertMenu(qmConfig->menuAction(), qmUser);
			menubar->insertMenu(qmConfig->menuAction(), qmChannel);
		}
	} else {
		menubar->removeAction(qmUser->menuAction());
		menubar->removeAction(qmChannel->menuAction());
	}
	if (settings.show_developer_menu) {
		if (!menubar->actions().contains(developerMenu->menuAction())) {
			menubar->insertMenu(qmHelp->menuAction(), developerMenu);
		}
	} else {
		menubar->removeAction(developerMenu->menuAction());
	}

	if (toggledMinimalView) {
		restoreWindowState(minimal);
	} else {
		const QSize client = geometry().size();
		const QSize newFrame = frameGeometry().size();
		resize(client - newFrame + frame.size());
		move(frame.topLeft());
	}

	if (minimal) {
		qdwLog->hide();
		qdwChat->hide();
		qtIconToolbar->hide();
		menubar->hide();
		const ServerHandlerPtr handler = g_globalState->serverHandler;
		qdwMinimalViewNote->setVisible(!(handler && handler->isRunning()));
	} else {
		menubar->show();
		qdwMinimalViewNote->hide();
	}

	if (transmitModeAction) {
		transmitModeAction->setVisible(settings.display_transmit_mode_combobox);
		transmitModeSeparator->setVisible(settings.display_transmit_mode_combobox);
	}

	show();
	activateWindow();

	applyPttWindowSettings();
}

void MainWindow::restoreWindowState(bool minimalView) {
	Settings &settings = g_globalState->settings;
	if (settings.prevent_window_states) {
		qWarning("Restoring window state and geometry is blocked by settings latch");
		return;
	}
	QByteArray &geometryField = minimalView ? settings.minimal_view_window_geometry : settings.window_geometry;
	QByteArray &stateField = minimalView ? settings.minimal_view_window_state : settings.window_state;
	const QByteArray geometry = geometryField;
	const QByteArray state = stateField;
	geometryField.clear();
	stateField.clear();

	// A restore that never returns leaves the latch set in the saved file, so the next start skips it.
	// With nothing to restore (a first start) nothing can fail, and the file is not written for it.
	const bool restoring = !geometry.isEmpty() || !state.isEmpty();
	settings.prevent_window_states = true;
	if (restoring) {
		settings.save();
	}
	qInfo("Trying to restore window state and geometry");
	if (!geometry.isEmpty()) {
		restoreGeometry(geometry);
	}
	if (!state.isEmpty()) {
		restoreState(state, kStateVersion);
	}
	qInfo("Successfully restored window state and geometry");
	settings.prevent_window_states = false;
	storeWindowState(minimalView);
	if (restoring) {
		settings.save();
	}
}

void MainWindow::storeWindowState(bool minimalView) {
	if (!g_globalState) {
		return;
	}
	Settings &settings = g_globalState->settings;
	if (settings.prevent_window_states) {
		return;
	}
	(minimalView ? settings.minimal_view_window_geometry : settings.window_geometry) = saveGeometry();
	(minimalView ? settings.minimal_view_window_state : settings.window_state) = saveState(kStateVersion);
}

void MainWindow::placeOnFirstStart() {
	const Settings &settings = g_globalState->settings;
	if (settings.minimal_view || settings.window_layout != Settings::WindowLayout::Stacked) {
		return;
	}
	resize(460, 700);
	if (const QScreen *screen = QGuiApplication::primaryScreen()) {
		const QRect available = screen->availableGeometry();
		const QRect client = geometry();
		const QPoint centre((available.left() + available.right()) / 2, (available.top() + available.bottom()) / 2);
		const QPoint clientCentre(client.left() + client.width() / 2, client.top() + client.height() / 2);
		move(pos() + centre - clientCentre);
	}
	QTimer::singleShot(0, this, [this] { resizeDocks({qdwLog}, {150}, Qt::Vertical); });
}

void MainWindow::resizeEvent(QResizeEvent *event) {
	QMainWindow::resizeEvent(event);
	// Resizes the program makes itself (restoring the stored geometry, the first-start placement)
	// come with dock sizes of their own.
	const QSize before = event->oldSize();
	if (!event->spontaneous() || !before.isValid() || !qdwLog->isVisible() || qdwLog->isFloating()) {
		return;
	}
	const Qt::DockWidgetArea area = dockWidgetArea(qdwLog);
	const bool vertical = area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea;
	const int old = vertical ? before.height() : before.width();
	const int now = vertical ? event->size().height() : event->size().width();
	const int extent = vertical ? qdwLog->height() : qdwLog->width();
	if (old <= 0 || old == now || extent <= 0) {
		return;
	}
	// The share is taken anew when the log's size is not the one the last resize gave it: the user
	// moved the splitter, or a stored layout was restored. A log held at its minimum keeps the share
	// it had, so that shrinking and growing the window again brings it back.
	if (m_logDockShare <= 0 || extent != m_logDockExtent) {
		m_logDockShare = static_cast< double >(extent) / old;
	}
	const int wanted = static_cast< int >(std::lround(m_logDockShare * now));
	const int minimum = vertical ? qdwLog->minimumHeight() : qdwLog->minimumWidth();
	m_logDockExtent = std::max(wanted, minimum);
	if (wanted != extent) {
		resizeDocks({qdwLog}, {wanted}, vertical ? Qt::Vertical : Qt::Horizontal);
	}
}

void MainWindow::on_qaConfigMinimal_triggered() {
	g_globalState->settings.minimal_view = qaConfigMinimal->isChecked();
	updateWindowTitle();
	applyViewSettings(true);
}

void MainWindow::on_qaConfigHideFrame_triggered() {
	g_globalState->settings.hide_frame = qaConfigHideFrame->isChecked();
	applyViewSettings(false);
}
