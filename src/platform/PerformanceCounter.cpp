/*
 * Emulates the Windows performance counter with CLOCK_MONOTONIC, at a fixed frequency of one tick
 * per nanosecond.
 */
#include "platform/PerformanceCounter.h"

#include <ctime>

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
}

bool QueryPerformanceFrequency(std::int64_t *frequency) {
	timespec resolution{};
	if (!frequency || clock_getres(CLOCK_MONOTONIC, &resolution) != 0) {
		return false;
	}
	*frequency = kNanosecondsPerSecond;
	return true;
}

// Seconds and nanoseconds fold into one count, so 3 s and 500 ns give 3000000500.
bool QueryPerformanceCounter(std::int64_t *count) {
	timespec now{};
	if (!count || clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
		return false;
	}
	*count = static_cast< std::int64_t >(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
	return true;
}
