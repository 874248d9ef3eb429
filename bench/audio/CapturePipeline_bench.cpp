// The capture pipeline per 10 ms frame against the same library work done bare, in one run.
//
// The pipeline: a 44.1 kHz mono float microphone, down-mixed, resampled to 48 kHz, converted,
// cleaned by the noise suppressor library and the Speex preprocessor (automatic gain,
// dereverberation, voice probability), judged as speech (continuous mode) and encoded with Opus,
// one frame per packet, then packed into a voice datagram (no connection, so nothing is sent).
// The reference: the same calls without the engine around them: one Speex resampler call from
// 441 to 480 samples, the float-to-16-bit conversion, the suppressor, the preprocessor with the
// same requests, and one Opus encode of 10 ms at the same bitrate.
// The output is the ratio of the two times per frame.

#include "audio/AudioInput.h"
#include "audio/HushvaneLibrary.h"
#include "audio/InputDownMix.h"
#include "settings/GlobalState.h"
#include "support/RatioReporter.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

/// Nanoseconds per frame of the bare library calls over the same input.
double bareNanoseconds(const std::vector< float > &input, std::size_t frames, std::int64_t rounds, int bitrate) {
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
	const HushvaneLibrary &library = HushvaneLibrary::instance();
	Denoiser denoiser(library);

	float resampled[600];
	short frame[480];
	float floats[480];
	unsigned char packet[960];
	const auto start = Clock::now();
	for (std::int64_t r = 0; r < rounds; ++r) {
		const float *in = input.data() + (static_cast< std::size_t >(r) % frames) * kDeviceFrame;
		spx_uint32_t inLength = kDeviceFrame;
		spx_uint32_t outLength = 480;
		speex_resampler_process_float(resampler, 0, in, &inLength, resampled, &outLength);
		convertToShorts(resampled, frame, 480);
		for (int i = 0; i < 480; ++i) {
			floats[i] = frame[i];
		}
		denoiser.processFrameClamped(frame, floats);
		speex_preprocess_run(preprocessor, frame);
		benchmark::DoNotOptimize(opus_encode(encoder, frame, 480, packet, sizeof(packet)));
	}
	const double elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();
	opus_encoder_destroy(encoder);
	speex_preprocess_state_destroy(preprocessor);
	speex_resampler_destroy(resampler);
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
	const double bare = bareNanoseconds(input, frames, state.iterations(), global.settings.audio_quality);
	state.counters["ratio_vs_bare_library_calls"] = pipeline / bare;
	g_globalState = nullptr;
}

} // namespace

BENCHMARK(BM_CapturePipelinePerFrame)->Unit(benchmark::kMicrosecond);

namespace {} // namespace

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
	RatioReporter reporter("Capture pipeline per 10 ms frame, as a ratio of the time the same library calls take\n"
	                       "made bare (resampler, noise suppressor, preprocessor, Opus encode):\n",
	                       {{"ratio_vs_bare_library_calls", "vs bare library calls"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
