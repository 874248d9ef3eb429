/*
 * Tests the audio tuning wizard over a running audio engine on virtual devices and a running
 * shortcut engine. SetUp gives audio a voice route and input services that loop the own packets
 * back to the route's output. It also installs a factory whose engine reads its bindings from the
 * live settings, and creates a push-to-talk shortcut with index 1 that records each press and
 * release in fired. Tests open the wizard with open(), move through pages with next, back and
 * nextUntil, and click controls the way a user does. To check that Cancel restores everything,
 * they compare the settings' JSON taken before opening with the JSON taken after.
 */
#include "AudioEngineTest.h"

#include "WavFile.h"
#include "audio/AudioInputServices.h"
#include "audio/LoopUser.h"
#include "audio/VoiceRoute.h"
#include "core/LogDispatch.h"
#include "platform/RawInput.h"
#include "settings/InputTypes.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"
#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioWizard.h"
#include "ui/widgets/GlobalShortcutButtons.h"

#include <nlohmann/json.hpp>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// These are the scan codes that the push-to-talk button shows as 'F1' and 'F2'.
constexpr quint16 kF1 = 0x3B;
constexpr quint16 kF2 = 0x3C;

// The scan code is wrapped as the QVariant kind that a binding's button list holds.
QVariant key(quint16 scanCode) {
	return QVariant::fromValue(InputKeyboard(false, scanCode));
}

// Index 1 is the push-to-talk shortcut created in SetUp; bindings with other indexes belong to
// other shortcuts and must survive the wizard unchanged.
Shortcut binding(int index, QList< QVariant > buttons) {
	Shortcut shortcut;
	shortcut.index = index;
	shortcut.buttons = std::move(buttons);
	return shortcut;
}

// Serialising the whole settings object lets a single equality check cover every field.
nlohmann::json document(const Settings &settings) {
	nlohmann::json json;
	settings.toJson(json);
	return json;
}

/// What the program gives the capture side for the local loopback: the own packets go to the
/// loopback user, which plays them through the output of the route.
class LoopingServices : public AudioInputServices {
public:
	explicit LoopingServices(std::shared_ptr< const VoiceRoute > route) : m_route(std::move(route)) {}
	void sendToLocalLoop(const Palvor::Protocol::AudioPacketData &packet) override {
		// The route's output is fetched again for each packet, so after audio restarts the looped
		// frames go to the new output.
		const std::shared_ptr< AudioOutput > output = m_route->output();
		LoopUser::instance().addFrame(packet, output.get());
	}

private:
	const std::shared_ptr< const VoiceRoute > m_route;
};

/// The wizard over the running audio engine on the virtual devices and a running shortcut engine
/// whose bindings are the live settings' (fed through its raw-input calls), as in the program.
class AudioWizardTest : public AudioEngineTest {
protected:
	void SetUp() override {
		AudioEngineTest::SetUp();
		Audio::setVoiceRoute(route);
		Audio::setInputServices(std::make_shared< LoopingServices >(route));
		registerInputMetaTypes();
		GlobalShortcutEngine::setFactory([] {
			GlobalShortcutWin::Config config;
			// The bindings are read from the global state each time they are asked for, so a remap
			// picks up shortcuts the wizard has just written. The list is empty when there is no
			// global state.
			config.services.bindings = [] {
				return g_globalState ? g_globalState->settings.shortcuts : QList< Shortcut >();
			};
			return new GlobalShortcutWin(config);
		});
		pushToTalk = std::make_unique< GlobalShortcut >(nullptr, 1, QStringLiteral("Push-to-Talk"));
		QObject::connect(pushToTalk.get(), &GlobalShortcut::triggered, pushToTalk.get(),
		                 [this](bool down, const QVariant &) { fired << (down ? "1+" : "1-"); });
	}
	void TearDown() override {
		// The wizard and the shortcut go first. Audio is stopped before its services and route are
		// cleared, so no running audio is left without them.
		wizard.reset();
		pushToTalk.reset();
		GlobalShortcutEngine::setFactory(nullptr);
		Audio::stop();
		Audio::setInputServices(nullptr);
		Audio::setVoiceRoute(nullptr);
		AudioEngineTest::TearDown();
	}

	/// Start-up has started audio; then the wizard opens.
	AudioWizard &open(AudioWizardServices services = AudioWizardServices()) {
		// Audio runs before the wizard exists, as at start-up. The loopback test shows that the
		// wizard then replaces it with audio of its own.
		Audio::start();
		wizard = std::make_unique< AudioWizard >(nullptr, std::move(services));
		wizard->show();
		QCoreApplication::processEvents();
		return *wizard;
	}
	template < typename T = QWidget > T *find(const char *name) {
		T *found = wizard->findChild< T * >(QLatin1String(name));
		// A missing control fails the test but returns null, so a caller that uses the result at
		// once will crash after the failure is reported.
		EXPECT_NE(found, nullptr) << name;
		return found;
	}
	/// Clicks a button as a user does: a check box or radio button on its indicator.
	static void click(QAbstractButton *button) {
		if (qobject_cast< QCheckBox * >(button) || qobject_cast< QRadioButton * >(button)) {
			// The click lands 6 pixels from the left edge at half the height, on the indicator,
			// rather than at the centre of the text.
			QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
		} else {
			QTest::mouseClick(button, Qt::LeftButton);
		}
	}
	void next() { click(wizard->button(QWizard::NextButton)); }
	void back() { click(wizard->button(QWizard::BackButton)); }
	/// Presses Next until the page comes (at most eight times); the pages passed on the way.
	QList< int > nextUntil(int id) {
		// The list starts with the current page and adds the page reached after each Next, so a
		// Next that leaves the page unchanged shows as a repeated id. The loop stops after eight
		// presses whether or not the target is reached.
		QList< int > ids{wizard->currentId()};
		for (int step = 0; step < 8 && wizard->currentId() != id; ++step) {
			next();
			ids << wizard->currentId();
		}
		return ids;
	}

	void press(quint16 scanCode) {
		RawKeyboard keyboard;
		keyboard.makeCode = scanCode;
		// The cast relies on the factory installed in SetUp. A make code followed by the same code
		// with RI_KEY_BREAK is one full press and release.
		auto *engine = static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine);
		engine->handleKeyboard(keyboard);
		keyboard.flags = RI_KEY_BREAK;
		engine->handleKeyboard(keyboard);
	}
	/// Whether a press of the key fires push-to-talk.
	bool talksWith(quint16 scanCode) {
		fired.clear();
		press(scanCode);
		// A press and a release make two entries. The result depends only on whether the press
		// came within 500 ms.
		waitFor([this] { return fired.size() >= 2; }, 500);
		return fired.contains(QStringLiteral("1+"));
	}

	/// Presses "Set push to talk shortcut" and, in the button dialog, captures the keys (none:
	/// removes every button) and presses OK.
	void capturePushToTalk(const QList< quint16 > &keys) {
		bool handled = false;
		// The timer is set before the click because the dialog is modal: the click does not return
		// until the dialog closes, and the timer fires inside the dialog's own event loop. handled
		// shows afterwards that this happened.
		QTimer::singleShot(50, [&] {
			GlobalShortcutButtons *dialog = nullptr;
			for (QWidget *window : QApplication::topLevelWidgets()) {
				// The last visible button dialog among the top-level windows is taken.
				if (auto *buttons = qobject_cast< GlobalShortcutButtons * >(window); buttons && buttons->isVisible()) {
					dialog = buttons;
				}
			}
			ASSERT_NE(dialog, nullptr);
			auto *tree = dialog->findChild< QTreeWidget * >(QStringLiteral("buttonTree"));
			// Every existing button is removed first, so the dialog ends with exactly the captured
			// keys. The 150 ms pause lets capture start before the keys are pressed.
			tree->selectAll();
			click(dialog->findChild< QPushButton * >(QStringLiteral("removeButton")));
			if (!keys.isEmpty()) {
				click(dialog->findChild< QPushButton * >(QStringLiteral("addButton")));
				spin(150);
				for (const quint16 scanCode : keys) {
					press(scanCode);
				}
				EXPECT_TRUE(waitFor([tree] { return tree->topLevelItemCount() > 0; }));
			}
			click(dialog->findChild< QDialogButtonBox * >(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok));
			handled = true;
		});
		click(find< QPushButton >("qpbPTT"));
		EXPECT_TRUE(handled) << "the button dialog was shown modally";
	}

	// One route is shared by the audio engine and the looping services, so both see the same
	// output.
	const std::shared_ptr< VoiceRoute > route = std::make_shared< VoiceRoute >();
	std::unique_ptr< GlobalShortcut > pushToTalk;
	std::unique_ptr< AudioWizard > wizard;
	QStringList fired;
};

TEST_F(AudioWizardTest, TheEightPagesComeInOrderAndSkipWhatDoesNotApply) {
	open();
	EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Audio Tuning Wizard"));
	const QStringList titles{"Introduction",
	                         "Device selection",
	                         "Device tuning",
	                         "Volume tuning",
	                         "Voice Activity Detection",
	                         "Quality & Notifications",
	                         "Positional Audio",
	                         "Finished"};
	for (int id = 0; id < 8; ++id) {
		EXPECT_EQ(wizard->page(id)->title(), titles.at(id)) << id;
	}
	// Page 6 is missing from the path because positional audio starts off.
	EXPECT_EQ(nextUntil(7), (QList< int >{0, 1, 2, 3, 4, 5, 7})) << "positional audio is off";
	back();
	// Back retraces the pages actually visited: from 7 it goes to 5, because 6 was skipped. Three
	// more steps reach 2, and two after that reach 0.
	EXPECT_EQ(wizard->currentId(), 5) << "back follows the pages visited";
	back();
	back();
	back();
	EXPECT_EQ(wizard->currentId(), 2);
	back();
	back();
	EXPECT_EQ(wizard->currentId(), 0);

	// Positional audio chosen on the device page brings its page in.
	next();
	// Checking the box on the device page turns on both positional settings at once and adds page
	// 6 to the path.
	click(find< QCheckBox >("qcbPositional"));
	EXPECT_TRUE(state->settings.enable_positional_audio);
	EXPECT_TRUE(state->settings.transmit_position);
	EXPECT_EQ(nextUntil(7), (QList< int >{1, 2, 3, 4, 5, 6, 7}));
	EXPECT_TRUE(wizard->button(QWizard::FinishButton)->isVisible());
}

/// A playback system whose devices need no output delay.
class QuietOutputs : public AudioOutputRegistrar {
public:
	// While this object lives, the wizard offers it and uses it as the system in use, as the
	// test's first check shows.
	QuietOutputs() : AudioOutputRegistrar(QStringLiteral("Quiet"), 20) {}
	AudioOutput *create() override { return new Idle(); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {{QStringLiteral("Only"), QVariant()}}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
	bool supportsOutputDelay() const override { return false; }

private:
	class Idle : public AudioOutput {
	public:
		// The destructor requests a stop and waits, so the thread ends before the object it runs
		// on is destroyed.
		~Idle() override {
			requestStop();
			wait();
		}
		void run() override {
			// The thread produces nothing and only sleeps in 2 ms steps until it is asked to stop.
			while (isRunning()) {
				QThread::msleep(2);
			}
		}
	};
};

TEST_F(AudioWizardTest, APlaybackSystemWithoutOutputDelaySkipsTheDeviceTuning) {
	QuietOutputs quiet;
	open();
	EXPECT_EQ(find< QComboBox >("qcbOutput")->currentText(), QStringLiteral("Quiet")) << "the system in use";
	EXPECT_TRUE(find< QComboBox >("qcbOutput")->isEnabled()) << "two systems to choose from";
	EXPECT_FALSE(find< QCheckBox >("qcbEcho")->isEnabled()) << "no echo cancellation with it";
	// With no output delay to tune, Next goes from page 1 straight to page 3.
	EXPECT_EQ(nextUntil(3), (QList< int >{0, 1, 3}));
	wizard->reject();
}

TEST_F(AudioWizardTest, WhileItRunsTheOwnVoiceLoopsBackLocallyAndTheSamplePagesPlayTheVoiceSample) {
	const QString tone = env.path(QStringLiteral("tone.wav"));
	QByteArray samples;
	// The loop writes one second of a 440 Hz sine at 48000 samples per second with an amplitude of
	// 8000, as mono 16-bit samples.
	for (int i = 0; i < 48000; ++i) {
		const auto value = static_cast< qint16 >(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
		samples.append(reinterpret_cast< const char * >(&value), sizeof(value));
	}
	ASSERT_TRUE(writeWavFile(tone, 1, 1, 48000, 16, samples));
	const QString played = env.path(QStringLiteral("played.wav"));
	env.set("DRENOT_AUDIO_CAPTURE_FILE", tone.toUtf8());
	env.set("DRENOT_AUDIO_PLAYBACK_FILE", played.toUtf8());
	Audio::start();
	// Weak references only: audio stops by waiting for every other owner to let go.
	const std::weak_ptr< AudioInput > before = state->audioInput;
	open();
	EXPECT_TRUE(before.expired() && state->audioInput) << "the wizard runs audio of its own";
	EXPECT_EQ(state->settings.loopMode, Settings::LoopMode::Local);
	EXPECT_TRUE(state->inAudioWizard);
	EXPECT_TRUE(state->settings.mute) << "the introduction plays nothing";
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::Continuous);

	auto levelAfter = [&](int milliseconds) {
		const qint64 start = fileSize(played);
		spin(milliseconds);
		// Each measurement covers only what is played after its own start mark, skipping the first
		// 9600 bytes written after that mark.
		return playedLevel(played, start + 9600);
	};
	EXPECT_LT(levelAfter(1000), -60.0) << "silence while muted";
	next();
	EXPECT_FALSE(state->settings.mute);
	EXPECT_GT(levelAfter(1500), -50.0) << "the microphone comes back through the speakers";
	next();
	ASSERT_EQ(wizard->currentId(), 2);
	EXPECT_TRUE(state->settings.mute);
	EXPECT_GT(levelAfter(1500), -50.0) << "the voice sample plays";

	// The output delay restarts audio with it.
	const std::weak_ptr< AudioOutput > output = state->audioOutput;
	// Setting a step of 2 gives 20 ms and replaces the output, which the expired weak pointer
	// confirms.
	find< QSlider >("qsOutputDelay")->setValue(2);
	EXPECT_EQ(state->settings.output_delay, 2);
	EXPECT_EQ(find< QLabel >("qlOutputDelay")->text(), QStringLiteral("20 ms"));
	EXPECT_TRUE(output.expired());
	EXPECT_GT(levelAfter(1500), -50.0) << "the sample plays on after the restart";
	wizard->reject();
	// Rejecting ends the loopback and the wizard state.
	EXPECT_EQ(state->settings.loopMode, Settings::LoopMode::None);
	EXPECT_FALSE(state->inAudioWizard);
}

TEST_F(AudioWizardTest, ThePresetsAreRecognisedAndSetQualityAndPacketSize) {
	const struct {
		int quality;
		int frames;
		const char *checked;
	} cases[] = {{16000, 6, "qrbQualityLow"},
	             {40000, 2, "qrbQualityBalanced"},
	             {72000, 1, "qrbQualityUltra"},
	             {40000, 3, "qrbQualityCustom"},
	             {20000, 4, "qrbQualityCustom"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.checked);
		state->settings.audio_quality = c.quality;
		state->settings.frames_per_packet = c.frames;
		open();
		nextUntil(5);
		EXPECT_TRUE(find< QRadioButton >(c.checked)->isChecked());
		const bool custom = QLatin1String(c.checked) == QLatin1String("qrbQualityCustom");
		// The custom choice is visible only when the stored settings match no preset.
		EXPECT_EQ(find< QRadioButton >("qrbQualityCustom")->isVisible(), custom);
		EXPECT_EQ(find< QLabel >("qlQualityCustom")->isVisible(), custom);
		wizard->reject();
		wizard.reset();
	}

	state->settings.audio_quality = 20000;
	state->settings.frames_per_packet = 4;
	open();
	nextUntil(5);
	const struct {
		const char *preset;
		int quality;
		int frames;
	} presets[] = {{"qrbQualityLow", 16000, 6},
	               {"qrbQualityUltra", 72000, 1},
	               {"qrbQualityBalanced", 40000, 2},
	               {"qrbQualityCustom", 20000, 4}};
	for (const auto &preset : presets) {
		const std::weak_ptr< AudioInput > input = state->audioInput;
		click(find< QRadioButton >(preset.preset));
		EXPECT_EQ(state->settings.audio_quality, preset.quality) << preset.preset;
		EXPECT_EQ(state->settings.frames_per_packet, preset.frames) << preset.preset;
		EXPECT_TRUE(input.expired() && state->audioInput) << preset.preset << " restarts audio";
	}
}

TEST_F(AudioWizardTest, TheSlidersSetThresholdsAndAmplificationWithinTheInputPagesRange) {
	state->settings.vad_max = 0.5f;
	state->settings.loudness = 30000;
	open();
	auto *vad = find< QSlider >("qsVAD");
	// 0.5 scaled to 32767 is 16383.5, which the slider shows rounded up to 16384.
	EXPECT_EQ(vad->value(), 16384);
	EXPECT_FLOAT_EQ(state->settings.vad_max, 0.5f) << "opening changes nothing";
	vad->setValue(32767);
	EXPECT_FLOAT_EQ(state->settings.vad_max, 1.0f);
	// Moving the upper limit to the top also sets the lower limit, to 0.9.
	EXPECT_FLOAT_EQ(state->settings.vad_min, 0.9f);

	auto *amplification = find< QSlider >("qsMaxAmp");
	// Opening clamps the stored loudness of 30000 to 20000. The slider's maximum keeps 20000 and
	// its minimum gives 500, which is 20000 / 500, an amplification of 40.
	EXPECT_EQ(state->settings.loudness, 20000) << "a stored 30000 is beyond what the input page can show";
	amplification->setValue(amplification->maximum());
	EXPECT_EQ(state->settings.loudness, 20000);
	amplification->setValue(amplification->minimum());
	EXPECT_EQ(state->settings.loudness, 500) << "an amplification of 40, the input page's largest";
	EXPECT_EQ(find< AudioBar >("abAmplify")->aboveThreshold, 22000);
	// The lower threshold follows the slider only on a later refresh, so it is polled.
	EXPECT_TRUE(waitFor([this] { return find< AudioBar >("abAmplify")->belowThreshold == 500; }))
	    << "the bar's first zone ends at the slider";
	wizard->reject();
	EXPECT_EQ(state->settings.loudness, 30000) << "cancel restores the stored value";
}

TEST_F(AudioWizardTest, ThePushToTalkButtonsAreCapturedIntoTheBindingsAndCancelRemapsTheRestoredOnes) {
	// Only the index-1 binding is push-to-talk. remapIfRunning makes the engine take the new list
	// before the first press.
	state->settings.shortcuts = {binding(3, {key(0x1D)}), binding(1, {key(kF2)})};
	GlobalShortcutEngine::remapIfRunning();
	ASSERT_TRUE(talksWith(kF2));
	const nlohmann::json before = document(state->settings);

	open();
	nextUntil(4);
	EXPECT_EQ(find< QPushButton >("qpbPTT")->text(), QStringLiteral("'F2'"));
	// The capture replaces the keys of the existing push-to-talk binding in place and leaves the
	// index-3 binding where it was.
	capturePushToTalk({kF1});
	EXPECT_TRUE(find< QRadioButton >("qrPTT")->isChecked());
	EXPECT_EQ(find< QPushButton >("qpbPTT")->text(), QStringLiteral("'F1'"));
	ASSERT_EQ(state->settings.shortcuts.size(), 2);
	EXPECT_EQ(state->settings.shortcuts.at(0).index, 3) << "other bindings stay in order";
	EXPECT_EQ(state->settings.shortcuts.at(1).buttons, QList< QVariant >{key(kF1)});
	EXPECT_TRUE(talksWith(kF1)) << "the engine was told at once";
	EXPECT_FALSE(talksWith(kF2));

	click(wizard->button(QWizard::CancelButton));
	EXPECT_EQ(document(state->settings), before) << "every setting is as it was";
	EXPECT_TRUE(talksWith(kF2)) << "the engine maps the restored bindings";
	EXPECT_FALSE(talksWith(kF1));
}

TEST_F(AudioWizardTest, AnEmptyCaptureLeavesPushToTalkForAmplitude) {
	state->settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
	// Two push-to-talk bindings exist, and an empty capture must remove both of them.
	state->settings.shortcuts = {binding(1, {key(kF2)}), binding(1, {key(kF1)}), binding(3, {key(0x1D)})};
	open();
	nextUntil(4);
	EXPECT_TRUE(find< QRadioButton >("qrPTT")->isChecked());
	EXPECT_FALSE(find< QWidget >("qwVAD")->isEnabled());
	capturePushToTalk({});
	EXPECT_TRUE(find< QRadioButton >("qrAmplitude")->isChecked());
	EXPECT_EQ(find< QPushButton >("qpbPTT")->text(), QStringLiteral("No buttons assigned"));
	EXPECT_TRUE(find< QWidget >("qwVAD")->isEnabled());
	ASSERT_EQ(state->settings.shortcuts.size(), 1) << "every push-to-talk binding goes";
	EXPECT_EQ(state->settings.shortcuts.at(0).index, 3);
	EXPECT_TRUE(wizard->currentPage()->isComplete());
	EXPECT_TRUE(wizard->button(QWizard::NextButton)->isEnabled());

	// Push-to-talk without buttons cannot be left.
	click(find< QRadioButton >("qrPTT"));
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::PushToTalk);
	EXPECT_FALSE(wizard->button(QWizard::NextButton)->isEnabled());
	click(find< QRadioButton >("qrSNR"));
	EXPECT_TRUE(wizard->button(QWizard::NextButton)->isEnabled());
	EXPECT_EQ(state->settings.vad_mode, Settings::VadMode::SignalToNoise);
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::VAD);
}

TEST_F(AudioWizardTest, FinishKeepsWhatWasTunedAndChoosingSpeechGivesSpeech) {
	Settings &settings = state->settings;
	settings.mute = false;
	settings.deaf = false;
	settings.enable_tts = false;
	settings.send_usage_statistics = true;
	// Types 0 through 30 are reset to console only, so the three types set below are the only ones
	// with sounds or speech. Having both sounds and speech in use selects the custom notification
	// choice.
	for (int type = 0; type <= 30; ++type) {
		settings.messageFlags[type] = LogDispatch::FlagConsole;
	}
	settings.messageFlags[LogDispatch::TextMessage] = LogDispatch::FlagConsole | LogDispatch::FlagSoundfile;
	settings.messageFlags[LogDispatch::UserJoinedChannel] = LogDispatch::FlagSoundfile | LogDispatch::FlagTts;
	settings.messageFlags[LogDispatch::Warning] = LogDispatch::FlagTts;
	bool speechShown = false;
	AudioWizardServices services;
	services.textToSpeechChosen = [&speechShown] { speechShown = true; };
	open(std::move(services));
	EXPECT_TRUE(find< QRadioButton >("qrbNotificationCustom")->isChecked()) << "both kinds are in use";

	nextUntil(4);
	click(find< QRadioButton >("qrSNR"));
	nextUntil(5);
	click(find< QRadioButton >("qrbQualityBalanced"));
	click(find< QRadioButton >("qrbNotificationTTS"));
	nextUntil(7);
	// The box opens checked because usage statistics are on, so this click clears it.
	click(find< QCheckBox >("qcbUsage"));
	click(wizard->button(QWizard::FinishButton));

	EXPECT_EQ(wizard->result(), QDialog::Accepted);
	EXPECT_EQ(settings.transmit_mode, Settings::AudioTransmit::VAD);
	EXPECT_EQ(settings.vad_mode, Settings::VadMode::SignalToNoise);
	EXPECT_EQ(settings.audio_quality, 40000);
	EXPECT_EQ(settings.frames_per_packet, 2);
	EXPECT_FALSE(settings.mute) << "the wizard's own muting ends with it";
	EXPECT_EQ(settings.loopMode, Settings::LoopMode::None);
	EXPECT_FALSE(settings.send_usage_statistics);
	EXPECT_TRUE(settings.enable_tts);
	EXPECT_TRUE(speechShown);
	// Choosing speech turns each sound flag into a speech flag, keeps the console flag, and never
	// leaves a type silent.
	EXPECT_EQ(settings.messageFlags[LogDispatch::TextMessage], LogDispatch::FlagConsole | LogDispatch::FlagTts);
	EXPECT_EQ(settings.messageFlags[LogDispatch::UserJoinedChannel], LogDispatch::FlagTts)
	    << "a type with both is spoken, not silenced";
	EXPECT_EQ(settings.messageFlags[LogDispatch::Warning], LogDispatch::FlagTts);
	EXPECT_FALSE(state->inAudioWizard);
	EXPECT_TRUE(state->audioInput && state->audioOutput) << "audio runs on with the tuned settings";
}

TEST_F(AudioWizardTest, ChoosingSoundsTurnsSpokenTypesIntoSoundsAndLeavesSpeechAlone) {
	Settings &settings = state->settings;
	for (int type = 0; type <= 30; ++type) {
		// Only text messages are spoken, so the speech choice opens checked and the custom choice
		// is hidden.
		settings.messageFlags[type] = 0;
	}
	settings.messageFlags[LogDispatch::TextMessage] = LogDispatch::FlagTts;
	settings.enable_tts = true;
	open();
	EXPECT_TRUE(find< QRadioButton >("qrbNotificationTTS")->isChecked());
	EXPECT_FALSE(find< QRadioButton >("qrbNotificationCustom")->isVisible());
	nextUntil(5);
	click(find< QRadioButton >("qrbNotificationSounds"));
	nextUntil(7);
	click(wizard->button(QWizard::FinishButton));
	EXPECT_EQ(settings.messageFlags[LogDispatch::TextMessage], LogDispatch::FlagSoundfile);
	// Sounds replace speech only where speech was set, so a type with no flags stays at zero.
	EXPECT_EQ(settings.messageFlags[LogDispatch::Warning], 0);
}

TEST_F(AudioWizardTest, CancelRestoresEverySettingAndTheAudioSystems) {
	Settings &settings = state->settings;
	// The empty systems must come back empty after Cancel, even though the wizard fills in an
	// input system while it runs.
	settings.input_system.clear();
	settings.output_system.clear();
	settings.echo_cancel_mode = EchoCancelMode::Disabled;
	const nlohmann::json before = document(settings);
	open();
	nextUntil(1);
	click(find< QCheckBox >("qcbEcho"));
	EXPECT_EQ(settings.echo_cancel_mode, EchoCancelMode::SpeexMixedChannel);
	nextUntil(4);
	click(find< QRadioButton >("qrSNR"));
	nextUntil(5);
	click(find< QRadioButton >("qrbQualityUltra"));
	EXPECT_EQ(settings.input_system, QStringLiteral("WASAPI"));
	EXPECT_EQ(settings.loopMode, Settings::LoopMode::Local);
	click(wizard->button(QWizard::CancelButton));
	EXPECT_EQ(wizard->result(), QDialog::Rejected);
	EXPECT_EQ(document(settings), before);
	EXPECT_EQ(settings.loopMode, Settings::LoopMode::None);
	EXPECT_FALSE(state->inAudioWizard);
	const AudioInputPtr input = state->audioInput;
	ASSERT_TRUE(input && state->audioOutput) << "audio runs again on the restored systems";
	// Audio restarts on the restored settings: frames arrive again, and echo cancellation is off
	// as before.
	ASSERT_TRUE(waitFor([&input] { return input->micFramesReceived() > 20; }));
	EXPECT_FALSE(input->hasEchoCanceller());
}

TEST_F(AudioWizardTest, ThePositionalPageDrawsTheSpeakersAndASourceThatCirclesOrFollowsTheMouse) {
	state->settings.enable_positional_audio = true;
	open();
	nextUntil(6);
	EXPECT_TRUE(state->audioWizardPositionalDemo);
	auto *view = find< QGraphicsView >("qgvView");
	ASSERT_TRUE(waitFor([view] { return view->scene() && view->scene()->items().size() == 4; }))
	    << "you, the two speakers and the source";
	QGraphicsItem *source = nullptr;
	for (QGraphicsItem *item : view->scene()->items()) {
		// The static cast treats every item as an ellipse, and the source is the item with the
		// brush colour #009e73.
		auto *disc = static_cast< QGraphicsEllipseItem * >(item);
		if (disc->brush().color() == QColor(QStringLiteral("#009e73"))) {
			source = item;
		}
	}
	ASSERT_NE(source, nullptr);
	const QPointF start = source->pos();
	EXPECT_TRUE(waitFor([source, start] { return source->pos() != start; })) << "the source circles";
	// While it circles, the source stays 2 scene units from the centre.
	EXPECT_NEAR(std::hypot(source->pos().x(), source->pos().y()), 2.0, 1e-3);

	const QPoint where = view->mapFromScene(QPointF(1.0, 3.0));
	QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
	QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
	spin(100);
	EXPECT_NEAR(source->pos().x(), 1.0, 0.1);
	// A click at scene point (1, 3) moves the source there. After that it no longer circles, which
	// the unchanged position 200 ms later confirms.
	EXPECT_NEAR(source->pos().y(), 3.0, 0.1) << "scene y grows upwards";
	const QPointF placed = source->pos();
	spin(200);
	EXPECT_EQ(source->pos(), placed) << "a placed source stays";

	next();
	// Leaving the positional page turns the demo off.
	EXPECT_FALSE(state->audioWizardPositionalDemo);
	wizard->reject();
}

} // namespace
