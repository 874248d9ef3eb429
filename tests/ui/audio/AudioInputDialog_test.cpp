/*
 * Tests the Audio Input page of the configuration dialog against the settings it loads and saves
 * and the capture it restarts. Bindings pair each setting with its control and the conversion
 * between them. Table-driven cases load stored values, read the control and its label, then apply
 * to see what is saved back. Other tests cover the bitrate line, which controls each choice shows,
 * the device and echo lists built from the registered backends, and apply restarting the running
 * capture. Cases that reopen the page reset the dialog first.
 */
#include "AudioPageTest.h"

#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioInputDialog.h"
#include "ui/audio/AudioOutputDialog.h"
#include "ui/config/ConfigPages.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

// The page's title in the dialog's page list, used to select it.
const QString kPage = QStringLiteral("Audio Input");

// A bool setting: the control reads its value, and the change flips it.
PageBinding flag(const char *key, const char *control, bool Settings::*member) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member](Settings &s) { s.*member = !(s.*member); }};
}

/// One radio button of a setting with one button per value: checked for its own value.
template < typename Value >
PageBinding radio(const char *key, const char *control, Value Settings::*member, Value own, Value other) {
	// The button reads as checked when the setting equals own. The change sets other, which
	// unchecks the button when it differs from own and keeps it checked when equal.
	return {key, control, [member, own](const Settings &s) { return QVariant(s.*member == own); },
	        [member, other](Settings &s) { s.*member = other; }};
}

int fraction(float value) {
	return static_cast< int >(value * 32767.0f + 0.5f);
}

class AudioInputDialogTest : public AudioPageTest {
protected:
	void SetUp() override {
		AudioPageTest::SetUp();
		registerInputPage();
	}
	AudioInputDialog *page() {
		return qobject_cast< AudioInputDialog * >(ConfigDialog::pageByName(AudioInputDialog::name));
	}
	void openPage() {
		openDialog();
		selectPage(kPage);
	}
	/// Applies the page and returns the live settings.
	const Settings &apply() {
		click(dialogButton(QDialogButtonBox::Apply));
		return state->settings;
	}
	QStringList items(const char *combo) {
		QStringList texts;
		auto *box = control< QComboBox >(combo);
		for (int i = 0; i < box->count(); ++i) {
			texts << box->itemText(i);
		}
		return texts;
	}
};

// Each entry gives the setting key, with its conversion in brackets, then the control name, the
// value the control must show for given settings, and a change to make to the settings.
TEST_F(AudioInputDialogTest, EverySettingHasItsControlWithItsConversion) {
	using Transmit = Settings::AudioTransmit;
	using Noise = Settings::NoiseCancelMode;
	using Vad = Settings::VadMode;
	// Frames become positions: 1 stays 1, otherwise n / 2 + 1, so 6 frames is position 4. Loudness
	// shows as 20000 minus it, and Speex strength is negated.
	checkBindings(
	    kPage,
	    {
	        flag("exclusive_input", "qcbExclusive", &Settings::exclusive_input),
	        {"transmit_mode", "qcbTransmit", [](const Settings &s) { return QVariant(int(s.transmit_mode)); },
	         [](Settings &s) { s.transmit_mode = Transmit::PushToTalk; }},
	        {"double_push_delay (microseconds to milliseconds)", "qsDoublePush",
	         [](const Settings &s) { return QVariant(int(float(s.double_push_delay) / 1000.0f + 0.5f)); },
	         [](Settings &s) { s.double_push_delay = 250000; }},
	        {"ptt_hold", "qsPTTHold", [](const Settings &s) { return QVariant(int(s.ptt_hold)); },
	         [](Settings &s) { s.ptt_hold = 750; }},
	        flag("display_ptt_window", "qcbPushWindow", &Settings::display_ptt_window),
	        {"voice_hold", "qsTransmitHold", [](const Settings &s) { return QVariant(s.voice_hold); },
	         [](Settings &s) { s.voice_hold = 120; }},
	        radio("vad_mode", "qrbAmplitude", &Settings::vad_mode, Vad::Amplitude, Vad::SignalToNoise),
	        radio("vad_mode", "qrbSNR", &Settings::vad_mode, Vad::SignalToNoise, Vad::SignalToNoise),
	        {"vad_min (fraction of the scale)", "qsTransmitMin",
	         [](const Settings &s) { return QVariant(fraction(s.vad_min)); }, [](Settings &s) { s.vad_min = 0.3f; }},
	        {"vad_max (fraction of the scale)", "qsTransmitMax",
	         [](const Settings &s) { return QVariant(fraction(s.vad_max)); }, [](Settings &s) { s.vad_max = 0.9f; }},
	        {"audio_quality", "qsQuality", [](const Settings &s) { return QVariant(s.audio_quality); },
	         [](Settings &s) { s.audio_quality = 64000; }},
	        {"frames_per_packet (frames to positions)", "qsFrames",
	         [](const Settings &s) { return QVariant(s.frames_per_packet == 1 ? 1 : s.frames_per_packet / 2 + 1); },
	         [](Settings &s) { s.frames_per_packet = 6; }},
	        flag("allow_low_delay_mode", "qcbAllowLowDelay", &Settings::allow_low_delay_mode),
	        {"loudness (as the amplification slider)", "qsAmp",
	         [](const Settings &s) { return QVariant(20000 - s.loudness); }, [](Settings &s) { s.loudness = 4000; }},
	        radio("noise_cancel_mode", "qrbNoiseSupSpeex", &Settings::noise_cancel_mode, Noise::Speex, Noise::Speex),
	        radio("noise_cancel_mode", "qrbNoiseSupHushvane", &Settings::noise_cancel_mode, Noise::RNN, Noise::Speex),
	        {"speex_noise_cancel_strength (negated)", "qsSpeexNoiseSupStrength",
	         [](const Settings &s) { return QVariant(-s.speex_noise_cancel_strength); },
	         [](Settings &s) { s.speex_noise_cancel_strength = -45; }},
	        flag("transmit_cue_when_ptt", "qcbEnableCuePTT", &Settings::transmit_cue_when_ptt),
	        flag("transmit_cue_when_vad", "qcbEnableCueVAD", &Settings::transmit_cue_when_vad),
	        {"transmit_cue_start", "qlePushClickPathOn",
	         [](const Settings &s) { return QVariant(s.transmit_cue_start); },
	         [](Settings &s) { s.transmit_cue_start = QStringLiteral("/sounds/start.wav"); }},
	        {"transmit_cue_stop", "qlePushClickPathOff",
	         [](const Settings &s) { return QVariant(s.transmit_cue_stop); },
	         [](Settings &s) { s.transmit_cue_stop = QStringLiteral("/sounds/stop.wav"); }},
	        flag("play_mute_cue", "qcbMuteCue", &Settings::play_mute_cue),
	        {"mute_cue", "qleMuteCuePath", [](const Settings &s) { return QVariant(s.mute_cue); },
	         [](Settings &s) { s.mute_cue = QStringLiteral("/sounds/muted.wav"); }},
	        {"idle_time (seconds to minutes)", "qsbIdle",
	         [](const Settings &s) { return QVariant(int(s.idle_time / 60)); }, [](Settings &s) { s.idle_time = 900; }},
	        {"idle_action", "qcbIdleAction", [](const Settings &s) { return QVariant(int(s.idle_action)); },
	         [](Settings &s) { s.idle_action = Settings::IdleAction::Mute; }},
	        flag("undo_idle_action_upon_activity", "qcbUndoIdleAction", &Settings::undo_idle_action_upon_activity),
	    });
}

// Each case stores one value, opens the page, checks the control position and label text, then
// applies and checks what is saved. This way rounding and clamping show up on both load and save.
TEST_F(AudioInputDialogTest, StoredValuesLoadAsTheirControlsShowThemAndSaveBack) {
	struct Case {
		const char *what;
		std::function< void(Settings &) > store;
		const char *control;
		int shown;
		const char *label;
		const char *labelText;
		std::function< bool(const Settings &) > saved;
	};
	// Frames 3 and 5 fall on positions 3 / 2 + 1 = 2 and 5 / 2 + 1 = 3, so they save back as 2 and
	// 4 frames. Double push shows in milliseconds rounded half up: 1499 us shows 1 and saves 1000,
	// and 1500 us shows 2. Idle 90 s shows 1 minute and saves 60. Voice hold 5 shows and saves as
	// 20. Loudness 500 shows 19500, labelled 20000 / 500 = 40.00.
	const Case cases[] = {
	    {"1 frame", [](Settings &s) { s.frames_per_packet = 1; }, "qsFrames", 1, "qlFrames", "10 ms",
	     [](const Settings &s) { return s.frames_per_packet == 1; }},
	    {"2 frames", [](Settings &s) { s.frames_per_packet = 2; }, "qsFrames", 2, "qlFrames", "20 ms",
	     [](const Settings &s) { return s.frames_per_packet == 2; }},
	    {"4 frames", [](Settings &s) { s.frames_per_packet = 4; }, "qsFrames", 3, "qlFrames", "40 ms",
	     [](const Settings &s) { return s.frames_per_packet == 4; }},
	    {"6 frames", [](Settings &s) { s.frames_per_packet = 6; }, "qsFrames", 4, "qlFrames", "60 ms",
	     [](const Settings &s) { return s.frames_per_packet == 6; }},
	    {"3 frames", [](Settings &s) { s.frames_per_packet = 3; }, "qsFrames", 2, "qlFrames", "20 ms",
	     [](const Settings &s) { return s.frames_per_packet == 2; }},
	    {"5 frames", [](Settings &s) { s.frames_per_packet = 5; }, "qsFrames", 3, "qlFrames", "40 ms",
	     [](const Settings &s) { return s.frames_per_packet == 4; }},
	    {"vad_min 0.8", [](Settings &s) { s.vad_min = 0.8f; }, "qsTransmitMin", 26214, nullptr, nullptr,
	     [](const Settings &s) { return s.vad_min == 26214.0f / 32767.0f; }},
	    {"vad_max 0.98", [](Settings &s) { s.vad_max = 0.98f; }, "qsTransmitMax", 32112, nullptr, nullptr,
	     [](const Settings &s) { return s.vad_max == 32112.0f / 32767.0f; }},
	    {"no double push", [](Settings &s) { s.double_push_delay = 0; }, "qsDoublePush", 0, "qlDoublePush", "Off",
	     [](const Settings &s) { return s.double_push_delay == 0; }},
	    {"double push 1499 us", [](Settings &s) { s.double_push_delay = 1499; }, "qsDoublePush", 1, "qlDoublePush",
	     "1 ms", [](const Settings &s) { return s.double_push_delay == 1000; }},
	    {"double push 1500 us", [](Settings &s) { s.double_push_delay = 1500; }, "qsDoublePush", 2, "qlDoublePush",
	     "2 ms", [](const Settings &s) { return s.double_push_delay == 2000; }},
	    {"no hold", [](Settings &s) { s.ptt_hold = 0; }, "qsPTTHold", 0, "qlPTTHold", "Off",
	     [](const Settings &s) { return s.ptt_hold == 0; }},
	    {"idle 300 s", [](Settings &s) { s.idle_time = 300; }, "qsbIdle", 5, nullptr, nullptr,
	     [](const Settings &s) { return s.idle_time == 300; }},
	    {"idle 90 s", [](Settings &s) { s.idle_time = 90; }, "qsbIdle", 1, nullptr, nullptr,
	     [](const Settings &s) { return s.idle_time == 60; }},
	    {"loudness 1000", [](Settings &s) { s.loudness = 1000; }, "qsAmp", 19000, "qlAmp", "20.00",
	     [](const Settings &s) { return s.loudness == 1000; }},
	    {"loudness 500", [](Settings &s) { s.loudness = 500; }, "qsAmp", 19500, "qlAmp", "40.00",
	     [](const Settings &s) { return s.loudness == 500; }},
	    {"voice hold 20", [](Settings &s) { s.voice_hold = 20; }, "qsTransmitHold", 20, "qlTransmitHold", "0.20 s",
	     [](const Settings &s) { return s.voice_hold == 20; }},
	    {"voice hold 5 (clamped)", [](Settings &s) { s.voice_hold = 5; }, "qsTransmitHold", 20, "qlTransmitHold",
	     "0.20 s", [](const Settings &s) { return s.voice_hold == 20; }},
	    {"quality 20000", [](Settings &s) { s.audio_quality = 20000; }, "qsQuality", 20000, "qlQuality", "20.0 kb/s",
	     [](const Settings &s) { return s.audio_quality == 20000; }},
	    {"Speex -30 dB", [](Settings &s) { s.speex_noise_cancel_strength = -30; }, "qsSpeexNoiseSupStrength", 30,
	     "qlSpeexNoiseSupStrength", "-30 dB", [](const Settings &s) { return s.speex_noise_cancel_strength == -30; }},
	    // A stored 0 is "off": it stays 0 through load and save.
	    {"Speex off", [](Settings &s) { s.speex_noise_cancel_strength = 0; }, "qsSpeexNoiseSupStrength", 14,
	     "qlSpeexNoiseSupStrength", "Off", [](const Settings &s) { return s.speex_noise_cancel_strength == 0; }},
	};
	// Settings are reset per case, so only the stored value differs from the defaults.
	// dialog.reset closes the page so the next case loads afresh.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		state->settings = Settings();
		c.store(state->settings);
		openPage();
		EXPECT_EQ(controlValue(control(c.control)), QVariant(c.shown));
		if (c.label) {
			EXPECT_EQ(labelText(c.label), QLatin1String(c.labelText));
		}
		EXPECT_TRUE(c.saved(apply()));
		dialog.reset();
	}
}

TEST_F(AudioInputDialogTest, SlidersSaveTheirConversionsAndSpeakTheirValues) {
	// Positions convert on save: 250 ms is 250000 us, amplification 19500 is loudness 20000 -
	// 19500 = 500, and 7 idle minutes are 420 s. Speex position 14, the lowest, saves as 0.
	openPage();
	control< QAbstractSlider >("qsDoublePush")->setValue(250);
	control< QAbstractSlider >("qsPTTHold")->setValue(1200);
	control< QAbstractSlider >("qsAmp")->setValue(19500);
	control< QAbstractSlider >("qsTransmitMin")->setValue(16384);
	control< QAbstractSlider >("qsSpeexNoiseSupStrength")->setValue(14);
	control< QSpinBox >("qsbIdle")->setValue(7);
	EXPECT_EQ(labelText("qlDoublePush"), QStringLiteral("250 ms"));
	EXPECT_EQ(control< SemanticSlider >("qsDoublePush")->semanticValue, QStringLiteral("250 milliseconds"));
	// 16384 of 32767 is read aloud as 50 %.
	EXPECT_EQ(control< SemanticSlider >("qsTransmitMin")->semanticValue, QStringLiteral("50 %"));
	EXPECT_EQ(control< SemanticSlider >("qsSpeexNoiseSupStrength")->semanticValue, QStringLiteral("Off"));
	// At the off position the strength label turns red.
	EXPECT_EQ(control< QLabel >("qlSpeexNoiseSupStrength")->palette().color(QPalette::WindowText), QColor(Qt::red));
	const Settings &saved = apply();
	EXPECT_EQ(saved.double_push_delay, 250000u);
	EXPECT_EQ(saved.ptt_hold, 1200u);
	EXPECT_EQ(saved.loudness, 500);
	EXPECT_FLOAT_EQ(saved.vad_min, 16384.0f / 32767.0f);
	EXPECT_EQ(saved.speex_noise_cancel_strength, 0) << "the lowest position is off";
	EXPECT_EQ(saved.idle_time, 420u);
}

// The line is audio plus position plus overhead, for example 20.0 + 0.0 + 10.1 = 30.1 kbit/s.
// Position data adds 9.6 in the last case.
TEST_F(AudioInputDialogTest, TheBitrateLineAddsOverheadAndPositionAndTurnsRedOverTheServerLimit) {
	struct Case {
		int quality;
		int frames;
		bool tcp;
		bool position;
		const char *line;
	} cases[] = {
	    {20000, 4, false, false, "30.1 kbit/s (Audio 20.0, Position 0.0, Overhead 10.1)"},
	    {40000, 2, true, false, "59.6 kbit/s (Audio 40.0, Position 0.0, Overhead 19.6)"},
	    {72000, 1, false, true, "110.4 kbit/s (Audio 72.0, Position 9.6, Overhead 28.8)"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		state->settings = Settings();
		state->settings.audio_quality = c.quality;
		state->settings.frames_per_packet = c.frames;
		state->settings.restrict_to_tcp = c.tcp;
		state->settings.transmit_position = c.position;
		openPage();
		EXPECT_EQ(labelText("qlBitrate"), QLatin1String(c.line));
		// The quality slider's accessible description carries the same line.
		EXPECT_EQ(control< QWidget >("qsQuality")->accessibleDescription(), QLatin1String(c.line));
		dialog.reset();
	}

	// A proxy counts as TCP mode too.
	state->settings = Settings();
	// A SOCKS5 proxy with 2 frames at 40000 gives the same 59.6 as restrict_to_tcp did.
	state->settings.proxy_type = Settings::ProxyType::Socks5;
	state->settings.frames_per_packet = 2;
	state->settings.audio_quality = 40000;
	// A non-zero session means connected, so maxBandwidth applies. 59600 equals the total, which
	// does not count as over.
	state->sessionId = 7;
	state->maxBandwidth = 59600;
	openPage();
	EXPECT_EQ(labelText("qlBitrate"), QStringLiteral("59.6 kbit/s (Audio 40.0, Position 0.0, Overhead 19.6)"));
	QLabel *line = control< QLabel >("qlBitrate");
	EXPECT_NE(line->palette().color(QPalette::WindowText), QColor(Qt::red)) << "at the limit is not over it";
	control< QAbstractSlider >("qsQuality")->setValue(41000);
	EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(Qt::red));
	control< QAbstractSlider >("qsQuality")->setValue(40000);
	EXPECT_NE(line->palette().color(QPalette::WindowText), QColor(Qt::red));
	// Session 0 counts as not connected, so even 90000 leaves the line uncoloured.
	state->sessionId = 0;
	control< QAbstractSlider >("qsQuality")->setValue(90000);
	EXPECT_NE(line->palette().color(QPalette::WindowText), QColor(Qt::red)) << "no limit while not connected";
}

TEST_F(AudioInputDialogTest, TheTransmitModeShowsItsControlsAndTheSpeexStrengthFollowsTheNoiseChoice) {
	openPage();
	auto *transmit = control< QComboBox >("qcbTransmit");
	// Transmit index 0 shows the continuous widget, 1 the voice hold slider and 2 the double push
	// slider, each hiding the control checked as hidden.
	const struct {
		int index;
		const char *shown;
		const char *hidden;
	} modes[] = {{0, "qwContinuous", "qsTransmitHold"},
	             {1, "qsTransmitHold", "qsDoublePush"},
	             {2, "qsDoublePush", "qsTransmitHold"}};
	for (const auto &mode : modes) {
		transmit->setCurrentIndex(mode.index);
		EXPECT_TRUE(control(mode.shown)->isVisible()) << mode.index;
		EXPECT_FALSE(control(mode.hidden)->isVisible()) << mode.index;
	}

	// The Speex strength slider and its label show only for the Speex and both choices.
	QWidget *strength = control("qsSpeexNoiseSupStrength");
	EXPECT_FALSE(strength->isVisible()) << "RNNoise is the default";
	const struct {
		const char *button;
		bool shown;
	} steps[] = {{"qrbNoiseSupBoth", true},         {"qrbNoiseSupSpeex", true}, {"qrbNoiseSupHushvane", false},
	             {"qrbNoiseSupDeactivated", false}, {"qrbNoiseSupBoth", true},  {"qrbNoiseSupDeactivated", false}};
	for (const auto &step : steps) {
		tick(step.button);
		EXPECT_EQ(strength->isVisible(), step.shown) << step.button;
		EXPECT_EQ(control("qlSpeexNoiseSupStrength")->isVisible(), step.shown) << step.button;
	}

	// The idle controls follow the action, the mute cue controls follow clicks on their box.
	auto *idle = control< QComboBox >("qcbIdleAction");
	// Index 0 of the idle action disables both the idle time and the undo option.
	idle->setCurrentIndex(1);
	EXPECT_TRUE(control("qsbIdle")->isEnabled());
	idle->setCurrentIndex(0);
	EXPECT_FALSE(control("qsbIdle")->isEnabled());
	EXPECT_FALSE(control("qcbUndoIdleAction")->isEnabled());
	tick("qcbMuteCue");
	EXPECT_FALSE(control("qleMuteCuePath")->isEnabled());
	// After the PTT cue is ticked off no cue is on, so preview is disabled. Ticking the VAD cue
	// enables it again.
	tick("qcbEnableCuePTT");
	EXPECT_FALSE(control("qpbPushClickPreview")->isEnabled()) << "no cue is played in either mode";
	tick("qcbEnableCueVAD");
	EXPECT_TRUE(control("qpbPushClickPreview")->isEnabled());
}

TEST_F(AudioInputDialogTest, TheDeviceListComesFromTheBackendAndApplyRestartsCaptureOnTheChoice) {
	// The device name contains markup, so the check on its tool tip sees the escaping.
	VirtualAudioDevices::addDevice(eCapture, QStringLiteral("usb-microphone"), QStringLiteral("USB <Microphone>"));
	Audio::start();
	// Only a weak reference: audio stops by waiting for every other owner to let go.
	const std::weak_ptr< AudioInput > before = state->audioInput;
	ASSERT_FALSE(before.expired());
	openPage();
	EXPECT_EQ(items("qcbSystem"), QStringList{"WASAPI"});
	// With one capture system registered, the system choice is disabled.
	EXPECT_FALSE(control("qcbSystem")->isEnabled()) << "one system only";
	EXPECT_EQ(items("qcbDevice"), (QStringList{"Default Device", "USB <Microphone>", "Virtual Microphone"}));
	auto *device = control< QComboBox >("qcbDevice");
	EXPECT_EQ(device->currentIndex(), 0) << "the stored device (the default) is chosen";
	EXPECT_EQ(device->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("USB &lt;Microphone&gt;"));
	EXPECT_TRUE(control("qcbExclusive")->isEnabled());

	// Choosing the USB device and no noise suppression, then applying, stores the device id and
	// the system, and replaces the capture object.
	device->setCurrentIndex(1);
	tick("qrbNoiseSupDeactivated");
	apply();
	EXPECT_EQ(state->settings.wasapi_input, QStringLiteral("usb-microphone"));
	EXPECT_EQ(state->settings.input_system, QStringLiteral("WASAPI"));
	AudioInputPtr after = state->audioInput;
	ASSERT_TRUE(after);
	// The old capture expires only when its owners have let go, which shows that apply replaced
	// it.
	EXPECT_TRUE(before.expired()) << "capture was restarted";
	EXPECT_TRUE(waitFor([&after] { return after->micFramesReceived() > 10; })) << "the new capture runs";
	EXPECT_EQ(after->activeNoiseCancelMode(), Settings::NoiseCancelMode::Off) << "with the applied processing";
	// Without this reset, the Audio::stop in TearDown would wait on this owner.
	after.reset();

	dialog.reset();
	openPage();
	EXPECT_EQ(control< QComboBox >("qcbDevice")->currentText(), QStringLiteral("USB <Microphone>"))
	    << "the applied device is the current one";
}

TEST_F(AudioInputDialogTest, EchoChoicesFollowThePlaybackSystemOfTheOutputPage) {
	// A second playback system that the capture system cannot cancel echo with.
	class OtherOutput : public AudioOutputRegistrar {
	public:
		OtherOutput() : AudioOutputRegistrar(QStringLiteral("Other")) {}
		AudioOutput *create() override { return nullptr; }
		QVariant currentDevice() override { return {}; }
		QList< AudioDeviceChoice > deviceChoices() override { return {}; }
		void storeDeviceChoice(const QVariant &, Settings &) override {}
	} other;
	registerOutputPage();
	state->settings.echo_cancel_mode = EchoCancelMode::SpeexMultichannel;
	Audio::start();
	openPage();
	// The playback system combo lives on the output page, so the echo choices depend on that
	// page's unapplied selection.
	auto *playback = inPage< QComboBox >(AudioOutputDialog::name, "qcbSystem");
	auto *echo = control< QComboBox >("qcbEcho");
	EXPECT_EQ(items("qcbEcho"),
	          (QStringList{"Disabled", "Mixed echo cancellation (speex)", "Multichannel echo cancellation (speex)"}));
	EXPECT_TRUE(echo->isEnabled());
	EXPECT_EQ(echo->currentText(), QStringLiteral("Multichannel echo cancellation (speex)"));

	// A choice not yet applied gives way to the copy's mode whenever the list is built again.
	echo->setCurrentIndex(1);
	// Leaving and re-entering the page rebuilds the echo list.
	selectPage(QStringLiteral("Audio Output"));
	playback->setCurrentText(QStringLiteral("Other"));
	selectPage(kPage);
	EXPECT_EQ(items("qcbEcho"), QStringList{"Disabled"});
	EXPECT_FALSE(echo->isEnabled());
	EXPECT_EQ(echo->toolTip(),
	          QStringLiteral("Echo cancellation is not supported for the interface combination \"WASAPI\" (in) and "
	                         "\"Other\" (out)."));
	selectPage(QStringLiteral("Audio Output"));
	playback->setCurrentText(QStringLiteral("WASAPI"));
	selectPage(kPage);
	// Back on WASAPI the list returns with the stored multichannel mode, not the unapplied index
	// 1.
	EXPECT_EQ(echo->currentText(), QStringLiteral("Multichannel echo cancellation (speex)"));

	// Applied with the other system, echo cancellation is off.
	selectPage(QStringLiteral("Audio Output"));
	playback->setCurrentText(QStringLiteral("Other"));
	selectPage(kPage);
	// Applying with 'Other' stores Disabled although multichannel was stored, and stores 'Other'
	// as the output system.
	apply();
	EXPECT_EQ(state->settings.echo_cancel_mode, EchoCancelMode::Disabled);
	EXPECT_EQ(state->settings.output_system, QStringLiteral("Other"));
}

TEST_F(AudioInputDialogTest, AppliedEchoCancellationReachesTheRestartedCapture) {
	// The playback system comes from the output page.
	registerOutputPage();
	// Each round starts from the opposite mode so apply has to change it: first Disabled to the
	// mixed mode at index 1, then mixed to Disabled.
	for (const bool cancel : {true, false}) {
		state->settings.echo_cancel_mode = cancel ? EchoCancelMode::Disabled : EchoCancelMode::SpeexMixedChannel;
		Audio::start();
		openPage();
		control< QComboBox >("qcbEcho")->setCurrentIndex(cancel ? 1 : 0);
		apply();
		{
			const AudioInputPtr input = state->audioInput;
			ASSERT_TRUE(input);
			// The processing is set up with the first frame that has its speaker frame.
			ASSERT_TRUE(waitFor([&input] { return input->hasPreprocessor(); }));
			// Where no canceller is expected, the wait is cut to 500 ms, since a condition that
			// stays false holds waitFor for its whole time.
			EXPECT_EQ(waitFor([&input] { return input->hasEchoCanceller(); }, cancel ? 5000 : 500), cancel);
		}
		dialog.reset();
		// Stopping audio lets the next round start it fresh with that round's stored mode.
		Audio::stop();
	}
}

TEST_F(AudioInputDialogTest, ChangesMadeElsewhereMeanwhileStayUnlessThePageChangesThem) {
	openPage();
	// Settings changed outside the page after it opened survive apply: transmit mode, which the
	// page shows, and volume, which it does not.
	state->settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
	state->settings.volume = 0.4f;
	apply();
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::PushToTalk);
	EXPECT_FLOAT_EQ(state->settings.volume, 0.4f);

	control< QComboBox >("qcbTransmit")->setCurrentIndex(0);
	// Once the page has set the transmit mode, a later change made elsewhere still survives the
	// next apply while the page's control stays untouched.
	apply();
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::Continuous) << "the page's own choice";
	state->settings.transmit_mode = Settings::AudioTransmit::VAD;
	apply();
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::VAD) << "applied before, untouched since";
}

TEST_F(AudioInputDialogTest, TheSpeechBarShowsTheRunningCapture) {
	state->settings.vad_min = 0.25f;
	state->settings.vad_max = 0.75f;
	Audio::start();
	openPage();
	// Index 1 is the mode that shows the voice hold slider.
	control< QComboBox >("qcbTransmit")->setCurrentIndex(1);
	auto *bar = control< AudioBar >("abSpeech");
	// The bar's thresholds are the VAD levels on the 0 to 32767 scale: 0.25 gives 8192 and 0.75
	// gives 24575.
	ASSERT_TRUE(waitFor([bar] { return bar->belowThreshold == fraction(0.25f); }));
	EXPECT_EQ(bar->aboveThreshold, fraction(0.75f));
	// The virtual microphone plays silence: the clean level is the floor.
	EXPECT_TRUE(waitFor([bar] { return bar->value == 0; }));
	control< QAbstractSlider >("qsTransmitMax")->setValue(30000);
	EXPECT_TRUE(waitFor([bar] { return bar->aboveThreshold == 30000; })) << "the thresholds follow the sliders";
}

TEST_F(AudioInputDialogTest, RegisteredFirstAndSecondInTheDialog) {
	registrations.clear();
	// Audio pages registered alongside the general ones still come first in the list, input then
	// output, and each is found by its widget name.
	registrations = registerAudioConfigPages();
	ConfigPageRegistrations general = registerGeneralConfigPages(LookConfigServices());
	openDialog();
	QListWidget *list = control< QListWidget >("qlwIcons");
	ASSERT_GE(list->count(), 5);
	EXPECT_EQ(list->item(0)->text(), QStringLiteral("Audio Input"));
	EXPECT_EQ(list->item(1)->text(), QStringLiteral("Audio Output"));
	EXPECT_NE(ConfigDialog::pageByName(QStringLiteral("AudioInputWidget")), nullptr);
	EXPECT_NE(ConfigDialog::pageByName(QStringLiteral("AudioOutputWidget")), nullptr);
	// The dialog is closed while the general page registrations made here are still alive.
	dialog.reset();
}

} // namespace
