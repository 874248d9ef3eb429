#ifndef DRENOT_BENCH_SUPPORT_THREADCPUCLOCK_H_
#define DRENOT_BENCH_SUPPORT_THREADCPUCLOCK_H_

#include <chrono>
#include <cstdint>

#include <time.h>

/// A std::chrono clock of the calling thread's CPU time: what a round costs its own thread, without
/// the time the thread waited while other work on a busy machine ran.
struct ThreadCpuClock {
	using duration = std::chrono::nanoseconds;
	using rep = duration::rep;
	using period = duration::period;
	using time_point = std::chrono::time_point< ThreadCpuClock >;
	static constexpr bool is_steady = true;

	static time_point now() noexcept {
		timespec now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return time_point(duration(static_cast< std::int64_t >(now.tv_sec) * 1000000000 + now.tv_nsec));
	}
};

#endif
