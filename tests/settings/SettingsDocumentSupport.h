#ifndef DRENOT_TESTS_SETTINGS_SETTINGSDOCUMENTSUPPORT_H_
#define DRENOT_TESTS_SETTINGS_SETTINGSDOCUMENTSUPPORT_H_

#include "settings/Settings.h"

#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <string>

/// Parses text as the settings file's reader does and applies it to record; returns the text of
/// the error raised, or "" when none. The warnings logged meanwhile go to warnings when given.
std::string applyDocument(Settings &record, const std::string &text, QStringList *warnings = nullptr);

/// The document a record writes, as the settings file shows it.
std::string documentText(const Settings &record);

nlohmann::json documentOf(const Settings &record);

/// Keeps the proxy password in memory while the tests run instead of the desktop keychain.
void useMemoryCredentialStore();

#endif
