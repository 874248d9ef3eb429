#ifndef DRENOT_CORE_VERSION_H_
#define DRENOT_CORE_VERSION_H_

#include <QtCore/QString>

#include <cstdint>

// A software version as one number: major << 48 | minor << 32 | patch << 16, each 16 bits. 0 means
// unknown. Two versions compare correctly as plain unsigned integers.

/// The base version that the protocol, the User-Agent, the logs and the crash dump report.
constexpr const char *kReleaseVersion = "1.5.3";
/// The same base version as a number, and in the older 32-bit form (major << 16 | minor << 8 | patch).
constexpr std::uint64_t kOwnVersion = 1ULL << 48 | 5ULL << 32 | 3ULL << 16;
constexpr std::uint32_t kOwnVersionV1 = 1U << 16 | 5U << 8 | 3U;
/// The version carried by "palvor" links the program builds.
constexpr const char *kLinkVersion = "1.2.0";

/// Splits "a.b.c" or "a.b.c.d" (the whole text, the fourth number ignored) into its components, each
/// kept to its low 16 bits (a number beyond 32-bit range counts as 0). False, writing nothing, for any
/// other text.
bool parseVersionNumbers(const QString &text, std::uint16_t &major, std::uint16_t &minor, std::uint16_t &patch);

/// The version number of a text; 0 when it does not parse.
std::uint64_t versionFromString(const QString &text);

/// "major.minor.patch", or the translated "Unknown Version" for 0. The low 16 bits are not shown.
QString versionToString(std::uint64_t version);

#endif
