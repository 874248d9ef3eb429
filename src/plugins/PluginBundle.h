#ifndef DRENOT_PLUGINS_PLUGINBUNDLE_H_
#define DRENOT_PLUGINS_PLUGINBUNDLE_H_

#include <QtCore/QString>

#include <cstdint>

/// Reads plugin bundles: zip archives with a "manifest.xml" at the top level that names one
/// library per operating system and architecture.
class PluginBundle {
public:
	/// The platform pair whose library this build installs.
	static constexpr const char *platformOS = "linux";
	static constexpr const char *platformArch = "x64";
	/// The largest library taken out of a bundle.
	static constexpr std::uint64_t maximumLibrarySize = 64ull * 1024 * 1024;

	/// Unpacks this build's library from the bundle at bundlePath into the existing folder
	/// targetFolder and returns the path of the file written there. Throws
	/// `PluginInstallException` naming what is wrong with the bundle. The library's name inside
	/// the bundle is refused unless it is a relative path without ".." components; only its file
	/// name is used for the file written. The zip and XML readers live in a module of their own
	/// (libdrenot-pluginbundle.so beside the program), loaded on the first call.
	static QString extractLibrary(const QString &bundlePath, const QString &targetFolder);

	/// Whether name is a plain file name: not empty, not "." or "..", and without a separator.
	static bool isPlainFileName(const QString &name) {
		return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
		       !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
	}
};

#endif
