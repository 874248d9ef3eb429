#include "product/Themes.h"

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
}

bool apply() {
	setSkinSearchPath();
	// Only the built-in icon theme exists: the toolkit's style stays.
	return false;
}

} // namespace Themes
