#ifndef DRENOT_TESTS_AUDIO_MIXERHARNESS_H_
#define DRENOT_TESTS_AUDIO_MIXERHARNESS_H_

#include "audio/AudioOutput.h"
#include "audio/AudioOutputBuffer.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "settings/GlobalState.h"
#include "support/OpusTone.h"

#include <QByteArray>

#include <cmath>
#include <vector>

/// A mixer driven by the test itself: no device, the test calls the mix step.
class MixerHarness : public AudioOutput {
public:
	~MixerHarness() override { requestStop(); }
	void run() override {}

	/// The test changes the state's live settings as the GUI thread does; like the GUI thread, it
	/// publishes them before the mixer reads them (its set-up and every block).
	static void publishLiveSettings() {
		if (g_globalState) {
			g_globalState->publishSettings();
		}
	}

	void open(std::vector< unsigned int > masks, unsigned int rate = 48000,
	          OutputSampleFormat format = OutputSampleFormat::Float32) {
		publishLiveSettings();
		sampleFormat = format;
		mixerFrequency = rate;
		channelCount = static_cast< unsigned int >(masks.size());
		initializeMixer(masks.data(), static_cast< int >(masks.size()));
	}
	bool mixBlock(void *out, unsigned int frames) {
		publishLiveSettings();
		return mix(out, frames);
	}
	std::vector< float > mixFloat(unsigned int frames, bool *played = nullptr) {
		publishLiveSettings();
		std::vector< float > out(static_cast< std::size_t >(frames) * channelCount, 0.0f);
		const bool result = mix(out.data(), frames);
		if (played) {
			*played = result;
		}
		return out;
	}

	using AudioOutput::buffersOf;
	using AudioOutput::insertBuffer;
	using AudioOutput::speakerVolumes;
	using AudioOutput::stereoPanning;
};

/// A user outside the registry, owned by the test.
class TestUser : public ClientUser {
public:
	TestUser() = default;
	~TestUser() override = default;
};

/// A source that delivers a constant value (per channel when stereo) and counts its fills.
class ConstantBuffer : public AudioOutputBuffer {
public:
	ConstantBuffer(float left, float right, bool isStereo) : m_left(left), m_right(right) { stereo = isStereo; }
	bool prepareSampleBuffer(unsigned int frameCount) override {
		++fills;
		const unsigned int values = frameCount * (stereo ? 2 : 1) + 20;
		resizeBuffer(values);
		for (unsigned int i = 0; i < values; ++i) {
			samples[i] = stereo && (i % 2) ? m_right : m_left;
		}
		return alive;
	}
	int fills = 0;
	bool alive = true;

private:
	float m_left;
	float m_right;
};

/// Opus packets of a sine tone, as a speaker's client would send them.
/// frameSamples per packet at 48000 Hz (480 = 10 ms).
inline std::vector< QByteArray > encodeTone(double frequency, double level, int frameSamples, int count) {
	std::vector< QByteArray > packets;
	for (const std::vector< unsigned char > &packet : encodeOpusTone(frequency, level, frameSamples, count)) {
		packets.emplace_back(reinterpret_cast< const char * >(packet.data()), static_cast< int >(packet.size()));
	}
	return packets;
}

/// A received voice packet over bytes that the caller keeps alive during the call.
inline Palvor::Protocol::AudioPacketData voicePacket(const QByteArray &bytes, std::uint64_t frameNumber,
                                                     std::uint32_t context = 0, bool terminator = false) {
	Palvor::Protocol::AudioPacketData packet;
	packet.target = context;
	packet.frameNumber = frameNumber;
	packet.payload = Palvor::Protocol::ByteSpan(reinterpret_cast< const std::uint8_t * >(bytes.constData()),
	                                            static_cast< std::size_t >(bytes.size()));
	packet.terminator = terminator;
	return packet;
}

inline double rms(const std::vector< float > &values, std::size_t first = 0, std::size_t step = 1) {
	double sum = 0.0;
	std::size_t n = 0;
	for (std::size_t i = first; i < values.size(); i += step, ++n) {
		sum += static_cast< double >(values[i]) * values[i];
	}
	return n ? std::sqrt(sum / static_cast< double >(n)) : 0.0;
}

#endif
