#ifndef DRENOT_SETTINGS_SETTINGSPROMPTS_H_
#define DRENOT_SETTINGS_SETTINGSPROMPTS_H_

#include <QtCore/QString>

/// The modal boxes that the settings load and the older-settings import show before any window
/// exists. Their texts follow Drenot::turkishInterface.
namespace SettingsPrompts {

/// Asks whether to load the backup because the settings file was saved by a run that did not end
/// normally. True for yes.
bool askLoadBackup();

/// Tells that the backup, too, was saved by a run that did not end normally.
void warnBackupAlsoBroken(const QString &settingsPath, const QString &backupPath);

/// Tells that count shortcuts of the older settings could not be converted.
void warnShortcutsLost(int count);

} // namespace SettingsPrompts

#endif
