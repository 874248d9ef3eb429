/*
 * Tests for the messages settings page and for what its settings make Log do. Recorded gathers
 * everything the fakes observe: RecordingNotifier counts highlights and tray titles,
 * RecordingVoice keeps spoken text and volume, and the fixture's sound player lambda records files
 * and volumes. SetUp wires these fakes and a QTextBrowser into state->log before each test, so
 * after Apply a test can log a message and see its effects. The cases cover table order, loading
 * and saving of flags and sound paths, the All messages row, speech and sound excluding each
 * other, decibel volumes, other controls, speech volume and log length.
 */
#include "ConfigPageTest.h"

#include "core/TextToSpeech.h"
#include "platform/SpeechVoice.h"
#include "ui/config/LogConfig.h"
#include "ui/log/Log.h"
#include "ui/log/LogNotifier.h"
#include "ui/widgets/MultiColumnTreeWidget.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextBrowser>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Recorded {
	int highlights = 0;
	QStringList trayTitles;
	QStringList sounds;
	QList< float > soundVolumes;
	QStringList spoken;
	// -1 marks that setVolume has not been called.
	int volume = -1;
};

class RecordingNotifier : public LogNotifier {
public:
	explicit RecordingNotifier(Recorded &r) : m_r(r) {}
	// The notifier reports the log as not in view.
	bool logInView() const override { return false; }
	void highlight() override { ++m_r.highlights; }
	void trayMessage(const QString &title, const QString &, QSystemTrayIcon::MessageIcon, int) override {
		m_r.trayTitles << title;
	}

private:
	Recorded &m_r;
};

class RecordingVoice : public SpeechVoice {
public:
	explicit RecordingVoice(Recorded &r) : m_r(r) {}
	void speak(const QString &text) override { m_r.spoken << text; }
	void setVolume(quint16 volume) override { m_r.volume = volume; }

private:
	Recorded &m_r;
};

class LogConfigTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		registerPage(4000, [](Settings &settings) -> ConfigWidget * { return new LogConfig(settings); });
		Log *log = state->log;
		log->setView(&view, nullptr);
		log->setNotifier(std::make_unique< RecordingNotifier >(rec));
		log->setSoundPlayer([this](const QString &file, float volume) {
			rec.sounds << file;
			rec.soundVolumes << volume;
			return true;
		});
		// The fixture replaces the log's text-to-speech with one driven by RecordingVoice,
		// deleting the old one first; the new one takes the log as its parent.
		delete log->tts;
		log->tts = new TextToSpeech(std::make_unique< RecordingVoice >(rec), log);
	}

	QTreeWidget *table() { return control< QTreeWidget >("qtwMessages"); }
	// Skips row 0, the All messages row, and matches the type stored in column 0 under
	// Qt::UserRole. It returns null for a type the table does not list.
	QTreeWidgetItem *row(Log::MsgType type) {
		for (int i = 1; i < table()->topLevelItemCount(); ++i) {
			if (table()->topLevelItem(i)->data(0, Qt::UserRole).toInt() == type) {
				return table()->topLevelItem(i);
			}
		}
		return nullptr;
	}
	/// Toggles a cell with the keyboard, as a user moving through the table does.
	void toggle(QTreeWidgetItem *item, int column) {
		table()->setCurrentItem(item, column);
		QTest::keyClick(table(), Qt::Key_Space);
	}

	QTextBrowser view;
	Recorded rec;
};

TEST_F(LogConfigTest, TheTableListsEveryTypeButPluginMessagesInItsOrder) {
	openDialog();
	QTreeWidget *messages = table();
	// The table holds one All messages row and 31 message types.
	ASSERT_EQ(messages->topLevelItemCount(), 32);
	EXPECT_EQ(messages->topLevelItem(0)->text(0), QStringLiteral("All messages"));
	// The types in their display order, which is not numeric.
	const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  29, 30, 8,  9,  10, 23, 11, 20,
	                     21, 22, 12, 13, 14, 15, 24, 25, 16, 17, 26, 27, 18, 19, 28};
	for (int i = 0; i < 31; ++i) {
		QTreeWidgetItem *item = messages->topLevelItem(i + 1);
		EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), order[i]) << "row " << i + 1;
		EXPECT_EQ(item->text(0), Log::msgName(static_cast< Log::MsgType >(order[i])));
	}
	EXPECT_EQ(row(Log::UserKicked)->toolTip(LogConfig::ColumnConsole),
	          QStringLiteral("Toggle console for User kicked events"));
	EXPECT_EQ(messages->headerItem()->data(LogConfig::ColumnSoundfile, Qt::AccessibleTextRole).toString(),
	          QStringLiteral("Play sound file for message checkbox"));
	EXPECT_EQ(messages->headerItem()->text(LogConfig::ColumnPath), QStringLiteral("Path"));
}

TEST_F(LogConfigTest, FlagsAndSoundsOfEveryTypeLoadAndSave) {
	Settings &live = state->settings;
	// TextMessage gets console, sound file and limit flags with a path, UserRenamed loses its
	// flags, and PluginMessage gets flags and a sound the page must not touch.
	live.messageFlags[Log::TextMessage] = Log::FlagConsole | Log::FlagSoundfile | Log::FlagLimit;
	live.messageSounds[Log::TextMessage] = QStringLiteral("/sounds/chat.wav");
	live.messageFlags.remove(Log::UserRenamed);
	live.messageFlags[Log::PluginMessage] = 0x3f;
	live.messageSounds[Log::PluginMessage] = QStringLiteral("/sounds/plugin.wav");
	openDialog();
	for (int type = 0; type < 31; ++type) {
		QTreeWidgetItem *item = row(static_cast< Log::MsgType >(type));
		ASSERT_NE(item, nullptr) << type;
		const int flags = live.messageFlags.value(type, 0);
		// Each check box must be checked exactly when the flag that flagOfColumn gives for its
		// column is set in the stored flags.
		for (int column = LogConfig::ColumnConsole; column <= LogConfig::ColumnSoundfile; ++column) {
			EXPECT_EQ(item->checkState(column) == Qt::Checked, (flags & LogConfig::flagOfColumn(column)) != 0)
			    << "type " << type << " column " << column;
		}
		EXPECT_EQ(item->text(LogConfig::ColumnPath), live.messageSounds.value(type)) << type;
	}
	EXPECT_EQ(row(Log::UserRenamed)->checkState(LogConfig::ColumnConsole), Qt::Unchecked)
	    << "a type without flags loads unchecked";

	// RestoreDefaults shows default paths with no sound file checked. Reset brings back the loaded
	// values, and Apply must then store them unchanged.
	const Settings before = live;
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	const Settings defaults;
	for (int type = 0; type < 31; ++type) {
		EXPECT_EQ(row(static_cast< Log::MsgType >(type))->checkState(LogConfig::ColumnSoundfile), Qt::Unchecked)
		    << "no default plays a sound file";
		EXPECT_EQ(row(static_cast< Log::MsgType >(type))->text(LogConfig::ColumnPath),
		          defaults.messageSounds.value(type));
	}
	click(pageButton(QDialogButtonBox::Reset));
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(live.messageFlags, before.messageFlags) << "an untouched table saves what it loaded";
	EXPECT_EQ(live.messageSounds, before.messageSounds);

	// A type with no flags gains exactly FlagHighlight from one toggle.
	toggle(row(Log::UserRenamed), LogConfig::ColumnHighlight);
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(live.messageFlags.value(Log::UserRenamed), int(Log::FlagHighlight));
	EXPECT_EQ(live.messageFlags.value(Log::PluginMessage), 0x3f) << "plugin messages are never touched";
	EXPECT_EQ(live.messageSounds.value(Log::PluginMessage), QStringLiteral("/sounds/plugin.wav"));
}

TEST_F(LogConfigTest, TheAllMessagesRowFollowsAndSetsItsColumn) {
	Settings &live = state->settings;
	// Every type is set to console only, and Debug gets a path so that checking its sound file
	// opens no file chooser.
	for (int type = 0; type <= 31; ++type) {
		live.messageFlags[type] = Log::FlagConsole;
	}
	live.messageSounds[Log::Debug] = QStringLiteral(":/Critical.ogg");
	openDialog();
	QTreeWidgetItem *all = table()->topLevelItem(0);
	// The All row is checked in a column only while every row is; unchecking one Warning box
	// clears it.
	EXPECT_EQ(all->checkState(LogConfig::ColumnConsole), Qt::Checked);
	EXPECT_EQ(all->checkState(LogConfig::ColumnTTS), Qt::Unchecked);
	toggle(row(Log::Warning), LogConfig::ColumnConsole);
	EXPECT_EQ(all->checkState(LogConfig::ColumnConsole), Qt::Unchecked);
	toggle(row(Log::Warning), LogConfig::ColumnConsole);
	EXPECT_EQ(all->checkState(LogConfig::ColumnConsole), Qt::Checked);
	EXPECT_EQ(row(Log::Warning)->data(LogConfig::ColumnConsole, Qt::AccessibleDescriptionRole).toString(),
	          QStringLiteral("checked"));

	toggle(row(Log::Debug), LogConfig::ColumnSoundfile); // with a path: no chooser
	// Checking TTS on the All row checks it in every row, and Debug's sound file stays checked,
	// unlike with a single-row toggle.
	toggle(all, LogConfig::ColumnTTS);
	for (int i = 1; i < table()->topLevelItemCount(); ++i) {
		EXPECT_EQ(table()->topLevelItem(i)->checkState(LogConfig::ColumnTTS), Qt::Checked) << i;
	}
	EXPECT_EQ(row(Log::Debug)->checkState(LogConfig::ColumnSoundfile), Qt::Checked)
	    << "the bulk change does not apply the speech-or-sound rule";
}

TEST_F(LogConfigTest, SpeechAndSoundExcludeEachOtherAndAPathIsAskedFor) {
	// The test file chooser answers in turn: the first request is cancelled and the second returns
	// the given path.
	env.set("DRENOT_TEST_FILE", "<cancel>;:/UserJoinedChannel.ogg");
	state->settings.messageSounds.remove(Log::Information);
	state->settings.messageFlags[Log::Information] = Log::FlagConsole | Log::FlagTts;
	openDialog();
	QTreeWidgetItem *information = row(Log::Information);
	// Information speaks and has no path. Checking its sound file unchecks TTS and opens the
	// chooser; the cancel leaves the box checked with an empty path.
	toggle(information, LogConfig::ColumnSoundfile);
	EXPECT_EQ(information->checkState(LogConfig::ColumnTTS), Qt::Unchecked);
	EXPECT_EQ(information->checkState(LogConfig::ColumnSoundfile), Qt::Checked) << "a cancelled chooser keeps it";
	EXPECT_TRUE(information->text(LogConfig::ColumnPath).isEmpty());
	// Checking TTS again unchecks the sound file.
	toggle(information, LogConfig::ColumnTTS);
	EXPECT_EQ(information->checkState(LogConfig::ColumnSoundfile), Qt::Unchecked);

	// A double-click on the path chooses the file and turns the sound on.
	table()->setCurrentItem(information, LogConfig::ColumnPath);
	const QRect cell = table()->visualItemRect(information);
	// The click lands 4 pixels inside the Path section, at the row's vertical centre.
	const int x = table()->header()->sectionViewportPosition(LogConfig::ColumnPath) + 4;
	// A double click starts with a click; QTest sends only its second half.
	QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, cell.center().y()));
	QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, cell.center().y()));
	EXPECT_EQ(information->text(LogConfig::ColumnPath), QStringLiteral(":/UserJoinedChannel.ogg"));
	EXPECT_EQ(information->checkState(LogConfig::ColumnSoundfile), Qt::Checked);
	EXPECT_EQ(information->checkState(LogConfig::ColumnTTS), Qt::Unchecked);
}

TEST_F(LogConfigTest, TheTableDrivesWhatTheNextMessageDoes) {
	// Each case toggles one column of Information, starting from console only, applies the change,
	// logs one message and checks the single effect that column controls.
	struct Case {
		const char *what;
		int column;
		std::function< void(int linesBefore) > check;
	};
	Settings &live = state->settings;
	// TTS is enabled globally so the speech case can speak, and the path is set so the sound case
	// needs no chooser.
	live.enable_tts = true;
	live.messageFlags[Log::Information] = Log::FlagConsole;
	live.messageSounds[Log::Information] = QStringLiteral(":/UserJoinedChannel.ogg");
	const Case cases[] = {
	    {"console off", LogConfig::ColumnConsole,
	     [this](int before) { EXPECT_EQ(state->log->lines().size(), before); }},
	    {"pop-up on", LogConfig::ColumnNotification,
	     [this](int) { EXPECT_EQ(rec.trayTitles, QStringList({QStringLiteral("Information")})); }},
	    {"highlight on", LogConfig::ColumnHighlight, [this](int) { EXPECT_EQ(rec.highlights, 1); }},
	    {"speech on", LogConfig::ColumnTTS, [this](int) { EXPECT_FALSE(rec.spoken.isEmpty()); }},
	    {"sound on", LogConfig::ColumnSoundfile,
	     [this](int) { EXPECT_EQ(rec.sounds, QStringList({QStringLiteral(":/UserJoinedChannel.ogg")})); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		live.messageFlags[Log::Information] = Log::FlagConsole;
		openDialog();
		toggle(row(Log::Information), c.column);
		click(dialogButton(QDialogButtonBox::Apply));
		dialog.reset();
		// rec is reset after Apply, so only the next message's effects are counted.
		rec = Recorded();
		Log *log = state->log;
		const int linesBefore = log->lines().size();
		Log::log(Log::Information, QStringLiteral("the next message"));
		// Only the console-off case must leave the line count unchanged; every other case adds one
		// line.
		if (c.column != LogConfig::ColumnConsole) {
			EXPECT_EQ(log->lines().size(), linesBefore + 1);
		}
		c.check(linesBefore);
	}
}

TEST_F(LogConfigTest, VolumesAreShownInDecibelsAndAStoredZeroAsTheLowest) {
	// The shown value is round(6 * log2(factor)), so 0.5 gives -6 and 2 gives 6. It is limited to
	// -60 to 30. A stored zero shows -60 and is saved back as zero. A negative or NaN factor
	// becomes 2^(-60/6) = 0.000976562, and 1e9 becomes 2^(30/6) = 32.
	const struct {
		float factor;
		int shown;
		float saved;
	} cases[] = {
	    {1.0f, 0, 1.0f},          {0.5f, -6, 0.5f},  {2.0f, 6, 2.0f}, {0.0f, -60, 0.0f}, {-1.0f, -60, 0.000976562f},
	    {NAN, -60, 0.000976562f}, {1e9f, 30, 32.0f},
	};
	for (const auto &c : cases) {
		state->settings.notification_volume = c.factor;
		state->settings.cue_volume = c.factor;
		openDialog();
		for (const char *slider : {"qsNotificationVolume", "qsCueVolume"}) {
			EXPECT_EQ(control< QSlider >(slider)->value(), c.shown) << c.factor << " " << slider;
		}
		// The spin box follows its slider, and the slider's semantic value reads the same number
		// in decibels.
		EXPECT_EQ(control< QSpinBox >("qsbNotificationVolume")->value(), c.shown) << "the box follows";
		EXPECT_EQ(control< SemanticSlider >("qsCueVolume")->semanticValue, QStringLiteral("%1 decibels").arg(c.shown));
		click(dialogButton(QDialogButtonBox::Apply));
		EXPECT_NEAR(state->settings.notification_volume, c.saved, 1e-6f) << c.factor;
		EXPECT_NEAR(state->settings.cue_volume, c.saved, 1e-6f) << c.factor;
		dialog.reset();
	}

	// A silent factor the user turns up takes the shown value.
	state->settings.notification_volume = 0.0f;
	openDialog();
	control< QSpinBox >("qsbNotificationVolume")->setValue(-54);
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_NEAR(state->settings.notification_volume, 0.001953125f, 1e-7f);
	EXPECT_EQ(state->settings.cue_volume, 32.0f) << "the untouched one stays";
}

TEST_F(LogConfigTest, EveryOtherSettingHasItsControl) {
	// The same shape as the flag and number helpers elsewhere: flag inverts a bool, and number
	// writes a given other value.
	auto flag = [](const char *key, const char *control, bool Settings::*member) {
		return PageBinding{key, control, [member](const Settings &s) { return QVariant(s.*member); },
		                   [member](Settings &s) { s.*member = !(s.*member); }};
	};
	auto number = [](const char *key, const char *control, int Settings::*member, int other) {
		return PageBinding{key, control, [member](const Settings &s) { return QVariant(s.*member); },
		                   [member, other](Settings &s) { s.*member = other; }};
	};
	checkBindings(
	    QStringLiteral("Messages"),
	    {
	        flag("enable_tts", "qcbEnableTTS", &Settings::enable_tts),
	        flag("tts_ignore_scope", "qcbNoScope", &Settings::tts_ignore_scope),
	        flag("tts_ignore_author", "qcbNoAuthor", &Settings::tts_ignore_author),
	        number("tts_threshold", "qsbThreshold", &Settings::tts_threshold, 1200),
	        flag("tts_readback", "qcbReadBackOwn", &Settings::tts_readback),
	        number("tts_volume", "qsTTSVolume", &Settings::tts_volume, 40),
	        {"notification_volume", "qsNotificationVolume",
	         [](const Settings &s) { return QVariant(int(std::lround(6 * std::log2(s.notification_volume)))); },
	         [](Settings &s) { s.notification_volume = 0.25f; }},
	        {"cue_volume", "qsCueVolume",
	         [](const Settings &s) { return QVariant(int(std::lround(6 * std::log2(s.cue_volume)))); },
	         [](Settings &s) { s.cue_volume = 4.0f; }},
	        number("max_log_length", "qsbMaxBlocks", &Settings::max_log_length, 500),
	        flag("use_24h_clock_format", "qcb24HourClock", &Settings::use_24h_clock_format),
	        number("log_message_margins", "qsbChatMessageMargins", &Settings::log_message_margins, 9),
	        flag("restrict_whispers_to_friends", "qcbWhisperFriends", &Settings::restrict_whispers_to_friends),
	        number("notification_user_limit", "qsbMessageLimitUsers", &Settings::notification_user_limit, 7),
	    });
}

TEST_F(LogConfigTest, ApplySetsTheSpeechVolumeAndTheLogLength) {
	openDialog();
	// Setting the box moves its slider, and Apply must pass 35 to the voice's setVolume.
	control< QSpinBox >("qsbTTSVolume")->setValue(35);
	EXPECT_EQ(control< QSlider >("qsTTSVolume")->value(), 35) << "the slider follows its box";
	EXPECT_EQ(control< SemanticSlider >("qsTTSVolume")->semanticValue, QStringLiteral("35 %"));
	// With a limit of 100, after 150 messages the view keeps at most 100 blocks, holding the
	// newest line and dropping the first.
	control< QSpinBox >("qsbMaxBlocks")->setValue(100);
	EXPECT_EQ(control< QSpinBox >("qsbMaxBlocks")->text(), QStringLiteral("100 Lines"));
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(rec.volume, 35);
	for (int i = 0; i < 150; ++i) {
		Log::log(Log::Information, QStringLiteral("line %1").arg(i));
	}
	EXPECT_LE(view.document()->blockCount(), 100);
	EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("line 149")));
	EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("line 0\n")));

	// A message longer than the limit is the one that stays.
	control< QSpinBox >("qsbMaxBlocks")->setValue(1);
	click(dialogButton(QDialogButtonBox::Apply));
	Log::log(Log::Information, QStringLiteral("<p>first part</p><p>second part</p><p>third part</p>"));
	EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("third part")));
	EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("line 149")));
	// Zero shows "Unlimited", after which 150 more messages leave well over 300 blocks in the
	// view.
	control< QSpinBox >("qsbMaxBlocks")->setValue(0);
	EXPECT_EQ(control< QSpinBox >("qsbMaxBlocks")->text(), QStringLiteral("Unlimited"));
	click(dialogButton(QDialogButtonBox::Apply));
	for (int i = 0; i < 150; ++i) {
		Log::log(Log::Information, QStringLiteral("unlimited %1").arg(i));
	}
	EXPECT_GT(view.document()->blockCount(), 300);
}

} // namespace
