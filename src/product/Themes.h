#ifndef DRENOT_PRODUCT_THEMES_H_
#define DRENOT_PRODUCT_THEMES_H_

#include "settings/ThemeInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfoList>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

struct Settings;

/// The interface themes: directories of style sheets and icons, found built in, beside the
/// program's versioned resources and in the user's data folder. Icons are named "skin:" plus a
/// file name and resolve in the applied sheet's directory first, then in the built-in classic theme.
namespace Themes {

/// The resource folder of the built-in classic theme, the second "skin:" search path of every theme.
QString builtInThemeDirectory();

/// Points "skin:" at the built-in classic theme alone and registers the tree's icons: what a
/// window needs when no theme is applied (tests and benchmarks).
void setSkinSearchPath();

/// The themes that can be chosen, read anew on every call; a later directory's theme replaces an
/// earlier one of the same name.
ThemeMap getThemes();

/// The folder "Themes" in the data folder, where the user's own themes go; it need not exist.
QDir getUserThemesDirectory();

/// The configured style of the settings, or none (both names empty, or no such theme or style).
std::optional< ThemeInfo::StyleInfo > getConfiguredStyle(const Settings &settings);

/// Stores the choice in the settings; sets changed when they changed, never clears it.
void setConfiguredStyle(Settings &settings, const std::optional< ThemeInfo::StyleInfo > &style, bool &changed);

/// Applies the configured style as the application's style sheet (with the user's "user.qss"
/// after it), else the fallback sheet, and switches the dark window frames for the theme "Drenot".
/// True when the configured style was applied.
bool apply();

// The steps of the above, for tests.
QList< QDir > themeSearchDirectories();
ThemeMap scanThemeDirectories(const QList< QDir > &directories);
ThemeMap scanThemesDirectory(const QDir &directory);
std::optional< ThemeInfo > readThemeDirectory(const QDir &directory);
std::optional< ThemeInfo > readOldStyleTheme(const QDir &directory);
std::optional< ThemeInfo::StyleInfo > readStyle(const QSettings &ini, const QString &themeName, const QString &styleId,
                                                const QDir &themeDirectory);
bool applyConfiguredStyle();
void applyFallbackStyleSheet();
void installStyleSheet(const QString &sheet, const QStringList &skinPaths);

/// The fixed sheet applied when no configured style can be.
QString fallbackStyleSheet();

} // namespace Themes

#endif
