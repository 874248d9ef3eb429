#ifndef DRENOT_SETTINGS_SETTINGSENTRYREAD_H_
#define DRENOT_SETTINGS_SETTINGSENTRYREAD_H_

#include "settings/SettingsFileReader.h"

#include <QtCore/QtDebug>

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

/// Applies one entry of a document through read. A value that cannot be taken (of the wrong type,
/// out of its range or a number too large to represent) is replaced through reset by its default,
/// with a warning naming the entry, so that one bad value costs only itself. Returns whether the
/// value was taken.
/// Used by the settings document and its overlay object.
template < typename Read, typename Reset >
bool readOrReset(const std::string &name, const nlohmann::json *value, Read read, Reset reset) {
	if (value && !value->is_null()) {
		const std::string number = SettingsFileReader::unrepresentableNumber(*value);
		if (!number.empty()) {
			qWarning("Settings: %s holds the number %s, which cannot be represented; its default is used", name.c_str(),
			         number.c_str());
			reset();
			return false;
		}
	}
	try {
		read();
		return true;
	} catch (const std::exception &error) {
		qWarning("Settings: %s cannot be read (%s); its default is used", name.c_str(), error.what());
	}
	reset();
	return false;
}

#endif
