/*
 * Checks the conversions between settings enumerations and their text spellings, using one shared
 * table that lists each enumeration's spellings in number order. Each table entry wraps
 * enumToString and enumFromString for one enum type as functions over int, so every test can loop
 * over all enumerations the same way. The tests cover the round trip, the error for numbers
 * outside the table, the refusal of any inexact spelling, and the exception types raised.
 */
#include "settings/SettingsEnums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

namespace {

/// One enumeration: its spellings in number order (from the settings file's enumeration table)
/// and the two conversions.
struct EnumCase {
	const char *name;
	// Index i holds the spelling expected for number i, and the size is taken as the count of
	// valid numbers, so a missing or extra spelling fails the tests.
	std::vector< const char * > spellings;
	std::function< std::string(int) > toSpelling;
	std::function< int(const std::string &) > fromSpelling;
};

// The lambdas capture nothing and only cast between int and Enum, which lets enumerations of
// different types share one vector.
template < typename Enum > EnumCase enumCase(const char *name, std::vector< const char * > spellings) {
	return EnumCase{name, std::move(spellings),
	                [](int number) { return std::string(enumToString(static_cast< Enum >(number))); },
	                [](const std::string &text) { return static_cast< int >(enumFromString< Enum >(text)); }};
}

const std::vector< EnumCase > &enumCases() {
	// Built once on first call and shared by every test; each brace list is in number order, so
	// for example AudioTransmit 2 must spell PTT.
	static const std::vector< EnumCase > cases = {
	    enumCase< Settings::AudioTransmit >("AudioTransmit", {"Continuous", "VAD", "PTT"}),
	    enumCase< Settings::VadMode >("VadMode", {"Amplitude", "SignalToNoise"}),
	    enumCase< Settings::NoiseCancelMode >("NoiseCancelMode", {"Off", "Speex", "RNN", "Speex&RNN"}),
	    enumCase< EchoCancelMode >("EchoCancelMode",
	                               {"Disabled", "Speex_MixedChannel", "Speex_Multichannel", "Apple_AEC"}),
	    enumCase< Settings::IdleAction >("IdleAction", {"Nothing", "Deafen", "Mute"}),
	    enumCase< Settings::ProxyType >("ProxyType", {"None", "Http", "Socks5"}),
	    enumCase< Settings::ChannelExpansionMode >("ChannelExpansionMode",
	                                               {"NoChannels", "ChannelsWithUsers", "AllChannels"}),
	    enumCase< Settings::ChannelDragMode >("ChannelDragMode", {"Ask", "DoNothing", "Move"}),
	    enumCase< Settings::AlwaysOnTop >("AlwaysOnTop", {"Never", "Always", "InMinimal", "InNormal"}),
	    enumCase< Settings::QuitBehavior >(
	        "QuitBehavior", {"AlwaysAsk", "AskWhenConnected", "AlwaysMinimize", "MinimizeWhenConnected", "AlwaysQuit"}),
	    enumCase< Settings::WindowLayout >("WindowLayout", {"Classic", "Stacked", "Hybrid", "Custom"}),
	    enumCase< Settings::ServerFilterMode >("ServerFilterMode", {"ShowPopulated", "ShowReachable", "ShowAll"}),
	    enumCase< Settings::RecordingMode >("RecordingMode", {"Mixdown", "Multichannel"}),
	    enumCase< Search::SearchActions::UserAction >("UserAction", {"None", "Join"}),
	    enumCase< Search::SearchActions::ChannelAction >("ChannelAction", {"None", "Join"}),
	    enumCase< OverlaySettings::ShowMode >("ShowMode", {"Talking", "Active", "HomeChannel", "LinkedChannels"}),
	    enumCase< OverlaySettings::SortMode >("SortMode", {"Alphabetical", "LastStateChange"}),
	    enumCase< OverlaySettings::ExclusionMode >("ExclusionMode", {"LauncherFilter", "Whitelist", "Blacklist"}),
	};
	return cases;
}

// Returns the what() text of any std::exception the action throws, or "no error" if it returns
// normally, so a failed comparison prints the actual message.
std::string errorOf(const std::function< void() > &action) {
	try {
		action();
	} catch (const std::exception &error) {
		return error.what();
	}
	return "no error";
}

} // namespace

TEST(SettingsEnumsTest, EverySpellingConvertsBothWays) {
	for (const EnumCase &c : enumCases()) {
		for (int number = 0; number < static_cast< int >(c.spellings.size()); ++number) {
			EXPECT_EQ(c.toSpelling(number), c.spellings[number]) << c.name << " " << number;
			EXPECT_EQ(c.fromSpelling(c.spellings[number]), number) << c.name << " " << c.spellings[number];
			// Round trip starting from the number, independent of the table's spellings.
			EXPECT_EQ(c.fromSpelling(c.toSpelling(number)), number) << c.name;
		}
	}
}

TEST(SettingsEnumsTest, NumbersOutsideTheEnumerationAreUnreachable) {
	for (const EnumCase &c : enumCases()) {
		// The first number past the last spelling, for example 3 for AudioTransmit.
		const int past = static_cast< int >(c.spellings.size());
		EXPECT_EQ(errorOf([&] { c.toSpelling(past); }), "This code part should be unreachable") << c.name;
		EXPECT_EQ(errorOf([&] { c.toSpelling(-1); }), "This code part should be unreachable") << c.name;
	}
	// QuitBehavior has five spellings, so 5 is just past the end; the unreachable error is a
	// std::logic_error.
	EXPECT_THROW(enumToString(static_cast< Settings::QuitBehavior >(5)), std::logic_error);
}

TEST(SettingsEnumsTest, OnlyTheExactSpellingIsAccepted) {
	const std::string message = "Unable to convert given string to enum type";
	for (const EnumCase &c : enumCases()) {
		for (const char *spelling : c.spellings) {
			const std::string exact(spelling);
			std::string lower = exact;
			std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
			std::string upper = exact;
			std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
			for (const std::string &wrong :
			     {exact + " ", " " + exact, exact.substr(0, exact.size() - 1), lower, upper, exact + exact}) {
				if (wrong == exact) {
					continue; // a spelling that has no letters to change
				}
				EXPECT_EQ(errorOf([&] { c.fromSpelling(wrong); }), message) << c.name << " '" << wrong << "'";
			}
		}
		EXPECT_EQ(errorOf([&] { c.fromSpelling(""); }), message) << c.name;
		// A digit string is refused as well, so a number's decimal text is never accepted in place
		// of its spelling.
		EXPECT_EQ(errorOf([&] { c.fromSpelling("0"); }), message) << c.name;
	}
}

TEST(SettingsEnumsTest, TheErrorIsAStandardRuntimeError) {
	try {
		enumFromString< Settings::AudioTransmit >("PushToTalk");
		FAIL() << "no error raised";
	} catch (const std::runtime_error &error) {
		EXPECT_STREQ(error.what(), "Unable to convert given string to enum type");
		// Shows that the object caught as a std::runtime_error is an UnknownEnumSpelling.
		EXPECT_NE(dynamic_cast< const UnknownEnumSpelling * >(&error), nullptr);
	}
}

TEST(SettingsEnumsTest, SpellingExamples) {
	// Spellings need not match enumerator names: "PTT" is PushToTalk and "Speex&RNN" is Both.
	EXPECT_EQ(enumFromString< Settings::AudioTransmit >("PTT"), Settings::AudioTransmit::PushToTalk);
	EXPECT_EQ(enumFromString< Settings::NoiseCancelMode >("Speex&RNN"), Settings::NoiseCancelMode::Both);
	EXPECT_EQ(quitBehaviorFromString("AlwaysQuit"), Settings::QuitBehavior::AlwaysQuit);
	EXPECT_EQ(quitBehaviorFromString("MinimizeWhenConnected"), Settings::QuitBehavior::MinimizeWhenConnected);
	EXPECT_THROW(quitBehaviorFromString("alwaysquit"), UnknownEnumSpelling);
	EXPECT_STREQ(enumToString(EchoCancelMode::AppleAec), "Apple_AEC");
	EXPECT_EQ(enumFromString< OverlaySettings::ExclusionMode >("Whitelist"), OverlaySettings::ExclusionMode::Whitelist);
	EXPECT_THROW(enumFromString< OverlaySettings::SortMode >("alphabetical"), UnknownEnumSpelling);
}
