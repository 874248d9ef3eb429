#ifndef DRENOT_NET_CONNECTIONTIMESCALE_H_
#define DRENOT_NET_CONNECTIONTIMESCALE_H_

#include <cstdint>

/// The factor by which a connection's long timers (ping interval, connection timeout, the UDP
/// failure and resynchronisation delays) are multiplied. Always 1, except in development builds,
/// where DRENOT_TEST_TIME_SCALE (a number above 0 and at most 1) shortens them for tests.
double connectionTimeScale();

/// A duration multiplied by the factor, never below 1 unless it was 0 or less.
std::int64_t scaledDuration(std::int64_t duration, double factor);

#endif
