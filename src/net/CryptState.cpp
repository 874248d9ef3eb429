#include "net/CryptState.h"

#include <chrono>

CryptState::CryptState() : lastGoodTime(now()), lastRequestTime(now()) {}

std::int64_t CryptState::now() {
	// The steady clock is CLOCK_MONOTONIC, the clock of the program's other monotonic time stamps.
	return std::chrono::duration_cast< std::chrono::microseconds >(std::chrono::steady_clock::now().time_since_epoch())
	    .count();
}
