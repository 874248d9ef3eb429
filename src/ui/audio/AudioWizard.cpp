/*
 * Runs an eight-page audio tuning dialog whose controls edit the shared live settings in place.
 * The constructor copies those settings into oldSettings, fills the widgets from them and switches
 * to muted local loopback; afterwards each slot writes its field and either publishes or calls
 * restartAudio, which stops and starts the engine. showPage sets mute and transmit mode per page,
 * and a 20 ms ticker drives the level bars, talk icon and positional scene. accept keeps the tuned
 * values but restores mute and deaf and ends loopback; reject copies oldSettings back around an
 * engine restart. While initializing is set, device slots store nothing.
 */
#include "ui/audio/AudioWizard.h"

#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioOutputSample.h"
#include "audio/AudioRegistrar.h"
#include "core/LogDispatch.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioLevels.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CompletablePage.h"
#include "ui/widgets/FocusFilters.h"
#include "ui/widgets/GlobalShortcutButtons.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsEllipseItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

/// The action index of push-to-talk in stored bindings.
constexpr int kPushToTalkIndex = 1;
/// The message types whose notifications the wizard sets.
constexpr int kLastConfigurableMessageType = 30;

/// The live settings. The audio threads hear a change once it is published: the controls that
/// tune the running engine publish at once, the others restart it (which publishes).
Settings &live() {
	// Returned by reference, so every caller changes the one shared settings object directly;
	// oldSettings is the only copy this class keeps.
	return g_globalState->settings;
}

// On a file that does not load as valid SVG the pixmap is still returned, fully transparent, so
// the talk icon shows blank instead of failing; 64 by 64 matches the fixed size of qlTalkIcon.
QPixmap talkPixmap(const QString &file) {
	QPixmap pixmap(64, 64);
	pixmap.fill(Qt::transparent);
	// Rendering only happens when the renderer parsed the file; the painter is scoped so it ends
	// before the pixmap is returned.
	QSvgRenderer renderer(file);
	if (renderer.isValid()) {
		QPainter painter(&pixmap);
		renderer.render(&painter, QRectF(0, 0, 64, 64));
	}
	return pixmap;
}

// Yields nullptr both when no registry exists and when the lookup for the name misses, so every
// caller must test the result.
AudioInputRegistrar *inputRegistrar(const QString &system) {
	return AudioInputRegistrar::registry ? AudioInputRegistrar::registry->value(system) : nullptr;
}

AudioOutputRegistrar *outputRegistrar(const QString &system) {
	return AudioOutputRegistrar::registry ? AudioOutputRegistrar::registry->value(system) : nullptr;
}

} // namespace

AudioWizard::AudioWizard(QWidget *parent, AudioWizardServices services)
    : QWizard(parent), m_services(std::move(services)) {
	// The settings as they are before anything here touches them: cancelling restores exactly these.
	oldSettings = live();

	// Set before any widget is filled: the device slots, on_qsVAD_valueChanged and playTestSample
	// all check it, so the setup below neither restarts devices nor overwrites the stored voice
	// thresholds.
	initializing = true;
	lastTalking = false;
	outputDelayUsed = false;
	// Cleared again only in accept and reject, the two ways this dialog ends.
	g_globalState->inAudioWizard = true;
	ticker = new QTimer(this);
	// The object name must be set before connectSlotsByName, which wires timeout to
	// on_Ticker_timeout by that name.
	ticker->setObjectName(QStringLiteral("Ticker"));
	// Creates all pages and widgets, with object names matching the on_name_signal slots; it must
	// come before connectSlotsByName and before any widget pointer below is used.
	buildForm();
	// From here on, setValue calls emit valueChanged into the slots, while setChecked and
	// setCurrentIndex do not emit clicked or activated.
	QMetaObject::connectSlotsByName(this);
	Accessibility::fixWizardButtonLabels(this);
	Accessibility::setDescriptionFromLabel(qgbInput, qliInputText);
	Accessibility::setDescriptionFromLabel(qgbOutput, qliOutputText);
	Accessibility::setDescriptionFromLabel(qrbQualityLow, qlQualityLow);
	Accessibility::setDescriptionFromLabel(qrbQualityBalanced, qlQualityBalanced);
	Accessibility::setDescriptionFromLabel(qrbQualityUltra, qlQualityUltra);
	Accessibility::setDescriptionFromLabel(qrbQualityCustom, qlQualityCustom);

	Settings &settings = live();
	qcbUsage->setChecked(settings.send_usage_statistics);

	// Output systems are filled before input systems because updateEchoCheckBox reads the current
	// output system name.
	if (AudioOutputRegistrar::registry) {
		for (AudioOutputRegistrar *registrar : qAsConst(*AudioOutputRegistrar::registry)) {
			qcbOutput->addItem(registrar->name);
			if (registrar->name == AudioOutputRegistrar::current) {
				qcbOutput->setCurrentIndex(qcbOutput->count() - 1);
				// Records whether the current output system has an output delay; nextId uses this
				// to skip the device tuning page.
				outputDelayUsed = registrar->supportsOutputDelay();
				qcbAttenuateOthers->setEnabled(registrar->supportsAttenuatingOthers());
			}
		}
	}
	// A combo with fewer than two systems offers no choice, so it is disabled.
	qcbOutput->setEnabled(qcbOutput->count() >= 2);

	if (AudioInputRegistrar::registry) {
		for (AudioInputRegistrar *registrar : qAsConst(*AudioInputRegistrar::registry)) {
			qcbInput->addItem(registrar->name);
			if (registrar->name == AudioInputRegistrar::current) {
				qcbInput->setCurrentIndex(qcbInput->count() - 1);
				updateEchoCheckBox(registrar);
			}
		}
	}
	qcbInput->setEnabled(qcbInput->count() >= 2);

	const bool highContrast = settings.high_contrast_mode;
	qliAmpTuningText->setVisible(!highContrast);
	qliAmpTuningTextHC->setVisible(highContrast);
	qliVolumeTuningText->setVisible(!highContrast);
	qliVolumeTuningTextHC->setVisible(highContrast);
	qliVadTuningText->setVisible(!highContrast);
	qliVadTuningTextHC->setVisible(highContrast);
	abAmplify->highContrast = highContrast;
	abVAD->highContrast = highContrast;

	// These three bitrate and frames pairs are the ones setQuality receives from the preset
	// buttons; any other pair, for example 40000 with 4 frames, selects Custom.
	if (settings.audio_quality == 16000 && settings.frames_per_packet == 6) {
		qrbQualityLow->setChecked(true);
	} else if (settings.audio_quality == 40000 && settings.frames_per_packet == 2) {
		qrbQualityBalanced->setChecked(true);
	} else if (settings.audio_quality == 72000 && settings.frames_per_packet == 1) {
		qrbQualityUltra->setChecked(true);
	} else {
		qrbQualityCustom->setChecked(true);
	}

	// ORs only the speech and sound-file bits of message types 0 to 30 into one mask.
	int notificationFlags = 0;
	for (int type = 0; type <= kLastConfigurableMessageType; ++type) {
		notificationFlags |= settings.messageFlags[type] & (LogDispatch::FlagTts | LogDispatch::FlagSoundfile);
	}
	// Speech is preselected only when no type uses sound files, some type uses speech, and speech
	// is enabled; a mix of both bits anywhere, or neither bit on every type, lands on Custom.
	if (notificationFlags == LogDispatch::FlagTts && settings.enable_tts) {
		qrbNotificationTTS->setChecked(true);
	} else if (notificationFlags == LogDispatch::FlagSoundfile) {
		qrbNotificationSounds->setChecked(true);
	} else {
		qrbNotificationCustom->setChecked(true);
	}
	// Each Custom choice stays visible only when it is the preselected one, so once left it cannot
	// be picked again.
	qrbNotificationCustom->setVisible(qrbNotificationCustom->isChecked());
	qrbQualityCustom->setVisible(qrbQualityCustom->isChecked());
	qlQualityCustom->setVisible(qrbQualityCustom->isChecked());

	qcbPositional->setChecked(settings.enable_positional_audio);
	qcbAttenuateOthers->setChecked(settings.attenuate_external_applications);

	// Fills the device combos; the device slots they call return at once because initializing is
	// still true.
	on_qcbInput_activated(qcbInput->currentIndex());
	on_qcbOutput_activated(qcbOutput->currentIndex());

	abAmplify->belowColor = Qt::blue;
	abAmplify->insideColor = Qt::green;
	abAmplify->aboveColor = Qt::red;

	// Only the first push-to-talk binding supplies the buttons shown; further ones are left alone
	// here.
	for (const Shortcut &shortcut : qAsConst(settings.shortcuts)) {
		if (shortcut.index == kPushToTalkIndex) {
			pushToTalkButtons = shortcut.buttons;
			break;
		}
	}

	// Any transmit mode other than push-to-talk, continuous included, selects one of the voice
	// activity radios according to the stored vad_mode.
	if (settings.transmit_mode == Settings::AudioTransmit::PushToTalk) {
		qrPTT->setChecked(true);
	} else if (settings.vad_mode == Settings::VadMode::SignalToNoise) {
		qrSNR->setChecked(true);
	} else {
		qrAmplitude->setChecked(true);
	}

	abVAD->belowColor = Qt::red;
	abVAD->insideColor = Qt::yellow;
	abVAD->aboveColor = Qt::green;
	// This emits valueChanged into on_qsVAD_valueChanged, which during initialization only updates
	// the slider's semantic text from the stored thresholds.
	qsVAD->setValue(AudioLevels::fromFraction(settings.vad_max));

	qcbHeadphone->setChecked(settings.use_headphone_mode);
	sourceAngle = 0.0f;
	sourceX = 0.0f;
	sourceY = 0.0f;
	scene = nullptr;
	sourceItem = nullptr;
	// Flips the vertical axis so larger scene y values draw higher on screen, both for the
	// speakers and for the moving source.
	qgvView->scale(1.0, -1.0);
	// Lets eventFilter see clicks and drags on the view to place the sound source.
	qgvView->viewport()->installEventFilter(this);
	qgvView->setRenderHint(QPainter::Antialiasing);

	// Each slot runs once, with the value the slider takes (which may be clamped into its range).
	{
		const QSignalBlocker blocker(qsMaxAmp);
		qsMaxAmp->setValue(settings.loudness);
	}
	on_qsMaxAmp_valueChanged(qsMaxAmp->value());
	{
		const QSignalBlocker blocker(qsOutputDelay);
		qsOutputDelay->setValue(settings.output_delay);
	}
	// Its slot calls restartAudio(true), so audio restarts once here with the stored delay, while
	// playTestSample refuses because initializing is still set.
	on_qsOutputDelay_valueChanged(qsOutputDelay->value());

	setOption(QWizard::NoCancelButton, false);
	resize(700, 500);
	// Sets the shortcut button text and whether the trigger page may be completed, from the
	// buttons found above.
	updateTriggerWidgets(qrPTT->isChecked());

	// Local loopback with no simulated loss or delay, muted because the first page shown is the
	// introduction.
	settings.loopMode = Settings::LoopMode::Local;
	settings.loopPacketLoss = 0.0f;
	settings.loopMaxDelay = 0.0f;
	settings.mute = true;
	settings.deaf = false;
	g_globalState->publishSettings();
	// Reset after the radios were preselected: until the user picks a trigger, showPage and accept
	// keep the original transmit mode.
	transmitChanged = false;
	maxPeak = 0;
	peakTicks = 0;

	talkingOnPixmap = talkPixmap(QStringLiteral("skin:talking_on.svg"));
	talkingOffPixmap = talkPixmap(QStringLiteral("skin:talking_off.svg"));
	qlTalkIcon->setPixmap(talkingOffPixmap);
	initializing = false;
	// Connected only after setup so page changes during construction do not run showPage.
	connect(this, &QWizard::currentIdChanged, this, &AudioWizard::showPage);
	ticker->setSingleShot(false);
	// At 20 ms per tick, the peak hold in on_Ticker_timeout resets every 51 ticks, roughly once a
	// second.
	ticker->start(20);
	// The filter starts with no target; showPage points it at the first focusable child of each
	// page.
	tabOrderFilter = new OverrideTabOrderFilter(this, nullptr);
	installEventFilter(tabOrderFilter);
}

AudioWizard::~AudioWizard() = default;

// Tries the capture system's modes in the order of its echoOptions and returns the first the
// output system supports; a null registrar gives Disabled.
EchoCancelMode AudioWizard::firstUsableEchoCancellation(const AudioInputRegistrar *registrar,
                                                        const QString &outputSystem) {
	if (registrar) {
		for (const EchoCancelMode mode : registrar->echoOptions) {
			if (registrar->supportsEchoCancel(mode, outputSystem)) {
				return mode;
			}
		}
	}
	return EchoCancelMode::Disabled;
}

void AudioWizard::updateEchoCheckBox(const AudioInputRegistrar *registrar) {
	const EchoCancelMode option = firstUsableEchoCancellation(registrar, qcbOutput->currentText());
	const bool usable = option != EchoCancelMode::Disabled;
	qcbEcho->setEnabled(usable);
	// The box shows checked only if some mode works and the stored mode is not Disabled.
	qcbEcho->setChecked(usable && live().echo_cancel_mode != EchoCancelMode::Disabled);
}

void AudioWizard::on_qcbInput_activated(int) {
	// Rebuilding the list makes the first added device current; with no devices the index stays
	// -1, which the device slot then skips.
	qcbInputDevice->clear();
	if (AudioInputRegistrar *registrar = inputRegistrar(qcbInput->currentText())) {
		const QList< AudioDeviceChoice > choices = registrar->deviceChoices();
		for (const AudioDeviceChoice &choice : choices) {
			qcbInputDevice->addItem(choice.display, choice.value);
		}
		qcbInputDevice->setEnabled(choices.size() > 1);
	} else {
		qcbInputDevice->setEnabled(false);
	}
	// The index argument is ignored; the slot reads the combo's current selection.
	on_qcbInputDevice_activated(0);
}

void AudioWizard::on_qcbInputDevice_activated(int) {
	if (initializing || !AudioInputRegistrar::registry) {
		return;
	}
	AudioInputRegistrar *registrar = inputRegistrar(qcbInput->currentText());
	if (!registrar) {
		return;
	}
	// Input is stopped before the device choice is stored and started again after, so it opens the
	// new device.
	Audio::stopInput();
	if (qcbInputDevice->currentIndex() >= 0) {
		// The chosen device is written into the live settings through the registrar.
		registrar->storeDeviceChoice(qcbInputDevice->currentData(), live());
	}
	updateEchoCheckBox(registrar);
	Audio::startInput(registrar->name);
}

void AudioWizard::on_qcbOutput_activated(int) {
	qcbOutputDevice->clear();
	if (AudioOutputRegistrar *registrar = outputRegistrar(qcbOutput->currentText())) {
		const QList< AudioDeviceChoice > choices = registrar->deviceChoices();
		for (const AudioDeviceChoice &choice : choices) {
			qcbOutputDevice->addItem(choice.display, choice.value);
		}
		qcbOutputDevice->setEnabled(choices.size() > 1);
		qcbAttenuateOthers->setEnabled(registrar->supportsAttenuatingOthers());
	} else {
		qcbOutputDevice->setEnabled(false);
	}
	on_qcbOutputDevice_activated(0);
}

void AudioWizard::on_qcbOutputDevice_activated(int) {
	if (initializing || !AudioOutputRegistrar::registry) {
		return;
	}
	AudioOutputRegistrar *registrar = outputRegistrar(qcbOutput->currentText());
	if (!registrar) {
		return;
	}
	// The sample plays on the output that goes now.
	testSample = nullptr;
	// Stopping before storing the choice mirrors the input side: the output reopens on the stored
	// device.
	Audio::stopOutput();
	if (qcbOutputDevice->currentIndex() >= 0) {
		registrar->storeDeviceChoice(qcbOutputDevice->currentData(), live());
	}
	outputDelayUsed = registrar->supportsOutputDelay();
	// Echo cancellation depends on the output system as well, so the input's box is refreshed.
	updateEchoCheckBox(inputRegistrar(qcbInput->currentText()));
	Audio::startOutput(registrar->name);
	// Drops the scene since the speaker layout may differ; the ticker builds it again.
	clearScene();
}

void AudioWizard::restartAudio(bool restartSample) {
	// The sample belongs to the output about to stop, so it is forgotten first.
	testSample = nullptr;
	Audio::stop();
	Settings &settings = live();
	// The system names shown in the combos go into the settings before the engine starts again.
	settings.input_system = qcbInput->currentText();
	settings.output_system = qcbOutput->currentText();
	Audio::start(QString(), QString());
	// The speakers may have changed: the ticker draws the scene anew.
	clearScene();
	// The sample plays again only on the two pages that use it; accept passes false so finishing
	// stays silent.
	if (restartSample && (currentPage() == qwpPositional || currentPage() == qwpDeviceTuning)) {
		playTestSample();
	}
}

void AudioWizard::playTestSample() {
	const AudioOutputPtr output = g_globalState->audioOutput;
	// Nothing plays without an output, while a sample is already playing, or during construction.
	if (!output || testSample || initializing) {
		return;
	}
	testSample = output->playSample(QStringLiteral(":/wb_male.oga"), 1.0f, true);
}

void AudioWizard::clearScene() {
	// The view is detached before the scene is deleted; deleting a null scene does nothing.
	if (scene && qgvView) {
		qgvView->setScene(nullptr);
	}
	delete scene;
	scene = nullptr;
	// The source item belonged to the deleted scene, so its pointer is cleared too.
	sourceItem = nullptr;
}

void AudioWizard::showPage(int id) {
	// QWizard reports -1 when no page is current; nothing is changed then.
	if (id == -1) {
		return;
	}
	QWizardPage *shown = currentPage();
	if (const AudioOutputPtr output = g_globalState->audioOutput) {
		// Each page change flushes what the output was playing and forgets the sample, so a sample
		// from the previous page stops.
		output->invalidateAllBuffers();
	}
	testSample = nullptr;
	g_globalState->audioWizardPositionalDemo = false;

	Settings &settings = live();
	// Intro, done, device tuning and positional pages are muted; the device, volume, trigger and
	// settings pages unmute so the own voice loops back.
	if (shown == qwpIntro || shown == qwpDone) {
		settings.mute = true;
	} else if (shown == qwpDeviceTuning) {
		settings.mute = true;
		playTestSample();
	} else if (shown == qwpPositional) {
		settings.mute = true;
		// A source at the origin makes the ticker circle it automatically until the mouse places
		// it.
		sourceX = 0.0f;
		sourceY = 0.0f;
		g_globalState->audioWizardPositionalDemo = true;
		clearScene();
		playTestSample();
	} else {
		settings.mute = false;
	}

	// On the trigger and settings pages the original mode holds until the user picks a trigger; on
	// every other page transmission is continuous, so loopback never waits for the voice detector.
	if (shown == qwpTrigger || shown == qwpSettings) {
		if (!transmitChanged) {
			settings.transmit_mode = oldSettings.transmit_mode;
		} else if (qrPTT->isChecked()) {
			settings.transmit_mode = Settings::AudioTransmit::PushToTalk;
		} else {
			settings.transmit_mode = Settings::AudioTransmit::VAD;
		}
	} else {
		settings.transmit_mode = Settings::AudioTransmit::Continuous;
	}
	// One publish covers both the mute and transmit changes.
	g_globalState->publishSettings();

	setFocus(Qt::ActiveWindowFocusReason);
	if (tabOrderFilter) {
		QWidget *first = Accessibility::findFirstFocusableChild(shown);
		// Falls back to the Next button when the page has nothing focusable.
		tabOrderFilter->setTarget(first ? first : button(QWizard::NextButton));
	}
}

int AudioWizard::nextId() const {
	// Relies on pages keeping the ids of their add order: from the device page the base gives 2,
	// and the increment yields 3, skipping device tuning; from settings, 6 becomes 7, skipping
	// positional.
	int next = QWizard::nextId();
	const QWizardPage *shown = currentPage();
	if ((shown == qwpSettings && !live().enable_positional_audio) || (shown == qwpDevice && !outputDelayUsed)) {
		++next;
	}
	return next;
}

bool AudioWizard::validateCurrentPage() {
	// Id 1 is the device page; Next stays blocked until both system combos have a selection.
	if (currentId() == 1) {
		return qcbInput->currentIndex() >= 0 && qcbOutput->currentIndex() >= 0;
	}
	return true;
}

bool AudioWizard::eventFilter(QObject *watched, QEvent *event) {
	if (qgvView && watched == qgvView->viewport() &&
	    (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
		auto *mouse = static_cast< QMouseEvent * >(event);
		// Only a press or drag with the left button held moves the source; the point is mapped
		// through the flipped view into scene units.
		if (mouse->buttons() & Qt::LeftButton) {
			const QPointF point = qgvView->mapToScene(mouse->pos());
			// A non-zero position stops the automatic orbit; clicking exactly on the origin
			// resumes it.
			sourceX = static_cast< float >(point.x());
			sourceY = static_cast< float >(point.y());
		}
	}
	// The event is always passed on, so the view still gets it.
	return QWizard::eventFilter(watched, event);
}

void AudioWizard::on_qsOutputDelay_valueChanged(int value) {
	// The slider runs 1 to 6 and each step shows as 10 ms, so 2 reads "20 ms"; the raw step value
	// is stored.
	qlOutputDelay->setText(tr("%1 ms").arg(value * 10));
	live().output_delay = value;
	setSemanticValue(qsOutputDelay, QStringLiteral("%1 %2").arg(value * 10).arg(QStringLiteral("milliseconds")));
	restartAudio(true);
}

void AudioWizard::on_qsMaxAmp_valueChanged(int value) {
	// Publishing without a restart is enough for this value.
	live().loudness = std::clamp(value, AudioLevels::kMinimumLoudness, AudioLevels::kMaximumLoudness);
	g_globalState->publishSettings();
	setSemanticValuePercent(qsMaxAmp, QStringLiteral("%"));
}

void AudioWizard::on_qsVAD_valueChanged(int value) {
	Settings &settings = live();
	if (!initializing) {
		// The slider value becomes a fraction of full scale and the lower bound is 90% of it: half
		// of full scale gives vad_max 0.5 and vad_min 0.45, shown as "0.45 - 0.50".
		settings.vad_max = static_cast< float >(value) / static_cast< float >(AudioLevels::kFullScale);
		settings.vad_min = settings.vad_max * 0.9f;
		g_globalState->publishSettings();
	}
	setSemanticValue(qsVAD, QStringLiteral("%2 - %3")
	                            .arg(static_cast< double >(settings.vad_min), 0, 'f', 2)
	                            .arg(static_cast< double >(settings.vad_max), 0, 'f', 2));
}

void AudioWizard::on_qrAmplitude_clicked(bool checked) {
	// Only the button becoming checked acts; each trigger slot writes the mode, publishes and
	// marks the choice as made for showPage and accept.
	if (checked) {
		live().vad_mode = Settings::VadMode::Amplitude;
		live().transmit_mode = Settings::AudioTransmit::VAD;
		g_globalState->publishSettings();
		updateTriggerWidgets(false);
		transmitChanged = true;
	}
}

void AudioWizard::on_qrSNR_clicked(bool checked) {
	if (checked) {
		live().vad_mode = Settings::VadMode::SignalToNoise;
		live().transmit_mode = Settings::AudioTransmit::VAD;
		g_globalState->publishSettings();
		updateTriggerWidgets(false);
		transmitChanged = true;
	}
}

void AudioWizard::on_qrPTT_clicked(bool checked) {
	if (checked) {
		live().transmit_mode = Settings::AudioTransmit::PushToTalk;
		g_globalState->publishSettings();
		updateTriggerWidgets(true);
		transmitChanged = true;
	}
}

void AudioWizard::updateTriggerWidgets(bool pushToTalk) {
	qwVAD->setEnabled(!pushToTalk);
	// With no buttons assigned, the trigger page can be completed only while a voice activity mode
	// is chosen.
	if (pushToTalkButtons.isEmpty()) {
		qpbPTT->setText(tr("No buttons assigned"));
		qwpTrigger->setComplete(!pushToTalk);
	} else {
		QStringList names;
		GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
		for (const QVariant &button : qAsConst(pushToTalkButtons)) {
			// Without a shortcut engine each button gets a default info, so its label may be
			// empty.
			const ButtonInfo info = engine ? engine->buttonInfo(button) : ButtonInfo();
			names << QStringLiteral("'%1%2'").arg(info.devicePrefix, info.name);
		}
		qpbPTT->setText(names.join(QLatin1Char(' ')));
		qwpTrigger->setComplete(true);
	}
	// Makes the wizard re-read the page's completeness and enable or disable Next.
	emit qwpTrigger->completeChanged();
}

void AudioWizard::on_qpbPTT_clicked() {
	GlobalShortcutButtons dialog;
	dialog.setButtons(pushToTalkButtons);
	dialog.adjustSize();
	const bool empty = pushToTalkButtons.isEmpty();
	// Runs once the dialog's event loop is going, focusing the add button when nothing is bound
	// and the tree otherwise; tying it to the dialog stops it from running after the dialog is
	// gone.
	QTimer::singleShot(0, &dialog, [&dialog, empty] {
		const QString target = empty ? QStringLiteral("addButton") : QStringLiteral("buttonTree");
		if (auto *widget = dialog.findChild< QWidget * >(target)) {
			widget->setFocus();
		}
	});
	// Cancelling leaves the buttons, radios and bindings untouched.
	if (dialog.exec() != QDialog::Accepted) {
		return;
	}

	pushToTalkButtons = dialog.buttons();
	if (!pushToTalkButtons.isEmpty()) {
		// setChecked emits no clicked, so the live transmit mode is not written here;
		// transmitChanged makes showPage and accept derive it from the radios.
		qrPTT->setChecked(true);
		updateTriggerWidgets(true);
	} else if (qrPTT->isChecked()) {
		qrAmplitude->setChecked(true);
		updateTriggerWidgets(false);
	}
	transmitChanged = true;

	// The first push-to-talk binding takes the buttons; an empty choice removes every one of them.
	Settings &settings = live();
	QList< Shortcut > bindings;
	bool found = false;
	// With two push-to-talk bindings A and B and new buttons X, A gets X and B stays as it was; an
	// empty choice drops both, and other bindings are kept in order.
	for (Shortcut shortcut : qAsConst(settings.shortcuts)) {
		if (shortcut.index != kPushToTalkIndex) {
			bindings << shortcut;
			continue;
		}
		if (pushToTalkButtons.isEmpty()) {
			continue;
		}
		if (!found) {
			shortcut.buttons = pushToTalkButtons;
		}
		found = true;
		bindings << shortcut;
	}
	// With no push-to-talk binding yet, a new unsuppressed one is appended.
	if (!found && !pushToTalkButtons.isEmpty()) {
		Shortcut added;
		added.index = kPushToTalkIndex;
		added.buttons = pushToTalkButtons;
		added.suppress = false;
		bindings << added;
	}
	settings.shortcuts = bindings;
	// The shortcut engine picks up the new bindings if it is running.
	GlobalShortcutEngine::remapIfRunning();
}

void AudioWizard::on_qcbEcho_clicked(bool checked) {
	// Checking picks the first mode the current input and output systems both support.
	live().echo_cancel_mode =
	    checked ? firstUsableEchoCancellation(inputRegistrar(qcbInput->currentText()), qcbOutput->currentText())
	            : EchoCancelMode::Disabled;
	restartAudio(true);
}

void AudioWizard::on_qcbHeadphone_clicked(bool checked) {
	live().use_headphone_mode = checked;
	restartAudio(true);
}

void AudioWizard::on_qcbPositional_clicked(bool checked) {
	// Positional audio also decides whether transmit_position is on, and nextId skips the
	// positional page while it is off.
	live().enable_positional_audio = checked;
	live().transmit_position = checked;
	restartAudio(true);
}

void AudioWizard::on_qcbAttenuateOthers_clicked(bool checked) {
	live().attenuate_external_applications = checked;
	// Publishing without a restart is enough for attenuation.
	g_globalState->publishSettings();
}

void AudioWizard::setQuality(int bitrate, int frames) {
	live().audio_quality = bitrate;
	live().frames_per_packet = frames;
	restartAudio(true);
}

void AudioWizard::on_qrbQualityUltra_clicked() {
	setQuality(72000, 1);
}

void AudioWizard::on_qrbQualityBalanced_clicked() {
	setQuality(40000, 2);
}

void AudioWizard::on_qrbQualityLow_clicked() {
	setQuality(16000, 6);
}

void AudioWizard::on_qrbQualityCustom_clicked() {
	// Custom goes back to the bitrate and frames the wizard opened with.
	setQuality(oldSettings.audio_quality, oldSettings.frames_per_packet);
}

void AudioWizard::on_Ticker_timeout() {
	const AudioInputPtr input = g_globalState->audioInput;
	const AudioOutputPtr output = g_globalState->audioOutput;
	// The bars and scene are only updated while both engines exist.
	if (!input || !output) {
		return;
	}

	const int peak = input->micPeak.load();
	// Holds the largest peak for 51 ticks, then starts over from the current peak.
	if (peakTicks >= 50) {
		maxPeak = 0;
		peakTicks = 0;
	} else {
		++peakTicks;
	}
	maxPeak = std::max(maxPeak, peak);
	// The amplification slider's value is drawn as the bar's lower threshold.
	abAmplify->belowThreshold = qsMaxAmp->value();
	abAmplify->value = peak;
	abAmplify->peak = maxPeak;
	abAmplify->update();

	const Settings &settings = live();
	abVAD->belowThreshold = AudioLevels::fromFraction(settings.vad_min);
	abVAD->aboveThreshold = AudioLevels::fromFraction(settings.vad_max);
	// The detection value comes from speech probability in signal-to-noise mode and from the clean
	// microphone level otherwise, per the stored vad_mode.
	abVAD->value = AudioLevels::speechDetection(settings.vad_mode == Settings::VadMode::SignalToNoise,
	                                            input->speechProbability.load(), input->cleanMicLevel.load());
	abVAD->update();

	const bool talking = input->previousVoice();
	// The pixmap changes only when talking starts or stops.
	if (talking != lastTalking) {
		lastTalking = talking;
		qlTalkIcon->setPixmap(talking ? talkingOnPixmap : talkingOffPixmap);
	}

	if (scene && currentPage() == qwpPositional) {
		float x = sourceX;
		float y = sourceY;
		if (x == 0.0f && y == 0.0f) {
			// Orbits at radius 2, 0.02 radians per tick, so one turn takes about 314 ticks, around
			// 6.3 seconds.
			sourceAngle += 0.02f;
			x = 2.0f * std::sin(sourceAngle);
			y = 2.0f * std::cos(sourceAngle);
		}
		sourceItem->setPos(x, y);
		if (testSample) {
			// Scene y is sent as the third coordinate with the second at 0, matching buildScene
			// plotting speaker z on the scene's y axis.
			emit output->bufferPositionChanged(testSample, x, 0.0f, y);
		}
	} else if (!scene) {
		// Built on any page once the scene is gone; with no speaker layout it stays null and is
		// retried next tick.
		buildScene();
	}
}

void AudioWizard::buildScene() {
	const AudioOutputPtr output = g_globalState->audioOutput;
	// The layout is read as flat x, y, z triples per speaker.
	const std::vector< float > speakers = output ? output->speakerLayout() : std::vector< float >();
	if (speakers.empty()) {
		return;
	}
	scene = new QGraphicsScene(QRectF(-4.0, -4.0, 8.0, 8.0), this);
	QPen pen(Qt::black);
	pen.setWidth(0);
	pen.setCosmetic(true);
	scene->addEllipse(QRectF(-0.5, -0.5, 1.0, 1.0), pen, QBrush(QColor(QStringLiteral("#56b4e9"))));
	// Only complete triples are read; a trailing partial one is ignored.
	for (std::size_t channel = 0; channel + 2 < speakers.size(); channel += 3) {
		float x = speakers[channel];
		const float y = speakers[channel + 1];
		float z = speakers[channel + 2];
		// Speakers at exactly the origin are not drawn.
		if (x == 0.0f && y == 0.0f && z == 0.0f) {
			continue;
		}
		// Viewed from above: height is ignored, and horizontal distance is capped at 0.95, so (3,
		// 0, 4), at distance 5, draws at (0.57, 0.76).
		const float distance = std::sqrt(x * x + z * z);
		if (distance > 0.95f) {
			x *= 0.95f / distance;
			z *= 0.95f / distance;
		}
		scene->addEllipse(QRectF(x - 0.45, z - 0.45, 0.9, 0.9), pen, QBrush(QColor(QStringLiteral("#d55e00"))));
	}
	sourceItem = scene->addEllipse(QRectF(-0.45, -0.45, 0.9, 0.9), pen, QBrush(QColor(QStringLiteral("#009e73"))));
	// The source starts at a fixed spot until the ticker or the mouse moves it.
	sourceItem->setPos(0.0, 1.425);
	qgvView->setScene(scene);
	// The whole 8 by 8 scene fits the view without stretching.
	qgvView->fitInView(QRectF(-4.0, -4.0, 8.0, 8.0), Qt::KeepAspectRatio);
}

void AudioWizard::accept() {
	Settings &settings = live();
	if (transmitChanged) {
		// The radio decides only if the user picked a trigger; otherwise the opened mode stays.
		settings.transmit_mode =
		    qrPTT->isChecked() ? Settings::AudioTransmit::PushToTalk : Settings::AudioTransmit::VAD;
	} else {
		settings.transmit_mode = oldSettings.transmit_mode;
	}
	settings.mute = oldSettings.mute;
	settings.deaf = oldSettings.deaf;
	// Loopback ends regardless of its value when the wizard opened.
	settings.loopMode = Settings::LoopMode::None;

	if (!qrbNotificationCustom->isChecked()) {
		// Every type notified by the other way is notified by the chosen one instead.
		const bool speech = qrbNotificationTTS->isChecked();
		const int chosen = speech ? LogDispatch::FlagTts : LogDispatch::FlagSoundfile;
		const int other = speech ? LogDispatch::FlagSoundfile : LogDispatch::FlagTts;
		for (int type = 0; type <= kLastConfigurableMessageType; ++type) {
			int &flags = settings.messageFlags[type];
			// Types using neither way are untouched: with speech chosen, a type with only the
			// sound-file bit ends with only the speech bit.
			if (flags & other) {
				flags = (flags | chosen) & ~other;
			}
		}
		if (speech) {
			settings.enable_tts = true;
			if (m_services.textToSpeechChosen) {
				m_services.textToSpeechChosen();
			}
		}
	}
	settings.send_usage_statistics = qcbUsage->isChecked();

	g_globalState->audioWizardPositionalDemo = false;
	// Applies the kept settings with a full restart and no sample.
	restartAudio(false);
	g_globalState->inAudioWizard = false;
	QWizard::accept();
}

void AudioWizard::reject() {
	if (const AudioOutputPtr output = g_globalState->audioOutput) {
		output->invalidateAllBuffers();
	}
	g_globalState->audioWizardPositionalDemo = false;
	testSample = nullptr;
	// Put back while the engine is stopped, which starts again with them.
	Audio::stop();
	// The whole settings object, bindings and systems included, goes back to the opened snapshot.
	live() = oldSettings;
	// Loopback is forced off whatever the snapshot holds.
	live().loopMode = Settings::LoopMode::None;
	Audio::start(QString(), QString());
	clearScene();
	// The bindings are as they were: the shortcut engine maps them again.
	GlobalShortcutEngine::remapIfRunning();
	g_globalState->inAudioWizard = false;
	QWizard::reject();
}

#include "moc_AudioWizard.cpp"
