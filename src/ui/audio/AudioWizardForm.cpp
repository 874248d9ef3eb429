// The pages and controls of the audio tuning wizard.

#include "ui/audio/AudioWizard.h"

#include "branding/Branding.h"
#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioFormWidgets.h"
#include "ui/audio/AudioLevels.h"
#include "ui/widgets/CompletablePage.h"

#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

using AudioFormWidgets::check;
using AudioFormWidgets::slider;

// Rich text, so the br and bold markup in the page texts renders; word wrap lets long texts fill
// the page width.
QLabel *text(QWidget *parent, const char *objectName, const QString &content) {
	auto *label = new QLabel(Drenot::brand(content), parent);
	label->setObjectName(QLatin1String(objectName));
	label->setWordWrap(true);
	label->setTextFormat(Qt::RichText);
	return label;
}

// The buddy ties the caption to the control it names.
QLabel *caption(QWidget *parent, const char *objectName, const QString &content, QWidget *buddy) {
	auto *label = new QLabel(content, parent);
	label->setObjectName(QLatin1String(objectName));
	label->setBuddy(buddy);
	return label;
}

// Wraps the shared combo factory so the combo takes all spare width but keeps a fixed height.
PVComboBox *combo(QWidget *parent, const char *objectName, const QString &toolTip, const QString &accessible) {
	PVComboBox *box = AudioFormWidgets::combo(parent, objectName, toolTip, accessible);
	box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	return box;
}

QRadioButton *radio(QWidget *parent, const char *objectName, const QString &content) {
	auto *button = new QRadioButton(content, parent);
	button->setObjectName(QLatin1String(objectName));
	return button;
}

// Every level bar is at least 30 pixels tall.
AudioBar *bar(QWidget *parent, const char *objectName) {
	auto *made = new AudioBar(parent);
	made->setObjectName(QLatin1String(objectName));
	made->setMinimumHeight(30);
	return made;
}

// Pages get ids in the order of these calls, so the order in buildForm fixes ids 0 to 7, which
// nextId and validateCurrentPage rely on.
CompletablePage *makePage(QWizard *wizard, const char *objectName, const QString &title, const QString &subTitle) {
	auto *made = new CompletablePage(wizard);
	made->setObjectName(QLatin1String(objectName));
	made->setTitle(title);
	made->setSubTitle(Drenot::brand(subTitle));
	wizard->addPage(made);
	return made;
}

} // namespace

// Every object name set here that has a matching on_name_signal slot is wired by
// connectSlotsByName in the constructor, so renaming a widget silently disconnects its slot;
// "qsOutputDelay" pairs with on_qsOutputDelay_valueChanged.
void AudioWizard::buildForm() {
	setObjectName(QStringLiteral("AudioWizard"));
	setWindowTitle(tr("Audio Tuning Wizard"));
	setWizardStyle(QWizard::ClassicStyle);

	// 0: introduction.
	qwpIntro = makePage(this, "qwpIntro", tr("Introduction"), tr("Welcome to the Palvor Audio Wizard"));
	// The layout is parented to the page and so installed on it.
	auto *intro = new QVBoxLayout(qwpIntro);
	intro->addWidget(text(
	    qwpIntro, "label",
	    tr("This is the audio tuning wizard for Palvor. This will help you correctly set the input levels of your "
	       "sound card, and also set the correct parameters for sound processing in Palvor.<br /><br />Please be "
	       "aware that as long as this wizard is active, audio will be looped locally to allow you to listen to it, "
	       "and no audio will be sent to the server.<br /><br />Note that you can cancel the wizard at any time "
	       "without any effect on your current audio systems. The settings are only applied once the wizard is "
	       "completed.")));
	intro->addStretch(1);

	// 1: devices.
	qwpDevice = makePage(this, "qwpDevice", tr("Device selection"),
	                     tr("Selecting the input and output device to use with Palvor."));
	qgbInput = new QGroupBox(tr("Input Device"), qwpDevice);
	qgbInput->setObjectName(QStringLiteral("qgbInput"));
	// The helper passes the text through Drenot::brand and enables rich text.
	qliInputText = text(qgbInput, "qliInputText", tr("This is the device your microphone is connected to."));
	qcbInput = combo(qgbInput, "qcbInput", tr("Input method for audio"), tr("Audio input system"));
	qcbInputDevice = combo(qgbInput, "qcbInputDevice", tr("Input device to use"), tr("Audio input device"));
	// check takes the visible text, then the accessible one.
	qcbEcho = check(qgbInput, "qcbEcho", tr("Use echo cancellation"), tr("Cancel echo from headset or speakers"));
	auto *input = new QGridLayout(qgbInput);
	// The explanation spans both columns above the captioned combos.
	input->addWidget(qliInputText, 0, 0, 1, 2);
	input->addWidget(caption(qgbInput, "qliInput", tr("System"), qcbInput), 1, 0);
	input->addWidget(qcbInput, 1, 1);
	input->addWidget(caption(qgbInput, "qliInputDevice", tr("Device"), qcbInputDevice), 2, 0);
	input->addWidget(qcbInputDevice, 2, 1);
	// The echo box spans both columns; the constructor enables it only when a usable echo mode
	// exists.
	input->addWidget(qcbEcho, 3, 0, 1, 2);
	// Column 1 holds the combos, so only they grow with the group.
	input->setColumnStretch(1, 1);

	qgbOutput = new QGroupBox(tr("Output Device"), qwpDevice);
	qgbOutput->setObjectName(QStringLiteral("qgbOutput"));
	// Only the output group gets an accessible name here; both groups take their descriptions from
	// their label in the constructor.
	qgbOutput->setAccessibleName(tr("Select audio output device"));
	qliOutputText =
	    text(qgbOutput, "qliOutputText", tr("This is the device your speakers or headphones are connected to."));
	qcbOutput = combo(qgbOutput, "qcbOutput", tr("Output method for audio"), tr("Audio output system"));
	qcbOutputDevice = combo(qgbOutput, "qcbOutputDevice", tr("Output device to use"), tr("Audio output device"));
	// Whether the positional page appears depends on this box through nextId.
	qcbPositional = check(qgbOutput, "qcbPositional", tr("Enable positional audio"), tr("Allows positioning of sound"));
	// The constructor and on_qcbOutput_activated enable this box only for output systems that
	// support attenuation.
	qcbAttenuateOthers = check(qgbOutput, "qcbAttenuateOthers", tr("Attenuate applications while other users talk"),
	                           tr("Enables attenuation of other applications while users talk to you"));
	auto *output = new QGridLayout(qgbOutput);
	output->addWidget(qliOutputText, 0, 0, 1, 2);
	output->addWidget(caption(qgbOutput, "qliOutput", tr("System"), qcbOutput), 1, 0);
	output->addWidget(qcbOutput, 1, 1);
	output->addWidget(caption(qgbOutput, "qliOutputDevice", tr("Device"), qcbOutputDevice), 2, 0);
	output->addWidget(qcbOutputDevice, 2, 1);
	output->addWidget(qcbPositional, 3, 0, 1, 2);
	// Each check box spans both columns on its own row.
	output->addWidget(qcbAttenuateOthers, 4, 0, 1, 2);
	output->setColumnStretch(1, 1);
	// Both groups stack at the top with the stretch taking any spare height.
	auto *devices = new QVBoxLayout(qwpDevice);
	devices->addWidget(qgbInput);
	devices->addWidget(qgbOutput);
	devices->addStretch(1);

	// 2: output delay.
	qwpDeviceTuning = makePage(this, "qwpDeviceTuning", tr("Device tuning"),
	                           tr("Changing hardware output delays to their minimum value."));
	auto *tuningText = text(
	    qwpDeviceTuning, "qliDeviceTuningText",
	    tr("To keep latency to an absolute minimum, it's important to buffer as little audio as possible on the "
	       "soundcard. However, many soundcards report that they require a much smaller buffer than what they can "
	       "actually work with, so the only way to set this value is to try and fail.<br /><br />You should hear a "
	       "voice sample. Change the slider below to the lowest value which gives <b>no</b> interruptions or jitter "
	       "in the sound. Please note that local echo is disabled during this test."));
	// The range runs 1 to 6, which on_qsOutputDelay_valueChanged shows as 10 to 60 ms.
	qsOutputDelay = slider(qwpDeviceTuning, "qsOutputDelay", 1, 6, 1, 2);
	qsOutputDelay->setToolTip(tr("Amount of data to buffer"));
	qsOutputDelay->setAccessibleName(tr("Output delay for incoming speech"));
	qsOutputDelay->setWhatsThis(tr("This sets the amount of data to pre-buffer in the output buffer. Experiment with "
	                               "different values and set it to the lowest which doesn't cause rapid jitter in "
	                               "the sound."));
	// Its text is written only by on_qsOutputDelay_valueChanged.
	qlOutputDelay = new QLabel(qwpDeviceTuning);
	qlOutputDelay->setObjectName(QStringLiteral("qlOutputDelay"));
	qlOutputDelay->setMinimumWidth(30);
	// The buddy links the delay text to the slider it reports.
	qlOutputDelay->setBuddy(qsOutputDelay);
	auto *delayRow = new QHBoxLayout();
	delayRow->addWidget(qsOutputDelay, 1);
	delayRow->addWidget(qlOutputDelay);
	auto *tuning = new QVBoxLayout(qwpDeviceTuning);
	tuning->addWidget(tuningText);
	tuning->addLayout(delayRow);
	tuning->addStretch(1);

	// 3: volume.
	qwpVolume =
	    makePage(this, "qwpVolume", tr("Volume tuning"), tr("Tuning microphone hardware volume to optimal settings."));
	// Shared start of both texts; the constructor shows the normal or the high contrast version
	// depending on high_contrast_mode.
	const QString volumeStart =
	    tr("<p>Open your sound control panel and go to the recording settings. Make sure the microphone is selected "
	       "as active input with maximum recording volume. If there's an option to enable a \"Microphone boost\" "
	       "make sure it's checked.</p><p>Speak loudly, as when you are annoyed or excited. Decrease the volume in "
	       "the sound control panel until the bar below stays as high as possible in the ");
	qliVolumeTuningText = text(qwpVolume, "qliVolumeTuningText",
	                           volumeStart + tr("blue and green but <b>not</b> the red zone while you speak.</p>"));
	qliVolumeTuningTextHC =
	    text(qwpVolume, "qliVolumeTuningTextHC",
	         volumeStart + tr("striped and the empty but <b>not</b> the crisscrossed zone while you speak.</p>"));
	// The ticker feeds this bar the live microphone peak and its held maximum.
	abAmplify = bar(qwpVolume, "abAmplify");
	abAmplify->setAccessibleName(tr("Microphone level"));
	const QString ampStart = tr("Now talk softly, as you would when talking late at night and you don't want to "
	                            "disturb anyone. Adjust the slider below so that the bar moves into ");
	// The slider below sets the bar's lower threshold, so blue and green move with it.
	qliAmpTuningText =
	    text(qwpVolume, "qliAmpTuningText", ampStart + tr("green when you talk, but stays blue while you're silent."));
	qliAmpTuningTextHC = text(qwpVolume, "qliAmpTuningTextHC",
	                          ampStart + tr("empty zone when you talk, but stays in the striped one while you're "
	                                        "silent."));
	// The limit stays within what the audio input page can show.
	qsMaxAmp = slider(qwpVolume, "qsMaxAmp", AudioLevels::kMinimumLoudness, AudioLevels::kMaximumLoudness, 100, 1000);
	qsMaxAmp->setToolTip(tr("Maximum amplification of input sound"));
	qsMaxAmp->setAccessibleName(tr("Maximum amplification"));
	qsMaxAmp->setAccessibleDescription(tr("Speech is dynamically amplified by at most this amount"));
	auto *volume = new QVBoxLayout(qwpVolume);
	volume->addWidget(qliVolumeTuningText);
	volume->addWidget(qliVolumeTuningTextHC);
	volume->addWidget(abAmplify);
	volume->addWidget(qliAmpTuningText);
	volume->addWidget(qliAmpTuningTextHC);
	// The two texts of each pair are both added; only one is visible at a time.
	volume->addWidget(qsMaxAmp);
	volume->addStretch(1);

	// 4: transmit trigger.
	qwpTrigger = makePage(this, "qwpTrigger", tr("Voice Activity Detection"),
	                      tr("Letting Palvor figure out when you're talking and when you're silent."));
	auto *vadText = text(qwpTrigger, "qliVADText",
	                     tr("This will help Palvor figure out when you are talking. The first step is selecting which "
	                        "data value to use."));
	// Fixed at the 64 by 64 size talkPixmap renders, and swapped by the ticker when talking starts
	// or stops.
	qlTalkIcon = new QLabel(qwpTrigger);
	qlTalkIcon->setObjectName(QStringLiteral("qlTalkIcon"));
	qlTalkIcon->setFixedSize(64, 64);
	// Selecting this radio runs on_qrPTT_clicked, which disables the voice activity controls.
	qrPTT = radio(qwpTrigger, "qrPTT", tr("Push To Talk:"));
	qrPTT->setAccessibleName(tr("Push to talk"));
	qrPTT->setAccessibleDescription(tr("Use the \"push to talk shortcut\" button to assign a key"));
	// Its text is set by updateTriggerWidgets to the bound buttons or a notice that none are
	// assigned; clicking opens the shortcut dialog.
	qpbPTT = new QPushButton(qwpTrigger);
	qpbPTT->setObjectName(QStringLiteral("qpbPTT"));
	qpbPTT->setToolTip(tr("Set push to talk shortcut"));
	qpbPTT->setAccessibleName(tr("Set push to talk shortcut"));
	qpbPTT->setAccessibleDescription(tr("This will open a shortcut edit dialog"));
	qrAmplitude = radio(qwpTrigger, "qrAmplitude", tr("Raw amplitude from input"));
	qrSNR = radio(qwpTrigger, "qrSNR", tr("Signal-To-Noise ratio"));
	// One container so updateTriggerWidgets can enable or disable the bar, texts and slider
	// together.
	qwVAD = new QWidget(qwpTrigger);
	qwVAD->setObjectName(QStringLiteral("qwVAD"));
	abVAD = bar(qwVAD, "abVAD");
	abVAD->setAccessibleName(tr("Speech detection"));
	const QString vadStart = tr("Next you need to adjust the following slider. The first few utterances you say should "
	                            "end up in the ");
	// Green, yellow and red match abVAD's above, inside and below colors from the constructor.
	qliVadTuningText = text(qwVAD, "qliVadTuningText",
	                        vadStart + tr("green area (definitive speech). While talking, you should stay inside the "
	                                      "yellow (might be speech) and when you're not talking, everything should be "
	                                      "in the red (definitively not speech)."));
	qliVadTuningTextHC = text(qwVAD, "qliVadTuningTextHC",
	                          vadStart + tr("empty area (definitive speech). While talking, you should stay inside the "
	                                        "striped zone (might be speech) and when you're not talking, everything "
	                                        "should be in the crisscrossed zone (definitively not speech)."));
	// Its value becomes vad_max as a fraction of full scale in on_qsVAD_valueChanged.
	qsVAD = slider(qwVAD, "qsVAD", 1, 32767, 100, 1000);
	qsVAD->setAccessibleName(tr("Voice activity detection level"));
	qsVAD->setAccessibleDescription(Drenot::brand(tr("This will set the range in which Palvor will consider a signal "
	                                                 "speech. Increase value to make voice activation more "
	                                                 "sensitive.")));
	// No margins, so the container's widgets line up with the rest of the page.
	auto *vad = new QVBoxLayout(qwVAD);
	vad->setContentsMargins(0, 0, 0, 0);
	vad->addWidget(abVAD);
	vad->addWidget(qliVadTuningText);
	vad->addWidget(qliVadTuningTextHC);
	vad->addWidget(qsVAD);
	auto *pttRow = new QHBoxLayout();
	pttRow->addWidget(qrPTT);
	pttRow->addWidget(qpbPTT, 1);
	auto *choices = new QVBoxLayout();
	choices->addLayout(pttRow);
	choices->addWidget(qrAmplitude);
	choices->addWidget(qrSNR);
	auto *head = new QHBoxLayout();
	head->addLayout(choices, 1);
	// The talk icon sits at the top right, beside the three trigger choices.
	head->addWidget(qlTalkIcon, 0, Qt::AlignTop);
	auto *trigger = new QVBoxLayout(qwpTrigger);
	trigger->addWidget(vadText);
	trigger->addLayout(head);
	trigger->addWidget(qwVAD);
	trigger->addStretch(1);

	// 5: quality and notifications.
	qwpSettings =
	    makePage(this, "qwpSettings", tr("Quality & Notifications"), tr("Adjust quality and notification settings."));
	auto *quality = new QGroupBox(tr("Quality settings"), qwpSettings);
	quality->setObjectName(QStringLiteral("qgbQuality"));
	auto *qualityGrid = new QGridLayout(quality);
	// The references store the new button and label in the given members; each preset goes on the
	// grid row after those already filled, so call order is row order.
	auto preset = [quality, qualityGrid](QRadioButton *&button, const char *buttonName, const QString &name,
	                                     QLabel *&label, const char *labelName, const QString &explanation) {
		button = radio(quality, buttonName, name);
		label = text(quality, labelName, explanation);
		// Each explanation label is bound to its button as buddy; the constructor also uses it as
		// the button's accessible description.
		label->setBuddy(button);
		const int row = qualityGrid->rowCount();
		qualityGrid->addWidget(button, row, 0, Qt::AlignTop);
		qualityGrid->addWidget(label, row, 1);
	};
	preset(qrbQualityLow, "qrbQualityLow", tr("Low"), qlQualityLow, "qlQualityLow",
	       tr("In this configuration Palvor will use a <b>low amount of bandwidth</b>. This will inevitably result in "
	          "high latency and poor quality. Choose this only if your connection cannot handle the other settings. "
	          "(16kbit/s, 60ms per packet)"));
	preset(qrbQualityBalanced, "qrbQualityBalanced", tr("Balanced"), qlQualityBalanced, "qlQualityBalanced",
	       tr("This is the <b>recommended default</b> configuration. It provides a good balance between quality, "
	          "latency, and bandwidth usage. (40kbit/s, 20ms per packet)"));
	preset(qrbQualityUltra, "qrbQualityUltra", tr("High"), qlQualityUltra, "qlQualityUltra",
	       tr("This configuration is only recommended for use in setups where bandwidth is not an issue, like a LAN. "
	          "It provides the lowest latency supported by Palvor and <b>high quality</b>. (72kbit/s, 10ms per "
	          "packet)"));
	// Shown only when the opened settings match none of the three presets.
	preset(qrbQualityCustom, "qrbQualityCustom", tr("Custom"), qlQualityCustom, "qlQualityCustom",
	       tr("You already set a customized quality configuration in Palvor. Select this setting to keep it."));
	qualityGrid->setColumnStretch(1, 1);
	auto *notifications = new QGroupBox(tr("Notification settings"), qwpSettings);
	notifications->setObjectName(QStringLiteral("qgbNotifications"));
	qrbNotificationTTS =
	    radio(notifications, "qrbNotificationTTS", tr("Use Text-To-Speech to read notifications and messages to you."));
	qrbNotificationSounds =
	    radio(notifications, "qrbNotificationSounds", tr("Disable Text-To-Speech and use sounds instead."));
	// Shown only when the opened notification flags fit neither of the other two choices.
	qrbNotificationCustom = radio(notifications, "qrbNotificationCustom", tr("Keep custom Text-To-Speech settings."));
	auto *notificationLayout = new QVBoxLayout(notifications);
	notificationLayout->addWidget(qrbNotificationTTS);
	notificationLayout->addWidget(qrbNotificationSounds);
	notificationLayout->addWidget(qrbNotificationCustom);
	auto *settingsLayout = new QVBoxLayout(qwpSettings);
	settingsLayout->addWidget(quality);
	settingsLayout->addWidget(notifications);
	settingsLayout->addStretch(1);

	// 6: positional audio.
	qwpPositional =
	    makePage(this, "qwpPositional", tr("Positional Audio"), tr("Adjusting attenuation of positional audio."));
	// The three colors named here match the fills buildScene uses for listener, speakers and
	// source.
	auto *positionalText = text(
	    qwpPositional, "qliPositionalText",
	    tr("Palvor supports positional audio for some games, and will position the voice of other users relative to "
	       "their position in game. Depending on their position, the volume of the voice will be changed between "
	       "the speakers to simulate the direction and distance the other user is at. Such positioning depends on "
	       "your speaker configuration being correct in your operating system, so a test is done here.<br /><br "
	       "/>The graph below shows the position of <font color=\"#56b4e9\">you</font>, the <font "
	       "color=\"#d55e00\">speakers</font> and a <font color=\"#009e73\">moving sound source</font> as if seen "
	       "from above. You should hear the audio move between the channels. You can also use your mouse to position "
	       "the <font color=\"#009e73\">sound source</font> manually."));
	// Toggling this runs on_qcbHeadphone_clicked, which restarts audio with headphone mode.
	qcbHeadphone = check(qwpPositional, "qcbHeadphone", tr("Use headphones"), tr("Use headphones instead of speakers"));
	// The constructor flips this view vertically and filters its mouse events; buildScene sets its
	// scene.
	qgvView = new QGraphicsView(qwpPositional);
	qgvView->setObjectName(QStringLiteral("qgvView"));
	qgvView->setAccessibleName(tr("Graphical positional audio simulation view"));
	qgvView->setAccessibleDescription(
	    tr("This visually represents the positional audio that is currently being played"));
	// The view gets a minimum height and the page's spare height, through the stretch factor
	// below.
	qgvView->setMinimumHeight(120);
	auto *positional = new QVBoxLayout(qwpPositional);
	positional->addWidget(positionalText);
	positional->addWidget(qcbHeadphone);
	positional->addWidget(qgvView, 1);

	// 7: done.
	qwpDone = makePage(this, "qwpDone", tr("Finished"), tr("Enjoy using Palvor"));
	// Closing text of the last page.
	auto *done = text(
	    qwpDone, "qlDone",
	    tr("Congratulations. You should now be ready to enjoy a richer sound experience with Palvor.<br /><br />Palvor "
	       "is under continuous development, and the development team wants to focus on the features that benefit "
	       "the most users. To this end, Palvor supports submitting anonymous statistics about your configuration "
	       "to the developers. These statistics are essential for future development, and also make sure the "
	       "features you use aren't deprecated."));
	// No accessible text is given; accept reads this box into send_usage_statistics.
	qcbUsage =
	    check(qwpDone, "qcbUsage", Drenot::brand(tr("Submit anonymous statistics to the Palvor project")), QString());
	auto *doneLayout = new QVBoxLayout(qwpDone);
	doneLayout->addWidget(done);
	// The check box sits directly under the closing text, with spare height below.
	doneLayout->addWidget(qcbUsage);
	doneLayout->addStretch(1);
}
