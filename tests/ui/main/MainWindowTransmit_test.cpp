/*
 * Tests the main window's transmit-mode combo box and shortcuts, push-to-talk with its hold time,
 * push-to-mute, the hand-over of settings to the audio threads, and the floating PTT button
 * window. The MessageHandlersTest fixture supplies window, state, logLines() and spin(). The tests
 * call the window's slots directly and read back state->settings, the push-to-talk counters, the
 * published settings snapshot, the log and the window's widgets. Push-to-talk releases are
 * deferred by ptt_hold, so those tests spin for shorter and then longer than the hold before
 * reading the count.
 */
#include "MessageHandlerFixture.h"

#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PTTButtonWidget.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using Mode = Settings::AudioTransmit;

class MainWindowTransmitTest : public MessageHandlersTest {};

TEST_F(MainWindowTransmitTest, ModeChangesLogAndSignalOnlyWhenTheModeChanges) {
	struct Case {
		int index;
		Mode stored;
		const char *line;
	};
	// Combo indexes 0, 1 and 2 select Continuous, VAD and PushToTalk; 3 and -1 are out of range
	// and change nothing. The cases run in order, so the second 0 and the second 1 repeat the
	// current mode and must neither log nor signal.
	const Case cases[] = {
	    {0, Mode::Continuous, "Transmit Mode set to Continuous"},
	    {0, Mode::Continuous, nullptr},
	    {2, Mode::PushToTalk, "Transmit Mode set to Push-to-Talk"},
	    {1, Mode::VAD, "Transmit Mode set to Voice Activity"},
	    {1, Mode::VAD, nullptr},
	    {3, Mode::VAD, nullptr},
	    {-1, Mode::VAD, nullptr},
	};
	// Starting from VAD makes the first case, Continuous, a real change.
	state->settings.transmit_mode = Mode::VAD;
	QList< Mode > emitted;
	QObject::connect(window.get(), &MainWindow::transmissionModeChanged, [&emitted](Mode mode) { emitted << mode; });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		// Lines are counted before each call, so each case sees only its own output.
		const int linesBefore = logLines().size();
		emitted.clear();
		window->qcbTransmitMode_activated(c.index);
		EXPECT_EQ(state->settings.transmit_mode, c.stored);
		if (c.line) {
			ASSERT_EQ(logLines().size(), linesBefore + 1);
			EXPECT_EQ(logLines().last(), QString::fromLatin1(c.line));
			EXPECT_EQ(emitted, QList< Mode >{c.stored});
		} else {
			EXPECT_EQ(logLines().size(), linesBefore);
			EXPECT_TRUE(emitted.isEmpty());
		}
	}
}

TEST_F(MainWindowTransmitTest, ModeShortcutsActOnPressAndTheComboFollows) {
	// The window's own combo box follows the mode.
	QComboBox &combo = *window->qcbTransmitMode;
	state->settings.transmit_mode = Mode::Continuous;

	window->on_gsCycleTransmitMode_triggered(false, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Mode::Continuous) << "a release does nothing";
	const Mode cycle[] = {Mode::VAD, Mode::PushToTalk, Mode::Continuous};
	for (Mode expected : cycle) {
		window->on_gsCycleTransmitMode_triggered(true, QVariant());
		EXPECT_EQ(state->settings.transmit_mode, expected);
		// The combo index equals the enum value of the mode.
		EXPECT_EQ(combo.currentIndex(), static_cast< int >(expected));
	}

	window->on_gsTransmitModePushToTalk_triggered(false, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Mode::Continuous);
	window->on_gsTransmitModePushToTalk_triggered(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Mode::PushToTalk);
	window->on_gsTransmitModeVAD_triggered(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Mode::VAD);
	window->on_gsTransmitModeContinuous_triggered(true, QVariant());
	EXPECT_EQ(state->settings.transmit_mode, Mode::Continuous);
	window->qcbTransmitMode = nullptr;
}

TEST_F(MainWindowTransmitTest, PushToTalkReleasesAfterTheHoldTime) {
	state->settings.ptt_hold = 150;
	state->previousVoiceTarget = 3;
	// A press clears previousVoiceTarget, here from 3 to 0.
	window->on_PushToTalk_triggered(true);
	EXPECT_EQ(state->previousVoiceTarget, 0);
	QThread::msleep(200);
	// The second press comes about 200 ms after the first; pushToTalkInterval counts microseconds,
	// so it must lie between 190000 and 1000000.
	window->on_PushToTalk_triggered(true);
	EXPECT_EQ(state->pushToTalkCount, 2);
	EXPECT_GE(state->pushToTalkInterval, 190000u);
	EXPECT_LT(state->pushToTalkInterval, 1000000u);

	window->on_PushToTalk_triggered(false);
	// 60 ms is inside the 150 ms hold, so the first release has not taken effect yet; after 260 ms
	// in total it has.
	spin(60);
	EXPECT_EQ(state->pushToTalkCount, 2) << "still held within the hold time";
	spin(200);
	EXPECT_EQ(state->pushToTalkCount, 1) << "the other press still holds";
	// The second release runs its own 150 ms hold, which the 250 ms spin outlasts.
	window->on_PushToTalk_triggered(false);
	spin(250);
	EXPECT_EQ(state->pushToTalkCount, 0);

	// A release without a counted press (the settings dialog reset the count) schedules nothing.
	window->on_PushToTalk_triggered(true);
	state->pushToTalkCount = 0;
	window->on_PushToTalk_triggered(false);
	// Raising the count to 1 after the release makes a stray scheduled decrement visible, because
	// one would bring it back to 0.
	state->pushToTalkCount = 1;
	spin(250);
	EXPECT_EQ(state->pushToTalkCount, 1);
}

TEST_F(MainWindowTransmitTest, AZeroHoldStillReleasesAfterTheCurrentEvent) {
	state->settings.ptt_hold = 0;
	window->on_PushToTalk_triggered(true);
	// Even with a zero hold the release is not applied at once; the count drops only when the
	// event loop next runs.
	window->on_PushToTalk_triggered(false);
	EXPECT_EQ(state->pushToTalkCount, 1);
	QCoreApplication::processEvents();
	EXPECT_EQ(state->pushToTalkCount, 0);
	window->pttReleased();
	EXPECT_EQ(state->pushToTalkCount, 0) << "never below zero";
}

TEST_F(MainWindowTransmitTest, PushToMuteFollowsTheShortcut) {
	window->on_PushToMute_triggered(true, QVariant());
	EXPECT_TRUE(state->pushToMute);
	window->on_PushToMute_triggered(false, QVariant());
	EXPECT_FALSE(state->pushToMute);
}

// The capture and playback threads read only what the GUI thread publishes: each change the
// window makes while they run must be handed over at once, or the user stays audible after muting.
TEST_F(MainWindowTransmitTest, MuteDeafenModeAndVolumeReachTheAudioThreadsAtOnce) {
	// Reads the snapshot anew on each call, since each publish may replace it.
	const auto published = [this] { return state->publishedSettings.current(); };
	state->settings.transmit_mode = Mode::VAD;
	// Publishing once fixes the starting snapshot, so each later check shows a change that the
	// window itself handed over.
	state->publishSettings();

	window->qaAudioMute->trigger();
	EXPECT_TRUE(published()->mute);
	window->qaAudioMute->trigger();
	EXPECT_FALSE(published()->mute);
	window->qaAudioDeaf->trigger();
	EXPECT_TRUE(published()->deaf);
	EXPECT_TRUE(published()->mute) << "deafening mutes as well";
	window->qaAudioDeaf->trigger();
	EXPECT_FALSE(published()->deaf);

	window->qcbTransmitMode_activated(2);
	EXPECT_EQ(published()->transmit_mode, Mode::PushToTalk);
	window->on_gsTransmitModeContinuous_triggered(true, QVariant());
	EXPECT_EQ(published()->transmit_mode, Mode::Continuous);

	const float volume = state->settings.volume;
	window->on_VolumeDown_triggered(true, QVariant());
	// A 0.1 step down and back up returns to the start, provided the starting volume lies between
	// 0.1 and 1.9 so that neither bound, 0 or 2, clips it.
	EXPECT_FLOAT_EQ(published()->volume, volume - 0.1f);
	window->on_VolumeUp_triggered(true, QVariant());
	EXPECT_FLOAT_EQ(published()->volume, volume);
}

TEST_F(MainWindowTransmitTest, TheWindowButtonPressesAndReleasesWithoutData) {
	// The widget is tested on its own here; its triggered signal carries a press flag and a
	// QVariant, which is invalid for both press and release.
	PTTButtonWidget widget(state->settings);
	widget.show();
	EXPECT_EQ(widget.objectName(), QStringLiteral("qwPTTButtonWidget"));
	EXPECT_EQ(widget.windowTitle(), QStringLiteral("Palvor PTT"));
	QSignalSpy spy(&widget, &PTTButtonWidget::triggered);
	QTest::mousePress(widget.qpbPushToTalk, Qt::LeftButton);
	ASSERT_EQ(spy.size(), 1);
	EXPECT_TRUE(spy.at(0).at(0).toBool());
	EXPECT_FALSE(spy.at(0).at(1).value< QVariant >().isValid());
	QTest::mouseRelease(widget.qpbPushToTalk, Qt::LeftButton);
	ASSERT_EQ(spy.size(), 2);
	EXPECT_FALSE(spy.at(1).at(0).toBool());
	EXPECT_FALSE(spy.at(1).at(1).value< QVariant >().isValid());
}

TEST_F(MainWindowTransmitTest, TheWindowExistsOnlyForPushToTalkAndDrivesIt) {
	struct Case {
		bool display;
		Mode mode;
		bool exists;
	};
	// The window exists only when display_ptt_window is on and the mode is PushToTalk; the cases
	// run in order, so the last one recreates a window that the two before it tore down.
	const Case cases[] = {
	    {true, Mode::PushToTalk, true},
	    {true, Mode::VAD, false},
	    {false, Mode::PushToTalk, false},
	    {true, Mode::PushToTalk, true},
	};
	for (const Case &c : cases) {
		state->settings.display_ptt_window = c.display;
		state->settings.transmit_mode = c.mode;
		window->applyPttWindowSettings();
		// Delivers pending deferred deletions, so a window torn down with deleteLater leaves the
		// guarded pointer null before the check.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		EXPECT_EQ(!window->pttButtonWindow.isNull(), c.exists);
	}
	ASSERT_TRUE(window->pttButtonWindow);
	PTTButtonWidget *ptt = window->pttButtonWindow;
	window->applyPttWindowSettings();
	EXPECT_EQ(window->pttButtonWindow.data(), ptt) << "created once";
	EXPECT_TRUE(ptt->isVisible());
	EXPECT_TRUE(ptt->windowFlags() & Qt::WindowStaysOnTopHint);

	QTest::mousePress(ptt->qpbPushToTalk, Qt::LeftButton);
	// Pressing the window's button counts as a push-to-talk press; the release takes effect once
	// pending events run.
	EXPECT_EQ(state->pushToTalkCount, 1);
	QTest::mouseRelease(ptt->qpbPushToTalk, Qt::LeftButton);
	QCoreApplication::processEvents();
	EXPECT_EQ(state->pushToTalkCount, 0);

	// Switching the mode alone leaves the window in place.
	window->setTransmissionMode(Mode::Continuous);
	EXPECT_EQ(window->pttButtonWindow.data(), ptt);
}

TEST_F(MainWindowTransmitTest, ClosingTheWindowKeepsItsGeometryUnlessWindowStatesAreOff) {
	state->settings.display_ptt_window = true;
	state->settings.transmit_mode = Mode::PushToTalk;
	window->applyPttWindowSettings();
	ASSERT_TRUE(window->pttButtonWindow);
	window->pttButtonWindow->setGeometry(40, 50, 160, 140);
	// With window states prevented, closing stores no geometry.
	state->settings.prevent_window_states = true;
	window->pttButtonWindow->close();
	EXPECT_TRUE(state->settings.ptt_window_geometry.isEmpty());
	EXPECT_FALSE(window->pttButtonWindow.isNull()) << "closing only hides it";

	state->settings.prevent_window_states = false;
	window->pttButtonWindow->show();
	window->pttButtonWindow->close();
	const QByteArray stored = state->settings.ptt_window_geometry;
	ASSERT_FALSE(stored.isEmpty());

	// A new window takes the stored geometry back.
	state->settings.display_ptt_window = false;
	window->applyPttWindowSettings();
	state->settings.display_ptt_window = true;
	window->applyPttWindowSettings();
	ASSERT_TRUE(window->pttButtonWindow);
	EXPECT_EQ(window->pttButtonWindow->size(), QSize(160, 140));
}

} // namespace
