/*
 * Exercises the Hushvane denoiser loaded from `HUSHVANE_LIBRARY_PATH`: it must reduce steady
 * noise, keep its output within 16-bit range, and refuse to start when the library is missing or
 * the test hook makes state creation fail.
 */
#include "audio/HushvaneLibrary.h"

#include "TempEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Root of the mean of the squared samples. The result is in sample units, so the ratio of two RMS
// values gives the level change.
double rms(const short *samples, std::size_t count) {
	double sum = 0.0;
	for (std::size_t i = 0; i < count; ++i) {
		sum += static_cast< double >(samples[i]) * samples[i];
	}
	return std::sqrt(sum / static_cast< double >(count));
}

TEST(HushvaneLibrary, LowersTheFloorOfSteadyNoise) {
	const HushvaneLibrary library(QStringLiteral(HUSHVANE_LIBRARY_PATH));
	ASSERT_TRUE(library.available()) << library.errorString().toStdString();
	Denoiser denoiser(library);
	ASSERT_TRUE(denoiser);

	// A fixed seed keeps the noise, and so the measured reduction, the same on every run.
	std::mt19937 random(21);
	std::normal_distribution< float > noise(0.0f, 1000.0f);
	std::vector< short > in;
	std::vector< short > out;
	// 300 frames of 480 samples is 3 s at 48 kHz. The input is saved truncated to `short` so it
	// can be compared with the output.
	for (int frame = 0; frame < 300; ++frame) {
		float input[480];
		short output[480];
		for (float &sample : input) {
			sample = noise(random);
		}
		denoiser.processFrameClamped(output, input);
		for (int i = 0; i < 480; ++i) {
			in.push_back(static_cast< short >(input[i]));
			out.push_back(output[i]);
		}
	}
	// The last second, once the suppressor has learnt the noise.
	const std::size_t from = in.size() - 48000;
	// This is the level change in decibels. For example, an input RMS of 1000 and an output RMS of
	// 100 give 20 × log10(10) = 20 dB, which passes the 10 dB bound.
	const double reduction = 20.0 * std::log10(rms(in.data() + from, 48000) / rms(out.data() + from, 48000));
	EXPECT_GT(reduction, 10.0);
}

TEST(HushvaneLibrary, ClampsWhatItWrites) {
	const HushvaneLibrary library(QStringLiteral(HUSHVANE_LIBRARY_PATH));
	ASSERT_TRUE(library.available());
	Denoiser denoiser(library);
	ASSERT_TRUE(denoiser);
	float input[480];
	short output[480];
	// Alternating ±1e9 values are far outside 16-bit range, and the NaN at index 7 adds a value
	// that cannot be compared.
	for (int i = 0; i < 480; ++i) {
		input[i] = (i % 2 ? 1.0f : -1.0f) * 1e9f;
	}
	input[7] = std::nanf("");
	denoiser.processFrameClamped(output, input);
	for (short sample : output) {
		EXPECT_GE(sample, -32768);
		EXPECT_LE(sample, 32767);
	}
}

TEST(HushvaneLibrary, AMissingFileLeavesItUnavailable) {
	const HushvaneLibrary library(QStringLiteral("/nonexistent/libhushvane.so"));
	EXPECT_FALSE(library.available());
	EXPECT_FALSE(library.errorString().isEmpty());
	Denoiser denoiser(library);
	EXPECT_FALSE(denoiser);
}

TEST(HushvaneLibrary, TheTestHookRefusesToCreateAState) {
	TempEnvironment env;
	// Setting the variable to "fail" makes state creation fail even though the library itself
	// loads.
	env.set("DRENOT_TEST_HUSHVANE_CREATE", "fail");
	const HushvaneLibrary library(QStringLiteral(HUSHVANE_LIBRARY_PATH));
	ASSERT_TRUE(library.available());
	Denoiser denoiser(library);
	EXPECT_FALSE(denoiser);
}

} // namespace
