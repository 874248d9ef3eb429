/*
 * Table-driven checks of the capture conversions: down-mixing to mono, float-to-short conversion,
 * keeping interleaved channels as floats, and resampling to 480-sample frames at 48 kHz.
 * `chooseInputMixer` is given the channel count, sample format and channel mask, and the returned
 * function does the mixing. The resampler test feeds 10 ms device blocks and counts the frames it
 * gets back.
 */
#include "audio/FrameResampler.h"
#include "audio/InputDownMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// All 64 mask bits set, which selects every channel.
constexpr std::uint64_t kAll = ~std::uint64_t(0);

struct MixCase {
	const char *name;
	InputSampleFormat format;
	unsigned int channels;
	std::uint64_t mask;
	/// One sample frame per entry of expected, channels samples each (16-bit values are given
	/// as integers).
	std::vector< float > input;
	std::vector< float > expected;
};

class DownMixTable : public ::testing::TestWithParam< MixCase > {};

// For each frame, the result is the mean of the channels the mask selects, scaled to ±1 for 16-bit
// input.
TEST_P(DownMixTable, AveragesTheSelectedChannels) {
	const MixCase &c = GetParam();
	const unsigned int frames = static_cast< unsigned int >(c.expected.size());
	// Pre-filling with 99 makes any frame the mixer does not write fail the comparison.
	std::vector< float > out(frames, 99.0f);
	// Each entry is converted to `short`. For Int16 cases the table holds integer sample values,
	// so nothing is lost.
	std::vector< short > shorts(c.input.begin(), c.input.end());
	const void *in = c.format == InputSampleFormat::Float32 ? static_cast< const void * >(c.input.data())
	                                                        : static_cast< const void * >(shorts.data());
	chooseInputMixer(c.channels, c.format, c.mask)(out.data(), in, frames, c.channels, c.mask);
	for (unsigned int i = 0; i < frames; ++i) {
		EXPECT_NEAR(out[i], c.expected[i], 1e-6) << "frame " << i;
	}
}

// ShortStereo: (32767 + −32768) / 2 = −0.5, and −0.5 / 32768 = −1/65536. ShortMasked: channels 0
// and 2 give (16384 + 0) / 2 / 32768 = 0.25, then (−16384 − 16384) / 2 / 32768 = −0.5. FloatTen:
// five ones over ten channels give 0.5. FloatMaskWraps: channels 0 and 64 share bit 0, so the
// result is (0.2 + 0.6) / 2 = 0.4.
INSTANTIATE_TEST_SUITE_P(
    Mixers, DownMixTable,
    ::testing::Values(
        MixCase{"FloatMono", InputSampleFormat::Float32, 1, kAll, {0.5f, -1.0f}, {0.5f, -1.0f}},
        MixCase{"FloatStereo", InputSampleFormat::Float32, 2, kAll, {0.5f, -0.5f, 1.0f, 0.5f}, {0.0f, 0.75f}},
        MixCase{"FloatEight", InputSampleFormat::Float32, 8, kAll, {1, 1, 1, 1, 0, 0, 0, 0}, {0.5f}},
        MixCase{"FloatTen", InputSampleFormat::Float32, 10, kAll, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0.5f}},
        MixCase{"ShortMono", InputSampleFormat::Int16, 1, kAll, {16384, -32768}, {0.5f, -1.0f}},
        MixCase{
            "ShortStereo", InputSampleFormat::Int16, 2, kAll, {32767, -32768, 16384, 16384}, {-1.0f / 65536.0f, 0.5f}},
        MixCase{
            "ShortNine", InputSampleFormat::Int16, 9, kAll, {9 * 1024, 0, 0, 0, 0, 0, 0, 0, 0}, {1024.0f / 32768.0f}},
        // Mask 0b101 on a four-channel 16-bit device: channels 0 and 2.
        MixCase{"ShortMasked",
                InputSampleFormat::Int16,
                4,
                0b101,
                {16384, 30000, 0, -30000, -16384, 1, -16384, 1},
                {0.25f, -0.5f}},
        MixCase{"FloatMaskedOne", InputSampleFormat::Float32, 3, 0b010, {0.1f, 0.7f, 0.3f}, {0.7f}},
        // Channel 64 takes the bit of channel 0.
        MixCase{"FloatMaskWraps",
                InputSampleFormat::Float32,
                66,
                0b1,
                [] {
	                std::vector< float > v(66, 0.0f);
	                v[0] = 0.2f;
	                v[64] = 0.6f;
	                return v;
                }(),
                {0.4f}},
        // A mask that selects none of the device's channels gives silence.
        MixCase{"MaskSelectsNothing", InputSampleFormat::Float32, 2, std::uint64_t(1) << 5, {0.9f, 0.9f}, {0.0f}}),
    [](const ::testing::TestParamInfo< MixCase > &info) { return std::string(info.param.name); });

// Values are scaled by 32768 and clamped: 1.0 becomes 32767, because 32768 does not fit. 1.5/32768
// scales to 1.5 and truncates to 1, −1.5 truncates to −1, and NaN becomes 0.
TEST(ConvertToShorts, ScalesClampsAndTruncatesTowardZero) {
	const float in[] = {
	    1.0f, -1.0f, 2.0f, -2.0f, 0.5f, 1.5f / 32768.0f, -1.5f / 32768.0f, std::numeric_limits< float >::quiet_NaN()};
	short out[8];
	convertToShorts(in, out, 8);
	const short expected[] = {32767, -32768, 32767, -32768, 16384, 1, -1, 0};
	for (int i = 0; i < 8; ++i) {
		EXPECT_EQ(out[i], expected[i]) << "value " << i;
	}
}

TEST(CopyInterleavedToFloat, KeepsEveryChannel) {
	const short in[] = {16384, -16384, 32767, -32768};
	float out[4];
	// Two frames of two channels are divided by 32768 without mixing, so −16384 stays in slot 1
	// and becomes −0.5.
	copyInterleavedToFloat(out, in, 2, 2, InputSampleFormat::Int16);
	EXPECT_FLOAT_EQ(out[0], 0.5f);
	EXPECT_FLOAT_EQ(out[1], -0.5f);
	EXPECT_FLOAT_EQ(out[3], -1.0f);
}

struct RateCase {
	unsigned int rate;
	unsigned int channels;
};

class ResamplerRates : public ::testing::TestWithParam< RateCase > {};

/// Ten seconds of a 1 kHz tone in 10 ms device blocks (as the capture side cuts them): exactly
/// 1000 frames of 480 come out, give or take the resampler's start-up delay, and the tone keeps
/// its pitch, so the stream neither drifts nor changes speed.
TEST_P(ResamplerRates, YieldsWholeFramesWithoutDrift) {
	const RateCase c = GetParam();
	// 10 ms of device samples; the integer division truncates. For example, 44100 Hz gives 441,
	// and 11025 Hz gives 110.25, which becomes 110.
	const unsigned int block = c.rate * 480 / 48000;
	FrameResampler resampler(c.channels, c.rate, block);
	std::vector< float > input(static_cast< std::size_t >(block) * c.channels);
	std::vector< float > output;
	const double seconds = 10.0;
	const std::size_t totalIn = static_cast< std::size_t >(seconds * c.rate);
	std::size_t produced = 0;
	std::size_t position = 0;
	// Only whole blocks are fed. At 11025 Hz that is 1002 blocks, or 110220 samples, which is
	// expected to yield 110220 × 48000 / 11025 / 480 ≈ 999.7 frames.
	while (position + block <= totalIn) {
		for (unsigned int i = 0; i < block; ++i) {
			const float value = static_cast< float >(0.5 * std::sin(2.0 * M_PI * 1000.0 * (position + i) / c.rate));
			for (unsigned int ch = 0; ch < c.channels; ++ch) {
				input[i * c.channels + ch] = value;
			}
		}
		position += block;
		resampler.process(input.data(), block, [&](const float *frame) {
			++produced;
			for (unsigned int i = 0; i < 480; ++i) {
				// Only channel 0 of each interleaved output frame is kept for the pitch check.
				output.push_back(frame[i * c.channels]);
			}
		});
	}
	const double expectedFrames = static_cast< double >(position) * 48000.0 / c.rate / 480.0;
	// A tolerance of 1.5 frames allows for the resampler's start-up delay while still catching
	// drift.
	EXPECT_NEAR(static_cast< double >(produced), expectedFrames, 1.5);

	// Rising zero crossings of the second half: 1000 per second at 48 kHz.
	const std::size_t from = output.size() / 2;
	int crossings = 0;
	for (std::size_t i = from + 1; i < output.size(); ++i) {
		if (output[i - 1] < 0.0f && output[i] >= 0.0f) {
			++crossings;
		}
	}
	const double perSecond = crossings / (static_cast< double >(output.size() - from) / 48000.0);
	EXPECT_NEAR(perSecond, 1000.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{44100, 1}, RateCase{22050, 1}, RateCase{11025, 1},
                                           RateCase{32000, 1}, RateCase{96000, 1}, RateCase{22050, 2}),
                         [](const ::testing::TestParamInfo< RateCase > &info) {
	                         return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.channels) + "ch";
                         });

} // namespace
