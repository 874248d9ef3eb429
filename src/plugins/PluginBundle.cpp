#include "plugins/PluginBundle.h"

#include "plugins/PluginError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

namespace {

using ExtractFunction = bool (*)(const QString *, const QString *, QString *);

constexpr const char *kModuleName = "libdrenot-pluginbundle.so";

/// The bundle reader's entry point, loaded once for the rest of the process; null when the module
/// cannot be loaded, with the reason in error.
ExtractFunction extractFunction(QString &error) {
	static QString loadError;
	static const ExtractFunction function = [] {
		QStringList candidates{QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kModuleName))};
#ifdef DRENOT_PLUGINBUNDLE_MODULE
		// Test programs run from folders of their own; the module is where the build put it.
		candidates << QStringLiteral(DRENOT_PLUGINBUNDLE_MODULE);
#endif
		candidates << QLatin1String(kModuleName);
		for (const QString &candidate : candidates) {
			if (candidate.contains(QLatin1Char('/')) && !QFileInfo::exists(candidate)) {
				continue;
			}
			QLibrary module(candidate);
			if (!module.load()) {
				loadError = module.errorString();
				continue;
			}
			if (auto found = reinterpret_cast< ExtractFunction >(module.resolve("drenot_pluginbundle_extract"))) {
				return found;
			}
			loadError = module.errorString();
		}
		return ExtractFunction(nullptr);
	}();
	error = loadError;
	return function;
}

} // namespace

QString PluginBundle::extractLibrary(const QString &bundlePath, const QString &targetFolder) {
	QString error;
	const ExtractFunction extract = extractFunction(error);
	if (!extract) {
		throw PluginInstallException(
		    QCoreApplication::translate("PluginInstaller", "Unable to load the plugin bundle reader: %1").arg(error));
	}
	QString result;
	if (!extract(&bundlePath, &targetFolder, &result)) {
		throw PluginInstallException(result);
	}
	return result;
}
