/*
 * Links the list of themes to the two settings that name the chosen theme and style: one function
 * looks the pair up, and the other writes a choice back.
 */
#include "settings/ThemeInfo.h"

#include "settings/Settings.h"

#include <QtCore/QDebug>

std::optional< ThemeInfo::StyleInfo > configuredThemeStyle(const ThemeMap &themes, const Settings &settings) {
	if (settings.theme.isEmpty() && settings.theme_style.isEmpty()) {
		return std::nullopt;
	}
	const auto theme = themes.constFind(settings.theme);
	if (theme == themes.constEnd()) {
		qWarning() << "Could not find configured theme" << settings.theme;
		return std::nullopt;
	}
	const auto style = theme->styles.constFind(settings.theme_style);
	if (style == theme->styles.constEnd()) {
		qWarning() << "Configured theme" << settings.theme << "does not have configured style" << settings.theme_style;
		return std::nullopt;
	}
	return *style;
}

void setConfiguredThemeStyle(Settings &settings, const std::optional< ThemeInfo::StyleInfo > &style, bool &changed) {
	if (style) {
		// Only a name that differs counts as a change, so writing back the configured style leaves
		// changed as it was.
		if (settings.theme != style->themeName || settings.theme_style != style->styleName) {
			settings.theme = style->themeName;
			settings.theme_style = style->styleName;
			changed = true;
		}
		return;
	}
	// Clearing names that are already empty is not a change.
	if (!settings.theme.isEmpty() || !settings.theme_style.isEmpty()) {
		settings.theme = QString();
		settings.theme_style = QString();
		changed = true;
	}
}
