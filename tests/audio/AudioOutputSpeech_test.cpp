/*
 * Drives the speech stream the way the mixer does: tones are Opus-encoded into frames, wrapped as
 * voice packets and queued with addPacket, then prepareSampleBuffer fills blocks of stereo
 * interleaved floats that the tests measure by RMS. Besides the audio, the tests check the user's
 * talk state, the process-wide count of used packet slots and the warnings captured by
 * AudioLogCollector. The slot count is shared by all streams, so tests compare it with a value
 * read earlier instead of with zero.
 */
#include "AudioLogCollector.h"
#include "MixerHarness.h"
#include "audio/AudioOutputSpeech.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Palvor::Protocol::AudioCodec;
using TalkState = Settings::TalkState;

// Pairs a TestUser with an Opus stream rendering at the given rate, 48000 Hz by default.
struct Stream {
	explicit Stream(unsigned int rate = 48000)
	    : speech(std::make_unique< AudioOutputSpeech >(&user, rate, AudioCodec::Opus, 0, 1)) {}
	/// One block of frames per channel; returns whether the stream was alive before it.
	bool block(unsigned int frames = 480) { return speech->prepareSampleBuffer(frames); }
	double blockLevel(unsigned int frames = 480) const {
		// frames * 2 floats: the block is stereo, so 480 frames are 960 interleaved values.
		return rms(std::vector< float >(speech->samples.begin(), speech->samples.begin() + frames * 2));
	}
	void add(const QByteArray &bytes, std::uint64_t frameNumber, std::uint32_t context = 0, bool terminator = false) {
		speech->addPacket(voicePacket(bytes, frameNumber, context, terminator));
	}
	// Declared before speech, so it is built first and outlives the stream, whose destruction
	// makes the user passive.
	TestUser user;
	std::unique_ptr< AudioOutputSpeech > speech;
};

TEST(SpeechStream, PacketsMustHoldWholeTenMillisecondFrames) {
	struct Case {
		const char *name;
		int frameSamples;
		bool accepted;
	};
	const Case cases[] = {
	    {"20 ms", 960, true}, {"10 ms", 480, true}, {"60 ms", 2880, true}, {"2.5 ms", 120, false}, {"5 ms", 240, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		AudioLogCollector log;
		Stream s;
		const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, c.frameSamples, 1);
		// Read after the Stream is built, so only the packet added next can change the count.
		const int before = AudioOutputSpeech::usedPacketSlots();
		s.add(packets[0], 0);
		EXPECT_EQ(AudioOutputSpeech::usedPacketSlots() - before, c.accepted ? 1 : 0);
		// A refusal's warning may be held back by an earlier one in the same second.
		if (c.accepted) {
			EXPECT_FALSE(log.contains(QStringLiteral("Dropping Opus audio packet")));
		}
	}
}

TEST(SpeechStream, AFloodOfUndecodablePacketsIsLoggedAboutOnceASecond) {
	AudioLogCollector log;
	Stream s;
	const std::vector< QByteArray > short5ms = encodeTone(440.0, 0.2, 240, 1);
	const QByteArray garbage("\xff\xff\xff", 3);
	const QString refusal = QStringLiteral("AudioOutputSpeech: Dropping Opus audio packet, because its sample count");
	// An earlier refusal may still hold the warning back: start in a second of its own.
	QThread::msleep(1050);
	// Alternating undecodable bytes and 5 ms packets, 1000 in a row, must produce just one refusal
	// line within that second.
	for (int i = 0; i < 1000; ++i) {
		s.add(i % 2 ? garbage : short5ms[0], static_cast< std::uint64_t >(i));
	}
	EXPECT_EQ(log.count(refusal), 1);
	EXPECT_TRUE(log.contains(QStringLiteral("%1 (480) is not a multiple of our frame size (960)").arg(refusal)));
	QThread::msleep(1050);
	// A refusal in a new second is logged again and reports the 999 left out from the flood.
	s.add(short5ms[0], 1000);
	EXPECT_EQ(log.count(refusal), 2);
	EXPECT_TRUE(log.contains(QStringLiteral("(999 more like it left out)")));
}

TEST(SpeechStream, PacketsThePlaybackHasPassedTakeNoSlot) {
	// A peer that sends old frame numbers on purpose must neither grow the slot table nor keep its
	// slots once the stream is gone.
	const int before = AudioOutputSpeech::usedPacketSlots();
	{
		Stream s;
		const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 40);
		// Frames 0 to 19 are queued and 15 blocks of 10 ms play part of them, so that frames 0 to
		// 4 lie behind the playback.
		for (std::size_t i = 0; i < 20; ++i) {
			s.add(packets[i], i);
		}
		for (int i = 0; i < 15; ++i) {
			s.block();
		}
		const int playing = AudioOutputSpeech::usedPacketSlots();
		// 20000 resends of frame numbers 0 to 4 must not raise the slot count above its value
		// while playing.
		for (int i = 0; i < 20000; ++i) {
			s.add(packets[static_cast< std::size_t >(i % 5)], static_cast< std::uint64_t >(i % 5));
		}
		EXPECT_LE(AudioOutputSpeech::usedPacketSlots(), playing);
		// Packets still ahead of the playback are taken and played.
		for (std::size_t i = 20; i < packets.size(); ++i) {
			s.add(packets[i], i);
		}
		EXPECT_GT(AudioOutputSpeech::usedPacketSlots(), playing);
		for (int i = 0; i < 20; ++i) {
			s.block();
			EXPECT_GT(s.blockLevel(), 0.05) << "block " << i;
		}
	}
	EXPECT_EQ(AudioOutputSpeech::usedPacketSlots(), before);
}

TEST(SpeechStream, LongestOpusPacketDecodes) {
	// Two 60 ms frames in one packet: 120 ms, the most a packet may hold.
	const std::vector< QByteArray > frames = encodeTone(440.0, 0.3, 2880, 2);
	// The repacketizer joins two 60 ms frames into one 120 ms packet; 8000 bytes is ample room for
	// it.
	OpusRepacketizer *packer = opus_repacketizer_create();
	for (const QByteArray &frame : frames) {
		ASSERT_EQ(
		    opus_repacketizer_cat(packer, reinterpret_cast< const unsigned char * >(frame.constData()), frame.size()),
		    OPUS_OK);
	}
	std::vector< unsigned char > joined(8000);
	const int bytes = opus_repacketizer_out(packer, joined.data(), static_cast< int >(joined.size()));
	opus_repacketizer_destroy(packer);
	ASSERT_GT(bytes, 0);
	Stream s;
	s.add(QByteArray(reinterpret_cast< const char * >(joined.data()), bytes), 0);
	double level = 0.0;
	// Eight 10 ms blocks cover 80 ms of the 120 ms packet; their mean level must be clearly above
	// silence.
	for (int i = 0; i < 8; ++i) {
		s.block();
		level += s.blockLevel();
	}
	EXPECT_GT(level / 8.0, 0.1);
}

TEST(SpeechStream, StartOfSpurtWaitsForTheUsualQueueThenFadesIn) {
	Stream s;
	// The user usually has three frames queued, so playback of a new spurt waits for that many.
	s.user.averageAvailable = 3.0f;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 10);
	s.add(packets[0], 0);
	// A block of 470 frames takes one 10 ms frame each time.
	for (int i = 0; i < 3; ++i) {
		EXPECT_TRUE(s.block(470));
		EXPECT_EQ(s.blockLevel(470), 0.0) << "wait " << i;
		EXPECT_EQ(s.user.talkState.load(), TalkState::Passive);
	}
	s.add(packets[1], 1);
	s.add(packets[2], 2);
	s.block(470);
	EXPECT_EQ(s.user.talkState.load(), TalkState::Talking);
}

TEST(SpeechStream, StartOfSpurtWaitsAtMostNineteenFrames) {
	Stream s;
	s.user.averageAvailable = 3.0f;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 1);
	s.add(packets[0], 0);
	int silent = 0;
	// With only one frame ever queued, the wait has to give up on its own; 40 is a bound, and 19
	// silent blocks is the expected count.
	while (silent < 40) {
		s.block(470);
		if (s.user.talkState.load() != TalkState::Passive) {
			break;
		}
		++silent;
	}
	EXPECT_EQ(silent, 19);
}

TEST(SpeechStream, ElevenMissesEndTheStreamWithAFadeOut) {
	Stream s;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 5);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.add(packets[i], i);
	}
	int blocks = 0;
	while (s.block() && blocks < 100) {
		++blocks;
		if (s.user.talkState.load() == TalkState::Passive) {
			break;
		}
	}
	EXPECT_LT(blocks, 100);
	// The talk state goes passive in the block that fades out; the next fill reports the end.
	EXPECT_EQ(s.user.talkState.load(), TalkState::Passive);
	EXPECT_FALSE(s.block());
	// Five frames of audio plus at least ten blocks of misses before the stream gives up.
	EXPECT_GE(blocks, 5 + 10);
}

TEST(SpeechStream, TerminatorEndsTheStreamWithoutWaitingForMisses) {
	Stream s;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 4);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.add(packets[i], i, 0, i + 1 == packets.size());
	}
	int blocks = 0;
	// Talk state is passive before any fill, so blocks == 0 keeps the loop from ending before its
	// first block.
	while (s.user.talkState.load() != TalkState::Passive || blocks == 0) {
		ASSERT_TRUE(s.block());
		ASSERT_LT(++blocks, 10);
	}
	// Four frames, the last a terminator, end within four blocks with no misses waited out.
	EXPECT_LE(blocks, 4);
	EXPECT_FALSE(s.block());
}

TEST(SpeechStream, TalkStateFollowsThePacketContext) {
	Stream s;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 8);
	// Contexts 1, 0, 2 and 3 give Shouting, Talking, Whispering and Talking; states records only
	// changes, two frames per context.
	const std::uint32_t contexts[] = {1, 1, 0, 0, 2, 2, 3, 3};
	std::vector< TalkState > states;
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.add(packets[i], i, contexts[i]);
	}
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.block();
		if (states.empty() || states.back() != s.user.talkState.load()) {
			states.push_back(s.user.talkState.load());
		}
	}
	EXPECT_EQ(states, (std::vector< TalkState >{TalkState::Shouting, TalkState::Talking, TalkState::Whispering,
	                                            TalkState::Talking}));
}

TEST(SpeechStream, LocallyMutedSpeakerIsCountedButSilent) {
	Stream s;
	s.user.localMute = true;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 6);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.add(packets[i], i);
	}
	for (int i = 0; i < 4; ++i) {
		s.block();
		// Muted audio is zero, yet the talk state still shows speech as MutedTalking.
		EXPECT_EQ(s.blockLevel(), 0.0);
	}
	EXPECT_EQ(s.user.talkState.load(), TalkState::MutedTalking);
}

TEST(SpeechStream, ResamplesToTheDeviceRate) {
	Stream s(44100);
	const std::vector< QByteArray > packets = encodeTone(441.0, 0.3, 480, 20);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		s.add(packets[i], i);
	}
	// 441 frames per block is 10 ms at 44100 Hz.
	s.block(441);
	// Each 10 ms frame becomes 441 frames per channel; 902 floats needed, so two frames decoded.
	EXPECT_EQ(s.speech->bufferFilled, 2u * 441u * 2u);
	double level = 0.0;
	for (int i = 0; i < 10; ++i) {
		s.block(441);
		level = s.blockLevel(441);
	}
	// A sine of amplitude 0.3 has RMS 0.3 / sqrt(2), about 0.21; the loop keeps the level of the
	// last of ten blocks.
	EXPECT_NEAR(level, 0.3 / std::sqrt(2.0), 0.06);
}

TEST(SpeechStream, RatesWithoutWholeSamplesPer10MsPlayWithoutInsertedZeros) {
	// 10 ms at 22050 Hz is 220.5 samples, at 11025 Hz 110.25: the stream must hand on what the
	// resampler yields, not round every frame up with a zero sample.
	for (const unsigned int rate : {44100u, 22050u, 11025u}) {
		SCOPED_TRACE(rate);
		Stream s(rate);
		const std::vector< QByteArray > packets = encodeTone(300.0, 0.3, 480, 260);
		std::vector< float > left;
		// One block is 10 ms rounded down: 441 frames at 44100 Hz, 220 at 22050, 110 at 11025.
		const unsigned int block = rate / 100;
		for (std::size_t i = 0; i < packets.size(); ++i) {
			s.add(packets[i], i);
			// The first five packets are only queued, giving the stream a head start before blocks
			// are pulled.
			if (i < 5) {
				continue;
			}
			s.block(block);
			for (unsigned int k = 0; k < block; ++k) {
				// Even indices are the left channel of the interleaved stereo block.
				left.push_back(s.speech->samples[k * 2]);
			}
		}
		// Two seconds in steady play, away from the fade-in: a 300 Hz sine never has two samples
		// in a row that are exactly zero, nor steps larger than its slope allows.
		const std::size_t first = rate / 5;
		const std::size_t count = 2 * rate;
		// 255 blocks are pulled; at 22050 Hz that is 56100 frames, more than the 48510 the check
		// reads.
		ASSERT_GT(left.size(), first + count);
		// A sine's steepest step per sample is amplitude * 2π * f / rate; at 11025 Hz that is
		// about 0.051, and with 30% margin and 0.01 slack about 0.077.
		const double maxStep = 0.3 * 2.0 * M_PI * 300.0 / rate * 1.3 + 0.01;
		int zeros = 0;
		int jumps = 0;
		for (std::size_t i = first; i < first + count; ++i) {
			zeros += left[i] == 0.0f ? 1 : 0;
			jumps += std::fabs(left[i] - left[i - 1]) > maxStep ? 1 : 0;
		}
		EXPECT_EQ(zeros, 0);
		EXPECT_EQ(jumps, 0);
	}
}

TEST(SpeechStream, DestroyingTheStreamFreesQueuedSlotsAndMakesTheUserPassive) {
	const int before = AudioOutputSpeech::usedPacketSlots();
	// The user is outside the scope so its talk state can be read after the stream is destroyed.
	TestUser user;
	{
		AudioOutputSpeech speech(&user, 48000, AudioCodec::Opus, 0, 1);
		const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 150);
		for (std::size_t i = 0; i < packets.size(); ++i) {
			speech.addPacket(voicePacket(packets[i], i));
		}
		// After one block of 150 queued packets most remain queued, so destruction has slots to
		// free.
		speech.prepareSampleBuffer(480);
		EXPECT_EQ(user.talkState.load(), TalkState::Talking);
		EXPECT_GT(AudioOutputSpeech::usedPacketSlots(), before);
	}
	EXPECT_EQ(AudioOutputSpeech::usedPacketSlots(), before);
	EXPECT_EQ(user.talkState.load(), TalkState::Passive);
}

TEST(SpeechStream, PacketPositionAndVolumeReachTheStream) {
	Stream s;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.3, 480, 2);
	Palvor::Protocol::AudioPacketData first = voicePacket(packets[0], 0);
	first.hasPosition = true;
	first.position = {{1.0f, 2.0f, 3.0f}};
	first.volumeAdjustment = VolumeAdjustment::fromFactor(0.5f);
	// Only the first packet carries a position and half volume.
	s.speech->addPacket(first);
	s.add(packets[1], 1);
	// A 470-frame block consumes one frame, so it plays packet 0 and takes its position and
	// volume.
	s.block(470);
	EXPECT_EQ(s.speech->position, (std::array< float, 3 >{{1.0f, 2.0f, 3.0f}}));
	EXPECT_FLOAT_EQ(s.speech->volumeAdjustment, 0.5f);
	s.block(470);
	// Packet 1 has no position, so the stream's position returns to zeros.
	EXPECT_EQ(s.speech->position, (std::array< float, 3 >{{0.0f, 0.0f, 0.0f}}));
}

} // namespace
