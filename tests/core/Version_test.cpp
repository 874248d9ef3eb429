/*
 * Exercises the version helpers: versionFromString turns an exact "major.minor.patch" or
 * "major.minor.patch.build" text into a 64-bit value with major in bits 48–63, minor in 32–47 and
 * patch in 16–31, and versionToString prints such a value back. parseVersionNumbers splits a text
 * into three 16-bit numbers, and versionRegEx finds version texts inside longer strings. Most
 * checks are gtest value-parameterised tables, and each case type has a PrintTo overload so a
 * failure names its input. The packed layout lets plain integer comparison order versions.
 */
#include "core/Version.h"
#include "core/VersionRegEx.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One parse case: the input text and its expected packed value, where 0 means the text is
// rejected; "0.0.1" puts 1 in bits 16–31, giving 0x10000.
struct ParseCase {
	const char *text;
	std::uint64_t expected;
};

// gtest calls this overload to show a failing parameter, so the report quotes the text instead of
// dumping raw struct bytes.
void PrintTo(const ParseCase &c, std::ostream *os) {
	*os << '"' << c.text << '"';
}

class VersionFromStringTest : public ::testing::TestWithParam< ParseCase > {};

TEST_P(VersionFromStringTest, ParsesWholeText) {
	EXPECT_EQ(versionFromString(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionFromStringTest,
    ::testing::Values(ParseCase{"1.5.3", 0x0001000500030000ULL}, ParseCase{"1.5.3.17", 0x0001000500030000ULL},
                      ParseCase{"0.0.1", 0x0000000000010000ULL}, ParseCase{"65535.65535.65535", 0xFFFFFFFFFFFF0000ULL},
                      // Each component keeps its low 16 bits; beyond 32-bit range it counts as 0.
                      ParseCase{"70000.0.0", 4464ULL << 48}, ParseCase{"1.99999999999.3", 0x0001000000030000ULL},
                      // Partial or decorated texts do not parse.
                      ParseCase{"1.5", 0}, ParseCase{" 1.5.3", 0}, ParseCase{"1.5.3 ", 0}, ParseCase{"v1.5.3", 0},
                      ParseCase{"1.5.3.", 0}, ParseCase{"1.5.3.4.5", 0}, ParseCase{"1..3", 0}, ParseCase{"", 0},
                      ParseCase{"a.b.c", 0}));

// The outputs start at 7, 8 and 9, so a failed parse that wrote any of them would show; the
// successful call reads only the first three of four components.
TEST(ParseVersionNumbers, WritesNothingOnFailure) {
	std::uint16_t major = 7, minor = 8, patch = 9;
	EXPECT_FALSE(parseVersionNumbers(QStringLiteral("1.2"), major, minor, patch));
	EXPECT_EQ(major, 7);
	EXPECT_EQ(minor, 8);
	EXPECT_EQ(patch, 9);
	EXPECT_TRUE(parseVersionNumbers(QStringLiteral("4.5.6.7"), major, minor, patch));
	EXPECT_EQ(major, 4);
	EXPECT_EQ(minor, 5);
	EXPECT_EQ(patch, 6);
}

struct PrintCase {
	std::uint64_t version;
	const char *expected;
};

// Hex shows each 16-bit component as four digits, so the failing value can be read component by
// component.
void PrintTo(const PrintCase &c, std::ostream *os) {
	*os << std::hex << c.version;
}

class VersionToStringTest : public ::testing::TestWithParam< PrintCase > {};

TEST_P(VersionToStringTest, Prints) {
	EXPECT_EQ(versionToString(GetParam().version), QString::fromUtf8(GetParam().expected));
}

// Zero is reserved and prints as "Unknown Version" rather than "0.0.0".
INSTANTIATE_TEST_SUITE_P(Values, VersionToStringTest,
                         ::testing::Values(PrintCase{0, "Unknown Version"}, PrintCase{0x0001000500030000ULL, "1.5.3"},
                                           // The low 16 bits are not shown.
                                           PrintCase{0x000100050003FFFFULL, "1.5.3"},
                                           PrintCase{0x0000000000010000ULL, "0.0.1"},
                                           PrintCase{0xFFFFFFFFFFFF0000ULL, "65535.65535.65535"}));

// Only values with bits 0–15 clear survive, because printing drops them: 0x000100050003FFFF prints
// "1.5.3" and parses back to 0x0001000500030000.
TEST(Version, TextRoundTripKeepsValuesWithClearLowBits) {
	for (std::uint64_t version :
	     {0x0001000500030000ULL, 0x0001000400000000ULL, 0x0000000000010000ULL, 0xFFFF000100020000ULL}) {
		EXPECT_EQ(versionFromString(versionToString(version)), version);
	}
}

// "1.5.0" packs to 0x0001000500000000 and "1.4.287" to 0x00010004011F0000, so the higher minor
// wins over any patch.
TEST(Version, NumbersCompareAsVersions) {
	EXPECT_GT(versionFromString(QStringLiteral("1.5.0")), versionFromString(QStringLiteral("1.4.287")));
	EXPECT_LT(versionFromString(QStringLiteral("1.5.3")), versionFromString(QStringLiteral("2.0.0")));
}

struct PluginVersionCase {
	const char *text;
	const char *major;
	const char *minor;
	const char *patch;
};

void PrintTo(const PluginVersionCase &c, std::ostream *os) {
	*os << '"' << c.text << '"';
}

class VersionRegExTest : public ::testing::TestWithParam< PluginVersionCase > {};

// The adapter keeps the last match in a plugin's text.
TEST_P(VersionRegExTest, LastMatchGivesComponents) {
	// globalMatch yields every non-overlapping match from left to right; the loop keeps the last,
	// so in the fourth case "1.0" is passed over for "2.7.1".
	QRegularExpressionMatchIterator matches = versionRegEx().globalMatch(QString::fromUtf8(GetParam().text));
	QRegularExpressionMatch last;
	while (matches.hasNext()) {
		last = matches.next();
	}
	ASSERT_TRUE(last.hasMatch());
	// Groups 1 to 3 hold major, minor and patch; a missing patch, as in "v1.2", compares equal to
	// an empty string.
	EXPECT_EQ(last.captured(1), QString::fromUtf8(GetParam().major));
	EXPECT_EQ(last.captured(2), QString::fromUtf8(GetParam().minor));
	EXPECT_EQ(last.captured(3), QString::fromUtf8(GetParam().patch));
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionRegExTest,
                         ::testing::Values(PluginVersionCase{"Version 1.2.3", "1", "2", "3"},
                                           PluginVersionCase{"v1.2", "1", "2", ""},
                                           PluginVersionCase{"VERSION\t4.5.6", "4", "5", "6"},
                                           PluginVersionCase{"Game 1.0 plugin, version 2.7.1", "2", "7", "1"}));

} // namespace
