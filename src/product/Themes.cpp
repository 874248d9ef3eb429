#include "product/Themes.h"

#include "model/UserTreeIcons.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>

static void initThemeResources() {
	// The built-in theme is compiled into this static library; its initialiser would otherwise be
	// dropped by the linker.
	Q_INIT_RESOURCE(themes);
}

namespace Themes {

QString builtInThemeDirectory() {
	return QStringLiteral(":/themes/Default");
}

void setSkinSearchPath() {
	initThemeResources();
	QDir::setSearchPaths(QStringLiteral("skin"), {builtInThemeDirectory()});
	// The user tree's state icons are built into the model library and complete the theme.
	registerUserTreeIcons();
}

ThemeMap getThemes() {
	return ThemeMap();
}

QDir getUserThemesDirectory() {
	const QString dataFolder = g_globalState ? g_globalState->basePath.absolutePath() : QString();
	return QDir(dataFolder + QStringLiteral("/Themes"));
}

bool apply() {
	setSkinSearchPath();
	// Only the built-in icon theme exists: the toolkit's style stays.
	return false;
}

} // namespace Themes
