#ifndef DRENOT_TESTS_AUDIO_CAPTURETESTINPUT_H_
#define DRENOT_TESTS_AUDIO_CAPTURETESTINPUT_H_

#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "settings/GlobalState.h"

#include <opus/opus.h>

#include <cmath>
#include <vector>

/// A packet as it left the capture engine.
struct SentPacket {
	std::uint32_t target = 0;
	std::uint64_t frameNumber = 0;
	bool terminator = false;
	bool hasPosition = false;
	/// 10 ms frames in the Opus payload.
	int frames = 0;
};

inline SentPacket describe(const Palvor::Protocol::AudioPacketData &packet) {
	SentPacket sent;
	sent.target = packet.target;
	sent.frameNumber = packet.frameNumber;
	sent.terminator = packet.terminator;
	sent.hasPosition = packet.hasPosition;
	const int samples =
	    opus_packet_get_nb_samples(packet.payload.data, static_cast< opus_int32 >(packet.payload.size), 48000);
	sent.frames = samples > 0 ? samples / 480 : -1;
	return sent;
}

/// Records what the engine asks of the layers above it.
class RecordingServices : public AudioInputServices {
public:
	AudioOutputSample *playSample(const QString &file, float) override {
		played.push_back(file);
		return reinterpret_cast< AudioOutputSample * >(static_cast< quintptr >(played.size()));
	}
	void stopSample(AudioOutputSample *) override { ++stopped; }
	void sendToLocalLoop(const Palvor::Protocol::AudioPacketData &packet) override {
		looped.push_back(describe(packet));
	}
	bool microphoneActivationOverwrite() const override { return overwrite; }
	bool fetchAvatarPosition(std::array< float, 3 > &position) override {
		position = avatar;
		return true;
	}

	std::vector< QString > played;
	int stopped = 0;
	std::vector< SentPacket > looped;
	bool overwrite = false;
	std::array< float, 3 > avatar{{1.0f, 2.0f, 3.0f}};
};

/// A capture engine without a device: the test hands it samples and moves its clock.
class CaptureTestInput : public AudioInput {
public:
	CaptureTestInput() {
		services = std::make_shared< RecordingServices >();
		setServices(services);
	}
	~CaptureTestInput() override { requestStop(); }

	/// The test changes the state's live settings as the GUI thread does; like the GUI thread, it
	/// publishes them before the input reads them (its set-up and every frame handed over).
	static void publishLiveSettings() {
		if (g_globalState) {
			g_globalState->publishSettings();
		}
	}

	void open(unsigned int rate, unsigned int channels, InputSampleFormat format, unsigned int speakerChannels = 0) {
		publishLiveSettings();
		micFrequency = rate;
		micChannels = channels;
		micFormat = format;
		echoFrequency = 48000;
		echoChannels = speakerChannels;
		echoFormat = InputSampleFormat::Int16;
		initializeMixer();
	}
	void feedMic(const std::vector< short > &samples) {
		publishLiveSettings();
		addMic(samples.data(), static_cast< unsigned int >(samples.size() / micChannels));
	}
	void feedMic(const std::vector< float > &samples) {
		publishLiveSettings();
		addMic(samples.data(), static_cast< unsigned int >(samples.size() / micChannels));
	}
	void feedEcho(const std::vector< short > &samples) {
		publishLiveSettings();
		addEcho(samples.data(), static_cast< unsigned int >(samples.size() / echoChannels));
	}

	/// n frames of 10 ms (mono 16-bit at 48 kHz): a loud 440 Hz tone or digital silence.
	void tone(int n) {
		std::vector< short > samples(480);
		for (int f = 0; f < n; ++f) {
			for (int i = 0; i < 480; ++i) {
				samples[i] = static_cast< short >(16000.0 * std::sin(2.0 * M_PI * 440.0 * (m_phase++) / 48000.0));
			}
			feedMic(samples);
			now += 10000;
		}
	}
	void silence(int n) {
		const std::vector< short > samples(480, 0);
		for (int f = 0; f < n; ++f) {
			feedMic(samples);
			now += 10000;
		}
	}

	using AudioInput::echoFrameSize;
	using AudioInput::micLength;

	std::uint64_t nowMicroseconds() const override { return now; }
	void dispatchPacket(Palvor::Protocol::AudioPacketData &packet) override {
		sent.push_back(describe(packet));
		AudioInput::dispatchPacket(packet);
	}

	std::uint64_t now = 1000000000ULL;
	std::vector< SentPacket > sent;
	std::shared_ptr< RecordingServices > services;

private:
	long m_phase = 0;
};

#endif
