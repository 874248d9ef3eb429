/*
 * Tests main window behaviour apart from the audio shortcuts: the title, opening settings files by
 * file URL, posted URL and message events, reconnecting after a password refusal, the coupling of
 * mute and deafen, and the quit path. The fixture gives each test a state with a log, plus an env
 * for temporary files and environment values. Results are read from state->settings, the log's
 * last line and, for quitting, the code the event loop returns.
 */
#include "core/ExitCodes.h"
#include "core/PostedEvents.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "support/LoggingStateTest.h"
#include "support/TempEnvironment.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public LoggingStateTest {
protected:
	// Returns an empty string for an empty log, so endsWith checks fail instead of calling last()
	// on an empty list.
	QString lastLogLine() const { return state->log->lines().isEmpty() ? QString() : state->log->lines().last(); }

	/// The exit code the window's close passes to the event loop; -1 when it did not quit.
	int closeAndRunEventLoop(MainWindow &window) {
		// A zero-time shot queues the close, so it runs inside the exec below.
		QTimer::singleShot(0, &window, &QWidget::close);
		// The deadline lives only as long as this loop: a leftover one would end the event loop
		// of a later test (a modal dialog's, for one) in the same program.
		QTimer deadline;
		deadline.setSingleShot(true);
		// Exiting with -1 marks a close that did not end the loop within 500 ms.
		QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
		deadline.start(500);
		return QCoreApplication::exec();
	}
};

TEST_F(MainWindowTest, TitleCarriesTheCommandLineExtension) {
	state->windowTitlePostfix = QStringLiteral("second");
	MainWindow window;
	EXPECT_EQ(window.windowTitle(), QStringLiteral("Drenot | second"));
}

TEST_F(MainWindowTest, FileUrlMergesAValidSettingsFile) {
	const QString path = env.path(QStringLiteral("merge.json"));
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// A minimal valid file; settings_version marks it as a settings document, as the invalid case
	// without it shows.
	file.write(R"({"settings_version": 1, "audio": {"mute": true}})");
	file.close();

	MainWindow window;
	window.openUrl(QUrl::fromLocalFile(path));
	EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("Settings merged from file.")));
	EXPECT_TRUE(state->settings.mute);
	// After the merge the settings belong to the opened file.
	EXPECT_EQ(state->settings.settingsLocation, path);
}

TEST_F(MainWindowTest, FileUrlAppliesTheFileOverTheLiveSettings) {
	const QString path = env.path(QStringLiteral("merge.json"));
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(R"({"settings_version": 1, "audio": {"mute": true}})");
	file.close();
	state->settings.deaf = true;
	state->settings.suppressIdentity = true;
	state->settings.backupCreatedThisRun = true;

	MainWindow window;
	window.openUrl(QUrl::fromLocalFile(path));
	EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("Settings merged from file.")));
	EXPECT_TRUE(state->settings.mute);
	// The live deafen setting stays, since the file names only mute.
	EXPECT_TRUE(state->settings.deaf) << "a setting the file does not mention was reset";
	EXPECT_TRUE(state->settings.suppressIdentity);
	// The settings now belong to the opened file, whose first save makes its backup.
	EXPECT_FALSE(state->settings.backupCreatedThisRun);
}

TEST_F(MainWindowTest, FileUrlOfAnInvalidFileLeavesTheSettingsAlone) {
	struct Case {
		const char *kind;
		QByteArray text;
	};
	// Each text fails in a different way: cut off mid-value, lacking settings_version, or nested
	// 100000 arrays deep.
	const Case cases[] = {
	    {"truncated", R"({"settings_version": 1, "audio": {"mute": tr)"},
	    {"no settings document", R"({"audio": {"mute": true}})"},
	    {"nested 100000 levels deep", QByteArray("{\"settings_version\": 1, \"audio\": {\"mute\": true}, \"x\": ") +
	                                      QByteArray(100000, '[') + QByteArray(100000, ']') + QByteArray("}")},
	};
	const QString live = env.path(QStringLiteral("live.json"));
	// A known live location lets each case show that the location was not switched.
	state->settings.settingsLocation = live;
	MainWindow window;
	for (const Case &c : cases) {
		const QString path = env.path(QStringLiteral("opened.json"));
		QFile file(path);
		// Truncate clears the previous case's text, since every case reuses one file.
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(c.text);
		file.close();

		window.openUrl(QUrl::fromLocalFile(path));
		EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("Invalid settings file encountered."))) << c.kind;
		EXPECT_FALSE(state->settings.mute) << c.kind;
		EXPECT_EQ(state->settings.settingsLocation, live) << c.kind;
	}
}

TEST_F(MainWindowTest, FileUrlOfAMissingFileChangesNothing) {
	MainWindow window;
	window.openUrl(QUrl::fromLocalFile(env.path(QStringLiteral("missing.json"))));
	EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("File does not exist")));
	EXPECT_FALSE(state->settings.mute);
}

TEST_F(MainWindowTest, EventsOpenUrlsAndShowTexts) {
	MainWindow window;
	// A link made for a newer program is refused before any connection is made.
	QCoreApplication::postEvent(&window,
	                            new OpenURLEvent(QUrl(QStringLiteral("palvor://bob:pw@127.0.0.1:5/A?version=9.0.0"))));
	QCoreApplication::processEvents();
	EXPECT_TRUE(
	    lastLogLine().endsWith(QStringLiteral("This version of Palvor can't handle URLs for Palvor version 9.0.0")));
	// No ServerHandler is created for the refused link, and the password pw from the URL never
	// reaches the log.
	EXPECT_EQ(state->serverHandler, nullptr);
	EXPECT_FALSE(state->log->lines().join(QString()).contains(QStringLiteral("pw")));

	// The text goes through the event queue and shows up in the log only after events are
	// processed.
	window.postMessageBox(QStringLiteral("from elsewhere"));
	QCoreApplication::processEvents();
	EXPECT_TRUE(lastLogLine().endsWith(QStringLiteral("from elsewhere")));
}

TEST_F(MainWindowTest, ARefusalIsAskedAboutOnlyWhileTheProgramRuns) {
	struct Case {
		bool ending;
		QString expectedPassword;
		bool retried;
	};
	const Case cases[] = {{false, QStringLiteral("right"), true}, {true, QStringLiteral("wrong"), false}};
	for (const Case &c : cases) {
		// The test input variable answers the password question: while running, the handler's
		// password becomes right; while ending, the answer is not used and wrong stays.
		env.set("DRENOT_TEST_INPUT", c.ending ? "right again" : "right");
		state->quit = c.ending;
		MainWindow window;
		auto handler = std::make_shared< ServerHandler >();
		// Port 1 on loopback refuses at once, so a retry ends by itself.
		handler->qsHost = QStringLiteral("127.0.0.1");
		handler->usPort = 1;
		handler->qsPassword = QStringLiteral("wrong");
		state->serverHandler = handler;
		window.lastRejectType = 4;
		const int linesBefore = state->log->lines().size();

		window.serverDisconnected(QAbstractSocket::UnknownSocketError, QStringLiteral("Wrong server password"));
		EXPECT_EQ(handler->qsPassword, c.expectedPassword) << "ending " << c.ending;
		EXPECT_EQ(state->log->lines().mid(linesBefore).join(QString()).contains(QStringLiteral("Reconnecting.")),
		          c.retried)
		    << "ending " << c.ending;
		// Waits up to 10 s for the handler to finish, so the next case starts without a live one.
		EXPECT_TRUE(handler->wait(10000));
		state->serverHandler.reset();
	}
}

TEST_F(MainWindowTest, DeafeningMutesAndUnmutingUndeafens) {
	MainWindow window;
	// Deafening also mutes and checks the mute action; unmuting then clears deafness and unchecks
	// the deaf action.
	window.qaAudioDeaf->trigger();
	EXPECT_TRUE(state->settings.deaf);
	EXPECT_TRUE(state->settings.mute);
	EXPECT_TRUE(window.qaAudioMute->isChecked());
	window.qaAudioMute->trigger();
	EXPECT_FALSE(state->settings.mute);
	EXPECT_FALSE(state->settings.deaf);
	EXPECT_FALSE(window.qaAudioDeaf->isChecked());
}

TEST_F(MainWindowTest, AnsweringNoToTheQuitQuestionKeepsTheWindow) {
	MainWindow window;
	window.show();
	// Without suppressQuitQuestion the close asks first; the deadline's -1 and an unset quit show
	// that the window stayed.
	EXPECT_EQ(closeAndRunEventLoop(window), -1);
	EXPECT_FALSE(state->quit);
}

TEST_F(MainWindowTest, QuittingWithAPendingRestartAsksForOne) {
	MainWindow window;
	window.show();
	window.suppressQuitQuestion = true;
	window.restartOnQuit = true;
	// A pending restart makes the loop end with ExitCodes::kRestart, and quitting stores the
	// window geometry.
	EXPECT_EQ(closeAndRunEventLoop(window), ExitCodes::kRestart);
	EXPECT_TRUE(state->quit);
	EXPECT_FALSE(state->settings.window_geometry.isEmpty());
}

TEST_F(MainWindowTest, QuittingWithoutRestartEndsWithZero) {
	MainWindow window;
	window.show();
	window.suppressQuitQuestion = true;
	// A plain quit ends the loop with 0.
	EXPECT_EQ(closeAndRunEventLoop(window), 0);
}

} // namespace
