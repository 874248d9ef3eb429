/*
 * Records the Windows hardening calls in process-wide atomics instead of applying them, so
 * ProcessPolicyRecorder can read back what was requested. Only flushDenormalsToZero changes real
 * state, and only on SSE or x86-64 builds.
 */
#include "platform/ProcessPolicy.h"

#include <atomic>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define DRENOT_HAVE_MXCSR 1
#endif

namespace {
// Windows starts a process with callback exceptions swallowed.
constexpr std::uint32_t kInitialExceptionPolicy = PROCESS_CALLBACK_FILTER_ENABLED;

std::atomic< bool > g_heapTermination{false};
// Starts at the initial policy, and clear() returns it to that value rather than to zero.
std::atomic< std::uint32_t > g_exceptionPolicy{kInitialExceptionPolicy};
} // namespace

bool HeapSetInformation() {
	g_heapTermination = true;
	return true;
}

bool GetProcessUserModeExceptionPolicy(std::uint32_t *flags) {
	if (!flags) {
		return false;
	}
	*flags = g_exceptionPolicy.load();
	return true;
}

// Stores the flags as given; every value is accepted.
bool SetProcessUserModeExceptionPolicy(std::uint32_t flags) {
	g_exceptionPolicy = flags;
	return true;
}

// MXCSR belongs to the calling thread, so each thread that needs flushing must call this itself.
// On other targets it does nothing.
void flushDenormalsToZero() {
#ifdef DRENOT_HAVE_MXCSR
	// Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
	_mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
}

namespace ProcessPolicyRecorder {

bool heapTerminationEnabled() {
	return g_heapTermination.load();
}

std::uint32_t exceptionPolicy() {
	return g_exceptionPolicy.load();
}

void clear() {
	g_heapTermination = false;
	g_exceptionPolicy = kInitialExceptionPolicy;
}

} // namespace ProcessPolicyRecorder
