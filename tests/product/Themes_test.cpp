/*
 * Tests Themes. It gathers themes from the built-in resources, from the Themes folder under the
 * version root (set by the fixture to "root"), and from the Themes folder in the user's data
 * folder. apply() builds the application sheet from the configured theme and style, appends
 * user.qss, sets the "skin" search path and switches the frame styler. It returns false when it
 * falls back to the fallback sheet. The helpers load the resource text a sheet should equal and
 * count the frame calls of a new window, which tells whether dark frames are on.
 */
#include "ProductFixture.h"

#include "product/ApplicationPalette.h"
#include "product/Themes.h"

#include <QtWidgets/QWidget>

namespace {

class ThemesTest : public ProductTest {
protected:
	// A file that cannot be opened fails the expectation and gives an empty text.
	static QString resourceText(const QString &path) {
		QFile file(path);
		EXPECT_TRUE(file.open(QFile::ReadOnly)) << qPrintable(path);
		return QString::fromUtf8(file.readAll());
	}
	/// The number of window manager calls a newly shown top-level window leads to.
	static int frameCallsOfANewWindow() {
		WindowFrameRecorder::clear();
		QWidget window;
		window.show();
		return WindowFrameRecorder::calls().size();
	}
};

// The palette changes only because an ApplicationPalette exists to take the sheet's colours, and
// only after settle() runs the queued update. The skin path lists the theme folder before the
// Default folder, so icons the theme lacks are found in Default.
TEST_F(ThemesTest, TheDefaultSettingsApplyTheDarkDrenotThemeWithItsFramesAndPalette) {
	ApplicationPalette palette;
	ASSERT_EQ(state->settings.theme, QStringLiteral("Drenot"));
	ASSERT_EQ(state->settings.theme_style, QStringLiteral("Dark"));

	MessageCapture messages;
	EXPECT_TRUE(Themes::apply());
	// Even without a user sheet, one line break follows the theme's sheet.
	EXPECT_EQ(qApp->styleSheet(), resourceText(QStringLiteral(":/themes/Drenot/Drenot.qss")) + QLatin1Char('\n'));
	EXPECT_EQ(QDir::searchPaths(QStringLiteral("skin")),
	          QStringList({QStringLiteral(":/themes/Drenot"), QStringLiteral(":/themes/Default")}));
	// An icon the theme carries, and one it takes from the classic theme.
	EXPECT_EQ(QFileInfo(QStringLiteral("skin:magnifier.svg")).absoluteFilePath(),
	          QStringLiteral(":/themes/Drenot/magnifier.svg"));
	EXPECT_TRUE(QFile::exists(QStringLiteral("skin:palvor.svg")));
	EXPECT_TRUE(messages.contains(QStringLiteral("Theme: \"Drenot\"")));

	settle();
	EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(0x0F, 0x11, 0x15));
	EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::WindowText), QColor(0xE6, 0xE8, 0xEC));
	EXPECT_GT(frameCallsOfANewWindow(), 0);
}

// This style applies the Lite sheet from the Default folder, leaves frames plain and turns Base
// white.
TEST_F(ThemesTest, TheClassicLiteStyleUsesItsDefaultSheetAndPlainFrames) {
	ApplicationPalette palette;
	state->settings.theme = QStringLiteral("Palvor");
	state->settings.theme_style = QStringLiteral("Lite");
	EXPECT_TRUE(Themes::apply());
	// The theme names a sheet for the Mac only, which this build does not use.
	EXPECT_EQ(qApp->styleSheet(), resourceText(QStringLiteral(":/themes/Default/Lite.qss")) + QLatin1Char('\n'));
	EXPECT_EQ(frameCallsOfANewWindow(), 0);
	settle();
	EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

// Each case fails for a different reason, which its first log line names before the fallback is
// applied. In every case the skin path is only Default and frames stay plain. MessageCapture lives
// inside the loop, so each case sees only its own lines.
TEST_F(ThemesTest, WithoutAConfiguredThemeTheFallbackSheetIsApplied) {
	const struct {
		const char *theme;
		const char *style;
		const char *firstMessage;
	} cases[] = {
	    {"", "", "Applying fallback style sheet"},
	    {"Missing", "Dark", "Could not find configured theme \"Missing\""},
	    {"Drenot", "Lite", "Configured theme \"Drenot\" does not have configured style \"Lite\""},
	};
	for (const auto &c : cases) {
		state->settings.theme = QString::fromUtf8(c.theme);
		state->settings.theme_style = QString::fromUtf8(c.style);
		MessageCapture messages;
		EXPECT_FALSE(Themes::apply()) << c.theme;
		ASSERT_FALSE(messages.lines().isEmpty()) << c.theme;
		EXPECT_EQ(messages.lines().first(), QString::fromUtf8(c.firstMessage));
		EXPECT_TRUE(messages.contains(QStringLiteral("Applying fallback style sheet")));
		EXPECT_EQ(qApp->styleSheet(), Themes::fallbackStyleSheet() + QLatin1Char('\n'));
		EXPECT_EQ(QDir::searchPaths(QStringLiteral("skin")), QStringList({QStringLiteral(":/themes/Default")}));
		EXPECT_EQ(frameCallsOfANewWindow(), 0) << c.theme;
	}
}

// user.qss in the data folder is appended after the single line break that ends the theme's sheet.
TEST_F(ThemesTest, TheUsersSheetFollowsTheThemesAfterOneLineBreak) {
	write(QStringLiteral("data/user.qss"), "QLabel { color: red; }");
	MessageCapture messages;
	ASSERT_TRUE(Themes::apply());
	EXPECT_EQ(qApp->styleSheet(),
	          resourceText(QStringLiteral(":/themes/Drenot/Drenot.qss")) + QStringLiteral("\nQLabel { color: red; }"));
	EXPECT_TRUE(messages.contains(
	    QStringLiteral("Themes: allowing user stylesheet at '%1/user.qss'").arg(state->basePath.absolutePath())));
}

// The theme's name comes from theme.ini, not from its folder. A user theme named "Drenot"
// therefore replaces the built-in one while the other built-in theme stays. Styles are keyed by
// their name "Dark", not by the section "dark". The user theme's own folder comes first in the
// skin path.
TEST_F(ThemesTest, AUserThemeOfTheSameNameReplacesTheBuiltInOne) {
	write(QStringLiteral("data/Themes/Mine/theme.ini"),
	      "[theme]\nname=Drenot\nstyles=dark\n[dark]\nname=Dark\nqss=my.qss\n");
	const QString sheet = write(QStringLiteral("data/Themes/Mine/my.qss"), "QWidget { margin: 1px; }");
	const ThemeMap themes = Themes::getThemes();
	ASSERT_TRUE(themes.contains(QStringLiteral("Drenot")));
	EXPECT_EQ(
	    themes.value(QStringLiteral("Drenot")).styles.value(QStringLiteral("Dark")).defaultSheet.absoluteFilePath(),
	    sheet);
	EXPECT_TRUE(themes.contains(QStringLiteral("Palvor")));

	ASSERT_TRUE(Themes::apply());
	EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { margin: 1px; }\n"));
	EXPECT_EQ(QDir::searchPaths(QStringLiteral("skin")).first(), QFileInfo(sheet).absolutePath());
}

// Both folders define "Shared". Only style B survives, so the copy in the data folder, read after
// the one under the version root, replaces it.
TEST_F(ThemesTest, ThemesBesideTheProgramAreFoundBeforeTheUsersOwn) {
	write(QStringLiteral("root/Themes/Shared/theme.ini"), "[theme]\nname=Shared\nstyles=a\n[a]\nname=A\nqss=a.qss\n");
	write(QStringLiteral("root/Themes/Shared/a.qss"), "");
	write(QStringLiteral("data/Themes/Shared/theme.ini"), "[theme]\nname=Shared\nstyles=b\n[b]\nname=B\nqss=b.qss\n");
	write(QStringLiteral("data/Themes/Shared/b.qss"), "");
	const ThemeMap themes = Themes::getThemes();
	ASSERT_TRUE(themes.contains(QStringLiteral("Shared")));
	EXPECT_EQ(themes.value(QStringLiteral("Shared")).styles.keys(), QStringList({QStringLiteral("B")}));
}

// Each file listed in `files` is created empty.
struct BrokenTheme {
	const char *name;
	const char *ini; // null: the folder has no theme.ini
	QList< const char * > files;
	const char *warning; // what the warning line contains
};

// Every folder is read directly and must give no theme plus a warning containing the fragment. The
// fragments keep the spacing of the logged lines, including doubled spaces. A style without a
// name, a qss path that is a folder, or a missing platform sheet each reject the whole theme. The
// folders remain on disk, so getThemes() then must skip all of them while still listing the
// built-in theme.
TEST_F(ThemesTest, BrokenThemeFoldersAreSkippedWithAWarning) {
	const BrokenTheme cases[] = {
	    {"NoName", "[theme]\nstyles=dark\n[dark]\nname=Dark\nqss=a.qss\n", {"a.qss"}, "does not have a name, skipping"},
	    {"NoStyles", "[theme]\nname=NoStyles\n", {}, "doesn't have any styles, skipping"},
	    {"SecondNameless",
	     "[theme]\nname=SecondNameless\nstyles=a, b\n[a]\nname=A\nqss=a.qss\n[b]\nqss=a.qss\n",
	     {"a.qss"},
	     "\"b\"  of theme \"SecondNameless\"  has no name, skipping theme"},
	    {"MissingSheet",
	     "[theme]\nname=MissingSheet\nstyles=a\n[a]\nname=A\nqss=gone.qss\n",
	     {},
	     "references invalid qss"},
	    {"SheetIsAFolder",
	     "[theme]\nname=SheetIsAFolder\nstyles=a\n[a]\nname=A\nqss=folder.qss\n",
	     {"folder.qss/x"},
	     "references invalid qss"},
	    {"MissingWinSheet",
	     "[theme]\nname=MissingWinSheet\nstyles=dark\n[dark]\nname=Dark\nqss=a.qss\nqss_WIN=win.qss\n",
	     {"a.qss"},
	     "for platform  \"WIN\" , skipping theme"},
	    {"Empty", nullptr, {"readme.txt"}, "does not seem to contain a old-style theme, skipping"},
	};
	for (const BrokenTheme &c : cases) {
		const QString folder = QStringLiteral("data/Themes/%1/").arg(QLatin1String(c.name));
		if (c.ini) {
			write(folder + QStringLiteral("theme.ini"), c.ini);
		}
		for (const char *file : c.files) {
			write(folder + QLatin1String(file), "");
		}
		MessageCapture messages;
		const std::optional< ThemeInfo > theme = Themes::readThemeDirectory(QDir(env.path(folder)));
		EXPECT_FALSE(theme) << c.name;
		const QString wanted = QString::fromUtf8(c.warning);
		EXPECT_TRUE(std::any_of(messages.lines().cbegin(), messages.lines().cend(),
		                        [&](const QString &line) { return line.contains(wanted); }))
		    << c.name << ": " << qPrintable(messages.lines().join(QLatin1Char('|')));
	}
	const ThemeMap themes = Themes::getThemes();
	for (const BrokenTheme &c : cases) {
		EXPECT_FALSE(themes.contains(QLatin1String(c.name))) << c.name;
	}
	EXPECT_TRUE(themes.contains(QStringLiteral("Drenot")));
}

// Without theme.ini, a folder holding Blue.qss becomes a theme named after the folder. It has one
// style named after the file's base name and no platform sheets.
TEST_F(ThemesTest, AFolderOfSheetsWithoutDescriptionIsAnOldStyleTheme) {
	const QString sheet = write(QStringLiteral("data/Themes/Ocean/Blue.qss"), "");
	MessageCapture messages;
	const ThemeMap themes = Themes::getThemes();
	ASSERT_TRUE(themes.contains(QStringLiteral("Ocean")));
	const ThemeInfo ocean = themes.value(QStringLiteral("Ocean"));
	ASSERT_EQ(ocean.styles.keys(), QStringList({QStringLiteral("Blue")}));
	EXPECT_EQ(ocean.styles.first().defaultSheet.absoluteFilePath(), sheet);
	EXPECT_TRUE(ocean.styles.first().platformSheets.isEmpty());
	EXPECT_TRUE(messages.contains(QStringLiteral("Directory ")));
}

// Platform keys come back in sorted order. When applied, this build's WIN sheet is used instead of
// the default sheet, not in addition to it.
TEST_F(ThemesTest, PlatformSheetsAreReadAndThisBuildsOneIsApplied) {
	write(QStringLiteral("data/Themes/Two/theme.ini"),
	      "[theme]\nname=Two\nstyles=s\n[s]\nname=S\nqss=all.qss\nqss_WIN=win.qss\nqss_MAC=mac.qss\n");
	write(QStringLiteral("data/Themes/Two/all.qss"), "QWidget { margin: 1px; }");
	write(QStringLiteral("data/Themes/Two/win.qss"), "QWidget { margin: 2px; }");
	write(QStringLiteral("data/Themes/Two/mac.qss"), "QWidget { margin: 3px; }");
	const ThemeInfo::StyleInfo style =
	    Themes::getThemes().value(QStringLiteral("Two")).styles.value(QStringLiteral("S"));
	EXPECT_EQ(style.platformSheets.keys(), QStringList({QStringLiteral("MAC"), QStringLiteral("WIN")}));

	state->settings.theme = QStringLiteral("Two");
	state->settings.theme_style = QStringLiteral("S");
	ASSERT_TRUE(Themes::apply());
	EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { margin: 2px; }\n"));
}

// Setting no style on a choice that is already empty leaves `changed` false. Setting a real style
// turns it true, and getConfiguredStyle returns that style's sheet.
TEST_F(ThemesTest, ClearingAnAlreadyEmptyChoiceLeavesTheChangedFlagAlone) {
	state->settings.theme.clear();
	state->settings.theme_style.clear();
	bool changed = false;
	Themes::setConfiguredStyle(state->settings, std::nullopt, changed);
	EXPECT_FALSE(changed);

	const ThemeInfo::StyleInfo dark =
	    Themes::getThemes().value(QStringLiteral("Drenot")).styles.value(QStringLiteral("Dark"));
	Themes::setConfiguredStyle(state->settings, dark, changed);
	EXPECT_TRUE(changed);
	EXPECT_EQ(Themes::getConfiguredStyle(state->settings)->defaultSheet.filePath(), dark.defaultSheet.filePath());
}

} // namespace
