// A deliberate data race, built only in the ThreadSanitizer set: a plain int written by a QThread
// and by the main thread without any synchronisation. scripts/tsan requires the sanitizer to
// report it (with this file in the report); if it does not, the suppressions or the build hide
// races in our own code and the whole run fails.

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Written by both threads; volatile only keeps the compiler from folding the writes away.
volatile int g_racedValue = 0;

class RacingThread : public QThread {
protected:
	void run() override {
		for (int i = 0; i < 1000; ++i) {
			g_racedValue = g_racedValue + 1;
		}
	}
};

TEST(RaceCanary, APlainIntWrittenByAQThreadAndTheMainThreadIsReported) {
	RacingThread thread;
	thread.start();
	for (int i = 0; i < 1000; ++i) {
		g_racedValue = g_racedValue + 1;
	}
	ASSERT_TRUE(thread.wait(10000));
	EXPECT_GT(g_racedValue, 0);
}

} // namespace
