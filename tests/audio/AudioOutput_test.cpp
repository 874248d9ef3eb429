/*
 * Tests for the audio output mixer. Each case drives the mixer through MixerHarness: it opens it
 * with a list of speaker channel masks, inserts constant sources, speech packets or samples, mixes
 * one block at a time and checks the samples written and the signals emitted. The OutputMixer
 * fixture installs a fresh GlobalState as g_globalState for each test, and the test changes its
 * settings in place between mixes. The later cases run the mixer on its own playback thread while
 * other threads feed packets or replace the route's connection and output. Deferred deletions are
 * completed with QCoreApplication::processEvents.
 */
#include "AudioLogCollector.h"
#include "MixerHarness.h"
#include "TempEnvironment.h"
#include "audio/AudioOutputSample.h"
#include "audio/AudioOutputSpeech.h"
#include "audio/LoopUser.h"
#include "audio/PositionalDataSource.h"
#include "audio/VoiceRecorder.h"
#include "audio/VoiceRoute.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Positional data source that returns the same listener pose on every call; setting valid to false
// makes each fetch report failure.
class FixedCamera : public PositionalDataSource {
public:
	// Copies the stored pose into out whether or not it is valid, then returns the flag.
	bool fetchPositionalData(PositionalListenerData &out) override {
		out = data;
		return valid;
	}
	PositionalListenerData data;
	bool valid = true;
};

// Fixture giving each test its own GlobalState and temporary environment. A mixer is made on
// demand, and it must be destroyed before the global state it reads.
class OutputMixer : public ::testing::Test {
protected:
	// The mixer and the code under test read g_globalState, so it has to point at this test's
	// state before any mixer is created.
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	// The order matters: the mixer goes first, while the state it reads is still installed, and
	// only then is the global pointer cleared and the state freed.
	void TearDown() override {
		mixer.reset();
		g_globalState = nullptr;
		state.reset();
	}
	// Replaces any previous mixer, so each loop iteration that calls this starts with no buffers
	// and no positional source. The two masks give a front-left and a front-right speaker.
	MixerHarness &stereoMixer() {
		mixer = std::make_unique< MixerHarness >();
		mixer->setRoute(route);
		mixer->open({0x1, 0x2});
		return *mixer;
	}
	// The buffer is handed to the mixer and not deleted here. The returned pointer is only valid
	// while the mixer still holds it, so tests that let a buffer finish watch it through QPointer.
	ConstantBuffer *addConstant(const ClientUser *user, float left, float right, bool stereo) {
		auto *buffer = new ConstantBuffer(left, right, stereo);
		mixer->insertBuffer(user, buffer);
		return buffer;
	}

	// Declared first so it outlives every other member.
	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
	/// The connection the mixer reads (recorder, server version).
	std::shared_ptr< VoiceRoute > route = std::make_shared< VoiceRoute >();
	// Declared before the mixer: its streams refer to them until it is gone.
	TestUser users[2];
	// Null until stereoMixer or a test creates one; TearDown resets it before the state goes.
	std::unique_ptr< MixerHarness > mixer;
};

// An output volume of 0.005 is treated as silence. The mixer must return false and leave the
// buffer exactly as it was. The 7.0 fill detects any write, and 960 floats is 480 stereo frames.
TEST_F(OutputMixer, VolumeBelowThresholdLeavesTheBlockUntouchedAndEmitsNothing) {
	MixerHarness &m = stereoMixer();
	addConstant(nullptr, 0.5f, 0.5f, false);
	state->settings.volume = 0.005f;
	int emitted = 0;
	QObject::connect(&m, &AudioOutput::audioOutputAboutToPlay,
	                 [&](float *, unsigned, unsigned, unsigned, bool *) { ++emitted; });
	// Prefilled so that a write of silence would still show as a change.
	std::vector< float > out(960, 7.0f);
	EXPECT_FALSE(m.mixBlock(out.data(), 480));
	EXPECT_EQ(out, std::vector< float >(960, 7.0f));
	EXPECT_EQ(emitted, 0);
}

// Each case builds a fresh stereo mixer and compares the first and the last frame (indices 958 and
// 959) against the expected left and right values.
TEST_F(OutputMixer, PlainMixAppliesOutputVolumePanningAndClamping) {
	struct Case {
		const char *name;
		float volume;
		float left;
		float right;
		bool stereo;
		int copies;
		float expectLeft;
		float expectRight;
	};
	// For the stereo case, the expected gains equal (1 ± 0.447) / 2: 0.7236 for the near channel
	// and 0.2764 for the far one. Two copies of 0.8 sum to 1.6, which clamps to 1.0, and -1.6
	// clamps to -1.0.
	const Case cases[] = {
	    {"mono source is heard on both speakers", 1.0f, 0.4f, 0.0f, false, 1, 0.4f, 0.4f},
	    {"output volume scales", 0.5f, 0.4f, 0.0f, false, 1, 0.2f, 0.2f},
	    // Normalised front speakers sit at x = -/+0.447: the near channel dominates.
	    {"stereo source is panned", 1.0f, 0.4f, 0.0f, true, 1, 0.4f * 0.7236f, 0.4f * 0.2764f},
	    {"two sources add", 1.0f, 0.2f, 0.0f, false, 2, 0.4f, 0.4f},
	    {"the sum is clamped", 1.0f, 0.8f, 0.0f, false, 2, 1.0f, 1.0f},
	    {"negative sums clamp too", 1.0f, -0.8f, 0.0f, false, 2, -1.0f, -1.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MixerHarness &m = stereoMixer();
		state->settings.volume = c.volume;
		for (int i = 0; i < c.copies; ++i) {
			addConstant(nullptr, c.left, c.right, c.stereo);
		}
		bool played = false;
		const std::vector< float > out = m.mixFloat(480, &played);
		EXPECT_TRUE(played);
		EXPECT_NEAR(out[0], c.expectLeft, 1e-4);
		EXPECT_NEAR(out[1], c.expectRight, 1e-4);
		EXPECT_NEAR(out[958], c.expectLeft, 1e-4);
		EXPECT_NEAR(out[959], c.expectRight, 1e-4);
	}
}

// A single centre speaker with 16-bit output. With no source the mixer returns false and the block
// keeps its 1234 fill. A 0.75 source becomes 0.75 × 32768 = 24576. Two of them sum to 1.5, which
// is clamped to 32767.
TEST_F(OutputMixer, Int16OutputIsScaledClampedAndUnwrittenWhenSilent) {
	mixer = std::make_unique< MixerHarness >();
	mixer->open({0x4}, 48000, OutputSampleFormat::Int16);
	std::vector< short > out(480, 1234);
	EXPECT_FALSE(mixer->mixBlock(out.data(), 480));
	EXPECT_EQ(out[0], 1234);

	// The name only keeps the first source visible in the test; nothing reads it.
	ConstantBuffer *loud = addConstant(nullptr, 0.75f, 0.0f, false);
	EXPECT_TRUE(mixer->mixBlock(out.data(), 480));
	EXPECT_EQ(out[0], 24576);
	addConstant(nullptr, 0.75f, 0.0f, false);
	mixer->mixBlock(out.data(), 480);
	EXPECT_EQ(out[479], 32767);
	(void)loud;
}

// Once a buffer reports it is no longer alive, its block is not played. The invalidation is
// announced once over two mixes. With the handler made queued, the buffer survives until events
// are processed, and then it is deleted and removed.
TEST_F(OutputMixer, FinishedBufferIsRemovedAfterItsLastBlockAndAnnouncedOnce) {
	MixerHarness &m = stereoMixer();
	ConstantBuffer *buffer = addConstant(nullptr, 0.3f, 0.0f, false);
	QPointer< AudioOutputBuffer > watch(buffer);
	int announcements = 0;
	// Queued, as from the playback thread: the mixer keeps reporting the buffer until handled.
	QObject::connect(&m, &AudioOutput::bufferInvalidated, [&](AudioOutputBuffer *) { ++announcements; });
	// The default direct handler would delete the buffer inside the mix. Reconnecting it as queued
	// keeps the buffer alive until processEvents, which lets the test check the pending state.
	QObject::disconnect(&m, &AudioOutput::bufferInvalidated, &m, &AudioOutput::handleInvalidatedBuffer);
	QObject::connect(&m, &AudioOutput::bufferInvalidated, &m, &AudioOutput::handleInvalidatedBuffer,
	                 Qt::QueuedConnection);
	buffer->alive = false;
	bool played = true;
	m.mixFloat(480, &played);
	EXPECT_FALSE(played);
	// A second mix while the removal is still pending must not raise the count above one.
	m.mixFloat(480);
	EXPECT_EQ(announcements, 1);
	EXPECT_FALSE(watch.isNull());
	QCoreApplication::processEvents();
	EXPECT_TRUE(watch.isNull());
	EXPECT_EQ(m.bufferCount(), 0);
}

// A locally muted user's buffer is still asked for its block (fills is 1), but the block adds
// nothing to the output and the mix reports that nothing played.
TEST_F(OutputMixer, LocallyMutedUserIsPreparedButNotHeard) {
	MixerHarness &m = stereoMixer();
	TestUser &user = users[0];
	user.localMute = true;
	ConstantBuffer *buffer = addConstant(&user, 0.5f, 0.0f, false);
	bool played = true;
	const std::vector< float > out = m.mixFloat(480, &played);
	EXPECT_FALSE(played);
	EXPECT_EQ(buffer->fills, 1);
	EXPECT_EQ(rms(out), 0.0);
}

// audioSourceFetched fires once per source with the source's own channel count, rate and speaker.
// The constant mono source has no user, so the only count seen is 1. The output hook fills the
// block with 3.0, and the test expects 1.0, so clamping happens after the hook.
TEST_F(OutputMixer, PluginHooksSeeEverySourceAndMayRewriteTheBlock) {
	MixerHarness &m = stereoMixer();
	addConstant(nullptr, 0.1f, 0.0f, false);
	std::vector< unsigned int > channels;
	QObject::connect(&m, &AudioOutput::audioSourceFetched,
	                 [&](float *, unsigned, unsigned int ch, unsigned int rate, bool isSpeech, const ClientUser *user) {
		                 channels.push_back(ch);
		                 EXPECT_EQ(rate, 48000u);
		                 EXPECT_FALSE(isSpeech);
		                 EXPECT_EQ(user, nullptr);
	                 });
	QObject::connect(&m, &AudioOutput::audioOutputAboutToPlay,
	                 [&](float *pcm, unsigned int frames, unsigned int ch, unsigned int, bool *modified) {
		                 for (unsigned int i = 0; i < frames * ch; ++i) {
			                 pcm[i] = 3.0f;
		                 }
		                 *modified = true;
	                 });
	const std::vector< float > out = m.mixFloat(480);
	// One mono source gives exactly one fetch with one channel.
	EXPECT_EQ(channels, std::vector< unsigned int >{1u});
	EXPECT_FLOAT_EQ(out[10], 1.0f);

	// With nothing to play, a plugin that writes makes the block audible.
	m.invalidateAllBuffers();
	// With no buffers left, only the hook's write and its modified flag can make the mix report
	// that it played.
	bool played = false;
	const std::vector< float > rewritten = m.mixFloat(480, &played);
	EXPECT_TRUE(played);
	EXPECT_FLOAT_EQ(rewritten[0], 1.0f);
}

// Seven masks: five known 5.1 speakers and one unknown. The expected speakerVolumes zero the
// centre, the low-frequency and the unknown speaker. stereoPanning holds a left/right pair per
// speaker.
TEST_F(OutputMixer, SpeakerLayoutFromChannelMasks) {
	AudioLogCollector log;
	mixer = std::make_unique< MixerHarness >();
	state->settings.use_headphone_mode = true;
	// 5.1: front left, front right, centre, low frequency, back left, back right; then an unknown mask.
	mixer->open({0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x80000000u});
	// One entry per opened mask, in the order they were given.
	EXPECT_EQ(mixer->speakerVolumes, (std::vector< float >{1, 1, 0, 0, 1, 1, 0}));
	// Headphone mode folds every speaker onto the ear axis.
	EXPECT_FLOAT_EQ(mixer->stereoPanning[0], 1.0f);
	// Indices 0 and 1 are the first speaker's pair (front left: fully left). Indices 10 and 11 are
	// the sixth speaker's pair (back right: fully right).
	EXPECT_FLOAT_EQ(mixer->stereoPanning[1], 0.0f);
	EXPECT_FLOAT_EQ(mixer->stereoPanning[10], 0.0f);
	EXPECT_FLOAT_EQ(mixer->stereoPanning[11], 1.0f);
	// The unknown speaker is logged with its index and its mask in hexadecimal.
	EXPECT_TRUE(log.contains(QStringLiteral("AudioOutput: Unknown speaker 6: 80000000")));
	EXPECT_TRUE(log.contains(QStringLiteral("AudioOutput: Initialized 7 channel 48000 hz mixer")));

	// A lone centre speaker gets an even split in its one panning pair.
	mixer = std::make_unique< MixerHarness >();
	mixer->open({0x4});
	EXPECT_EQ(mixer->stereoPanning, (std::vector< float >{0.5f, 0.5f}));
}

// For each case the mixer places a mono source of level 1.0 relative to a fixed camera. It checks
// the first frame's gains and the per-channel delays the source was given.
TEST_F(OutputMixer, PositionalGainsAndDelays) {
	struct Case {
		const char *name;
		std::array< float, 3 > camera;
		std::array< float, 3 > source;
		float minimumVolume;
		float expectLeft;
		float expectRight;
		int expectLeftDelay;
		int expectRightDelay;
	};
	// Listener looking along +z; the front speakers sit at x = -/+0.447 after normalising. At 5
	// units (between minimum 1 and maximum 15) the level falls by 10^(log10(0.005) * 4 / 14) = 0.2201.
	const Case cases[] = {
	    {"at the camera: full gain, middle delay", {{2, 0, 0}}, {{2, 0, 0}}, 0.0f, 1.0f, 1.0f, 10, 10},
	    {"to the right", {{0, 0, 0}}, {{5, 0, 0}}, 0.0f, 0.4573f * 0.2201f, 0.7927f * 0.2201f, 5, 14},
	    {"beyond the maximum distance: silent", {{0, 0, 0}}, {{0, 0, 40}}, 0.0f, 0.0f, 0.0f, 18, 18},
	    {"beyond the maximum distance with a floor", {{0, 0, 0}}, {{0, 0, 40}}, 0.5f, 0.4802f, 0.4802f, 18, 18},
	};
	// Each case gets a fresh mixer and camera, so no gain carries over from an earlier case.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MixerHarness &m = stereoMixer();
		state->settings.enable_positional_audio = true;
		state->settings.minimum_volume = c.minimumVolume;
		auto camera = std::make_shared< FixedCamera >();
		camera->data.cameraPosition = c.camera;
		camera->data.cameraFront = {{0.0f, 0.0f, 1.0f}};
		camera->data.cameraTop = {{0.0f, 1.0f, 0.0f}};
		m.setPositionalDataSource(camera);
		// Level 1.0 makes the output sample equal to the applied gain.
		ConstantBuffer *buffer = addConstant(nullptr, 1.0f, 0.0f, false);
		buffer->position = c.source;
		bool played = false;
		const std::vector< float > out = m.mixFloat(480, &played);
		EXPECT_TRUE(played);
		EXPECT_NEAR(out[0], c.expectLeft, 2e-3);
		EXPECT_NEAR(out[1], c.expectRight, 2e-3);
		// channelOffsets holds one delay per output speaker, left first.
		EXPECT_EQ(buffer->channelOffsets, (std::vector< int >{c.expectLeftDelay, c.expectRightDelay}));
	}
}

// Gains are interpolated across a block from the previous block's value. Frame 0 of the second
// block still has gain 1.0. Index 480 is frame 240 of 480, halfway along, at about 0.5. The last
// frame is near the new gain of 0.
TEST_F(OutputMixer, PositionalGainRampsFromThePreviousBlock) {
	MixerHarness &m = stereoMixer();
	state->settings.enable_positional_audio = true;
	auto camera = std::make_shared< FixedCamera >();
	camera->data.cameraFront = {{0.0f, 0.0f, 1.0f}};
	m.setPositionalDataSource(camera);
	ConstantBuffer *buffer = addConstant(nullptr, 1.0f, 0.0f, false);
	// 0.005 units is within the minimum distance, so the first gain is 1.0.
	buffer->position = {{0.0f, 0.0f, 0.005f}};
	const std::vector< float > first = m.mixFloat(480);
	// A new source starts at its gain, without a ramp from silence.
	EXPECT_NEAR(first[0], 1.0f, 1e-4);
	// 40 units is beyond the maximum distance used in the table above, where the gain is 0 without
	// a floor.
	buffer->position = {{0.0f, 0.0f, 40.0f}};
	const std::vector< float > second = m.mixFloat(480);
	EXPECT_NEAR(second[0], 1.0f, 1e-4);
	EXPECT_NEAR(second[480], 0.5f, 1e-2);
	EXPECT_LT(second[958], 0.01f);
}

// A NaN in the camera direction must not reach the gains. The source 5 units to the right comes
// out exactly like a plain mono mix, 0.4 on both speakers, with no placement.
TEST_F(OutputMixer, NonFiniteCameraFromAPluginDisablesPlacement) {
	MixerHarness &m = stereoMixer();
	state->settings.enable_positional_audio = true;
	auto camera = std::make_shared< FixedCamera >();
	camera->data.cameraFront = {{std::nanf(""), 0.0f, 1.0f}};
	m.setPositionalDataSource(camera);
	ConstantBuffer *buffer = addConstant(nullptr, 0.4f, 0.0f, false);
	buffer->position = {{5.0f, 0.0f, 0.0f}};
	const std::vector< float > out = m.mixFloat(480);
	EXPECT_FLOAT_EQ(out[0], 0.4f);
	EXPECT_FLOAT_EQ(out[1], 0.4f);
}

/// Speech of one user through the whole mixer: the level of the same packets under each rule.
class SpeechVolume : public OutputMixer {
protected:
	// Encodes 30 tone packets of 480 frames and feeds them one per block, each with the given
	// context and volume factor. It sums the RMS of blocks from the eleventh on, so the first ten
	// blocks do not count. Afterwards it invalidates all buffers so the user's stream is dropped
	// before the next call. Each call builds a new mixer through stereoMixer.
	double levelOf(TestUser &user, std::uint32_t context, float packetFactor) {
		MixerHarness &m = stereoMixer();
		const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 30);
		double level = 0.0;
		for (std::size_t i = 0; i < packets.size(); ++i) {
			Palvor::Protocol::AudioPacketData packet = voicePacket(packets[i], i, context);
			packet.volumeAdjustment = VolumeAdjustment::fromFactor(packetFactor);
			m.addSpeechPacket(&user, packet);
			const std::vector< float > out = m.mixFloat(480);
			if (i >= 10) {
				level += rms(out);
			}
		}
		m.invalidateAllBuffers();
		return level;
	}
};

// Each case's level is divided by the level of a reference user with default settings, so the
// expected values are ratios of the same packets.
TEST_F(SpeechVolume, LocalVolumeServerFactorsAndPrioritySpeakers) {
	TestUser reference;
	const double base = levelOf(reference, 0, 1.0f);
	ASSERT_GT(base, 0.0);

	// The route carries the server version the mixer reads. Without a connection, the reference
	// level is measured with none set.
	auto handler = std::make_shared< ServerHandler >();
	route->setConnection(handler);

	struct Case {
		const char *name;
		float localVolume;
		std::uint32_t context;
		float packetFactor;
		std::uint64_t serverVersion;
		bool attenuation;
		bool prioritySpeaker;
		double expected;
	};
	// The two versions differ only in the value shifted to bit 32. The packet-factor cases show
	// that the larger one applies packetFactor and the smaller one ignores it.
	const std::uint64_t v15 = 1ULL << 48 | 5ULL << 32;
	const std::uint64_t v14 = 1ULL << 48 | 4ULL << 32;
	const Case cases[] = {
	    {"local volume", 0.5f, 0, 1.0f, v15, false, false, 0.5},
	    {"packet factor from a new server", 1.0f, 0, 0.5f, v15, false, false, 0.5},
	    {"packet factor ignored by an old server", 1.0f, 0, 0.5f, v14, false, false, 1.0},
	    {"attenuated while a priority speaker talks", 1.0f, 0, 1.0f, v15, true, false, 0.12589},
	    {"a priority speaker is not attenuated", 1.0f, 0, 1.0f, v15, true, true, 1.0},
	    {"a whisper is not attenuated", 1.0f, 2, 1.0f, v15, true, false, 1.0},
	};
	// Each case uses a new TestUser so that no volume from an earlier case carries over.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		handler->serverVersion = c.serverVersion;
		state->prioritySpeakerAttenuation = c.attenuation;
		TestUser user;
		user.localVolume = c.localVolume;
		user.prioritySpeaker = c.prioritySpeaker;
		EXPECT_NEAR(levelOf(user, c.context, c.packetFactor) / base, c.expected, 0.01);
	}
	// Clears the connection so the handler is not held past the test.
	route->setConnection(nullptr);
}

// The channel listener's volume of 0.25 applies only to context 3 for a user in the listened
// channel. Context 0 from the same user stays at the reference level. No server connection is set
// here.
TEST_F(SpeechVolume, ListenerVolumeAppliesToListenedChannelsOnOldServers) {
	TestUser reference;
	const double base = levelOf(reference, 3, 1.0f);
	state->channelListenerManager = std::make_shared< ChannelListenerManager >();
	state->sessionId = 7;
	// Channel 42 is created here and destroyed at the end, after the user's pointer to it is
	// cleared.
	Channel *channel = Channel::add(42, QStringLiteral("Lounge"));
	TestUser user;
	user.channel = channel;
	state->channelListenerManager->addListener(7, 42);
	state->channelListenerManager->setListenerVolumeAdjustment(7, 42, VolumeAdjustment::fromFactor(0.25f));
	EXPECT_NEAR(levelOf(user, 3, 1.0f) / base, 0.25, 0.01);
	// Normal talking in that channel is not a listener's stream.
	EXPECT_NEAR(levelOf(user, 0, 1.0f) / levelOf(reference, 0, 1.0f), 1.0, 0.01);
	// The pointer is cleared first so the user never refers to a destroyed channel.
	user.channel = nullptr;
	Channel::destroy(channel);
}

// The playback thread reads the connection (its recorder and server version) for every block while
// the GUI thread replaces it.
TEST_F(OutputMixer, TheConnectionMayBeReplacedWhileThePlaybackThreadMixes) {
	// Each block should be the plain mono mix of 0.4 on both speakers. Any block that differs
	// while the connection is being swapped counts as wrong.
	MixerHarness &m = stereoMixer();
	addConstant(&users[0], 0.4f, 0.0f, false);
	// Made before the playback thread starts (making them logs, which would order the threads), and
	// kept until it is done: the last reference must not go on that thread.
	std::vector< std::shared_ptr< ServerHandler > > connections;
	for (int i = 0; i < 8; ++i) {
		connections.push_back(std::make_shared< ServerHandler >());
	}
	std::atomic< bool > done{false};
	std::atomic< int > wrongBlocks{0};
	// Mixes continuously until done is set; it never touches the connections vector.
	std::thread playback([&] {
		while (!done.load()) {
			const std::vector< float > out = m.mixFloat(480);
			if (std::fabs(out[0] - 0.4f) > 1e-4f || std::fabs(out[1] - 0.4f) > 1e-4f) {
				++wrongBlocks;
			}
		}
	});
	// Each connection is installed for about 2 ms, so the playback thread sees several swaps.
	for (const std::shared_ptr< ServerHandler > &connection : connections) {
		route->setConnection(connection);
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	done = true;
	playback.join();
	EXPECT_EQ(wrongBlocks.load(), 0);
	// The connections vector, which still holds every handler, is destroyed only after this, on
	// the test thread.
	route->setConnection(nullptr);
}

// Speech streams report two channels, the speech flag and their user to the source hook. This
// holds even though the mixer here has two speakers and the packets were encoded as a tone.
TEST_F(OutputMixer, SpeechStreamIsReportedToPluginsAsStereoSpeech) {
	MixerHarness &m = stereoMixer();
	TestUser &user = users[0];
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 3);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		// Frame numbers advance by two per 960-frame packet.
		m.addSpeechPacket(&user, voicePacket(packets[i], i * 2));
	}
	const ClientUser *seen = nullptr;
	unsigned int channels = 0;
	bool speech = false;
	QObject::connect(&m, &AudioOutput::audioSourceFetched,
	                 [&](float *, unsigned, unsigned int ch, unsigned, bool isSpeech, const ClientUser *u) {
		                 channels = ch;
		                 speech = isSpeech;
		                 seen = u;
	                 });
	m.mixFloat(480);
	EXPECT_EQ(seen, &user);
	EXPECT_EQ(channels, 2u);
	EXPECT_TRUE(speech);
}

/// The left channel's level of a WAV file the recorder wrote.
double recordedLevel(const QString &path) {
	// Returns 0.0 and records a test failure, without aborting, when the file cannot be opened.
	SF_INFO info{};
	SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
	if (!file) {
		ADD_FAILURE() << "no recording at " << qPrintable(path);
		return 0.0;
	}
	std::vector< float > samples(static_cast< std::size_t >(info.frames * info.channels));
	sf_read_float(file, samples.data(), info.frames);
	sf_close(file);
	return rms(samples);
}

// Own-voice packets are routed through the recorder's user. They must never be audible (no block
// reports played and their summed RMS is exactly 0), yet they are written to a file of their own,
// next to the other speaker's.
TEST_F(OutputMixer, TheRecorderGetsEverySpeakerAndTheOwnVoiceIsRecordedButNotPlayed) {
	QTemporaryDir dir;
	MixerHarness &m = stereoMixer();
	const auto handler = std::make_shared< ServerHandler >();
	route->setConnection(handler);
	// A server new enough for recording.
	handler->serverVersion = 1ULL << 48 | 5ULL << 32;
	VoiceRecorder::Config config;
	// %user in the name gives one file per recorded user; the checks below expect Recorder.wav and
	// bob.wav.
	config.fileName = dir.filePath(QStringLiteral("%user.wav"));
	config.mixDownMode = false;
	auto recorder = std::make_shared< VoiceRecorder >(config);
	// Installed atomically because the mixer loads this pointer from the connection.
	std::atomic_store(&handler->recorder, recorder);
	recorder->start();
	// Polls for up to 400 × 5 ms = 2 s until the recorder thread has started.
	for (int i = 0; i < 400 && !recorder->isRecording(); ++i) {
		QThread::msleep(5);
	}
	ASSERT_TRUE(recorder->isRecording());

	TestUser &speaker = users[0];
	speaker.name = QStringLiteral("bob");
	speaker.session = 7;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 40);
	bool anyPlayed = false;
	double ownLevel = 0.0;
	for (std::size_t i = 0; i < 20; ++i) {
		// The first 20 packets go to the recorder's own user, and the rest go to the speaker.
		m.addSpeechPacket(recorder->getRecordUser(), voicePacket(packets[i], i));
		bool played = true;
		const std::vector< float > out = m.mixFloat(480, &played);
		anyPlayed = anyPlayed || played;
		ownLevel += rms(out);
	}
	EXPECT_FALSE(anyPlayed);
	EXPECT_EQ(ownLevel, 0.0);

	double speakerLevel = 0.0;
	for (std::size_t i = 20; i < packets.size(); ++i) {
		m.addSpeechPacket(&speaker, voicePacket(packets[i], i));
		speakerLevel += rms(m.mixFloat(480));
	}
	EXPECT_GT(speakerLevel, 0.0);

	// Stops without forcing and waits up to 20 s for the recorder thread to finish writing.
	recorder->stop(false);
	ASSERT_TRUE(recorder->wait(20000));
	// Both voices were recorded in files of their own, at the level of the tone.
	for (const char *name : {"Recorder.wav", "bob.wav"}) {
		const double level = recordedLevel(dir.filePath(QLatin1String(name)));
		EXPECT_GT(level, 0.03) << name;
		EXPECT_LT(level, 0.3) << name;
	}
	// The streams refer to the recorder's user: they go first.
	mixer.reset();
	// Cleared atomically, matching how it was installed.
	std::atomic_store(&handler->recorder, std::shared_ptr< VoiceRecorder >());
	route->setConnection(nullptr);
}

// The last reference to the recorder is dropped on another thread while its user still has a
// playing stream. The stream must outlive that and be deleted on the GUI thread, and it must set
// the user passive before the user is destroyed.
TEST_F(OutputMixer, TheOwnVoiceStreamKeepsItsUserWhenTheRecorderGoesOnAnotherThread) {
	auto output = std::make_shared< MixerHarness >();
	output->open({0x1, 0x2});
	// The recorder finds the output through the route it was given, not through the global state.
	route->setOutput(output);
	VoiceRecorder::Config config;
	config.route = route;
	auto recorder = std::make_shared< VoiceRecorder >(config);
	RecordUser *user = recorder->getRecordUser();
	std::vector< std::string > events;
	// Logs each talk-state change as passive or talking, so the order of events can be compared.
	QObject::connect(user, &ClientUser::talkingStateChanged, [&events, user] {
		events.push_back(user->talkState.load() == Settings::TalkState::Passive ? "passive" : "talking");
	});
	QObject::connect(user, &QObject::destroyed, [&events] { events.push_back("user deleted"); });

	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 5);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		output->addSpeechPacket(user, voicePacket(packets[i], i));
	}
	output->mixFloat(480);
	// All five packets went into a single stream for the recorder's user.
	ASSERT_EQ(output->bufferCount(), 1);
	// The capture or playback thread may hold the last reference to the recorder.
	std::thread([dropped = std::move(recorder)]() mutable { dropped.reset(); }).join();
	// Only the talking change has happened so far; neither the stream nor the user is gone yet.
	EXPECT_EQ(events, (std::vector< std::string >{"talking"}));

	// The stream is deleted on the GUI thread; it makes its user passive before the user goes.
	QCoreApplication::processEvents();
	EXPECT_EQ(output->bufferCount(), 0);
	EXPECT_EQ(events, (std::vector< std::string >{"talking", "passive", "user deleted"}));
	route->setOutput(nullptr);
}

// Recording while voice flows: the playback thread mixes and records every block, the capture side
// hands in the own voice, and the GUI thread meanwhile does what a user and the window do (an audio
// restart replaces the output, the recording is stopped, the connection ends and is replaced). The
// recorder reaches the connection and the output only through the route, so none of this races.
TEST_F(OutputMixer, RecordingWhileVoiceFlowsThenStoppingAndDisconnecting) {
	// A playback thread reads the route on each pass, hands in own-voice packets while the
	// connection has a recorder, and mixes. Meanwhile this thread swaps the global state, stops
	// the recording and drops the connection. The test expects one stop report and two recordings
	// named from the connection's host.
	QTemporaryDir dir;
	auto output = std::make_shared< MixerHarness >();
	output->setRoute(route);
	output->open({0x1, 0x2});
	route->setOutput(output);
	// The global state's pointers are set too, so that changing them later can be shown to have no
	// effect on the recorder.
	state->audioOutput = output;
	auto handler = std::make_shared< ServerHandler >();
	handler->serverVersion = 1ULL << 48 | 5ULL << 32;
	handler->qsHost = QStringLiteral("voice.example");
	handler->synchronized = true;
	route->setConnection(handler);
	state->serverHandler = handler;
	// Made before the threads start: the replacements must not be created or freed on them.
	auto replacementOutput = std::make_shared< MixerHarness >();
	replacementOutput->open({0x1, 0x2});
	auto replacementHandler = std::make_shared< ServerHandler >();

	VoiceRecorder::Config config;
	config.fileName = dir.filePath(QStringLiteral("%host-%user.wav"));
	config.mixDownMode = false;
	config.route = route;
	auto recorder = std::make_shared< VoiceRecorder >(config);
	std::atomic< int > stoppedReports{0};
	QObject::connect(
	    recorder.get(), &VoiceRecorder::recording_stopped, recorder.get(), [&stoppedReports] { ++stoppedReports; },
	    Qt::DirectConnection);
	std::atomic_store(&handler->recorder, recorder);
	RecordUser *recordUser = recorder->getRecordUser();
	recorder->start();
	for (int i = 0; i < 400 && !recorder->isRecording(); ++i) {
		QThread::msleep(5);
	}
	ASSERT_TRUE(recorder->isRecording());
	// From here the connection's recorder pointer is the only reference this thread holds.
	recorder.reset();

	TestUser &speaker = users[0];
	speaker.name = QStringLiteral("bob");
	speaker.session = 7;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 400);
	std::atomic< bool > done{false};
	std::atomic< int > blocks{0};
	// Takes the route's output and connection once per pass and holds them for the whole pass.
	// When there is no output it skips the pass without counting a block.
	std::thread playback([&] {
		for (std::size_t i = 0; !done.load(); ++i) {
			const std::shared_ptr< AudioOutput > playing = route->output();
			const std::shared_ptr< ServerHandler > connection = route->connection();
			if (!playing) {
				continue;
			}
			// What the capture thread does for every packet while the connection has a recorder.
			if (const auto ownRecorder =
			        connection ? std::atomic_load(&connection->recorder) : std::shared_ptr< VoiceRecorder >()) {
				playing->addSpeechPacket(ownRecorder->getRecordUser(), voicePacket(packets[i % packets.size()], i));
			}
			playing->addSpeechPacket(&speaker, voicePacket(packets[i % packets.size()], i));
			static_cast< MixerHarness * >(playing.get())->mixFloat(480);
			++blocks;
		}
	});
	// Waits up to about 4 s for the playback thread to finish the given number of further blocks;
	// returns false on timeout.
	auto waitForBlocks = [&blocks](int more) {
		const int target = blocks.load() + more;
		for (int i = 0; i < 4000 && blocks.load() < target; ++i) {
			QThread::msleep(1);
		}
		return blocks.load() >= target;
	};
	ASSERT_TRUE(waitForBlocks(50));
	// Meanwhile the global state's members change in place, as connections and audio restarts
	// replace them; the recorder does not read them.
	state->serverHandler = replacementHandler;
	state->audioOutput = replacementOutput;
	ASSERT_TRUE(waitForBlocks(20));
	// The user presses Stop; blocks keep flowing while the recorder writes what it has.
	std::atomic_load(&handler->recorder)->stop(false);
	ASSERT_TRUE(waitForBlocks(20));
	// The connection ends: the window drops the recorder and the connection while the playback
	// thread may still hold the last reference to the recorder.
	std::atomic_store(&handler->recorder, std::shared_ptr< VoiceRecorder >());
	route->setConnection(nullptr);
	state->serverHandler.reset();
	// Restores the first output in the global state before the playback thread is stopped.
	state->audioOutput = output;
	ASSERT_TRUE(waitForBlocks(20));
	done = true;
	playback.join();
	route->setOutput(nullptr);
	state->audioOutput = replacementOutput;

	// Stopping and then dropping the recorder must report the stop exactly once.
	EXPECT_EQ(stoppedReports.load(), 1);
	// Both voices were written under the host of the connection recorded.
	for (const char *name : {"voice.example-Recorder.wav", "voice.example-bob.wav"}) {
		EXPECT_GT(recordedLevel(dir.filePath(QLatin1String(name))), 0.03) << name;
	}
	// The recorder's end took the own-voice stream out of the output it was playing in.
	QCoreApplication::processEvents();
	// processEvents first runs the queued deletion of the own-voice stream.
	EXPECT_TRUE(output->buffersOf(recordUser).isEmpty());
	state->audioOutput.reset();
	output.reset();
	replacementOutput.reset();
}

// With a loop delay of up to 2000 ms, most packets are still held when local loop mode ends.
// Mixing with loop mode off then discards them all. After waiting past the maximum delay, a new
// local session plays nothing from the old one.
TEST_F(OutputMixer, LoopbackPacketsHeldWhenLocalModeEndsAreNotReplayedLater) {
	auto output = std::make_shared< MixerHarness >();
	output->open({0x1, 0x2});
	state->audioOutput = output;
	state->settings.loopMode = Settings::LoopMode::Local;
	// No packet loss, so every held packet is counted.
	state->settings.loopPacketLoss = 0.0f;
	state->settings.loopMaxDelay = 2000.0f;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 30);
	for (std::size_t i = 0; i < packets.size(); ++i) {
		LoopUser::instance().addFrame(voicePacket(packets[i], i), output.get());
		output->mixFloat(480);
	}
	// Delays of up to 2 s: most of them are still held when local loop mode is switched off.
	ASSERT_GT(LoopUser::instance().storedPackets(), 10);
	state->settings.loopMode = Settings::LoopMode::None;
	for (int i = 0; i < 30; ++i) {
		output->mixFloat(480);
		QCoreApplication::processEvents();
	}
	EXPECT_EQ(LoopUser::instance().storedPackets(), 0);

	// The next local session starts silent: nothing of the old one is due any more.
	QThread::msleep(2100);
	state->settings.loopMode = Settings::LoopMode::Local;
	double level = 0.0;
	for (int i = 0; i < 30; ++i) {
		level += rms(output->mixFloat(480));
	}
	EXPECT_EQ(level, 0.0);
	state->settings.loopMode = Settings::LoopMode::None;
	state->audioOutput.reset();
	// LoopUser::instance() outlives this output, so its stream is removed explicitly.
	output->removeUserBuffer(&LoopUser::instance());
}

// With zero delay and no loss, each looped frame is played at once and none stays stored. The mean
// RMS of the last 20 blocks must exceed 0.05.
TEST_F(OutputMixer, InLocalLoopModeTheOwnVoiceIsFetchedAndPlayedBack) {
	auto output = std::make_shared< MixerHarness >();
	output->open({0x1, 0x2});
	state->settings.loopMode = Settings::LoopMode::Local;
	state->settings.loopPacketLoss = 0.0f;
	state->settings.loopMaxDelay = 0.0f;
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 30);
	double level = 0.0;
	for (std::size_t i = 0; i < packets.size(); ++i) {
		LoopUser::instance().addFrame(voicePacket(packets[i], i), output.get());
		const std::vector< float > out = output->mixFloat(480);
		if (i >= 10) {
			level += rms(out);
		}
	}
	EXPECT_EQ(LoopUser::instance().storedPackets(), 0);
	EXPECT_GT(level / 20.0, 0.05);
	output->removeUserBuffer(&LoopUser::instance());
}

// A packet with a different codec replaces the user's stream. The old stream is deleted once
// events run, and the user is left with one stream using the new codec.
TEST_F(OutputMixer, CodecChangeReleasesTheOldStream) {
	MixerHarness &m = stereoMixer();
	TestUser &user = users[0];
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 2);
	m.addSpeechPacket(&user, voicePacket(packets[0], 0));
	ASSERT_EQ(m.buffersOf(&user).size(), 1);
	QPointer< AudioOutputBuffer > first(m.buffersOf(&user).first());
	Palvor::Protocol::AudioPacketData other = voicePacket(packets[1], 2);
	other.codec = Palvor::Protocol::AudioCodec::CELT_Beta;
	m.addSpeechPacket(&user, other);
	QCoreApplication::processEvents();
	EXPECT_TRUE(first.isNull());
	ASSERT_EQ(m.buffersOf(&user).size(), 1);
	EXPECT_EQ(qobject_cast< AudioOutputSpeech * >(m.buffersOf(&user).first())->codec,
	          Palvor::Protocol::AudioCodec::CELT_Beta);
}

// An infinite volume factor, and a NaN in a packet's position, each cause the packet to be dropped
// before any stream is made.
TEST_F(OutputMixer, PacketsWithNonFiniteValuesAreDropped) {
	MixerHarness &m = stereoMixer();
	TestUser &user = users[0];
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 1);
	Palvor::Protocol::AudioPacketData badVolume = voicePacket(packets[0], 0);
	badVolume.volumeAdjustment.factor = std::numeric_limits< float >::infinity();
	m.addSpeechPacket(&user, badVolume);
	Palvor::Protocol::AudioPacketData badPosition = voicePacket(packets[0], 0);
	badPosition.hasPosition = true;
	badPosition.position = {{1.0f, std::nanf(""), 0.0f}};
	m.addSpeechPacket(&user, badPosition);
	EXPECT_EQ(m.bufferCount(), 0);
}

// The mixer is never opened here, so speech is dropped and playSample returns nullptr.
TEST_F(OutputMixer, PacketsBeforeTheDeviceIsReadyAreDropped) {
	mixer = std::make_unique< MixerHarness >();
	TestUser &user = users[0];
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 1);
	mixer->addSpeechPacket(&user, voicePacket(packets[0], 0));
	EXPECT_EQ(mixer->bufferCount(), 0);
	EXPECT_EQ(mixer->playSample(QStringLiteral(":/on.ogg")), nullptr);
}

// Of the three buffers (two speakers and one userless constant), only the leaving user's stream
// goes.
TEST_F(OutputMixer, RemovingAUserInvalidatesOnlyHisStream) {
	MixerHarness &m = stereoMixer();
	TestUser &leaving = users[0];
	TestUser &staying = users[1];
	const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 960, 1);
	m.addSpeechPacket(&leaving, voicePacket(packets[0], 0));
	m.addSpeechPacket(&staying, voicePacket(packets[0], 0));
	addConstant(nullptr, 0.1f, 0.0f, false);
	m.removeUserBuffer(&leaving);
	EXPECT_TRUE(m.buffersOf(&leaving).isEmpty());
	EXPECT_EQ(m.bufferCount(), 2);
}

// A stopped sample is deleted once events run, and the other userless buffer stays. Stopping the
// same pointer again changes nothing.
TEST_F(OutputMixer, AStoppedSampleEndsAndAnEndedOneIsLeftAlone) {
	MixerHarness &m = stereoMixer();
	ConstantBuffer *other = addConstant(nullptr, 0.1f, 0.0f, false);
	AudioOutputSample *cue = m.playSample(QStringLiteral(":/on.ogg"), 1.0f);
	ASSERT_NE(cue, nullptr);
	QPointer< AudioOutputSample > watch(cue);
	m.stopSample(cue);
	QCoreApplication::processEvents();
	EXPECT_TRUE(watch.isNull());
	EXPECT_EQ(m.buffersOf(nullptr), QList< AudioOutputBuffer * >{other});

	// The pointer of a sample that is gone is only compared, never followed.
	m.stopSample(cue);
	QCoreApplication::processEvents();
	EXPECT_EQ(m.buffersOf(nullptr), QList< AudioOutputBuffer * >{other});
}

// Two samples can play at once, and each is reported to the source hook with one channel. A file
// that cannot be opened yields nullptr.
TEST_F(OutputMixer, TwoSamplesPlayAtOnceAndStereoSamplesAreReportedMono) {
	MixerHarness &m = stereoMixer();
	AudioOutputSample *a = m.playSample(QStringLiteral(":/on.ogg"), 0.5f);
	AudioOutputSample *b = m.playSample(QStringLiteral(":/off.ogg"), 0.5f);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(m.buffersOf(nullptr).size(), 2);
	EXPECT_EQ(a->sampleVolume, 0.5f);
	int fetched = 0;
	QObject::connect(&m, &AudioOutput::audioSourceFetched,
	                 [&](float *, unsigned, unsigned int ch, unsigned, bool, const ClientUser *) {
		                 EXPECT_EQ(ch, 1u);
		                 ++fetched;
	                 });
	bool played = false;
	m.mixFloat(480, &played);
	EXPECT_TRUE(played);
	EXPECT_EQ(fetched, 2);
	EXPECT_EQ(m.playSample(QStringLiteral("/nonexistent/sound.ogg")), nullptr);
}

} // namespace

namespace {

// Stress test with three threads. One feeds packets for three speakers, cycling the context every
// 40 frames and pausing 150 ms every 20th frame. One mixes blocks. The GUI loop processes events,
// and every 50 rounds it invalidates all buffers and plays a sample, while every 70 rounds it
// removes one speaker's stream. Afterwards all buffers must be gone and every speaker passive.
TEST(OutputMixerThreads, VoiceArrivesWhileTheMixRunsAndBuffersGoOnTheGuiThread) {
	TempEnvironment env;
	auto state = std::make_unique< GlobalState >();
	g_globalState = state.get();
	// Declared outside the mixer's scope so they outlive the mixer and its streams.
	TestUser speakers[3];
	{
		MixerHarness mixer;
		mixer.open({0x1, 0x2});
		const std::vector< QByteArray > packets = encodeTone(440.0, 0.2, 480, 50);
		std::atomic< bool > stop{false};
		std::atomic< int > blocks{0};
		std::thread connection([&] {
			std::uint64_t frame = 0;
			while (!stop.load()) {
				for (TestUser &speaker : speakers) {
					mixer.addSpeechPacket(&speaker, voicePacket(packets[frame % packets.size()], frame,
					                                            static_cast< std::uint32_t >(frame / 40 % 3)));
				}
				++frame;
				// The long pause every 20th frame lets the streams run dry while mixing goes on.
				std::this_thread::sleep_for(std::chrono::milliseconds(frame % 20 == 0 ? 150 : 2));
			}
		});
		std::thread playback([&] {
			std::vector< float > out(960);
			while (!stop.load()) {
				mixer.mixBlock(out.data(), 480);
				++blocks;
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		});
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
		int round = 0;
		while (std::chrono::steady_clock::now() < end) {
			QCoreApplication::processEvents();
			if (++round % 50 == 0) {
				mixer.invalidateAllBuffers();
				mixer.playSample(QStringLiteral(":/on.ogg"), 0.3f);
			}
			if (round % 70 == 0) {
				mixer.removeUserBuffer(&speakers[round % 3]);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		stop = true;
		connection.join();
		playback.join();
		EXPECT_GT(blocks.load(), 50);
		// Runs pending deletions, invalidates whatever the last rounds left, then runs the
		// resulting deletions.
		QCoreApplication::processEvents();
		mixer.invalidateAllBuffers();
		QCoreApplication::processEvents();
		EXPECT_EQ(mixer.bufferCount(), 0);
	}
	// Checked after the mixer's scope ends: every stream has set its user passive.
	for (TestUser &speaker : speakers) {
		EXPECT_EQ(speaker.talkState.load(), Settings::TalkState::Passive);
	}
	// Cleared before state is destroyed at the end of the test.
	g_globalState = nullptr;
}

} // namespace
