/*
 * Drives the recorder dialog against a real GlobalState that the fixture installs as
 * g_globalState, a ServerHandler whose version and session the test sets, and an AudioOutput whose
 * mixer rate it fixes. Message boxes are answered through environment variables and logged as JSON
 * lines to a temporary file that boxes() reads back. Each test builds the dialog after arranging
 * state, acts through named child widgets, then checks the widgets, the connection's recorder
 * slot, the settings and the box log. TearDown destroys the dialog before it empties the recorder
 * slot and drops the global state.
 */
#include "ui/audio/VoiceRecorderDialog.h"

#include "audio/AudioOutput.h"
#include "audio/VoiceRecorder.h"
#include "core/LogDispatch.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include "TempEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

// Packs major, minor and patch into bits 48, 32 and 16, so subtracting 1 << 16 gives 1.2.2, the
// version the old-server message names.
constexpr std::uint64_t kVersion123 = (1ULL << 48) | (2ULL << 32) | (3ULL << 16);

// Lets a test choose the mixer rate the dialog reads; a rate of 0 drives the misconfigured-output
// path.
class FixedRateOutput : public AudioOutput {
public:
	explicit FixedRateOutput(unsigned int rate) { mixerFrequency = rate; }
};

class VoiceRecorderDialogTest : public ::testing::Test {
public:
	// The box log path and the "escape" answer apply to every box unless a test sets another
	// answer before the box appears.
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		env.set("DRENOT_TEST_MESSAGEBOX", "escape");
		state->settings.recording_path = env.path(QStringLiteral("recordings"));
		// Drains log entries deferred before the test, so a later takeDeferred() returns only the
		// entries this test caused.
		LogDispatch::takeDeferred();
	}
	// The dialog goes first, while the global state it reads still exists; the recorder slot is
	// emptied with atomic_store because readers use atomic_load on it.
	void TearDown() override {
		dialog.reset();
		if (state->serverHandler) {
			std::atomic_store(&state->serverHandler->recorder, std::shared_ptr< VoiceRecorder >());
		}
		state->serverHandler.reset();
		state->audioOutput.reset();
		g_globalState = nullptr;
		state.reset();
	}
	// Session 0 means no session yet, and the dialog refuses to start for it, so the default is a
	// non-zero id.
	void connect(std::uint64_t version = kVersion123, unsigned int session = 5) {
		state->serverHandler = std::make_shared< ServerHandler >();
		state->serverHandler->serverVersion = version;
		state->sessionId = session;
	}
	void makeDialog() {
		dialog = std::make_unique< VoiceRecorderDialog >();
		dialog->show();
	}
	// Records a failure when the name is absent but still returns, so one missing widget does not
	// stop the remaining checks.
	template < typename T > T *child(const char *name) {
		T *widget = dialog->findChild< T * >(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}
	// If the log file is absent, open fails and the result is empty; tests remove the file
	// beforehand so that empty means no box was shown.
	QString boxes() {
		QFile file(env.path(QStringLiteral("boxes.jsonl")));
		file.open(QIODevice::ReadOnly);
		return QString::fromUtf8(file.readAll());
	}
	std::shared_ptr< VoiceRecorder > recorder() {
		return state->serverHandler ? std::atomic_load(&state->serverHandler->recorder)
		                            : std::shared_ptr< VoiceRecorder >();
	}
	void clickStart() { QTest::mouseClick(child< QPushButton >("qpbStart"), Qt::LeftButton); }
	/// Starts a recording that writes into the temporary folder.
	std::shared_ptr< VoiceRecorder > startRecording() {
		connect();
		state->audioOutput = std::make_shared< FixedRateOutput >(48000);
		makeDialog();
		child< QLineEdit >("qleFilename")->setText(QStringLiteral("meeting.part.ogg"));
		clickStart();
		std::shared_ptr< VoiceRecorder > r = recorder();
		EXPECT_TRUE(r);
		return r;
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	std::unique_ptr< VoiceRecorderDialog > dialog;
};

TEST_F(VoiceRecorderDialogTest, LoadsTheSettingsAndRepairsAnUnknownFormat) {
	struct Case {
		int stored;
		int shown;
		Settings::RecordingMode mode;
	};
	// Format combo indices run from 0 to 5; stored values 6 and -1 fall outside that range, are
	// shown as 0 and written back into settings.
	const Case cases[] = {{3, 3, Settings::RecordingMode::Multichannel},
	                      {6, 0, Settings::RecordingMode::Mixdown},
	                      {-1, 0, Settings::RecordingMode::Mixdown}};
	for (const Case &c : cases) {
		state->settings.recording_format = c.stored;
		state->settings.recording_mode = c.mode;
		state->settings.recording_file = QStringLiteral("f-%user");
		makeDialog();
		EXPECT_EQ(child< QComboBox >("qcbFormat")->currentIndex(), c.shown);
		EXPECT_EQ(child< QComboBox >("qcbFormat")->count(), 6);
		EXPECT_EQ(child< QComboBox >("qcbFormat")->itemText(1), QStringLiteral(".ogg (Vorbis) - Compressed"));
		EXPECT_EQ(state->settings.recording_format, c.shown);
		EXPECT_EQ(child< QRadioButton >("qrbMultichannel")->isChecked(),
		          c.mode == Settings::RecordingMode::Multichannel);
		EXPECT_EQ(child< QLineEdit >("qleFilename")->text(), QStringLiteral("f-%user"));
		EXPECT_EQ(child< QLineEdit >("qleTargetDirectory")->text(), state->settings.recording_path);
		EXPECT_FALSE(child< QPushButton >("qpbStop")->isEnabled());
		EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Recorder"));
		EXPECT_TRUE(child< QLineEdit >("qleFilename")->toolTip().contains(QStringLiteral("Inserts the hostname")));
	}
}

TEST_F(VoiceRecorderDialogTest, StartRefusalsExplainThemselvesAndStayIdle) {
	struct Case {
		const char *what;
		std::function< void(VoiceRecorderDialogTest &) > arrange;
		const char *text;
	};
	// The old-server text holds a backslash before the n because the box log is JSON and escapes
	// the newline.
	const QList< Case > cases = {
	    {"not connected", [](VoiceRecorderDialogTest &) {}, "Unable to start recording. Not connected to a server."},
	    {"no session yet", [](VoiceRecorderDialogTest &t) { t.connect(kVersion123, 0); },
	     "Unable to start recording. Not connected to a server."},
	    {"old server", [](VoiceRecorderDialogTest &t) { t.connect(kVersion123 - (1ULL << 16)); },
	     "The server you are currently connected to is version 1.2.2 or older. For privacy reasons, recording on "
	     "servers of versions older than 1.2.3 is not possible.\\nPlease contact your server administrator for "
	     "further information."},
	    {"already recording",
	     [](VoiceRecorderDialogTest &t) {
		     t.connect();
		     std::atomic_store(&t.state->serverHandler->recorder,
		                       std::make_shared< VoiceRecorder >(VoiceRecorder::Config()));
	     },
	     "There is already a recorder active for this server."},
	};
	for (const Case &c : cases) {
		// The dialog's end releases the connection's recorder, whoever made it.
		dialog.reset();
		// Each case starts from no box log, no server handler and session 0, so one case's state
		// does not leak into the next.
		QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
		state->serverHandler.reset();
		state->sessionId = 0;
		state->audioOutput = std::make_shared< FixedRateOutput >(48000);
		c.arrange(*this);
		// Taken after arrange, so the already-recording case compares against its own recorder
		// rather than against none.
		const std::shared_ptr< VoiceRecorder > before = recorder();
		makeDialog();
		clickStart();
		EXPECT_TRUE(boxes().contains(QString::fromUtf8(c.text))) << c.what << ": " << qPrintable(boxes());
		EXPECT_TRUE(boxes().contains(QStringLiteral("\"title\":\"Recorder\""))) << c.what;
		EXPECT_EQ(recorder(), before) << c.what;
		EXPECT_TRUE(child< QPushButton >("qpbStart")->isEnabled()) << c.what;
		EXPECT_TRUE(child< QGroupBox >("qgbOutput")->isEnabled()) << c.what;
	}
}

TEST_F(VoiceRecorderDialogTest, FileNameFieldSplitsAtTheLastPoint) {
	struct Case {
		const char *field;
		const char *base;
		const char *suffix;
	};
	// Splitting happens at a point after the last slash only; with no such point the given default
	// suffix "wav" is used, and an empty base becomes "%user" (e.g. ".flac" gives "%user" and
	// "flac", "sub/" gives "sub/%user").
	const Case cases[] = {
	    {"meeting.part.ogg", "meeting.part", "ogg"},
	    {"", "%user", "wav"},
	    {"talk", "talk", "wav"},
	    {".flac", "%user", "flac"},
	    {"a.b/c", "a.b/c", "wav"},
	    {"sub/", "sub/%user", "wav"},
	};
	for (const Case &c : cases) {
		const QPair< QString, QString > parts =
		    VoiceRecorderDialog::splitFileName(QString::fromUtf8(c.field), QStringLiteral("wav"));
		EXPECT_EQ(parts.first, QString::fromUtf8(c.base)) << c.field;
		EXPECT_EQ(parts.second, QString::fromUtf8(c.suffix)) << c.field;
	}
}

// No audio output is a silent refusal: the emptied name is still refilled with %user, but no box
// appears and no recorder is made.
TEST_F(VoiceRecorderDialogTest, WithoutAudioOutputNothingStarts) {
	connect();
	makeDialog();
	child< QLineEdit >("qleFilename")->setText(QString());
	clickStart();
	EXPECT_EQ(child< QLineEdit >("qleFilename")->text(), QStringLiteral("%user"));
	EXPECT_FALSE(recorder());
	EXPECT_TRUE(boxes().isEmpty());
	EXPECT_TRUE(child< QPushButton >("qpbStart")->isEnabled());
}

// A zero rate does not show a box; instead one warning goes to the log and the dialog finishes as
// Rejected.
TEST_F(VoiceRecorderDialogTest, AMixerWithoutRateIsLoggedAndClosesTheDialog) {
	connect();
	state->audioOutput = std::make_shared< FixedRateOutput >(0);
	makeDialog();
	QSignalSpy finished(dialog.get(), &QDialog::finished);
	clickStart();
	EXPECT_FALSE(recorder());
	ASSERT_EQ(finished.count(), 1);
	EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
	const auto logged = LogDispatch::takeDeferred();
	ASSERT_EQ(logged.size(), 1u);
	EXPECT_EQ(logged[0].type, LogDispatch::Warning);
	// The test compares the exact console text, so any change to the wording must be made here
	// too.
	EXPECT_EQ(logged[0].console,
	          QStringLiteral("Unable to start recording - the audio output is miconfigured (0Hz sample rate)"));
}

TEST_F(VoiceRecorderDialogTest, StartRecordsAndStopReturnsToIdleKeepingTheTime) {
	std::shared_ptr< VoiceRecorder > r = startRecording();
	ASSERT_TRUE(r);
	EXPECT_EQ(child< QLineEdit >("qleFilename")->text(), QStringLiteral("meeting.part"));
	EXPECT_EQ(r->config().fileName, env.path(QStringLiteral("recordings/meeting.part.ogg")));
	EXPECT_EQ(r->config().sampleRate, 48000);
	EXPECT_TRUE(r->config().mixDownMode);
	EXPECT_FALSE(child< QPushButton >("qpbStart")->isEnabled());
	EXPECT_TRUE(child< QPushButton >("qpbStop")->isEnabled());
	EXPECT_FALSE(child< QGroupBox >("qgbMode")->isEnabled());
	EXPECT_FALSE(child< QGroupBox >("qgbOutput")->isEnabled());

	QTRY_VERIFY_WITH_TIMEOUT(r->isRecording(), 5000);
	// The empty parentheses value-initialise the array, giving 480 zero samples; with no user
	// passed, they should make up the 480 frames checked below.
	std::shared_ptr< float[] > samples(new float[480]());
	r->addBuffer(nullptr, samples, 480);
	// Gives the dialog's time label a chance to refresh before it is checked.
	QTest::qWait(450);
	EXPECT_NE(child< QLabel >("qlTime")->text(), QString());

	QTest::mouseClick(child< QPushButton >("qpbStop"), Qt::LeftButton);
	EXPECT_EQ(child< QPushButton >("qpbStop")->text(), QStringLiteral("Stopping"));
	EXPECT_FALSE(child< QPushButton >("qpbStop")->isEnabled());
	// The time shown while stopping is kept, and it must still be shown once the recorder slot is
	// empty.
	const QString shownTime = child< QLabel >("qlTime")->text();
	QTRY_VERIFY_WITH_TIMEOUT(!recorder(), 5000);
	EXPECT_TRUE(child< QPushButton >("qpbStart")->isEnabled());
	EXPECT_EQ(child< QPushButton >("qpbStop")->text(), QStringLiteral("S&top"));
	EXPECT_EQ(child< QLabel >("qlTime")->text(), shownTime);
	// The recorder's thread must finish before the file is opened, or the frame count may be
	// incomplete.
	r->wait();
	r.reset();

	// WAV data under the name the field gave.
	SF_INFO info{};
	SNDFILE *file = sf_open(QFile::encodeName(env.path(QStringLiteral("recordings/meeting.part.ogg"))).constData(),
	                        SFM_READ, &info);
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
	EXPECT_EQ(info.frames, 480);
	sf_close(file);
}

TEST_F(VoiceRecorderDialogTest, ClosingWhileRecordingAsksAndOnYesStopsAndSaves) {
	std::shared_ptr< VoiceRecorder > r = startRecording();
	ASSERT_TRUE(r);
	QTRY_VERIFY_WITH_TIMEOUT(r->isRecording(), 5000);
	// The path is captured here and recording_file set to a marker, so the test can tell whether
	// closing saved the fields.
	const QString pathBefore = state->settings.recording_path;
	state->settings.recording_file = QStringLiteral("unchanged");

	// Answering no keeps the dialog open, leaves the recorder in place and saves nothing; the log
	// also shows no as the default button.
	env.set("DRENOT_TEST_MESSAGEBOX", "no");
	dialog->close();
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(recorder(), r);
	EXPECT_TRUE(boxes().contains(QStringLiteral("Recorder still running")));
	EXPECT_TRUE(boxes().contains(QStringLiteral("\"defaultButton\":\"no\"")));
	EXPECT_EQ(state->settings.recording_file, QStringLiteral("unchanged"));

	// Answering yes closes the dialog and empties the recorder slot; the file field's base is
	// saved to recording_file and the target path is left as it was.
	env.set("DRENOT_TEST_MESSAGEBOX", "yes");
	dialog->close();
	EXPECT_FALSE(dialog->isVisible());
	EXPECT_FALSE(recorder());
	EXPECT_EQ(state->settings.recording_file, QStringLiteral("meeting.part"));
	EXPECT_EQ(state->settings.recording_path, pathBefore);
	EXPECT_TRUE(r->wait(5000));
	EXPECT_FALSE(r->isRecording());
}

// Escape closes the dialog with no box and no saving, and the recorder slot is empty once the
// dialog is destroyed.
TEST_F(VoiceRecorderDialogTest, EscapeEndsTheRecordingWithoutAskingOrSaving) {
	std::shared_ptr< VoiceRecorder > r = startRecording();
	ASSERT_TRUE(r);
	state->settings.recording_file = QStringLiteral("unchanged");
	QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
	QTest::keyClick(dialog.get(), Qt::Key_Escape);
	EXPECT_FALSE(dialog->isVisible());
	dialog.reset();
	EXPECT_FALSE(recorder());
	EXPECT_TRUE(boxes().isEmpty());
	EXPECT_EQ(state->settings.recording_file, QStringLiteral("unchanged"));
	r.reset();
}

} // namespace
