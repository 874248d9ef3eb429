/*
 * Tests the listener volume slider, whose completed changes either go to the server or are stored
 * locally. A subclass records the sendToServer calls instead of sending them. The fixture installs
 * a fresh GlobalState with session 7, a listener manager, a server handler and channels 4 and 5,
 * and points the slider at channel 4. A change completes when the slider value is set and
 * sliderReleased is emitted. Sends wait on sendTimer, whose interval grows with rapid changes and
 * falls back through delayResetTimer.
 */
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/widgets/ListenerVolumeSlider.h"

#include "TempEnvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Puts major in bits 48 and up and minor in bits 32 to 47, so version(1, 5) is 1 << 48 | 5 << 32
// and version(1, 4) compares lower.
constexpr std::uint64_t version(std::uint64_t major, std::uint64_t minor) {
	return major << 48 | minor << 32;
}

/// Records what would go to the server instead of sending it.
class RecordingSlider : public ListenerVolumeSlider {
public:
	using ListenerVolumeSlider::ListenerVolumeSlider;
	std::vector< std::pair< std::uint32_t, float > > sent;

protected:
	// Replaces the network call; the handler argument is ignored.
	void sendToServer(ServerHandler &, std::uint32_t channelId, float factor) override {
		sent.emplace_back(channelId, factor);
	}
};

class ListenerVolumeSliderTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Points the global at this fixture's state; TearDown sets it back to null.
		g_globalState = state.get();
		state->sessionId = 7;
		state->channelListenerManager = std::make_shared< ChannelListenerManager >();
		state->serverHandler = std::make_shared< ServerHandler >();
		state->serverHandler->serverVersion = version(1, 5);
		lobby = Channel::add(4, QStringLiteral("Lobby"));
		music = Channel::add(5, QStringLiteral("Music"));
		slider = std::make_unique< RecordingSlider >(&window);
		slider->channel = lobby;
	}
	void TearDown() override {
		// The slider is destroyed before the channels it may point to.
		slider.reset();
		Channel::destroy(music);
		Channel::destroy(lobby);
		state->serverHandler.reset();
		g_globalState = nullptr;
	}

	/// Moves the slider and completes the change the way releasing it does.
	void complete(int value) {
		slider->volumeSlider->setValue(value);
		emit slider->volumeSlider->sliderReleased();
	}

	static void waitWhileActive(const QTimer &timer) {
		QElapsedTimer clock;
		clock.start();
		while (timer.isActive() && clock.elapsed() < 5000) {
			QTest::qWait(10);
		}
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state = std::make_unique< GlobalState >();
	QWidget window;
	Channel *lobby = nullptr;
	Channel *music = nullptr;
	std::unique_ptr< RecordingSlider > slider;
};

} // namespace

TEST_F(ListenerVolumeSliderTest, CompletedChangesAreSentWhenChannelOrValueDiffer) {
	struct Step {
		int channelId;
		int value;
		bool sends;
	};
	// Each step is compared with the one before it. Repeating 6 on channel 4 sends nothing, moving
	// to channel 5 sends, changing to -6 sends, repeating -6 does not, and returning to channel 4
	// at 0 sends.
	const std::vector< Step > steps{{4, 6, true},  {4, 6, false},  {5, 6, true},
	                                {5, -6, true}, {5, -6, false}, {4, 0, true}};
	for (const Step &step : steps) {
		slider->channel = Channel::get(step.channelId);
		const std::size_t before = slider->sent.size();
		complete(step.value);
		EXPECT_EQ(slider->sendTimer().isActive(), step.sends) << step.value;
		// Waits up to five seconds for the delayed send to fire before the recorded sends are
		// counted.
		waitWhileActive(slider->sendTimer());
		ASSERT_EQ(slider->sent.size(), before + (step.sends ? 1 : 0)) << step.value;
		if (step.sends) {
			EXPECT_EQ(slider->sent.back().first, static_cast< std::uint32_t >(step.channelId));
			// The factor is 2 to the power dB/6: 6 gives 2.0, -6 gives 0.5 and 0 gives 1.0.
			EXPECT_FLOAT_EQ(slider->sent.back().second, std::pow(2.0f, step.value / 6.0f));
		}
		EXPECT_EQ(slider->label->text(), QStringLiteral("%1dB").arg(step.value));
	}
	// Such a server keeps the volume: nothing is stored locally before its echo arrives.
	EXPECT_FLOAT_EQ(state->channelListenerManager->getListenerVolumeAdjustment(7, 5).factor, 1.0f);
}

TEST_F(ListenerVolumeSliderTest, OlderServersKeepTheVolumeLocallyAndNothingIsSent) {
	// Below 1.5 the value is stored in the listener manager under session 7 and channel 4 instead
	// of being sent.
	state->serverHandler->serverVersion = version(1, 4);
	complete(6);
	EXPECT_FALSE(slider->sendTimer().isActive());
	const VolumeAdjustment stored = state->channelListenerManager->getListenerVolumeAdjustment(7, 4);
	EXPECT_FLOAT_EQ(stored.factor, 2.0f);
	EXPECT_EQ(stored.decibels, 6);

	// Without a connection or a channel a completed change does nothing at all.
	slider->channel = nullptr;
	// With no channel, under either server version, nothing is stored or sent.
	complete(-12);
	state->serverHandler->serverVersion = version(1, 5);
	complete(-6);
	slider->channel = lobby;
	state->serverHandler.reset();
	// With a channel but no server handler, still nothing happens.
	complete(-3);
	EXPECT_FALSE(slider->sendTimer().isActive());
	EXPECT_FLOAT_EQ(state->channelListenerManager->getListenerVolumeAdjustment(7, 4).factor, 2.0f);
	EXPECT_TRUE(slider->sent.empty());
}

TEST_F(ListenerVolumeSliderTest, QuickChangesGrowTheDelayWhichFallsBackThreeSecondsAfterTheSend) {
	// Each expected delay is twice the previous one plus 50 ms, so a sixth change would reach 1550
	// ms; it stops at 1000.
	const int expectedDelays[] = {0, 50, 150, 350, 750};
	for (int i = 0; i < 5; ++i) {
		complete(i + 1);
		EXPECT_EQ(slider->sendTimer().interval(), expectedDelays[i]) << i;
	}
	EXPECT_EQ(slider->sendDelay(), 1000);
	complete(6);
	EXPECT_EQ(slider->sendTimer().interval(), 1000);

	// Each change restarted the timer, so only the last value goes out.
	waitWhileActive(slider->sendTimer());
	// Six changes yield one send, and the last value, 6 dB, gives factor 2.0.
	ASSERT_EQ(slider->sent.size(), 1u);
	EXPECT_FLOAT_EQ(slider->sent[0].second, 2.0f);
	EXPECT_TRUE(slider->delayResetTimer().isActive());
	// The delay stays at 1000 until this 3000 ms timer fires, then drops to 0.
	EXPECT_EQ(slider->delayResetTimer().interval(), 3000);
	EXPECT_EQ(slider->sendDelay(), 1000);
	waitWhileActive(slider->delayResetTimer());
	EXPECT_EQ(slider->sendDelay(), 0);
}
