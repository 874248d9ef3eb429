/*
 * Checks how the constructor and applyViewSettings place the docks and tool bar for each window
 * layout, the stay-on-top rule, minimal view with its hidden frame and stored geometry, the
 * optional menus and transmit selector, and the prevent_window_states latch around restoring and
 * storing the window state. Other tests resize the window as a window manager would and expect the
 * log dock to keep its share, and check when a right click on the tool bar offers the dock
 * toggles. warningsDuring captures the Qt messages a step emits, so the restore tests can check
 * both text and severity.
 */
#include "MainWindowFixture.h"

#include "settings/SettingsEnums.h"
#include "support/TurkishFlag.h"
#include "ui/main/DockTitleBar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Layout = Settings::WindowLayout;

class MainWindowLayoutTest : public MainWindowFixture {
protected:
	// Runs the step under a capturing handler and returns each message as '<type number>:<text>',
	// so an expectation built with int(QtWarningMsg) or int(QtInfoMsg) checks severity as well as
	// text. The list is static because the handler must be a capture-less lambda; it is cleared on
	// each call, and the previous handler is put back afterwards.
	static QStringList warningsDuring(const std::function< void() > &run) {
		static QStringList messages;
		messages.clear();
		const QtMessageHandler previous =
		    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
			    messages << QStringLiteral("%1:%2").arg(int(type)).arg(message);
		    });
		run();
		qInstallMessageHandler(previous);
		return messages;
	}
};

// In the preset layouts the tool bar is fixed at the top and the log's title bar disabled; Classic
// docks log and chat on the left with the chat under the log at the same left edge, Stacked docks
// both at the bottom, and Hybrid puts the log left and the chat at the bottom.
TEST_F(MainWindowLayoutTest, LayoutsPlaceTheDocksByArea) {
	struct Case {
		Layout layout;
		Qt::DockWidgetArea log;
		Qt::DockWidgetArea chat;
		bool chatBelowLog;
	};
	const Case cases[] = {
	    {Layout::Classic, Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea, true},
	    {Layout::Stacked, Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea, true},
	    {Layout::Hybrid, Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea, false},
	};
	for (const Case &c : cases) {
		state->settings.window_layout = c.layout;
		// A new window per layout, built after the setting changes.
		TestMainWindow window;
		window.resize(900, 700);
		window.applyViewSettings(false);
		// The dock geometries follow once the window's layout has run.
		QCoreApplication::processEvents();
		window.layout()->activate();
		const std::string label = std::to_string(int(c.layout));
		EXPECT_EQ(window.dockWidgetArea(window.qdwLog), c.log) << label;
		EXPECT_EQ(window.dockWidgetArea(window.qdwChat), c.chat) << label;
		EXPECT_TRUE(window.qdwLog->isVisible() && window.qdwChat->isVisible()) << label;
		// Checked only where both docks share an area; in Hybrid they sit in different ones.
		if (c.chatBelowLog) {
			EXPECT_GT(window.qdwChat->geometry().top(), window.qdwLog->geometry().top()) << label;
			EXPECT_EQ(window.qdwChat->geometry().left(), window.qdwLog->geometry().left()) << label;
		}
		EXPECT_FALSE(window.qtIconToolbar->isMovable()) << label;
		EXPECT_EQ(window.toolBarArea(window.qtIconToolbar), Qt::TopToolBarArea) << label;
		EXPECT_FALSE(window.logDockTitleBar->isEnabled()) << label;
	}
}

// In the Custom layout applyViewSettings keeps where the log and tool bar were moved, and leaves
// the tool bar movable and both dock title bars enabled until lock_layout is set.
TEST_F(MainWindowLayoutTest, CustomLayoutKeepsTheUsersArrangement) {
	state->settings.window_layout = Layout::Custom;
	TestMainWindow window;
	window.addDockWidget(Qt::RightDockWidgetArea, window.qdwLog);
	window.addToolBar(Qt::LeftToolBarArea, window.qtIconToolbar);
	window.applyViewSettings(false);
	EXPECT_EQ(window.dockWidgetArea(window.qdwLog), Qt::RightDockWidgetArea);
	EXPECT_EQ(window.toolBarArea(window.qtIconToolbar), Qt::LeftToolBarArea);
	EXPECT_TRUE(window.qtIconToolbar->isMovable());
	EXPECT_TRUE(window.logDockTitleBar->isEnabled());
	EXPECT_TRUE(window.chatDockTitleBar->isEnabled());

	state->settings.lock_layout = true;
	window.applyViewSettings(false);
	EXPECT_FALSE(window.qtIconToolbar->isMovable());
	EXPECT_FALSE(window.logDockTitleBar->isEnabled());
}

// Each rule is checked on a window built in normal view, then after qaConfigMinimal switches it to
// minimal view: Always sets WindowStaysOnTopHint in both, InMinimal only in minimal, InNormal only
// in normal, Never in neither.
TEST_F(MainWindowLayoutTest, StayOnTopFollowsTheRuleInEachView) {
	using OnTop = Settings::AlwaysOnTop;
	struct Case {
		OnTop rule;
		bool normal;
		bool minimal;
	};
	const Case cases[] = {{OnTop::Never, false, false},
	                      {OnTop::Always, true, true},
	                      {OnTop::InMinimal, false, true},
	                      {OnTop::InNormal, true, false}};
	for (const Case &c : cases) {
		state->settings.always_on_top = c.rule;
		state->settings.minimal_view = false;
		TestMainWindow window;
		EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.normal) << int(c.rule);
		window.qaConfigMinimal->trigger();
		EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.minimal) << int(c.rule);
	}
}

// Entering minimal view with hide_frame removes the frame, hides the menu bar, tool bar, log and
// chat, shows the note and stores the normal geometry; leaving it puts back that normal geometry
// and stores the minimal one.
TEST_F(MainWindowLayoutTest, MinimalViewHidesTheFrameAndComesBackToTheStoredGeometry) {
	state->settings.hide_frame = true;
	TestMainWindow window;
	window.setGeometry(100, 120, 700, 500);
	const QRect normal = window.geometry();

	window.qaConfigMinimal->trigger();
	EXPECT_TRUE(state->settings.minimal_view);
	EXPECT_EQ(window.windowTitle(), QStringLiteral("Drenot - Minimal View"));
	EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_FALSE(window.menuBar()->isVisible());
	EXPECT_FALSE(window.qtIconToolbar->isVisible());
	EXPECT_FALSE(window.qdwLog->isVisible());
	EXPECT_FALSE(window.qdwChat->isVisible());
	EXPECT_TRUE(window.qdwMinimalViewNote->isVisible()) << "not connected: the note explains the view";
	EXPECT_FALSE(state->settings.window_geometry.isEmpty()) << "leaving the normal view stored it";
	// Moved and resized inside minimal view, so the later equality shows the normal geometry comes
	// from the store, not from the current one.
	window.setGeometry(300, 300, 200, 400);

	window.qaConfigMinimal->trigger();
	EXPECT_FALSE(state->settings.minimal_view);
	EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_TRUE(window.menuBar()->isVisible());
	EXPECT_FALSE(window.qdwMinimalViewNote->isVisible());
	EXPECT_EQ(window.geometry(), normal);
	EXPECT_FALSE(state->settings.minimal_view_window_geometry.isEmpty());
}

// With a held connection the minimal view shows no note, while the menu bar stays hidden as in any
// minimal view.
TEST_F(MainWindowLayoutTest, MinimalViewWhileConnectedShowsNoNote) {
	holdConnection();
	state->settings.minimal_view = true;
	TestMainWindow window;
	EXPECT_FALSE(window.qdwMinimalViewNote->isVisible());
	EXPECT_FALSE(window.menuBar()->isVisible());
}

// applyViewSettings runs twice in a row, yet the menu bar must list each menu once; turning the
// three settings off again removes the User, Channel and developer menus and hides the transmit
// selector.
TEST_F(MainWindowLayoutTest, ExtraMenusAndTheTransmitSelectorFollowTheSettings) {
	TestMainWindow window;
	state->settings.display_context_menu_entries_in_menu_bar = true;
	state->settings.show_developer_menu = true;
	state->settings.display_transmit_mode_combobox = true;
	window.applyViewSettings(false);
	window.applyViewSettings(false);
	QList< QAction * > expected{window.qmServer->menuAction(), window.qmSelf->menuAction(),
	                            window.qmUser->menuAction(),   window.qmChannel->menuAction(),
	                            window.qmConfig->menuAction(), window.developerMenu->menuAction(),
	                            window.qmHelp->menuAction()};
	EXPECT_EQ(window.menubar->actions(), expected);
	EXPECT_TRUE(window.transmitModeAction->isVisible());
	EXPECT_TRUE(window.transmitModeSeparator->isVisible());

	state->settings.display_context_menu_entries_in_menu_bar = false;
	state->settings.show_developer_menu = false;
	state->settings.display_transmit_mode_combobox = false;
	window.applyViewSettings(false);
	expected = {window.qmServer->menuAction(), window.qmSelf->menuAction(), window.qmConfig->menuAction(),
	            window.qmHelp->menuAction()};
	EXPECT_EQ(window.menubar->actions(), expected);
	EXPECT_FALSE(window.transmitModeAction->isVisible());
}

// A reference window first stores a known geometry. With prevent_window_states set, a new window
// logs the blocking warning and does not take that geometry, and a later store leaves the
// settings' geometry as the reference wrote it.
TEST_F(MainWindowLayoutTest, TheLatchBlocksRestoringAndStoring) {
	TestMainWindow reference;
	reference.setGeometry(50, 60, 640, 480);
	reference.storeWindowState(false);
	const QByteArray geometry = state->settings.window_geometry;

	state->settings.prevent_window_states = true;
	QStringList messages;
	std::unique_ptr< TestMainWindow > window;
	// Built inside the lambda so the constructor's messages are captured, and held in a unique_ptr
	// so the window outlives the capture.
	messages = warningsDuring([&] { window = std::make_unique< TestMainWindow >(); });
	EXPECT_TRUE(messages.contains(
	    QStringLiteral("%1:Restoring window state and geometry is blocked by settings latch").arg(int(QtWarningMsg))));
	EXPECT_NE(window->geometry(), QRect(50, 60, 640, 480));
	window->setGeometry(10, 10, 300, 300);
	window->storeWindowState(false);
	EXPECT_EQ(state->settings.window_geometry, geometry) << "nothing is stored while the latch is set";
}

// Without the latch, a new window restores the reference geometry and logs both restore messages
// at info severity; afterwards the latch is clear and the state is stored again, in memory and in
// the settings file read back below.
TEST_F(MainWindowLayoutTest, ARestoreSetsTheLatchOnDiskUntilItCompletes) {
	TestMainWindow reference;
	reference.setGeometry(50, 60, 640, 480);
	reference.storeWindowState(false);

	QStringList messages;
	std::unique_ptr< TestMainWindow > window;
	messages = warningsDuring([&] { window = std::make_unique< TestMainWindow >(); });
	EXPECT_TRUE(
	    messages.contains(QStringLiteral("%1:Trying to restore window state and geometry").arg(int(QtInfoMsg))));
	EXPECT_TRUE(
	    messages.contains(QStringLiteral("%1:Successfully restored window state and geometry").arg(int(QtInfoMsg))));
	EXPECT_EQ(window->geometry(), QRect(50, 60, 640, 480));
	EXPECT_FALSE(state->settings.prevent_window_states);
	EXPECT_FALSE(state->settings.window_geometry.isEmpty()) << "the completed restore stored the state again";

	// The saved file holds the cleared latch and the stored state.
	Settings saved;
	{
		// Loading a file sets the interface-language flag; it stays as it was for the other tests.
		const TurkishFlag keep(Drenot::turkishInterface.load());
		saved.load(state->settings.settingsLocation);
	}
	EXPECT_FALSE(saved.prevent_window_states);
	EXPECT_EQ(saved.window_geometry, state->settings.window_geometry);
}

// A first start has no stored state and no settings file: the restore still reports success,
// writes no file, leaves the latch clear and stores the new state only in memory.
TEST_F(MainWindowLayoutTest, AFirstStartRestoresWithoutWritingTheFile) {
	ASSERT_TRUE(state->settings.window_geometry.isEmpty() && state->settings.window_state.isEmpty());
	// With the file removed first, the exists check below shows that the restore itself writes
	// none.
	QFile::remove(state->settings.settingsLocation);

	QStringList messages;
	std::unique_ptr< TestMainWindow > window;
	messages = warningsDuring([&] { window = std::make_unique< TestMainWindow >(); });
	EXPECT_TRUE(
	    messages.contains(QStringLiteral("%1:Successfully restored window state and geometry").arg(int(QtInfoMsg))));
	EXPECT_FALSE(QFileInfo::exists(state->settings.settingsLocation)) << "nothing to restore needs no latch on disk";
	EXPECT_FALSE(state->settings.prevent_window_states);
	EXPECT_FALSE(state->settings.window_geometry.isEmpty()) << "the state is still stored in the record";
}

// The 460 × 700 placement is made only for the stacked layout, so a Hybrid first start ends at
// another size.
TEST_F(MainWindowLayoutTest, OnlyAFirstStackedStartIsPlaced) {
	state->settings.window_layout = Layout::Hybrid;
	TestMainWindow window;
	EXPECT_NE(window.size(), QSize(460, 700));
}

// A window-manager resize scales the log by the new height over 700, never below its minimum: from
// a 150-pixel log, a height of 1000 gives about 214, and 500 gives 107, which the 121-pixel
// minimum raises to 121. A resize() by the program leaves the log alone, and after the log is
// dragged to a new height, that new share is what scales.
TEST_F(MainWindowLayoutTest, TheLogKeepsItsShareWhenTheUserResizesTheWindow) {
	// A first start in the stacked layout: 460 × 700 with a 150-pixel log under the tree.
	TestMainWindow window;
	// Several rounds, since one round of layout can post further resize and layout events.
	const auto settle = [] {
		for (int i = 0; i < 5; ++i) {
			QCoreApplication::processEvents();
		}
	};
	settle();
	ASSERT_EQ(window.size(), QSize(460, 700));
	const int logBefore = window.qdwLog->height();
	ASSERT_GT(logBefore, 100);
	const QWidget *tree = window.qtvUsers;

	const int minimum = window.qdwLog->minimumHeight();
	for (const QSize &size : {QSize(1280, 1000), QSize(900, 500), QSize(460, 700)}) {
		// As the window manager resizes it (the user dragging its border, maximising); below its
		// minimum the log stops, and it comes back to its share when the window grows again.
		window.windowHandle()->resize(size);
		settle();
		ASSERT_EQ(window.size(), size);
		// A tolerance of 2 pixels absorbs the integer division and the layout's own rounding.
		EXPECT_NEAR(window.qdwLog->height(), std::max(minimum, logBefore * size.height() / 700), 2) << size.height();
		EXPECT_GT(tree->height(), 0);
	}

	// The program's own resizes (the stored geometry, the first-start placement) leave the docks
	// as they come.
	const int log = window.qdwLog->height();
	window.resize(460, 900);
	settle();
	EXPECT_EQ(window.qdwLog->height(), log);

	// A log the user made taller (the splitter moved, no window resize) keeps that new share.
	window.windowHandle()->resize(460, 700);
	settle();
	// resizeDocks moves the splitter between tree and log without resizing the window.
	window.resizeDocks({window.qdwLog}, {300}, Qt::Vertical);
	settle();
	const int dragged = window.qdwLog->height();
	ASSERT_GT(dragged, logBefore + 50);
	window.windowHandle()->resize(460, 1000);
	settle();
	// A dragged height of about 300 at 700 scales to about 428 at 1000.
	EXPECT_NEAR(window.qdwLog->height(), dragged * 1000 / 700, 2);
}

// In the Classic layout the log sits beside the tree, so only width changes scale it: a taller
// window keeps the width, and going from 900 to 1350 wide multiplies it by 1.5, a 200-pixel log
// becoming 300.
TEST_F(MainWindowLayoutTest, ALogBesideTheTreeKeepsItsShareOfTheWidth) {
	state->settings.window_layout = Layout::Classic;
	TestMainWindow window;
	window.show();
	const auto settle = [] {
		for (int i = 0; i < 5; ++i) {
			QCoreApplication::processEvents();
		}
	};
	window.windowHandle()->resize(900, 600);
	settle();
	ASSERT_EQ(window.dockWidgetArea(window.qdwLog), Qt::LeftDockWidgetArea);
	const int width = window.qdwLog->width();
	ASSERT_GT(width, 0);
	// A change of height alone leaves the width; a wider window widens the log in proportion.
	window.windowHandle()->resize(900, 800);
	settle();
	EXPECT_EQ(window.qdwLog->width(), width);
	window.windowHandle()->resize(1350, 800);
	settle();
	EXPECT_NEAR(window.qdwLog->width(), width * 1350 / 900, 2);
	EXPECT_GT(window.qtvUsers->width(), 0);
}

// A right click on the tool bar opens a popup with the chat, log and tool bar toggle actions only
// in an unlocked Custom layout; a locked or preset layout opens none.
TEST_F(MainWindowLayoutTest, ARightClickOnTheToolBarOffersTheDocksOnlyInAnUnlockedCustomLayout) {
	struct Case {
		Layout layout;
		bool locked;
		bool offered;
	};
	const Case cases[] = {
	    {Layout::Custom, false, true},
	    {Layout::Custom, true, false},
	    {Layout::Classic, false, false},
	    {Layout::Hybrid, false, false},
	};
	for (const Case &c : cases) {
		const std::string label = std::to_string(int(c.layout)) + (c.locked ? " locked" : "");
		state->settings.window_layout = c.layout;
		state->settings.lock_layout = c.locked;
		TestMainWindow window;
		window.resize(900, 700);
		window.show();
		window.qtIconToolbar->show();
		QCoreApplication::processEvents();
		// As the window system delivers a right click: to the tool bar, which passes it on.
		const QPoint local = window.qtIconToolbar->rect().center();
		QContextMenuEvent click(QContextMenuEvent::Mouse, local, window.qtIconToolbar->mapToGlobal(local));
		QApplication::sendEvent(window.qtIconToolbar, &click);
		QCoreApplication::processEvents();
		// activePopupWidget is null when no menu opened, and the cast also gives null for a popup
		// that is not a QMenu.
		auto *popup = qobject_cast< QMenu * >(QApplication::activePopupWidget());
		if (!c.offered) {
			EXPECT_EQ(popup, nullptr) << label;
			continue;
		}
		ASSERT_NE(popup, nullptr) << label;
		const QList< QAction * > expected = {window.qdwChat->toggleViewAction(), window.qdwLog->toggleViewAction(),
		                                     window.qtIconToolbar->toggleViewAction()};
		EXPECT_EQ(popup->actions(), expected) << label;
		// Closed and processed so the next case starts with no popup open.
		popup->close();
		QCoreApplication::processEvents();
	}
}

} // namespace
