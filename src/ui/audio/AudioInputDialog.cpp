/*
 * Builds and runs the Audio Input page of the settings dialog. The constructor builds the form,
 * fills the system, transmit-mode and idle-action lists, and connects the on_ slots by object
 * name. load copies a Settings record into the controls, turning stored units into slider
 * positions, and save writes them back into the page's settings copy with the reverse conversions.
 * While the page is shown, a 20 ms timer feeds the speech-detection bar from the running audio
 * input. Changing the input system refills the device list and the echo-cancellation modes that
 * the input and output systems both support.
 */
#include "ui/audio/AudioInputDialog.h"

#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioOutputSample.h"
#include "audio/AudioRegistrar.h"
#include "audio/EchoCancelOption.h"
#include "branding/Branding.h"
#include "settings/GlobalState.h"
#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioFormWidgets.h"
#include "ui/audio/AudioLevels.h"
#include "ui/audio/AudioOutputDialog.h"
#include "ui/config/ConfigDialog.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

/// The Speex strength slider's position for "off" (a stored strength of 0); the strengths proper
/// start one above it.
constexpr int kSpeexStrengthOff = 14;

// Looks a backend up by its system name, giving null when there is no registry at all; callers
// skip their device and echo work on null.
AudioInputRegistrar *inputRegistrar(const QString &system) {
	return AudioInputRegistrar::registry ? AudioInputRegistrar::registry->value(system) : nullptr;
}

// Gives the label a fresh palette and overrides the window-text colour only when one is passed, so
// null drops an earlier override such as the red warning.
void setForeground(QLabel *label, const QColor *colour) {
	QPalette palette;
	if (colour) {
		palette.setColor(QPalette::All, QPalette::WindowText, *colour);
	}
	label->setPalette(palette);
}

} // namespace

// Returned by getName as the page's key.
const QString AudioInputDialog::name = QStringLiteral("AudioInputWidget");

// m_transmitBaseline starts at the transmit mode in the copy the page was built from; save
// compares against it so it writes only a mode picked here.
AudioInputDialog::AudioInputDialog(Settings &settingsCopy)
    : ConfigWidget(settingsCopy), m_transmitBaseline(settingsCopy.transmit_mode) {
	// Created before buildForm and connectSlotsByName, so the child named "Tick" is found and its
	// timeout reaches on_Tick_timeout.
	tickTimer = new QTimer(this);
	tickTimer->setObjectName(QStringLiteral("Tick"));
	buildForm();
	QMetaObject::connectSlotsByName(this);

	// Stays hidden until verifyMicrophonePermission finds access denied.
	qlInputHelp->hide();

	if (AudioInputRegistrar::registry) {
		for (const QString &system : AudioInputRegistrar::registry->keys()) {
			qcbSystem->addItem(system);
		}
	}
	// A single backend leaves nothing to choose, so the list is disabled.
	qcbSystem->setEnabled(qcbSystem->count() > 1);

	// The item order follows the enum: save casts currentIndex straight to AudioTransmit, and
	// on_qcbTransmit_currentIndexChanged maps indices 0, 1 and 2 to the pages.
	qcbTransmit->addItem(tr("Continuous"), static_cast< int >(Settings::AudioTransmit::Continuous));
	qcbTransmit->addItem(tr("Voice Activity"), static_cast< int >(Settings::AudioTransmit::VAD));
	qcbTransmit->addItem(tr("Push To Talk"), static_cast< int >(Settings::AudioTransmit::PushToTalk));

	// Reversed from the bar's defaults, so a low speech chance shows red and a high one green.
	abSpeech->belowColor = Qt::red;
	abSpeech->insideColor = Qt::yellow;
	abSpeech->aboveColor = Qt::green;

	qcbDevice->view()->setTextElideMode(Qt::ElideRight);

	// These enables follow the live settings when a global state exists, otherwise the page's own
	// copy.
	const Settings *live = g_globalState ? &g_globalState->settings : nullptr;
	const bool muteCue = live ? live->play_mute_cue : settings.play_mute_cue;
	qleMuteCuePath->setEnabled(muteCue);
	qpbMuteCueBrowse->setEnabled(muteCue);
	qpbMuteCuePreview->setEnabled(muteCue);
	abSpeech->highContrast = live && live->high_contrast_mode;

	// Set true here; load overwrites it with the record's value, and clicking the mute cue box
	// sets it true again.
	settings.mute_cue_popup_shown = true;

	// One tick straight away, so the speech bar shows the current level before the timer first
	// runs.
	on_Tick_timeout();

	// The idle controls are enabled unless the idle action is Nothing, the same rule
	// on_qcbIdleAction_currentIndexChanged applies to index 0.
	const bool idle = (live ? live->idle_action : settings.idle_action) != Settings::IdleAction::Nothing;
	qlIdle->setEnabled(idle);
	qlIdle2->setEnabled(idle);
	qsbIdle->setEnabled(idle);
	qcbUndoIdleAction->setEnabled(idle);

	// The Speex strength row starts hidden; the Speex and Both radio buttons show it while
	// checked.
	showSpeexStrength(false);
}

// Creates each control with the object name that connectSlotsByName in the constructor needs to
// find its on_ slots. It lays them out in five group boxes stacked top to bottom and then sets the
// tab order.
void AudioInputDialog::buildForm() {
	setObjectName(QStringLiteral("AudioInput"));
	setWindowTitle(tr("Audio Input"));

	using namespace AudioFormWidgets;
	auto radio = [](QWidget *parent, const char *objectName, const QString &text) {
		auto *made = new QRadioButton(text, parent);
		made->setObjectName(QLatin1String(objectName));
		return made;
	};
	auto button = [](QWidget *parent, const char *objectName, const QString &text) {
		auto *made = new QPushButton(text, parent);
		made->setObjectName(QLatin1String(objectName));
		return made;
	};
	auto path = [](QWidget *parent, const char *objectName, const QString &toolTip) {
		auto *made = new QLineEdit(parent);
		made->setObjectName(QLatin1String(objectName));
		made->setToolTip(toolTip);
		made->setAccessibleName(tr("Path to audio file"));
		return made;
	};

	// Interface.
	qgbInterfaces = new QGroupBox(tr("Interface"), this);
	qgbInterfaces->setObjectName(QStringLiteral("qgbInterfaces"));
	qliSystem = label(qgbInterfaces, "qliSystem", tr("System"));
	qcbSystem = combo(qgbInterfaces, "qcbSystem", tr("Input backend for audio"), tr("Audio input system"));
	qcbSystem->setWhatsThis(Drenot::brand(tr("This is the input method to use for audio.")));
	qliDevice = label(qgbInterfaces, "qliDevice", tr("Device"));
	qcbDevice = combo(qgbInterfaces, "qcbDevice", tr("Input device for audio"), tr("Audio input device"));
	qcbDevice->setWhatsThis(tr("<b>This is the input device to use for audio.</b>"));
	qcbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
	qcbDevice->setMinimumContentsLength(16);
	qcbExclusive = check(qgbInterfaces, "qcbExclusive", tr("Exclusive"), tr("Exclusive mode"));
	qcbExclusive->setWhatsThis(tr("<b>This opens the device in exclusive mode.</b><br />No other application will be "
	                              "able to use the device."));
	qlInputHelp = label(qgbInterfaces, "qlInputHelp", QString());
	qlInputHelp->setWordWrap(true);
	qliSystem->setBuddy(qcbSystem);
	qliDevice->setBuddy(qcbDevice);
	auto *interfaces = new QGridLayout(qgbInterfaces);
	interfaces->addWidget(qliSystem, 0, 0);
	interfaces->addWidget(qcbSystem, 0, 1);
	interfaces->addWidget(qliDevice, 0, 2);
	interfaces->addWidget(qcbDevice, 0, 3);
	interfaces->addWidget(qcbExclusive, 0, 4);
	interfaces->addWidget(qlInputHelp, 1, 0, 1, 5);
	interfaces->setColumnStretch(1, 1);
	interfaces->setColumnStretch(3, 2);

	// Transmission.
	qgbTransmission = new QGroupBox(tr("Transmission"), this);
	qgbTransmission->setObjectName(QStringLiteral("qgbTransmission"));
	qliTransmit = label(qgbTransmission, "qliTransmit", tr("&Transmit"));
	qcbTransmit = combo(qgbTransmission, "qcbTransmit", tr("When to transmit your speech"), tr("Transmission mode"));
	qcbTransmit->setWhatsThis(
	    tr("<b>This sets when speech should be transmitted.</b><br /><i>Continuous</i> - All the time<br /><i>Voice "
	       "Activity</i> - When you are speaking clearly.<br /><i>Push To Talk</i> - When you hold down the hotkey "
	       "set under <i>Shortcuts</i>."));
	qliTransmit->setBuddy(qcbTransmit);
	// The stacked pages are added as PTT, VAD, Continuous. They are switched with
	// setCurrentWidget, so this order need not match the transmit list.
	qswTransmit = new QStackedWidget(qgbTransmission);
	qswTransmit->setObjectName(QStringLiteral("qswTransmit"));

	// Made without a parent; addWidget on qswTransmit later takes ownership, as it does for the
	// other two pages.
	qwPTT = new QWidget();
	qwPTT->setObjectName(QStringLiteral("qwPTT"));
	qliDoublePush = label(qwPTT, "qliDoublePush", tr("DoublePush Time"));
	qsDoublePush = slider(qwPTT, "qsDoublePush", 0, 1000, 10, 100,
	                      tr("If you press the PTT key twice in this time it will get locked."),
	                      tr("Push to talk lock threshold"));
	qsDoublePush->setWhatsThis(tr("<b>DoublePush Time</b><br />If you press the push-to-talk key twice during the "
	                              "configured interval of time it will be locked. The key stays locked until you "
	                              "press it again, or until the interval passes without a second press."));
	qlDoublePush = label(qwPTT, "qlDoublePush", QString());
	qlDoublePush->setMinimumWidth(40);
	qliPTTHold = label(qwPTT, "qliPTTHold", tr("Hold Time"));
	qsPTTHold =
	    slider(qwPTT, "qsPTTHold", 0, 5000, 10, 100, tr("Time the microphone stays open after the PTT key is released"),
	           tr("Push to talk hold threshold"));
	qlPTTHold = label(qwPTT, "qlPTTHold", QString());
	qlPTTHold->setMinimumWidth(40);
	qcbPushWindow = check(qwPTT, "qcbPushWindow", tr("Display push to talk window"));
	qliDoublePush->setBuddy(qsDoublePush);
	qliPTTHold->setBuddy(qsPTTHold);
	auto *ptt = new QGridLayout(qwPTT);
	ptt->setContentsMargins(0, 0, 0, 0);
	ptt->addWidget(qliDoublePush, 0, 0);
	ptt->addWidget(qsDoublePush, 0, 1);
	ptt->addWidget(qlDoublePush, 0, 2);
	ptt->addWidget(qliPTTHold, 1, 0);
	ptt->addWidget(qsPTTHold, 1, 1);
	ptt->addWidget(qlPTTHold, 1, 2);
	ptt->addWidget(qcbPushWindow, 2, 0, 1, 3);
	ptt->setRowStretch(3, 1);

	qwVAD = new QWidget();
	qwVAD->setObjectName(QStringLiteral("qwVAD"));
	qrbAmplitude = radio(qwVAD, "qrbAmplitude", tr("Amplitude"));
	qrbAmplitude->setToolTip(tr("Use Amplitude based speech detection"));
	qrbSNR = radio(qwVAD, "qrbSNR", tr("Signal to Noise"));
	qrbSNR->setToolTip(tr("Use SNR based speech detection"));
	qliTransmitHold = label(qwVAD, "qliTransmitHold", tr("Voice &Hold"));
	// Counts 10 ms steps: 20 to 250 shows as 0.20 s to 2.50 s in on_qsTransmitHold_valueChanged.
	qsTransmitHold = slider(qwVAD, "qsTransmitHold", 20, 250, 1, 10, tr("How long to keep transmitting after silence"),
	                        tr("Voice hold time"));
	qsTransmitHold->setWhatsThis(tr("<b>This selects how long after a perceived stop in speech transmission should "
	                                "continue.</b><br />Set this higher if your voice breaks up when you speak (seen "
	                                "by a rapidly blinking voice icon next to your name)."));
	qlTransmitHold = label(qwVAD, "qlTransmitHold", QString());
	qlTransmitHold->setMinimumWidth(40);
	abSpeech = new AudioBar(qwVAD);
	abSpeech->setObjectName(QStringLiteral("abSpeech"));
	abSpeech->setMaximumHeight(10);
	abSpeech->setMinimumHeight(10);
	abSpeech->setToolTip(tr("Current speech detection chance"));
	abSpeech->setAccessibleName(tr("Current speech detection chance"));
	abSpeech->setWhatsThis(tr("<b>This shows the current speech detection settings.</b><br />You can change the "
	                          "settings from the Settings dialog or from the Audio Wizard."));
	qliTransmitMin = label(qwVAD, "qliTransmitMin", tr("Silence Below"));
	// Both thresholds use the 1 to 32767 level scale of the speech bar, so on_Tick_timeout hands
	// slider values to it unchanged.
	qsTransmitMin = slider(qwVAD, "qsTransmitMin", 1, 32767, 100, 1000, tr("Signal values below this count as silence"),
	                       tr("Silence below threshold"));
	qliTransmitMax = label(qwVAD, "qliTransmitMax", tr("Speech Above"));
	qsTransmitMax = slider(qwVAD, "qsTransmitMax", 1, 32767, 100, 1000, tr("Signal values above this count as voice"),
	                       tr("Speech above threshold"));
	qliTransmitHold->setBuddy(qsTransmitHold);
	qliTransmitMin->setBuddy(qsTransmitMin);
	qliTransmitMax->setBuddy(qsTransmitMax);
	auto *vad = new QGridLayout(qwVAD);
	vad->setContentsMargins(0, 0, 0, 0);
	auto *modes = new QHBoxLayout();
	modes->addWidget(qrbAmplitude);
	modes->addWidget(qrbSNR);
	modes->addStretch(1);
	vad->addLayout(modes, 0, 0, 1, 3);
	vad->addWidget(qliTransmitHold, 1, 0);
	vad->addWidget(qsTransmitHold, 1, 1);
	vad->addWidget(qlTransmitHold, 1, 2);
	vad->addWidget(abSpeech, 2, 1);
	vad->addWidget(qliTransmitMin, 3, 0);
	vad->addWidget(qsTransmitMin, 3, 1);
	vad->addWidget(qliTransmitMax, 4, 0);
	vad->addWidget(qsTransmitMax, 4, 1);

	qwContinuous = new QWidget();
	qwContinuous->setObjectName(QStringLiteral("qwContinuous"));
	qswTransmit->addWidget(qwPTT);
	qswTransmit->addWidget(qwVAD);
	qswTransmit->addWidget(qwContinuous);

	auto *transmission = new QGridLayout(qgbTransmission);
	transmission->addWidget(qliTransmit, 0, 0);
	transmission->addWidget(qcbTransmit, 0, 1);
	transmission->addWidget(qswTransmit, 1, 0, 1, 3);
	transmission->setColumnStretch(2, 1);

	// Compression.
	qgbCompression = new QGroupBox(tr("Compression"), this);
	qgbCompression->setObjectName(QStringLiteral("qgbCompression"));
	qliQuality = label(qgbCompression, "qliQuality", tr("&Quality"));
	// Bits per second; the default 32000 shows as 32.0 kb/s.
	qsQuality = slider(qgbCompression, "qsQuality", 8000, 192000, 1000, 5000,
	                   tr("Quality of compression (peak bandwidth)"), tr("Audio compression quality"));
	qsQuality->setValue(32000);
	qsQuality->setWhatsThis(Drenot::brand(tr("<b>This sets the quality of compression.</b><br />This determines how "
	                                         "much bandwidth Palvor is allowed to use for outgoing audio.")));
	qlQuality = label(qgbCompression, "qlQuality", QString());
	qlQuality->setMinimumWidth(30);
	qliFrames = label(qgbCompression, "qliFrames", tr("Audio per packet"));
	// Positions 1 to 4 mean 10, 20, 40 and 60 ms of audio per packet, as on_qsFrames_valueChanged
	// shows them.
	qsFrames = slider(qgbCompression, "qsFrames", 1, 4, 1, 2, tr("How many audio frames to send per packet"),
	                  tr("Audio per packet"));
	qsFrames->setWhatsThis(tr("<b>This selects how many audio frames should be put in one packet.</b><br />Increasing "
	                          "this will increase the latency of your voice, but will also reduce bandwidth "
	                          "requirements."));
	qlFrames = label(qgbCompression, "qlFrames", QString());
	qlFrames->setMinimumWidth(40);
	qcbAllowLowDelay = check(qgbCompression, "qcbAllowLowDelay", tr("Allow low delay mode"));
	qcbAllowLowDelay->setWhatsThis(tr("Allows the encoder to use its low-delay mode at high bitrates, which lowers "
	                                  "latency at the cost of a little quality."));
	qlBitrate = label(qgbCompression, "qlBitrate", QString());
	qlBitrate->setToolTip(tr("Maximum bandwidth used for sending audio"));
	qlBitrate->setWhatsThis(
	    Drenot::brand(tr("<b>This shows peak outgoing bandwidth used.</b><br />This shows the peak amount of bandwidth "
	                     "sent out from your machine. Audio bitrate is the maximum bitrate (as we use VBR) for the "
	                     "audio data alone. Position is the bitrate used for positional information. Overhead is our "
	                     "framing and the IP packet headers (IP and UDP is 75% of this overhead).")));
	qliQuality->setBuddy(qsQuality);
	qliFrames->setBuddy(qsFrames);
	auto *compression = new QGridLayout(qgbCompression);
	compression->addWidget(qliQuality, 0, 0);
	compression->addWidget(qsQuality, 0, 1);
	compression->addWidget(qlQuality, 0, 2);
	compression->addWidget(qliFrames, 1, 0);
	compression->addWidget(qsFrames, 1, 1);
	compression->addWidget(qlFrames, 1, 2);
	compression->addWidget(qcbAllowLowDelay, 2, 0, 1, 3);
	compression->addWidget(qlBitrate, 3, 0, 1, 3);

	// Audio processing.
	qgbAudio = new QGroupBox(tr("Audio Processing"), this);
	qgbAudio->setObjectName(QStringLiteral("qgbAudio"));
	qliAmp = label(qgbAudio, "qliAmp", tr("Max. Amplification"));
	// The slider position is 20000 minus the stored loudness, and the label shows 20000 / (20000 -
	// position), so 0 reads 1.00 and 19500 reads 40.00. The maximum of 19500 keeps that divisor
	// positive.
	qsAmp = slider(qgbAudio, "qsAmp", 0, 19500, 500, 2000, tr("Maximum amplification of input sound"),
	               tr("Maximum amplification"));
	qsAmp->setWhatsThis(
	    Drenot::brand(tr("<b>Maximum amplification of input.</b><br />Palvor normalizes the input volume before "
	                     "compressing, and this sets how much it's allowed to amplify.<br />The actual level is "
	                     "continually updated based on your current speech pattern, but it will never go above the "
	                     "level specified here.<br />If the <i>Microphone loudness</i> level of the audio statistics "
	                     "hover around 100%, you probably want to set this to 2.0 or so, but if, like most people, "
	                     "you are unable to reach 100%, set this to something much higher.<br />Ideally, set it so "
	                     "<i>Microphone Loudness * Amplification Factor >= 100</i>, even when you're speaking really "
	                     "soft.<br /><br />Note that there is no harm in setting this to maximum, but Palvor will "
	                     "start picking up other conversations if you leave it to auto-tune to that level.")));
	qlAmp = label(qgbAudio, "qlAmp", QString());
	qlAmp->setMinimumWidth(30);
	qliEcho = label(qgbAudio, "qliEcho", tr("Echo Cancellation"));
	qcbEcho = combo(qgbAudio, "qcbEcho", QString(), tr("Echo cancellation mode"));
	qliAmp->setBuddy(qsAmp);
	qliEcho->setBuddy(qcbEcho);
	groupBox = new QGroupBox(tr("Noise suppression"), qgbAudio);
	groupBox->setObjectName(QStringLiteral("groupBox"));
	qrbNoiseSupDeactivated = radio(groupBox, "qrbNoiseSupDeactivated", tr("Disabled"));
	qrbNoiseSupSpeex = radio(groupBox, "qrbNoiseSupSpeex", tr("Speex"));
	qrbNoiseSupHushvane = radio(groupBox, "qrbNoiseSupHushvane", tr("RNNoise"));
	qrbNoiseSupBoth = radio(groupBox, "qrbNoiseSupBoth", tr("Both"));
	auto *noise = new QHBoxLayout(groupBox);
	for (QRadioButton *each : {qrbNoiseSupDeactivated, qrbNoiseSupSpeex, qrbNoiseSupHushvane, qrbNoiseSupBoth}) {
		noise->addWidget(each);
	}
	noise->addStretch(1);
	qlSpeexNoiseSup = label(qgbAudio, "qlSpeexNoiseSup", tr("Speex suppression strength"));
	// Starts at kSpeexStrengthOff, the position meaning off; the positions above it are the
	// strengths in dB.
	qsSpeexNoiseSupStrength =
	    slider(qgbAudio, "qsSpeexNoiseSupStrength", kSpeexStrengthOff, 60, 1, 5,
	           tr("This controls the amount by which Speex will suppress noise."), tr("Noise suppression strength"));
	qsSpeexNoiseSupStrength->setWhatsThis(
	    tr("<b>This sets the amount of noise suppression to apply.</b><br />The higher this value, the more "
	       "aggressively stationary noise will be suppressed."));
	qlSpeexNoiseSupStrength = label(qgbAudio, "qlSpeexNoiseSupStrength", QString());
	qlSpeexNoiseSupStrength->setMinimumWidth(30);
	qlSpeexNoiseSup->setBuddy(qsSpeexNoiseSupStrength);
	auto *audio = new QGridLayout(qgbAudio);
	audio->addWidget(qliAmp, 0, 0);
	audio->addWidget(qsAmp, 0, 1);
	audio->addWidget(qlAmp, 0, 2);
	audio->addWidget(qliEcho, 1, 0);
	audio->addWidget(qcbEcho, 1, 1, 1, 2);
	audio->addWidget(groupBox, 2, 0, 1, 3);
	audio->addWidget(qlSpeexNoiseSup, 3, 0);
	audio->addWidget(qsSpeexNoiseSupStrength, 3, 1);
	audio->addWidget(qlSpeexNoiseSupStrength, 3, 2);

	// Misc.
	qgbMisc = new QGroupBox(tr("Misc"), this);
	qgbMisc->setObjectName(QStringLiteral("qgbMisc"));
	qlAudioCue = label(qgbMisc, "qlAudioCue", tr("Audio cue when using..."));
	qcbEnableCuePTT = check(qgbMisc, "qcbEnableCuePTT", tr("Push To Talk"));
	qcbEnableCueVAD = check(qgbMisc, "qcbEnableCueVAD", tr("Voice Activity"));
	qlPushClickOn = label(qgbMisc, "qlPushClickOn", tr("On"));
	qlePushClickPathOn = path(qgbMisc, "qlePushClickPathOn", tr("Gets played when starting to transmit"));
	qpbPushClickBrowseOn = button(qgbMisc, "qpbPushClickBrowseOn", tr("&Browse..."));
	qpbPushClickPreview = button(qgbMisc, "qpbPushClickPreview", tr("&Preview"));
	qlPushClickOff = label(qgbMisc, "qlPushClickOff", tr("Off"));
	qlePushClickPathOff = path(qgbMisc, "qlePushClickPathOff", tr("Gets played when stopping to transmit"));
	qpbPushClickBrowseOff = button(qgbMisc, "qpbPushClickBrowseOff", tr("B&rowse..."));
	qpbPushClickReset = button(qgbMisc, "qpbPushClickReset", tr("R&eset"));
	qcbMuteCue = check(qgbMisc, "qcbMuteCue", tr("Mute cue"));
	qleMuteCuePath = path(qgbMisc, "qleMuteCuePath", tr("Gets played when you are trying to speak while being muted"));
	qpbMuteCueBrowse = button(qgbMisc, "qpbMuteCueBrowse", tr("Br&owse..."));
	qpbMuteCuePreview = button(qgbMisc, "qpbMuteCuePreview", tr("Pre&view"));
	qliIdle = label(qgbMisc, "qliIdle", tr("Idle action"));
	qlIdle2 = label(qgbMisc, "qlIdle2", tr("after"));
	qsbIdle = new QSpinBox(qgbMisc);
	qsbIdle->setObjectName(QStringLiteral("qsbIdle"));
	// Minutes; save stores seconds, the value times 60.
	qsbIdle->setRange(1, 5000);
	qsbIdle->setValue(5);
	qsbIdle->setAccessibleName(tr("Idle action time threshold (in minutes)"));
	qsbIdle->setToolTip(tr("How long to remain idle before the idle action is performed."));
	qlIdle = label(qgbMisc, "qlIdle", tr("minutes do"));
	qcbIdleAction = combo(qgbMisc, "qcbIdleAction", tr("What to do when idle"), tr("Idle action"));
	// Order matters: save casts the index to IdleAction, and index 0 disables the idle controls.
	qcbIdleAction->addItems({tr("nothing"), tr("deafen"), tr("mute")});
	qcbUndoIdleAction = check(qgbMisc, "qcbUndoIdleAction", tr("Undo Idle action upon activity"));
	qliIdle->setBuddy(qsbIdle);
	qlPushClickOn->setBuddy(qlePushClickPathOn);
	qlPushClickOff->setBuddy(qlePushClickPathOff);
	auto *misc = new QGridLayout(qgbMisc);
	auto *cues = new QHBoxLayout();
	cues->addWidget(qlAudioCue);
	cues->addWidget(qcbEnableCuePTT);
	cues->addWidget(qcbEnableCueVAD);
	cues->addStretch(1);
	misc->addLayout(cues, 0, 0, 1, 4);
	misc->addWidget(qlPushClickOn, 1, 0);
	misc->addWidget(qlePushClickPathOn, 1, 1);
	misc->addWidget(qpbPushClickBrowseOn, 1, 2);
	misc->addWidget(qpbPushClickPreview, 1, 3);
	misc->addWidget(qlPushClickOff, 2, 0);
	misc->addWidget(qlePushClickPathOff, 2, 1);
	misc->addWidget(qpbPushClickBrowseOff, 2, 2);
	misc->addWidget(qpbPushClickReset, 2, 3);
	misc->addWidget(qcbMuteCue, 3, 0);
	misc->addWidget(qleMuteCuePath, 3, 1);
	misc->addWidget(qpbMuteCueBrowse, 3, 2);
	misc->addWidget(qpbMuteCuePreview, 3, 3);
	auto *idle = new QHBoxLayout();
	idle->addWidget(qliIdle);
	idle->addWidget(qlIdle2);
	idle->addWidget(qsbIdle);
	idle->addWidget(qlIdle);
	idle->addWidget(qcbIdleAction);
	idle->addStretch(1);
	misc->addLayout(idle, 4, 0, 1, 4);
	misc->addWidget(qcbUndoIdleAction, 5, 0, 1, 4);
	misc->setColumnStretch(1, 1);

	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qgbInterfaces);
	layout->addWidget(qgbTransmission);
	layout->addWidget(qgbCompression);
	layout->addWidget(qgbAudio);
	layout->addWidget(qgbMisc);
	layout->addStretch(1);

	// The tab order runs through this list pair by pair, each widget after the one before it.
	QWidget *order[] = {qcbSystem,
	                    qcbDevice,
	                    qcbExclusive,
	                    qcbTransmit,
	                    qrbAmplitude,
	                    qrbSNR,
	                    qsTransmitHold,
	                    qsTransmitMin,
	                    qsTransmitMax,
	                    qsQuality,
	                    qsDoublePush,
	                    qsPTTHold,
	                    qcbPushWindow,
	                    qsFrames,
	                    qcbAllowLowDelay,
	                    qsAmp,
	                    qcbEcho,
	                    qrbNoiseSupDeactivated,
	                    qrbNoiseSupSpeex,
	                    qrbNoiseSupHushvane,
	                    qrbNoiseSupBoth,
	                    qsSpeexNoiseSupStrength,
	                    qcbEnableCuePTT,
	                    qcbEnableCueVAD,
	                    qlePushClickPathOn,
	                    qpbPushClickBrowseOn,
	                    qpbPushClickPreview,
	                    qlePushClickPathOff,
	                    qpbPushClickBrowseOff,
	                    qpbPushClickReset,
	                    qcbMuteCue,
	                    qleMuteCuePath,
	                    qpbMuteCueBrowse,
	                    qpbMuteCuePreview,
	                    qcbIdleAction,
	                    qsbIdle,
	                    qcbUndoIdleAction};
	for (std::size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i) {
		setTabOrder(order[i - 1], order[i]);
	}
}

QString AudioInputDialog::title() const {
	return tr("Audio Input");
}

const QString &AudioInputDialog::getName() const {
	return name;
}

QIcon AudioInputDialog::icon() const {
	return QIcon(QStringLiteral("skin:config_audio_input.png"));
}

// Runs the 20 ms tick for the speech bar only while the page is visible. It also refills the echo
// modes, so that an output system chosen meanwhile on the output page is counted.
void AudioInputDialog::showEvent(QShowEvent *event) {
	ConfigWidget::showEvent(event);
	tickTimer->start(20);
	refreshEchoCancelOptions();
}

// Stops the tick so a hidden page does no painting work.
void AudioInputDialog::hideEvent(QHideEvent *event) {
	tickTimer->stop();
	ConfigWidget::hideEvent(event);
}

// Clamps a stored value into the slider's range before loading, so an out-of-range setting lands
// on the nearest end.
void AudioInputDialog::loadInRange(QAbstractSlider *slider, int value) {
	loadSlider(slider, std::clamp(value, slider->minimum(), slider->maximum()));
}

// Several stored units differ from the slider units; each is converted here and converted back in
// save.
void AudioInputDialog::load(const Settings &record) {
	// Selects the backend currently in use when it is listed, otherwise keeps the current
	// selection; an empty list gives -1 and no system is loaded.
	int system = qcbSystem->findText(AudioInputRegistrar::current);
	if (system < 0) {
		system = qcbSystem->currentIndex();
	}
	if (system >= 0) {
		loadComboBox(qcbSystem, system);
	}
	// Checked after the system is set, because the check asks that system's registrar.
	verifyMicrophonePermission();

	loadCheckBox(qcbExclusive, record.exclusive_input);
	qlePushClickPathOn->setText(record.transmit_cue_start);
	qlePushClickPathOff->setText(record.transmit_cue_stop);
	qleMuteCuePath->setText(record.mute_cue);
	// Kept in the copy rather than in a control, and save does not touch it, so the loaded value
	// carries through.
	settings.mute_cue_popup_shown = record.mute_cue_popup_shown;

	loadComboBox(qcbTransmit, static_cast< int >(record.transmit_mode));
	loadInRange(qsTransmitHold, record.voice_hold);
	// Stored as a fraction of full scale; AudioLevels::fromFraction turns it into a slider level,
	// the reverse of the division in save.
	loadInRange(qsTransmitMin, AudioLevels::fromFraction(record.vad_min));
	loadInRange(qsTransmitMax, AudioLevels::fromFraction(record.vad_max));
	// Stored frames of 1 load as position 1, otherwise frames / 2 + 1: 2 gives 2, 4 gives 3, 6
	// gives 4. save maps back with position * 2 - 2.
	loadInRange(qsFrames, record.frames_per_packet == 1 ? 1 : record.frames_per_packet / 2 + 1);
	// The stored delay is the slider's milliseconds times 1000; adding 0.5 before truncating
	// rounds, so 250000 loads as 250.
	loadInRange(qsDoublePush, static_cast< int >(static_cast< float >(record.double_push_delay) / 1000.0f + 0.5f));
	loadInRange(qsPTTHold, static_cast< int >(static_cast< quint32 >(record.ptt_hold)));
	// Any mode other than SignalToNoise loads as Amplitude.
	if (record.vad_mode == Settings::VadMode::SignalToNoise) {
		qrbSNR->setChecked(true);
	} else {
		qrbAmplitude->setChecked(true);
	}
	loadCheckBox(qcbPushWindow, record.display_ptt_window);
	loadCheckBox(qcbEnableCuePTT, record.transmit_cue_when_ptt);
	loadCheckBox(qcbEnableCueVAD, record.transmit_cue_when_vad);
	// Called after both cue boxes are loaded, because the cue controls depend on either of them
	// being ticked.
	enableTransmitCueControls();
	loadCheckBox(qcbMuteCue, record.play_mute_cue);
	loadInRange(qsQuality, record.audio_quality);
	loadCheckBox(qcbAllowLowDelay, record.allow_low_delay_mode);
	// A stored strength of 0 is "off", which has its own position below the strengths.
	loadInRange(qsSpeexNoiseSupStrength,
	            record.speex_noise_cancel_strength == 0 ? kSpeexStrengthOff : -record.speex_noise_cancel_strength);

	using Noise = Settings::NoiseCancelMode;
	switch (record.noise_cancel_mode) {
	case Noise::Off:
		loadCheckBox(qrbNoiseSupDeactivated, true);
		break;
	case Noise::Speex:
		loadCheckBox(qrbNoiseSupSpeex, true);
		break;
	case Noise::RNN:
		loadCheckBox(qrbNoiseSupHushvane, true);
		break;
	case Noise::Both:
		loadCheckBox(qrbNoiseSupBoth, true);
		break;
	}
	// Example: a loudness of 10000 gives position 10000, shown as the factor 2.00.
	loadInRange(qsAmp, 20000 - record.loudness);
	// Stored seconds become minutes, truncated: 330 s shows as 5.
	qsbIdle->setValue(static_cast< int >(record.idle_time / 60));
	loadComboBox(qcbIdleAction, static_cast< int >(record.idle_action));
	loadCheckBox(qcbUndoIdleAction, record.undo_idle_action_upon_activity);

	// Runs last, once the system is selected, so the echo list matches that backend.
	refreshEchoCancelOptions();
}

void AudioInputDialog::save() const {
	settings.audio_quality = qsQuality->value();
	settings.allow_low_delay_mode = qcbAllowLowDelay->isChecked();
	const int strength = qsSpeexNoiseSupStrength->value();
	// Positions at or below kSpeexStrengthOff save as 0 (off); above it the position is stored
	// negated, so 30 saves as -30, which load negates back.
	settings.speex_noise_cancel_strength = strength <= kSpeexStrengthOff ? 0 : -strength;

	using Noise = Settings::NoiseCancelMode;
	// Speex is the fallback whenever none of the other three radio buttons is checked.
	if (qrbNoiseSupDeactivated->isChecked()) {
		settings.noise_cancel_mode = Noise::Off;
	} else if (qrbNoiseSupBoth->isChecked()) {
		settings.noise_cancel_mode = Noise::Both;
	} else if (qrbNoiseSupHushvane->isChecked()) {
		settings.noise_cancel_mode = Noise::RNN;
	} else {
		settings.noise_cancel_mode = Noise::Speex;
	}

	settings.loudness = 20000 - qsAmp->value();
	settings.voice_hold = qsTransmitHold->value();
	// Each threshold is stored as its level divided by AudioLevels::kFullScale.
	settings.vad_min = static_cast< float >(qsTransmitMin->value()) / static_cast< float >(AudioLevels::kFullScale);
	settings.vad_max = static_cast< float >(qsTransmitMax->value()) / static_cast< float >(AudioLevels::kFullScale);
	settings.vad_mode = qrbSNR->isChecked() ? Settings::VadMode::SignalToNoise : Settings::VadMode::Amplitude;
	// Position 1 saves 1 frame and position 3 saves 4.
	settings.frames_per_packet = qsFrames->value() == 1 ? 1 : qsFrames->value() * 2 - 2;
	// 200 ms on the slider saves as 200000.
	settings.double_push_delay = static_cast< quint64 >(static_cast< quint32 >(qsDoublePush->value()) * 1000u);
	settings.ptt_hold = static_cast< quint64 >(static_cast< qint64 >(qsPTTHold->value()));

	// A transmit mode chosen elsewhere while the dialog was open stays, unless one was chosen here.
	const auto transmit = static_cast< Settings::AudioTransmit >(qcbTransmit->currentIndex());
	// The baseline then moves to the saved mode, so a later save writes the mode again only if
	// another one is picked.
	if (transmit != m_transmitBaseline) {
		settings.transmit_mode = transmit;
		m_transmitBaseline = transmit;
	}

	// Minutes back to seconds: 5 saves as 300.
	settings.idle_time = static_cast< quint32 >(qsbIdle->value() * 60);
	settings.idle_action = static_cast< Settings::IdleAction >(qcbIdleAction->currentIndex());
	settings.undo_idle_action_upon_activity = qcbUndoIdleAction->isChecked();
	settings.display_ptt_window = qcbPushWindow->isChecked();
	settings.transmit_cue_when_ptt = qcbEnableCuePTT->isChecked();
	settings.transmit_cue_when_vad = qcbEnableCueVAD->isChecked();
	settings.transmit_cue_start = qlePushClickPathOn->text();
	settings.transmit_cue_stop = qlePushClickPathOff->text();
	settings.play_mute_cue = qcbMuteCue->isChecked();
	settings.mute_cue = qleMuteCuePath->text();
	settings.input_system = qcbSystem->currentText();
	// The echo items hold their EchoCancelMode as an int, set in refreshEchoCancelOptions.
	settings.echo_cancel_mode = static_cast< EchoCancelMode >(qcbEcho->currentData().toInt());
	settings.exclusive_input = qcbExclusive->isChecked();

	// A device is stored only while one is selected and the current system has a registrar; the
	// registrar decides how the choice is kept in settings.
	if (AudioInputRegistrar::registry && qcbDevice->currentIndex() >= 0) {
		if (AudioInputRegistrar *registrar = inputRegistrar(qcbSystem->currentText())) {
			registrar->storeDeviceChoice(qcbDevice->currentData(), settings);
		}
	}
}

// Refills the device list for the newly chosen backend and selects the item whose value equals the
// backend's current device; with several matches the last one wins. With no match the first item
// added stays selected, since QComboBox selects the first item added to an empty box.
void AudioInputDialog::on_qcbSystem_currentIndexChanged(int) {
	qcbDevice->clear();
	if (AudioInputRegistrar::registry) {
		if (AudioInputRegistrar *registrar = inputRegistrar(qcbSystem->currentText())) {
			const QVariant current = registrar->currentDevice();
			for (const AudioDeviceChoice &choice : registrar->deviceChoices()) {
				qcbDevice->addItem(choice.display, choice.value);
				const int index = qcbDevice->count() - 1;
				// The tooltip holds the full name, which the elided list may cut, HTML-escaped so
				// that a device name is not read as markup.
				qcbDevice->setItemData(index, choice.display.toHtmlEscaped(), Qt::ToolTipRole);
				if (choice.value == current) {
					qcbDevice->setCurrentIndex(index);
				}
			}
			refreshEchoCancelOptions();
			qcbExclusive->setEnabled(registrar->supportsExclusive());
		}
	}
	// An empty list is disabled; verifyMicrophonePermission runs next and sets the enabled state
	// again.
	qcbDevice->setEnabled(qcbDevice->count() > 0);
	verifyMicrophonePermission();
}

// Rebuilds the echo list. Item 0 is always Disabled, followed by each mode the input backend lists
// that it supports together with the output system. The output system comes from the open output
// page when there is one, so an unsaved choice there counts; otherwise it comes from the saved
// settings.
void AudioInputDialog::refreshEchoCancelOptions() {
	AudioInputRegistrar *registrar = inputRegistrar(qcbSystem->currentText());

	QString outputSystem = settings.output_system;
	if (auto *outputPage = qobject_cast< AudioOutputDialog * >(ConfigDialog::pageByName(AudioOutputDialog::name))) {
		outputSystem = outputPage->chosenSystem();
	}

	qcbEcho->clear();
	qcbEcho->setToolTip(tr("If enabled this tries to cancel out echo from the audio stream."));
	qcbEcho->addItem(tr("Disabled"), static_cast< int >(EchoCancelMode::Disabled));
	qcbEcho->setItemData(0, tr("Disable echo cancellation."), Qt::ToolTipRole);

	int offered = 0;
	if (registrar) {
		for (const EchoCancelMode mode : qAsConst(registrar->echoOptions)) {
			if (!registrar->supportsEchoCancel(mode, outputSystem)) {
				continue;
			}
			// echoCancelOptions is indexed by the mode's enum value.
			const EchoCancelOption &option = echoCancelOptions().at(static_cast< std::size_t >(mode));
			qcbEcho->addItem(option.name, static_cast< int >(mode));
			qcbEcho->setItemData(qcbEcho->count() - 1, option.description, Qt::ToolTipRole);
			// The saved mode is selected again while it is still offered; otherwise the Disabled
			// item added first stays current.
			if (mode == settings.echo_cancel_mode) {
				qcbEcho->setCurrentIndex(qcbEcho->count() - 1);
			}
			++offered;
		}
	}
	// With no mode offered, the list is locked on Disabled and the tooltip names both systems,
	// using the combo text when no registrar matched.
	if (offered > 0) {
		qcbEcho->setEnabled(true);
	} else {
		qcbEcho->setCurrentIndex(0);
		qcbEcho->setEnabled(false);
		qcbEcho->setToolTip(
		    tr("Echo cancellation is not supported for the interface combination \"%1\" (in) and \"%2\" (out).")
		        .arg(registrar ? registrar->name : qcbSystem->currentText(), outputSystem));
	}
}

// When the backend reports microphone access denied, the device list is disabled, and for WASAPI
// only the help text is shown. Otherwise the list is enabled and the help is hidden and cleared.
void AudioInputDialog::verifyMicrophonePermission() {
	if (!AudioInputRegistrar::registry) {
		return;
	}
	AudioInputRegistrar *registrar = inputRegistrar(qcbSystem->currentText());
	if (registrar && registrar->microphoneAccessDenied()) {
		qcbDevice->setEnabled(false);
		if (registrar->name == QLatin1String("WASAPI")) {
			qlInputHelp->setVisible(true);
			qlInputHelp->setText(Drenot::brand(
			    tr("Access to the microphone was denied. Please check that your operating system's microphone "
			       "settings allow Palvor to use the microphone.")));
		}
	} else {
		qcbDevice->setEnabled(true);
		qlInputHelp->setVisible(false);
		qlInputHelp->setText(QString());
	}
}

// Estimates the peak outgoing bandwidth from quality and frames per packet. Example: quality 32000
// at position 2 over UDP with positional data off gives overhead (800 * 37) / 2 = 14800,
// positional 0 and a total of 46800, shown as 46.8 kbit/s. Over TCP the overhead is (29600 + 9600)
// / 2 = 19600.
void AudioInputDialog::updateBitrate() {
	if (!qsQuality || !qsFrames || !qlBitrate) {
		return;
	}
	const int quality = qsQuality->value();
	const int position = qsFrames->value();

	const Settings &live = g_globalState ? g_globalState->settings : settings;
	// TCP framing is assumed when a proxy is set or TCP is forced; it adds 9600 bit/s before the
	// division by the packet count.
	const bool tcp = live.proxy_type != Settings::ProxyType::None || live.restrict_to_tcp;
	const int overhead = (800 * (position + 35) + (tcp ? 9600 : 0)) / position;
	const int positional = (live.transmit_position ? 9600 : 0) / position;
	const int total = quality + overhead + positional;

	// The label turns red only while connected (a non-zero session id) and over the server's
	// maximum bandwidth.
	const bool tooMuch = g_globalState && g_globalState->sessionId != 0 && total > g_globalState->maxBandwidth;
	const QColor red(Qt::red);
	setForeground(qlBitrate, tooMuch ? &red : nullptr);

	// The arguments fill %1 to %4 in the order total, audio, overhead, position; the text lists
	// position before overhead, hence %4 before %3.
	const QString text = tr("%1 kbit/s (Audio %2, Position %4, Overhead %3)")
	                         .arg(total / 1000.0, 0, 'f', 1)
	                         .arg(quality / 1000.0, 0, 'f', 1)
	                         .arg(overhead / 1000.0, 0, 'f', 1)
	                         .arg(positional / 1000.0, 0, 'f', 1);
	qlBitrate->setText(text);
	qsQuality->setAccessibleDescription(text);
	qsFrames->setAccessibleDescription(text);
	qsQuality->setMinimum(8000);
}

// Plays a file at the live cue volume through the running audio output. Gives null when there is
// no global state or no output, and otherwise whatever playSample returns.
AudioOutputSample *AudioInputDialog::playCue(const QString &file) {
	const AudioOutputPtr output = g_globalState ? g_globalState->audioOutput : AudioOutputPtr();
	if (!output) {
		return nullptr;
	}
	return output->playSample(file, g_globalState->settings.cue_volume, false);
}

// Plays the start cue, then the stop cue once the start cue has finished; if the start cue cannot
// be played, the stop cue plays at once.
void AudioInputDialog::on_qpbPushClickPreview_clicked() {
	if (!g_globalState || !g_globalState->audioOutput) {
		return;
	}
	// The sample is deleted on this thread, after this returns to the event loop at the earliest.
	if (AudioOutputSample *start = playCue(qlePushClickPathOn->text())) {
		connect(start, &AudioOutputSample::playbackFinished, this, &AudioInputDialog::continuePlayback);
	} else {
		continuePlayback();
	}
}

void AudioInputDialog::continuePlayback() {
	playCue(qlePushClickPathOff->text());
}

void AudioInputDialog::on_qpbMuteCuePreview_clicked() {
	playCue(qleMuteCuePath->text());
}

// Puts back the built-in resource sounds for both cues.
void AudioInputDialog::on_qpbPushClickReset_clicked() {
	qlePushClickPathOn->setText(QStringLiteral(":/on.ogg"));
	qlePushClickPathOff->setText(QStringLiteral(":/off.ogg"));
}

// An empty result, as from a cancelled chooser, leaves the path as it was; the other two browse
// slots work the same way.
void AudioInputDialog::on_qpbPushClickBrowseOn_clicked() {
	const QString chosen = AudioOutputSample::chooseSoundFile(qlePushClickPathOn->text());
	if (!chosen.isEmpty()) {
		qlePushClickPathOn->setText(chosen);
	}
}

void AudioInputDialog::on_qpbPushClickBrowseOff_clicked() {
	const QString chosen = AudioOutputSample::chooseSoundFile(qlePushClickPathOff->text());
	if (!chosen.isEmpty()) {
		qlePushClickPathOff->setText(chosen);
	}
}

void AudioInputDialog::on_qpbMuteCueBrowse_clicked() {
	const QString chosen = AudioOutputSample::chooseSoundFile(qleMuteCuePath->text());
	if (!chosen.isEmpty()) {
		qleMuteCuePath->setText(chosen);
	}
}

// Keeps the path, browse and preview controls in step with the box, which the constructor set from
// the live setting.
void AudioInputDialog::on_qcbMuteCue_clicked(bool checked) {
	qleMuteCuePath->setEnabled(checked);
	qpbMuteCueBrowse->setEnabled(checked);
	qpbMuteCuePreview->setEnabled(checked);
	settings.mute_cue_popup_shown = true;
}

void AudioInputDialog::on_qcbEnableCuePTT_clicked() {
	enableTransmitCueControls();
}

void AudioInputDialog::on_qcbEnableCueVAD_clicked() {
	enableTransmitCueControls();
}

// The start and stop cue controls are enabled while either cue box is ticked.
void AudioInputDialog::enableTransmitCueControls() {
	const bool enabled = qcbEnableCuePTT->isChecked() || qcbEnableCueVAD->isChecked();
	for (QWidget *control : std::initializer_list< QWidget * >{qlPushClickOn, qlePushClickPathOn, qpbPushClickBrowseOn,
	                                                           qpbPushClickPreview, qlPushClickOff, qlePushClickPathOff,
	                                                           qpbPushClickBrowseOff, qpbPushClickReset}) {
		control->setEnabled(enabled);
	}
}

// The value counts 10 ms steps: 50 shows as 0.50 s.
void AudioInputDialog::on_qsTransmitHold_valueChanged(int value) {
	const QString seconds = QString::number(static_cast< float >(value * 10) / 1000.0f, 'f', 2);
	qlTransmitHold->setText(tr("%1 s").arg(seconds));
	setSemanticValue(qsTransmitHold, QStringLiteral("%1 %2").arg(seconds, tr("seconds")));
}

void AudioInputDialog::on_qsFrames_valueChanged(int value) {
	// Position 1 is 10 ms and the others are (position - 1) * 20: 2 gives 20, 3 gives 40, 4 gives
	// 60.
	const int milliseconds = value == 1 ? 10 : (value - 1) * 20;
	qlFrames->setText(tr("%1 ms").arg(milliseconds));
	updateBitrate();
	setSemanticValue(qsFrames, QStringLiteral("%1 %2").arg(milliseconds).arg(tr("milliseconds")));
}

void AudioInputDialog::on_qsQuality_valueChanged(int value) {
	const QString kilobits = QString::number(static_cast< float >(value) / 1000.0f, 'f', 1);
	qlQuality->setText(tr("%1 kb/s").arg(kilobits));
	updateBitrate();
	setSemanticValue(qsQuality, QStringLiteral("%1 %2").arg(kilobits, tr("kilobits per second")));
}

void AudioInputDialog::on_qsAmp_valueChanged(int value) {
	// The factor is 20000 / (20000 - value): 10000 shows 2.00 and 19500 shows 40.00.
	const QString factor = QString::number(20000.0f / static_cast< float >(20000 - value), 'f', 2);
	qlAmp->setText(tr("%1").arg(factor));
	setSemanticValue(qsAmp, factor);
}

// 0 shows Off; any other value is a number of milliseconds.
void AudioInputDialog::on_qsDoublePush_valueChanged(int value) {
	if (value == 0) {
		qlDoublePush->setText(tr("Off"));
		setSemanticValue(qsDoublePush, tr("Off"));
	} else {
		qlDoublePush->setText(tr("%1 ms").arg(value));
		setSemanticValue(qsDoublePush, QStringLiteral("%1 %2").arg(value).arg(tr("milliseconds")));
	}
}

void AudioInputDialog::on_qsPTTHold_valueChanged(int value) {
	if (value == 0) {
		qlPTTHold->setText(tr("Off"));
		setSemanticValue(qsPTTHold, tr("Off"));
	} else {
		qlPTTHold->setText(tr("%1 ms").arg(value));
		setSemanticValue(qsPTTHold, QStringLiteral("%1 %2").arg(value).arg(tr("milliseconds")));
	}
}

// Only the accessible text changes here; the speech bar reads both thresholds again on each tick.
void AudioInputDialog::on_qsTransmitMin_valueChanged() {
	setSemanticValuePercent(qsTransmitMin, QStringLiteral("%"));
}

void AudioInputDialog::on_qsTransmitMax_valueChanged() {
	setSemanticValuePercent(qsTransmitMax, QStringLiteral("%"));
}

// At or below the off position the label turns red and reads Off; above it, it shows minus the
// value in dB, so 30 reads -30 dB.
void AudioInputDialog::on_qsSpeexNoiseSupStrength_valueChanged(int value) {
	if (value <= kSpeexStrengthOff) {
		const QColor red(Qt::red);
		setForeground(qlSpeexNoiseSupStrength, &red);
		qlSpeexNoiseSupStrength->setText(tr("Off"));
		setSemanticValue(qsSpeexNoiseSupStrength, tr("Off"));
	} else {
		setForeground(qlSpeexNoiseSupStrength, nullptr);
		qlSpeexNoiseSupStrength->setText(tr("-%1 dB").arg(value));
		setSemanticValue(qsSpeexNoiseSupStrength, QStringLiteral("-%1 %2").arg(value).arg(tr("decibels")));
	}
}

// Indices follow the transmit list built in the constructor: 0 Continuous, 1 Voice Activity, 2
// Push To Talk.
void AudioInputDialog::on_qcbTransmit_currentIndexChanged(int index) {
	switch (index) {
	case 0:
		qswTransmit->setCurrentWidget(qwContinuous);
		break;
	case 1:
		qswTransmit->setCurrentWidget(qwVAD);
		break;
	case 2:
		qswTransmit->setCurrentWidget(qwPTT);
		break;
	default:
		break;
	}
}

// Index 0 is "nothing", which disables the time and undo controls.
void AudioInputDialog::on_qcbIdleAction_currentIndexChanged(int index) {
	const bool enabled = index != 0;
	qlIdle->setEnabled(enabled);
	qlIdle2->setEnabled(enabled);
	qsbIdle->setEnabled(enabled);
	qcbUndoIdleAction->setEnabled(enabled);
}

void AudioInputDialog::showSpeexStrength(bool shown) {
	qlSpeexNoiseSup->setVisible(shown);
	qsSpeexNoiseSupStrength->setVisible(shown);
	qlSpeexNoiseSupStrength->setVisible(shown);
}

// The strength row is shown while either Speex or Both is checked.
void AudioInputDialog::on_qrbNoiseSupSpeex_toggled(bool checked) {
	showSpeexStrength(checked);
}

void AudioInputDialog::on_qrbNoiseSupBoth_toggled(bool checked) {
	showSpeexStrength(checked);
}

// Feeds the speech bar: thresholds come from the sliders, and the value from
// AudioLevels::speechDetection, in SNR mode whenever Amplitude is not checked, using the input's
// speech probability and clean mic level. Does nothing without a running input that has a
// preprocessor.
void AudioInputDialog::on_Tick_timeout() {
	const AudioInputPtr input = g_globalState ? g_globalState->audioInput : AudioInputPtr();
	if (!input || !input->hasPreprocessor()) {
		return;
	}
	abSpeech->belowThreshold = qsTransmitMin->value();
	abSpeech->aboveThreshold = qsTransmitMax->value();
	abSpeech->value = AudioLevels::speechDetection(!qrbAmplitude->isChecked(), input->speechProbability.load(),
	                                               input->cleanMicLevel.load());
	abSpeech->update();
}

#include "moc_AudioInputDialog.cpp"
