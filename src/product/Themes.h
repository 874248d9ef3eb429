#ifndef DRENOT_PRODUCT_THEMES_H_
#define DRENOT_PRODUCT_THEMES_H_

#include <QtCore/QString>

/// The interface themes.
namespace Themes {

/// The resource folder of the built-in theme, whose files the "skin:" prefix names.
QString builtInThemeDirectory();

/// Points Qt's "skin" file search path at the active theme's folder, so "skin:palvor.svg" opens the
/// theme's icon.
void setSkinSearchPath();

/// Applies the configured theme and style; true when the configured one was applied. Without
/// themes the application keeps the toolkit's own style. Sets the "skin" search path either way.
bool apply();

} // namespace Themes

#endif
