/*
 * Tests the audio output settings page, run in the settings dialog on the virtual audio devices
 * that the base fixture sets up. Each test stages values in state->settings, opens the page, works
 * its controls the way a user would and reads the result back after Apply. The page loads from the
 * settings only when it is built, so a test must store values before openPage() and must reset the
 * dialog before staging new ones. A further test checks that a volume changed outside the page
 * while it is open survives an Apply that leaves the volume control alone.
 */
#include "AudioPageTest.h"

#include "ui/audio/AudioOutputDialog.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtWidgets/QDoubleSpinBox>

#include <gtest/gtest.h>

namespace {

const QString kPage = QStringLiteral("Audio Output");

// Builds a binding for a bool setting: the reader gives the value the check box should show, and
// the changer flips it, so the new value differs from the stored one whatever the default is.
PageBinding flag(const char *key, const char *control, bool Settings::*member) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member](Settings &s) { s.*member = !(s.*member); }};
}

class AudioOutputDialogTest : public AudioPageTest {
protected:
	// The base setup resets the virtual devices and starts the backend before the page is
	// registered.
	void SetUp() override {
		AudioPageTest::SetUp();
		registerOutputPage();
	}
	void openPage() {
		openDialog();
		selectPage(kPage);
	}
	// Returns the live settings object rather than a copy, so a reference kept by the caller also
	// sees later applies.
	const Settings &apply() {
		click(dialogButton(QDialogButtonBox::Apply));
		return state->settings;
	}
	QAbstractSlider *slider(const char *name) { return control< QAbstractSlider >(name); }
	QDoubleSpinBox *metres(const char *name) { return control< QDoubleSpinBox >(name); }
};

// Each binding pairs a setting with its control, a reader that turns the stored value into what
// the control should show, and a changer that makes it differ. Percentages round with +0.5, so a
// volume of 0.6 shows 60. Other applications show attenuation, so 0.25 shows (1 - 0.25) * 100 +
// 0.5, truncated to 75. Distances are in tenths, with +0.001 to absorb float error: 2.5 m gives
// 25. Minimum volume and bloom truncate instead of rounding.
TEST_F(AudioOutputDialogTest, EverySettingHasItsControlWithItsConversion) {
	checkBindings(
	    kPage,
	    {
	        flag("exclusive_output", "qcbExclusive", &Settings::exclusive_output),
	        {"output_delay", "qsDelay", [](const Settings &s) { return QVariant(s.output_delay); },
	         [](Settings &s) { s.output_delay = 3; }},
	        {"volume (percent)", "qsVolume", [](const Settings &s) { return QVariant(int(s.volume * 100.0f + 0.5f)); },
	         [](Settings &s) { s.volume = 0.6f; }},
	        {"external_applications_volume (as attenuation)", "qsOtherVolume",
	         [](const Settings &s) { return QVariant(int((1.0f - s.external_applications_volume) * 100.0f + 0.5f)); },
	         [](Settings &s) { s.external_applications_volume = 0.25f; }},
	        flag("attenuate_external_applications_on_talk", "qcbAttenuateOthersOnTalk",
	             &Settings::attenuate_external_applications_on_talk),
	        flag("attenuate_external_applications", "qcbAttenuateOthers", &Settings::attenuate_external_applications),
	        flag("attenuate_users_on_priority_speaker", "qcbAttenuateUsersOnPrioritySpeak",
	             &Settings::attenuate_users_on_priority_speaker),
	        flag("attenuate_only_same_output", "qcbOnlyAttenuateSameOutput", &Settings::attenuate_only_same_output),
	        flag("attenuate_loopback", "qcbAttenuateLoopbacks", &Settings::attenuate_loopback),
	        {"jitter_buffer_size", "qsJitter", [](const Settings &s) { return QVariant(s.jitter_buffer_size); },
	         [](Settings &s) { s.jitter_buffer_size = 3; }},
	        {"loop mode", "qcbLoopback", [](const Settings &s) { return QVariant(int(s.loopMode)); },
	         [](Settings &s) { s.loopMode = Settings::LoopMode::Local; }},
	        {"loop delay", "qsPacketDelay", [](const Settings &s) { return QVariant(int(s.loopMaxDelay)); },
	         [](Settings &s) { s.loopMaxDelay = 40.0f; }},
	        {"loop packet loss (percent)", "qsPacketLoss",
	         [](const Settings &s) { return QVariant(int(s.loopPacketLoss * 100.0f + 0.5f)); },
	         [](Settings &s) { s.loopPacketLoss = 0.2f; }},
	        {"minimum_distance (tenths on the slider)", "qsMinDistance",
	         [](const Settings &s) { return QVariant(int(s.minimum_distance * 10.0f + 0.001f)); },
	         [](Settings &s) { s.minimum_distance = 2.5f; }},
	        {"maximum_distance (tenths on the slider)", "qsMaxDistance",
	         [](const Settings &s) { return QVariant(int(s.maximum_distance * 10.0f + 0.001f)); },
	         [](Settings &s) { s.maximum_distance = 30.0f; }},
	        {"minimum_volume (percent)", "qsbMinimumVolume",
	         [](const Settings &s) { return QVariant(int(s.minimum_volume * 100.0f)); },
	         [](Settings &s) { s.minimum_volume = 0.25f; }},
	        {"bloom (percent)", "qsbBloom", [](const Settings &s) { return QVariant(int(s.bloom * 100.0f)); },
	         [](Settings &s) { s.bloom = 0.3f; }},
	        flag("enable_positional_audio", "qcbPositional", &Settings::enable_positional_audio),
	        flag("use_headphone_mode", "qcbHeadphones", &Settings::use_headphone_mode),
	    });
}

TEST_F(AudioOutputDialogTest, StoredFactorsLoadAsTheirControlsShowThemAndSaveBack) {
	// what labels the case in failure output, store stages the value, shown is the control's
	// expected value, and saved checks the settings after Apply.
	struct Case {
		const char *what;
		std::function< void(Settings &) > store;
		const char *control;
		int shown;
		std::function< bool(const Settings &) > saved;
	};
	// The volume slider stops at 200, so 2.5 shows 200 and saves 2.0. A minimum volume of 0.295
	// truncates to 29 and saves as 0.29. An output delay of 0 is raised to the slider's floor of
	// 1.
	const Case cases[] = {
	    {"volume 1.0", [](Settings &s) { s.volume = 1.0f; }, "qsVolume", 100,
	     [](const Settings &s) { return s.volume == 1.0f; }},
	    {"volume 2.5 (clamped)", [](Settings &s) { s.volume = 2.5f; }, "qsVolume", 200,
	     [](const Settings &s) { return s.volume == 2.0f; }},
	    {"volume 0 (silent)", [](Settings &s) { s.volume = 0.0f; }, "qsVolume", 0,
	     [](const Settings &s) { return s.volume == 0.0f; }},
	    {"others keep 0.5", [](Settings &s) { s.external_applications_volume = 0.5f; }, "qsOtherVolume", 50,
	     [](const Settings &s) { return s.external_applications_volume == 0.5f; }},
	    {"others keep 0.25", [](Settings &s) { s.external_applications_volume = 0.25f; }, "qsOtherVolume", 75,
	     [](const Settings &s) { return s.external_applications_volume == 0.25f; }},
	    {"minimum volume 0.295 (not rounded)", [](Settings &s) { s.minimum_volume = 0.295f; }, "qsbMinimumVolume", 29,
	     [](const Settings &s) { return s.minimum_volume == 0.29f; }},
	    {"output delay 0 (clamped)", [](Settings &s) { s.output_delay = 0; }, "qsDelay", 1,
	     [](const Settings &s) { return s.output_delay == 1; }},
	};
	// Every pass starts from default settings so no case inherits another's values. Destroying the
	// dialog at the end makes the next openPage() build a fresh page from the new settings.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		state->settings = Settings();
		c.store(state->settings);
		openPage();
		EXPECT_EQ(controlValue(control(c.control)), QVariant(c.shown));
		EXPECT_TRUE(c.saved(apply()));
		dialog.reset();
	}
}

// A stored volume of 1.01 gives a label of 101 % in red. At 100 the slider sits halfway along its
// 0 to 200 range, so its spoken value is 50 %. The jitter and delay labels come from default
// settings.
TEST_F(AudioOutputDialogTest, ValueLabelsShowTheirUnitsAndTheVolumeTurnsRedAboveFullScale) {
	state->settings.volume = 1.01f;
	openPage();
	QLabel *volume = control< QLabel >("qlVolume");
	EXPECT_EQ(volume->text(), QStringLiteral("101 %"));
	EXPECT_EQ(volume->palette().color(QPalette::WindowText), QColor(Qt::red));
	slider("qsVolume")->setValue(100);
	EXPECT_EQ(volume->text(), QStringLiteral("100 %"));
	EXPECT_NE(volume->palette().color(QPalette::WindowText), QColor(Qt::red));
	EXPECT_EQ(control< SemanticSlider >("qsVolume")->semanticValue, QStringLiteral("50 %")) << "of the whole range";
	EXPECT_EQ(labelText("qlJitter"), QStringLiteral("10 ms"));
	EXPECT_EQ(labelText("qlDelay"), QStringLiteral("50 ms"));
	slider("qsPacketLoss")->setValue(25);
	EXPECT_EQ(labelText("qlPacketLoss"), QStringLiteral("25 %"));
	slider("qsPacketDelay")->setValue(30);
	EXPECT_EQ(control< SemanticSlider >("qsPacketDelay")->semanticValue, QStringLiteral("30 milliseconds"));
}

// The page keeps the maximum distance at least one metre above the minimum. Raising the minimum
// slider to 150 tenths (15 m) pushes the maximum from 15 to 16 m. Lowering the maximum to 20
// tenths (2 m) pulls a 1.5 m minimum down to 1 m.
TEST_F(AudioOutputDialogTest, TheDistancesKeepOneMetreApart) {
	openPage();
	ASSERT_DOUBLE_EQ(metres("qsbMaximumDistance")->value(), 15.0);
	slider("qsMinDistance")->setValue(150);
	EXPECT_DOUBLE_EQ(metres("qsbMinimumDistance")->value(), 15.0);
	EXPECT_DOUBLE_EQ(metres("qsbMaximumDistance")->value(), 16.0) << "the maximum is pushed up";
	EXPECT_EQ(slider("qsMaxDistance")->value(), 160);

	slider("qsMinDistance")->setValue(15);
	slider("qsMaxDistance")->setValue(20);
	EXPECT_DOUBLE_EQ(metres("qsbMinimumDistance")->value(), 1.0) << "the minimum is pushed down";
	EXPECT_EQ(slider("qsMinDistance")->value(), 10);
	slider("qsMaxDistance")->setValue(100);
	EXPECT_DOUBLE_EQ(metres("qsbMinimumDistance")->value(), 1.0) << "a minimum far enough below stays";

	// Typed into the spin box.
	QDoubleSpinBox *minimum = metres("qsbMinimumDistance");
	// Focus and select-all make the typed text replace the old value, so 2.3 m lands on the slider
	// as 23 tenths. The maximum saves as 10 m from the earlier slider value of 100.
	minimum->setFocus();
	minimum->selectAll();
	QTest::keyClicks(minimum, QStringLiteral("2.3"));
	EXPECT_EQ(slider("qsMinDistance")->value(), 23);
	EXPECT_EQ(control< SemanticSlider >("qsMinDistance")->semanticValue, QStringLiteral("2.3 meters"));
	const Settings &saved = apply();
	EXPECT_FLOAT_EQ(saved.minimum_distance, 2.3f);
	EXPECT_FLOAT_EQ(saved.maximum_distance, 10.0f);

	// Bloom and minimum volume each pair a slider with a spin box and mirror changes both ways.
	slider("qsBloom")->setValue(40);
	EXPECT_EQ(control< QSpinBox >("qsbBloom")->value(), 40);
	control< QSpinBox >("qsbMinimumVolume")->setValue(12);
	EXPECT_EQ(slider("qsMinimumVolume")->value(), 12);
}

// Only loop mode index 1 enables the packet delay and loss controls. Index 1 is tried first, so
// the later modes must switch those controls off after they were on.
TEST_F(AudioOutputDialogTest, LoopbackAndAttenuationControlsAreEnabledByTheirChoices) {
	openPage();
	auto *loop = control< QComboBox >("qcbLoopback");
	const struct {
		int index;
		bool enabled;
	} modes[] = {{1, true}, {2, false}, {0, false}};
	for (const auto &mode : modes) {
		loop->setCurrentIndex(mode.index);
		for (const char *name : {"qsPacketDelay", "qlPacketDelay", "qsPacketLoss", "qlPacketLoss"}) {
			EXPECT_EQ(control(name)->isEnabled(), mode.enabled) << name << " " << mode.index;
		}
	}

	// The other-volume slider is enabled while either attenuation box is checked. The sequence
	// below checks both, clears one, then the other, and only the last clear disables it.
	EXPECT_FALSE(control("qsOtherVolume")->isEnabled()) << "no attenuation is on";
	EXPECT_FALSE(control("qcbOnlyAttenuateSameOutput")->isVisible());
	EXPECT_FALSE(control("qcbAttenuateLoopbacks")->isVisible());
	tick("qcbAttenuateOthersOnTalk");
	EXPECT_TRUE(control("qsOtherVolume")->isEnabled());
	EXPECT_TRUE(control("qlOtherVolume")->isEnabled());
	tick("qcbAttenuateOthers");
	tick("qcbAttenuateOthersOnTalk");
	EXPECT_TRUE(control("qsOtherVolume")->isEnabled()) << "the other box is still checked";
	tick("qcbAttenuateOthers");
	EXPECT_FALSE(control("qsOtherVolume")->isEnabled());
}

// The virtual headset is added before the engine starts so that it appears in the device list
// between the default entry and the built-in speakers.
TEST_F(AudioOutputDialogTest, TheDeviceListComesFromTheBackendAndApplyRestartsPlaybackOnTheChoice) {
	VirtualAudioDevices::addDevice(eRender, QStringLiteral("headset"), QStringLiteral("Headset"));
	Audio::start();
	// A weak pointer watches whether Apply replaces the output object without keeping the old one
	// alive.
	const std::weak_ptr< AudioOutput > before = state->audioOutput;
	ASSERT_FALSE(before.expired());
	openPage();
	auto *device = control< QComboBox >("qcbDevice");
	QStringList devices;
	for (int i = 0; i < device->count(); ++i) {
		devices << device->itemText(i);
	}
	EXPECT_EQ(devices, (QStringList{"Default Device", "Headset", "Virtual Speakers"}));
	EXPECT_TRUE(control("qsDelay")->isEnabled()) << "the system uses the output delay";
	EXPECT_TRUE(control("qcbAttenuateOthers")->isEnabled()) << "the system can attenuate others";
	device->setCurrentIndex(1);
	apply();
	EXPECT_EQ(state->settings.wasapi_output, QStringLiteral("headset"));
	EXPECT_EQ(state->settings.output_system, QStringLiteral("WASAPI"));
	ASSERT_TRUE(state->audioOutput);
	EXPECT_TRUE(before.expired()) << "playback was restarted";
	// The new output's mixer starts up asynchronously, so the event loop is spun for up to the
	// default 5000 ms.
	EXPECT_TRUE(waitFor([this] { return state->audioOutput->isMixerReady(); }));
}

// Stores 0.4 after the page loaded its volume. Apply keeps 0.4 because the slider was untouched,
// while moving the slider to 150 saves 1.5.
TEST_F(AudioOutputDialogTest, AVolumeChangedElsewhereMeanwhileStaysUnlessThePageChangesIt) {
	openPage();
	state->settings.volume = 0.4f;
	apply();
	EXPECT_FLOAT_EQ(state->settings.volume, 0.4f);
	slider("qsVolume")->setValue(150);
	apply();
	EXPECT_FLOAT_EQ(state->settings.volume, 1.5f);
}

} // namespace
