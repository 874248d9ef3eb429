/*
 * Turns a performance counter reading into microseconds using the counter's frequency; any failure
 * to read it gives 0.
 */
#include "core/Timer.h"

#include "platform/PerformanceCounter.h"

namespace {
// A counter read can fail transiently; a few attempts are made before giving up.
constexpr int kMaxCounterReads = 4;
} // namespace

std::uint64_t monotonicMicroseconds(const PerformanceCounterSource &source) {
	std::int64_t frequency = 0;
	if (!source.frequency(&frequency)) {
		return 0;
	}
	const double nanosecondsPerTick = 1e9 / static_cast< double >(frequency);
	// A negative frequency makes the ratio negative, and it is rejected here.
	if (!(nanosecondsPerTick > 0)) {
		return 0;
	}
	std::int64_t ticks = 0;
	bool read = false;
	// Makes up to four attempts and stops at the first one that succeeds.
	for (int attempt = 0; attempt < kMaxCounterReads && !read; ++attempt) {
		read = source.counter(&ticks);
	}
	if (!read) {
		return 0;
	}
	// For example, at 10,000,000 ticks per second a tick is 100 ns, so 25,000,000 ticks give
	// 2,500,000,000 ns, which is 2,500,000 µs.
	const auto nanoseconds = static_cast< std::int64_t >(static_cast< double >(ticks) * nanosecondsPerTick);
	return static_cast< std::uint64_t >(nanoseconds / 1000);
}

std::uint64_t monotonicMicroseconds() {
	return monotonicMicroseconds(PerformanceCounterSource{&QueryPerformanceFrequency, &QueryPerformanceCounter});
}
