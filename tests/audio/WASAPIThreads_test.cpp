/*
 * Runs the WASAPIOutput and WASAPIInput threads against the virtual devices and checks their
 * behaviour over time. This covers lowering other audio sessions, writing the playback file,
 * sizing the buffer from the output delay, and delivering microphone and echo blocks. ToneOutput
 * and RecordingInput subclass the real threads and override only mix and addMic/addEcho. The test
 * drives the sound and watches the results through atomics shared with the thread. Each test
 * publishes the fixture's Settings through published() before constructing a thread, and waitUntil
 * lets assertions wait for the asynchronous thread.
 */
#include "AudioLogCollector.h"
#include "TempEnvironment.h"
#include "WavFile.h"
#include "audio/WASAPIInput.h"
#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPIOutput.h"
#include "audio/WASAPISystem.h"
#include "platform/VirtualAudioDevices.h"
#include "settings/PublishedSettings.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace {

const QString kSpeakers = QString::fromLatin1(VirtualAudioDevices::kSpeakersId);

// Polls the condition every 5 ms until it holds or the deadline passes (3 seconds by default). It
// then checks once more, so a condition that became true during the last sleep still counts.
bool waitUntil(const std::function< bool() > &condition, int milliseconds = 3000) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	while (std::chrono::steady_clock::now() < end) {
		if (condition()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return condition();
}

/// A mixer that plays a tone while `playing` is set and silence otherwise.
class ToneOutput : public WASAPIOutput {
public:
	using WASAPIOutput::WASAPIOutput;
	// Stops and joins the thread here, while the derived members still exist. This keeps the
	// thread from calling mix on an object that is partly destroyed.
	~ToneOutput() override {
		requestStop();
		wait();
	}
	// playing is written by the test and read by the audio thread; blocks goes the other way. Both
	// are atomic for that reason.
	std::atomic< bool > playing{true};
	std::atomic< int > blocks{0};
	unsigned int frequency() const { return mixerFrequency; }
	unsigned int channels() const { return channelCount; }

protected:
	// Counts every block and hands silent blocks to the base mixer. Otherwise it writes a
	// half-amplitude sine into every channel of interleaved float frames. m_phase keeps counting
	// across blocks, so the wave does not jump at block edges.
	bool mix(void *out, unsigned int frames) override {
		++blocks;
		if (!playing.load()) {
			return AudioOutput::mix(out, frames);
		}
		auto *samples = static_cast< float * >(out);
		for (unsigned int i = 0; i < frames; ++i) {
			// The step assumes 48000 frames per second, which the first test confirms through
			// frequency(). At 440 Hz one cycle takes 48000/440, about 109 frames.
			const float v = 0.5f * std::sin(static_cast< float >(m_phase++) * 2.0f * 3.14159265f * 440.0f / 48000.0f);
			for (unsigned int c = 0; c < channelCount; ++c) {
				samples[i * channelCount + c] = v;
			}
		}
		return true;
	}

private:
	std::uint64_t m_phase = 0;
};

/// Records what the capture thread hands over.
class RecordingInput : public WASAPIInput {
public:
	using WASAPIInput::WASAPIInput;
	// Stops and joins the thread before the derived counters are destroyed, for the same reason as
	// in ToneOutput.
	~RecordingInput() override {
		requestStop();
		wait();
	}
	// Written by the capture thread and polled by the test. Each peak only grows, keeping the
	// largest absolute sample seen so far.
	std::atomic< int > micCalls{0};
	std::atomic< int > echoCalls{0};
	std::atomic< float > micPeak{0.0f};
	std::atomic< float > echoPeak{0.0f};
	unsigned int echoChannelCount() const { return echoChannels; }

protected:
	void addMic(const void *data, unsigned int frames) override {
		++micCalls;
		micPeak = std::max(micPeak.load(), peak(data, frames * micChannels, micFormat));
	}
	void addEcho(const void *data, unsigned int frames) override {
		++echoCalls;
		echoPeak = std::max(echoPeak.load(), peak(data, frames * echoChannels, echoFormat));
	}

private:
	// samples is frames times channels, because the buffers are interleaved. 16-bit values are
	// divided by 32768, so a sample of 16000 reads as about 0.488.
	static float peak(const void *data, unsigned int samples, InputSampleFormat format) {
		float best = 0.0f;
		for (unsigned int i = 0; i < samples; ++i) {
			const float v = format == InputSampleFormat::Float32 ? static_cast< const float * >(data)[i]
			                                                     : static_cast< const short * >(data)[i] / 32768.0f;
			best = std::max(best, std::fabs(v));
		}
		return best;
	}
};

// Writes one 16-bit little-endian sample per frame: a 440 Hz sine with amplitude 16000 at 48 kHz.
// ASSERT_TRUE in a void helper returns only from this helper when it fails.
void writeToneWav(const QString &path, int frames) {
	QByteArray body;
	for (int i = 0; i < frames; ++i) {
		const auto sample =
		    qToLittleEndian< qint16 >(static_cast< qint16 >(16000 * std::sin(i * 2 * 3.14159265 * 440 / 48000)));
		body.append(reinterpret_cast< const char * >(&sample), sizeof(sample));
	}
	ASSERT_TRUE(writeWavFile(path, 1, 1, 48000, 16, body));
}

class WASAPIThreads : public ::testing::Test {
protected:
	// output_delay 2 applies to every test unless a PlaybackBuffer row overrides it. By the rule
	// stated above the Delays suite, 2 gives (2 + 1) x 10 ms.
	void SetUp() override {
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		VirtualAudioDevices::reset();
		settings.output_delay = 2;
	}
	/// The settings as the threads read them: those of the test, published.
	const PublishedSettings &published() {
		m_published.publish(settings);
		return m_published;
	}

	TempEnvironment env;
	Settings settings;
	std::atomic< bool > attenuateOthers{false};
	// Built from the virtual enumerator directly. It therefore does not depend on the environment
	// variable, which SetUp sets only after the members are constructed.
	WASAPINotificationClient notifications{VirtualAudioDevices::enumerator()};

private:
	PublishedSettings m_published;
};

// Five sessions, each testing one rule. Only loud (another process, audible and unmuted) is
// lowered, to 0.8 x 0.5 = 0.4. The session in loud's group, the muted one, the test's own process
// and the one at volume 0.0 all keep their volumes.
TEST_F(WASAPIThreads, PlaybackAttenuatesOtherSessionsWhileSoundPlaysAndRestoresThem) {
	const GUID groupA = {1, 0, 0, {0}};
	const GUID groupB = {2, 0, 0, {0}};
	auto loud = VirtualAudioDevices::addSession(kSpeakers, 4242, groupA, 0.8f);
	auto sameGroup = VirtualAudioDevices::addSession(kSpeakers, 4243, groupA, 0.6f);
	auto muted = VirtualAudioDevices::addSession(kSpeakers, 4244, groupB, 0.7f, true);
	auto own = VirtualAudioDevices::addSession(kSpeakers, static_cast< DWORD >(::getpid()), {3, 0, 0, {0}}, 0.9f);
	auto silent = VirtualAudioDevices::addSession(kSpeakers, 4245, {4, 0, 0, {0}}, 0.0f);
	settings.attenuate_external_applications = true;
	settings.external_applications_volume = 0.5f;
	// Makes the virtual output record what it plays into played.wav, which is checked at the end.
	env.set("DRENOT_AUDIO_PLAYBACK_FILE", env.path(QStringLiteral("played.wav")).toUtf8());

	ToneOutput output(published(), attenuateOthers, notifications);
	output.start();
	ASSERT_TRUE(waitUntil([&] { return std::fabs(loud->volume.load() - 0.4f) < 1e-4f; }));
	EXPECT_FLOAT_EQ(sameGroup->volume.load(), 0.6f);
	EXPECT_FLOAT_EQ(muted->volume.load(), 0.7f);
	EXPECT_FLOAT_EQ(own->volume.load(), 0.9f);
	EXPECT_FLOAT_EQ(silent->volume.load(), 0.0f);
	EXPECT_EQ(output.frequency(), 48000u);
	EXPECT_EQ(output.channels(), 2u);
	EXPECT_EQ(output.channelMasks(), (std::vector< unsigned int >{SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT}));
	EXPECT_TRUE(VirtualAudioDevices::duckingOptedOut(kSpeakers));

	// Once the output is silent, loud returns to its saved 0.8.
	output.playing = false;
	EXPECT_TRUE(waitUntil([&] { return std::fabs(loud->volume.load() - 0.8f) < 1e-4f; }));

	// A user's own change while attenuated is left alone on restore.
	output.playing = true;
	ASSERT_TRUE(waitUntil([&] { return std::fabs(loud->volume.load() - 0.4f) < 1e-4f; }));
	loud->volume = 0.3f;
	output.requestStop();
	output.wait();
	EXPECT_FLOAT_EQ(loud->volume.load(), 0.3f);

	QFile played(env.path(QStringLiteral("played.wav")));
	ASSERT_TRUE(played.open(QIODevice::ReadOnly));
	const QByteArray wav = played.readAll();
	// The file must be longer than a 44-byte header plus 960 frames of two 4-byte float channels,
	// which is 7680 data bytes.
	ASSERT_GT(wav.size(), 44 + 960 * 8);
	// Offset 40 of the 44-byte header holds the data chunk size. It must equal the number of bytes
	// after the header.
	const quint32 dataBytes = qFromLittleEndian< quint32 >(reinterpret_cast< const uchar * >(wav.constData()) + 40);
	EXPECT_EQ(dataBytes, static_cast< quint32 >(wav.size() - 44));
	float peak = 0.0f;
	// Reads the body as 32-bit floats; the tone's amplitude of 0.5 must show up as the peak.
	for (int i = 44; i + 4 <= wav.size(); i += 4) {
		float v;
		std::memcpy(&v, wav.constData() + i, 4);
		peak = std::max(peak, std::fabs(v));
	}
	EXPECT_NEAR(peak, 0.5f, 0.01f);
}

// With the external volume at 1.0, the session keeps its volume and attenuatedSessions stays at
// zero, even while sound plays.
TEST_F(WASAPIThreads, UnchangedExternalVolumeNeverTouchesSessions) {
	auto other = VirtualAudioDevices::addSession(kSpeakers, 4242, {1, 0, 0, {0}}, 0.8f);
	settings.attenuate_external_applications = true;
	settings.external_applications_volume = 1.0f;
	ToneOutput output(published(), attenuateOthers, notifications);
	output.start();
	ASSERT_TRUE(waitUntil([&] { return output.blocks.load() > 10; }));
	EXPECT_FLOAT_EQ(other->volume.load(), 0.8f);
	EXPECT_EQ(output.attenuatedSessions(), 0u);
}

// attenuate_external_applications is off and the output is silent. Setting attenuateOthers still
// lowers the session to 0.8 x 0.25 = 0.2, and clearing it restores 0.8.
TEST_F(WASAPIThreads, AttenuationFollowsTheTalkingFlagEvenWhenSilent) {
	auto other = VirtualAudioDevices::addSession(kSpeakers, 4242, {1, 0, 0, {0}}, 0.8f);
	settings.attenuate_external_applications = false;
	settings.external_applications_volume = 0.25f;
	ToneOutput output(published(), attenuateOthers, notifications);
	output.playing = false;
	output.start();
	ASSERT_TRUE(waitUntil([&] { return output.blocks.load() > 5; }));
	EXPECT_FLOAT_EQ(other->volume.load(), 0.8f);
	attenuateOthers = true;
	EXPECT_TRUE(waitUntil([&] { return std::fabs(other->volume.load() - 0.2f) < 1e-4f; }));
	attenuateOthers = false;
	EXPECT_TRUE(waitUntil([&] { return std::fabs(other->volume.load() - 0.8f) < 1e-4f; }));
}

// The virtual microphone plays tone.wav, and the echo stream picks up the tone on the speakers.
// The log shows exclusive input is requested but never opened, and the speakers are listed among
// default devices in use.
TEST_F(WASAPIThreads, CaptureDeliversMicrophoneAndEchoFromTheSpeakers) {
	const QString tone = env.path(QStringLiteral("tone.wav"));
	writeToneWav(tone, 4800);
	env.set("DRENOT_AUDIO_CAPTURE_FILE", tone.toUtf8());
	WASAPIInputRegistrar registrar;
	settings.input_system = QStringLiteral("WASAPI");
	settings.output_system = QStringLiteral("WASAPI");
	settings.echo_cancel_mode = EchoCancelMode::SpeexMixedChannel;
	settings.exclusive_input = true;
	AudioLogCollector log;

	ToneOutput output(published(), attenuateOthers, notifications);
	RecordingInput input(published(), notifications);
	output.start();
	input.start();
	ASSERT_TRUE(waitUntil([&] { return input.micCalls.load() > 20 && input.echoCalls.load() > 20; }));
	EXPECT_TRUE(waitUntil([&] { return input.echoPeak.load() > 0.4f; }));
	// The 16-bit file peaks at 16000/32768, about 0.488. The echo of the 0.5 float tone must rise
	// above 0.4.
	EXPECT_NEAR(input.micPeak.load(), 16000.0f / 32768.0f, 0.01f);
	EXPECT_EQ(input.echoChannelCount(), 2u);
	// Exclusive capture is not tried while echo cancellation needs the shared loopback stream.
	EXPECT_TRUE(log.contains(QStringLiteral("WASAPIInput: Failed to open exclusive mode.")));
	EXPECT_FALSE(log.contains(QStringLiteral("WASAPIInput: Successfully opened exclusive mode")));
	EXPECT_TRUE(notifications.defaultDevicesInUse().contains(kSpeakers));
}

// With default settings no echo is delivered and only the microphone is in use. Without a capture
// file it delivers silence, so its peak stays 0.
TEST_F(WASAPIThreads, CaptureWithoutEchoOpensOnlyTheMicrophone) {
	RecordingInput input(published(), notifications);
	input.start();
	ASSERT_TRUE(waitUntil([&] { return input.micCalls.load() > 5; }));
	EXPECT_EQ(input.echoCalls.load(), 0);
	EXPECT_EQ(input.micPeak.load(), 0.0f);
	EXPECT_EQ(notifications.devicesInUse(), QStringList{QString::fromLatin1(VirtualAudioDevices::kMicrophoneId)});
}

// One row: the output delay, whether exclusive output is requested, and the buffer log line
// expected.
struct DelayCase {
	int outputDelay;
	bool exclusive;
	const char *bufferLine;
};

class PlaybackBuffer : public WASAPIThreads, public ::testing::WithParamInterface< DelayCase > {};

// Delay 5 gives 6 x 10 ms = 60000 us, and delay 1 falls back to the device's 30000 us. Exclusive
// failure must be logged exactly when exclusive output is requested.
TEST_P(PlaybackBuffer, OutputDelaySizesTheSharedBuffer) {
	settings.output_delay = GetParam().outputDelay;
	settings.exclusive_output = GetParam().exclusive;
	AudioLogCollector log;
	ToneOutput output(published(), attenuateOthers, notifications);
	output.start();
	ASSERT_TRUE(waitUntil([&] { return output.blocks.load() > 3; }));
	EXPECT_TRUE(log.contains(QString::fromLatin1(GetParam().bufferLine))) << log.messages().join('\n').toStdString();
	// The devices here refuse exclusive mode; playback goes on in shared mode.
	EXPECT_EQ(log.contains(QStringLiteral("WASAPIOutput: Failed to open exclusive mode.")), GetParam().exclusive);
	EXPECT_TRUE(log.contains(QStringLiteral("WASAPIOutput: Output stream format 1")));
}

// Below 2 the system default (the virtual device's 30 ms) applies; otherwise (delay + 1) x 10 ms.
INSTANTIATE_TEST_SUITE_P(Delays, PlaybackBuffer,
                         ::testing::Values(DelayCase{1, false, "WASAPIOutput: Buffer is 30000us (1)"},
                                           DelayCase{5, true, "WASAPIOutput: Buffer is 60000us (5)"},
                                           DelayCase{9, false, "WASAPIOutput: Buffer is 100000us (9)"}));

// With the pulse backend aimed at a missing socket, both threads must finish on their own within 5
// seconds without mixing or delivering a block. A default PublishedSettings is enough because no
// device opens.
TEST(WASAPIThreadsNoDevice, ThreadsEndQuietlyWithoutAnySoundServer) {
	TempEnvironment env;
	env.set("DRENOT_AUDIO_DEVICES", "pulse");
	env.set("PULSE_SERVER", "unix:/nonexistent/drenot-test-socket");
	const PublishedSettings settings;
	const std::atomic< bool > attenuate{false};
	WASAPINotificationClient notifications(nullptr);
	ToneOutput output(settings, attenuate, notifications);
	RecordingInput input(settings, notifications);
	output.start();
	input.start();
	EXPECT_TRUE(output.wait(5000));
	EXPECT_TRUE(input.wait(5000));
	EXPECT_EQ(output.blocks.load(), 0);
	EXPECT_EQ(input.micCalls.load(), 0);
}

} // namespace
