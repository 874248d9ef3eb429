#ifndef DRENOT_PLATFORM_PROCESSPOLICY_H_
#define DRENOT_PLATFORM_PROCESSPOLICY_H_

#include <cstdint>

// Process hardening calls of Windows. The heap and callback-exception policies have no counterpart
// here (the allocator already aborts on detected corruption, and signals are never swallowed); the
// calls keep their shape, succeed and are recorded. Flushing denormals is real.

/// Enables termination when the heap is found corrupted.
bool HeapSetInformation();

constexpr std::uint32_t PROCESS_CALLBACK_FILTER_ENABLED = 0x1;

bool GetProcessUserModeExceptionPolicy(std::uint32_t *flags);
bool SetProcessUserModeExceptionPolicy(std::uint32_t flags);

/// Makes the floating-point unit of the calling thread flush denormal results and inputs to zero.
void flushDenormalsToZero();

/// What was recorded.
namespace ProcessPolicyRecorder {
bool heapTerminationEnabled();
std::uint32_t exceptionPolicy();
void clear();
} // namespace ProcessPolicyRecorder

#endif
