/*
 * Tests how Audio starts and stops its input and output threads, using fake backends whose threads
 * only idle until asked to stop. Fake registrars with priorities 10 and 0 let the tests see which
 * backend is picked and when the chosen name is stored in the settings. The fixture installs a
 * fresh GlobalState for each test and calls Audio::stop on teardown, so threads left by a failed
 * assertion are still ended. g_inputsAlive counts live inputs, which lets the tests confirm that
 * stop destroyed every one.
 */
#include "TempEnvironment.h"
#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"
#include "audio/AudioRegistrar.h"
#include "audio/VoiceRoute.h"
#include "settings/GlobalState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Raised in the CountedInput constructor and lowered in its destructor, so 0 after a stop means
// every input made has been destroyed.
std::atomic< int > g_inputsAlive{0};

class CountedInput : public AudioInput {
public:
	CountedInput() { ++g_inputsAlive; }
	// The stop request and the wait happen before the count is lowered, so the count only drops
	// once the thread has ended.
	~CountedInput() override {
		requestStop();
		wait();
		--g_inputsAlive;
	}
	void run() override {
		while (isRunning()) {
			QThread::msleep(1);
		}
	}
};

class IdleOutput : public AudioOutput {
public:
	~IdleOutput() override {
		requestStop();
		wait();
	}
	void run() override {
		while (isRunning()) {
			QThread::msleep(1);
		}
	}
};

class InputRegistrar : public AudioInputRegistrar {
public:
	InputRegistrar(const QString &n, int p) : AudioInputRegistrar(n, p) {}
	AudioInput *create() override { return new CountedInput(); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
	bool supportsEchoCancel(EchoCancelMode, const QString &) const override { return false; }
	bool microphoneAccessDenied() override { return false; }
};

class OutputRegistrar : public AudioOutputRegistrar {
public:
	OutputRegistrar() : AudioOutputRegistrar(QStringLiteral("WASAPI"), 10) {}
	AudioOutput *create() override { return new IdleOutput(); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
};

class AudioEngine : public ::testing::Test {
protected:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	void TearDown() override {
		Audio::stop();
		g_globalState = nullptr;
		state.reset();
	}
	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
};

TEST_F(AudioEngine, ARestartFillsAndEmptiesTheRoutesOutputWhoeverCallsIt) {
	// A restart from anywhere (the settings dialog's Apply, for one) must not wait for the
	// route's own reference to the output: stop clears it before it waits for the last copy.
	InputRegistrar wasapi(QStringLiteral("WASAPI"), 10);
	OutputRegistrar output;
	const auto route = std::make_shared< VoiceRoute >();
	Audio::setVoiceRoute(route);
	Audio::start();
	ASSERT_TRUE(state->audioOutput);
	EXPECT_EQ(route->output(), state->audioOutput);

	std::atomic< bool > stopped{false};
	// stop runs on its own thread so that a stop blocking on the route's reference would leave the
	// test able to notice it instead of hanging.
	std::thread stopper([&] {
		Audio::stop();
		stopped = true;
	});
	// Gives stop up to 200 × 10 ms = 2 s to return.
	for (int i = 0; i < 200 && !stopped; ++i) {
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_TRUE(stopped) << "stop waited for the route's reference to the output";
	if (!stopped) {
		// If stop is stuck, clearing the route's output lets it finish, so the join below cannot
		// hang.
		route->setOutput(nullptr);
	}
	stopper.join();
	EXPECT_FALSE(route->output());

	Audio::start();
	EXPECT_EQ(route->output(), state->audioOutput) << "a restart hands the new output to the route";
	Audio::stop();
	Audio::setVoiceRoute(nullptr);
}

TEST_F(AudioEngine, StartsBothThreadsAndStopWaitsForEveryCopy) {
	InputRegistrar wasapi(QStringLiteral("WASAPI"), 10);
	// ASIO is registered with priority 0 and WASAPI with 10. The test expects WASAPI to be chosen
	// when no system is named.
	InputRegistrar asio(QStringLiteral("ASIO"), 0);
	OutputRegistrar output;
	Audio::start();
	ASSERT_TRUE(state->audioInput);
	ASSERT_TRUE(state->audioOutput);
	EXPECT_TRUE(state->audioInput->isRunning());
	EXPECT_EQ(AudioInputRegistrar::current, QStringLiteral("WASAPI"));
	// A system picked by priority is not written to the settings; only an explicit name passed to
	// startInput is (see StartInputWithAnExplicitNameStoresIt).
	EXPECT_TRUE(state->settings.input_system.isEmpty());

	std::atomic< bool > copied{false};
	std::atomic< bool > released{false};
	// Another thread holds a copy of the input for 200 ms. Since released is expected to be true
	// once stop returns, stop must have waited for that copy to be dropped.
	std::thread holder([&] {
		AudioInputPtr copy = state->audioInput;
		copied = true;
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		released = true;
		copy.reset();
	});
	while (!copied) {
		std::this_thread::yield();
	}
	Audio::stop();
	EXPECT_TRUE(released);
	EXPECT_EQ(g_inputsAlive.load(), 0);
	EXPECT_FALSE(state->audioInput);
	EXPECT_FALSE(state->audioOutput);
	holder.join();
}

TEST_F(AudioEngine, StartInputWithAnExplicitNameStoresIt) {
	InputRegistrar wasapi(QStringLiteral("WASAPI"), 10);
	InputRegistrar asio(QStringLiteral("ASIO"), 0);
	// Naming ASIO picks it even though WASAPI has the higher priority, and stores the name in
	// input_system.
	Audio::startInput(QStringLiteral("ASIO"));
	EXPECT_EQ(state->settings.input_system, QStringLiteral("ASIO"));
	EXPECT_EQ(AudioInputRegistrar::current, QStringLiteral("ASIO"));
	ASSERT_TRUE(state->audioInput);
	Audio::stopInput();
	EXPECT_FALSE(state->audioInput);
	EXPECT_EQ(g_inputsAlive.load(), 0);
}

TEST_F(AudioEngine, WithoutBackendsBothSidesStayEmpty) {
	Audio::start();
	EXPECT_FALSE(state->audioInput);
	EXPECT_FALSE(state->audioOutput);
	Audio::stop();
}

} // namespace
