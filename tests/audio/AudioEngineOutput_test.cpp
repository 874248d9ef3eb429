/*
 * Checks that a speaker's queued stream on the playback side goes away when that user leaves. A
 * fake output backend registered as "WASAPI" makes a playback thread that sets up a 48 kHz stereo
 * mixer at once and then idles. The test waits up to 5 s for the mixer, queues one encoded packet
 * for user 3 and expects the buffer count to drop from 1 to 0 when ClientUser::remove(3) runs.
 */
#include "MixerHarness.h"
#include "TempEnvironment.h"
#include "audio/Audio.h"
#include "audio/AudioRegistrar.h"
#include "settings/GlobalState.h"

#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

/// A playback thread that opens a stereo "device" at once and then idles.
class ReadyOutput : public AudioOutput {
public:
	// Asks the thread to stop and waits for it, so run never outlives the object.
	~ReadyOutput() override {
		requestStop();
		wait();
	}
	void run() override {
		const unsigned int masks[] = {0x1, 0x2};
		// The rate and channel count are set before initializeMixer, which receives one mask for
		// each of the two channels.
		mixerFrequency = 48000;
		channelCount = 2;
		initializeMixer(masks, 2);
		while (isRunning()) {
			QThread::msleep(1);
		}
	}
};

class ReadyOutputRegistrar : public AudioOutputRegistrar {
public:
	ReadyOutputRegistrar() : AudioOutputRegistrar(QStringLiteral("WASAPI"), 10) {}
	AudioOutput *create() override { return new ReadyOutput(); }
	QVariant currentDevice() override { return {}; }
	QList< AudioDeviceChoice > deviceChoices() override { return {}; }
	void storeDeviceChoice(const QVariant &, Settings &) override {}
};

TEST(AudioEngineOutput, AUserLeavingTheServerTakesHisStreamAlong) {
	TempEnvironment env;
	auto state = std::make_unique< GlobalState >();
	g_globalState = state.get();
	ReadyOutputRegistrar registrar;
	Audio::start();
	ASSERT_TRUE(state->audioOutput);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	// The mixer is set up on the playback thread, so the test polls isMixerReady instead of
	// assuming it is ready right after start.
	while (!state->audioOutput->isMixerReady() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	ASSERT_TRUE(state->audioOutput->isMixerReady());

	ClientUser *speaker = ClientUser::add(3, nullptr);
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 1);
	state->audioOutput->addSpeechPacket(speaker, voicePacket(packets[0], 0));
	EXPECT_EQ(state->audioOutput->bufferCount(), 1);
	ClientUser::remove(3);
	EXPECT_EQ(state->audioOutput->bufferCount(), 0);
	ClientUser::destroy(speaker);

	Audio::stop();
	g_globalState = nullptr;
}

} // namespace
