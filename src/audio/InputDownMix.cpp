/*
 * Converts interleaved capture buffers of 16-bit or float samples to mono float, where 16-bit
 * input is scaled by 1/32768. Mono output is the average of all channels, or of a masked subset.
 * chooseInputMixer picks a specialised function once, and the audio thread then calls it through
 * the returned pointer. Fixed-count templates cover 1 to 8 channels, generic loops cover more, and
 * the masked variant lists its channels anew on each call. Two helpers complete the file: one
 * copies a whole interleaved buffer to float, and one converts floats back to clamped shorts.
 */
#include "audio/InputDownMix.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The all-ones mask means every channel. Any other mask takes the masked path, even one that
// happens to select every channel of a small device.
constexpr std::uint64_t kAllChannels = ~std::uint64_t(0);

template < unsigned int N >
void mixFloatFixed(float *out, const void *in, unsigned int frames, unsigned int, std::uint64_t) {
	const float *samples = static_cast< const float * >(in);
	// Multiplying the sum by 1/N averages the channels; a stereo frame of 0.5 and -0.1 gives 0.2.
	const float scale = 1.0f / static_cast< float >(N);
	for (unsigned int i = 0; i < frames; ++i) {
		float sum = 0.0f;
		for (unsigned int c = 0; c < N; ++c) {
			sum += samples[i * N + c];
		}
		out[i] = sum * scale;
	}
}

void mixFloatMono(float *out, const void *in, unsigned int frames, unsigned int, std::uint64_t) {
	// Mono float input needs neither averaging nor scaling, so a plain copy is enough.
	std::memcpy(out, in, frames * sizeof(float));
}

void mixFloatAny(float *out, const void *in, unsigned int frames, unsigned int channels, std::uint64_t) {
	const float *samples = static_cast< const float * >(in);
	const float scale = 1.0f / static_cast< float >(channels);
	for (unsigned int i = 0; i < frames; ++i) {
		float sum = 0.0f;
		for (unsigned int c = 0; c < channels; ++c) {
			sum += samples[i * channels + c];
		}
		out[i] = sum * scale;
	}
}

template < unsigned int N >
void mixShortFixed(float *out, const void *in, unsigned int frames, unsigned int, std::uint64_t) {
	const short *samples = static_cast< const short * >(in);
	// One factor does both the averaging and the 16-bit normalisation: a stereo frame of 16384 and
	// 16384 gives 32768 / (2 x 32768) = 0.5.
	const float scale = 1.0f / (static_cast< float >(N) * 32768.0f);
	for (unsigned int i = 0; i < frames; ++i) {
		float sum = 0.0f;
		for (unsigned int c = 0; c < N; ++c) {
			sum += static_cast< float >(samples[i * N + c]);
		}
		out[i] = sum * scale;
	}
}

void mixShortMono(float *out, const void *in, unsigned int frames, unsigned int, std::uint64_t) {
	const short *samples = static_cast< const short * >(in);
	for (unsigned int i = 0; i < frames; ++i) {
		out[i] = static_cast< float >(samples[i]) * (1.0f / 32768.0f);
	}
}

void mixShortAny(float *out, const void *in, unsigned int frames, unsigned int channels, std::uint64_t) {
	const short *samples = static_cast< const short * >(in);
	const float scale = 1.0f / (static_cast< float >(channels) * 32768.0f);
	for (unsigned int i = 0; i < frames; ++i) {
		float sum = 0.0f;
		for (unsigned int c = 0; c < channels; ++c) {
			sum += static_cast< float >(samples[i * channels + c]);
		}
		out[i] = sum * scale;
	}
}

/// Average of the selected channels; the selection is listed anew on every call.
template < typename Sample >
void mixMasked(float *out, const void *in, unsigned int frames, unsigned int channels, std::uint64_t mask) {
	const Sample *samples = static_cast< const Sample * >(in);
	// Channel indices repeat their bit every 64 channels, so at most `channels` can be selected;
	// a fixed list keeps the audio thread free of allocation for any sane device.
	constexpr unsigned int kMaxListed = 256;
	unsigned int selected[kMaxListed];
	unsigned int count = 0;
	for (unsigned int c = 0; c < channels && count < kMaxListed; ++c) {
		// Taking c % 64 keeps the shift below 64, where shifting a 64-bit value would be
		// undefined; channel 64 therefore follows bit 0, like channel 0.
		if (mask & (std::uint64_t(1) << (c % 64))) {
			selected[count++] = c;
		}
	}
	// An empty selection writes silence instead of dividing by a zero count.
	if (count == 0) {
		std::memset(out, 0, frames * sizeof(float));
		return;
	}
	float scale = 1.0f / static_cast< float >(count);
	// This is decided per instantiation; the float version keeps scale at 1/count.
	if (std::is_same< Sample, short >::value) {
		scale /= 32768.0f;
	}
	for (unsigned int i = 0; i < frames; ++i) {
		float sum = 0.0f;
		for (unsigned int k = 0; k < count; ++k) {
			sum += static_cast< float >(samples[i * channels + selected[k]]);
		}
		out[i] = sum * scale;
	}
}

} // namespace

InputMixer chooseInputMixer(unsigned int channels, InputSampleFormat format, std::uint64_t mask) {
	const bool isFloat = format == InputSampleFormat::Float32;
	// The mask is checked before the channel count, so any partial mask uses the listing mixer
	// whatever the width.
	if (mask != kAllChannels) {
		return isFloat ? &mixMasked< float > : &mixMasked< short >;
	}
	if (isFloat) {
		switch (channels) {
		case 1:
			return &mixFloatMono;
		case 2:
			return &mixFloatFixed< 2 >;
		case 3:
			return &mixFloatFixed< 3 >;
		case 4:
			return &mixFloatFixed< 4 >;
		case 5:
			return &mixFloatFixed< 5 >;
		case 6:
			return &mixFloatFixed< 6 >;
		case 7:
			return &mixFloatFixed< 7 >;
		case 8:
			return &mixFloatFixed< 8 >;
		default:
			return &mixFloatAny;
		}
	}
	switch (channels) {
	case 1:
		return &mixShortMono;
	case 2:
		return &mixShortFixed< 2 >;
	case 3:
		return &mixShortFixed< 3 >;
	case 4:
		return &mixShortFixed< 4 >;
	case 5:
		return &mixShortFixed< 5 >;
	case 6:
		return &mixShortFixed< 6 >;
	case 7:
		return &mixShortFixed< 7 >;
	case 8:
		return &mixShortFixed< 8 >;
	default:
		return &mixShortAny;
	}
}

void copyInterleavedToFloat(float *out, const void *in, unsigned int frames, unsigned int channels,
                            InputSampleFormat format) {
	// out must hold frames x channels floats, because the channels stay interleaved here.
	const unsigned int count = frames * channels;
	if (format == InputSampleFormat::Float32) {
		std::memcpy(out, in, count * sizeof(float));
		return;
	}
	const short *samples = static_cast< const short * >(in);
	for (unsigned int i = 0; i < count; ++i) {
		out[i] = static_cast< float >(samples[i]) * (1.0f / 32768.0f);
	}
}

void convertToShorts(const float *in, short *out, unsigned int count) {
	for (unsigned int i = 0; i < count; ++i) {
		// Scaling by 32768 maps 1.0 to 32768, which clamps to 32767, while -1.0 maps exactly to
		// -32768.
		const float value = in[i] * 32768.0f;
		if (value > 32767.0f) {
			out[i] = 32767;
		} else if (value < -32768.0f) {
			out[i] = -32768;
		} else if (std::isnan(value)) {
			out[i] = 0;
		} else {
			// The cast truncates toward zero: 100.7 becomes 100 and -100.7 becomes -100.
			out[i] = static_cast< short >(value);
		}
	}
}
