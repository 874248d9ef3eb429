/*
 * Tests monotonicMicroseconds with a fake performance counter and with the system clock.
 * FakeCounter keeps its settings in static members because PerformanceCounterSource takes plain
 * function pointers. Each parameterized case writes those statics, then read resets the read count
 * and converts. The cases cover the ticks-to-microseconds conversion, retries of failed counter
 * reads, and a zero answer when the frequency is unavailable or not positive.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A fake counter for one test at a time.
struct FakeCounter {
	static inline bool frequencyOk = true;
	static inline std::int64_t frequency = 1;
	static inline int failingReads = 0;
	static inline std::int64_t ticks = 0;
	static inline int reads = 0;

	static bool queryFrequency(std::int64_t *value) {
		*value = frequency;
		return frequencyOk;
	}
	static bool queryCounter(std::int64_t *value) {
		++reads;
		// The first failingReads calls fail; later calls succeed with ticks.
		if (reads <= failingReads) {
			return false;
		}
		*value = ticks;
		return true;
	}
	static std::uint64_t read() {
		// Reset per conversion, so expectedReads counts only this call.
		reads = 0;
		return monotonicMicroseconds(PerformanceCounterSource{&queryFrequency, &queryCounter});
	}
};

struct ClockCase {
	bool frequencyOk;
	std::int64_t frequency;
	int failingReads;
	std::int64_t ticks;
	std::uint64_t expectedMicroseconds;
	int expectedReads;
};

void PrintTo(const ClockCase &c, std::ostream *os) {
	*os << c.frequency << " Hz, " << c.failingReads << " failed reads, " << c.ticks << " ticks";
}

class MonotonicClockTest : public ::testing::TestWithParam< ClockCase > {};

TEST_P(MonotonicClockTest, ConvertsTicksOrAnswersZero) {
	const ClockCase &c = GetParam();
	FakeCounter::frequencyOk = c.frequencyOk;
	FakeCounter::frequency = c.frequency;
	FakeCounter::failingReads = c.failingReads;
	FakeCounter::ticks = c.ticks;
	EXPECT_EQ(FakeCounter::read(), c.expectedMicroseconds);
	EXPECT_EQ(FakeCounter::reads, c.expectedReads);
}

// For example, 123456789 ticks at 10 MHz is 12345678.9 us, truncated to 12345678.
INSTANTIATE_TEST_SUITE_P(Counters, MonotonicClockTest,
                         ::testing::Values(
                             // 10 MHz counter: 25 ticks are 2.5 us, truncated.
                             ClockCase{true, 10000000, 0, 25, 2, 1},
                             ClockCase{true, 10000000, 0, 123456789, 12345678, 1},
                             // Nanosecond counter.
                             ClockCase{true, 1000000000, 0, 5000999, 5000, 1},
                             // Three failed reads are retried, a fourth is not.
                             ClockCase{true, 1000000, 3, 42, 42, 4}, ClockCase{true, 1000000, 4, 42, 0, 4},
                             // No frequency, or a nonsensical one: no reading at all.
                             ClockCase{false, 1000000, 0, 42, 0, 0}, ClockCase{true, -5, 0, 42, 0, 0}));

// The real clock must give a nonzero reading that does not decrease over 1000 reads.
TEST(MonotonicClock, SystemClockIsAvailableAndNeverDecreases) {
	std::uint64_t previous = monotonicMicroseconds();
	EXPECT_GT(previous, 0u);
	for (int i = 0; i < 1000; ++i) {
		const std::uint64_t now = monotonicMicroseconds();
		ASSERT_GE(now, previous);
		previous = now;
	}
}

} // namespace
