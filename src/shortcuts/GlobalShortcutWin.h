#ifndef DRENOT_SHORTCUTS_GLOBALSHORTCUTWIN_H_
#define DRENOT_SHORTCUTS_GLOBALSHORTCUTWIN_H_

#include "settings/Shortcut.h"

#include <QtCore/QList>

/// The platform input engine of the global shortcuts.
class GlobalShortcutWin {
public:
	/// Registers InputHid, InputKeyboard, InputMouse and InputXinput by name with their stream
	/// operators and equality. Only the first call of the process does anything.
	static void registerMetaTypes();

	/// Converts the buttons of bindings read from older settings to the current button values;
	/// bindings with a button that cannot be converted are left out. The input is not changed.
	static QList< Shortcut > migrateLegacyShortcuts(const QList< Shortcut > &shortcuts);
};

#endif
