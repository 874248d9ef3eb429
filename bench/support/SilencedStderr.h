#ifndef DRENOT_BENCH_SUPPORT_SILENCEDSTDERR_H_
#define DRENOT_BENCH_SUPPORT_SILENCEDSTDERR_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

/// Sends what is written to the standard error stream to /dev/null while it lives. Some libraries
/// print a notice on every set-up call, which would drown a benchmark's figures.
class SilencedStderr {
public:
	SilencedStderr() : m_saved(dup(STDERR_FILENO)) {
		std::fflush(stderr);
		const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
		if (null >= 0) {
			dup2(null, STDERR_FILENO);
			close(null);
		}
	}
	~SilencedStderr() {
		std::fflush(stderr);
		if (m_saved >= 0) {
			dup2(m_saved, STDERR_FILENO);
			close(m_saved);
		}
	}
	SilencedStderr(const SilencedStderr &) = delete;
	SilencedStderr &operator=(const SilencedStderr &) = delete;

private:
	int m_saved;
};

#endif
