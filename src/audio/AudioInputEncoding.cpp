// Opus encoding of the transmitted frames, packet assembly and the fitting to the server's
// bandwidth limit.
#include "audio/Audio.h"
#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "audio/VoiceRoute.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>

#include <opus/opus.h>

#include <cmath>

namespace {

constexpr int kFrame = 480;
constexpr int kSampleRate = 48000;
/// Voice target that makes the server send the packet back to its sender.
constexpr std::uint32_t kServerLoopbackTarget = 31;

// Voice goes over TCP when TCP is forced or any proxy is set, and that adds per-packet overhead.
bool tcpMode(const Settings &settings) {
	return settings.restrict_to_tcp || settings.proxy_type != Settings::ProxyType::None;
}

} // namespace

int AudioInput::networkBandwidth(const Settings &settings, int bitrate, int frames) {
	// Clamped to 1 so that the division by frames below never sees zero.
	if (frames <= 0) {
		frames = 1;
	}
	int overhead = 35 + frames;
	if (settings.transmit_position) {
		overhead += 12;
	}
	if (tcpMode(settings)) {
		overhead += 12;
	}
	// Overhead is in bytes per packet, and 800/frames is packets per second times 8 bits. Example:
	// 40000 bps with 2 frames, a position and UDP gives an overhead of 49 · 400 = 19600, for 59600
	// in total.
	return bitrate + overhead * (800 / frames);
}

AudioInput::BandwidthFit AudioInput::fitToBandwidth(const Settings &settings, int limit) {
	BandwidthFit fit;
	fit.frames = settings.frames_per_packet;
	fit.bitrate = settings.audio_quality;
	fit.allowLowDelay = settings.allow_low_delay_mode;
	if (limit != -1 && networkBandwidth(settings, fit.bitrate, fit.frames) > limit) {
		// The packet size grows first. At limits of 32 kbit/s or less, up to 4 frames become 4; 1
		// frame becomes 2 at 64 kbit/s or less, and 2 become 4 at 48 kbit/s or less.
		if (fit.frames <= 4 && limit <= 32000) {
			fit.frames = 4;
		} else if (fit.frames == 1 && limit <= 64000) {
			fit.frames = 2;
		} else if (fit.frames == 2 && limit <= 48000) {
			fit.frames = 4;
		}
		// Then the bitrate drops in steps of 1000. Example: a limit of 32000, 1 frame and 40000
		// bps move to 4 frames with 7800 of overhead, and the bitrate stops at 24000, for 31800 in
		// total.
		while (networkBandwidth(settings, fit.bitrate, fit.frames) > limit && fit.bitrate > 8000) {
			fit.bitrate -= 1000;
		}
	}
	// The floor also applies without a limit, so a configured quality below 8000 is raised.
	if (fit.bitrate <= 8000) {
		fit.bitrate = 8000;
	}
	return fit;
}

void AudioInput::applyBandwidthLimit(int limit) {
	if (!g_globalState || limit == g_globalState->maxBandwidth) {
		return;
	}
	const Settings &settings = g_globalState->settings;
	const BandwidthFit fit = fitToBandwidth(settings, limit);
	g_globalState->maxBandwidth = limit;

	// The message appears only when a real limit changed the configured values.
	if (limit != -1 && (fit.bitrate != settings.audio_quality || fit.frames != settings.frames_per_packet)) {
		const QString text =
		    QCoreApplication::translate("AudioInput", "Server maximum network bandwidth is only %1 kbit/s. Audio "
		                                              "quality auto-adjusted to %2 kbit/s (%3 ms)")
		        .arg(limit / 1000)
		        .arg(fit.bitrate / 1000)
		        .arg(fit.frames * 10);
		Audio::inputServices()->postMessageBox(text);
	}

	// A running input takes the values at its next packet; without one there is nothing to
	// restart, and a new input fits itself when it is created.
	const AudioInputPtr input = g_globalState->audioInput;
	// Only an existing input gets the new values, which bufferFrame reads on later frames.
	if (input) {
		g_globalState->usedBandwidth = networkBandwidth(settings, fit.bitrate, fit.frames);
		input->bitrate = fit.bitrate;
		input->framesPerPacket = fit.frames;
		input->allowLowDelay = fit.allowLowDelay;
	}
}

void AudioInput::createEncoder() {
	// -1 means no limit when there is no global state.
	const int limit = g_globalState ? g_globalState->maxBandwidth : -1;
	const BandwidthFit fit = fitToBandwidth(settings(), limit);
	bitrate = fit.bitrate;
	framesPerPacket = fit.frames;
	allowLowDelay = fit.allowLowDelay;
	if (g_globalState) {
		g_globalState->usedBandwidth = networkBandwidth(settings(), fit.bitrate, fit.frames);
	}
	// Reserves room for one packet at the fitted size; a larger framesPerPacket later simply grows
	// the buffer.
	m_frameBuffer.reserve(static_cast< std::size_t >(std::max(1, fit.frames)) * kFrame);

	int application = OPUS_APPLICATION_AUDIO;
	// Low delay needs both permission and at least 64 kbit/s. Below 32 kbit/s the speech mode is
	// chosen; otherwise general audio.
	if (fit.allowLowDelay && fit.bitrate >= 64000) {
		application = OPUS_APPLICATION_RESTRICTED_LOWDELAY;
		qDebug("AudioInput: Opus encoder set for low delay");
	} else if (fit.bitrate < 32000) {
		application = OPUS_APPLICATION_VOIP;
		qDebug("AudioInput: Opus encoder set for low quality speech");
	} else {
		qDebug("AudioInput: Opus encoder set for high quality speech");
	}
	int error = 0;
	m_encoder = opus_encoder_create(kSampleRate, 1, application, &error);
	if (m_encoder) {
		// Turning VBR off gives a constant bitrate.
		opus_encoder_ctl(m_encoder, OPUS_SET_VBR(0));
	} else {
		// Without an encoder, bufferFrame gets a length of -1 and drops the buffered frames.
		qWarning("AudioInput: Opus encoder creation failed: %d", error);
	}
	qDebug("AudioInput: %d bits/s, %d hz, %d sample", fit.bitrate, kSampleRate, kFrame);
}

void AudioInput::bufferFrame(const short *frame, bool speech, bool pushToTalk, int voiceTarget) {
	m_frameBuffer.insert(m_frameBuffer.end(), frame, frame + kFrame);
	++m_bufferedFrames;
	// framesPerPacket is read for every frame, so a new fit changes the packet size from the next
	// frame on.
	const int wanted = std::max(1, framesPerPacket.load());

	if (speech && m_bufferedFrames < wanted) {
		m_previousVoice = true;
		m_previousPushToTalk = pushToTalk;
		return;
	}
	// When speech ends mid-packet, the packet is padded with silent frames, and the frame counter
	// advances with the padding. For example, 1 of 4 frames buffered adds 3 zero frames.
	if (!speech && m_bufferedFrames < wanted) {
		const int missing = wanted - m_bufferedFrames;
		m_frameBuffer.insert(m_frameBuffer.end(), static_cast< std::size_t >(missing) * kFrame, 0);
		m_frameCounter += missing;
		m_bufferedFrames = wanted;
	}

	int length = -1;
	unsigned char output[960];
	if (m_encoder) {
		if (m_resetEncoderRequested) {
			opus_encoder_ctl(m_encoder, OPUS_RESET_STATE);
			m_resetEncoderRequested = false;
		}
		opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(bitrate.load()));
		// The whole buffer is encoded as one Opus frame: 4 frames are 1920 samples, or 40 ms, into
		// at most 960 bytes.
		length = opus_encode(m_encoder, m_frameBuffer.data(), m_bufferedFrames * kFrame, output, sizeof(output));
	}
	// Bytes·8·100/frames gives bits per second: 60 bytes over 1 frame gives 48000.
	packetBitrate = length * 800 / m_bufferedFrames;
	m_frameBuffer.clear();

	if (length > 0) {
		// A non-speech frame reaching here closes the transmission, so it is sent as the
		// terminator.
		sendAudioFrame(output, length, !speech, voiceTarget);
		if (!speech) {
			packetBitrate = 0;
		}
		m_previousVoice = speech;
		m_previousPushToTalk = pushToTalk;
	} else {
		packetBitrate = 0;
		qWarning("encodeOpusFrame failed %d %d %d", m_bufferedFrames, kFrame, length);
		// The count is cleared so that the next packet starts empty.
		m_bufferedFrames = 0;
	}
}

void AudioInput::sendAudioFrame(const unsigned char *data, int length, bool terminator, int voiceTarget) {
	// The packet size was decided once, by the caller: reading the setting again here could hold
	// a packet back while its frames are already gone from the buffer.
	Palvor::Protocol::AudioPacketData packet;
	packet.volumeAdjustment = VolumeAdjustment::fromFactor(1.0f);
	packet.terminator = terminator;
	int target = voiceTarget;
	// The GUI thread may set a new previous target meanwhile: it is taken back only as it was read.
	if (terminator && g_globalState) {
		int previous = g_globalState->previousVoiceTarget.load();
		// The exchange clears the saved target, so only one terminator is sent to it.
		if (previous > 0 && g_globalState->previousVoiceTarget.compare_exchange_strong(previous, 0)) {
			target = previous;
		}
	}
	packet.target = settings().loopMode == Settings::LoopMode::Server ? kServerLoopbackTarget
	                                                                  : static_cast< std::uint32_t >(target);
	packet.codec = m_codec;
	// The number of the packet's first frame: a counter of 12 with 4 frames buffered gives 8.
	packet.frameNumber = static_cast< std::uint64_t >(static_cast< std::int64_t >(m_frameCounter - m_bufferedFrames));
	m_bufferedFrames = 0;

	const bool withoutPosition = g_globalState && g_globalState->voiceTargetWithoutPosition;
	if (settings().transmit_position && !withoutPosition) {
		std::array< float, 3 > position{};
		// A position that is not a finite point is left out rather than sent.
		if (m_services->fetchAvatarPosition(position) && Palvor::Protocol::allFinite(position)) {
			packet.position = position;
			packet.hasPosition = true;
		}
	}

	packet.payload = Palvor::Protocol::ByteSpan(data, static_cast< std::size_t >(length));
	dispatchPacket(packet);
}

void AudioInput::dispatchPacket(Palvor::Protocol::AudioPacketData &packet) {
	const std::shared_ptr< ServerHandler > handler = m_route->connection();
	if (handler) {
		// Loaded atomically because another thread may replace the recorder.
		const std::shared_ptr< VoiceRecorder > recorder = std::atomic_load(&handler->recorder);
		if (recorder && m_route->output()) {
			m_services->recordOwnVoice(recorder, packet);
		}
		// The packet encoder is given the server's version before it builds the datagram.
		m_packetEncoder.setPeerVersion(handler->serverVersion.load());
	}
	// In local loop, the packet never reaches the server, but the recorder above has still
	// received it.
	if (settings().loopMode == Settings::LoopMode::Local) {
		m_services->sendToLocalLoop(packet);
		return;
	}
	const Palvor::Protocol::ByteSpan datagram = m_packetEncoder.encodeAudioPacket(packet);
	// Nothing is sent without a connection or when encoding produced an empty datagram.
	if (handler && !datagram.empty()) {
		handler->sendVoiceData(reinterpret_cast< const char * >(datagram.data), static_cast< int >(datagram.size),
		                       false);
	}
}
