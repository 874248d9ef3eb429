// The capture pipeline per 10 ms frame against the bare library work it is built on, in one run.
//
// The pipeline: a 44.1 kHz mono float microphone handed to the engine as a device would, queued,
// down-mixed, resampled to 48 kHz, converted, cleaned by the noise suppressor library and the
// Speex preprocessor (automatic gain, dereverberation, voice probability), judged as speech
// (continuous mode) and encoded with Opus, one frame per packet, then packed into a voice datagram
// (no connection, so nothing is sent).
// The reference: only the libraries' own calls on the same input, with none of our code between
// them: one Speex resampler call from 441 to 480 samples, the suppressor library called through
// the symbols it exports (not our loader and wrapper), the preprocessor with the same requests and
// one Opus encode of 10 ms at the same bitrate; the scaling between them is a multiplication in
// place. So the ratio is the cost of our own queues, conversions, decisions and packing on top of
// the libraries, and grows when they do.

#include "audio/AudioInput.h"
#include "audio/HushvaneLibrary.h"
#include "settings/GlobalState.h"
#include "support/RatioReporter.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

/// Nanoseconds per frame of the bare library calls over the same input; nothing when the
/// suppressor library cannot be called.
std::optional< double > bareNanoseconds(const std::vector< float > &input, std::size_t frames, std::int64_t rounds,
                                        int bitrate) {
	const BareSuppressor suppressor;
	HushvaneState *suppressorState = suppressor.usable() ? suppressor.create(nullptr) : nullptr;
	if (!suppressorState) {
		return std::nullopt;
	}
	int error = 0;
	SpeexResamplerState *resampler = speex_resampler_init(1, kDeviceRate, 48000, 3, &error);
	SpeexPreprocessState *preprocessor = speex_preprocess_state_init(480, 48000);
	int value = 0;
	speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_DENOISE, &value);
	value = 1;
	speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_VAD, &value);
	speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_AGC, &value);
	speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_DEREVERB, &value);
	value = 30000;
	speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_AGC_TARGET, &value);
	OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
	opus_encoder_ctl(encoder, OPUS_SET_VBR(0));
	opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate));

	float resampled[600];
	short frame[480];
	unsigned char packet[960];
	const auto start = Clock::now();
	for (std::int64_t r = 0; r < rounds; ++r) {
		const float *in = input.data() + (static_cast< std::size_t >(r) % frames) * kDeviceFrame;
		spx_uint32_t inLength = kDeviceFrame;
		spx_uint32_t outLength = 480;
		speex_resampler_process_float(resampler, 0, in, &inLength, resampled, &outLength);
		// The suppressor takes floats in the 16-bit range and clamps its own output to shorts.
		for (float &sample : resampled) {
			sample *= 32768.0f;
		}
		suppressor.process(suppressorState, frame, resampled);
		speex_preprocess_run(preprocessor, frame);
		benchmark::DoNotOptimize(opus_encode(encoder, frame, 480, packet, sizeof(packet)));
	}
	const double elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();
	opus_encoder_destroy(encoder);
	speex_preprocess_state_destroy(preprocessor);
	speex_resampler_destroy(resampler);
	suppressor.destroy(suppressorState);
	return elapsed / static_cast< double >(rounds);
}

void BM_CapturePipelinePerFrame(benchmark::State &state) {
	// The global state makes its folders in the data folder: a temporary one here.
	QTemporaryDir data;
	qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
	GlobalState global;
	g_globalState = &global;
	global.settings.transmit_mode = Settings::AudioTransmit::Continuous;
	global.settings.noise_cancel_mode = Settings::NoiseCancelMode::RNN;
	global.settings.frames_per_packet = 1;
	if (!HushvaneLibrary::instance().available()) {
		state.SkipWithError("the noise suppressor library did not load");
		g_globalState = nullptr;
		return;
	}
	const std::size_t frames = 200;
	const std::vector< float > input = speechLikeInput(frames);
	double pipeline = 0.0;
	{
		BenchInput capture;
		std::int64_t r = 0;
		const auto start = Clock::now();
		for (auto _ : state) {
			capture.feed(input.data() + (static_cast< std::size_t >(r++) % frames) * kDeviceFrame);
		}
		pipeline = std::chrono::duration< double, std::nano >(Clock::now() - start).count() /
		           static_cast< double >(state.iterations());
		if (capture.activeNoiseCancelMode() != Settings::NoiseCancelMode::RNN) {
			state.SkipWithError("the pipeline did not use the noise suppressor");
		}
	}
	const std::optional< double > bare =
	    bareNanoseconds(input, frames, state.iterations(), global.settings.audio_quality);
	if (!bare) {
		state.SkipWithError("the suppressor library's own functions could not be called");
	} else {
		state.counters["ratio_vs_bare_library_calls"] = pipeline / *bare;
	}
	g_globalState = nullptr;
}

} // namespace

BENCHMARK(BM_CapturePipelinePerFrame)->Unit(benchmark::kMicrosecond);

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
	RatioReporter reporter("Capture pipeline per 10 ms frame, as a ratio of the time the libraries' own calls take\n"
	                       "without our code between them (resampler, noise suppressor, preprocessor, Opus\n"
	                       "encode); above 1 by what our queues, conversions and packing cost:\n",
	                       {{"ratio_vs_bare_library_calls", "vs bare library calls"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
