/*
 * Builds the messages settings page. At the top is a table with one row per message type, headed
 * by an "All messages" row; its flag columns are checkboxes for console, notification, highlight,
 * text-to-speech, limit and sound file, and its last column holds a sound path. Below it sit
 * groups for text-to-speech, volumes, the chat log and whisper and notification limits. load turns
 * each type's flag bits into checks and save folds the checks back into bits, while the
 * item-changed handler keeps text-to-speech and sound file exclusive on a selected row and keeps
 * the top row in step with the others. Each volume slider and its spin box mirror each other, and
 * accept applies the saved TTS volume and log length to the live log.
 */
#include "ui/config/LogConfig.h"

#include "audio/AudioOutput.h"
#include "audio/AudioOutputSample.h"
#include "core/TextToSpeech.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/widgets/Decibels.h"
#include "ui/widgets/MultiColumnTreeWidget.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

/// The message types in the order of the table's rows. "Plugin message" has no row: the page neither
/// shows nor changes its flags and sound.
constexpr Log::MsgType kRowTypes[] = {
    Log::Debug,
    Log::Critical,
    Log::Warning,
    Log::Information,
    Log::ServerConnected,
    Log::ServerDisconnected,
    Log::UserJoinedServer,
    Log::UserLeftServer,
    Log::UserStartedListeningToChannel,
    Log::UserStoppedListeningToChannel,
    Log::UserRecordingStateChanged,
    Log::UserKickedYouOrByYou,
    Log::UserKicked,
    Log::UserRenamed,
    Log::YouSelfMuted,
    Log::YouSelfUnmuted,
    Log::YouSelfDeafened,
    Log::YouSelfUndeafened,
    Log::OtherSelfMutedDeafened,
    Log::UserMutedYou,
    Log::UserMutedByYou,
    Log::UserMutedOther,
    Log::YouJoinedChannel,
    Log::YouJoinedChannelMoved,
    Log::UserJoinedChannel,
    Log::UserLeftChannel,
    Log::UserConnectedAndEnteredChannel,
    Log::UserLeftChannelAndDisconnected,
    Log::PermissionDenied,
    Log::TextMessage,
    Log::PrivateTextMessage,
};

// The flag columns form one contiguous run from Console to Soundfile, with the Type column before
// it and Path after it.
constexpr int kFirstFlagColumn = LogConfig::ColumnConsole;
constexpr int kLastFlagColumn = LogConfig::ColumnSoundfile;
// Range of the notification and cue volume controls in decibels, shared by their sliders and spin
// boxes and by the conversions in load and save.
constexpr int kLowestDecibels = -60;
constexpr int kHighestDecibels = 30;
constexpr int kMinimumShownRows = 8;

// True for the checkbox columns; Type, Path and any index outside the run give false.
bool isFlagColumn(int column) {
	return column >= kFirstFlagColumn && column <= kLastFlagColumn;
}

} // namespace

const QString LogConfig::name = QStringLiteral("LogConfig");

LogConfig::LogConfig(Settings &settings) : ConfigWidget(settings) {
	// The table is filled after buildForm creates it, and slots are connected by name last, once
	// every object name has been set.
	buildForm();
	buildTable();
	QMetaObject::connectSlotsByName(this);
}

// Maps a flag column to its Log flag bit; any other column, such as Type or Path, gives 0, which
// adds nothing when OR-ed into the flags.
int LogConfig::flagOfColumn(int column) {
	switch (column) {
	case ColumnConsole:
		return Log::FlagConsole;
	case ColumnNotification:
		return Log::FlagNotification;
	case ColumnHighlight:
		return Log::FlagHighlight;
	case ColumnTTS:
		return Log::FlagTts;
	case ColumnLimit:
		return Log::FlagLimit;
	case ColumnSoundfile:
		return Log::FlagSoundfile;
	default:
		return 0;
	}
}

void LogConfig::buildForm() {
	setObjectName(QStringLiteral("LogConfig"));
	setWindowTitle(tr("Messages"));
	resize(657, 627);

	qtwMessages = new MultiColumnTreeWidget(this);
	qtwMessages->setObjectName(QStringLiteral("qtwMessages"));
	qtwMessages->setAccessibleName(tr("Log message types and actions"));
	qtwMessages->setAccessibleDescription(
	    tr("Use up and down keys to navigate through the message types. Use left and right keys to navigate between "
	       "notification possibilities for a single message type."));

	// Small builders that create a widget, give it an object name for connectSlotsByName and hand
	// it back through the reference argument; the group boxes and controls below are made with
	// them.
	auto group = [this](QGroupBox *&box, const char *objectName, const QString &title) {
		box = new QGroupBox(title, this);
		box->setObjectName(QLatin1String(objectName));
	};
	auto check = [](QCheckBox *&box, QWidget *parent, const char *objectName, const QString &text,
	                const QString &toolTip) {
		box = new QCheckBox(text, parent);
		box->setObjectName(QLatin1String(objectName));
		box->setToolTip(toolTip);
	};
	auto labelled = [](QLabel *&label, QWidget *parent, const char *objectName, const QString &text) {
		label = new QLabel(text, parent);
		label->setObjectName(QLatin1String(objectName));
	};
	auto spin = [](QSpinBox *&box, QWidget *parent, const char *objectName, int minimum, int maximum,
	               const QString &suffix) {
		box = new QSpinBox(parent);
		box->setObjectName(QLatin1String(objectName));
		box->setRange(minimum, maximum);
		box->setSuffix(suffix);
	};
	// Sliders get ticks below them; for example, the TTS volume slider gets range 0 to 100, single
	// step 5, page step 20 and a tick every 5.
	auto slider = [](SemanticSlider *&box, QWidget *parent, const char *objectName, int minimum, int maximum,
	                 int single, int page, int tick) {
		box = new SemanticSlider(parent);
		box->setObjectName(QLatin1String(objectName));
		box->setOrientation(Qt::Horizontal);
		box->setRange(minimum, maximum);
		box->setSingleStep(single);
		box->setPageStep(page);
		box->setTickPosition(QSlider::TicksBelow);
		box->setTickInterval(tick);
	};

	group(qgbTTS, "qgbTTS", tr("Text To Speech"));
	check(qcbEnableTTS, qgbTTS, "qcbEnableTTS", tr("Enable Text-to-Speech"), tr("Click to enable Text-to-Speech"));
	check(qcbNoScope, qgbTTS, "qcbNoScope", tr("Omit Message Scope"),
	      tr("If enabled, TTS will not dictate the message scope."));
	check(qcbNoAuthor, qgbTTS, "qcbNoAuthor", tr("Omit Message Author"),
	      tr("If enabled, TTS will not dictate the message author."));
	labelled(qlThreshold, qgbTTS, "qlThreshold", tr("Length threshold"));
	// 0 to 5000 characters, stepped by 10.
	spin(qsbThreshold, qgbTTS, "qsbThreshold", 0, 5000, tr(" Characters"));
	qsbThreshold->setSingleStep(10);
	qsbThreshold->setToolTip(tr("Message length threshold for Text-To-Speech Engine"));
	qsbThreshold->setWhatsThis(tr("Messages longer than this number of characters are not read in full."));
	qsbThreshold->setAccessibleName(tr("Set length threshold"));
	qlThreshold->setBuddy(qsbThreshold);
	check(qcbReadBackOwn, qgbTTS, "qcbReadBackOwn", tr("Read back own messages"),
	      tr("If enabled text messages you send will be read back to you with TTS"));
	auto *ttsLayout = new QGridLayout(qgbTTS);
	ttsLayout->addWidget(qcbEnableTTS, 0, 0);
	ttsLayout->addWidget(qcbNoScope, 0, 1);
	ttsLayout->addWidget(qcbNoAuthor, 0, 2);
	ttsLayout->addWidget(qlThreshold, 1, 0);
	ttsLayout->addWidget(qsbThreshold, 1, 1);
	ttsLayout->addWidget(qcbReadBackOwn, 1, 2);

	group(qgbMessageVolume, "qgbMessageVolume", tr("Message Volume"));
	labelled(qlTTSVolume, qgbMessageVolume, "qlTTSVolume", tr("Text-to-Speech volume"));
	slider(qsTTSVolume, qgbMessageVolume, "qsTTSVolume", 0, 100, 5, 20, 5);
	spin(qsbTTSVolume, qgbMessageVolume, "qsbTTSVolume", 0, 100, tr(" %"));
	// The slider and spin box of one volume show the same value, so they share their tooltip and
	// accessible name.
	for (QWidget *control : {static_cast< QWidget * >(qsTTSVolume), static_cast< QWidget * >(qsbTTSVolume)}) {
		control->setToolTip(tr("Volume of Text-To-Speech Engine"));
		control->setAccessibleName(tr("Text to speech volume"));
	}
	qlTTSVolume->setBuddy(qsTTSVolume);
	labelled(qlNotificationVolume, qgbMessageVolume, "qlNotificationVolume", tr("Notification volume adjustment"));
	slider(qsNotificationVolume, qgbMessageVolume, "qsNotificationVolume", kLowestDecibels, kHighestDecibels, 1, 10,
	       10);
	spin(qsbNotificationVolume, qgbMessageVolume, "qsbNotificationVolume", kLowestDecibels, kHighestDecibels,
	     tr(" dB"));
	for (QWidget *control :
	     {static_cast< QWidget * >(qsNotificationVolume), static_cast< QWidget * >(qsbNotificationVolume)}) {
		control->setToolTip(tr("Volume adjustment for notification sounds"));
		control->setWhatsThis(tr("Changes the volume of the notification sounds; 0 dB plays them unchanged."));
		control->setAccessibleName(tr("Notification sound volume adjustment"));
	}
	qlNotificationVolume->setBuddy(qsNotificationVolume);
	labelled(qlCueVolume, qgbMessageVolume, "qlCueVolume", tr("Audio cue volume adjustment"));
	slider(qsCueVolume, qgbMessageVolume, "qsCueVolume", kLowestDecibels, kHighestDecibels, 1, 10, 10);
	spin(qsbCueVolume, qgbMessageVolume, "qsbCueVolume", kLowestDecibels, kHighestDecibels, tr(" dB"));
	for (QWidget *control : {static_cast< QWidget * >(qsCueVolume), static_cast< QWidget * >(qsbCueVolume)}) {
		control->setToolTip(tr("Volume adjustment for audio cues"));
		control->setWhatsThis(tr("Changes the volume of the audio cues; 0 dB plays them unchanged."));
		control->setAccessibleName(tr("Audio cue volume adjustment"));
	}
	qlCueVolume->setBuddy(qsCueVolume);
	auto *volumeLayout = new QGridLayout(qgbMessageVolume);
	volumeLayout->addWidget(qlTTSVolume, 0, 0);
	volumeLayout->addWidget(qsTTSVolume, 0, 1);
	volumeLayout->addWidget(qsbTTSVolume, 0, 2);
	volumeLayout->addWidget(qlNotificationVolume, 1, 0);
	volumeLayout->addWidget(qsNotificationVolume, 1, 1);
	volumeLayout->addWidget(qsbNotificationVolume, 1, 2);
	volumeLayout->addWidget(qlCueVolume, 2, 0);
	volumeLayout->addWidget(qsCueVolume, 2, 1);
	volumeLayout->addWidget(qsbCueVolume, 2, 2);

	group(qgbMaxBlocks, "qgbMaxBlocks", tr("Chat Log"));
	labelled(qlMaxBlocks, qgbMaxBlocks, "qlMaxBlocks", tr("Maximum chat length"));
	// 0 to 1000000 lines; at 0 the box shows "Unlimited" as its special value text.
	spin(qsbMaxBlocks, qgbMaxBlocks, "qsbMaxBlocks", 0, 1000000, tr(" Lines"));
	qsbMaxBlocks->setSingleStep(100);
	qsbMaxBlocks->setSpecialValueText(tr("Unlimited"));
	qsbMaxBlocks->setAccessibleName(tr("Maximum chat log length"));
	qlMaxBlocks->setBuddy(qsbMaxBlocks);
	check(qcb24HourClock, qgbMaxBlocks, "qcb24HourClock", tr("Use 24-hour clock"),
	      tr("Applies to the time stamps at the start of new messages only."));
	labelled(qlChatMessageMargins, qgbMaxBlocks, "qlChatMessageMargins", tr("Message margins"));
	spin(qsbChatMessageMargins, qgbMaxBlocks, "qsbChatMessageMargins", 0, 100, QString());
	qsbChatMessageMargins->setToolTip(tr("How far individual messages are spaced out from one another."));
	qsbChatMessageMargins->setAccessibleName(tr("Chat message margins"));
	qlChatMessageMargins->setBuddy(qsbChatMessageMargins);
	auto *chatLayout = new QGridLayout(qgbMaxBlocks);
	chatLayout->addWidget(qlMaxBlocks, 0, 0);
	chatLayout->addWidget(qsbMaxBlocks, 0, 1);
	chatLayout->addWidget(qcb24HourClock, 0, 2);
	chatLayout->addWidget(qlChatMessageMargins, 1, 0);
	chatLayout->addWidget(qsbChatMessageMargins, 1, 1);

	group(qgbMisc, "qgbMisc", tr("Misc."));
	check(qcbWhisperFriends, qgbMisc, "qcbWhisperFriends", tr("Only accept whispers from friends"),
	      tr("If checked you will only hear whispers from users you added to your friend list."));
	labelled(label_2, qgbMisc, "label_2", tr("Limit notifications when there are more than"));
	spin(qsbMessageLimitUsers, qgbMisc, "qsbMessageLimitUsers", 0, 9999, QString());
	// A compact box that does not grow with the row, yet shows its longest value in the font in use.
	qsbMessageLimitUsers->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	qsbMessageLimitUsers->setToolTip(tr("Number of users that will trigger message limiting functionality."));
	qsbMessageLimitUsers->setAccessibleName(tr("User limit for notifications"));
	label_2->setBuddy(qsbMessageLimitUsers);
	labelled(label, qgbMisc, "label", tr("users on the server."));
	auto *miscLayout = new QVBoxLayout(qgbMisc);
	miscLayout->addWidget(qcbWhisperFriends);
	auto *limitRow = new QHBoxLayout();
	limitRow->addWidget(label_2);
	limitRow->addWidget(qsbMessageLimitUsers);
	limitRow->addWidget(label);
	limitRow->addStretch(1);
	miscLayout->addLayout(limitRow);

	// Stretch factor 1 gives the message table the spare height, while the groups keep their
	// natural sizes.
	auto *layout = new QVBoxLayout(this);
	layout->addWidget(qtwMessages, 1);
	layout->addWidget(qgbTTS);
	layout->addWidget(qgbMessageVolume);
	layout->addWidget(qgbMaxBlocks);
	layout->addWidget(qgbMisc);

	// Tab order runs through the table and then through the controls group by group; each pair of
	// neighbours is chained, so 17 widgets give 16 setTabOrder calls.
	QWidget *order[] = {
	    qtwMessages,       qcbEnableTTS,        qcbNoScope,   qcbNoAuthor,          qsbThreshold,
	    qcbReadBackOwn,    qsTTSVolume,         qsbTTSVolume, qsNotificationVolume, qsbNotificationVolume,
	    qsCueVolume,       qsbCueVolume,        qsbMaxBlocks, qcb24HourClock,       qsbChatMessageMargins,
	    qcbWhisperFriends, qsbMessageLimitUsers};
	for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i) {
		setTabOrder(order[i - 1], order[i]);
	}
}

void LogConfig::buildTable() {
	// Eight columns: Type, then the flag columns, then Path, matching the two header arrays below
	// index by index.
	qtwMessages->setColumnCount(8);
	qtwMessages->setRootIsDecorated(false);
	qtwMessages->setSelectionMode(QAbstractItemView::SingleSelection);
	QTreeWidgetItem *header = qtwMessages->headerItem();
	const QString headers[] = {tr("Message"),        tr("Console"), tr("Notification"), tr("Highlight"),
	                           tr("Text-To-Speech"), tr("Limit"),   tr("Soundfile"),    tr("Path")};
	const QString headerDescriptions[] = {tr("Message type"),
	                                      tr("Log message to console checkbox"),
	                                      tr("Display pop-up notification for message checkbox"),
	                                      tr("Highlight window for message checkbox"),
	                                      tr("Read message using text to speech checkbox"),
	                                      tr("Limit message notification if user count is high checkbox"),
	                                      tr("Play sound file for message checkbox"),
	                                      tr("Path to sound file")};
	for (int column = 0; column < 8; ++column) {
		header->setText(column, headers[column]);
		// The accessible text describes each column for screen readers, for example "Path to sound
		// file" for the last one.
		header->setData(column, Qt::AccessibleTextRole, headerDescriptions[column]);
	}
	qtwMessages->header()->setSectionResizeMode(ColumnType, QHeaderView::Stretch);
	for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
		qtwMessages->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
	}
	qtwMessages->header()->setStretchLastSection(false);

	// Created first, so it is row 0; every loop over message rows starts at row 1 to skip it.
	allMessagesItem = new QTreeWidgetItem(qtwMessages);
	allMessagesItem->setText(ColumnType, QObject::tr("All messages"));
	allMessagesItem->setToolTip(ColumnConsole, tr("Toggle console for all events"));
	allMessagesItem->setToolTip(ColumnNotification, tr("Toggle pop-up notifications for all events"));
	allMessagesItem->setToolTip(ColumnHighlight, tr("Toggle window highlight (if not active) for all events"));
	allMessagesItem->setToolTip(ColumnTTS, tr("Toggle Text-to-Speech for all events"));
	allMessagesItem->setToolTip(ColumnLimit, tr("Click here to toggle message limiting for all events - If using this "
	                                            "option be sure to change the user limit below."));
	allMessagesItem->setToolTip(ColumnSoundfile, tr("Click here to toggle sound notifications for all events"));
	// Starts unchecked; updateSelectAllButtons later checks a column only when every message row
	// has it checked.
	for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
		allMessagesItem->setCheckState(column, Qt::Unchecked);
	}

	for (const Log::MsgType type : kRowTypes) {
		// The name comes from Log::msgName, is translated in the "Log" context and is then used in
		// every tooltip of the row.
		const QString typeName = QCoreApplication::translate("Log", Log::msgName(type).toUtf8().constData());
		auto *item = new QTreeWidgetItem(qtwMessages);
		item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
		// The row stores its own type under UserRole, and load and save read it back from there
		// instead of relying on the row's position.
		item->setData(ColumnType, Qt::UserRole, static_cast< int >(type));
		item->setText(ColumnType, typeName);
		item->setToolTip(ColumnConsole, tr("Toggle console for %1 events").arg(typeName));
		item->setWhatsThis(ColumnConsole, tr("Whether %1 events are written to the message log.").arg(typeName));
		item->setToolTip(ColumnNotification, tr("Toggle pop-up notifications for %1 events").arg(typeName));
		item->setWhatsThis(ColumnNotification,
		                   tr("Whether a pop-up notification is shown for every %1 event.").arg(typeName));
		item->setToolTip(ColumnHighlight, tr("Toggle window highlight (if not active) for %1 events").arg(typeName));
		item->setWhatsThis(
		    ColumnHighlight,
		    tr("Whether the window is highlighted for every %1 event while it is not active.").arg(typeName));
		item->setToolTip(ColumnTTS, tr("Toggle Text-To-Speech for %1 events").arg(typeName));
		item->setWhatsThis(ColumnTTS, tr("Whether %1 events are read aloud, contents included. Text-to-speech and a "
		                                 "sound file are not used together for one event type.")
		                                  .arg(typeName));
		item->setToolTip(ColumnLimit, tr("Toggle message limiting behavior for %1 events ").arg(typeName));
		item->setWhatsThis(ColumnLimit, tr("Whether the notification sound of %1 events is left out while more users "
		                                   "than the limit below are on the server.")
		                                    .arg(typeName));
		item->setToolTip(ColumnSoundfile, tr("Click here to toggle sound notification for %1 events").arg(typeName));
		item->setWhatsThis(ColumnSoundfile, tr("Whether a sound file of your choice is played for %1 events. "
		                                       "Text-to-speech and a sound file are not used together for one event "
		                                       "type.")
		                                        .arg(typeName));
		const QString pathTip = tr("Path to sound file used for sound notifications in the case of %1 events<br />"
		                           "Single click to play<br />Double-click to change")
		                            .arg(typeName);
		item->setToolTip(ColumnPath, pathTip);
		item->setWhatsThis(ColumnPath,
		                   pathTip + tr("<br />The file is played only while the sound file column of the row is "
		                                "checked."));
		// Every flag starts unchecked until load sets it from the settings.
		for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
			item->setCheckState(column, Qt::Unchecked);
		}
	}
	// Enough rows to read the table without scrolling at every step; the dialog lets the page
	// scroll when the window is lower than that.
	qtwMessages->setMinimumHeight(qtwMessages->header()->sizeHint().height() +
	                              kMinimumShownRows * qtwMessages->sizeHintForRow(0) + 2 * qtwMessages->frameWidth());
}

QString LogConfig::title() const {
	return windowTitle();
}

const QString &LogConfig::getName() const {
	return name;
}

QIcon LogConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_msgs.png"));
}

void LogConfig::load(const Settings &record) {
	// While m_loading is set, on_qtwMessages_itemChanged skips the TTS/sound-file exclusivity, so
	// a record with both flags set loads with both checked.
	m_loading = true;
	for (int row = 1; row < qtwMessages->topLevelItemCount(); ++row) {
		QTreeWidgetItem *item = qtwMessages->topLevelItem(row);
		const int type = item->data(ColumnType, Qt::UserRole).toInt();
		// A type without an entry loads as all unchecked; for example, flags holding only the
		// console and sound file bits check exactly those two columns.
		const int flags = record.messageFlags.value(type, 0);
		for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
			// Each setCheckState here still fires itemChanged, and the handler then refreshes the
			// top row and the cell's accessible description.
			item->setCheckState(column, (flags & flagOfColumn(column)) ? Qt::Checked : Qt::Unchecked);
		}
		// A type without a stored sound gets an empty path.
		item->setText(ColumnPath, record.messageSounds.value(type));
	}
	m_loading = false;

	qsbMaxBlocks->setValue(record.max_log_length);
	qcb24HourClock->setChecked(record.use_24h_clock_format);
	qsbChatMessageMargins->setValue(record.log_message_margins);
	loadSlider(qsTTSVolume, record.tts_volume);
	qsbThreshold->setValue(record.tts_threshold);
	qcbReadBackOwn->setChecked(record.tts_readback);
	qcbNoScope->setChecked(record.tts_ignore_scope);
	qcbNoAuthor->setChecked(record.tts_ignore_author);
	qcbEnableTTS->setChecked(record.enable_tts);
	// The stored notification and cue volumes pass through decibelsForControl to become slider
	// positions within -60 to 30 dB.
	loadSlider(qsNotificationVolume, decibelsForControl(record.notification_volume, kLowestDecibels, kHighestDecibels));
	loadSlider(qsCueVolume, decibelsForControl(record.cue_volume, kLowestDecibels, kHighestDecibels));
	qcbWhisperFriends->setChecked(record.restrict_whispers_to_friends);
	qsbMessageLimitUsers->setValue(record.notification_user_limit);
}

void LogConfig::save() const {
	for (int row = 1; row < qtwMessages->topLevelItemCount(); ++row) {
		const QTreeWidgetItem *item = qtwMessages->topLevelItem(row);
		const int type = item->data(ColumnType, Qt::UserRole).toInt();
		// Flags are rebuilt from the checks alone; for example, Console and Soundfile checked give
		// FlagConsole | FlagSoundfile.
		int flags = 0;
		for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
			if (item->checkState(column) == Qt::Checked) {
				flags |= flagOfColumn(column);
			}
		}
		// A type without an entry counts as no flags and no sound, so none is added for those.
		if (flags != 0 || settings.messageFlags.contains(type)) {
			settings.messageFlags.insert(type, flags);
		}
		const QString path = item->text(ColumnPath);
		// Likewise a path is written when it is non-empty or when the type already has a sound, so
		// an existing entry is overwritten even with an empty path.
		if (!path.isEmpty() || settings.messageSounds.contains(type)) {
			settings.messageSounds.insert(type, path);
		}
	}
	settings.max_log_length = qsbMaxBlocks->value();
	settings.use_24h_clock_format = qcb24HourClock->isChecked();
	settings.log_message_margins = qsbChatMessageMargins->value();
	// The TTS volume is stored as the slider's 0 to 100 value, unchanged.
	settings.tts_volume = qsTTSVolume->value();
	settings.tts_threshold = qsbThreshold->value();
	settings.tts_readback = qcbReadBackOwn->isChecked();
	settings.tts_ignore_scope = qcbNoScope->isChecked();
	settings.tts_ignore_author = qcbNoAuthor->isChecked();
	settings.enable_tts = qcbEnableTTS->isChecked();
	// The page's copy holds the live factors here: one of 0 left at the lowest value stays silent.
	settings.notification_volume =
	    factorForControl(qsNotificationVolume->value(), settings.notification_volume, kLowestDecibels);
	settings.cue_volume = factorForControl(qsCueVolume->value(), settings.cue_volume, kLowestDecibels);
	settings.restrict_whispers_to_friends = qcbWhisperFriends->isChecked();
	settings.notification_user_limit = qsbMessageLimitUsers->value();
}

void LogConfig::accept() const {
	// Without global state or a log there is nothing live to update, and accept returns without
	// change.
	Log *log = g_globalState ? g_globalState->log : nullptr;
	if (!log) {
		return;
	}
	// The TTS volume is applied only when a TTS engine with a voice exists.
	if (log->tts && log->tts->hasVoice()) {
		log->tts->setVolume(settings.tts_volume);
	}
	// Applies the saved maximum length to the live log; the box shows 0 as "Unlimited".
	log->setMaximumLength(settings.max_log_length);
}

void LogConfig::on_qtwMessages_itemChanged(QTreeWidgetItem *item, int column) {
	// The exclusivity rule applies only to a selected message row outside loading, so changes made
	// by code to other rows, or made during loading, pass through.
	if (!m_loading && item != allMessagesItem && item->isSelected()) {
		if (column == ColumnTTS && item->checkState(ColumnTTS) != Qt::Unchecked) {
			// This setCheckState fires itemChanged again for the Soundfile column; because that
			// column is now unchecked, the nested call only refreshes the top row and the
			// description.
			item->setCheckState(ColumnSoundfile, Qt::Unchecked);
		} else if (column == ColumnSoundfile && item->checkState(ColumnSoundfile) != Qt::Unchecked) {
			item->setCheckState(ColumnTTS, Qt::Unchecked);
			if (item->text(ColumnPath).isEmpty()) {
				// Checking the sound file of a row with no path opens the file chooser at once; if
				// the chooser is cancelled, the column stays checked with an empty path.
				browseForAudioFile();
			}
		}
	}

	if (item == allMessagesItem) {
		if (isFlagColumn(column)) {
			// Signals are blocked while the column is copied to every row, so a row change does
			// not re-enter this handler and recompute the top row partway through.
			const QSignalBlocker blocker(qtwMessages);
			const Qt::CheckState state = allMessagesItem->checkState(column);
			for (int row = 1; row < qtwMessages->topLevelItemCount(); ++row) {
				QTreeWidgetItem *message = qtwMessages->topLevelItem(row);
				message->setCheckState(column, state);
				describeCheckState(message, column);
			}
		}
	} else {
		// Any change to a message row recomputes the top row's checks.
		updateSelectAllButtons();
	}

	if (isFlagColumn(column)) {
		// Refreshes the accessible description of the changed cell, for the top row as well as for
		// message rows.
		describeCheckState(item, column);
	}
}

void LogConfig::describeCheckState(QTreeWidgetItem *item, int column) {
	// Changing the description is a change of the item, which must not run the handler again.
	const QSignalBlocker blocker(qtwMessages);
	item->setData(column, Qt::AccessibleDescriptionRole,
	              item->checkState(column) == Qt::Checked ? tr("checked") : tr("unchecked"));
}

void LogConfig::updateSelectAllButtons() {
	// Indexed by column, so the entries below kFirstFlagColumn exist but are never read.
	bool allChecked[kLastFlagColumn + 1];
	std::fill(std::begin(allChecked), std::end(allChecked), true);
	// Counts the flag columns that may still be fully checked; once every column has met an
	// unchecked row, the scan stops. For example, if row 1 is unchecked everywhere, the loop ends
	// after that row.
	int columnsLeft = kLastFlagColumn - kFirstFlagColumn + 1;
	for (int row = 1; row < qtwMessages->topLevelItemCount() && columnsLeft > 0; ++row) {
		const QTreeWidgetItem *message = qtwMessages->topLevelItem(row);
		for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
			if (allChecked[column] && message->checkState(column) != Qt::Checked) {
				allChecked[column] = false;
				--columnsLeft;
			}
		}
	}
	// Blocked so that setting the top row does not reach on_qtwMessages_itemChanged, whose top-row
	// branch would overwrite every message row with this state.
	const QSignalBlocker blocker(qtwMessages);
	for (int column = kFirstFlagColumn; column <= kLastFlagColumn; ++column) {
		allMessagesItem->setCheckState(column, allChecked[column] ? Qt::Checked : Qt::Unchecked);
	}
}

void LogConfig::on_qtwMessages_itemClicked(QTreeWidgetItem *item, int column) {
	// Only a click on the Path cell of a message row plays anything.
	if (column != ColumnPath || item == allMessagesItem || !g_globalState) {
		return;
	}
	const AudioOutputPtr output = g_globalState->audioOutput;
	if (!output) {
		return;
	}
	// Plays the row's file at the notification volume from the global settings, not at the page's
	// unsaved slider value; when playing fails, the file chooser opens instead.
	if (!output->playSample(item->text(ColumnPath), g_globalState->settings.notification_volume, false)) {
		browseForAudioFile();
	}
}

void LogConfig::on_qtwMessages_itemDoubleClicked(QTreeWidgetItem *item, int column) {
	if (column == ColumnPath && item != allMessagesItem) {
		browseForAudioFile();
	}
}

void LogConfig::browseForAudioFile() {
	// Works on the first selected row, not on the row passed to the calling handler; with no
	// selection nothing happens.
	const QList< QTreeWidgetItem * > selected = qtwMessages->selectedItems();
	if (selected.isEmpty()) {
		return;
	}
	QTreeWidgetItem *item = selected.first();
	const QString file = AudioOutputSample::chooseSoundFile(item->text(ColumnPath));
	// An empty result, as from a cancelled chooser, leaves the row unchanged.
	if (file.isEmpty()) {
		return;
	}
	item->setText(ColumnPath, file);
	// Checking Soundfile fires itemChanged, which unchecks TTS if the row is selected.
	item->setCheckState(ColumnSoundfile, Qt::Checked);
}

void LogConfig::on_qsNotificationVolume_valueChanged(int value) {
	// Mirrors the slider into the spin box, whose own slot sets the slider back; Qt emits
	// valueChanged only on a real change, so the round trip stops after one step.
	qsbNotificationVolume->setValue(value);
	// The accessible value reads, for example, "-12 decibels", with the unit translated.
	setSemanticValue(qsNotificationVolume, QStringLiteral("%1 %2").arg(value).arg(tr("decibels")));
}

void LogConfig::on_qsCueVolume_valueChanged(int value) {
	qsbCueVolume->setValue(value);
	setSemanticValue(qsCueVolume, QStringLiteral("%1 %2").arg(value).arg(tr("decibels")));
}

void LogConfig::on_qsTTSVolume_valueChanged(int value) {
	qsbTTSVolume->setValue(value);
	// The accessible value of the TTS slider is given as a percentage.
	setSemanticValuePercent(qsTTSVolume, QStringLiteral("%"));
}

void LogConfig::on_qsbNotificationVolume_valueChanged(int value) {
	// The spin box half of the mirror; the slider slot then sets the spin box back only if the
	// value differs, which it does not.
	qsNotificationVolume->setValue(value);
}

void LogConfig::on_qsbCueVolume_valueChanged(int value) {
	qsCueVolume->setValue(value);
}

void LogConfig::on_qsbTTSVolume_valueChanged(int value) {
	qsTTSVolume->setValue(value);
}

#include "moc_LogConfig.cpp"
