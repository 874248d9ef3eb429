/*
 * Accumulates round-trip samples one at a time, keeping the variance current without storing the
 * samples.
 */
#ifndef DRENOT_NET_PINGSTATISTICS_H_
#define DRENOT_NET_PINGSTATISTICS_H_

#include <cstdint>

/// Running count, sum and population variance of round-trip times in milliseconds.
struct PingStatistics {
	std::uint64_t count = 0;
	double sum = 0.0;
	double variance = 0.0;

	void add(double value) {
		++count;
		sum += value;
		if (count >= 2) {
			const double n = static_cast< double >(count);
			const double mean = sum / n;
			// Uses the new mean: samples 2 and 4 give mean 3 and variance 0.5 × 0 + 1/1 = 1; one
			// sample leaves it 0.
			variance = (n - 1.0) / n * variance + (value - mean) * (value - mean) / (n - 1.0);
		}
	}
	double mean() const { return count ? sum / static_cast< double >(count) : 0.0; }
	void reset() { *this = PingStatistics(); }
};

#endif
