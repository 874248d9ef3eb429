// The virtual devices' alignment to the monotonic clock, which lets two processes be compared.

#include "WavFile.h"
#include "platform/VirtualAudioDevices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Frames per second of the virtual devices, and also the length of the ramp file. clockFrames with
// this period wraps once a second.
constexpr std::uint64_t kRate = 48000;

/// Frames of the monotonic clock, modulo period.
std::uint64_t clockFrames(std::uint64_t period) {
	// The clock is scaled to microseconds and multiplied by 48000 before dividing by 1000000,
	// which keeps precision below a millisecond. For example, 2.5 s gives 120000 frames, and
	// modulo 48000 that is 24000.
	const auto now = std::chrono::steady_clock::now().time_since_epoch();
	return static_cast< std::uint64_t >(std::chrono::duration_cast< std::chrono::microseconds >(now).count()) * kRate /
	       1000000 % period;
}

/// How far value lies after from, modulo period.
std::uint64_t after(std::uint64_t value, std::uint64_t from, std::uint64_t period) {
	// Adding period before subtracting keeps the unsigned difference from wrapping. For example,
	// value 100, from 47900 and period 48000 give 200. Both inputs must already be below period.
	return (value + period - from) % period;
}

/// A one-second mono float WAV whose frame i holds i / 48000.
void writeRamp(const QString &path) {
	// Since frame i holds i/48000, a captured sample tells which frame of the file was sounding.
	QByteArray body;
	for (std::uint64_t i = 0; i < kRate; ++i) {
		const float value = static_cast< float >(i) / kRate;
		body.append(reinterpret_cast< const char * >(&value), sizeof(value));
	}
	// ASSERT in a void helper ends only this helper; the calling test continues.
	ASSERT_TRUE(writeWavFile(path, WAVE_FORMAT_IEEE_FLOAT, 1, kRate, 32, body));
}

// Resetting the virtual devices on each open keeps one test's device state out of the next. The
// mono format uses the front-centre channel. The format block is freed once Initialize has taken
// it.
std::shared_ptr< IAudioClient > openClient(EDataFlow flow, int channels) {
	VirtualAudioDevices::reset();
	std::shared_ptr< IMMDevice > device;
	EXPECT_EQ(VirtualAudioDevices::enumerator()->GetDefaultAudioEndpoint(flow, eConsole, &device), S_OK);
	std::shared_ptr< IAudioClient > client;
	EXPECT_EQ(device->ActivateAudioClient(&client), S_OK);
	WAVEFORMATEX *format = allocateWaveFormat(true, channels, kRate, channels == 1 ? SPEAKER_FRONT_CENTER : 3u);
	EXPECT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 0, 0, format), S_OK);
	CoTaskMemFree(format);
	return client;
}

class VirtualAudioClock : public ::testing::Test {
protected:
	// The aligned mode is switched on before any client opens. TearDown unsets all three variables
	// so later tests see the defaults.
	void SetUp() override { ::setenv("DRENOT_AUDIO_CLOCK_ALIGNED", "1", 1); }
	void TearDown() override {
		for (const char *name :
		     {"DRENOT_AUDIO_CLOCK_ALIGNED", "DRENOT_AUDIO_CAPTURE_FILE", "DRENOT_AUDIO_PLAYBACK_FILE"}) {
			::unsetenv(name);
		}
	}
	// Each test's files live here and are removed with the fixture.
	QTemporaryDir dir;
};

TEST_F(VirtualAudioClock, CaptureFramesSoundAtTheirClockTimeModuloTheFileLength) {
	const QString ramp = dir.filePath(QStringLiteral("ramp.wav"));
	writeRamp(ramp);
	::setenv("DRENOT_AUDIO_CAPTURE_FILE", qUtf8Printable(ramp), 1);
	auto client = openClient(eCapture, 1);
	std::shared_ptr< IAudioCaptureClient > capture;
	ASSERT_EQ(client->GetCaptureClient(&capture), S_OK);
	const std::uint64_t before = clockFrames(kRate);
	ASSERT_EQ(client->Start(), S_OK);
	// started is the number of clock frames that passed around Start. The first captured frame
	// must fall within that window.
	const std::uint64_t started = after(clockFrames(kRate), before, kRate);
	// Lets some frames accumulate before the buffer is read.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	BYTE *data = nullptr;
	UINT32 frames = 0;
	DWORD flags = 0;
	ASSERT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
	float first;
	std::memcpy(&first, data, sizeof(first));
	// Scaling the first sample by 48000 and rounding recovers its file frame. The file is exactly
	// one period long, so that frame is also the clock frame modulo 48000.
	const auto frame = static_cast< std::uint64_t >(first * kRate + 0.5f);
	// The extra frame allows for rounding at either end of the window.
	EXPECT_LE(after(frame, before, kRate), started + 1);
	client->Stop();
}

TEST_F(VirtualAudioClock, PlaybackFileStartsWithSilenceUpToTheClockTime) {
	const QString played = dir.filePath(QStringLiteral("played.wav"));
	::setenv("DRENOT_AUDIO_PLAYBACK_FILE", qUtf8Printable(played), 1);
	auto client = openClient(eRender, 2);
	const std::uint64_t period = kRate * 10;
	const std::uint64_t before = clockFrames(period);
	ASSERT_EQ(client->Start(), S_OK);
	const std::uint64_t started = after(clockFrames(period), before, period);
	// The file size minus the 44-byte header, divided by 8 bytes per stereo float frame, counts
	// the silence written at Start. For example, 96044 bytes gives 12000 frames. With a 10 s
	// period, the count has to match the clock frame at Start.
	const std::uint64_t silent = static_cast< std::uint64_t >(QFile(played).size() - 44) / 8;
	EXPECT_LE(after(silent, before, period), started + 1);
	client->Stop();
}

/// Plays one 10 ms period of full-scale stereo frames.
void playBurst(IAudioRenderClient &render) {
	BYTE *data = nullptr;
	// 480 frames is 10 ms at 48000 Hz; the loop writes 480 × 2 floats for the two channels.
	ASSERT_EQ(render.GetBuffer(480, &data), S_OK);
	const float one = 1.0f;
	for (int i = 0; i < 480 * 2; ++i) {
		std::memcpy(data + i * sizeof(float), &one, sizeof(float));
	}
	ASSERT_EQ(render.ReleaseBuffer(480, 0), S_OK);
}

/// The frames of a float stereo playback file where sound follows silence (or the start).
std::vector< std::uint64_t > burstStarts(const QString &path) {
	QFile file(path);
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	// The 44-byte header is skipped, and each 8-byte frame is read by its left sample only.
	const QByteArray body = file.readAll().mid(44);
	std::vector< std::uint64_t > starts;
	bool sounding = false;
	for (std::uint64_t frame = 0; frame < static_cast< std::uint64_t >(body.size()) / 8; ++frame) {
		float left;
		std::memcpy(&left, body.constData() + frame * 8, sizeof(left));
		// A frame counts as a start only when it is non-zero after silence or at the very
		// beginning, so one burst gives one entry.
		if (left != 0.0f && !sounding) {
			starts.push_back(frame);
		}
		sounding = left != 0.0f;
	}
	return starts;
}

TEST_F(VirtualAudioClock, ADeviceThatRanDryKeepsThePlaybackFileInStep) {
	const QString played = dir.filePath(QStringLiteral("played.wav"));
	::setenv("DRENOT_AUDIO_PLAYBACK_FILE", qUtf8Printable(played), 1);
	auto client = openClient(eRender, 2);
	std::shared_ptr< IAudioRenderClient > render;
	ASSERT_EQ(client->GetRenderClient(&render), S_OK);
	const std::uint64_t period = kRate * 10;
	ASSERT_EQ(client->Start(), S_OK);
	playBurst(*render);
	// Long enough for the burst to play out and the device to run dry.
	std::this_thread::sleep_for(std::chrono::milliseconds(150));
	const std::uint64_t before = clockFrames(period);
	playBurst(*render);
	const std::uint64_t elapsed = after(clockFrames(period), before, period);
	client->Stop();

	const std::vector< std::uint64_t > bursts = burstStarts(played);
	ASSERT_EQ(bursts.size(), 2u);
	// The second burst sits where the clock stood when it was played: not before (within a
	// millisecond of rounding) and not after the call returned.
	const std::uint64_t offset = after(bursts[1] + 48, before, period);
	EXPECT_LE(offset, elapsed + 48 + 1);
}

} // namespace
