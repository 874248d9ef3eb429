/*
 * Tests the two helpers that link Settings' theme and theme_style strings to a ThemeMap.
 * configuredThemeStyle looks the stored names up in the map, and setConfiguredThemeStyle writes a
 * choice back and raises the caller's changed flag.
 */
#include "settings/Settings.h"
#include "settings/ThemeInfo.h"

#include <gtest/gtest.h>

namespace {

// One theme with one style. The style carries its own theme name, which is what gets stored in
// settings.theme.
ThemeMap themes() {
	ThemeInfo lake{QStringLiteral("Lake"), {}};
	ThemeInfo::StyleInfo dawn;
	dawn.themeName = QStringLiteral("Lake");
	dawn.styleName = QStringLiteral("Dawn");
	dawn.defaultSheet = QFileInfo(QStringLiteral("/themes/lake/dawn.qss"));
	lake.styles.insert(dawn.styleName, dawn);
	return {{lake.name, lake}};
}

// A style is found only when both names match. An unknown style, an unknown theme and empty names
// all give nullopt.
TEST(ThemeInfoTest, TheConfiguredStyleIsFoundByItsNames) {
	const struct {
		const char *theme;
		const char *style;
		bool found;
	} cases[] = {{"Lake", "Dawn", true}, {"Lake", "Dusk", false}, {"Drenot", "Dark", false}, {"", "", false}};
	for (const auto &c : cases) {
		Settings settings;
		settings.theme = QLatin1String(c.theme);
		settings.theme_style = QLatin1String(c.style);
		const std::optional< ThemeInfo::StyleInfo > style = configuredThemeStyle(themes(), settings);
		ASSERT_EQ(style.has_value(), c.found) << c.theme << " " << c.style;
		if (style) {
			EXPECT_EQ(style->defaultSheet.filePath(), QStringLiteral("/themes/lake/dawn.qss"));
		}
	}
}

// changed is set only when the stored strings actually differ, and it is never reset, so a caller
// can gather it over several calls. nullopt clears both strings.
TEST(ThemeInfoTest, StoringAChoiceSetsTheFlagOnlyForAChange) {
	Settings settings;
	bool changed = false;
	const ThemeInfo::StyleInfo dawn = themes().value(QStringLiteral("Lake")).styles.value(QStringLiteral("Dawn"));
	setConfiguredThemeStyle(settings, dawn, changed);
	EXPECT_TRUE(changed);
	EXPECT_EQ(settings.theme, QStringLiteral("Lake"));
	EXPECT_EQ(settings.theme_style, QStringLiteral("Dawn"));
	changed = false;
	setConfiguredThemeStyle(settings, dawn, changed);
	EXPECT_FALSE(changed) << "the same choice again";
	setConfiguredThemeStyle(settings, std::nullopt, changed);
	EXPECT_TRUE(changed);
	EXPECT_TRUE(settings.theme.isEmpty() && settings.theme_style.isEmpty());
	changed = false;
	setConfiguredThemeStyle(settings, std::nullopt, changed);
	EXPECT_FALSE(changed) << "already none";
	changed = true;
	setConfiguredThemeStyle(settings, dawn, changed);
	setConfiguredThemeStyle(settings, dawn, changed);
	EXPECT_TRUE(changed) << "the flag is never cleared";
}

} // namespace
