#ifndef DRENOT_PRODUCT_THEMES_H_
#define DRENOT_PRODUCT_THEMES_H_

#include "settings/ThemeInfo.h"

#include <QtCore/QDir>
#include <QtCore/QString>

/// The interface themes.
namespace Themes {

/// The resource folder of the built-in theme, whose files the "skin:" prefix names.
QString builtInThemeDirectory();

/// Points Qt's "skin" file search path at the active theme's folder, so "skin:palvor.svg" opens the
/// theme's icon.
void setSkinSearchPath();

/// The themes that can be chosen, read anew on every call. Only the built-in icon theme exists, and
/// it has no style sheet, so no theme is listed yet.
ThemeMap getThemes();

/// The folder "Themes" in the data folder, where the user's own themes go; it need not exist.
QDir getUserThemesDirectory();

/// Applies the configured theme and style; true when the configured one was applied. Without
/// themes the application keeps the toolkit's own style. Sets the "skin" search path either way.
bool apply();

} // namespace Themes

#endif
