/*
 * Checks that `AudioVoiceSink` sends a speaker's voice packets to the output the sink obtains, and
 * drops them when the sender is unknown, there is no output, or a restricted whisper filters them.
 * The fixture opens a mixer harness, adds user session 5 and encodes a tone into packets. `sink()`
 * publishes the fixture's settings before it builds each sink, so a sink reads whatever the test
 * set last. The last test builds the sink through a `VoiceRoute` and swaps the route's output
 * while another thread keeps delivering packets.
 */
#include "MixerHarness.h"
#include "audio/AudioVoiceSink.h"
#include "audio/VoiceRoute.h"
#include "settings/PublishedSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class VoiceSink : public ::testing::Test {
protected:
	void SetUp() override {
		output = std::make_shared< MixerHarness >();
		output->open({0x1, 0x2});
		speaker = ClientUser::add(5, nullptr);
		packets = encodeTone(440.0, 0.2, 960, 2);
	}
	void TearDown() override {
		output.reset();
		ClientUser::destroy(speaker);
	}
	// The provider lambda returns the harness, or null to model audio that is stopped. A sink
	// built with `false` therefore never has an output.
	AudioVoiceSink sink(bool withOutput = true) {
		published.publish(settings);
		return AudioVoiceSink(published, [this, withOutput]() {
			return withOutput ? std::static_pointer_cast< AudioOutput >(output) : nullptr;
		});
	}

	Settings settings;
	PublishedSettings published;
	std::shared_ptr< MixerHarness > output;
	ClientUser *speaker = nullptr;
	std::vector< QByteArray > packets;
};

// A whisper is dropped only when the restriction is on and the speaker has an empty friend name.
// Speech and shouts pass whatever the setting.
TEST_F(VoiceSink, WhispersFromStrangersAreDroppedOnlyWhenRestricted) {
	struct Case {
		const char *name;
		bool restrict;
		const char *friendName;
		std::uint32_t context;
		bool heard;
	};
	const Case cases[] = {
	    {"normal speech, restricted", true, "", 0, true},
	    {"whisper from a stranger, restricted", true, "", 2, false},
	    {"whisper from a friend, restricted", true, "Pat", 2, true},
	    {"whisper from a stranger, unrestricted", false, "", 2, true},
	    {"shout from a stranger, restricted", true, "", 1, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		settings.restrict_whispers_to_friends = c.restrict;
		speaker->friendName = QString::fromLatin1(c.friendName);
		Palvor::Protocol::AudioPacketData packet = voicePacket(packets[0], 0, c.context);
		packet.senderSession = 5;
		// A new sink is built for each case, so it sees that case's published restriction.
		sink().addSpeechPacket(packet);
		EXPECT_EQ(output->buffersOf(speaker).size(), c.heard ? 1 : 0);
		// Clearing the buffers after each case lets the next case count only its own buffer.
		output->invalidateAllBuffers();
		ASSERT_EQ(output->bufferCount(), 0);
	}
}

TEST_F(VoiceSink, VoiceOfUnknownSessionsOrWithoutAudioIsDropped) {
	Palvor::Protocol::AudioPacketData packet = voicePacket(packets[0], 0);
	// Session 99 was never added, so the sink finds no user for it.
	packet.senderSession = 99;
	sink().addSpeechPacket(packet);
	EXPECT_EQ(output->bufferCount(), 0);
	packet.senderSession = 5;
	// The speaker is known, but the provider returns null, so nothing is created.
	sink(false).addSpeechPacket(packet);
	EXPECT_EQ(output->bufferCount(), 0);
}

TEST_F(VoiceSink, EndOfConnectionInvalidatesEveryBuffer) {
	Palvor::Protocol::AudioPacketData packet = voicePacket(packets[0], 0);
	packet.senderSession = 5;
	AudioVoiceSink s = sink();
	s.addSpeechPacket(packet);
	ASSERT_EQ(output->bufferCount(), 1);
	s.invalidateBuffers();
	EXPECT_EQ(output->bufferCount(), 0);
}

// The connection thread takes the output for every packet while the GUI thread restarts audio,
// which replaces the output.
TEST_F(VoiceSink, TheOutputMayBeReplacedWhileTheConnectionThreadDeliversVoice) {
	auto route = std::make_shared< VoiceRoute >();
	// This sink fetches its output from the route for every packet, so `setOutput` on this thread
	// changes the output the connection thread uses.
	const std::shared_ptr< VoicePacketSink > routed = AudioVoiceSink::createFor(published, route);
	ASSERT_TRUE(routed);
	// Kept until the connection thread is done: the last reference must not go on that thread.
	std::vector< std::shared_ptr< MixerHarness > > outputs;
	std::atomic< bool > done{false};
	std::thread connection([&] {
		Palvor::Protocol::AudioPacketData packet = voicePacket(packets[0], 0);
		packet.senderSession = 5;
		while (!done.load()) {
			routed->addSpeechPacket(packet);
		}
	});
	// Twenty outputs are installed about 1 ms apart while packets keep flowing, so a swap can
	// happen during a delivery.
	for (int i = 0; i < 20; ++i) {
		auto next = std::make_shared< MixerHarness >();
		next->open({0x1, 0x2});
		outputs.push_back(next);
		route->setOutput(next);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	// Waits up to 500 × 10 ms, that is 5 s, for the last output to receive the speaker's voice
	// before the thread is stopped.
	for (int i = 0; i < 500 && outputs.back()->buffersOf(speaker).isEmpty(); ++i) {
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	done = true;
	connection.join();
	// Clears the route's reference here, on the test thread, after the connection thread has
	// joined.
	route->setOutput(nullptr);
	EXPECT_EQ(outputs.back()->buffersOf(speaker).size(), 1u) << "the last output took the speaker's voice";
	for (const auto &output : outputs) {
		output->invalidateAllBuffers();
	}
}

} // namespace
