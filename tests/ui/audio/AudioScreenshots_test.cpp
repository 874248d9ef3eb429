/*
 * Shows the two audio settings pages, the statistics window and each of the eight tuning wizard
 * pages, checks that the named controls are visible, uncut and wide enough for their text, and
 * saves a picture of each window. SetUp points the "skin" search prefix at the theme folders so
 * that themed icons can be found. Each test starts audio with Audio::start before it opens its
 * window. expectReadable runs on a page before save grabs it, so each picture shows the state that
 * was checked. The statistics test feeds a speech file to the microphone and is skipped when the
 * speech tools are missing.
 */
#include "AudioPageTest.h"
#include "SpeechFile.h"

#include "ui/audio/AudioStats.h"
#include "ui/audio/AudioWizard.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

/// The audio pages, the statistics window while the microphone speaks and every page of the tuning
/// wizard, drawn on the screen as a user sees them; the pictures go to the test output folder. What
/// matters on them is checked: the named controls are shown whole, with their texts.
class AudioScreenshotsTest : public AudioPageTest {
protected:
	void SetUp() override {
		AudioPageTest::SetUp();
		// The "skin:" prefix searches its folders in list order, so a file in the default theme
		// hides a file of the same name in the shared resources.
		QDir::setSearchPaths(QStringLiteral("skin"), {QStringLiteral(DRENOT_SOURCE_DIR "/src/product/themes/Default"),
		                                              QStringLiteral(DRENOT_SOURCE_DIR "/resources/skin")});
	}
	void TearDown() override {
		// The windows are destroyed while the base fixture's state still exists. Resetting an
		// empty pointer does nothing, so a test may leave either window unset.
		wizard.reset();
		stats.reset();
		AudioPageTest::TearDown();
	}

	// The folder is DRENOT_TEST_OUTPUT_DIR when that variable is set and not empty, and the system
	// temp folder otherwise. The platform name is part of the file name, so runs on different
	// platform plugins do not overwrite each other; for example "statistics" under the "offscreen"
	// plugin becomes audio/statistics-offscreen.png.
	void save(QWidget *window, const QString &name) {
		QDir folder(qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")
		                ? QDir::tempPath()
		                : QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
		// A failed ASSERT in this void helper returns only from save, and the test goes on with
		// its next page.
		ASSERT_TRUE(folder.mkpath(QStringLiteral("audio")));
		const QImage shot = window->grab().toImage();
		ASSERT_FALSE(shot.isNull());
		const QString path =
		    folder.filePath(QStringLiteral("audio/%1-%2.png").arg(name, QGuiApplication::platformName()));
		ASSERT_TRUE(shot.save(path)) << qPrintable(path);
		std::cout << "screenshot: " << qPrintable(path) << std::endl;
	}

	/// The widget is shown whole inside its window (or the scrolled page), wide enough for its text.
	void expectReadable(QWidget *window, const char *name, QWidget *root = nullptr) {
		// When root is given, the search starts at the shown page. Both audio pages have controls
		// with the same names, such as "qcbSystem", and a search from the dialog could return the
		// one on the hidden page.
		QWidget *widget = (root ? root : window)->findChild< QWidget * >(QLatin1String(name));
		ASSERT_NE(widget, nullptr) << name;
		EXPECT_TRUE(widget->isVisible()) << name;
		QString text;
		// Only one-line texts are measured. A word-wrapped label gets an empty text, and a widget
		// that is not a button, label or group box has none, so both skip the width check.
		if (auto *button = qobject_cast< QAbstractButton * >(widget)) {
			text = button->text();
		} else if (auto *label = qobject_cast< QLabel * >(widget)) {
			text = label->wordWrap() ? QString() : label->text();
		} else if (auto *group = qobject_cast< QGroupBox * >(widget)) {
			text = group->title();
		}
		// Rich text is skipped because its tags would add to the measured width. The '&' is
		// removed because it marks a mnemonic and is not drawn, so "&Echo" is measured as "Echo".
		if (!text.isEmpty() && !Qt::mightBeRichText(text)) {
			const int needed = QFontMetrics(widget->font()).horizontalAdvance(QString(text).remove(QLatin1Char('&')));
			EXPECT_GE(widget->width(), needed)
			    << name << " clips \"" << qPrintable(text) << "\" hint " << widget->sizeHint().width() << " min "
			    << widget->minimumSizeHint().width() << " window " << window->width();
		}
		// A height above 4 pixels shows that the layout did not squeeze the control to nothing.
		EXPECT_GT(widget->height(), 4) << name;
		bool scrolled = false;
		// The walk up the parents stops at the window. If any parent on the way is a scroll area,
		// the widget may lie outside the window and still be reachable by scrolling.
		for (QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
			scrolled = scrolled || qobject_cast< QScrollArea * >(parent);
		}
		if (!scrolled) {
			// mapTo gives the widget's top-left corner in window coordinates, and a rectangle of
			// the widget's size placed there must fit inside the window.
			const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
			EXPECT_TRUE(window->rect().contains(inWindow)) << name << " lies outside its window";
		}
	}

	std::unique_ptr< AudioStats > stats;
	std::unique_ptr< AudioWizard > wizard;
};

TEST_F(AudioScreenshotsTest, TheAudioPagesAreShownWhole) {
	registrations = registerAudioConfigPages();
	Audio::start();
	openDialog();
	// A fixed size keeps the pictures and the width checks comparable from run to run.
	dialog->resize(1000, 700);
	const struct {
		const char *title;
		const char *file;
		std::vector< const char * > controls;
	} pages[] = {
	    {"Audio Input",
	     "audio-input",
	     {"qgbInterfaces",
	      "qliSystem",
	      "qcbSystem",
	      "qcbDevice",
	      "qcbExclusive",
	      "qgbTransmission",
	      "qcbTransmit",
	      "qrbAmplitude",
	      "qrbSNR",
	      "qsTransmitHold",
	      "qlTransmitHold",
	      "abSpeech",
	      "qsTransmitMin",
	      "qsTransmitMax",
	      "qgbCompression",
	      "qsQuality",
	      "qlQuality",
	      "qsFrames",
	      "qlFrames",
	      "qcbAllowLowDelay",
	      "qlBitrate",
	      "qgbAudio",
	      "qsAmp",
	      "qlAmp",
	      "qcbEcho",
	      "qrbNoiseSupDeactivated",
	      "qrbNoiseSupSpeex",
	      "qrbNoiseSupHushvane",
	      "qrbNoiseSupBoth",
	      "qgbMisc",
	      "qcbEnableCuePTT",
	      "qcbEnableCueVAD",
	      "qlePushClickPathOn",
	      "qpbPushClickBrowseOn",
	      "qpbPushClickPreview",
	      "qpbPushClickReset",
	      "qcbMuteCue",
	      "qpbMuteCuePreview",
	      "qsbIdle",
	      "qcbIdleAction",
	      "qcbUndoIdleAction"}},
	    {"Audio Output",
	     "audio-output",
	     {"qgbInterfaces",
	      "qcbSystem",
	      "qcbDevice",
	      "qcbExclusive",
	      "qgbOutput",
	      "qsJitter",
	      "qlJitter",
	      "qsVolume",
	      "qlVolume",
	      "qsDelay",
	      "qlDelay",
	      "qgbAttenuation",
	      "qliOtherVolume",
	      "qsOtherVolume",
	      "qcbAttenuateOthers",
	      "qcbAttenuateOthersOnTalk",
	      "qcbAttenuateUsersOnPrioritySpeak",
	      "qgbPositionalAudio",
	      "qcbPositional",
	      "qcbHeadphones",
	      "qsMinDistance",
	      "qsbMinimumDistance",
	      "qsbMaximumDistance",
	      "qsbMinimumVolume",
	      "qsbBloom",
	      "qgbLoopback",
	      "qcbLoopback",
	      "qsPacketDelay",
	      "qsPacketLoss"}},
	};
	for (const auto &page : pages) {
		selectPage(QLatin1String(page.title));
		// The pause lets the newly selected page lay out and paint before it is measured and
		// grabbed.
		QTest::qWait(100);
		// The page is looked up by its registered name, and the title in the table chooses between
		// the input name and the output name.
		QWidget *shown = ConfigDialog::pageByName(QLatin1String(page.title) == QLatin1String("Audio Input")
		                                              ? AudioInputDialog::name
		                                              : AudioOutputDialog::name);
		ASSERT_NE(shown, nullptr);
		for (const char *name : page.controls) {
			expectReadable(dialog.get(), name, shown);
		}
		// The selected item's icon only renders at 24×24 when the "skin" search path set in SetUp
		// resolves the theme's file.
		EXPECT_FALSE(control< QListWidget >("qlwIcons")->currentItem()->icon().pixmap(24, 24).isNull())
		    << "the theme draws the page's icon";
		save(dialog.get(), QLatin1String(page.file));
	}
}

TEST_F(AudioScreenshotsTest, TheStatisticsWindowWhileTheMicrophoneSpeaks) {
	if (!SpeechFile::toolsInstalled()) {
		GTEST_SKIP() << "espeak-ng and sox are not installed (scripts/setup installs them)";
	}
	const QString speech = SpeechFile::make(env.path(QStringLiteral("speech.wav")));
	ASSERT_FALSE(speech.isEmpty());
	// The capture file takes the place of the microphone, so the statistics react to real speech.
	env.set("DRENOT_AUDIO_CAPTURE_FILE", speech.toUtf8());
	state->settings.input_system = QStringLiteral("WASAPI");
	state->settings.output_system = QStringLiteral("WASAPI");
	// Echo cancellation is turned on so that the echo group and its view are shown and checked as
	// well.
	state->settings.echo_cancel_mode = EchoCancelMode::SpeexMixedChannel;
	Audio::start();
	ASSERT_TRUE(waitFor([this] { return state->audioInput && state->audioInput->hasEchoCanceller(); }));
	stats = std::make_unique< AudioStats >();
	// Without this, closing the window would delete it while the unique_ptr still owns it.
	stats->setAttribute(Qt::WA_DeleteOnClose, false);
	stats->show();
	// Into the first sentence.
	ASSERT_TRUE(waitFor([this] { return state->audioInput->micLevel.load() > -35.0f; }, 8000));
	// The extra 300 ms let the window refresh its figures from the speaking microphone before they
	// are checked.
	QTest::qWait(300);
	for (const char *name : {"qgbInput",       "qliMicLevel",   "qlMicLevel",    "qliSpeakerLevel", "qlSpeakerLevel",
	                         "qliSignalLevel", "qlSignalLevel", "qgbSignal",     "qliMicVolume",    "qlMicVolume",
	                         "qliMicSNR",      "qlMicSNR",      "qliSpeechProb", "qlSpeechProb",    "qgbConfiguration",
	                         "qliBitrate",     "qlBitrate",     "qliDoublePush", "qlDoublePush",    "qliSpeech",
	                         "abSpeech",       "qgbSpectrum",   "anwNoise",      "qgbEcho",         "aewEcho"}) {
		expectReadable(stats.get(), name);
	}
	EXPECT_FALSE(stats->findChild< QLabel * >(QStringLiteral("qlMicLevel"))->text().isEmpty());
	save(stats.get(), QStringLiteral("statistics"));
}

TEST_F(AudioScreenshotsTest, EveryPageOfTheTuningWizard) {
	// With positional audio on, the wizard shows page 6. Without it that page is skipped and the
	// loop below would find the wrong page ids.
	state->settings.enable_positional_audio = true;
	Audio::start();
	wizard = std::make_unique< AudioWizard >();
	wizard->show();
	const std::vector< const char * > controls[] = {
	    {"label"},
	    {"qgbInput", "qliInputText", "qcbInput", "qcbInputDevice", "qcbEcho", "qgbOutput", "qliOutputText", "qcbOutput",
	     "qcbOutputDevice", "qcbPositional", "qcbAttenuateOthers"},
	    {"qliDeviceTuningText", "qsOutputDelay", "qlOutputDelay"},
	    {"qliVolumeTuningText", "abAmplify", "qliAmpTuningText", "qsMaxAmp"},
	    {"qliVADText", "qlTalkIcon", "qrPTT", "qpbPTT", "qrAmplitude", "qrSNR", "abVAD", "qliVadTuningText", "qsVAD"},
	    {"qgbQuality", "qrbQualityLow", "qlQualityLow", "qrbQualityBalanced", "qlQualityBalanced", "qrbQualityUltra",
	     "qlQualityUltra", "qrbQualityCustom", "qlQualityCustom", "qgbNotifications", "qrbNotificationTTS",
	     "qrbNotificationSounds"},
	    {"qliPositionalText", "qcbHeadphone", "qgvView"},
	    {"qlDone", "qcbUsage"},
	};
	const char *files[] = {"wizard-0-introduction", "wizard-1-devices", "wizard-2-device-tuning", "wizard-3-volume",
	                       "wizard-4-trigger",      "wizard-5-quality", "wizard-6-positional",    "wizard-7-finished"};
	for (int id = 0; id < 8; ++id) {
		ASSERT_EQ(wizard->currentId(), id);
		// The positional page gets the longer wait so that its scene is filled before it is
		// grabbed.
		QTest::qWait(id == 6 ? 400 : 100);
		for (const char *name : controls[id]) {
			expectReadable(wizard.get(), name);
		}
		for (const QWizard::WizardButton button : {QWizard::BackButton, QWizard::CancelButton}) {
			EXPECT_TRUE(wizard->button(button)->isVisible());
		}
		save(wizard.get(), QLatin1String(files[id]));
		// The last page has no Next to press, so the loop ends on page 7, where Finish is shown.
		if (id < 7) {
			QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
		}
	}
	EXPECT_TRUE(wizard->button(QWizard::FinishButton)->isVisible());
	wizard->reject();
}

} // namespace
