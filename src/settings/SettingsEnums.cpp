/*
 * Gives the two settings errors their fixed messages and turns a stored quit-behavior spelling
 * back into its value.
 */
#include "settings/SettingsEnums.h"

UnknownEnumSpelling::UnknownEnumSpelling() : std::runtime_error("Unable to convert given string to enum type") {}

UnreachableSettingsCode::UnreachableSettingsCode() : std::logic_error("This code part should be unreachable") {}

Settings::QuitBehavior quitBehaviorFromString(const std::string &spelling) {
	// A spelling differing only in case, such as "alwaysquit", matches nothing and throws
	// UnknownEnumSpelling.
	return enumFromString< Settings::QuitBehavior >(spelling);
}
