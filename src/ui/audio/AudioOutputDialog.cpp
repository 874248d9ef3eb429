/*
 * Builds and drives the Audio Output settings page: group boxes for the output system and device,
 * jitter, volume and delay, attenuation of other applications, positional audio and loopback
 * testing. The constructor first builds the widgets, then connects the on_<object>_<signal> slots
 * by object name, then fills the system and loopback lists. load copies a Settings record into the
 * widgets, and save writes them back into the page's settings. Choosing a system rebuilds the
 * device list from that system's registrar and enables controls by what it supports. Distance
 * sliders count tenths of a metre and are mirrored to spin boxes in metres, and the minimum and
 * maximum distance keep at least one metre apart.
 */
#include "ui/audio/AudioOutputDialog.h"

#include "audio/AudioRegistrar.h"
#include "settings/GlobalState.h"
#include "ui/audio/AudioFormWidgets.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Null when no registry exists; otherwise whatever the registry's value() yields for the name.
// Every caller checks for null before use.
AudioOutputRegistrar *outputRegistrar(const QString &system) {
	return AudioOutputRegistrar::registry ? AudioOutputRegistrar::registry->value(system) : nullptr;
}

/// Tenths of a metre of a distance in metres: the whole tenths, without the binary rounding error
/// of values such as 2.3 costing one of them.
int tenths(double metres) {
	// Cuts rather than rounds: 2.37 m gives 23 tenths. The tiny nudge only lifts a product that
	// lands a hair below a whole number.
	return static_cast< int >(metres * 10.0 + 1e-6);
}

// Turns a volume factor into slider percent, rounded half up: 1.25 gives 125, 0.995 gives 100.
int volumeSlider(float volume) {
	return static_cast< int >(volume * 100.0f + 0.5f);
}

} // namespace

// The identifier that getName returns for every instance of this page.
const QString AudioOutputDialog::name = QStringLiteral("AudioOutputWidget");

// The baseline is the volume at construction. save writes the slider's volume only when the slider
// has moved away from it.
AudioOutputDialog::AudioOutputDialog(Settings &settingsCopy)
    : ConfigWidget(settingsCopy), m_volumeBaseline(volumeSlider(settingsCopy.volume)) {
	// buildForm must run first, because connectSlotsByName matches slots to the object names
	// buildForm sets. A widget created afterwards would have no connected slots.
	buildForm();
	QMetaObject::connectSlotsByName(this);

	// The systems are added after the slots are connected. Adding the first item moves the index
	// from -1 to 0, so on_qcbSystem_currentIndexChanged fills the device list at once.
	if (AudioOutputRegistrar::registry) {
		for (const QString &system : AudioOutputRegistrar::registry->keys()) {
			qcbSystem->addItem(system);
		}
	}
	// With one system, or none, there is nothing to choose.
	qcbSystem->setEnabled(qcbSystem->count() > 1);

	// save casts currentIndex straight to LoopMode, and load passes the mode's integer as the
	// index. These items must therefore stay in the same order as the enum's values.
	qcbLoopback->addItem(tr("None"), static_cast< int >(Settings::LoopMode::None));
	qcbLoopback->addItem(tr("Local"), static_cast< int >(Settings::LoopMode::Local));
	qcbLoopback->addItem(tr("Server"), static_cast< int >(Settings::LoopMode::Server));

	// Long device names are cut off at their end in the open list.
	qcbDevice->view()->setTextElideMode(Qt::ElideRight);

	// The distance sliders count tenths of a metre, so 0–200 is 0–20 m and 10–2000 is 1–200 m. The
	// spin boxes reach further; a larger value pushed into a slider is clamped by QSlider to its
	// maximum, while the spin box keeps the typed value.
	qsMinDistance->setRange(0, 200);
	qsbMinimumDistance->setRange(0.0, 1000.0);
	qsMaxDistance->setRange(10, 2000);
	qsbMaximumDistance->setRange(1.0, 10000.0);
	// These spin boxes copy their slider's range so the mirrored values always fit both.
	qsMinimumVolume->setRange(0, 100);
	qsbMinimumVolume->setRange(qsMinimumVolume->minimum(), qsMinimumVolume->maximum());
	qsBloom->setRange(0, 75);
	qsbBloom->setRange(qsBloom->minimum(), qsBloom->maximum());

	// Gives the label, slider and spin box of one row the same tooltip.
	auto tip = [](const QString &text, std::initializer_list< QWidget * > widgets) {
		for (QWidget *widget : widgets) {
			widget->setToolTip(text);
		}
	};
	tip(tr("Distance at which audio volume from another player starts decreasing"),
	    {qlMinDistance, qsMinDistance, qsbMinimumDistance});
	tip(tr("Distance at which a player's audio volume has reached its minimum value"),
	    {qlMaxDistance, qsMaxDistance, qsbMaximumDistance});
	tip(tr("The minimum volume a player's audio will fade out to with increasing distance. Set to 0% for it to fade "
	       "into complete silence for a realistic maximum hearing distance."),
	    {qlMinimumVolume, qsMinimumVolume, qsbMinimumVolume});
	tip(tr("If an audio source is close enough, blooming will cause the audio to be played on all speakers more or "
	       "less regardless of their position (albeit with lower volume)"),
	    {qlBloom, qsBloom, qsbBloom});
}

void AudioOutputDialog::buildForm() {
	setObjectName(QStringLiteral("AudioOutput"));
	setWindowTitle(tr("Audio Output"));

	using namespace AudioFormWidgets;
	// The fixed minimum width keeps the readout column from resizing as its text changes length.
	auto valueLabel = [](QWidget *parent, const char *objectName, int width) {
		QLabel *made = label(parent, objectName, QString());
		made->setMinimumWidth(width);
		return made;
	};

	qgbInterfaces = new QGroupBox(tr("Interface"), this);
	qgbInterfaces->setObjectName(QStringLiteral("qgbInterfaces"));
	qliSystem = label(qgbInterfaces, "qliSystem", tr("System"));
	qcbSystem = combo(qgbInterfaces, "qcbSystem", tr("Output method for audio"), tr("Audio output system"));
	qcbSystem->setWhatsThis(tr("<b>This is the output method to use for audio.</b>"));
	qliDevice = label(qgbInterfaces, "qliDevice", tr("Device"));
	qcbDevice = combo(qgbInterfaces, "qcbDevice", tr("Output device for audio"), tr("Audio output device"));
	qcbDevice->setWhatsThis(tr("<b>This is the output device to use for audio.</b>"));
	qcbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
	qcbDevice->setMinimumContentsLength(16);
	qcbExclusive = check(qgbInterfaces, "qcbExclusive", tr("Exclusive"), tr("Exclusive mode, not recommended."));
	qcbExclusive->setWhatsThis(tr("<b>This opens the device in exclusive mode.</b><br />No other application will be "
	                              "able to use the device."));
	qliSystem->setBuddy(qcbSystem);
	qliDevice->setBuddy(qcbDevice);
	auto *interfaces = new QGridLayout(qgbInterfaces);
	interfaces->addWidget(qliSystem, 0, 0);
	interfaces->addWidget(qcbSystem, 0, 1);
	interfaces->addWidget(qliDevice, 0, 2);
	interfaces->addWidget(qcbDevice, 0, 3);
	interfaces->addWidget(qcbExclusive, 0, 4);
	interfaces->setColumnStretch(1, 1);
	interfaces->setColumnStretch(3, 2);

	qgbOutput = new QGroupBox(tr("Audio Output"), this);
	qgbOutput->setObjectName(QStringLiteral("qgbOutput"));
	qliJitter = label(qgbOutput, "qliJitter", tr("Default &Jitter Buffer"));
	qsJitter =
	    slider(qgbOutput, "qsJitter", 1, 5, 1, 2, tr("Safety margin for jitter buffer"), tr("Jitter buffer time"));
	qsJitter->setWhatsThis(tr("<b>This sets the minimum safety margin for the jitter buffer.</b><br />All incoming "
	                          "audio is buffered, and the jitter buffer continually tries to push the buffer to the "
	                          "minimum sustainable by your network, so latency can be as low as possible. This sets "
	                          "the minimum buffer size to use."));
	qlJitter = valueLabel(qgbOutput, "qlJitter", 40);
	qliVolume = label(qgbOutput, "qliVolume", tr("Volume"));
	qsVolume =
	    slider(qgbOutput, "qsVolume", 0, 200, 1, 10, tr("Volume of incoming speech"), tr("Volume of incoming speech"));
	// Shown until load sets the stored volume.
	qsVolume->setValue(100);
	qsVolume->setWhatsThis(tr("<b>This adjusts the volume of incoming speech.</b><br />Note that if you increase this "
	                          "beyond 100%, audio will be distorted."));
	qlVolume = valueLabel(qgbOutput, "qlVolume", 40);
	qliDelay = label(qgbOutput, "qliDelay", tr("Output Delay"));
	qsDelay = slider(qgbOutput, "qsDelay", 1, 10, 1, 3, tr("Amount of data to buffer"),
	                 tr("Output delay of incoming speech"));
	qsDelay->setWhatsThis(tr("This sets the amount of data to pre-buffer in the output buffer. Experiment with "
	                         "different values and set it to the lowest which doesn't cause rapid jitter in the "
	                         "sound."));
	qlDelay = valueLabel(qgbOutput, "qlDelay", 40);
	qliJitter->setBuddy(qsJitter);
	qliVolume->setBuddy(qsVolume);
	qliDelay->setBuddy(qsDelay);
	auto *output = new QGridLayout(qgbOutput);
	output->addWidget(qliJitter, 0, 0);
	output->addWidget(qsJitter, 0, 1);
	output->addWidget(qlJitter, 0, 2);
	output->addWidget(qliVolume, 1, 0);
	output->addWidget(qsVolume, 1, 1);
	output->addWidget(qlVolume, 1, 2);
	output->addWidget(qliDelay, 2, 0);
	output->addWidget(qsDelay, 2, 1);
	output->addWidget(qlDelay, 2, 2);

	qgbAttenuation = new QGroupBox(tr("Attenuation"), this);
	qgbAttenuation->setObjectName(QStringLiteral("qgbAttenuation"));
	qliOtherVolume = label(qgbAttenuation, "qliOtherVolume", tr("Attenuate applications by..."));
	qliOtherVolume->setWordWrap(true);
	qsOtherVolume = slider(qgbAttenuation, "qsOtherVolume", 0, 100, 1, 10,
	                       tr("Attenuation of other applications during speech"), tr("Attenuation percentage"));
	qsOtherVolume->setValue(0);
	qsOtherVolume->setWhatsThis(tr("<b>Attenuate volume of other applications during speech</b><br />Palvor supports "
	                               "decreasing the volume of other applications during incoming and/or outgoing "
	                               "speech. This sets the attenuation of other applications if the feature is "
	                               "enabled."));
	qlOtherVolume = valueLabel(qgbAttenuation, "qlOtherVolume", 40);
	qcbAttenuateOthers = check(qgbAttenuation, "qcbAttenuateOthers", tr("while other users talk"),
	                           tr("Attenuate other applications while other users talk"));
	qcbAttenuateOthersOnTalk = check(qgbAttenuation, "qcbAttenuateOthersOnTalk", tr("while you talk"),
	                                 tr("Attenuate other applications while you talk"));
	qcbAttenuateUsersOnPrioritySpeak =
	    check(qgbAttenuation, "qcbAttenuateUsersOnPrioritySpeak",
	          tr("Attenuate other users while talking as Priority Speaker"),
	          tr("If checked, other users are attenuated while a priority speaker talks"));
	qcbOnlyAttenuateSameOutput = check(qgbAttenuation, "qcbOnlyAttenuateSameOutput",
	                                   tr("Only attenuate applications using the same output device"));
	qcbAttenuateLoopbacks = check(qgbAttenuation, "qcbAttenuateLoopbacks", tr("Attenuate PulseAudio loopback modules"));
	// Both options start hidden. load and every system change hide them again.
	qcbOnlyAttenuateSameOutput->hide();
	qcbAttenuateLoopbacks->hide();
	qliOtherVolume->setBuddy(qsOtherVolume);
	auto *attenuation = new QGridLayout(qgbAttenuation);
	// The label spans the slider row and the two checkbox rows below it.
	attenuation->addWidget(qliOtherVolume, 0, 0, 3, 1);
	attenuation->addWidget(qsOtherVolume, 0, 1);
	attenuation->addWidget(qlOtherVolume, 0, 2);
	auto *when = new QHBoxLayout();
	when->addWidget(qcbAttenuateOthers);
	when->addWidget(qcbAttenuateOthersOnTalk);
	when->addStretch(1);
	attenuation->addLayout(when, 1, 1, 1, 2);
	attenuation->addWidget(qcbAttenuateUsersOnPrioritySpeak, 2, 1, 1, 2);
	attenuation->addWidget(qcbOnlyAttenuateSameOutput, 3, 1, 1, 2);
	attenuation->addWidget(qcbAttenuateLoopbacks, 4, 1, 1, 2);
	attenuation->setColumnStretch(1, 1);

	qgbPositionalAudio = new QGroupBox(tr("Positional Audio"), this);
	qgbPositionalAudio->setObjectName(QStringLiteral("qgbPositionalAudio"));
	qcbPositional = check(qgbPositionalAudio, "qcbPositional", tr("Enable"), tr("Enable positional audio"));
	qcbPositional->setWhatsThis(tr("Places other speakers by the positions their games report."));
	qcbHeadphones = check(qgbPositionalAudio, "qcbHeadphones", tr("Headphones"),
	                      tr("The connected \"speakers\" are actually headphones"));
	qcbHeadphones->setWhatsThis(tr("Checking this indicates that you don't have speakers connected, just headphones. "
	                               "This is important, as speakers are usually in front of you, while headphones are "
	                               "directly to your left/right."));
	// The widget pointer is taken by reference, so the lambda assigns the member itself. One
	// decimal matches the slider's tenth-of-a-metre step.
	auto distance = [this](QDoubleSpinBox *&box, const char *objectName) {
		box = new QDoubleSpinBox(qgbPositionalAudio);
		box->setObjectName(QLatin1String(objectName));
		box->setSuffix(tr(" m"));
		box->setDecimals(1);
	};
	auto percent = [this](QSpinBox *&box, const char *objectName) {
		box = new QSpinBox(qgbPositionalAudio);
		box->setObjectName(QLatin1String(objectName));
		box->setSuffix(tr(" %"));
	};
	qlMinDistance = label(qgbPositionalAudio, "qlMinDistance", tr("Minimum Distance"));
	qsMinDistance = slider(qgbPositionalAudio, "qsMinDistance", 0, 200, 1, 10, QString(), tr("Minimum distance"));
	distance(qsbMinimumDistance, "qsbMinimumDistance");
	qlMaxDistance = label(qgbPositionalAudio, "qlMaxDistance", tr("Maximum Distance"));
	qsMaxDistance = slider(qgbPositionalAudio, "qsMaxDistance", 10, 2000, 1, 10, QString(), tr("Maximum distance"));
	distance(qsbMaximumDistance, "qsbMaximumDistance");
	qlMinimumVolume = label(qgbPositionalAudio, "qlMinimumVolume", tr("Minimum Volume"));
	qsMinimumVolume = slider(qgbPositionalAudio, "qsMinimumVolume", 0, 100, 1, 10, QString(), tr("Minimum volume"));
	percent(qsbMinimumVolume, "qsbMinimumVolume");
	qlBloom = label(qgbPositionalAudio, "qlBloom", tr("Bloom"));
	qsBloom = slider(qgbPositionalAudio, "qsBloom", 0, 75, 1, 10, tr("Factor for sound volume increase"), tr("Bloom"));
	percent(qsbBloom, "qsbBloom");
	qlMinDistance->setBuddy(qsMinDistance);
	qlMaxDistance->setBuddy(qsMaxDistance);
	qlMinimumVolume->setBuddy(qsMinimumVolume);
	qlBloom->setBuddy(qsBloom);
	auto *positional = new QGridLayout(qgbPositionalAudio);
	positional->addWidget(qcbPositional, 0, 0);
	positional->addWidget(qcbHeadphones, 0, 1);
	positional->addWidget(qlMinDistance, 1, 0);
	positional->addWidget(qsMinDistance, 1, 1);
	positional->addWidget(qsbMinimumDistance, 1, 2);
	positional->addWidget(qlMaxDistance, 2, 0);
	positional->addWidget(qsMaxDistance, 2, 1);
	positional->addWidget(qsbMaximumDistance, 2, 2);
	positional->addWidget(qlMinimumVolume, 3, 0);
	positional->addWidget(qsMinimumVolume, 3, 1);
	positional->addWidget(qsbMinimumVolume, 3, 2);
	positional->addWidget(qlBloom, 4, 0);
	positional->addWidget(qsBloom, 4, 1);
	positional->addWidget(qsbBloom, 4, 2);
	positional->setColumnStretch(1, 1);

	qgbLoopback = new QGroupBox(tr("Loopback Test"), this);
	qgbLoopback->setObjectName(QStringLiteral("qgbLoopback"));
	qliLoopback = label(qgbLoopback, "qliLoopback", tr("&Loopback"));
	qcbLoopback = combo(qgbLoopback, "qcbLoopback", tr("Desired loopback mode"), tr("Loopback test mode"));
	qcbLoopback->setWhatsThis(
	    tr("<b>This enables one of the loopback test modes.</b><br /><i>None</i> - Loopback disabled<br "
	       "/><i>Local</i> - Emulate a local server.<br /><i>Server</i> - Request loopback from server.<br />Please "
	       "note than when loopback is enabled, no other users will hear your voice. This setting is not saved on "
	       "application exit."));
	qliPacketDelay = label(qgbLoopback, "qliPacketDelay", tr("Delay Variance"));
	qsPacketDelay = slider(qgbLoopback, "qsPacketDelay", 0, 100, 1, 10, tr("Variance in packet latency"),
	                       tr("Loopback artificial delay"));
	qsPacketDelay->setWhatsThis(tr("<b>This sets the packet latency variance for loopback testing.</b><br />Most "
	                               "audio paths contain some variable latency. This allows you to set that variance "
	                               "for loopback mode testing. This setting is not saved on application exit."));
	qlPacketDelay = valueLabel(qgbLoopback, "qlPacketDelay", 40);
	qliPacketLoss = label(qgbLoopback, "qliPacketLoss", tr("Packet Loss"));
	qsPacketLoss = slider(qgbLoopback, "qsPacketLoss", 0, 50, 5, 20, tr("Packet loss for loopback mode"),
	                      tr("Loopback artificial packet loss"));
	qsPacketLoss->setWhatsThis(tr("<b>This sets the packet loss for loopback mode.</b><br />This will be the ratio of "
	                              "packets lost. Unless your outgoing bandwidth is peaked or there's something wrong "
	                              "with your network connection, this will be 0%"));
	qlPacketLoss = valueLabel(qgbLoopback, "qlPacketLoss", 40);
	qliLoopback->setBuddy(qcbLoopback);
	qliPacketDelay->setBuddy(qsPacketDelay);
	qliPacketLoss->setBuddy(qsPacketLoss);
	auto *loopback = new QGridLayout(qgbLoopback);
	loopback->addWidget(qliLoopback, 0, 0);
	loopback->addWidget(qcbLoopback, 0, 1, 1, 2);
	loopback->addWidget(qliPacketDelay, 1, 0);
	loopback->addWidget(qsPacketDelay, 1, 1);
	loopback->addWidget(qlPacketDelay, 1, 2);
	loopback->addWidget(qliPacketLoss, 2, 0);
	loopback->addWidget(qsPacketLoss, 2, 1);
	loopback->addWidget(qlPacketLoss, 2, 2);
	loopback->setColumnStretch(1, 1);

	// The group boxes are stacked top to bottom. The closing stretch keeps them at the top when
	// the page is taller than its contents.
	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qgbInterfaces);
	layout->addWidget(qgbOutput);
	layout->addWidget(qgbAttenuation);
	layout->addWidget(qgbPositionalAudio);
	layout->addWidget(qgbLoopback);
	layout->addStretch(1);

	// Each neighbouring pair is linked with setTabOrder, starting from the second entry:
	// (qcbSystem, qcbDevice), then (qcbDevice, qcbExclusive), and so on. The hidden attenuation
	// checkboxes hold their place in the chain.
	QWidget *order[] = {qcbSystem,
	                    qcbDevice,
	                    qcbExclusive,
	                    qsJitter,
	                    qsVolume,
	                    qsDelay,
	                    qsOtherVolume,
	                    qcbAttenuateOthers,
	                    qcbAttenuateOthersOnTalk,
	                    qcbAttenuateUsersOnPrioritySpeak,
	                    qcbOnlyAttenuateSameOutput,
	                    qcbAttenuateLoopbacks,
	                    qcbPositional,
	                    qcbHeadphones,
	                    qsMinDistance,
	                    qsbMinimumDistance,
	                    qsMaxDistance,
	                    qsbMaximumDistance,
	                    qsMinimumVolume,
	                    qsbMinimumVolume,
	                    qsBloom,
	                    qsbBloom,
	                    qcbLoopback,
	                    qsPacketDelay,
	                    qsPacketLoss};
	for (std::size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i) {
		setTabOrder(order[i - 1], order[i]);
	}
}

QString AudioOutputDialog::title() const {
	return tr("Audio Output");
}

const QString &AudioOutputDialog::getName() const {
	return name;
}

QIcon AudioOutputDialog::icon() const {
	return QIcon(QStringLiteral("skin:config_audio_output.png"));
}

// The combo's text is also the key used to look the system up in the registry.
QString AudioOutputDialog::chosenSystem() const {
	return qcbSystem->currentText();
}

// Clamps the stored value to the slider's own range first, so a value above the maximum loads as
// the maximum.
void AudioOutputDialog::loadInRange(QAbstractSlider *slider, int value) {
	loadSlider(slider, std::clamp(value, slider->minimum(), slider->maximum()));
}

void AudioOutputDialog::load(const Settings &record) {
	// Selects the running output system, not record.output_system. If that name is not listed, the
	// current selection stays. With no systems at all, the index is -1 and nothing is loaded.
	int system = qcbSystem->findText(AudioOutputRegistrar::current);
	if (system < 0) {
		system = qcbSystem->currentIndex();
	}
	if (system >= 0) {
		loadComboBox(qcbSystem, system);
	}
	loadCheckBox(qcbExclusive, record.exclusive_output);
	loadInRange(qsDelay, record.output_delay);
	loadInRange(qsVolume, volumeSlider(record.volume));
	// The slider shows the attenuation, the complement of the external volume. For example, 0.25
	// gives (0.75 × 100 + 0.5) = 75.5, which becomes 75; save turns 75 back into 1 − 0.75 = 0.25.
	loadInRange(qsOtherVolume, static_cast< int >((1.0f - record.external_applications_volume) * 100.0f + 0.5f));
	loadCheckBox(qcbAttenuateOthersOnTalk, record.attenuate_external_applications_on_talk);
	loadCheckBox(qcbAttenuateOthers, record.attenuate_external_applications);
	loadCheckBox(qcbAttenuateUsersOnPrioritySpeak, record.attenuate_users_on_priority_speaker);
	loadCheckBox(qcbOnlyAttenuateSameOutput, record.attenuate_only_same_output);
	loadCheckBox(qcbAttenuateLoopbacks, record.attenuate_loopback);

	// Attenuation counts as on when either of the two "while … talk" checks is set.
	const bool attenuating = record.attenuate_external_applications || record.attenuate_external_applications_on_talk;
	qcbOnlyAttenuateSameOutput->setEnabled(attenuating);
	qcbAttenuateLoopbacks->setEnabled(attenuating && record.attenuate_only_same_output);
	// No playback system of this program can restrict the attenuation: both stay hidden.
	qcbOnlyAttenuateSameOutput->hide();
	qcbAttenuateLoopbacks->hide();

	loadInRange(qsJitter, record.jitter_buffer_size);
	loadComboBox(qcbLoopback, static_cast< int >(record.loopMode));
	loadInRange(qsPacketDelay, static_cast< int >(record.loopMaxDelay));
	// The loss fraction becomes a rounded percent: 0.2 gives 20.
	loadInRange(qsPacketLoss, static_cast< int >(record.loopPacketLoss * 100.0f + 0.5f));
	// These spin-box writes run the distance handlers, which move the sliders and keep the
	// one-metre gap. The maximum is written last, so it wins. For example, minimum 5.0 and maximum
	// 5.5 end as 4.5 and 5.5.
	qsbMinimumDistance->setValue(static_cast< double >(record.minimum_distance));
	qsbMaximumDistance->setValue(static_cast< double >(record.maximum_distance));
	// Truncated, unlike the volume sliders, which are rounded half up.
	qsbMinimumVolume->setValue(static_cast< int >(record.minimum_volume * 100.0f));
	qsbBloom->setValue(static_cast< int >(record.bloom * 100.0f));
	loadCheckBox(qcbHeadphones, record.use_headphone_mode);
	loadCheckBox(qcbPositional, record.enable_positional_audio);

	// The attenuation slider and its readout follow whether either attenuation is on. These lines
	// run after the earlier enables, so their states are the ones that remain.
	qsOtherVolume->setEnabled(attenuating);
	qlOtherVolume->setEnabled(attenuating);
	qcbAttenuateLoopbacks->setEnabled(record.attenuate_only_same_output);
}

void AudioOutputDialog::save() const {
	settings.output_delay = qsDelay->value();
	// A volume changed elsewhere while the dialog was open stays, unless one was chosen here.
	if (qsVolume->value() != m_volumeBaseline) {
		settings.volume = static_cast< float >(qsVolume->value()) / 100.0f;
		m_volumeBaseline = qsVolume->value();
	}
	settings.external_applications_volume = 1.0f - static_cast< float >(qsOtherVolume->value()) / 100.0f;
	settings.attenuate_external_applications_on_talk = qcbAttenuateOthersOnTalk->isChecked();
	settings.attenuate_external_applications = qcbAttenuateOthers->isChecked();
	settings.attenuate_only_same_output = qcbOnlyAttenuateSameOutput->isChecked();
	settings.attenuate_loopback = qcbAttenuateLoopbacks->isChecked();
	settings.attenuate_users_on_priority_speaker = qcbAttenuateUsersOnPrioritySpeak->isChecked();
	settings.jitter_buffer_size = qsJitter->value();
	// The system is stored by its display name, which is also its registry key.
	settings.output_system = qcbSystem->currentText();
	// Relies on the combo items following the enum order, as set up in the constructor.
	settings.loopMode = static_cast< Settings::LoopMode >(qcbLoopback->currentIndex());
	settings.loopMaxDelay = static_cast< float >(qsPacketDelay->value());
	settings.loopPacketLoss = static_cast< float >(qsPacketLoss->value()) / 100.0f;
	settings.minimum_distance = static_cast< float >(qsbMinimumDistance->value());
	settings.maximum_distance = static_cast< float >(qsbMaximumDistance->value());
	settings.minimum_volume = static_cast< float >(qsbMinimumVolume->value()) / 100.0f;
	settings.bloom = static_cast< float >(qsbBloom->value()) / 100.0f;
	settings.enable_positional_audio = qcbPositional->isChecked();
	settings.use_headphone_mode = qcbHeadphones->isChecked();
	settings.exclusive_output = qcbExclusive->isChecked();

	// The chosen system's registrar stores the selected item's data into the settings. Nothing is
	// stored when there is no registry, no device is selected, or the name has no registrar.
	if (AudioOutputRegistrar::registry && qcbDevice->currentIndex() >= 0) {
		if (AudioOutputRegistrar *registrar = outputRegistrar(qcbSystem->currentText())) {
			registrar->storeDeviceChoice(qcbDevice->currentData(), settings);
		}
	}
}

// Rebuilds the device list for the newly chosen system. Without a registrar the list stays empty
// and is disabled, and the capability-dependent controls keep whatever state they had.
void AudioOutputDialog::on_qcbSystem_currentIndexChanged(int) {
	qcbDevice->clear();
	if (AudioOutputRegistrar *registrar = outputRegistrar(qcbSystem->currentText())) {
		const QVariant current = registrar->currentDevice();
		// Each item carries the device's value as data and an HTML-escaped tooltip, so names are
		// shown literally. The item whose value equals the running device is selected; if several
		// match, the last one wins. If none matches, the first item added stays selected.
		for (const AudioDeviceChoice &choice : registrar->deviceChoices()) {
			qcbDevice->addItem(choice.display, choice.value);
			const int index = qcbDevice->count() - 1;
			qcbDevice->setItemData(index, choice.display.toHtmlEscaped(), Qt::ToolTipRole);
			if (choice.value == current) {
				qcbDevice->setCurrentIndex(index);
			}
		}
		// Controls for features the system lacks are disabled, not hidden.
		const bool attenuate = registrar->supportsAttenuatingOthers();
		qsOtherVolume->setEnabled(attenuate);
		qcbAttenuateOthersOnTalk->setEnabled(attenuate);
		qcbAttenuateOthers->setEnabled(attenuate);
		qlOtherVolume->setEnabled(attenuate);
		qcbOnlyAttenuateSameOutput->hide();
		qcbAttenuateLoopbacks->hide();
		qsDelay->setEnabled(registrar->supportsOutputDelay());
		qliDelay->setEnabled(registrar->supportsOutputDelay());
		qcbExclusive->setEnabled(registrar->supportsExclusive());
	}
	qcbDevice->setEnabled(qcbDevice->count() > 0);
}

// The clicked checkbox passes its new state, and the other checkbox is read. Attenuation is on
// when either of the two is checked. The loopback option also needs the same-output option to be
// checked.
void AudioOutputDialog::enableAttenuation(bool clicked, const QCheckBox *other) {
	const bool enabled = clicked || other->isChecked();
	qsOtherVolume->setEnabled(enabled);
	qlOtherVolume->setEnabled(enabled);
	qcbOnlyAttenuateSameOutput->setEnabled(enabled);
	qcbAttenuateLoopbacks->setEnabled(enabled && qcbOnlyAttenuateSameOutput->isChecked());
}

void AudioOutputDialog::on_qcbAttenuateOthersOnTalk_clicked(bool checked) {
	enableAttenuation(checked, qcbAttenuateOthers);
}

void AudioOutputDialog::on_qcbAttenuateOthers_clicked(bool checked) {
	enableAttenuation(checked, qcbAttenuateOthersOnTalk);
}

// The loopback option follows only this checkbox here.
void AudioOutputDialog::on_qcbOnlyAttenuateSameOutput_clicked(bool checked) {
	qcbAttenuateLoopbacks->setEnabled(checked);
}

// The slider counts 10 ms steps: a value of 3 shows "30 ms".
void AudioOutputDialog::on_qsDelay_valueChanged(int value) {
	qlDelay->setText(tr("%1 ms").arg(value * 10));
	setSemanticValue(qsDelay, QStringLiteral("%1 %2").arg(value * 10).arg(tr("milliseconds")));
}

void AudioOutputDialog::on_qsJitter_valueChanged(int value) {
	qlJitter->setText(tr("%1 ms").arg(value * 10));
	setSemanticValue(qsJitter, QStringLiteral("%1 %2").arg(value * 10).arg(tr("milliseconds")));
}

void AudioOutputDialog::on_qsVolume_valueChanged(int value) {
	// A fresh default palette is set on every change, so the red is cleared again once the value
	// drops to 100 or below.
	QPalette palette;
	if (value > 100) {
		palette.setColor(QPalette::All, QPalette::WindowText, Qt::red);
	}
	qlVolume->setPalette(palette);
	qlVolume->setText(tr("%1 %").arg(value));
	setSemanticValuePercent(qsVolume, QStringLiteral("%"));
}

void AudioOutputDialog::on_qsOtherVolume_valueChanged(int value) {
	qlOtherVolume->setText(tr("%1 %").arg(value));
	setSemanticValuePercent(qsOtherVolume, QStringLiteral("%"));
}

// Unlike the delay and jitter sliders, this slider counts plain milliseconds.
void AudioOutputDialog::on_qsPacketDelay_valueChanged(int value) {
	qlPacketDelay->setText(tr("%1 ms").arg(value));
	setSemanticValue(qsPacketDelay, QStringLiteral("%1 %2").arg(value).arg(tr("milliseconds")));
}

void AudioOutputDialog::on_qsPacketLoss_valueChanged(int value) {
	qlPacketLoss->setText(tr("%1 %").arg(value));
	setSemanticValuePercent(qsPacketLoss, QStringLiteral("%"));
}

// Delay variance and packet loss only apply to the Local mode. They are disabled for None and
// Server.
void AudioOutputDialog::on_qcbLoopback_currentIndexChanged(int index) {
	const bool local = index == static_cast< int >(Settings::LoopMode::Local);
	qsPacketDelay->setEnabled(local);
	qlPacketDelay->setEnabled(local);
	qsPacketLoss->setEnabled(local);
	qlPacketLoss->setEnabled(local);
}

// The blocker stops the spin box's handler from writing the value back to this slider. For
// example, slider 120 sets the minimum to 12.0 m, and the maximum spin box is raised to 13.0 if it
// is lower. That raise moves the maximum slider, whose handler leaves the minimum at 12.0.
void AudioOutputDialog::on_qsMinDistance_valueChanged(int value) {
	{
		const QSignalBlocker blocker(qsbMinimumDistance);
		qsbMinimumDistance->setValue(value / 10.0);
	}
	qsbMaximumDistance->setValue(std::max(value / 10.0 + 1.0, qsbMaximumDistance->value()));
}

// A spin-box value above 20 m is clamped by the minimum slider to 200, but the maximum slider is
// still raised to tenths + 10.
void AudioOutputDialog::on_qsbMinimumDistance_valueChanged(double value) {
	{
		const QSignalBlocker blocker(qsMinDistance);
		qsMinDistance->setValue(tenths(value));
	}
	setSemanticValue(qsMinDistance, QStringLiteral("%1 %2").arg(value).arg(tr("meters")));
	qsMaxDistance->setValue(std::max(qsMaxDistance->value(), 10 + tenths(value)));
}

void AudioOutputDialog::on_qsMaxDistance_valueChanged(int value) {
	{
		const QSignalBlocker blocker(qsbMaximumDistance);
		qsbMaximumDistance->setValue(value / 10.0);
	}
	// Keeps the minimum at least one metre below the new maximum. At the 1.0 m maximum, the
	// minimum is forced to 0.0.
	qsbMinimumDistance->setValue(std::min(value / 10.0 - 1.0, qsbMinimumDistance->value()));
}

void AudioOutputDialog::on_qsbMaximumDistance_valueChanged(double value) {
	{
		const QSignalBlocker blocker(qsMaxDistance);
		qsMaxDistance->setValue(tenths(value));
	}
	setSemanticValue(qsMaxDistance, QStringLiteral("%1 %2").arg(value).arg(tr("meters")));
	// This call can only lower the minimum slider. A negative result, from a maximum under 1 m, is
	// clamped by the slider to 0.
	qsMinDistance->setValue(std::min(qsMinDistance->value(), tenths(value) - 10));
}

// The slider and spin box share whole percents. The blocker keeps each from echoing the change
// back to the other.
void AudioOutputDialog::on_qsBloom_valueChanged(int value) {
	const QSignalBlocker blocker(qsbBloom);
	qsbBloom->setValue(value);
	setSemanticValuePercent(qsBloom, QStringLiteral("%"));
}

void AudioOutputDialog::on_qsbBloom_valueChanged(int value) {
	const QSignalBlocker blocker(qsBloom);
	qsBloom->setValue(value);
}

// Mirrors the minimum-volume slider to its spin box in the same way as bloom: same whole-percent
// units, with the echo blocked.
void AudioOutputDialog::on_qsMinimumVolume_valueChanged(int value) {
	const QSignalBlocker blocker(qsbMinimumVolume);
	qsbMinimumVolume->setValue(value);
	setSemanticValuePercent(qsMinimumVolume, QStringLiteral("%"));
}

void AudioOutputDialog::on_qsbMinimumVolume_valueChanged(int value) {
	const QSignalBlocker blocker(qsMinimumVolume);
	qsMinimumVolume->setValue(value);
}

#include "moc_AudioOutputDialog.cpp"
