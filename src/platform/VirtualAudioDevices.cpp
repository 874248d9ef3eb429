/*
 * Simulates an audio device system for tests: virtual endpoints (a microphone and speakers by
 * default, more added through the VirtualAudioDevices hooks) served through the enumerator
 * interfaces, with clients timed by the steady clock. Shared DeviceRecords carry each endpoint's
 * state, sessions, ducking flag and loopback ring; enumerator calls wrap them in fresh
 * VirtualDevice objects, which create audio clients and session managers. Capture clients loop a
 * WAV file or read a render device's loopback ring, render clients feed that ring and optionally a
 * WAV file, and a Pacer thread signals each running client every 10 ms. Hooks change devices under
 * the set's mutex, then notify registered callbacks outside it.
 */
#include "platform/VirtualAudioDevices.h"

#include "platform/AudioStreamClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Render clients always run at this rate, and the loopback ring always stores two channels,
// whatever channel count a client renders.
constexpr std::uint32_t kRenderRate = 48000;
constexpr int kRenderChannels = 2;
constexpr UINT32 kPeriodFrames = 480;           // 10 ms at 48 kHz
// Ring positions wrap modulo this many frames; a frame older than that reads back as silence.
constexpr UINT32 kLoopbackCapacity = 48000 * 2; // one second of stereo frames
// Aligned clients measure the steady clock modulo this many seconds (see Start).
constexpr std::uint64_t kAlignSeconds = 10;     // the period of the clock alignment

using Clock = std::chrono::steady_clock;

/// Interleaved float samples of a WAV file.
struct SoundData {
	// The defaults (no samples, mono, 48000 Hz) are what a capture client keeps when no file is
	// named or loading fails; that client then captures silence.
	std::vector< float > samples;
	int channels = 1;
	std::uint32_t rate = kRenderRate;
};

std::uint16_t readU16(const char *p) {
	return qFromLittleEndian< std::uint16_t >(reinterpret_cast< const uchar * >(p));
}
std::uint32_t readU32(const char *p) {
	return qFromLittleEndian< std::uint32_t >(reinterpret_cast< const uchar * >(p));
}

/// Reads a 16-bit PCM or 32-bit float WAV file; anything else gives a warning and no samples.
SoundData loadWav(const QString &path) {
	SoundData out;
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		qWarning("VirtualAudio: cannot open capture file %s", qUtf8Printable(path));
		return out;
	}
	// At most 256 MiB is read; a longer file is cut there, and a data chunk crossing that point is
	// clipped to what was read.
	const QByteArray data = file.read(256 * 1024 * 1024);
	if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE") {
		qWarning("VirtualAudio: %s is not a WAV file", qUtf8Printable(path));
		return out;
	}
	// Chunks are walked from just after the 12-byte RIFF/WAVE header. Each has a 4-byte id, a
	// 4-byte little-endian size and a body; length is the size clipped to the bytes actually
	// present.
	int pos = 12;
	std::uint16_t tag = 0;
	std::uint16_t channels = 0;
	std::uint16_t bits = 0;
	std::uint32_t rate = 0;
	const char *base = data.constData();
	while (pos + 8 <= data.size()) {
		const QByteArray id = data.mid(pos, 4);
		const std::uint32_t size = readU32(base + pos + 4);
		const int body = pos + 8;
		const qint64 available = data.size() - body;
		const int length = static_cast< int >(std::min< qint64 >(size, available));
		// Format fields sit at body offsets 0 (tag), 2 (channels), 4 (rate) and 14 (bits per
		// sample); a later fmt chunk overrides an earlier one.
		if (id == "fmt " && length >= 16) {
			tag = readU16(base + body);
			channels = readU16(base + body + 2);
			rate = readU32(base + body + 4);
			bits = readU16(base + body + 14);
			// An extensible format names its encoding in a sub-format GUID at body offset 24. It
			// is mapped to the float or PCM tag, and anything else to 0, which the data check
			// refuses.
			if (tag == WAVE_FORMAT_EXTENSIBLE && length >= 40) {
				GUID sub;
				std::memcpy(&sub, base + body + 24, sizeof(sub));
				tag = sub == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT ? WAVE_FORMAT_IEEE_FLOAT
				                                             : (sub == KSDATAFORMAT_SUBTYPE_PCM ? WAVE_FORMAT_PCM : 0);
			}
		} else if (id == "data") {
			// A data chunk met before any fmt chunk still has channels 0 and is refused here.
			if (channels == 0 || channels > 8 || rate == 0 || rate > 384000 ||
			    !((tag == WAVE_FORMAT_PCM && bits == 16) || (tag == WAVE_FORMAT_IEEE_FLOAT && bits == 32))) {
				qWarning("VirtualAudio: %s: only 16-bit PCM or 32-bit float WAV files of 1 to 8 channels are played",
				         qUtf8Printable(path));
				return out;
			}
			const int bytesPerSample = bits / 8;
			// Only whole frames are kept: 10 bytes of 16-bit stereo give (10 / 4) * 2 = 4 samples,
			// two frames, and the last 2 bytes are dropped.
			const int count = (length / (bytesPerSample * channels)) * channels;
			out.samples.resize(static_cast< std::size_t >(count));
			for (int i = 0; i < count; ++i) {
				const char *p = base + body + i * bytesPerSample;
				if (tag == WAVE_FORMAT_PCM) {
					// Scaling by 1/32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
					out.samples[static_cast< std::size_t >(i)] = static_cast< std::int16_t >(readU16(p)) / 32768.0f;
				} else {
					const std::uint32_t raw = readU32(p);
					float value;
					std::memcpy(&value, &raw, sizeof(value));
					out.samples[static_cast< std::size_t >(i)] = value;
				}
			}
			out.channels = channels;
			out.rate = rate;
			return out;
		}
		// Chunk bodies are padded to an even length, so a chunk of size 5 puts the next one at
		// body + 6. A size larger than what remains ends the walk after this chunk.
		pos = body +
		      static_cast< int >(std::min< std::uint32_t >(size + (size & 1), static_cast< std::uint32_t >(available)));
		if (size > static_cast< std::uint32_t >(available)) {
			break;
		}
	}
	qWarning("VirtualAudio: %s has no sound data", qUtf8Printable(path));
	return out;
}

/// Writes a growing WAV file whose header is brought up to date after every block.
class WavWriter {
public:
	~WavWriter() { close(); }
	// A second open closes the earlier file first, and "wb" truncates, so every open starts an
	// empty recording.
	bool open(const QString &path, bool floatSamples, int channels) {
		close();
		m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
		if (!m_file) {
			qWarning("VirtualAudio: cannot write playback file %s", qUtf8Printable(path));
			return false;
		}
		m_bytes = 0;
		const std::uint16_t bits = floatSamples ? 32 : 16;
		const std::uint16_t block = static_cast< std::uint16_t >(channels * bits / 8);
		// The RIFF size 36 and data size 0 describe an empty file, which write() patches. The rate
		// is always kRenderRate: stereo float gives a block of 8 bytes and 384000 bytes per
		// second.
		unsigned char header[44] = {};
		std::memcpy(header, "RIFF", 4);
		qToLittleEndian< std::uint32_t >(36, header + 4);
		std::memcpy(header + 8, "WAVEfmt ", 8);
		qToLittleEndian< std::uint32_t >(16, header + 16);
		qToLittleEndian< std::uint16_t >(floatSamples ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM, header + 20);
		qToLittleEndian< std::uint16_t >(static_cast< std::uint16_t >(channels), header + 22);
		qToLittleEndian< std::uint32_t >(kRenderRate, header + 24);
		qToLittleEndian< std::uint32_t >(kRenderRate * block, header + 28);
		qToLittleEndian< std::uint16_t >(block, header + 32);
		qToLittleEndian< std::uint16_t >(bits, header + 34);
		std::memcpy(header + 36, "data", 4);
		std::fwrite(header, 1, sizeof(header), m_file);
		std::fflush(m_file);
		return true;
	}
	// After each block the sizes at offsets 4 and 40 are rewritten and the file is flushed, so the
	// file on disk is a complete WAV at every point. Without an open file the call does nothing.
	void write(const void *data, std::size_t bytes) {
		if (!m_file) {
			return;
		}
		std::fwrite(data, 1, bytes, m_file);
		m_bytes += static_cast< std::uint32_t >(bytes);
		unsigned char size[4];
		qToLittleEndian< std::uint32_t >(36 + m_bytes, size);
		std::fseek(m_file, 4, SEEK_SET);
		std::fwrite(size, 1, 4, m_file);
		qToLittleEndian< std::uint32_t >(m_bytes, size);
		std::fseek(m_file, 40, SEEK_SET);
		std::fwrite(size, 1, 4, m_file);
		std::fseek(m_file, 0, SEEK_END);
		std::fflush(m_file);
	}
	void close() {
		if (m_file) {
			std::fclose(m_file);
			m_file = nullptr;
		}
	}

private:
	std::FILE *m_file = nullptr;
	std::uint32_t m_bytes = 0;
};

/// What a render device played lately, as stereo float frames, for its loopback captures.
class LoopbackRing {
public:
	LoopbackRing() : m_frames(kLoopbackCapacity * kRenderChannels, 0.0f) {}
	// Frames land at their absolute position modulo the capacity. m_written counts every frame
	// ever pushed and never wraps, so a reader's position stays comparable across wraps.
	void push(const float *stereo, UINT32 frames) {
		std::lock_guard< std::mutex > lock(m_mutex);
		for (UINT32 i = 0; i < frames; ++i) {
			const std::size_t at = static_cast< std::size_t >((m_written + i) % kLoopbackCapacity) * kRenderChannels;
			m_frames[at] = stereo[i * 2];
			m_frames[at + 1] = stereo[i * 2 + 1];
		}
		m_written += frames;
	}
	/// Copies the frames from position on into out (stereo), silence where nothing was played.
	void read(std::uint64_t position, float *out, UINT32 frames) {
		std::lock_guard< std::mutex > lock(m_mutex);
		for (UINT32 i = 0; i < frames; ++i) {
			const std::uint64_t at = position + i;
			// A frame is readable if it was written and not yet overwritten. With written 100000,
			// position 5000 is 95000 back and is read from slot 5000, while position 3000 is 97000
			// back and gives silence.
			if (at < m_written && m_written - at <= kLoopbackCapacity) {
				const std::size_t idx = static_cast< std::size_t >(at % kLoopbackCapacity) * kRenderChannels;
				out[i * 2] = m_frames[idx];
				out[i * 2 + 1] = m_frames[idx + 1];
			} else {
				out[i * 2] = out[i * 2 + 1] = 0.0f;
			}
		}
	}
	// The absolute end of what was pushed; a loopback capture starts reading here.
	std::uint64_t written() {
		std::lock_guard< std::mutex > lock(m_mutex);
		return m_written;
	}

private:
	std::mutex m_mutex;
	std::vector< float > m_frames;
	std::uint64_t m_written = 0;
};

struct DeviceRecord;

// One object serves both interfaces over a shared FakeSession, so every control made for a
// session, and the test holding that session, see the same atomics.
class VirtualSessionControl final : public IAudioSessionControl2, public ISimpleAudioVolume {
public:
	VirtualSessionControl(std::shared_ptr< FakeSession > session, std::shared_ptr< std::atomic< bool > > ducking)
	    : m_session(std::move(session)), m_ducking(std::move(ducking)) {}
	HRESULT GetState(AudioSessionState *state) override {
		*state = m_session->state.load();
		return S_OK;
	}
	HRESULT GetProcessId(DWORD *pid) override {
		*pid = m_session->processId;
		return S_OK;
	}
	HRESULT GetGroupingParam(GUID *grouping) override {
		*grouping = m_session->grouping;
		return S_OK;
	}
	// Only the program's own session control carries a ducking flag; controls of other clients'
	// sessions accept the call and store nothing.
	HRESULT SetDuckingPreference(bool optOut) override {
		if (m_ducking) {
			m_ducking->store(optOut);
		}
		return S_OK;
	}
	// The aliasing pointer shares ownership with the control through m_self, so the volume
	// interface keeps the whole control alive; makeControl sets m_self before any caller gets the
	// control.
	HRESULT GetSimpleAudioVolume(std::shared_ptr< ISimpleAudioVolume > *volume) override {
		*volume = std::shared_ptr< ISimpleAudioVolume >(m_self.lock(), static_cast< ISimpleAudioVolume * >(this));
		return S_OK;
	}
	HRESULT SetMasterVolume(float level) override {
		// Written as a negated range test, so NaN, which fails both comparisons, is refused as
		// well.
		if (!(level >= 0.0f && level <= 1.0f)) {
			return E_INVALIDARG;
		}
		m_session->volume.store(level);
		return S_OK;
	}
	HRESULT GetMasterVolume(float *level) override {
		*level = m_session->volume.load();
		return S_OK;
	}
	HRESULT GetMute(bool *muted) override {
		*muted = m_session->muted.load();
		return S_OK;
	}
	std::weak_ptr< VirtualSessionControl > m_self;

private:
	std::shared_ptr< FakeSession > m_session;
	std::shared_ptr< std::atomic< bool > > m_ducking;
};

// Every session control is made here, so its m_self is always set before it is handed out.
std::shared_ptr< VirtualSessionControl > makeControl(std::shared_ptr< FakeSession > session,
                                                     std::shared_ptr< std::atomic< bool > > ducking) {
	auto control = std::make_shared< VirtualSessionControl >(std::move(session), std::move(ducking));
	control->m_self = control;
	return control;
}

// Shared by the set, every VirtualDevice and every client made from it. The loopback ring is fed
// by the device's render clients and read by its loopback captures, ownSession and ducking back
// the program's own session, and sessions holds other clients' sessions added by addSession.
struct DeviceRecord {
	QString id;
	QString name;
	EDataFlow flow = eRender;
	DWORD state = DEVICE_STATE_ACTIVE;
	std::shared_ptr< LoopbackRing > loopback = std::make_shared< LoopbackRing >();
	std::vector< std::shared_ptr< FakeSession > > sessions;
	std::shared_ptr< FakeSession > ownSession = std::make_shared< FakeSession >();
	std::shared_ptr< std::atomic< bool > > ducking = std::make_shared< std::atomic< bool > >(false);
};

/// Sets the stream's event every 10 ms while the stream runs.
class Pacer {
public:
	~Pacer() { stop(); }
	// The event pointer is copied into the thread at start, so SetEventHandle must come before
	// Start to take effect for that run. A thread already running is stopped first.
	void start(AudioEvent *event) {
		stop();
		m_running = true;
		m_thread = std::thread([this, event] {
			auto next = Clock::now();
			while (m_running.load()) {
				// Deadlines advance from the first one rather than from each wake-up, so a late
				// wake-up does not shift later ticks.
				next += std::chrono::milliseconds(10);
				std::this_thread::sleep_until(next);
				if (event) {
					event->Set();
				}
			}
		});
	}
	// Returns only after the thread leaves its loop, which can take up to one 10 ms tick; it is
	// harmless when nothing runs.
	void stop() {
		m_running = false;
		if (m_thread.joinable()) {
			m_thread.join();
		}
	}

private:
	std::atomic< bool > m_running{false};
	std::thread m_thread;
};

class VirtualAudioClient final : public AudioStreamClient {
public:
	// A capture device's client loads the file named by DRENOT_AUDIO_CAPTURE_FILE once, at
	// construction. Its rate and channel count become the device format reported by rate() and
	// deviceChannels().
	explicit VirtualAudioClient(std::shared_ptr< DeviceRecord > device)
	    : AudioStreamClient(device->flow), m_device(std::move(device)) {
		if (m_device->flow == eCapture) {
			const QString path = QString::fromLocal8Bit(qgetenv("DRENOT_AUDIO_CAPTURE_FILE"));
			if (!path.isEmpty()) {
				m_sound = loadWav(path);
			}
		}
	}
	~VirtualAudioClient() override { Stop(); }

	HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME bufferDuration, REFERENCE_TIME,
	                   const WAVEFORMATEX *format) override {
		const HRESULT checked = checkInitialize(mode, flags, format);
		if (FAILED(checked)) {
			return checked;
		}
		bool isFloat = false;
		if (!decodeFormat(format, &isFloat)) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		// Every client must use the device rate. A client for which capturing() holds must also
		// match deviceChannels(), because fillCapture copies the source channel c into channel c.
		// Render clients may use 1 to 8 channels, which ReleaseBuffer folds to stereo.
		if (format->nSamplesPerSec != rate() || (capturing() && format->nChannels != deviceChannels())) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		m_float = isFloat;
		m_channels = format->nChannels;
		// One packet is 10 ms: 480 frames at 48000 Hz, 441 at 44100 Hz.
		m_packetFrames = rate() / 100;
		// Durations are in 100 ns units with a floor of 30 ms: a request of 200000 becomes 300000,
		// which is 1440 frames at 48000 Hz.
		const REFERENCE_TIME duration = std::max< REFERENCE_TIME >(bufferDuration, 300000);
		m_bufferFrames = static_cast< UINT32 >(duration * rate() / 10000000);
		const UINT32 frames = capturing() ? m_packetFrames : m_bufferFrames;
		// Four bytes per sample fit both float and 16-bit data. Capturing clients hold one packet
		// and render clients the whole buffer; m_stereo holds at least one packet for loopback
		// reads and render conversion.
		m_buffer.assign(static_cast< std::size_t >(frames) * m_channels * 4, 0);
		m_stereo.assign(static_cast< std::size_t >(std::max(frames, m_packetFrames)) * kRenderChannels, 0.0f);
		m_initialized = true;
		return S_OK;
	}
	// Capturing clients report two packets' worth, render clients the buffer size fixed in
	// Initialize.
	HRESULT GetBufferSize(UINT32 *frames) override {
		if (!m_initialized) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		*frames = capturing() ? m_packetFrames * 2 : m_bufferFrames;
		return S_OK;
	}
	HRESULT GetStreamLatency(REFERENCE_TIME *latency) override {
		if (!m_initialized) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		*latency = 100000;
		return S_OK;
	}
	HRESULT GetCurrentPadding(UINT32 *frames) override {
		if (!m_initialized) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		if (capturing()) {
			return GetNextPacketSize(frames);
		}
		// Before Start, everything released is pending. Start does not clear m_written, so that
		// data plays from the start time on.
		if (!m_started) {
			*frames = static_cast< UINT32 >(m_written);
			return S_OK;
		}
		// With 4800 frames written and 5280 due, the 480-frame gap moves m_start 10000
		// microseconds later, and the padding becomes 0.
		std::uint64_t due = dueFrames();
		if (due > m_written) {
			// The device ran dry and played silence: it now waits for new data.
			m_start += std::chrono::microseconds((due - m_written) * 1000000 / rate());
			// In aligned mode the gap is also written to the playback file, so the file's position
			// keeps matching the clock.
			if (m_aligned) {
				writeSilence(due - m_written);
			}
			due = m_written;
		}
		*frames = static_cast< UINT32 >(m_written - due);
		return S_OK;
	}
	HRESULT IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX *format, WAVEFORMATEX **closest) override {
		if (closest) {
			*closest = nullptr;
		}
		if (!format) {
			return E_POINTER;
		}
		if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		bool isFloat = false;
		if (!decodeFormat(format, &isFloat)) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		// An exact match gives S_OK. Otherwise closest, when given, receives the mix format, and
		// the result is S_FALSE.
		if (format->nSamplesPerSec == rate() && (!capturing() || format->nChannels == deviceChannels())) {
			return S_OK;
		}
		if (closest) {
			GetMixFormat(closest);
		}
		return S_FALSE;
	}
	HRESULT GetMixFormat(WAVEFORMATEX **format) override {
		const int channels = deviceChannels();
		// Mono gets the front-center bit; otherwise the lowest channels bits are set, so 6
		// channels give 0x3F, and the stereo value 3 equals that rule's result for 2.
		const DWORD mask = channels == 1 ? SPEAKER_FRONT_CENTER : (channels == 2 ? 3u : (1u << channels) - 1);
		*format = allocateWaveFormat(true, channels, rate(), mask);
		return *format ? S_OK : E_FAIL;
	}
	// In 100 ns units: a 10 ms default period and a 3 ms minimum.
	HRESULT GetDevicePeriod(REFERENCE_TIME *defaultPeriod, REFERENCE_TIME *minimumPeriod) override {
		if (defaultPeriod) {
			*defaultPeriod = 100000;
		}
		if (minimumPeriod) {
			*minimumPeriod = 30000;
		}
		return S_OK;
	}
	HRESULT Start() override {
		if (!m_initialized) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		if (m_started) {
			return AUDCLNT_E_NOT_STOPPED;
		}
		m_start = Clock::now();
		m_delivered = 0;
		// The variable is read at every Start, so a test can switch alignment between runs.
		m_aligned = qEnvironmentVariableIntValue("DRENOT_AUDIO_CLOCK_ALIGNED") != 0;
		// Frames of the shared monotonic clock within the current alignment period.
		const std::uint64_t clockFrames =
		    static_cast< std::uint64_t >(
		        std::chrono::duration_cast< std::chrono::microseconds >(m_start.time_since_epoch()).count()) *
		    rate() / 1000000 % (static_cast< std::uint64_t >(rate()) * kAlignSeconds);
		// clockFrames at 48000 Hz with the clock at 123.456789 s: 5925925 frames, which modulo
		// 480000 gives 165925. A loopback capture starts at the ring's current end and so hears
		// only what is played after its start.
		if (m_loopback) {
			m_loopPosition = m_device->loopback->written();
		} else if (capturing() && m_aligned) {
			// An aligned capture starts that far into the file, as if the file had begun at the
			// last ten-second boundary. An unaligned capture keeps its file position across Stop
			// and Start.
			m_soundPosition = clockFrames;
		}
		// Each Start reopens, and so truncates, the playback file. In aligned mode the file begins
		// with clockFrames of silence, placing the first rendered frame at the clock's phase.
		if (!capturing()) {
			const QString path = QString::fromLocal8Bit(qgetenv("DRENOT_AUDIO_PLAYBACK_FILE"));
			if (!path.isEmpty() && m_writer.open(path, m_float, m_channels) && m_aligned) {
				writeSilence(clockFrames);
			}
			// What was written before the start counts as played from now on.
		}
		m_started = true;
		// The pacer uses the event set before this call; a null event still ticks but signals
		// nothing.
		m_pacer.start(m_event);
		return S_OK;
	}
	// Safe to repeat, as the destructor does. m_written and the capture positions are left as they
	// are; Start resets m_start and m_delivered.
	HRESULT Stop() override {
		m_pacer.stop();
		m_started = false;
		m_writer.close();
		return S_OK;
	}
	HRESULT SetEventHandle(AudioEvent *event) override {
		m_event = event;
		return S_OK;
	}

	// Capture client.
	HRESULT GetBuffer(BYTE **data, UINT32 *frames, DWORD *flags, UINT64 *devicePosition, UINT64 *) override {
		// Packets always hold exactly m_packetFrames frames. GetNextPacketSize may first skip a
		// backlog, and the returned buffer is overwritten by the next GetBuffer.
		UINT32 pending = 0;
		GetNextPacketSize(&pending);
		if (pending == 0) {
			*frames = 0;
			*data = nullptr;
			return AUDCLNT_S_BUFFER_EMPTY;
		}
		// fillCapture already advances the file position; ReleaseBuffer advances the delivered
		// count and the loopback position.
		fillCapture();
		*data = m_buffer.data();
		*frames = m_packetFrames;
		if (flags) {
			*flags = 0;
		}
		// The position counts frames released since Start, skipped frames included.
		if (devicePosition) {
			*devicePosition = m_delivered;
		}
		return S_OK;
	}
	HRESULT ReleaseBuffer(UINT32 frames) override {
		m_delivered += frames;
		if (m_loopback) {
			m_loopPosition += frames;
		}
		return S_OK;
	}
	HRESULT GetNextPacketSize(UINT32 *frames) override {
		if (!m_started) {
			*frames = 0;
			return S_OK;
		}
		const std::uint64_t due = dueFrames();
		// At 48000 Hz, with 0 delivered and 50000 due, 49520 frames are skipped, so exactly one
		// 480-frame packet remains due. A packet is offered only once a whole one is due: 700
		// frames ahead give 480, and 300 give 0.
		if (due > m_delivered + rate()) {
			// More than a second behind (the reader stalled): drop the backlog like a device would.
			const std::uint64_t skipped = due - m_delivered - m_packetFrames;
			m_delivered += skipped;
			m_soundPosition += skipped;
			m_loopPosition += skipped;
		}
		*frames = due >= m_delivered + m_packetFrames ? m_packetFrames : 0;
		return S_OK;
	}

	// Render client.
	HRESULT GetBuffer(UINT32 frames, BYTE **data) override {
		// The free space is the buffer size minus the padding: with 1440 frames and a padding of
		// 1000, at most 440 frames may be requested. The data pointer is always the start of
		// m_buffer.
		UINT32 padding = 0;
		GetCurrentPadding(&padding);
		if (frames > m_bufferFrames - padding) {
			return AUDCLNT_E_BUFFER_TOO_LARGE;
		}
		*data = m_buffer.data();
		return S_OK;
	}
	HRESULT ReleaseBuffer(UINT32 frames, DWORD flags) override {
		// Only the whole buffer size is checked here, not the free space.
		if (frames > m_bufferFrames) {
			return E_INVALIDARG;
		}
		// Released data is written to the playback file as given, 4 bytes per float sample or 2
		// per 16-bit sample.
		const std::size_t bytes = static_cast< std::size_t >(frames) * m_channels * (m_float ? 4 : 2);
		if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
			std::memset(m_buffer.data(), 0, bytes);
		}
		m_writer.write(m_buffer.data(), bytes);
		UINT32 done = 0;
		while (done < frames) {
			// Work goes in chunks that fit m_stereo. Output channel c takes source channel min(c,
			// channels - 1), so mono fills both sides and a source with more than two channels
			// keeps its first two.
			const UINT32 chunk = std::min< UINT32 >(frames - done, static_cast< UINT32 >(m_stereo.size() / 2));
			for (UINT32 i = 0; i < chunk; ++i) {
				for (int c = 0; c < kRenderChannels; ++c) {
					const int source = std::min(c, m_channels - 1);
					m_stereo[i * 2 + c] = sampleAt(done + i, source);
				}
			}
			m_device->loopback->push(m_stereo.data(), chunk);
			done += chunk;
		}
		// The frame total is compared with the clock in GetCurrentPadding.
		m_written += frames;
		return S_OK;
	}

private:
	bool initialized() const override { return m_initialized; }
	std::uint32_t rate() const { return m_device->flow == eCapture ? m_sound.rate : kRenderRate; }
	int deviceChannels() const { return m_device->flow == eCapture ? m_sound.channels : kRenderChannels; }
	// Real time since m_start at the client's rate: 25 ms at 48000 Hz gives 1200 frames.
	std::uint64_t dueFrames() const {
		const auto elapsed = std::chrono::duration_cast< std::chrono::microseconds >(Clock::now() - m_start).count();
		return static_cast< std::uint64_t >(elapsed) * rate() / 1000000;
	}
	// Accepts 1 to 8 channels as 32-bit float or 16-bit PCM, plain or extensible; any other
	// sub-format maps to tag 0 and is refused.
	static bool decodeFormat(const WAVEFORMATEX *format, bool *isFloat) {
		std::uint16_t tag = format->wFormatTag;
		if (tag == WAVE_FORMAT_EXTENSIBLE) {
			const auto *ext = reinterpret_cast< const WAVEFORMATEXTENSIBLE * >(format);
			tag = ext->SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
			          ? WAVE_FORMAT_IEEE_FLOAT
			          : (ext->SubFormat == KSDATAFORMAT_SUBTYPE_PCM ? WAVE_FORMAT_PCM : 0);
		}
		if (format->nChannels < 1 || format->nChannels > 8) {
			return false;
		}
		*isFloat = tag == WAVE_FORMAT_IEEE_FLOAT;
		return (tag == WAVE_FORMAT_IEEE_FLOAT && format->wBitsPerSample == 32) ||
		       (tag == WAVE_FORMAT_PCM && format->wBitsPerSample == 16);
	}
	/// Puts frames of silence into the playback file, which keeps it in step with the clock.
	void writeSilence(std::uint64_t frames) {
		// Silence goes out in chunks of at most one period: 1000 frames are written as 480, 480
		// and 40. Without an open file, each write does nothing.
		const std::vector< char > zeros(static_cast< std::size_t >(kPeriodFrames) * m_channels * (m_float ? 4 : 2), 0);
		const std::uint64_t bytesPerFrame = static_cast< std::uint64_t >(m_channels) * (m_float ? 4 : 2);
		for (std::uint64_t done = 0; done < frames; done += kPeriodFrames) {
			const std::uint64_t chunk = std::min< std::uint64_t >(kPeriodFrames, frames - done);
			m_writer.write(zeros.data(), static_cast< std::size_t >(chunk * bytesPerFrame));
		}
	}
	float sampleAt(UINT32 frame, int channel) const {
		const std::size_t index = static_cast< std::size_t >(frame) * m_channels + channel;
		if (m_float) {
			float v;
			std::memcpy(&v, m_buffer.data() + index * 4, 4);
			return v;
		}
		std::int16_t v;
		std::memcpy(&v, m_buffer.data() + index * 2, 2);
		// Reading divides by 32768, like the WAV loader.
		return v / 32768.0f;
	}
	void putSample(UINT32 frame, int channel, float value) {
		const std::size_t index = static_cast< std::size_t >(frame) * m_channels + channel;
		if (m_float) {
			std::memcpy(m_buffer.data() + index * 4, &value, 4);
		} else {
			// Writing clips to [-1, 1] and scales by 32767, so 1.0 becomes 32767 and -1.0 becomes
			// -32767.
			const float clipped = std::max(-1.0f, std::min(1.0f, value));
			const auto v = static_cast< std::int16_t >(clipped * 32767.0f);
			std::memcpy(m_buffer.data() + index * 2, &v, 2);
		}
	}
	void fillCapture() {
		if (m_loopback) {
			m_device->loopback->read(m_loopPosition, m_stereo.data(), m_packetFrames);
			for (UINT32 i = 0; i < m_packetFrames; ++i) {
				for (int c = 0; c < m_channels; ++c) {
					// The ring holds two channels; output channels beyond the second repeat the
					// right channel.
					putSample(i, c, m_stereo[i * 2 + std::min(c, 1)]);
				}
			}
			return;
		}
		const std::size_t total = m_sound.samples.size() / static_cast< std::size_t >(m_sound.channels);
		for (UINT32 i = 0; i < m_packetFrames; ++i) {
			for (int c = 0; c < m_channels; ++c) {
				float value = 0.0f;
				if (total > 0) {
					// The file loops: with 1000 frames and position 900, a 480-frame packet takes
					// frames 900 to 999, then 0 to 379.
					const std::size_t frame = static_cast< std::size_t >((m_soundPosition + i) % total);
					value = m_sound.samples[frame * static_cast< std::size_t >(m_sound.channels) + c];
				}
				putSample(i, c, value);
			}
		}
		m_soundPosition += m_packetFrames;
	}

	std::shared_ptr< DeviceRecord > m_device;
	SoundData m_sound;
	bool m_initialized = false;
	bool m_started = false;
	bool m_aligned = false;
	bool m_float = true;
	int m_channels = 1;
	UINT32 m_packetFrames = kPeriodFrames;
	UINT32 m_bufferFrames = 0;
	std::vector< BYTE > m_buffer;
	std::vector< float > m_stereo;
	Clock::time_point m_start;
	// m_delivered counts capture frames released or skipped since Start. m_written counts render
	// frames released over the client's life. m_soundPosition is the file frame the next packet
	// starts at (wrapped when read), and m_loopPosition is an absolute loopback ring position.
	std::uint64_t m_delivered = 0;
	std::uint64_t m_written = 0;
	std::uint64_t m_soundPosition = 0;
	std::uint64_t m_loopPosition = 0;
	AudioEvent *m_event = nullptr;
	Pacer m_pacer;
	WavWriter m_writer;
};

// Holds the session list copied when its device object was made, so sessions added later appear
// only through device objects made afterwards.
class VirtualSessionManager final : public IAudioSessionManager2 {
public:
	VirtualSessionManager(std::vector< std::shared_ptr< FakeSession > > sessions, std::shared_ptr< FakeSession > own,
	                      std::shared_ptr< std::atomic< bool > > ducking)
	    : m_sessions(std::move(sessions)), m_own(std::move(own)), m_ducking(std::move(ducking)) {}
	// Each call makes fresh controls without a ducking flag, so these sessions cannot change the
	// device's ducking preference.
	HRESULT GetSessionEnumerator(std::vector< std::shared_ptr< IAudioSessionControl2 > > *sessions) override {
		sessions->clear();
		for (const auto &session : m_sessions) {
			sessions->push_back(makeControl(session, nullptr));
		}
		return S_OK;
	}
	// The program's own session is the one bound to the device's ducking flag, which
	// duckingOptedOut reads.
	HRESULT GetAudioSessionControl(std::shared_ptr< IAudioSessionControl2 > *control) override {
		*control = makeControl(m_own, m_ducking);
		return S_OK;
	}

private:
	std::vector< std::shared_ptr< FakeSession > > m_sessions;
	std::shared_ptr< FakeSession > m_own;
	std::shared_ptr< std::atomic< bool > > m_ducking;
};

class VirtualDevice final : public IMMDevice, public IPropertyStore {
public:
	explicit VirtualDevice(std::shared_ptr< DeviceRecord > record,
	                       std::vector< std::shared_ptr< FakeSession > > sessions)
	    : m_record(std::move(record)), m_sessions(std::move(sessions)) {}
	std::weak_ptr< VirtualDevice > m_self;
	HRESULT GetId(QString *id) override {
		*id = m_record->id;
		return S_OK;
	}
	// The store is this same object, kept alive through m_self by the aliasing pointer.
	HRESULT OpenPropertyStore(std::shared_ptr< IPropertyStore > *store) override {
		*store = std::shared_ptr< IPropertyStore >(m_self.lock(), static_cast< IPropertyStore * >(this));
		return S_OK;
	}
	// Only the friendly name is answered; any other key gives an empty QVariant and still S_OK.
	HRESULT GetValue(const PROPERTYKEY &key, QVariant *value) override {
		*value = key == PKEY_Device_FriendlyName ? QVariant(m_record->name) : QVariant();
		return S_OK;
	}
	HRESULT ActivateAudioClient(std::shared_ptr< IAudioClient > *client) override {
		// Only a device whose state is exactly DEVICE_STATE_ACTIVE makes clients.
		if (m_record->state != DEVICE_STATE_ACTIVE) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		auto made = std::make_shared< VirtualAudioClient >(m_record);
		made->m_self = made;
		*client = made;
		return S_OK;
	}
	// Sessions exist only on render devices.
	HRESULT ActivateSessionManager(std::shared_ptr< IAudioSessionManager2 > *manager) override {
		if (m_record->flow != eRender) {
			return E_NOINTERFACE;
		}
		*manager = std::make_shared< VirtualSessionManager >(m_sessions, m_record->ownSession, m_record->ducking);
		return S_OK;
	}

private:
	std::shared_ptr< DeviceRecord > m_record;
	std::vector< std::shared_ptr< FakeSession > > m_sessions;
};

class VirtualDeviceSet final : public IMMDeviceEnumerator {
public:
	VirtualDeviceSet() { resetLocked(); }

	// The caller holds m_mutex, except in the constructor. New records replace the old ones, so
	// clients made earlier keep their old records and rings. Registered callbacks stay registered,
	// and nothing is notified.
	void resetLocked() {
		m_devices.clear();
		auto mic = std::make_shared< DeviceRecord >();
		mic->id = QString::fromLatin1(VirtualAudioDevices::kMicrophoneId);
		mic->name = QStringLiteral("Virtual Microphone");
		mic->flow = eCapture;
		auto speakers = std::make_shared< DeviceRecord >();
		speakers->id = QString::fromLatin1(VirtualAudioDevices::kSpeakersId);
		speakers->name = QStringLiteral("Virtual Speakers");
		speakers->flow = eRender;
		speakers->ownSession->processId = static_cast< DWORD >(::getpid());
		m_devices = {mic, speakers};
		m_default[eRender] = speakers->id;
		m_default[eCapture] = mic->id;
	}

	HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
	                           std::vector< std::shared_ptr< IMMDevice > > *devices) override {
		std::lock_guard< std::mutex > lock(m_mutex);
		devices->clear();
		for (const auto &record : m_devices) {
			// The state mask is tested bitwise, and eAll matches every flow.
			if ((flow == eAll || record->flow == flow) && (record->state & stateMask)) {
				devices->push_back(makeDevice(record));
			}
		}
		return S_OK;
	}
	// The role is ignored; the flow's default id must name an active device, otherwise the result
	// is null with E_NOTFOUND.
	HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole, std::shared_ptr< IMMDevice > *device) override {
		if (flow != eRender && flow != eCapture) {
			return E_INVALIDARG;
		}
		std::lock_guard< std::mutex > lock(m_mutex);
		for (const auto &record : m_devices) {
			if (record->id == m_default[flow] && record->state == DEVICE_STATE_ACTIVE) {
				*device = makeDevice(record);
				return S_OK;
			}
		}
		device->reset();
		return E_NOTFOUND;
	}
	// A device is returned whatever its state; with duplicate ids the first one added wins.
	HRESULT GetDevice(const QString &id, std::shared_ptr< IMMDevice > *device) override {
		std::lock_guard< std::mutex > lock(m_mutex);
		for (const auto &record : m_devices) {
			if (record->id == id) {
				*device = makeDevice(record);
				return S_OK;
			}
		}
		device->reset();
		return E_NOTFOUND;
	}
	// Only raw pointers are kept, so a callback must be unregistered before it is destroyed.
	// Registering a callback twice delivers each notification to it twice.
	HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient *client) override {
		if (!client) {
			return E_POINTER;
		}
		std::lock_guard< std::mutex > lock(m_mutex);
		m_clients.push_back(client);
		return S_OK;
	}
	HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient *client) override {
		std::lock_guard< std::mutex > lock(m_mutex);
		m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
		return S_OK;
	}

	// m_notifyMutex serializes deliveries from different threads. The callbacks run on a copy of
	// the list, outside m_mutex, so they can call back into the set; a callback unregistered
	// meanwhile may still get the current notification.
	template < typename Call > void notify(Call call) {
		std::lock_guard< std::mutex > notifyLock(m_notifyMutex);
		std::vector< IMMNotificationClient * > clients;
		{
			std::lock_guard< std::mutex > lock(m_mutex);
			clients = m_clients;
		}
		for (IMMNotificationClient *client : clients) {
			call(client);
		}
	}

	std::shared_ptr< DeviceRecord > findLocked(const QString &id) {
		for (const auto &record : m_devices) {
			if (record->id == id) {
				return record;
			}
		}
		return nullptr;
	}

	std::mutex m_mutex;
	std::vector< std::shared_ptr< DeviceRecord > > m_devices;
	// Indexed by the flow; every writer and reader restricts it to eRender or eCapture.
	QString m_default[2];

private:
	// Each call makes a new device object holding a snapshot of the record's sessions, taken under
	// m_mutex by every caller.
	std::shared_ptr< IMMDevice > makeDevice(const std::shared_ptr< DeviceRecord > &record) {
		auto device = std::make_shared< VirtualDevice >(record, record->sessions);
		device->m_self = device;
		return device;
	}

	std::mutex m_notifyMutex;
	std::vector< IMMNotificationClient * > m_clients;
};

// Created on first use and kept for the whole process; reset replaces its contents, not the
// object.
std::shared_ptr< VirtualDeviceSet > &deviceSet() {
	static std::shared_ptr< VirtualDeviceSet > set = std::make_shared< VirtualDeviceSet >();
	return set;
}

} // namespace

std::shared_ptr< IMMDeviceEnumerator > VirtualAudioDevices::enumerator() {
	return deviceSet();
}

// Device objects and clients made before the reset keep their old records.
void VirtualAudioDevices::reset() {
	std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
	deviceSet()->resetLocked();
}

// New devices are active, and ids are not checked for duplicates. The notification goes out after
// the lock is released.
void VirtualAudioDevices::addDevice(EDataFlow flow, const QString &id, const QString &name) {
	{
		std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
		auto record = std::make_shared< DeviceRecord >();
		record->id = id;
		record->name = name;
		record->flow = flow;
		record->ownSession->processId = static_cast< DWORD >(::getpid());
		deviceSet()->m_devices.push_back(record);
	}
	fireDeviceAdded(id);
}

// The notification goes out even when no device has that id.
void VirtualAudioDevices::setDeviceState(const QString &id, DWORD state) {
	{
		std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
		if (auto record = deviceSet()->findLocked(id)) {
			record->state = state;
		}
	}
	deviceSet()->notify([&](IMMNotificationClient *c) { c->OnDeviceStateChanged(id, state); });
}

// The id is not checked against the devices; one notification is sent for each of the three roles.
void VirtualAudioDevices::setDefaultDevice(EDataFlow flow, const QString &id) {
	if (flow != eRender && flow != eCapture) {
		return;
	}
	{
		std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
		deviceSet()->m_default[flow] = id;
	}
	for (ERole role : {eConsole, eMultimedia, eCommunications}) {
		fireDefaultDeviceChanged(flow, role, id);
	}
}

void VirtualAudioDevices::fireDeviceAdded(const QString &id) {
	deviceSet()->notify([&](IMMNotificationClient *c) { c->OnDeviceAdded(id); });
}

void VirtualAudioDevices::fireDeviceRemoved(const QString &id) {
	deviceSet()->notify([&](IMMNotificationClient *c) { c->OnDeviceRemoved(id); });
}

void VirtualAudioDevices::fireDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &id) {
	deviceSet()->notify([&](IMMNotificationClient *c) { c->OnDefaultDeviceChanged(flow, role, id); });
}

void VirtualAudioDevices::firePropertyValueChanged(const QString &id, const PROPERTYKEY &key) {
	deviceSet()->notify([&](IMMNotificationClient *c) { c->OnPropertyValueChanged(id, key); });
}

// Only render devices take sessions. The returned session lets the test change state, volume or
// mute later, and every control made over it sees the change.
std::shared_ptr< FakeSession > VirtualAudioDevices::addSession(const QString &deviceId, DWORD processId,
                                                               const GUID &grouping, float volume, bool muted) {
	std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
	auto record = deviceSet()->findLocked(deviceId);
	if (!record || record->flow != eRender) {
		return nullptr;
	}
	auto session = std::make_shared< FakeSession >();
	session->processId = processId;
	session->grouping = grouping;
	session->volume = volume;
	session->muted = muted;
	record->sessions.push_back(session);
	return session;
}

// An unknown device counts as not opted out.
bool VirtualAudioDevices::duckingOptedOut(const QString &deviceId) {
	std::lock_guard< std::mutex > lock(deviceSet()->m_mutex);
	auto record = deviceSet()->findLocked(deviceId);
	return record && record->ducking->load();
}
