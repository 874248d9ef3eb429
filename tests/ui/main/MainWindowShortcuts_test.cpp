/*
 * Checks the main window's global shortcuts: that each number carries the expected object name,
 * title, texts and default data, and that firing a shortcut changes the window and the shared
 * settings as intended. Every test builds a TestMainWindow first, then reaches shortcuts by number
 * through GlobalShortcutEngine::engine and calls fire with a press flag and data. Presses and
 * releases are fired separately. This lets a test show that a release leaves state alone where a
 * shortcut acts only on press, and that it does act where a shortcut works on both edges, as
 * push-to-mute does.
 */
#include "MainWindowFixture.h"

#include "settings/ChannelTarget.h"
#include "settings/ShortcutTarget.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/widgets/PVComboBox.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>

#include <gtest/gtest.h>

namespace {

class MainWindowShortcutsTest : public MainWindowFixture {
protected:
	// Looks a shortcut up by its number, not by a position in a list, and dereferences the engine
	// without a check, so tests call it only after a TestMainWindow exists.
	static GlobalShortcut *shortcut(int index) { return GlobalShortcutEngine::engine->shortcut(index); }
};

TEST_F(MainWindowShortcutsTest, ShortcutsHaveTheirNumbersNamesAndDefaultData) {
	struct Row {
		int index;
		const char *objectName;
		const char *title;
		int dataType; // QMetaType id of the default data; 0 for none
	};
	// An invalid QVariant reports QMetaType::UnknownType from userType(), so rows with none expect
	// a shortcut without default data.
	const int none = QMetaType::UnknownType;
	// 42 rows cover the numbers 1 to 43 except 8; a shortcut added or renumbered in the window
	// needs a row here, or the index comparison below fails.
	const Row rows[] = {
	    {1, "PushToTalk", "Push-to-Talk", none},
	    {2, "ResetAudio", "Reset Audio Processor", none},
	    {3, "gsMuteSelf", "Mute Self", QMetaType::Int},
	    {4, "gsDeafSelf", "Deafen Self", QMetaType::Int},
	    {5, "UnlinkPlugin", "Unlink Plugin", none},
	    {6, "PushToMute", "Push-to-Mute", none},
	    {7, "MetaChannel", "Join Channel", none},
	    {9, "ToggleMinimal", "Toggle Minimal", none},
	    {10, "VolumeUp", "Volume Up (+10%)", none},
	    {11, "VolumeDown", "Volume Down (-10%)", none},
	    {12, "gsWhisper", "Whisper/Shout", qMetaTypeId< ShortcutTarget >()},
	    {13, "MetaLink", "Link Channel", none},
	    {14, "gsCycleTransmitMode", "Cycle Transmit Mode", none},
	    {15, "gsToggleMainWindowVisibility", "Hide/show main window", none},
	    {16, "gsTransmitModePushToTalk", "Set Transmit Mode to Push-To-Talk", none},
	    {17, "gsTransmitModeContinuous", "Set Transmit Mode to Continuous", none},
	    {18, "gsTransmitModeVAD", "Set Transmit Mode to VAD", none},
	    {19, "gsSendTextMessage", "Send Text Message", QMetaType::QString},
	    {20, "gsSendClipboardTextMessage", "Send Clipboard Text Message", none},
	    {21, "gsToggleTalkingUI", "Toggle TalkingUI", none},
	    {22, "gsToggleSearch", "Toggle search dialog", none},
	    {23, "gsListenChannel", "Listen to Channel", qMetaTypeId< ChannelTarget >()},
	    {24, "gsServerConnect", "Connect to a server", none},
	    {25, "gsServerDisconnect", "Disconnect from server", none},
	    {26, "gsServerInformation", "Open server information", none},
	    {27, "gsServerTokens", "Open server tokens", none},
	    {28, "gsServerUserList", "Open server user list", none},
	    {29, "gsServerBanList", "Open server ban list", none},
	    {30, "gsSelfPrioritySpeaker", "Toggle priority speaker", none},
	    {31, "gsRecording", "Open recording dialog", none},
	    {32, "gsSelfComment", "Change comment", none},
	    {33, "gsServerTexture", "Change avatar", none},
	    {34, "gsServerTextureRemove", "Remove avatar", none},
	    {35, "gsSelfRegister", "Register on the server", none},
	    {36, "gsAudioStats", "Audio statistics", none},
	    {37, "gsConfigDialog", "Open settings", none},
	    {38, "gsAudioWizard", "Start audio wizard", none},
	    {39, "gsConfigCert", "Start certificate wizard", none},
	    {40, "gsAudioTTS", "Toggle text to speech", none},
	    {41, "gsHelpAbout", "Open about dialog", none},
	    {42, "gsHelpAboutQt", "Open about Qt dialog", none},
	    {43, "gsHelpVersionCheck", "Check for update", none},
	};
	TestMainWindow window;
	QList< int > expectedIndexes;
	for (const Row &row : rows) {
		expectedIndexes << row.index;
		GlobalShortcut *gs = shortcut(row.index);
		ASSERT_NE(gs, nullptr) << row.index;
		EXPECT_EQ(gs->parent(), &window) << row.index;
		EXPECT_EQ(gs->objectName(), QString::fromLatin1(row.objectName)) << row.index;
		EXPECT_EQ(gs->name(), QString::fromLatin1(row.title)) << row.index;
		EXPECT_EQ(gs->defaultData().userType(), row.dataType) << row.index;
	}
	// Sorting makes the table's order irrelevant; the engine's list is compared as it comes, so it
	// must be ascending and hold no extra numbers.
	std::sort(expectedIndexes.begin(), expectedIndexes.end());
	EXPECT_EQ(GlobalShortcutEngine::engine->indexes(), expectedIndexes) << "number 8 stays unused";
	// A default of 0 for Mute Self means toggle, as the mute test's cases with data 0 show.
	EXPECT_EQ(shortcut(3)->defaultData().toInt(), 0);
	EXPECT_EQ(shortcut(23)->defaultData().value< ChannelTarget >().channel, 0);
	EXPECT_EQ(shortcut(12)->defaultData().value< ShortcutTarget >(), ShortcutTarget());
	// Texts are compared word for word, so any wording change in the window must be made here too.
	EXPECT_EQ(shortcut(1)->qsToolTip, QStringLiteral("Push and hold this button to send voice."));
	EXPECT_EQ(shortcut(7)->qsToolTip, QStringLiteral("Use in conjunction with Whisper to."));
	EXPECT_EQ(shortcut(20)->qsWhatsThis,
	          QStringLiteral("This will send your Clipboard content to the channel you are currently in."));
	EXPECT_EQ(shortcut(43)->qsWhatsThis, QStringLiteral("This will check if palvor is up to date"));
}

TEST_F(MainWindowShortcutsTest, MuteDataSetsOrTogglesSelfMute) {
	struct Case {
		int data;
		bool mutedBefore;
		bool mutedAfter;
	};
	// Data 1 sets muted and -1 clears it whatever the state before; 0 flips it, hence {0, false,
	// true} and {0, true, false}.
	const Case cases[] = {{1, false, true},   {1, true, true},  {-1, true, false},
	                      {-1, false, false}, {0, false, true}, {0, true, false}};
	TestMainWindow window;
	for (const Case &c : cases) {
		// The action's check state and the setting are primed together, so every case starts from
		// a consistent window.
		window.qaAudioMute->setChecked(c.mutedBefore);
		state->settings.mute = c.mutedBefore;
		shortcut(3)->fire(true, c.data);
		EXPECT_EQ(state->settings.mute, c.mutedAfter) << c.data << " " << c.mutedBefore;
		EXPECT_EQ(window.qaAudioMute->isChecked(), c.mutedAfter) << c.data << " " << c.mutedBefore;
		// A release does nothing.
		shortcut(3)->fire(false, c.data);
		EXPECT_EQ(state->settings.mute, c.mutedAfter);
	}
	// Deaf Self with data 1 sets deafness and also sets mute, which the last case left false.
	shortcut(4)->fire(true, 1);
	EXPECT_TRUE(state->settings.deaf);
	EXPECT_TRUE(state->settings.mute) << "deafening also mutes";
}

TEST_F(MainWindowShortcutsTest, VolumeStepsStopAtTheirBounds) {
	TestMainWindow window;
	state->settings.volume = 1.0f;
	// From 1.0, 25 steps of +10% would reach 3.5; the expected 2.0 shows that the step stops at
	// the upper bound.
	for (int i = 0; i < 25; ++i) {
		shortcut(10)->fire(true, QVariant());
		shortcut(10)->fire(false, QVariant());
	}
	EXPECT_FLOAT_EQ(state->settings.volume, 2.0f);
	// Only presses are fired here, so each press acts on its own; 25 steps down from 2.0 would
	// reach -0.5 but stop at 0.0.
	for (int i = 0; i < 25; ++i) {
		shortcut(11)->fire(true, QVariant());
	}
	EXPECT_FLOAT_EQ(state->settings.volume, 0.0f);
}

TEST_F(MainWindowShortcutsTest, TransmitModeShortcutsCycleAndSet) {
	TestMainWindow window;
	state->settings.transmit_mode = Settings::AudioTransmit::Continuous;
	// From Continuous the cycle runs VAD, PushToTalk and back to Continuous.
	const Settings::AudioTransmit expected[] = {Settings::AudioTransmit::VAD, Settings::AudioTransmit::PushToTalk,
	                                            Settings::AudioTransmit::Continuous};
	for (const Settings::AudioTransmit mode : expected) {
		shortcut(14)->fire(true, QVariant());
		shortcut(14)->fire(false, QVariant());
		EXPECT_EQ(state->settings.transmit_mode, mode);
	}
	shortcut(16)->fire(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::PushToTalk);
	shortcut(18)->fire(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::VAD);
	shortcut(17)->fire(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Settings::AudioTransmit::Continuous);
	EXPECT_EQ(window.qcbTransmitMode->currentIndex(), 0);
}

TEST_F(MainWindowShortcutsTest, ShortcutsTriggerTheirActions) {
	TestMainWindow window;
	struct Case {
		int index;
		QAction *action;
	};
	// Each case makes one press and one release, and the spy expects exactly one triggered signal,
	// so the action fires on the press only.
	const Case cases[] = {{2, window.qaAudioReset}, {5, window.qaAudioUnlink}, {9, window.qaConfigMinimal}};
	for (const Case &c : cases) {
		QSignalSpy spy(c.action, &QAction::triggered);
		shortcut(c.index)->fire(true, QVariant());
		shortcut(c.index)->fire(false, QVariant());
		EXPECT_EQ(spy.count(), 1) << c.index;
	}
	EXPECT_TRUE(state->settings.minimal_view) << "ToggleMinimal went through the minimal-view action";

	const bool tts = state->settings.enable_tts;
	// Toggle text to speech flips enable_tts from whatever value it had.
	shortcut(40)->fire(true, QVariant());
	EXPECT_EQ(state->settings.enable_tts, !tts);
	EXPECT_EQ(window.qaAudioTTS->isChecked(), tts) << "the action's check state stays";

	// Push-to-mute acts on both edges: a press sets pushToMute and the release clears it.
	state->pushToMute = false;
	shortcut(6)->fire(true, QVariant());
	EXPECT_TRUE(state->pushToMute);
	shortcut(6)->fire(false, QVariant());
	EXPECT_FALSE(state->pushToMute);
}

TEST_F(MainWindowShortcutsTest, TalkingWindowToggleBeforeItExistsOnlyComplains) {
	// Static, because qInstallMessageHandler takes a plain function pointer and only a lambda
	// without captures converts to one; clearing it keeps the test correct when it runs more than
	// once in one process.
	static QStringList critical;
	critical.clear();
	TestMainWindow window;
	const QtMessageHandler previous =
	    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
		    if (type == QtCriticalMsg) {
			    critical << message;
		    }
	    });
	shortcut(21)->fire(true, QVariant());
	// The previous handler is put back before the check, so later messages reach it again.
	qInstallMessageHandler(previous);
	// Firing Toggle TalkingUI before any Talking UI exists must log exactly this one critical
	// message.
	EXPECT_EQ(critical,
	          QStringList{QStringLiteral("MainWindow: Attempting to show Talking UI before it has been created!")});
}

TEST_F(MainWindowShortcutsTest, MainWindowVisibilityShortcutFlipsTheWindow) {
	TestMainWindow window;
	ASSERT_TRUE(window.isVisible());
	shortcut(15)->fire(true, QVariant());
	EXPECT_FALSE(window.isVisible());
	// The release leaves the window hidden; only the next press shows it again.
	shortcut(15)->fire(false, QVariant());
	EXPECT_FALSE(window.isVisible());
	shortcut(15)->fire(true, QVariant());
	EXPECT_TRUE(window.isVisible());
}

} // namespace
