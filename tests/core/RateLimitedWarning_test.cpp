#include "core/RateLimitedWarning.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RateLimitedWarning, AdmitsOncePerIntervalAndCountsWhatItLeftOut) {
	struct Step {
		std::uint64_t now;
		bool admitted;
		std::uint64_t leftOut;
	};
	// Interval 1 s: a flood in the first second, a quiet spell, a late one, and a clock that
	// went backwards (never a reason to hold a warning back for good).
	const std::vector< Step > steps = {
	    {5000000, true, 0},  {5000001, false, 0}, {5500000, false, 0}, {5999999, false, 0}, {6000000, true, 3},
	    {6000100, false, 0}, {9000000, true, 1},  {2000000, true, 0},  {2000500, false, 0}, {3000500, true, 1},
	};
	RateLimitedWarning limit;
	for (const Step &step : steps) {
		SCOPED_TRACE(step.now);
		std::uint64_t leftOut = 99;
		EXPECT_EQ(limit.admit(step.now, leftOut), step.admitted);
		if (step.admitted) {
			EXPECT_EQ(leftOut, step.leftOut);
		}
	}
}

TEST(RateLimitedWarning, KindsAreIndependent) {
	RateLimitedWarning opus;
	RateLimitedWarning sessions;
	std::uint64_t leftOut = 0;
	EXPECT_TRUE(opus.admit(1000, leftOut));
	EXPECT_FALSE(opus.admit(2000, leftOut));
	EXPECT_TRUE(sessions.admit(2000, leftOut));
}

TEST(RateLimitedWarning, TheLineNamesTheCountLeftOut) {
	EXPECT_EQ(RateLimitedWarning::line(QStringLiteral("Bad packet"), 0), QStringLiteral("Bad packet"));
	EXPECT_EQ(RateLimitedWarning::line(QStringLiteral("Bad packet"), 9999),
	          QStringLiteral("Bad packet (9999 more like it left out)"));
}

} // namespace
