/*
 * Drives a TestMainWindow through closing, quitting, tray icon updates, the tray menu, F6 focus
 * cycling and tray clicks, all against the global state the fixture rebuilds for each test. Close
 * and quit are checked by posting the request onto a zero-delay timer and running the application
 * event loop. The loop's return value then tells the outcome: 0 for a quit, the restart code for a
 * restart, and -1 when the 300 ms guard ended it. The quit question is answered from nextAnswer
 * and counted in questionsAsked, and a connection taken with holdConnection lasts until the
 * fixture's TearDown.
 */
#include "MainWindowFixture.h"

#include "core/ExitCodes.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

namespace {

using QB = Settings::QuitBehavior;
using Answer = MainWindow::QuitAnswer;

class MainWindowEventsTest : public MainWindowFixture {
protected:
	/// Closes the window inside a running event loop; the exit code, or -1 when it did not quit.
	static int closeInEventLoop(MainWindow &window) {
		// Queued rather than called directly, so the close runs inside exec(); an exit issued by
		// the quit path then ends the running loop with its code instead of arriving before any
		// loop exists.
		QTimer::singleShot(0, &window, &QWidget::close);
		return runEventLoop();
	}
	/// Runs the event loop until something ends it, at most 300 ms; -1 when nothing did.
	static int runEventLoop() {
		// The guard lives on this stack frame, so its pending timeout goes away when the function
		// returns and cannot end a later loop.
		QTimer guard;
		guard.setSingleShot(true);
		QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
		guard.start(300);
		// Returns whatever code ended the loop; a close that only minimised or was cancelled
		// leaves the guard's -1.
		return QCoreApplication::exec();
	}
};

// Each row gives a quit behaviour, whether a connection is held, the scripted answer and its
// remember flag, then the expected outcome: question asked, program quit, window minimised,
// behaviour left in the settings. For example, AlwaysAsk without a connection, answer Close with
// remember set, asks once, quits and stores AlwaysQuit; a remembered Minimize while connected
// stores MinimizeWhenConnected instead.
TEST_F(MainWindowEventsTest, ClosingAsksMinimisesOrQuitsByTheQuitBehaviour) {
	struct Case {
		QB behavior;
		bool connected;
		Answer answer;
		bool remember;
		bool asked;
		bool quits;
		bool minimised;
		QB stored;
	};
	// The cases without a connection come first; the rest run while one is held.
	const Case cases[] = {
	    {QB::AlwaysAsk, false, Answer::Cancel, true, true, false, false, QB::AlwaysAsk},
	    {QB::AlwaysAsk, false, Answer::Close, false, true, true, false, QB::AlwaysAsk},
	    {QB::AlwaysAsk, false, Answer::Close, true, true, true, false, QB::AlwaysQuit},
	    {QB::AlwaysAsk, false, Answer::Minimize, true, true, false, true, QB::AlwaysMinimize},
	    {QB::AskWhenConnected, false, Answer::Cancel, false, false, true, false, QB::AskWhenConnected},
	    {QB::MinimizeWhenConnected, false, Answer::Cancel, false, false, true, false, QB::MinimizeWhenConnected},
	    {QB::AlwaysMinimize, false, Answer::Cancel, false, false, false, true, QB::AlwaysMinimize},
	    {QB::AlwaysAsk, true, Answer::Minimize, true, true, false, true, QB::MinimizeWhenConnected},
	    {QB::AlwaysAsk, true, Answer::Minimize, false, true, false, true, QB::AlwaysAsk},
	    {QB::AskWhenConnected, true, Answer::Cancel, false, true, false, false, QB::AskWhenConnected},
	    {QB::MinimizeWhenConnected, true, Answer::Cancel, false, false, false, true, QB::MinimizeWhenConnected},
	    {QB::AlwaysQuit, true, Answer::Cancel, false, false, true, false, QB::AlwaysQuit},
	};
	// A connection can be taken but not dropped inside a test, so every disconnected row must come
	// before the connected ones; the assertion below stops the test if the table breaks that
	// order.
	bool holding = false;
	for (const Case &c : cases) {
		if (c.connected && !holding) {
			holdConnection();
			holding = true;
		}
		ASSERT_EQ(c.connected, holding) << "cases out of order";
		// The quit flag lives in the shared state and the previous case may have set it, so each
		// case starts from false.
		state->quit = false;
		state->settings.quit_behavior = c.behavior;
		// A new window per case, so a minimised state or a counted question from the previous case
		// cannot carry over.
		TestMainWindow window;
		window.nextAnswer = {c.answer, c.remember};
		// showNormal makes isMinimized false before the close, so a true result afterwards comes
		// from the close itself.
		window.showNormal();
		const int code = closeInEventLoop(window);
		const std::string label = std::to_string(int(c.behavior)) + (c.connected ? " connected " : " alone ") +
		                          std::to_string(int(c.answer)) + (c.remember ? " remember" : "");
		EXPECT_EQ(window.questionsAsked, c.asked ? 1 : 0) << label;
		// A return of 0 means the close quit the program; -1 means the guard ended the loop.
		EXPECT_EQ(code == 0, c.quits) << label;
		EXPECT_EQ(state->quit, c.quits) << label;
		EXPECT_EQ(window.isMinimized(), c.minimised) << label;
		// In the table the stored behaviour changes only in rows with remember set, and a
		// remembered Cancel leaves it as it was.
		EXPECT_EQ(state->settings.quit_behavior, c.stored) << label;
	}
}

// Even under AlwaysAsk the quit action skips the question, ends the loop with 0, sets the quit
// flag and writes non-empty window geometry and window state into the settings.
TEST_F(MainWindowEventsTest, TheQuitActionNeverAsksAndStoresTheWindowState) {
	state->settings.quit_behavior = QB::AlwaysAsk;
	TestMainWindow window;
	window.show();
	QTimer::singleShot(0, window.qaQuit, &QAction::trigger);
	EXPECT_EQ(runEventLoop(), 0);
	EXPECT_EQ(window.questionsAsked, 0);
	EXPECT_TRUE(state->quit);
	EXPECT_FALSE(state->settings.window_geometry.isEmpty());
	EXPECT_FALSE(state->settings.window_state.isEmpty());
}

// suppressQuitQuestion bypasses askQuitQuestion and restartOnQuit turns the close into a restart,
// so the loop ends with ExitCodes::kRestart rather than 0.
TEST_F(MainWindowEventsTest, ARestartAnswerQuitsWithTheRestartCode) {
	TestMainWindow window;
	window.show();
	window.suppressQuitQuestion = true;
	window.restartOnQuit = true;
	EXPECT_EQ(closeInEventLoop(window), ExitCodes::kRestart);
}

// Rows are in order of precedence, and several also set a condition of a later row to show the
// earlier one wins: 'self muted' also has the server mute set yet expects the self-muted icon, and
// 'suppressed' also has push-to-mute yet expects the suppressed icon. The last two rows show that
// turning off display_talking_state_in_tray, or having no own session, falls back to the
// application icon.
TEST_F(MainWindowEventsTest, TrayIconShowsTheFirstMatchingState) {
	struct Case {
		const char *label;
		bool deaf, mute, serverDeaf, serverMute, suppress, pushToMute, talkingState;
		bool self;
		Settings::TalkState talk;
		QIcon MainWindow::*icon;
	};
	const auto T = Settings::TalkState::Talking;
	const auto P = Settings::TalkState::Passive;
	const Case cases[] = {
	    {"deaf and muted", true, true, false, false, false, false, true, true, T, &MainWindow::iconDeafenedSelf},
	    {"server deafened", false, false, true, true, false, false, true, true, T, &MainWindow::iconDeafenedServer},
	    {"self muted", false, true, false, true, false, false, true, true, T, &MainWindow::iconMutedSelf},
	    {"server muted, talking", false, false, false, true, false, false, true, true, T, &MainWindow::iconMutedServer},
	    {"suppressed", false, false, false, false, true, true, true, true, T, &MainWindow::iconMutedSuppressed},
	    {"push-to-mute", false, false, false, false, false, true, true, true, T, &MainWindow::iconPushToMute},
	    {"talking", false, false, false, false, false, false, true, true, T, &MainWindow::iconTalkingOn},
	    {"locally muted talking", false, false, false, false, false, false, true, true,
	     Settings::TalkState::MutedTalking, &MainWindow::iconTalkingOn},
	    {"whispering", false, false, false, false, false, false, true, true, Settings::TalkState::Whispering,
	     &MainWindow::iconTalkingWhisper},
	    {"shouting", false, false, false, false, false, false, true, true, Settings::TalkState::Shouting,
	     &MainWindow::iconTalkingAlt},
	    {"silent", false, false, false, false, false, false, true, true, P, &MainWindow::iconTalkingOff},
	    {"talking, states off", false, false, false, false, false, false, false, true, T, &MainWindow::appIcon},
	    {"not connected", false, false, false, false, false, false, true, false, T, &MainWindow::appIcon},
	};
	TestMainWindow window;
	// The user added under 7 is the one state->sessionId names when a row sets self; rows with
	// self false set the session to 0.
	ClientUser *self = ClientUser::add(7, nullptr);
	for (const Case &c : cases) {
		state->settings.deaf = c.deaf;
		state->settings.mute = c.mute;
		state->settings.display_talking_state_in_tray = c.talkingState;
		state->pushToMute = c.pushToMute;
		state->sessionId = c.self ? 7 : 0;
		self->deaf = c.serverDeaf;
		self->mute = c.serverMute;
		self->suppress = c.suppress;
		self->talkState = c.talk;
		window.updateTrayIcon();
		// cacheKey compares icon identity, so the tray must hold that very member icon, not one
		// that merely looks the same.
		EXPECT_EQ(window.trayIcon->icon().cacheKey(), (window.*c.icon).cacheKey()) << c.label;
	}
	state->sessionId = 0;
	ClientUser::remove(7);
}

// Checks three signal paths: the own server mute reaching the tray icon, the root permissions
// reaching the ban list action, and the local volume slider's not-permanent notice reaching the
// log.
TEST_F(MainWindowEventsTest, WindowSignalsReachTheTrayTheMenusAndTheLog) {
	TestMainWindow window;
	ClientUser *self = ClientUser::add(7, nullptr);
	self->name = QStringLiteral("me");
	state->sessionId = 7;

	self->mute = true;
	emit window.ownServerMuteChanged();
	EXPECT_EQ(window.trayIcon->icon().cacheKey(), window.iconMutedServer.cacheKey());

	struct Case {
		unsigned int permissions;
		bool banList;
	};
	// The mask 0x20000 enables the ban list action and 0 disables it again, so the second case
	// shows the action follows the permissions back down.
	for (const Case &c : {Case{0x20000u, true}, Case{0u, false}}) {
		state->rootPermissions = c.permissions;
		emit window.selectedPermissionsChanged();
		EXPECT_EQ(window.qaServerBanList->isEnabled(), c.banList) << c.permissions;
	}

	emit window.userLocalVolumeSlider->changeNotPermanent(QStringLiteral("Local Volume Adjustment..."), self);
	// Asserted first, because last() must not be reached on an empty list.
	ASSERT_FALSE(state->log->lines().isEmpty());
	EXPECT_TRUE(state->log->lines().last().contains(QStringLiteral("could not be saved permanently")));

	state->sessionId = 0;
	ClientUser::remove(7);
}

// With the cursor 20 pixels below the top of the primary screen the tray menu starts with Quit; 20
// pixels above the bottom, the same entries come in mirrored order with Quit last.
TEST_F(MainWindowEventsTest, TrayMenuOrderDependsOnTheScreenHalf) {
	TestMainWindow window;
	const QRect screen = QGuiApplication::primaryScreen()->geometry();
	struct Case {
		QPoint cursor;
		QStringList order;
	};
	const Case cases[] = {
	    {QPoint(20, 20), {"qaQuit", "qaShow", "-", "qaAudioDeaf", "qaAudioMute"}},
	    {QPoint(20, screen.height() - 20), {"qaAudioMute", "qaAudioDeaf", "-", "qaShow", "qaQuit"}},
	};
	for (const Case &c : cases) {
		QCursor::setPos(c.cursor);
		// Where the cursor cannot be moved this check fails and the test is skipped, rather than
		// judged with the cursor in the wrong half.
		if (QCursor::pos() != c.cursor) {
			GTEST_SKIP() << "this platform cannot place the cursor";
		}
		window.trayAboutToShow();
		QStringList order;
		for (const QAction *action : window.trayMenu->actions()) {
			order << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
		}
		EXPECT_EQ(order, c.order) << c.cursor.y();
	}
}

// Without a connection the chat bar is disabled, so F6 from the log skips it and lands on the user
// tree, and the next F6 returns to the log.
TEST_F(MainWindowEventsTest, F6PassesOverTheChatBarWhileItCannotBeUsed) {
	TestMainWindow window;
	window.show();
	window.activateWindow();
	// The window must be the active one for the key clicks to reach it and for focusWidget to
	// report focus inside it.
	QApplication::setActiveWindow(&window);
	ASSERT_FALSE(window.qteChat->isEnabled()) << "not connected";
	window.qteLog->setFocus();
	QTest::keyClick(&window, Qt::Key_F6);
	EXPECT_EQ(QApplication::focusWidget(), window.qtvUsers);
	QTest::keyClick(&window, Qt::Key_F6);
	EXPECT_EQ(QApplication::focusWidget(), window.qteLog);
}

// With the chat bar enabled the cycle runs log, chat bar, user tree, log, and focus in any other
// widget of the window moves to the log.
TEST_F(MainWindowEventsTest, F6CyclesLogChatAndTree) {
	TestMainWindow window;
	// As a connected window has it.
	window.qteChat->setEnabled(true);
	window.show();
	window.activateWindow();
	QApplication::setActiveWindow(&window);
	// Parented to the window so it is deleted with it; it holds focus outside the three cycled
	// widgets.
	auto *outside = new QLineEdit(&window);
	outside->show();
	struct Case {
		QWidget *from;
		QWidget *to;
	};
	const Case cases[] = {{window.qteLog, window.qteChat},
	                      {window.qteChat, window.qtvUsers},
	                      {window.qtvUsers, window.qteLog},
	                      {outside, window.qteLog}};
	for (const Case &c : cases) {
		c.from->setFocus(Qt::OtherFocusReason);
		window.cycleFocus();
		EXPECT_EQ(QApplication::focusWidget(), c.to) << c.from->objectName().toStdString();
	}
	window.qteLog->setFocus();
	QTest::keyClick(&window, Qt::Key_F6);
	EXPECT_EQ(QApplication::focusWidget(), window.qteChat);
}

// A single click shows a window hidden to the tray, a double click restores a minimised one, a
// middle click minimises the shown window, and a context click leaves the window as it is.
TEST_F(MainWindowEventsTest, TrayClicksRestoreAHiddenOrMinimisedWindow) {
	TestMainWindow window;
	window.hide();
	window.on_Icon_activated(QSystemTrayIcon::Trigger);
	EXPECT_TRUE(window.isVisible()) << "a window hidden into the tray comes back";
	window.showMinimized();
	window.on_Icon_activated(QSystemTrayIcon::DoubleClick);
	EXPECT_FALSE(window.isMinimized());
	window.on_Icon_activated(QSystemTrayIcon::MiddleClick);
	EXPECT_TRUE(window.isMinimized());
	window.on_Icon_activated(QSystemTrayIcon::Context);
	EXPECT_TRUE(window.isMinimized()) << "the context click does nothing";
}

} // namespace
