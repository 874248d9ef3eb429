#include "shortcuts/GlobalShortcutWin.h"

#include "settings/InputTypes.h"
#include "settings/ShortcutMigration.h"

void GlobalShortcutWin::registerMetaTypes() {
	registerInputMetaTypes();
}

QList< Shortcut > GlobalShortcutWin::migrateLegacyShortcuts(const QList< Shortcut > &shortcuts) {
	return migrateLegacyShortcutButtons(shortcuts);
}
