#ifndef DRENOT_SETTINGS_THEMEINFO_H_
#define DRENOT_SETTINGS_THEMEINFO_H_

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

struct Settings;

/// One interface theme as the theme service lists it, with its styles.
struct ThemeInfo {
	/// One style of one theme; the settings keep the choice as its theme name and style name.
	struct StyleInfo {
		QString themeName;
		QString styleName;
		/// The style sheet of every platform without a sheet of its own.
		QFileInfo defaultSheet;
		/// Style sheets of particular platforms, by platform name.
		QMap< QString, QFileInfo > platformSheets;
	};

	QString name;
	/// By style name.
	QMap< QString, StyleInfo > styles;
};

/// The themes by theme name.
using ThemeMap = QMap< QString, ThemeInfo >;

Q_DECLARE_METATYPE(ThemeInfo::StyleInfo)

/// The style whose theme and style names are the settings' `theme` and `theme_style`, among the
/// themes given; none when both settings are empty (silently) or no theme or style matches (with a
/// warning naming what is missing).
std::optional< ThemeInfo::StyleInfo > configuredThemeStyle(const ThemeMap &themes, const Settings &settings);

/// Stores the choice in `theme` and `theme_style`: the style's names, or empty names for none. Sets
/// changed when a setting changed; never clears it.
void setConfiguredThemeStyle(Settings &settings, const std::optional< ThemeInfo::StyleInfo > &style, bool &changed);

#endif
