/*
 * Finds, validates and applies interface themes. getThemes scans the resource folder, the
 * versioned Themes folder and the user's Themes folder in that order, reading each subdirectory
 * from its theme.ini or, without one, as a folder of .qss files; a theme is dropped whole when any
 * style in it is invalid. apply reads the configured style's sheet (the WIN sheet when present),
 * installs it with the user's user.qss appended, falls back to a fixed sheet on any failure and
 * then switches the frame styler. The search and apply routines first register the compiled-in
 * theme resources.
 */
#include "product/Themes.h"

#include "core/ProcessEnvironment.h"
#include "model/UserTreeIcons.h"
#include "product/FrameStyler.h"
#include "settings/GlobalState.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>

static void initThemeResources() {
	// The built-in themes are compiled into this static library; their initialiser would otherwise
	// be dropped by the linker.
	Q_INIT_RESOURCE(themes);
}

namespace Themes {

namespace {

// The platform whose sheets a theme may name for this build ("qss_WIN").
const QLatin1String platformName("WIN");

QString dataFolder() {
	// Empty without global state, which makes the user folder "/Themes" and the user sheet
	// "/user.qss".
	return g_globalState ? g_globalState->basePath.absolutePath() : QString();
}

bool isUsableSheet(const QFileInfo &file) {
	// A directory named like a sheet exists but is rejected.
	return file.exists() && file.isFile();
}

} // namespace

QString builtInThemeDirectory() {
	return QStringLiteral(":/themes/Default");
}

void setSkinSearchPath() {
	initThemeResources();
	// installStyleSheet later replaces this single search path.
	QDir::setSearchPaths(QStringLiteral("skin"), {builtInThemeDirectory()});
	// The user tree's state icons are built into the model library and complete the theme.
	registerUserTreeIcons();
}

QDir getUserThemesDirectory() {
	return QDir(dataFolder() + QStringLiteral("/Themes"));
}

QList< QDir > themeSearchDirectories() {
	initThemeResources();
	// Order matters: later directories override earlier ones, so a user theme named like a
	// built-in one wins.
	return {QDir(QStringLiteral(":themes")), QDir(versionRootPath() + QStringLiteral("/Themes")),
	        getUserThemesDirectory()};
}

ThemeMap getThemes() {
	return scanThemeDirectories(themeSearchDirectories());
}

ThemeMap scanThemeDirectories(const QList< QDir > &directories) {
	ThemeMap themes;
	for (const QDir &directory : directories) {
		const ThemeMap found = scanThemesDirectory(directory);
		for (auto theme = found.cbegin(); theme != found.cend(); ++theme) {
			// Inserting an existing name replaces the entry, which is what lets later directories
			// override.
			themes.insert(theme.key(), theme.value());
		}
	}
	return themes;
}

ThemeMap scanThemesDirectory(const QDir &directory) {
	ThemeMap themes;
	// Only subdirectories count, unsorted, so two folders of one directory declaring the same
	// theme name leave an unspecified winner.
	const QFileInfoList entries = directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
	for (const QFileInfo &entry : entries) {
		if (std::optional< ThemeInfo > theme = readThemeDirectory(QDir(entry.absoluteFilePath()))) {
			themes.insert(theme->name, *theme);
		}
	}
	return themes;
}

std::optional< ThemeInfo > readThemeDirectory(const QDir &directory) {
	const QFileInfo description(directory, QStringLiteral("theme.ini"));
	if (!description.exists()) {
		qWarning() << "Directory " << directory.absolutePath() << " has no theme.ini, trying fallback";
		// Without theme.ini the folder is read as a plain collection of .qss files.
		return readOldStyleTheme(directory);
	}

	const QSettings ini(description.absoluteFilePath(), QSettings::IniFormat);
	if (ini.status() != QSettings::NoError) {
		qWarning() << "Failed to load theme config from " << description.fileName() << ", skipping";
		return std::nullopt;
	}

	ThemeInfo theme;
	theme.name = ini.value(QStringLiteral("theme/name")).toString();
	// An ini line such as styles=dark, lite yields the two ids dark and lite, each naming a group
	// read by readStyle.
	const QStringList styleIds = ini.value(QStringLiteral("theme/styles")).toStringList();
	if (theme.name.isEmpty()) {
		qWarning() << "Theme in " << description.fileName() << " does not have a name, skipping";
		return std::nullopt;
	}
	if (styleIds.isEmpty()) {
		qWarning() << "Theme " << theme.name << " doesn't have any styles, skipping";
		return std::nullopt;
	}
	for (const QString &styleId : styleIds) {
		std::optional< ThemeInfo::StyleInfo > style = readStyle(ini, theme.name, styleId, directory);
		if (!style) {
			// One invalid style discards the whole theme.
			return std::nullopt;
		}
		// Keyed by the style's name, not its id, so two ids with one name keep only the last.
		theme.styles.insert(style->styleName, *style);
	}
	return theme;
}

std::optional< ThemeInfo > readOldStyleTheme(const QDir &directory) {
	ThemeInfo theme;
	theme.name = directory.dirName();
	const QFileInfoList sheets =
	    directory.entryInfoList({QStringLiteral("*.qss")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
	for (const QFileInfo &sheet : sheets) {
		if (!sheet.isFile()) {
			continue;
		}
		ThemeInfo::StyleInfo style;
		style.themeName = theme.name;
		// baseName stops at the first dot, so dark.blue.qss and dark.qss both become the style
		// dark and the later one scanned replaces the other.
		style.styleName = sheet.baseName();
		style.defaultSheet = sheet;
		theme.styles.insert(style.styleName, style);
	}
	if (theme.styles.isEmpty()) {
		qWarning() << directory.absolutePath() +
		                  QStringLiteral(" does not seem to contain a old-style theme, skipping");
		return std::nullopt;
	}
	return theme;
}

std::optional< ThemeInfo::StyleInfo > readStyle(const QSettings &ini, const QString &themeName, const QString &styleId,
                                                const QDir &themeDirectory) {
	ThemeInfo::StyleInfo style;
	style.themeName = themeName;
	style.styleName = ini.value(styleId + QStringLiteral("/name")).toString();
	style.defaultSheet =
	    QFileInfo(themeDirectory.absoluteFilePath(ini.value(styleId + QStringLiteral("/qss")).toString()));

	if (style.styleName.isEmpty()) {
		qWarning() << "Style " << styleId << " of theme" << themeName << " has no name, skipping theme";
		return std::nullopt;
	}
	if (!isUsableSheet(style.defaultSheet)) {
		qWarning() << "Style " << style.styleName << " of theme " << themeName << " references invalid qss "
		           << style.defaultSheet.filePath() << ", skipping theme";
		return std::nullopt;
	}

	// Escaping keeps ids with regex characters literal; for the id dark, the key dark/qss_WIN
	// captures WIN.
	const QRegularExpression platformKey(QStringLiteral("^%1/qss_(.*)").arg(QRegularExpression::escape(styleId)));
	for (const QString &key : ini.allKeys()) {
		const QRegularExpressionMatch match = platformKey.match(key);
		if (!match.hasMatch()) {
			continue;
		}
		const QString platform = match.captured(1);
		const QFileInfo sheet(themeDirectory.absoluteFilePath(ini.value(key).toString()));
		if (!isUsableSheet(sheet)) {
			qWarning() << "Style" << style.styleName << " of theme " << themeName << " references invalid qss "
			           << sheet.filePath() << " for platform " << platform << ", skipping theme";
			return std::nullopt;
		}
		style.platformSheets.insert(platform, sheet);
	}
	return style;
}

std::optional< ThemeInfo::StyleInfo > getConfiguredStyle(const Settings &settings) {
	// Both empty returns without touching the disk; otherwise every call rescans all theme
	// folders.
	if (settings.theme.isEmpty() && settings.theme_style.isEmpty()) {
		return std::nullopt;
	}
	return configuredThemeStyle(getThemes(), settings);
}

void setConfiguredStyle(Settings &settings, const std::optional< ThemeInfo::StyleInfo > &style, bool &changed) {
	setConfiguredThemeStyle(settings, style, changed);
}

bool applyConfiguredStyle() {
	if (!g_globalState) {
		return false;
	}
	const std::optional< ThemeInfo::StyleInfo > style = getConfiguredStyle(g_globalState->settings);
	if (!style) {
		return false;
	}
	// The WIN sheet when the style names one, else the default sheet.
	const QFileInfo sheetFile = style->platformSheets.value(platformName, style->defaultSheet);
	qWarning() << "Theme:" << style->themeName;
	qWarning() << "Style:" << style->styleName;
	qWarning() << "--> qss:" << sheetFile.absoluteFilePath();

	QFile file(sheetFile.absoluteFilePath());
	if (!file.open(QFile::ReadOnly)) {
		qWarning() << "Failed to open theme stylesheet:" << file.errorString();
		return false;
	}
	// Icons resolve in the sheet's own folder first, then in the built-in theme.
	installStyleSheet(QString::fromUtf8(file.readAll()), {sheetFile.absolutePath(), builtInThemeDirectory()});
	return true;
}

QString fallbackStyleSheet() {
	return QStringLiteral(
	    ".log-channel{text-decoration:none;}.log-user{text-decoration:none;}p{margin:0;}#qwMacWarning,"
	    "#qwInlineNotice{background-color:#FFFEDC;border-radius:5px;border:1px solid #B5B59E;}#qwMacWarning > "
	    "QLabel,#qwInlineNotice > QLabel{color:#333;}");
}

void applyFallbackStyleSheet() {
	qWarning() << "Applying fallback style sheet";
	installStyleSheet(fallbackStyleSheet(), {builtInThemeDirectory()});
}

void installStyleSheet(const QString &sheet, const QStringList &skinPaths) {
	QDir::setSearchPaths(QStringLiteral("skin"), skinPaths);

	QString userText;
	const QString userSheetPath = dataFolder() + QStringLiteral("/user.qss");
	QFile userSheet(userSheetPath);
	// A missing user sheet just leaves the appended text empty.
	if (userSheet.open(QFile::ReadOnly)) {
		userText = QString::fromUtf8(userSheet.readAll());
		qWarning("Themes: allowing user stylesheet at '%s' to override the stylesheet", qUtf8Printable(userSheetPath));
	}
	// The user's rules come after the theme's, so they win where both set the same property with
	// equal specificity.
	qApp->setStyleSheet(sheet + QLatin1Char('\n') + userText);
}

bool apply() {
	initThemeResources();
	// The tree's state icons are built into the model library and complete every theme.
	registerUserTreeIcons();
	const bool applied = applyConfiguredStyle();
	if (!applied) {
		applyFallbackStyleSheet();
	}
	// The theme name is passed only when the configured style applied; otherwise the empty name
	// switches the frames off, e.g. for the Drenot theme when its sheet fails to open.
	Drenot::updateFrameStyler(applied && g_globalState ? g_globalState->settings.theme : QString());
	return applied;
}

} // namespace Themes
