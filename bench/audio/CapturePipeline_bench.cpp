// The capture pipeline per 10 ms frame against the bare library work it is built on, in one run.
//
// The pipeline: a 44.1 kHz mono float microphone handed to the engine as a device would, queued,
// down-mixed, resampled to 48 kHz, converted, cleaned by the noise suppressor library and the
// Speex preprocessor (automatic gain, dereverberation, voice probability), judged as speech
// (continuous mode) and encoded with Opus, one frame per packet, then packed into a voice datagram
// (no connection, so nothing is sent).
// The reference: only the libraries' own calls on the same input, with none of our code between
// them: one Speex resampler call from 441 to 480 samples, the suppressor library called through
// the symbols it exports (not our loader and wrapper), the preprocessor set up with the engine's
// requests and values, and one Opus encode of 10 ms with the engine's application and bitrate;
// the scaling between them is a multiplication in place. So the ratio is the cost of our own
// queues, conversions, decisions and packing on top of the libraries, and grows when they do.
//
// Both sides keep their state over the whole run and take turns, a round of frames each (each side
// first every other round), timed by the thread's CPU time; the figure is the median of the
// rounds' ratios, so other work on a busy machine moves neither side.

#include "audio/AudioInput.h"
#include "audio/HushvaneLibrary.h"
#include "settings/GlobalState.h"
#include "support/Median.h"
#include "support/RatioReporter.h"
#include "support/SilencedStderr.h"
#include "support/ThreadCpuClock.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

constexpr unsigned int kDeviceRate = 44100;
constexpr unsigned int kDeviceFrame = 441;

std::vector< float > speechLikeInput(std::size_t frames) {
	std::vector< float > samples(frames * kDeviceFrame);
	for (std::size_t i = 0; i < samples.size(); ++i) {
		const double t = static_cast< double >(i) / kDeviceRate;
		samples[i] =
		    static_cast< float >(0.3 * std::sin(2 * M_PI * 220 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)) +
		                         0.01 * std::sin(2 * M_PI * 3100 * t));
	}
	return samples;
}

class BenchInput : public AudioInput {
public:
	BenchInput() {
		micFrequency = kDeviceRate;
		micChannels = 1;
		micFormat = InputSampleFormat::Float32;
		initializeMixer();
	}
	~BenchInput() override { requestStop(); }
	void feed(const float *samples) { addMic(samples, kDeviceFrame); }
};

/// The suppressor library's three functions, looked up in the library itself.
struct BareSuppressor {
	void *handle = nullptr;
	HushvaneLibrary::CreateFunction create = nullptr;
	HushvaneLibrary::ProcessFunction process = nullptr;
	HushvaneLibrary::DestroyFunction destroy = nullptr;

	BareSuppressor() {
		handle = dlopen(HUSHVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
		if (handle) {
			create = reinterpret_cast< decltype(create) >(dlsym(handle, "hushvane_create"));
			process = reinterpret_cast< decltype(process) >(dlsym(handle, "hushvane_process_frame_clamped"));
			destroy = reinterpret_cast< decltype(destroy) >(dlsym(handle, "hushvane_destroy"));
		}
	}
	~BareSuppressor() {
		if (handle) {
			dlclose(handle);
		}
	}
	BareSuppressor(const BareSuppressor &) = delete;
	BareSuppressor &operator=(const BareSuppressor &) = delete;
	bool usable() const { return create && process && destroy; }
};

/// The bare library calls of one frame, with the state they keep from frame to frame. Set up as
/// the engine sets up its own: the same preprocessor requests and values, the same Opus
/// application and bitrate.
class BareChain {
public:
	BareChain(const BareSuppressor &suppressor, const Settings &settings) : m_suppressor(suppressor) {
		m_suppressorState = suppressor.usable() ? suppressor.create(nullptr) : nullptr;
		int error = 0;
		m_resampler = speex_resampler_init(1, kDeviceRate, 48000, 3, &error);
		// The preprocessor prints a notice when its voice detection is switched on.
		const SilencedStderr quiet;
		m_preprocessor = speex_preprocess_state_init(480, 48000);
		int value = 0;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DENOISE, &value);
		value = 1;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_VAD, &value);
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC, &value);
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DEREVERB, &value);
		value = 30000;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_TARGET, &value);
		value = static_cast< int >(std::floor(20.0 * std::log10(30000.0 / std::max(1, settings.loudness))));
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &value);
		value = -60;
		speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_DECREMENT, &value);
		const AudioInput::BandwidthFit fit = AudioInput::fitToBandwidth(settings, -1);
		int application = OPUS_APPLICATION_AUDIO;
		if (fit.allowLowDelay && fit.bitrate >= 64000) {
			application = OPUS_APPLICATION_RESTRICTED_LOWDELAY;
		} else if (fit.bitrate < 32000) {
			application = OPUS_APPLICATION_VOIP;
		}
		m_encoder = opus_encoder_create(48000, 1, application, &error);
		if (m_encoder) {
			opus_encoder_ctl(m_encoder, OPUS_SET_VBR(0));
			opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(fit.bitrate));
		}
	}
	~BareChain() {
		if (m_encoder) {
			opus_encoder_destroy(m_encoder);
		}
		speex_preprocess_state_destroy(m_preprocessor);
		speex_resampler_destroy(m_resampler);
		if (m_suppressorState) {
			m_suppressor.destroy(m_suppressorState);
		}
	}
	BareChain(const BareChain &) = delete;
	BareChain &operator=(const BareChain &) = delete;

	bool usable() const { return m_suppressorState && m_resampler && m_preprocessor && m_encoder; }

	void process(const float *in) {
		spx_uint32_t inLength = kDeviceFrame;
		spx_uint32_t outLength = 480;
		speex_resampler_process_float(m_resampler, 0, in, &inLength, m_resampled, &outLength);
		// The suppressor takes floats in the 16-bit range and clamps its own output to shorts.
		for (float &sample : m_resampled) {
			sample *= 32768.0f;
		}
		m_suppressor.process(m_suppressorState, m_frame, m_resampled);
		speex_preprocess_run(m_preprocessor, m_frame);
		benchmark::DoNotOptimize(opus_encode(m_encoder, m_frame, 480, m_packet, sizeof(m_packet)));
	}

private:
	const BareSuppressor &m_suppressor;
	HushvaneState *m_suppressorState = nullptr;
	SpeexResamplerState *m_resampler = nullptr;
	SpeexPreprocessState *m_preprocessor = nullptr;
	OpusEncoder *m_encoder = nullptr;
	float m_resampled[480] = {};
	short m_frame[480] = {};
	unsigned char m_packet[960] = {};
};

constexpr std::size_t kInputFrames = 200;
constexpr std::size_t kFramesPerRound = 100;

/// Thread CPU nanoseconds per frame for a round of frames through one side, continuing at frame
/// position in the input.
template < typename Side >
double roundNanoseconds(Side &&side, const std::vector< float > &input, std::size_t &position) {
	const auto start = ThreadCpuClock::now();
	for (std::size_t i = 0; i < kFramesPerRound; ++i, ++position) {
		side(input.data() + (position % kInputFrames) * kDeviceFrame);
	}
	return std::chrono::duration< double, std::nano >(ThreadCpuClock::now() - start).count() /
	       static_cast< double >(kFramesPerRound);
}

void BM_CapturePipelinePerFrame(benchmark::State &state) {
	// The global state makes its folders in the data folder: a temporary one here.
	QTemporaryDir data;
	qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
	GlobalState global;
	g_globalState = &global;
	const auto clearGlobal = qScopeGuard([] { g_globalState = nullptr; });
	global.settings.transmit_mode = Settings::AudioTransmit::Continuous;
	global.settings.noise_cancel_mode = Settings::NoiseCancelMode::RNN;
	global.settings.frames_per_packet = 1;
	global.publishSettings();
	if (!HushvaneLibrary::instance().available()) {
		state.SkipWithError("the noise suppressor library did not load");
		return;
	}
	const BareSuppressor suppressor;
	BareChain bare(suppressor, global.settings);
	if (!bare.usable()) {
		state.SkipWithError("the libraries' own functions could not be set up");
		return;
	}
	const std::vector< float > input = speechLikeInput(kInputFrames);
	BenchInput capture;
	std::size_t capturePosition = 0;
	std::size_t barePosition = 0;
	const auto pipelineSide = [&capture](const float *frame) { capture.feed(frame); };
	const auto bareSide = [&bare](const float *frame) { bare.process(frame); };
	{
		// One untimed round each: the engine sets up its preprocessor (and its notice) on the first
		// frame, and both sides fill their caches.
		const SilencedStderr quiet;
		roundNanoseconds(pipelineSide, input, capturePosition);
		roundNanoseconds(bareSide, input, barePosition);
	}
	std::vector< double > ratios;
	std::vector< double > perFrame;
	bool pipelineFirst = true;
	for (auto _ : state) {
		double pipeline = 0.0;
		double reference = 0.0;
		if (pipelineFirst) {
			pipeline = roundNanoseconds(pipelineSide, input, capturePosition);
			reference = roundNanoseconds(bareSide, input, barePosition);
		} else {
			reference = roundNanoseconds(bareSide, input, barePosition);
			pipeline = roundNanoseconds(pipelineSide, input, capturePosition);
		}
		pipelineFirst = !pipelineFirst;
		ratios.push_back(pipeline / reference);
		perFrame.push_back(pipeline / 1000.0);
	}
	if (capture.activeNoiseCancelMode() != Settings::NoiseCancelMode::RNN) {
		state.SkipWithError("the pipeline did not use the noise suppressor");
		return;
	}
	state.counters["ratio_vs_bare_library_calls"] = median(ratios);
	state.counters["us_per_frame"] = median(perFrame);
}

} // namespace

BENCHMARK(BM_CapturePipelinePerFrame)->Unit(benchmark::kMicrosecond)->Iterations(15);

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message) {
	if (type != QtDebugMsg) {
		fprintf(stderr, "%s\n", qPrintable(message));
	}
}

int main(int argc, char **argv) {
	// The engine's set-up messages would drown the ratios.
	qInstallMessageHandler(&quietDebug);
	// The suppressor library lies in the build folder, not beside this program.
	setenv("DRENOT_TEST_HUSHVANE_LIBRARY", HUSHVANE_LIBRARY_PATH, 0);
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter(
	    "Capture pipeline per 10 ms frame, as a ratio of the time the libraries' own calls take\n"
	    "without our code between them (resampler, noise suppressor, preprocessor, Opus\n"
	    "encode), median of interleaved rounds of thread CPU time; above 1 by what our\n"
	    "queues, conversions and packing cost:\n",
	    {{"ratio_vs_bare_library_calls", "vs bare library calls"}, {"us_per_frame", "us per frame"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
