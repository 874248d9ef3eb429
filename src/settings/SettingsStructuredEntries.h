#ifndef DRENOT_SETTINGS_SETTINGSSTRUCTUREDENTRIES_H_
#define DRENOT_SETTINGS_SETTINGSSTRUCTUREDENTRIES_H_

#include "settings/PluginSetting.h"
#include "settings/Settings.h"
#include "settings/Shortcut.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <string>

// The entries of the settings document that hold a whole collection of the record, and the
// identity. Readers build a new collection and return it only when every element was read, so a
// failing entry never leaves a half-read collection behind; they raise the JSON library's errors.

namespace SettingsStructuredEntries {

/// The bindings in list order; server-specific ones only with keepServerSpecific (while the list
/// holds a connected server's bindings, those are kept per server elsewhere).
nlohmann::json shortcutsToJson(const QList< Shortcut > &shortcuts, bool keepServerSpecific = false);
/// Every element must be a shortcut object holding "suppress", "index", "buttons" and "data".
QList< Shortcut > shortcutsFromJson(const nlohmann::json &value);

nlohmann::json messageFlagsToJson(const QMap< int, int > &flags);
QMap< int, int > messageFlagsFromJson(const nlohmann::json &value);

nlohmann::json messageSoundsToJson(const QMap< int, QString > &sounds);
QMap< int, QString > messageSoundsFromJson(const nlohmann::json &value);

nlohmann::json lcdDevicesToJson(const QMap< QString, bool > &devices);
QMap< QString, bool > lcdDevicesFromJson(const nlohmann::json &value);

/// The map's keys are taken as they are; they are never recomputed from the paths.
nlohmann::json pluginSettingsToJson(const QHash< QString, PluginSetting > &plugins);
QHash< QString, PluginSetting > pluginSettingsFromJson(const nlohmann::json &value);

/// Base64 of the identity's PKCS#12 export; empty when there is no identity.
nlohmann::json certificateToJson(const Settings::KeyPair &identity);
/// The value must be a string; text that holds no identity gives an empty one.
Settings::KeyPair certificateFromJson(const nlohmann::json &value);

/// The message type a member name of "traits" or "sounds" stands for: the decimal integer at its
/// start (leading blanks skipped, reading stops at the first character that cannot continue the
/// number, saturated to the int range); 0 when it starts with no number.
int messageTypeFromName(const std::string &name);

} // namespace SettingsStructuredEntries

#endif
