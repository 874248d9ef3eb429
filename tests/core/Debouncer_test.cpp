/*
 * Tests Debouncer, which emits settled once per burst of notify calls, after the delay has passed
 * since the last notify. The first test supplies its own clock and advances time by hand with
 * poll. The second passes nullptr and relies on the debouncer's own timer and the real clock.
 */
#include "core/Debouncer.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

TEST(DebouncerTest, ABurstSettlesOnceTheDelayAfterItsLastNotification) {
	std::int64_t now = 0;
	Debouncer debouncer(200, [&now] { return now; });
	QSignalSpy settled(&debouncer, &Debouncer::settled);

	debouncer.poll();
	EXPECT_EQ(settled.count(), 0) << "nothing waits";
	debouncer.notify();
	now = 150;
	debouncer.notify();
	now = 300;
	debouncer.poll();
	EXPECT_EQ(settled.count(), 0) << "150 ms since the last notification";
	EXPECT_TRUE(debouncer.pending());
	// 349 is 199 ms after the last notify at 150, one short of the 200 ms delay; 350 reaches it
	// exactly.
	now = 349;
	debouncer.poll();
	EXPECT_EQ(settled.count(), 0);
	now = 350;
	debouncer.poll();
	EXPECT_EQ(settled.count(), 1);
	EXPECT_FALSE(debouncer.pending());
	now = 2000;
	debouncer.poll();
	EXPECT_EQ(settled.count(), 1) << "one signal per burst";
}

TEST(DebouncerTest, ItsTimerSettlesWithTheRealClock) {
	Debouncer debouncer(30, nullptr);
	QSignalSpy settled(&debouncer, &Debouncer::settled);
	debouncer.notify();
	QTest::qWait(10);
	debouncer.notify();
	EXPECT_EQ(settled.count(), 0);
	EXPECT_TRUE(settled.wait(1000));
	QTest::qWait(80);
	EXPECT_EQ(settled.count(), 1);
}

} // namespace
