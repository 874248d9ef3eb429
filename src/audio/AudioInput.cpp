/*
 * Turns the samples a backend hands over into 480-sample 48 kHz mono frames, cleans each one and
 * passes it to the transmit decision. addMic and addEcho mix interleaved device frames into float
 * buffers sized by initializeMixer, resample them when the device rate is not 48 kHz, and convert
 * them to shorts. With echo channels, microphone frames wait in the resynchronizer, and a speaker
 * frame may release a paired chunk for encoding. encodeAudioFrame measures levels and, under
 * processorLock, rebuilds the Speex processors when a rebuild was requested. It then runs echo
 * cancellation, the optional denoiser and the preprocessor before calling decideAndSend.
 */
#include "audio/AudioInput.h"

#include "audio/AudioInputServices.h"
#include "audio/FrameResampler.h"
#include "audio/HushvaneLibrary.h"
#include "audio/Resynchronizer.h"
#include "audio/VoiceRoute.h"
#include "core/Timer.h"
#include "settings/GlobalState.h"

#include <QtCore/QtEndian>

#include <opus/opus.h>
#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned int kFrame = 480;
constexpr int kSampleRate = 48000;

/// dBFS of samples, never below -96: S is 1 plus the sum of squares, always divided by 480.
float frameLevel(const short *samples, unsigned int count) {
	// Starting the sum at 1 keeps log10 away from zero. An all-zero frame gives sqrt(1/480)/32768
	// ≈ 1.4e-6, about -117 dB, so the -96 floor applies.
	double sum = 1.0;
	for (unsigned int i = 0; i < count; ++i) {
		sum += static_cast< double >(samples[i]) * samples[i];
	}
	// Example: 480 samples all at 16384 give a root mean square of about 16384, and
	// 20·log10(16384/32768) ≈ -6 dBFS.
	const double level = 20.0 * std::log10(std::sqrt(sum / kFrame) / 32768.0);
	return static_cast< float >(std::max(-96.0, level));
}

/// Opens path for writing raw bytes, truncating, readable and writable by the owner only.
bool openOwnerOnly(QFile &file, const QString &path) {
	const QByteArray name = QFile::encodeName(path);
	// O_NOFOLLOW refuses a symbolic link as the last path component. The 0600 mode only applies
	// when the file is newly created.
	const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0) {
		return false;
	}
	// fchmod also narrows a file that already existed, because open ignores its mode in that case.
	// On either failure the descriptor is closed here and false is returned.
	if (::fchmod(fd, 0600) != 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
		::close(fd);
		return false;
	}
	return true;
}

/// What an input reads without a global state: settings never published.
const PublishedSettings &unpublishedDefaults() {
	// A function-local static is built once on first use and lives until exit, so it outlives
	// every input that reads it.
	static const PublishedSettings defaults;
	return defaults;
}

} // namespace

// Without a global state, the input reads defaults that are never published.
AudioInput::AudioInput() : AudioInput(g_globalState ? g_globalState->publishedSettings : unpublishedDefaults()) {}

AudioInput::AudioInput(const PublishedSettings &published) : m_published(&published) {
	// Settings are taken first because createEncoder, below, reads settings() to fit the bitrate
	// and packet size.
	takeSettings();
	m_services = std::make_shared< AudioInputServices >();
	m_route = std::make_shared< VoiceRoute >();
	m_resynchronizer = std::make_unique< Resynchronizer >();

	// The idle period counts from construction until the first noteActivity.
	idleTimerStart = nowMicroseconds();

	m_dumpStreams = g_globalState && g_globalState->dumpInputStreams;
	m_resynchronizer->debugPrintQueue = g_globalState && g_globalState->printEchoCancelQueue;
	if (m_dumpStreams) {
		openDumpFiles();
	}

	// The encoder is built only here, from the bandwidth fit at construction time.
	createEncoder();
	m_denoiser = std::make_unique< Denoiser >(HushvaneLibrary::instance());

	// The Speex processors are not built here. The first encodeAudioFrame builds them on the
	// capture thread through resetAudioProcessor.
	m_resetProcessorRequested = true;
	bRunning = true;
}

AudioInput::~AudioInput() {
	// The running flag is cleared and the thread is awaited before anything is freed, so the
	// capture thread never uses a processor while it is being destroyed.
	bRunning = false;
	wait();
	if (m_encoder) {
		opus_encoder_destroy(m_encoder);
	}
	m_denoiser.reset();
	if (m_preprocessor) {
		speex_preprocess_state_destroy(m_preprocessor);
	}
	if (m_echoCanceller) {
		speex_echo_state_destroy(m_echoCanceller);
	}
	m_resynchronizer->reset();
}

void AudioInput::setServices(std::shared_ptr< AudioInputServices > services) {
	// A null argument is replaced by a default object, so m_services is never null. Whichever
	// object ends up stored is the one connected.
	m_services = services ? std::move(services) : std::make_shared< AudioInputServices >();
	m_services->connectInput(*this);
}

void AudioInput::setRoute(std::shared_ptr< const VoiceRoute > route) {
	// Keeps m_route non-null, so dispatchPacket can always call connection() and output().
	m_route = route ? std::move(route) : std::make_shared< VoiceRoute >();
}

bool AudioInput::hasEchoCanceller() const {
	// resetAudioProcessor replaces the canceller while holding this lock inside encodeAudioFrame,
	// so readers take it too.
	std::lock_guard< std::mutex > locker(processorLock);
	return m_echoCanceller != nullptr;
}

bool AudioInput::hasPreprocessor() const {
	std::lock_guard< std::mutex > locker(processorLock);
	return m_preprocessor != nullptr;
}

bool AudioInput::readPreprocessorFigures(std::vector< int > &powerSpectrum, std::vector< int > &noiseSpectrum,
                                         int &gain) const {
	static_assert(sizeof(spx_int32_t) == sizeof(int), "the spectra are read into int arrays");
	std::lock_guard< std::mutex > locker(processorLock);
	if (!m_preprocessor) {
		return false;
	}
	int size = 0;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_PSD_SIZE, &size);
	// A negative reported size is clamped to zero before the unsigned conversion. With zero, the
	// spectrum reads are skipped and both vectors end up empty.
	powerSpectrum.resize(static_cast< std::size_t >(std::max(0, size)));
	noiseSpectrum.resize(powerSpectrum.size());
	if (size > 0) {
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_PSD, powerSpectrum.data());
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_NOISE_PSD, noiseSpectrum.data());
	}
	// The gain is read even when the spectra are empty.
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_AGC_GAIN, &gain);
	return true;
}

bool AudioInput::readEchoImpulseResponse(std::vector< int > &response) const {
	std::lock_guard< std::mutex > locker(processorLock);
	if (!m_echoCanceller) {
		return false;
	}
	int size = 0;
	speex_echo_ctl(m_echoCanceller, SPEEX_ECHO_GET_IMPULSE_RESPONSE_SIZE, &size);
	response.resize(static_cast< std::size_t >(std::max(0, size)));
	if (size > 0) {
		speex_echo_ctl(m_echoCanceller, SPEEX_ECHO_GET_IMPULSE_RESPONSE, response.data());
	}
	return true;
}

void AudioInput::noteActivity() {
	ActivityState idle = ActivityState::Idle;
	// Only Idle moves to ReturnedFromIdle. Active, or an already set ReturnedFromIdle, is left as
	// it is.
	activityState.compare_exchange_strong(idle, ActivityState::ReturnedFromIdle);
	// The timer restarts on every call, whatever the state was.
	idleTimerStart = nowMicroseconds();
}

std::uint64_t AudioInput::nowMicroseconds() const {
	return monotonicMicroseconds();
}

void AudioInput::openDumpFiles() {
	// The dumps hold what the microphone heard: they go to the data folder, owner-only.
	const QDir folder = g_globalState ? g_globalState->basePath : QDir::current();
	openOwnerOnly(m_rawMicrophoneDump, folder.filePath(QStringLiteral("raw_microphone_dump")));
	openOwnerOnly(m_speakerDump, folder.filePath(QStringLiteral("speaker_dump")));
	openOwnerOnly(m_processedMicrophoneDump, folder.filePath(QStringLiteral("processed_microphone_dump")));
}

void AudioInput::dump(QFile &file, const short *samples, unsigned int count) {
	if (!file.isOpen()) {
		return;
	}
	// Converts in blocks of up to 3840 samples through a stack buffer. For example, 5760 samples
	// are written as 3840 and then 1920.
	short little[kFrame * 8];
	while (count > 0) {
		const unsigned int n = std::min< unsigned int >(count, kFrame * 8);
		qToLittleEndian< qint16 >(samples, n, little);
		file.write(reinterpret_cast< const char * >(little), static_cast< qint64 >(n * sizeof(short)));
		samples += n;
		count -= n;
	}
}

void AudioInput::initializeMixer() {
	// Settings are taken again so that the channel mask and the echo mode reflect the latest
	// publication.
	takeSettings();
	m_micResampler.reset();
	m_echoResampler.reset();
	m_micInput.clear();
	m_echoInput.clear();
	m_micFilled = 0;
	m_echoFilled = 0;

	// Device samples per 10 ms: 44100 Hz gives 441. A rate under 100 Hz would give 0, which is
	// raised to 1 so that the fill loop in addMic always advances.
	micLength = micFrequency * kFrame / kSampleRate;
	if (micLength == 0) {
		micLength = 1;
	}
	// The resampler exists only for a rate other than 48 kHz. Otherwise addMic delivers the buffer
	// directly.
	if (micFrequency != static_cast< unsigned int >(kSampleRate)) {
		m_micResampler = std::make_unique< FrameResampler >(1, micFrequency, micLength);
	}
	m_micInput.assign(micLength, 0.0f);

	if (echoChannels > 0) {
		echoMultichannel = settings().echo_cancel_mode == EchoCancelMode::SpeexMultichannel;
		echoLength = std::max(1u, echoFrequency * kFrame / kSampleRate);
		// Multichannel mode keeps every speaker channel interleaved for the canceller, so 2
		// channels give a 960-sample speaker frame. Otherwise the channels are mixed to a mono
		// frame of 480.
		echoFrameSize = echoMultichannel ? kFrame * echoChannels : kFrame;
		echoResampleLength = echoMultichannel ? echoLength * echoChannels : echoLength;
		if (echoFrequency != static_cast< unsigned int >(kSampleRate)) {
			m_echoResampler =
			    std::make_unique< FrameResampler >(echoMultichannel ? echoChannels : 1, echoFrequency, echoLength);
		}
		m_echoInput.assign(echoResampleLength, 0.0f);
	} else {
		echoMultichannel = false;
		// With no echo, m_echoInput stays cleared, so addEcho returns at once.
		echoFrameSize = kFrame;
	}

	micChannelMask = settings().input_channel_mask;
	// Every speaker channel is mixed in; only the microphone follows the user's mask.
	echoChannelMask = ~std::uint64_t(0);
	m_micMixer = chooseInputMixer(micChannels, micFormat, micChannelMask);
	m_echoMixer = chooseInputMixer(echoChannels, echoFormat, echoChannelMask);

	// A new stream layout may change echoChannels, so the processors are rebuilt before the next
	// frame.
	m_resetProcessorRequested = true;
	const unsigned int micBytes = micFormat == InputSampleFormat::Float32 ? 4 : 2;
	const unsigned int echoBytes = echoFormat == InputSampleFormat::Float32 ? 4 : 2;
	// Bytes per interleaved sample frame: 8 for stereo Float32, 2 for mono 16-bit. addMic and
	// addEcho advance their input pointer by this amount.
	micSampleSize = micBytes * micChannels;
	echoSampleSize = echoBytes * echoChannels;

	qDebug("AudioInput: Initialized mixer for %d channel %d hz mic and %d channel %d hz echo", int(micChannels),
	       int(micFrequency), int(echoChannels), int(echoFrequency));
	if (micChannelMask != ~std::uint64_t(0)) {
		qDebug("AudioInput: using mic channel mask 0x%llx", static_cast< unsigned long long >(micChannelMask));
	}
}

void AudioInput::addMic(const void *data, unsigned int frames) {
	// Frames are counted before the checks, so even frames dropped here appear in the statistics.
	m_micFrames.fetch_add(frames, std::memory_order_relaxed);
	if (!m_micMixer || micChannels == 0 || m_micInput.empty()) {
		return;
	}
	const char *in = static_cast< const char * >(data);
	while (frames > 0) {
		// Fills at most up to micLength. A 1000-frame call at 441 frames per 10 ms delivers two
		// buffers and leaves 118 frames pending in m_micFilled.
		const unsigned int n = std::min(frames, micLength - m_micFilled);
		m_micMixer(m_micInput.data() + m_micFilled, in, n, micChannels, micChannelMask);
		m_micFilled += n;
		in += static_cast< std::size_t >(n) * micSampleSize;
		frames -= n;
		if (m_micFilled < micLength) {
			continue;
		}
		// Refilling restarts at the beginning of the buffer once the full buffer has been handed
		// on.
		m_micFilled = 0;
		if (m_micResampler) {
			// deliverMicFrame runs from the callback for each 48 kHz block the resampler yields.
			m_micResampler->process(m_micInput.data(), micLength,
			                        [this](const float *block) { deliverMicFrame(block); });
		} else {
			deliverMicFrame(m_micInput.data());
		}
	}
}

void AudioInput::deliverMicFrame(const float *samples) {
	if (echoChannels > 0) {
		// With echo cancellation, the frame must wait for its speaker frame. It is allocated on
		// the heap and handed to the resynchronizer, and deliverEchoFrame later frees the paired
		// chunk's arrays with delete[].
		short *chunk = new short[kFrame];
		convertToShorts(samples, chunk, kFrame);
		m_resynchronizer->addMic(chunk);
		return;
	}
	// Without echo, the frame goes straight to encoding from the stack, with no speaker reference.
	short frame[kFrame];
	convertToShorts(samples, frame, kFrame);
	AudioChunk chunk;
	chunk.mic = frame;
	encodeAudioFrame(chunk);
}

void AudioInput::addEcho(const void *data, unsigned int frames) {
	m_echoFrames.fetch_add(frames, std::memory_order_relaxed);
	if (echoChannels == 0 || m_echoInput.empty() || !m_echoMixer) {
		return;
	}
	const char *in = static_cast< const char * >(data);
	while (frames > 0) {
		const unsigned int n = std::min(frames, echoLength - m_echoFilled);
		if (echoMultichannel) {
			// Multichannel copies keep every channel, so the offset counts samples
			// (m_echoFilled·echoChannels) rather than sample frames.
			copyInterleavedToFloat(m_echoInput.data() + m_echoFilled * echoChannels, in, n, echoChannels, echoFormat);
		} else {
			m_echoMixer(m_echoInput.data() + m_echoFilled, in, n, echoChannels, echoChannelMask);
		}
		m_echoFilled += n;
		in += static_cast< std::size_t >(n) * echoSampleSize;
		frames -= n;
		if (m_echoFilled < echoLength) {
			continue;
		}
		m_echoFilled = 0;
		if (m_echoResampler) {
			m_echoResampler->process(m_echoInput.data(), echoLength,
			                         [this](const float *block) { deliverEchoFrame(block); });
		} else {
			deliverEchoFrame(m_echoInput.data());
		}
	}
}

void AudioInput::deliverEchoFrame(const float *samples) {
	// A heap copy is made because the resynchronizer keeps it until it is paired.
	short *speaker = new short[echoFrameSize];
	convertToShorts(samples, speaker, echoFrameSize);
	const AudioChunk chunk = m_resynchronizer->addSpeaker(speaker);
	// An empty chunk means no pair is ready yet.
	if (chunk.empty()) {
		return;
	}
	encodeAudioFrame(chunk);
	// The chunk does not own its arrays, so both are freed here after encoding.
	delete[] chunk.mic;
	delete[] chunk.speaker;
}

void AudioInput::resetAudioProcessor() {
	// This is called for every frame and does nothing unless a rebuild was requested.
	if (!m_resetProcessorRequested) {
		return;
	}
	if (m_preprocessor) {
		speex_preprocess_state_destroy(m_preprocessor);
	}
	if (m_echoCanceller) {
		speex_echo_state_destroy(m_echoCanceller);
		// The canceller is nulled because it is recreated only when echoChannels > 0. The
		// preprocessor, by contrast, is always replaced next.
		m_echoCanceller = nullptr;
	}
	m_preprocessor = speex_preprocess_state_init(kFrame, kSampleRate);
	m_resynchronizer->reset();

	using Mode = Settings::NoiseCancelMode;
	Mode mode = settings().noise_cancel_mode;
	// If the denoiser tests false, RNN or Both falls back to Speex alone. m_noiseCancelMode
	// records the mode actually used.
	if ((mode == Mode::RNN || mode == Mode::Both) && !*m_denoiser) {
		qDebug("AudioInput: Ignoring request to enable Hushvane: internal error");
		mode = Mode::Speex;
	}
	m_noiseCancelMode = mode;
	switch (mode) {
	case Mode::Off:
		qDebug("AudioInput: Noise canceller disabled");
		break;
	case Mode::Speex:
		qDebug("AudioInput: Using Speex as noise canceller");
		break;
	case Mode::RNN:
		qDebug("AudioInput: Using Hushvane as noise canceller");
		break;
	case Mode::Both:
		qDebug("AudioInput: Using Hushvane and Speex as noise canceller");
		break;
	}

	// Speex denoising runs only for Speex or Both. VAD, AGC and dereverberation are always on.
	int value = (mode == Mode::Speex || mode == Mode::Both) ? 1 : 0;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DENOISE, &value);
	value = 1;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_VAD, &value);
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC, &value);
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DEREVERB, &value);
	value = 30000;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_TARGET, &value);
	const int loudness = std::max(1, settings().loudness);
	// The maximum gain in dB is how far loudness lies below the 30000 target: loudness 3000 gives
	// floor(20·log10(10)) = 20. The clamp to 1 avoids division by zero; a loudness of 0 yields 89.
	value = static_cast< int >(std::floor(20.0 * std::log10(30000.0 / loudness)));
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &value);
	value = -60;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_DECREMENT, &value);
	// This initial strength is overwritten on every frame in encodeAudioFrame, for both Speex and
	// Both.
	if (mode == Mode::Speex) {
		value = settings().speex_noise_cancel_strength;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &value);
	}

	if (echoChannels > 0) {
		// Uses 480-sample frames and a 5760-sample filter tail, which is 120 ms at 48 kHz. There
		// is one microphone channel, and either all speaker channels or one.
		m_echoCanceller = speex_echo_state_init_mc(kFrame, 5760, 1, echoMultichannel ? int(echoChannels) : 1);
		value = kSampleRate;
		speex_echo_ctl(m_echoCanceller, SPEEX_ECHO_SET_SAMPLING_RATE, &value);
		// Linking the canceller lets the preprocessor also suppress residual echo.
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_ECHO_STATE, m_echoCanceller);
		qDebug("AudioInput: ECHO CANCELLER ACTIVE");
	}

	// The encoder state is cleared before its next packet, so it does not continue from audio
	// processed under the old settings.
	m_resetEncoderRequested = true;
	m_resetProcessorRequested = false;
}

void AudioInput::encodeAudioFrame(AudioChunk chunk) {
	// Settings are taken per frame, so changes the GUI publishes apply at frame boundaries.
	takeSettings();
	++m_frameCounter;
	const int voiceTarget = g_globalState ? g_globalState->voiceTarget.load() : 0;
	if (!bRunning) {
		return;
	}

	// peak starts at 1, so a silent frame reports 1, which matches micPeak's initial value.
	int peak = 1;
	for (unsigned int i = 0; i < kFrame; ++i) {
		peak = std::max(peak, std::abs(static_cast< int >(chunk.mic[i])));
	}
	micPeak = peak;
	micLevel = frameLevel(chunk.mic, kFrame);
	if (chunk.speaker && echoChannels > 0) {
		speakerLevel = frameLevel(chunk.speaker, echoFrameSize);
	} else {
		speakerLevel = 0.0f;
	}

	// The lock covers processing, the decision and sending, so display reads never see a processor
	// in the middle of a rebuild.
	std::lock_guard< std::mutex > locker(processorLock);
	resetAudioProcessor();

	// Without an echo canceller the frame is cleaned in place: the raw dump is written first.
	if (m_dumpStreams) {
		dump(m_rawMicrophoneDump, chunk.mic, kFrame);
		if (chunk.speaker) {
			dump(m_speakerDump, chunk.speaker, echoFrameSize);
		}
	}

	using Mode = Settings::NoiseCancelMode;
	const Mode mode = m_noiseCancelMode.load();
	int gain = 0;
	// This is the gain from the preprocessor's earlier runs, and the suppression is deepened by
	// it. For example, a strength of -30 and a gain of 10 give -40.
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_AGC_GAIN, &gain);
	if (mode == Mode::Speex || mode == Mode::Both) {
		int suppress = settings().speex_noise_cancel_strength - gain;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
	}

	short cancelled[kFrame];
	short *frame = chunk.mic;
	// The canceller writes into a separate buffer, so chunk.mic stays raw. Without a canceller or
	// a speaker frame, the raw frame itself is cleaned in place.
	if (m_echoCanceller && chunk.speaker) {
		speex_echo_cancellation(m_echoCanceller, chunk.mic, chunk.speaker, cancelled);
		frame = cancelled;
	}

	if (mode == Mode::RNN || mode == Mode::Both) {
		float input[kFrame];
		for (unsigned int i = 0; i < kFrame; ++i) {
			input[i] = frame[i];
		}
		// The denoiser reads the float copy and writes shorts back into frame.
		m_denoiser->processFrameClamped(frame, input);
	}

	// Runs in place and updates the speech probability that is read below.
	speex_preprocess_run(m_preprocessor, frame);

	const float level = frameLevel(frame, kFrame);
	signalLevel = level;
	if (m_dumpStreams) {
		dump(m_processedMicrophoneDump, frame, kFrame);
	}
	int probability = 0;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_GET_PROB, &probability);
	speechProbability = static_cast< float >(probability) / 100.0f;
	// Subtracting the AGC gain estimates the level before amplification: -20 dBFS with a gain of
	// 15 gives -35.
	cleanMicLevel = std::max(-96.0f, level - static_cast< float >(gain));

	decideAndSend(frame, voiceTarget);
}

#include "moc_AudioInput.cpp"
