#ifndef DRENOT_SETTINGS_SETTINGSENUMS_H_
#define DRENOT_SETTINGS_SETTINGSENUMS_H_

#include "settings/EchoCancelMode.h"
#include "settings/OverlaySettings.h"
#include "settings/SearchActions.h"
#include "settings/Settings.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

// The settings file stores every enumeration as a fixed English spelling, never as its number.
// The spellings below are part of the file format: exactly one spelling per value, matched
// byte for byte.

/// A spelling that names no value of the enumeration.
class UnknownEnumSpelling : public std::runtime_error {
public:
	UnknownEnumSpelling();
};

/// A field holding a number outside its enumeration; raised while building a document.
class UnreachableSettingsCode : public std::logic_error {
public:
	UnreachableSettingsCode();
};

/// Spellings of an enumeration, indexed by its number.
template < typename Enum > struct EnumSpellings;

#define DRENOT_ENUM_SPELLINGS(ENUM, ...)                                                                               \
	template <> struct EnumSpellings< ENUM > { static constexpr std::array spellings = {__VA_ARGS__}; };

DRENOT_ENUM_SPELLINGS(Settings::AudioTransmit, "Continuous", "VAD", "PTT")
DRENOT_ENUM_SPELLINGS(Settings::VadMode, "Amplitude", "SignalToNoise")
DRENOT_ENUM_SPELLINGS(Settings::NoiseCancelMode, "Off", "Speex", "RNN", "Speex&RNN")
DRENOT_ENUM_SPELLINGS(EchoCancelMode, "Disabled", "Speex_MixedChannel", "Speex_Multichannel", "Apple_AEC")
DRENOT_ENUM_SPELLINGS(Settings::IdleAction, "Nothing", "Deafen", "Mute")
DRENOT_ENUM_SPELLINGS(Settings::ProxyType, "None", "Http", "Socks5")
DRENOT_ENUM_SPELLINGS(Settings::ChannelExpansionMode, "NoChannels", "ChannelsWithUsers", "AllChannels")
DRENOT_ENUM_SPELLINGS(Settings::ChannelDragMode, "Ask", "DoNothing", "Move")
DRENOT_ENUM_SPELLINGS(Settings::AlwaysOnTop, "Never", "Always", "InMinimal", "InNormal")
DRENOT_ENUM_SPELLINGS(Settings::QuitBehavior, "AlwaysAsk", "AskWhenConnected", "AlwaysMinimize",
                      "MinimizeWhenConnected", "AlwaysQuit")
DRENOT_ENUM_SPELLINGS(Settings::WindowLayout, "Classic", "Stacked", "Hybrid", "Custom")
DRENOT_ENUM_SPELLINGS(Settings::ServerFilterMode, "ShowPopulated", "ShowReachable", "ShowAll")
DRENOT_ENUM_SPELLINGS(Settings::RecordingMode, "Mixdown", "Multichannel")
DRENOT_ENUM_SPELLINGS(Search::SearchActions::UserAction, "None", "Join")
DRENOT_ENUM_SPELLINGS(Search::SearchActions::ChannelAction, "None", "Join")
DRENOT_ENUM_SPELLINGS(OverlaySettings::ShowMode, "Talking", "Active", "HomeChannel", "LinkedChannels")
DRENOT_ENUM_SPELLINGS(OverlaySettings::SortMode, "Alphabetical", "LastStateChange")
DRENOT_ENUM_SPELLINGS(OverlaySettings::ExclusionMode, "LauncherFilter", "Whitelist", "Blacklist")

#undef DRENOT_ENUM_SPELLINGS

/// The spelling of a value; UnreachableSettingsCode for a number outside the enumeration.
template < typename Enum > const char *enumToString(Enum value) {
	const auto &spellings = EnumSpellings< Enum >::spellings;
	const auto number = static_cast< std::underlying_type_t< Enum > >(value);
	if (number < 0 || static_cast< std::size_t >(number) >= spellings.size()) {
		throw UnreachableSettingsCode();
	}
	return spellings[static_cast< std::size_t >(number)];
}

/// The value of a spelling, compared whole and case-sensitively; UnknownEnumSpelling otherwise.
template < typename Enum > Enum enumFromString(const std::string &spelling) {
	const auto &spellings = EnumSpellings< Enum >::spellings;
	for (std::size_t number = 0; number < spellings.size(); ++number) {
		if (spelling == spellings[number]) {
			return static_cast< Enum >(number);
		}
	}
	throw UnknownEnumSpelling();
}

Settings::QuitBehavior quitBehaviorFromString(const std::string &spelling);

#endif
