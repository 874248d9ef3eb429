/*
 * Checks the form the MainWindow constructor builds before any connection: each action's text,
 * tool tip, shortcut and flags, the order of the menus, tool bar and docks, and the wiring of the
 * central widget, tray and timers. Further tests cover the log view bound to the global log, the
 * automatic slot connections, the first-start size and centring, the window title, the
 * transmit-mode selector, the mute and deafen tool tips, and the theme images named in the
 * window's sources. Each test builds its own TestMainWindow on the fresh state the fixture sets
 * up.
 */
#include "MainWindowFixture.h"

#include "model/UserModel.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/LogDocument.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtSvg/QSvgRenderer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

namespace {

// Adds nothing to the fixture; TEST_F takes the suite name from this class.
class MainWindowFormTest : public MainWindowFixture {};

// Turns actions into comparable names: a separator becomes '-' and any other action gives its
// object name, which is empty for an action that has none, as the tool bar's selector entry shows.
QStringList actionNames(const QList< QAction * > &actions) {
	QStringList names;
	for (const QAction *action : actions) {
		names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
	}
	return names;
}

// One row per form action, with the text, tool tip, shortcut and flags the constructor leaves it
// with; because the row count must equal formActions(), an action added to the form without a row
// fails the size check.
TEST_F(MainWindowFormTest, EveryActionHasItsTextTipShortcutAndState) {
	struct Row {
		const char *name;
		const char *text;
		const char *toolTip; // nullptr: none of its own
		const char *shortcut;
		bool checkable;
		bool enabled; // before a connection: the user and channel actions wait for a target
		bool visible;
	};
	const Row rows[] = {
	    {"qaQuit", "&Quit Drenot", "Closes the program", "Ctrl+Q", false, true, true},
	    {"qaHide", "&Hide Drenot", "Hides the main Drenot window.", "", false, true, true},
	    {"qaServerConnect", "&Connect...", "Open the server connection dialog", "", false, true, true},
	    {"qaServerDisconnect", "&Disconnect", "Disconnect from server", "", false, false, true},
	    {"qaServerBanList", "&Ban List", "Edit ban list on server", "", false, false, true},
	    {"qaServerInformation", "&Information", "Show information about the server connection", "", false, false, true},
	    {"qaUserKick", "&Kick...", "Kick user (with reason)", "", false, false, true},
	    {"qaUserMute", "&Mute", "Mute user", "", true, false, true},
	    {"qaUserBan", "&Ban...", "Kick and ban user (with reason)", "", false, false, true},
	    {"qaUserDeaf", "&Deafen", "Deafen user", "", true, false, true},
	    {"qaUserLocalIgnore", "Ig&nore Messages", "Locally ignore user's text chat messages.", "", true, false, true},
	    {"qaUserLocalMute", "&Local Mute", "Mute user locally", "", true, false, true},
	    {"qaUserTextMessage", "&Send Message...", "Send a Text Message", "", false, false, true},
	    {"qaUserLocalNickname", "Set Ni&ckname...", "Set a local nickname", "", false, false, true},
	    {"qaChannelAdd", "&Add...", "Add new channel", "", false, false, true},
	    {"qaChannelRemove", "&Remove...", "Remove channel", "", false, false, true},
	    {"qaChannelACL", "&Edit...", "Edit Groups and ACL for channel", "", false, false, true},
	    {"qaChannelLink", "L&ink", "Link your channel to another channel", "", false, false, true},
	    {"qaChannelUnlink", "&Unlink", "Unlink your channel from another channel", "", false, false, true},
	    {"qaChannelUnlinkAll", "U&nlink All", "Unlinks your channel from all linked channels.", "", false, false, true},
	    {"qaAudioReset", "&Reset", "Reset audio preprocessor", "", false, true, true},
	    {"qaAudioMute", "M&ute Self", "Mute yourself", "", true, true, true},
	    {"qaAudioDeaf", "D&eafen Self", "Deafen yourself", "", true, true, true},
	    {"qaAudioTTS", "&Text-To-Speech", "Toggle Text-To-Speech", "", true, true, true},
	    {"qaAudioStats", "Audio &Statistics", "Display audio statistics", "", false, true, true},
	    {"qaAudioUnlink", "&Unlink Plugins", "Forcibly unlink plugin", "", false, true, true},
	    {"qaConfigDialog", "&Settings", "Configure Drenot", "", false, true, true},
	    {"qaFilterToggle", "Channel &Filter", "Toggle the channel filter (Alt+F)", "Alt+F", true, true, true},
	    {"qaAudioWizard", "&Audio Wizard...", "Start the audio configuration wizard", "", false, true, true},
	    {"qaDeveloperConsole", "Developer &Console", "Show the Developer Console", "", false, true, true},
	    {"qaPositionalAudioViewer", "Positional &Audio Viewer", "Show the Positional Audio Viewer", "", false, true,
	     true},
	    {"qaHelpWhatsThis", "&What's This?", "Enter What's This? mode", nullptr, false, true, true},
	    {"qaHelpAbout", "&About", "Information about Drenot", "", false, true, true},
	    {"qaHelpAboutSpeex", "About &Speex...", "Information about Speex", "", false, true, true},
	    {"qaHelpAboutQt", "About &Qt", "Information about Qt", "", false, true, true},
	    // Hidden by the constructor; a hidden action also reports itself disabled.
	    {"qaHelpVersionCheck", "Check for &Updates", "Check for new version of Drenot", "", false, false, false},
	    {"qaChannelSendMessage", "&Send Message...", "Send a Text Message", "", false, false, true},
	    {"qaChannelCopyURL", "&Copy URL", "Copies a link to this channel to the clipboard.", "", false, false, true},
	    {"qaConfigMinimal", "&Minimal View", "Toggle minimal window modes", "", true, true, true},
	    {"qaConfigHideFrame", "Hide Frame", "Toggle showing frame on minimal window", "", true, true, true},
	    {"qaConfigCert", "&Certificate Wizard...", "Configure certificates for strong authentication", "", false, true,
	     true},
	    {"qaUserRegister", "Re&gister...", "Register user on server", "", false, true, true},
	    {"qaUserFriendAdd", "Add &Friend", "Adds a user as your friend.", "", false, true, true},
	    {"qaUserFriendRemove", "&Remove Friend", "Removes a user from your friends.", "", false, true, true},
	    {"qaUserFriendUpdate", "&Update Friend", "Update name of your friend.", "", false, true, true},
	    {"qaServerUserList", "Registered &Users", "Edit registered users list", "", false, false, true},
	    {"qaServerTexture", "Change &Avatar...", "Change your avatar image on this server", "", false, false, true},
	    {"qaServerTokens", "&Access Tokens", "Add or remove text-based access tokens", "", false, false, true},
	    {"qaServerTextureRemove", "Remo&ve Avatar", "Remove currently defined avatar image.", "", false, false, true},
	    {"qaUserCommentReset", "Reset Commen&t...", "Reset the comment of the selected user.", "", false, false, true},
	    {"qaUserTextureReset", "Remo&ve Avatar...", "Remove the avatar of the selected user.", "", false, false, true},
	    {"qaChannelJoin", "&Join", nullptr, "", false, false, true},
	    {"qaChannelHide", "&Hide When Filtering", nullptr, "", true, false, true},
	    {"qaChannelPin", "&Pin When Filtering", nullptr, "", true, false, true},
	    {"qaUserCommentView", "Vie&w Comment", "View comment in editor", "", false, false, true},
	    {"qaUserInformation", "&Information", "Query server for connection information for user", "", false, false,
	     true},
	    {"qaSelfComment", "&Change Comment...", "Change your own comment", "", false, false, true},
	    {"qaSelfRegister", "Re&gister...", "Register yourself on the server", "", false, false, true},
	    {"qaUserPrioritySpeaker", "&Priority Speaker", nullptr, "", true, false, true},
	    {"qaSelfPrioritySpeaker", "&Priority Speaker", nullptr, "", true, false, true},
	    {"qaRecording", "&Record...", nullptr, "", false, false, true},
	    {"qaShow", "Show", "Shows the main Drenot window.", "", false, true, true},
	    {"qaChannelListen", "&Listen To Channel", "Listen to this channel without joining it", "", true, true, true},
	    {"qaTalkingUIToggle", "Talking &UI", "Toggles the visibility of the TalkingUI.", "", true, true, true},
	    {"qaUserJoin", "&Join User's Channel", "Joins the channel of this user.", "", false, true, true},
	    {"qaUserMove", "M&ove To Own Channel", "Moves this user to your current channel.", "", false, true, true},
	    {"qaUserLocalIgnoreTTS", "Disable Te&xt-To-Speech",
	     "Locally disable Text-To-Speech for this user's text chat messages.", "", true, false, true},
	    {"qaSearch", "&Search...", "Search for a user or channel (Ctrl+F)", "Ctrl+F", false, true, true},
	};
	TestMainWindow window;
	// sizeof(rows) / sizeof(rows[0]) counts the table's rows.
	EXPECT_EQ(window.formActions().size(), int(sizeof(rows) / sizeof(rows[0])));
	for (const Row &row : rows) {
		const QString name = QString::fromLatin1(row.name);
		// Found by object name among the window's children; the assertion ends the test before a
		// null pointer is used.
		QAction *action = window.findChild< QAction * >(name);
		ASSERT_NE(action, nullptr) << row.name;
		EXPECT_EQ(action->text(), QString::fromUtf8(row.text)) << row.name;
		// A null tool tip skips the check for actions that carry none of their own.
		if (row.toolTip) {
			EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.toolTip)) << row.name;
		}
		// An empty shortcut string gives an empty QKeySequence, so those rows also assert that the
		// action has no shortcut.
		if (row.shortcut) {
			EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.name;
		}
		EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
		EXPECT_EQ(action->isEnabled(), row.enabled) << row.name;
		EXPECT_EQ(action->isVisible(), row.visible) << row.name;
		// Every shortcut works in the whole window, also while menus and tool bar are hidden.
		EXPECT_TRUE(window.actions().contains(action)) << row.name;
	}
	// Menu roles let Qt move these actions into the application menu on macOS; the fourth is set
	// to ApplicationSpecificRole rather than left to the default text heuristic.
	EXPECT_EQ(window.qaConfigDialog->menuRole(), QAction::PreferencesRole);
	EXPECT_EQ(window.qaHelpAbout->menuRole(), QAction::AboutRole);
	EXPECT_EQ(window.qaHelpAboutQt->menuRole(), QAction::AboutQtRole);
	EXPECT_EQ(window.qaHelpAboutSpeex->menuRole(), QAction::ApplicationSpecificRole);
	// These two actions keep their icons out of menus.
	EXPECT_FALSE(window.qaAudioMute->isIconVisibleInMenu());
	EXPECT_FALSE(window.qaFilterToggle->isIconVisibleInMenu());
}

TEST_F(MainWindowFormTest, MenusDocksAndToolBarAreLaidOutAsTheFormSays) {
	TestMainWindow window;
	QStringList menuTitles;
	for (QAction *action : window.menubar->actions()) {
		menuTitles << action->text();
	}
	// Only four menus while context menu entries stay out of the menu bar; the layout tests add
	// User, Channel and the developer menu through settings.
	EXPECT_EQ(menuTitles, (QStringList{"S&erver", "&Self", "C&onfigure", "&Help"}));
	EXPECT_EQ(
	    actionNames(window.qmSelf->actions()),
	    (QStringList{"qaAudioMute", "qaAudioDeaf", "qaSelfPrioritySpeaker", "-", "qaRecording", "-", "qaSelfComment",
	                 "qaServerTexture", "qaServerTextureRemove", "-", "qaSelfRegister", "qaAudioStats"}));
	EXPECT_EQ(actionNames(window.qmHelp->actions()),
	          (QStringList{"qaHelpWhatsThis", "-", "qaHelpAbout", "qaHelpAboutQt", "-", "qaHelpVersionCheck"}));
	EXPECT_EQ(actionNames(window.qmServer->actions()),
	          (QStringList{"qaServerConnect", "-", "qaServerDisconnect", "qaServerInformation", "qaSearch",
	                       "qaServerTokens", "qaServerUserList", "qaServerBanList", "-", "qaQuit"}));
	EXPECT_EQ(actionNames(window.qmConfig->actions()),
	          (QStringList{"qaConfigDialog", "qaAudioWizard", "qaConfigCert", "-", "qaAudioTTS", "-", "qaConfigMinimal",
	                       "qaFilterToggle", "qaTalkingUIToggle"}));
	// The transmit-mode selector and its separator sit in front of the settings action.
	QStringList toolbar = actionNames(window.qtIconToolbar->actions());
	// Counting from 0, the empty name at 9 and the separator at 10 are the selector's entries,
	// which the two identity checks below confirm.
	EXPECT_EQ(toolbar, (QStringList{"qaServerConnect", "qaServerInformation", "-", "qaAudioMute", "qaAudioDeaf",
	                                "qaRecording", "-", "qaSelfComment", "-", "", "-", "qaConfigDialog", "-",
	                                "qaFilterToggle", "-", "qaSearch"}));
	EXPECT_EQ(window.transmitModeAction, window.qtIconToolbar->actions().at(9));
	EXPECT_EQ(window.transmitModeSeparator, window.qtIconToolbar->actions().at(10));
	// Hidden on a fresh state; the layout tests make it visible through
	// display_transmit_mode_combobox.
	EXPECT_FALSE(window.transmitModeAction->isVisible());
	EXPECT_EQ(window.qtIconToolbar->windowTitle(), QStringLiteral("Icon Toolbar"));
	ASSERT_NE(window.qcbTransmitMode, nullptr);
	EXPECT_EQ(window.qcbTransmitMode->objectName(), QStringLiteral("qcbTransmitMode"));
	// Three modes with Push-to-Talk at index 2; the transmit-mode test below relies on the same
	// order.
	EXPECT_EQ(window.qcbTransmitMode->count(), 3);
	EXPECT_EQ(window.qcbTransmitMode->itemText(2), QStringLiteral("Push-to-Talk"));

	struct DockRow {
		QDockWidget *dock;
		const char *title;
		QDockWidget::DockWidgetFeatures features;
	};
	// The minimal view note has an empty title, which the loop below skips by testing the first
	// character.
	const DockRow docks[] = {
	    {window.qdwLog, "Log", QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable},
	    {window.qdwChat, "Chatbar", QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable},
	    {window.qdwMinimalViewNote, "", QDockWidget::NoDockWidgetFeatures},
	};
	for (const DockRow &row : docks) {
		if (*row.title) {
			EXPECT_EQ(row.dock->windowTitle(), QString::fromLatin1(row.title)) << row.title;
		}
		EXPECT_EQ(row.dock->features(), row.features) << row.dock->objectName().toStdString();
	}
	// This 121-pixel minimum height is the one the layout tests read back with minimumHeight()
	// when the window shrinks.
	EXPECT_EQ(window.qdwLog->minimumSize(), QSize(250, 121));
	EXPECT_EQ(window.qdwLog->widget(), window.qteLog);
	EXPECT_EQ(window.qdwChat->widget(), window.qteChat);
	EXPECT_EQ(window.qteLog->accessibleName(), QStringLiteral("Activity log"));
	EXPECT_EQ(window.qteChat->accessibleName(), QStringLiteral("Enter chat message"));
	EXPECT_TRUE(window.label->wordWrap());
	EXPECT_EQ(window.label->text(),
	          QStringLiteral("You are currently in minimal view but not connected to a server. Use the context menu "
	                         "to connect to a server or disable minimal view."));
	EXPECT_EQ(window.centralWidget(), window.qtvUsers);
	// With a custom context menu policy the tree emits a request signal instead of showing a
	// default menu.
	EXPECT_EQ(window.qtvUsers->contextMenuPolicy(), Qt::CustomContextMenu);
	EXPECT_EQ(window.trayIcon->objectName(), QStringLiteral("Icon"));
	EXPECT_EQ(window.trayIcon->contextMenu(), window.trayMenu);
	EXPECT_EQ(window.reconnectTimer->objectName(), QStringLiteral("Reconnect"));
	EXPECT_EQ(window.noActionAvailable->text(), QStringLiteral("No action available..."));
	EXPECT_FALSE(window.noActionAvailable->isEnabled());
	EXPECT_EQ(actionNames(window.developerMenu->actions()),
	          (QStringList{"qaDeveloperConsole", "qaPositionalAudioViewer"}));
}

// setView binds the global log to the window's log view and gives the view a LogDocument, after
// which a logged message shows up in the view's plain text.
TEST_F(MainWindowFormTest, TheLogWritesIntoTheWindowsLogView) {
	TestMainWindow window;
	// As the start-up does once the window exists.
	state->log->setView(window.qteLog, &window);
	EXPECT_NE(qobject_cast< LogDocument * >(window.qteLog->document()), nullptr);
	Log::log(Log::Information, QStringLiteral("Welcome to the window."));
	EXPECT_TRUE(window.qteLog->toPlainText().contains(QStringLiteral("Welcome to the window.")))
	    << window.qteLog->toPlainText().toStdString();
	// Unbound before the window goes out of scope, so the global log keeps no pointer to a
	// destroyed view.
	state->log->setView(nullptr, nullptr);
}

// connectSlotsByName warns 'No matching signal' for each on_<object>_<signal> slot whose object or
// signal it cannot find, so a renamed widget or misspelt slot shows up among the captured
// messages.
TEST_F(MainWindowFormTest, EverySlotNamedAfterAnObjectFindsIt) {
	// Static, because the handler must be a capture-less lambda to convert to a QtMessageHandler
	// function pointer; clearing it keeps messages from an earlier run out.
	static QStringList warnings;
	warnings.clear();
	const QtMessageHandler previous =
	    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
	{
		// The window lives in its own block, so it is built, connected and destroyed while the
		// capturing handler is still installed.
		TestMainWindow window;
		QMetaObject::connectSlotsByName(&window);
	}
	qInstallMessageHandler(previous);
	for (const QString &warning : warnings) {
		EXPECT_FALSE(warning.contains(QStringLiteral("No matching signal"))) << warning.toStdString();
	}
}

// A fresh state gives the stacked first start: plain title, the tree's first top-level row hidden,
// the chat bar disabled, the log docked at the bottom, and a 460 × 700 window centred on the
// primary screen's available area.
TEST_F(MainWindowFormTest, FirstStartShowsTheStackedWindowCentredAndDisconnected) {
	TestMainWindow window;
	EXPECT_EQ(window.windowTitle(), QStringLiteral("Drenot"));
	EXPECT_TRUE(window.qtvUsers->isRowHidden(0, QModelIndex()));
	EXPECT_FALSE(window.qteChat->isEnabled());
	EXPECT_EQ(window.dockWidgetArea(window.qdwLog), Qt::BottomDockWidgetArea);
	EXPECT_EQ(window.size(), QSize(460, 700));
	const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
	const QRect client = window.geometry();
	// The target centre uses (left + right) / 2 with right equal to left + width - 1, so integer
	// rounding may differ by one: for an available area from 0 to 1919 the target is 959, and a
	// 460-wide window at x 730 has its centre at 960, within the allowed 1.
	EXPECT_LE(std::abs(client.left() + client.width() / 2 - (available.left() + available.right()) / 2), 1);
	EXPECT_LE(std::abs(client.top() + client.height() / 2 - (available.top() + available.bottom()) / 2), 1);
	EXPECT_EQ(window.windowIcon().isNull(), false);
}

// The title gains ' - Minimal View' in minimal view and ' | ' plus windowTitlePostfix when one is
// set, the minimal part first, as the third row shows.
TEST_F(MainWindowFormTest, TitleFollowsTheMinimalViewAndTheCommandLineExtension) {
	struct Case {
		bool minimal;
		const char *postfix;
		const char *title;
	};
	const Case cases[] = {{false, "", "Drenot"},
	                      {true, "", "Drenot - Minimal View"},
	                      {true, "second", "Drenot - Minimal View | second"},
	                      {false, "second", "Drenot | second"}};
	TestMainWindow window;
	// One window serves all rows, and updateWindowTitle is called after each settings change to
	// rebuild the title.
	for (const Case &c : cases) {
		state->settings.minimal_view = c.minimal;
		state->windowTitlePostfix = QString::fromLatin1(c.postfix);
		window.updateWindowTitle();
		EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.title));
	}
}

// The selector starts at index 1 on a fresh state, and each mode moves it to its own entry:
// Continuous to 0, Push-to-Talk to 2.
TEST_F(MainWindowFormTest, TransmitModeChangesMoveTheSelector) {
	TestMainWindow window;
	EXPECT_EQ(window.qcbTransmitMode->currentIndex(), 1);
	window.setTransmissionMode(Settings::AudioTransmit::PushToTalk);
	EXPECT_EQ(window.qcbTransmitMode->currentIndex(), 2);
	window.setTransmissionMode(Settings::AudioTransmit::Continuous);
	EXPECT_EQ(window.qcbTransmitMode->currentIndex(), 0);
	// A mode value outside the enumerators used above; the expectation is that the selector ends
	// at index 0.
	window.updateTransmitModeComboBox(static_cast< Settings::AudioTransmit >(7));
	EXPECT_EQ(window.qcbTransmitMode->currentIndex(), 0);
}

// Deafening also switches the mute tool tip to 'Unmute yourself', and triggering mute while
// deafened brings both tool tips back to their plain form.
TEST_F(MainWindowFormTest, MuteAndDeafenToolTipsFollowTheState) {
	TestMainWindow window;
	window.qaAudioDeaf->trigger();
	EXPECT_EQ(window.qaAudioMute->toolTip(), QStringLiteral("Unmute yourself"));
	EXPECT_EQ(window.qaAudioDeaf->toolTip(), QStringLiteral("Undeafen yourself"));
	window.qaAudioMute->trigger();
	EXPECT_EQ(window.qaAudioMute->toolTip(), QStringLiteral("Mute yourself"));
	EXPECT_EQ(window.qaAudioDeaf->toolTip(), QStringLiteral("Deafen yourself"));
}

// Scans every .cpp file in the window's source folder, a path fixed at build time, for quoted
// 'skin:' names and opens each one: SVG files through QSvgRenderer, the rest through QImageReader.
TEST_F(MainWindowFormTest, EveryThemeIconTheWindowNamesLoads) {
	// Every "skin:" name in the window's sources must open a file of the built-in theme.
	const QDir sources(QStringLiteral(DRENOT_SOURCE_DIR "/src/ui/main"));
	// Captures the quoted text without its quotes, so "skin:x.svg" in a source yields skin:x.svg.
	const QRegularExpression skinName(QStringLiteral("\"(skin:[^\"]+)\""));
	QStringList names;
	for (const QString &file : sources.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
		QFile source(sources.filePath(file));
		ASSERT_TRUE(source.open(QIODevice::ReadOnly));
		auto matches = skinName.globalMatch(QString::fromUtf8(source.readAll()));
		while (matches.hasNext()) {
			names << matches.next().captured(1);
		}
	}
	names.removeDuplicates();
	// At least 20 distinct names, so a wrong folder or pattern that finds nothing cannot let the
	// loop below pass with no checks.
	EXPECT_GE(names.size(), 20);
	for (const QString &name : names) {
		if (name.endsWith(QLatin1String(".svg"))) {
			EXPECT_TRUE(QSvgRenderer(name).isValid()) << name.toStdString();
		} else {
			EXPECT_FALSE(QImageReader(name).read().isNull()) << name.toStdString();
		}
	}
	TestMainWindow window;
	for (const QIcon *icon :
	     {&window.appIcon, &window.iconPushToMute, &window.iconMutedSelf, &window.iconMutedServer,
	      &window.iconDeafenedSelf, &window.iconDeafenedServer, &window.iconMutedSuppressed, &window.iconTalkingOn,
	      &window.iconTalkingWhisper, &window.iconTalkingAlt, &window.iconTalkingOff}) {
		// Each of these icons must hold exactly 11 available sizes.
		EXPECT_EQ(icon->availableSizes().size(), 11);
	}
	// A checked action draws its On-state pixmap, so the mute icon must provide one at 32 pixels.
	EXPECT_FALSE(window.qaAudioMute->icon().pixmap(32, QIcon::Normal, QIcon::On).isNull());
	EXPECT_FALSE(window.qaConfigDialog->icon().isNull());
}

} // namespace
