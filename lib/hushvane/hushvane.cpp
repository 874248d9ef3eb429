/*
 * Wraps a WebRTC audio processing instance behind a C interface that suppresses noise, at the high
 * level, in 480-sample mono frames at 48 kHz. hushvane_create builds the state and turns
 * suppression on. hushvane_process_frame_clamped clamps the float input into the state's one
 * reusable frame, runs it through the processor and copies the result out. hushvane_destroy frees
 * the state. Because every call rewrites that shared frame, a state serves one stream of frames at
 * a time.
 */
#include "hushvane.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kSampleRate = 48000;
constexpr std::size_t kFrameSamples = 480;

// NaN maps to 0, values past either end saturate, and in-range values are truncated toward zero:
// 40000.0 gives 32767, -1.7 gives -1 and 12.9 gives 12.
short clampToShort(float value) {
	// Only NaN compares unequal to itself, so this catches NaN without needing <cmath>.
	if (!(value == value)) {
		return 0;
	}
	if (value >= 32767.0f) {
		return 32767;
	}
	if (value <= -32768.0f) {
		return -32768;
	}
	return static_cast< short >(value);
}

// Lets development builds make creation fail on demand when the variable is exactly "fail"; other
// builds never refuse.
bool creationRefusedForTests() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const char *value = std::getenv("DRENOT_TEST_HUSHVANE_CREATE");
	return value && std::strcmp(value, "fail") == 0;
#else
	return false;
#endif
}

} // namespace

struct HushvaneState {
	std::unique_ptr< webrtc::AudioProcessing > processing;
	webrtc::AudioFrame frame;
};

extern "C" HushvaneState *hushvane_create(void *reserved) {
	// A non-null reserved argument is refused, so the parameter can gain a meaning later.
	if (reserved || creationRefusedForTests()) {
		return nullptr;
	}
	auto state = std::make_unique< HushvaneState >();
	state->processing.reset(webrtc::AudioProcessing::Create());
	if (!state->processing) {
		return nullptr;
	}
	webrtc::NoiseSuppression *suppression = state->processing->noise_suppression();
	// If either call fails, the unique_ptr frees the half-built state and the caller gets null, as
	// it would if creation had failed.
	if (suppression->set_level(webrtc::NoiseSuppression::kHigh) != webrtc::AudioProcessing::kNoError ||
	    suppression->Enable(true) != webrtc::AudioProcessing::kNoError) {
		return nullptr;
	}
	state->frame.sample_rate_hz_ = kSampleRate;
	state->frame.num_channels_ = 1;
	state->frame.samples_per_channel_ = kFrameSamples;
	return state.release();
}

extern "C" float hushvane_process_frame_clamped(HushvaneState *state, short *out, const float *in) {
	if (!state || !out || !in) {
		return 0.0f;
	}
	webrtc::AudioFrame &frame = state->frame;
	// The frame's shape is set again on every call rather than being trusted from create.
	frame.sample_rate_hz_ = kSampleRate;
	frame.num_channels_ = 1;
	frame.samples_per_channel_ = kFrameSamples;
	for (std::size_t i = 0; i < kFrameSamples; ++i) {
		frame.data_[i] = clampToShort(in[i]);
	}
	if (state->processing->ProcessStream(&frame) != webrtc::AudioProcessing::kNoError) {
		// The frame passes unchanged rather than being lost.
		for (std::size_t i = 0; i < kFrameSamples; ++i) {
			out[i] = clampToShort(in[i]);
		}
		return 0.0f;
	}
	std::memcpy(out, frame.data_, kFrameSamples * sizeof(short));
	const float probability = state->processing->noise_suppression()->speech_probability();
	// A non-finite probability is reported as 0, so callers always get a finite number.
	return std::isfinite(probability) ? probability : 0.0f;
}

extern "C" void hushvane_destroy(HushvaneState *state) {
	delete state;
}
