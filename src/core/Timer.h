#ifndef DRENOT_CORE_TIMER_H_
#define DRENOT_CORE_TIMER_H_

#include <cstdint>

/// The functions through which the monotonic clock reads the performance counter.
struct PerformanceCounterSource {
	bool (*frequency)(std::int64_t *ticksPerSecond);
	bool (*counter)(std::int64_t *ticks);
};

/// Microseconds since an arbitrary fixed origin, never decreasing during a run; 0 when the clock is
/// unavailable. Callable from any thread.
std::uint64_t monotonicMicroseconds();

/// The same reading taken from the given counter functions.
std::uint64_t monotonicMicroseconds(const PerformanceCounterSource &source);

#endif
