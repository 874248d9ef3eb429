#ifndef DRENOT_PLATFORM_PERFORMANCECOUNTER_H_
#define DRENOT_PLATFORM_PERFORMANCECOUNTER_H_

#include <cstdint>

// The high-resolution performance counter, read from CLOCK_MONOTONIC: ticks are nanoseconds since an
// arbitrary fixed origin, so the frequency is 1e9 per second.

/// Ticks per second; false when the clock is unavailable.
bool QueryPerformanceFrequency(std::int64_t *frequency);

/// The current tick count; false when the clock cannot be read.
bool QueryPerformanceCounter(std::int64_t *count);

#endif
