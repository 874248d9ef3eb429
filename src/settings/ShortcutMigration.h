#ifndef DRENOT_SETTINGS_SHORTCUTMIGRATION_H_
#define DRENOT_SETTINGS_SHORTCUTMIGRATION_H_

#include "settings/Shortcut.h"

#include <QtCore/QList>

/// Converts the buttons of bindings read from older settings to the current button values;
/// bindings with a button that cannot be converted are left out. The input is not changed.
QList< Shortcut > migrateLegacyShortcutButtons(const QList< Shortcut > &shortcuts);

#endif
