/*
 * Tests AudioInput from the arrival of raw samples to the packets it sends, driving it frame by
 * frame through CaptureTestInput, whose fake services record sent packets, loopback packets, cues
 * and message boxes. The sections follow the pipeline: intake and resampling to 480-sample frames
 * at 48 kHz, with levels and echo pairing; packet building and frame numbering; the decision
 * whether to transmit under VAD, push-to-talk, mutes and idle actions; and fitting the bitrate to
 * a server's bandwidth limit. Settings are changed on the fixture's GlobalState before make(), and
 * several tests change shared state from another thread while the capture thread reads it.
 */
#include "AudioLogCollector.h"
#include "CaptureTestInput.h"
#include "TempEnvironment.h"
#include "audio/Audio.h"
#include "audio/AudioOutput.h"
#include "audio/VoiceRoute.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using Transmit = Settings::AudioTransmit;

class Capture : public ::testing::Test {
protected:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		// Continuous transmission with four frames per packet means every frame is sent and four
		// frames make one packet, which the packet counts below rely on.
		settings().noise_cancel_mode = Settings::NoiseCancelMode::Speex;
		settings().transmit_mode = Transmit::Continuous;
		settings().frames_per_packet = 4;
	}
	void TearDown() override {
		input.reset();
		g_globalState = nullptr;
		state.reset();
	}
	Settings &settings() { return state->settings; }
	/// A mono 16-bit 48 kHz input made after the settings of the test are in place.
	CaptureTestInput &make() {
		// Publishes the settings the test has changed, and creates the input only afterwards, so
		// it starts with those settings.
		CaptureTestInput::publishLiveSettings();
		input = std::make_unique< CaptureTestInput >();
		input->setRoute(route);
		input->open(48000, 1, InputSampleFormat::Int16);
		// Idle time is counted from the open, not from whenever the clock started.
		input->idleTimerStart = input->now;
		return *input;
	}
	/// A session and a playback side, which cues need.
	void connect() {
		state->sessionId = 7;
		// Cues are only played with a session id and a playback output on the route.
		route->setOutput(std::make_shared< AudioOutput >());
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	std::shared_ptr< VoiceRoute > route = std::make_shared< VoiceRoute >();
	std::unique_ptr< CaptureTestInput > input;
};

// Adds up the frames of all packets, closing packets included, so tests can count transmitted
// frames without depending on how they were split into packets.
int totalFrames(const std::vector< SentPacket > &packets) {
	int frames = 0;
	for (const SentPacket &p : packets) {
		frames += p.frames;
	}
	return frames;
}

// -- intake ----------------------------------------------------------------------------------

struct DeviceCase {
	unsigned int rate;
	unsigned int channels;
	InputSampleFormat format;
};

class CaptureDevices : public Capture, public ::testing::WithParamInterface< DeviceCase > {};

TEST_P(CaptureDevices, OneSecondOfAnyDeviceYieldsOneHundredFrames) {
	const DeviceCase c = GetParam();
	input = std::make_unique< CaptureTestInput >();
	input->open(c.rate, c.channels, c.format);
	// The device's frame length is 10 ms at its own rate: 44100 gives 441, 22050 gives 220 and
	// 11025 gives 110.
	EXPECT_EQ(input->micLength, c.rate * 480 / 48000);
	int frames = 0;
	QObject::connect(input.get(), &AudioInput::audioInputEncountered,
	                 [&](short *, unsigned int count, unsigned int channels, unsigned int rate, bool) {
		                 EXPECT_EQ(count, 480u);
		                 EXPECT_EQ(channels, 1u);
		                 EXPECT_EQ(rate, 48000u);
		                 ++frames;
	                 });
	// Delivered in device packets of an awkward size.
	const unsigned int packet = 137;
	for (unsigned int done = 0; done < c.rate * 2; done += packet) {
		if (c.format == InputSampleFormat::Float32) {
			input->feedMic(std::vector< float >(packet * c.channels, 0.25f));
		} else {
			input->feedMic(std::vector< short >(packet * c.channels, 8192));
		}
	}
	// Whole 137-sample packets are fed until two seconds are covered, and every 480-sample frame
	// at 48 kHz is 10 ms. At 48000 Hz: (96000 + 136) / 137 = 701 packets, 701 × 137 = 96037
	// samples, and 96037 × 100 / 48000 ≈ 200 frames. Up to two frames either way are allowed.
	const double expected = (c.rate * 2 + packet - 1) / packet * packet * 100.0 / c.rate;
	EXPECT_NEAR(frames, expected, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, CaptureDevices,
                         ::testing::Values(DeviceCase{44100, 2, InputSampleFormat::Float32},
                                           DeviceCase{48000, 1, InputSampleFormat::Int16},
                                           DeviceCase{22050, 1, InputSampleFormat::Int16},
                                           DeviceCase{11025, 6, InputSampleFormat::Float32}),
                         [](const ::testing::TestParamInfo< DeviceCase > &info) {
	                         return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch";
                         });

TEST_F(Capture, PeakAndLevelDescribeTheRawFrame) {
	CaptureTestInput &in = make();
	std::vector< short > samples(480, 0);
	samples[10] = -20000;
	in.feedMic(samples);
	// The level is the RMS of the frame in dBFS: sqrt((1 + 4e8) / 480) ≈ 912.9, and 912.9 / 32768
	// ≈ 0.0279, which is about −31.1 dB.
	EXPECT_EQ(in.micPeak.load(), 20000);
	// One sample of -20000: 20 log10(sqrt((1 + 20000^2) / 480) / 32768).
	EXPECT_NEAR(in.micLevel.load(), 20.0 * std::log10(std::sqrt((1.0 + 4e8) / 480.0) / 32768.0), 0.01);
	in.silence(1);
	EXPECT_EQ(in.micPeak.load(), 1);
	EXPECT_FLOAT_EQ(in.micLevel.load(), -96.0f);
	// Without a speaker stream, the speaker level stays at 0.
	EXPECT_FLOAT_EQ(in.speakerLevel.load(), 0.0f);
}

struct EchoCase {
	const char *name;
	EchoCancelMode mode;
	unsigned int expectedFrameSize;
	/// dBFS of the constant speaker signal of 3000: the interleaved frame sums twice the samples.
	float expectedSpeakerLevel;
};

class CaptureEcho : public Capture, public ::testing::WithParamInterface< EchoCase > {};

TEST_P(CaptureEcho, SpeakerFramesPairWithMicrophoneFrames) {
	settings().echo_cancel_mode = GetParam().mode;
	input = std::make_unique< CaptureTestInput >();
	// The extra argument opens a two-channel speaker stream next to the mono microphone.
	input->open(48000, 1, InputSampleFormat::Int16, 2);
	// In multichannel mode one echo frame holds both speaker channels, 2 × 480 = 960 samples. In
	// mixed mode they are combined into 480.
	EXPECT_EQ(input->echoFrameSize, GetParam().expectedFrameSize);
	int frames = 0;
	QObject::connect(input.get(), &AudioInput::audioInputEncountered,
	                 [&](short *, unsigned int, unsigned int, unsigned int, bool) { ++frames; });
	const std::vector< short > mic(480, 1000);
	const std::vector< short > speaker(960, 3000);
	// Two microphone frames gather first, then the two streams alternate. The first pair rebuilds
	// the processors, which empties the queue, so the next speaker frame finds too few
	// microphone frames and is dropped.
	input->feedMic(mic);
	input->feedMic(mic);
	for (int i = 0; i < 10; ++i) {
		input->feedEcho(speaker);
		input->feedMic(mic);
	}
	// Twelve microphone frames are fed and nine frames come out.
	EXPECT_EQ(frames, 9);
	EXPECT_TRUE(input->hasEchoCanceller());
	EXPECT_NEAR(input->speakerLevel.load(), GetParam().expectedSpeakerLevel, 0.01);
}

// For a constant 3000 in both channels: in multichannel mode the frame sums twice the samples over
// the same length, so the level is 20·log10(3000·√2 / 32768) ≈ −17.8 dB. Mixed mode gives
// 20·log10(3000 / 32768) ≈ −20.8 dB.
INSTANTIATE_TEST_SUITE_P(Modes, CaptureEcho,
                         ::testing::Values(EchoCase{"Multichannel", EchoCancelMode::SpeexMultichannel, 960,
                                                    static_cast< float >(20.0 * std::log10(3000.0 * std::sqrt(2.0) /
                                                                                           32768.0))},
                                           EchoCase{"Mixed", EchoCancelMode::SpeexMixedChannel, 480,
                                                    static_cast< float >(20.0 * std::log10(3000.0 / 32768.0))}),
                         [](const ::testing::TestParamInfo< EchoCase > &info) { return std::string(info.param.name); });

TEST_F(Capture, ARequestedResetBuildsTheProcessorsFromTheSettingsBeforeTheNextFrame) {
	settings().noise_cancel_mode = Settings::NoiseCancelMode::Speex;
	CaptureTestInput &in = make();
	// The processors are built while the first frame is handled.
	in.silence(1);
	ASSERT_EQ(in.activeNoiseCancelMode(), Settings::NoiseCancelMode::Speex);

	// A changed setting alone leaves the running processors as they are.
	settings().noise_cancel_mode = Settings::NoiseCancelMode::Off;
	in.silence(1);
	EXPECT_EQ(in.activeNoiseCancelMode(), Settings::NoiseCancelMode::Speex);

	in.requestProcessorReset();
	in.silence(1);
	EXPECT_EQ(in.activeNoiseCancelMode(), Settings::NoiseCancelMode::Off);
}

TEST_F(Capture, WithoutTheSuppressorLibraryTheSuppressorModesFallBackToSpeex) {
	// Points the suppressor library at a path that does not exist, so loading it fails and the log
	// should show the fallback to Speex.
	env.set("DRENOT_TEST_HUSHVANE_LIBRARY", "/nonexistent/libhushvane.so");
	settings().noise_cancel_mode = Settings::NoiseCancelMode::RNN;
	AudioLogCollector log;
	CaptureTestInput &in = make();
	in.silence(1);
	EXPECT_EQ(in.activeNoiseCancelMode(), Settings::NoiseCancelMode::Speex);
	EXPECT_TRUE(log.contains(QStringLiteral("AudioInput: Ignoring request to enable Hushvane: internal error")));
	EXPECT_TRUE(log.contains(QStringLiteral("AudioInput: Using Speex as noise canceller")));
}

// -- packets ---------------------------------------------------------------------------------

TEST_F(Capture, SevenSpeechFramesAndTheClosingFrameMakeTwoPackets) {
	CaptureTestInput &in = make();
	// Seven speech frames, then a first muted frame that closes the transmission: eight frames in
	// two packets of four. The second packet carries the terminator, and its frame number is four
	// above the first's.
	in.tone(7);
	settings().mute = true;
	in.tone(3);
	ASSERT_EQ(in.sent.size(), 2u);
	EXPECT_FALSE(in.sent[0].terminator);
	EXPECT_TRUE(in.sent[1].terminator);
	EXPECT_EQ(in.sent[0].frames, 4);
	EXPECT_EQ(in.sent[1].frames, 4);
	EXPECT_EQ(in.sent[1].frameNumber, in.sent[0].frameNumber + 4);
	// Target 0 is ordinary talking.
	EXPECT_EQ(in.sent[0].target, 0u);
}

TEST_F(Capture, AShortTransmissionIsPaddedAndItsZeroFramesCount) {
	CaptureTestInput &in = make();
	// One speech frame plus the closing frame give two frames, padded to a single terminated
	// packet of four.
	in.tone(1);
	settings().mute = true;
	in.tone(1);
	settings().mute = false;
	in.tone(4);
	ASSERT_EQ(in.sent.size(), 2u);
	EXPECT_TRUE(in.sent[0].terminator);
	EXPECT_EQ(in.sent[0].frames, 4);
	EXPECT_EQ(in.sent[0].frameNumber, 0u);
	// Two frames processed plus two zero frames before the next transmission.
	EXPECT_EQ(in.sent[1].frameNumber, 4u);
}

struct SilenceCase {
	int silentFrames;
	std::uint64_t expectedFrameNumber;
};

class CaptureSilence : public Capture, public ::testing::WithParamInterface< SilenceCase > {};

TEST_P(CaptureSilence, FrameNumbersRestartAfterLongSilence) {
	CaptureTestInput &in = make();
	in.tone(4);
	settings().mute = true;
	in.tone(GetParam().silentFrames);
	settings().mute = false;
	in.tone(4);
	ASSERT_GE(in.sent.size(), 3u);
	EXPECT_EQ(in.sent.back().frameNumber, GetParam().expectedFrameNumber);
}

// The closing frame is the first muted one; 4 + 4 frames precede the silent ones that follow.
INSTANTIATE_TEST_SUITE_P(Lengths, CaptureSilence,
                         ::testing::Values(SilenceCase{100, 4 + 4 + 99}, SilenceCase{500, 4 + 4 + 499},
                                           SilenceCase{501, 0}, SilenceCase{700, 0}),
                         [](const ::testing::TestParamInfo< SilenceCase > &info) {
	                         return std::to_string(info.param.silentFrames) + "Frames";
                         });

TEST_F(Capture, AFrameCountOpusCannotPackFailsWithAWarning) {
	// With three frames per packet encoding fails: nothing is sent, the failure is logged with its
	// arguments and the bitrate shown stays at 0.
	settings().frames_per_packet = 3;
	AudioLogCollector log;
	CaptureTestInput &in = make();
	in.tone(6);
	EXPECT_TRUE(in.sent.empty());
	EXPECT_TRUE(log.contains(QStringLiteral("encodeOpusFrame failed 3 480 -1")));
	EXPECT_EQ(in.packetBitrate.load(), 0);
}

TEST_F(Capture, ServerLoopModeSendsEveryPacketToTheLoopbackTarget) {
	settings().loopMode = Settings::LoopMode::Server;
	// Whisper target 2 is ignored: in server loop mode every packet goes to target 31, and nothing
	// is handed to the local loopback.
	state->voiceTarget = 2;
	CaptureTestInput &in = make();
	in.tone(8);
	ASSERT_EQ(in.sent.size(), 2u);
	EXPECT_EQ(in.sent[0].target, 31u);
	EXPECT_EQ(in.sent[1].target, 31u);
	EXPECT_TRUE(in.services->looped.empty());
}

TEST_F(Capture, LocalLoopModeHandsThePacketsToTheLoopbackUser) {
	settings().loopMode = Settings::LoopMode::Local;
	CaptureTestInput &in = make();
	// Eight frames make two packets, and both go to the local loopback.
	in.tone(8);
	EXPECT_EQ(in.services->looped.size(), 2u);
}

TEST_F(Capture, TheClosingPacketOfAWhisperGoesToItsTarget) {
	state->voiceTarget = 5;
	CaptureTestInput &in = make();
	in.tone(4);
	state->voiceTarget = 0;
	// The closing packet goes to the target the transmission used, here 5, even though the current
	// target is already 0. previousVoiceTarget is then cleared.
	state->previousVoiceTarget = 5;
	settings().mute = true;
	in.tone(1);
	ASSERT_EQ(in.sent.size(), 2u);
	EXPECT_EQ(in.sent[0].target, 5u);
	EXPECT_TRUE(in.sent[1].terminator);
	EXPECT_EQ(in.sent[1].target, 5u);
	EXPECT_EQ(state->previousVoiceTarget, 0);
}

TEST_F(Capture, AnInvalidTargetEndsTheTransmission) {
	CaptureTestInput &in = make();
	in.tone(2);
	// A target of −1 stops the transmission. The two frames already taken are closed in a single
	// terminated packet, and the five frames after that send nothing.
	state->voiceTarget = -1;
	in.tone(5);
	ASSERT_EQ(in.sent.size(), 1u);
	EXPECT_TRUE(in.sent[0].terminator);
}

struct PositionCase {
	const char *name;
	bool transmitPosition;
	bool withoutPosition;
	float x;
	bool expected;
};

class CapturePosition : public Capture, public ::testing::WithParamInterface< PositionCase > {};

TEST_P(CapturePosition, PacketsCarryTheAvatarPositionWhenWanted) {
	const PositionCase &c = GetParam();
	settings().transmit_position = c.transmitPosition;
	state->voiceTargetWithoutPosition = c.withoutPosition;
	CaptureTestInput &in = make();
	// A position is sent only when transmit_position is on, the target is not marked as having no
	// position, and every coordinate is finite. The infinite x in the NotFinite case turns it off.
	in.services->avatar = {{c.x, 2.0f, 3.0f}};
	in.tone(4);
	ASSERT_EQ(in.sent.size(), 1u);
	EXPECT_EQ(in.sent[0].hasPosition, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapturePosition,
    ::testing::Values(PositionCase{"On", true, false, 1.0f, true}, PositionCase{"Off", false, false, 1.0f, false},
                      PositionCase{"TargetWithout", true, true, 1.0f, false},
                      PositionCase{"NotFinite", true, false, std::numeric_limits< float >::infinity(), false}),
    [](const ::testing::TestParamInfo< PositionCase > &info) { return std::string(info.param.name); });

// -- transmit decision -----------------------------------------------------------------------

TEST_F(Capture, VoiceActivityHoldsTheTransmissionAfterTheVoiceStops) {
	settings().transmit_mode = Transmit::VAD;
	// The thresholds lie above the level of silence and below the test tone, so tone frames count
	// as voice and silent frames do not.
	settings().vad_min = 0.5f;
	settings().vad_max = 0.6f;
	CaptureTestInput &in = make();
	in.tone(8);
	in.silence(40);
	// 8 voice frames, 19 held ones and the closing frame.
	EXPECT_EQ(totalFrames(in.sent), 28);
	ASSERT_FALSE(in.sent.empty());
	EXPECT_TRUE(in.sent.back().terminator);
}

TEST_F(Capture, SilenceAfterTheStartIsNotTransmittedInVoiceActivityMode) {
	// No voice preceded the first frame, so there is nothing to hold: a silent start (after every
	// audio restart, the settings dialog's Apply among them) neither sends nor shows the user talking.
	settings().transmit_mode = Transmit::VAD;
	state->sessionId = 9;
	ClientUser *self = ClientUser::add(9, nullptr);
	CaptureTestInput &in = make();
	std::vector< Settings::TalkState > states;
	QObject::connect(self, &ClientUser::talkingStateChanged, [&] { states.push_back(self->talkState.load()); });
	in.silence(30);
	EXPECT_TRUE(in.sent.empty());
	EXPECT_TRUE(states.empty());
	EXPECT_EQ(self->talkState.load(), Settings::TalkState::Passive);
	input.reset();
	ClientUser::destroy(self);
}

TEST_F(Capture, PushToTalkSendsWhileTheKeyIsHeld) {
	// Without the key held, tone frames send nothing.
	settings().transmit_mode = Transmit::PushToTalk;
	CaptureTestInput &in = make();
	in.tone(5);
	EXPECT_TRUE(in.sent.empty());
	state->pushToTalkCount = 1;
	// Three held frames plus the closing frame make one packet of four, marked as terminator.
	in.tone(3);
	state->pushToTalkCount = 0;
	in.tone(5);
	ASSERT_EQ(in.sent.size(), 1u);
	EXPECT_TRUE(in.sent[0].terminator);
	EXPECT_EQ(in.sent[0].frames, 4);
}

TEST_F(Capture, ASinglePushTransmitsForTheDoublePushDelay) {
	settings().transmit_mode = Transmit::PushToTalk;
	// The delay and the interval are in microseconds: 500000 is 0.5 s, or 50 frames of 10 ms.
	settings().double_push_delay = 500000;
	CaptureTestInput &in = make();
	state->pushToTalkCount = 1;
	state->lastPushToTalkTime = in.now;
	// An interval of 2 s is longer than the 0.5 s delay, so this press does not latch the
	// transmission. Sending ends at the end of the delay.
	state->pushToTalkInterval = 2000000;
	in.tone(2);
	state->pushToTalkCount = 0;
	in.tone(100);
	// Frames within 0.5 s of the press, then the closing frame.
	EXPECT_EQ(totalFrames(in.sent), 52);
	ASSERT_FALSE(in.sent.empty());
	EXPECT_TRUE(in.sent.back().terminator);
}

TEST_F(Capture, ADoublePushLatchesTheTransmission) {
	settings().transmit_mode = Transmit::PushToTalk;
	settings().double_push_delay = 500000;
	CaptureTestInput &in = make();
	state->pushToTalkCount = 1;
	state->lastPushToTalkTime = in.now;
	// An interval of 0.3 s is shorter than the 0.5 s delay, so this counts as a double push.
	// Sending goes on after the key is released.
	state->pushToTalkInterval = 300000;
	in.tone(2);
	state->pushToTalkCount = 0;
	in.tone(200);
	// 2 + 200 frames make 50 full packets of four. Two frames are left over, and no terminator has
	// been sent yet.
	EXPECT_EQ(in.sent.size(), 50u);
	EXPECT_FALSE(in.sent.back().terminator);
	// A later press that leaves a long interval releases the latch.
	state->pushToTalkInterval = 1500000;
	// The press now lies 1 s in the past and the interval, 1.5 s, is longer than the delay, which
	// ends the latch.
	state->lastPushToTalkTime = in.now - 1000000;
	in.tone(4);
	EXPECT_TRUE(in.sent.back().terminator);
}

TEST_F(Capture, APluginCanActivateTheMicrophone) {
	settings().transmit_mode = Transmit::PushToTalk;
	CaptureTestInput &in = make();
	// The overwrite flag makes the capture send without the push-to-talk key. Four frames give one
	// packet.
	in.services->overwrite = true;
	in.tone(4);
	EXPECT_EQ(in.sent.size(), 1u);
}

TEST_F(Capture, TheOwnTalkStateFollowsTheTarget) {
	state->sessionId = 9;
	ClientUser *self = ClientUser::add(9, nullptr);
	CaptureTestInput &in = make();
	in.tone(1);
	EXPECT_EQ(self->talkState.load(), Settings::TalkState::Talking);
	state->voiceTarget = 3;
	in.tone(1);
	// Any target other than 0 shows the user as Shouting, and muting turns it back to Passive.
	EXPECT_EQ(self->talkState.load(), Settings::TalkState::Shouting);
	settings().mute = true;
	in.tone(1);
	EXPECT_EQ(self->talkState.load(), Settings::TalkState::Passive);
	input.reset();
	ClientUser::destroy(self);
}

TEST_F(Capture, AServerMuteIsIgnoredOnlyInLocalLoopMode) {
	state->sessionId = 9;
	ClientUser *self = ClientUser::add(9, nullptr);
	// The server mute on the own user stops sending in the normal mode. In local loop mode it is
	// ignored, and four frames reach the loopback as one packet.
	self->setMute(true);
	CaptureTestInput &in = make();
	in.tone(4);
	EXPECT_TRUE(in.sent.empty());
	settings().loopMode = Settings::LoopMode::Local;
	in.tone(4);
	EXPECT_EQ(in.services->looped.size(), 1u);
	input.reset();
	ClientUser::destroy(self);
}

// The capture thread reads the own user's server mute and suppression for every frame while the GUI
// thread changes them as the server tells it.
TEST_F(Capture, TheServerMuteMayChangeWhileTheCaptureThreadReadsIt) {
	state->sessionId = 9;
	ClientUser *self = ClientUser::add(9, nullptr);
	CaptureTestInput &in = make();
	std::thread capture([&in] { in.tone(200); });
	for (int i = 0; i < 200; ++i) {
		self->setMute(i % 2 == 0);
		self->setSuppress(i % 3 == 0);
	}
	capture.join();
	// The first eight frames after muting may still send a closing packet, so the count is taken
	// only after them.
	self->setMute(true);
	in.tone(8);
	const std::size_t sent = in.sent.size();
	in.tone(8);
	EXPECT_EQ(in.sent.size(), sent) << "a user the server muted sends nothing";
	input.reset();
	ClientUser::destroy(self);
}

// The GUI thread changes the buttons held, the whisper target and the own session while the capture
// thread reads them for every frame (and takes the previous target back at a closing packet).
TEST_F(Capture, ButtonsTargetsAndTheSessionMayChangeWhileTheCaptureThreadReadsThem) {
	settings().transmit_mode = Transmit::PushToTalk;
	CaptureTestInput &in = make();
	std::thread capture([&in] { in.tone(300); });
	for (int i = 0; i < 300; ++i) {
		state->pushToTalkCount = i % 2;
		state->pushToMute = i % 7 == 0;
		state->previousVoiceTarget = i % 3;
		state->voiceTarget = i % 5 == 0 ? 1 : 0;
		state->voiceTargetWithoutPosition = i % 4 == 0;
		state->pushToTalkInterval = 1000000 + static_cast< std::uint64_t >(i);
		state->lastPushToTalkTime = static_cast< std::uint64_t >(i);
		state->sessionId = i % 2 ? 9u : 0u;
	}
	capture.join();
	// After the race the key state is reset. The ten frames that follow let any transmission still
	// open finish before the count is taken.
	state->pushToTalkCount = 0;
	state->pushToMute = false;
	state->voiceTarget = 0;
	state->sessionId = 0;
	in.tone(10);
	const std::size_t sent = in.sent.size();
	in.tone(8);
	EXPECT_EQ(in.sent.size(), sent) << "nothing is sent once the key is up";
	state->pushToTalkCount = 1;
	in.tone(8);
	EXPECT_GT(in.sent.size(), sent) << "and the held key sends again";
	state->pushToTalkCount = 0;
}

// The capture thread takes the connection and the output for every packet and cue while the GUI
// thread replaces them (a new connection, an audio restart).
TEST_F(Capture, TheRouteMayChangeWhileTheCaptureThreadSends) {
	connect();
	CaptureTestInput &in = make();
	// Made before the capture thread starts (making them logs, which would order the threads), and
	// kept until it is done: the last reference must not go on that thread.
	std::vector< std::shared_ptr< ServerHandler > > connections;
	std::vector< std::shared_ptr< AudioOutput > > outputs;
	for (int i = 0; i < 8; ++i) {
		connections.push_back(std::make_shared< ServerHandler >());
		outputs.push_back(std::make_shared< AudioOutput >());
	}
	std::thread capture([&in] { in.tone(100); });
	for (std::size_t i = 0; i < connections.size(); ++i) {
		route->setConnection(connections[i]);
		route->setOutput(outputs[i]);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	capture.join();
	// All 100 frames must arrive however often the connection and output are swapped mid-stream.
	EXPECT_EQ(totalFrames(in.sent), 100);
	route->setConnection(nullptr);
	route->setOutput(nullptr);
	input.reset();
}

struct MuteCueCase {
	const char *name;
	bool deaf;
	bool pushToMute;
	int expectedCues;
};

class CaptureMuteCue : public Capture, public ::testing::WithParamInterface< MuteCueCase > {};

TEST_P(CaptureMuteCue, TheMuteCuePlaysAtMostEveryFiveSeconds) {
	const MuteCueCase &c = GetParam();
	connect();
	// In the PushToMute case the user is not muted in the settings; push-to-mute is held instead.
	settings().mute = !c.pushToMute;
	settings().deaf = c.deaf;
	state->pushToMute = c.pushToMute;
	CaptureTestInput &in = make();
	QSignalSpy cues(&in, &AudioInput::doMuteCue);
	// 1201 frames are 12.01 s of speech at 10 ms per frame.
	in.tone(1201);
	EXPECT_TRUE(in.sent.empty());
	EXPECT_EQ(cues.count(), c.expectedCues);
	EXPECT_EQ(static_cast< int >(in.services->played.size()), c.expectedCues);
	for (const QString &file : in.services->played) {
		EXPECT_EQ(file, settings().mute_cue);
	}
}

// 12 s of speech: at the start, after 5 s and after 10 s.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureMuteCue,
                         ::testing::Values(MuteCueCase{"Muted", false, false, 3}, MuteCueCase{"Deaf", true, false, 0},
                                           MuteCueCase{"PushToMute", false, true, 0}),
                         [](const ::testing::TestParamInfo< MuteCueCase > &info) {
	                         return std::string(info.param.name);
                         });

TEST_F(Capture, PushToTalkPlaysTheStartAndStopCues) {
	connect();
	settings().transmit_mode = Transmit::PushToTalk;
	CaptureTestInput &in = make();
	state->pushToTalkCount = 1;
	in.tone(3);
	state->pushToTalkCount = 0;
	in.tone(3);
	const std::vector< QString > expected{settings().transmit_cue_start, settings().transmit_cue_stop};
	// The start cue plays when the key goes down and the stop cue when the transmission closes.
	EXPECT_EQ(in.services->played, expected);
	EXPECT_EQ(in.services->stopped, 1);
}

TEST_F(Capture, VoiceActivityCuesOnlyWhenWanted) {
	connect();
	settings().transmit_mode = Transmit::VAD;
	settings().vad_min = 0.3f;
	settings().vad_max = 0.4f;
	CaptureTestInput &in = make();
	in.tone(3);
	in.silence(30);
	EXPECT_TRUE(in.services->played.empty());
	// Only with transmit_cue_when_vad set does a voice burst play both a start and a stop cue.
	settings().transmit_cue_when_vad = true;
	in.tone(3);
	in.silence(30);
	EXPECT_EQ(in.services->played.size(), 2u);
}

TEST_F(Capture, TheIdleActionMutesAndActivityUndoesIt) {
	settings().transmit_mode = Transmit::VAD;
	// idle_time is one second, so 100 frames of 10 ms.
	settings().idle_time = 1;
	settings().idle_action = Settings::IdleAction::Mute;
	settings().undo_idle_action_upon_activity = true;
	CaptureTestInput &in = make();
	QSignalSpy mutes(&in, &AudioInput::doMute);
	// The first 20 frames are transmitted (hold); more than a whole second later the user is idle.
	in.silence(150);
	EXPECT_EQ(mutes.count(), 0);
	in.silence(100);
	EXPECT_EQ(mutes.count(), 1);
	EXPECT_EQ(in.activityState.load(), AudioInput::ActivityState::Idle);
	// The main window toggles the action; the next idle period finds the user muted already.
	settings().mute = true;
	in.silence(300);
	EXPECT_EQ(mutes.count(), 1);
	// Activity marks the user as returned. The next frame undoes the idle mute with another doMute
	// and makes the user Active again.
	in.noteActivity();
	EXPECT_EQ(in.activityState.load(), AudioInput::ActivityState::ReturnedFromIdle);
	in.silence(1);
	EXPECT_EQ(mutes.count(), 2);
	EXPECT_EQ(in.activityState.load(), AudioInput::ActivityState::Active);
}

TEST_F(Capture, TheIdleActionDeafensOnlyWhenNotDeafAlready) {
	settings().transmit_mode = Transmit::VAD;
	settings().idle_time = 1;
	settings().idle_action = Settings::IdleAction::Deafen;
	settings().deaf = true;
	CaptureTestInput &in = make();
	QSignalSpy deafs(&in, &AudioInput::doDeaf);
	// Already deaf, the user still turns Idle, but no doDeaf is sent.
	in.silence(250);
	EXPECT_EQ(deafs.count(), 0);
	EXPECT_EQ(in.activityState.load(), AudioInput::ActivityState::Idle);
}

// -- bandwidth -------------------------------------------------------------------------------

struct FitCase {
	const char *name;
	int quality;
	int frames;
	bool position;
	bool tcp;
	int limit;
	int bitrate;
	int fittedFrames;
};

class Bandwidth : public Capture, public ::testing::WithParamInterface< FitCase > {};

TEST_P(Bandwidth, FitsTheLimit) {
	const FitCase &c = GetParam();
	settings().audio_quality = c.quality;
	settings().frames_per_packet = c.frames;
	settings().transmit_position = c.position;
	settings().restrict_to_tcp = c.tcp;
	const AudioInput::BandwidthFit fit = AudioInput::fitToBandwidth(settings(), c.limit);
	EXPECT_EQ(fit.bitrate, c.bitrate);
	EXPECT_EQ(fit.frames, c.fittedFrames);
	// Only when there is a limit and the bitrate is above the 8000 floor must the fitted stream
	// stay within that limit. FloorAt8k keeps 8000 even though its limit is 5000.
	if (c.limit != -1 && c.bitrate > 8000) {
		EXPECT_LE(AudioInput::networkBandwidth(settings(), fit.bitrate, fit.frames), c.limit);
	}
}

// A fit trace for TwoFramesAt32k: at 40000 bits/s and 2 frames the stream needs 40000 + 37 × 8 ×
// 50 = 54800 bits/s, which exceeds 32000. At 24000 and 4 frames it needs 24000 + 37 × 8 × 25 =
// 31400, which fits.
INSTANTIATE_TEST_SUITE_P(Cases, Bandwidth,
                         ::testing::Values(FitCase{"Unlimited", 40000, 2, false, false, -1, 40000, 2},
                                           FitCase{"LowQualityRaised", 6000, 4, false, false, -1, 8000, 4},
                                           FitCase{"TwoFramesAt32k", 40000, 2, false, false, 32000, 24000, 4},
                                           FitCase{"OneFrameAt64k", 72000, 1, false, false, 64000, 49000, 2},
                                           FitCase{"TwoFramesAt48k", 72000, 2, false, false, 48000, 40000, 4},
                                           FitCase{"PositionAndTcp", 40000, 4, true, true, 40000, 27000, 4},
                                           FitCase{"FitsAlready", 20000, 4, false, false, 558000, 20000, 4},
                                           FitCase{"FloorAt8k", 40000, 4, false, false, 5000, 8000, 4}),
                         [](const ::testing::TestParamInfo< FitCase > &info) { return std::string(info.param.name); });

TEST_F(Capture, NetworkBandwidthCountsThePacketOverhead) {
	// The overhead is counted per packet: 37 bytes × 8 bits × 50 packets a second (2 frames of 10
	// ms each) = 14800 bits/s. With Socks5 and a position, each packet carries 63 bytes, and
	// 4-frame packets give 25 a second.
	EXPECT_EQ(AudioInput::networkBandwidth(settings(), 40000, 2), 40000 + 37 * 400);
	settings().proxy_type = Settings::ProxyType::Socks5;
	settings().transmit_position = true;
	EXPECT_EQ(AudioInput::networkBandwidth(settings(), 20000, 4), 20000 + 63 * 200);
}

// Collects the text of every message box instead of showing it, so the test can check both the
// wording and the count.
class MessageServices : public AudioInputServices {
public:
	void postMessageBox(const QString &text) override { messages << text; }
	QStringList messages;
};

TEST_F(Capture, TheServerLimitLowersTheRunningInputAndTellsTheUser) {
	settings().audio_quality = 40000;
	settings().frames_per_packet = 2;
	auto services = std::make_shared< MessageServices >();
	Audio::setInputServices(services);
	auto running = std::make_shared< CaptureTestInput >();
	state->audioInput = running;
	AudioInput::applyBandwidthLimit(32000);
	EXPECT_EQ(state->maxBandwidth, 32000);
	EXPECT_EQ(running->bitrate.load(), 24000);
	EXPECT_EQ(running->framesPerPacket.load(), 4);
	EXPECT_EQ(state->usedBandwidth, AudioInput::networkBandwidth(settings(), 24000, 4));
	ASSERT_EQ(services->messages.size(), 1);
	// The 40 ms in the message is 4 frames × 10 ms.
	EXPECT_EQ(services->messages[0], QStringLiteral("Server maximum network bandwidth is only 32 kbit/s. Audio quality "
	                                                "auto-adjusted to 24 kbit/s (40 ms)"));
	// The same limit again changes nothing; the end of the connection lifts it without a message.
	AudioInput::applyBandwidthLimit(32000);
	AudioInput::applyBandwidthLimit(-1);
	EXPECT_EQ(services->messages.size(), 1);
	// Lifting the limit with −1 restores the configured 40000 bits/s and 2 frames.
	EXPECT_EQ(running->bitrate.load(), 40000);
	EXPECT_EQ(running->framesPerPacket.load(), 2);
	state->audioInput.reset();
	Audio::setInputServices(nullptr);
}

TEST_F(Capture, ALimitWithoutARunningInputStartsNoCapture) {
	AudioInput::applyBandwidthLimit(32000);
	EXPECT_EQ(state->maxBandwidth, 32000);
	// The limit is stored for later, and no input is created just to apply it.
	EXPECT_FALSE(state->audioInput);
}

} // namespace
