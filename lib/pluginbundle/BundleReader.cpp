// The reader of plugin bundles (zip archives with a manifest), a module of its own that the
// program loads the first time it opens a bundle: the zip and XML libraries it needs then stay
// out of every start of the program.

#include "PluginBundleModule.h"
#include "PluginManifest.h"
#include "plugins/PluginBundle.h"
#include "plugins/PluginError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <Poco/Exception.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <fstream>

namespace {

/// Whether a member name stays inside the archive: relative, and no component is "..".
bool isContainedMemberName(const std::string &name) {
	// A leading slash or backslash makes the name absolute, and an empty name names nothing, so
	// "/etc/x" and "\lib.so" are refused at once.
	if (name.empty() || name.front() == '/' || name.front() == '\\') {
		return false;
	}
	// Splitting on both separators makes "lib/../x.so" and "lib\..\x.so" alike yield a ".."
	// component; only an exact ".." component is refused, so "..a" passes.
	const QStringList components = QString::fromStdString(name).split(QRegularExpression(QStringLiteral("[/\\\\]")));
	return !components.contains(QStringLiteral(".."));
}

/// Copies the member's decompressed bytes into the file at path, refusing more than the limit.
void copyMember(std::istream &archive, const Poco::Zip::ZipLocalFileHeader &header, const QString &path) {
	// The declared size is checked before the target is opened, so an oversized member is refused
	// without touching the folder.
	if (header.getUncompressedSize() > PluginBundle::maximumLibrarySize) {
		throw PluginInstallException(
		    QCoreApplication::translate("PluginInstaller", "The plugin library in the bundle is larger than %1 MiB")
		        .arg(PluginBundle::maximumLibrarySize / (1024 * 1024)));
	}
	// Earlier reads, such as the manifest's, can leave eof or fail set on the shared stream; they
	// are cleared so the member stream can read.
	archive.clear();
	Poco::Zip::ZipInputStream member(archive, header);
	// QSaveFile writes to a temporary file and replaces path only on commit, so a cancelled or
	// failed copy leaves any existing file at path as it was.
	QSaveFile target(path);
	if (!target.open(QIODevice::WriteOnly)) {
		throw PluginInstallException(
		    QCoreApplication::translate("PluginInstaller", "Unable to write the plugin library to \"%1\"").arg(path));
	}
	char buffer[8192];
	std::uint64_t written = 0;
	// A last short read sets failbit but still reports its bytes through gcount, so those bytes
	// are written before the loop test ends the copy.
	while (member) {
		member.read(buffer, sizeof(buffer));
		const std::streamsize count = member.gcount();
		if (count <= 0) {
			break;
		}
		// The size in the archive's directory may lie; the bytes themselves are counted too.
		written += static_cast< std::uint64_t >(count);
		if (written > PluginBundle::maximumLibrarySize) {
			target.cancelWriting();
			throw PluginInstallException(
			    QCoreApplication::translate("PluginInstaller", "The plugin library in the bundle is larger than %1 MiB")
			        .arg(PluginBundle::maximumLibrarySize / (1024 * 1024)));
		}
		// A short write cancels the temporary file rather than committing a truncated library.
		if (target.write(buffer, count) != count) {
			target.cancelWriting();
			throw PluginInstallException(
			    QCoreApplication::translate("PluginInstaller", "Unable to write the plugin library to \"%1\"")
			        .arg(path));
		}
	}
	// Commit is the step that puts the library at path; if it fails, nothing has replaced the old
	// file.
	if (!target.commit()) {
		throw PluginInstallException(
		    QCoreApplication::translate("PluginInstaller", "Unable to write the plugin library to \"%1\"").arg(path));
	}
}

/// Unpacks the library of the platform pair from the bundle, as `PluginBundle::extractLibrary`
/// describes; throws `PluginInstallException`.
QString extractLibrary(const QString &bundlePath, const QString &targetFolder) {
	const char *const platformOS = PluginBundle::platformOS;
	const char *const platformArch = PluginBundle::platformArch;
	try {
		std::ifstream archive(bundlePath.toStdString(), std::ios::binary);
		if (!archive) {
			throw Poco::FileNotFoundException(bundlePath.toStdString());
		}
		// The zip reader takes any other file for an empty archive.
		char signature[4] = {};
		// The first two bytes must be "PK"; a file shorter than four bytes fails the stream check.
		archive.read(signature, sizeof(signature));
		if (!archive || signature[0] != 'P' || signature[1] != 'K') {
			throw Poco::DataFormatException("not a zip archive");
		}
		// The signature read moved the position, so the stream is rewound before the zip directory
		// is read from it.
		archive.seekg(0);
		Poco::Zip::ZipArchive directory(archive);

		const auto manifestHeader = directory.findHeader("manifest.xml");
		if (manifestHeader == directory.headerEnd()) {
			throw PluginInstallException(
			    QCoreApplication::translate("PluginInstaller", "Unable to locate the plugin manifest (manifest.xml)"));
		}
		PluginManifest manifest;
		// Reading the directory can leave the stream at eof; the flags are cleared before the
		// manifest member is read.
		archive.clear();
		{
			// The block ends the manifest stream before the library member is read from the same
			// archive stream.
			Poco::Zip::ZipInputStream manifestStream(archive, manifestHeader->second);
			try {
				manifest.parse(manifestStream);
			} catch (const PluginManifestException &error) {
				throw PluginInstallException(
				    QCoreApplication::translate("PluginInstaller", "Error while processing manifest: %1")
				        .arg(QString::fromUtf8(error.what())));
			}
		}

		// Asking first turns a missing platform pair into a translated message naming the pair,
		// instead of getPluginPath's own exception.
		if (!manifest.hasPluginPath(platformOS, platformArch)) {
			throw PluginInstallException(
			    QCoreApplication::translate(
			        "PluginInstaller", "Unable to find plugin for the current OS (\"%1\") and architecture (\"%2\")")
			        .arg(QLatin1String(platformOS), QLatin1String(platformArch)));
		}
		const std::string memberName = manifest.getPluginPath(platformOS, platformArch);
		// Only the last component is kept, so "linux/x64/libfoo.so" is written as "libfoo.so"
		// directly in targetFolder.
		const QString fileName =
		    QString::fromStdString(memberName).section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
		// The full member name must stay inside the archive, and its last component must pass the
		// plain-file-name check, before anything is looked up or written.
		if (!isContainedMemberName(memberName) || !PluginBundle::isPlainFileName(fileName)) {
			throw PluginInstallException(
			    QCoreApplication::translate(
			        "PluginInstaller",
			        "The plugin library \"%1\" named in the manifest is not a file inside the bundle")
			        .arg(QString::fromStdString(memberName)));
		}
		const auto libraryHeader = directory.findHeader(memberName);
		if (libraryHeader == directory.headerEnd()) {
			throw PluginInstallException(
			    QCoreApplication::translate(
			        "PluginInstaller", "Unable to locate plugin library specified in manifest (\"%1\") in the bundle")
			        .arg(QString::fromStdString(memberName)));
		}
		// The written path is returned to the caller through drenot_pluginbundle_extract's result.
		const QString target = QDir(targetFolder).filePath(fileName);
		copyMember(archive, libraryHeader->second, target);
		return target;
	} catch (const Poco::Exception &error) {
		// Library errors, including the FileNotFound and DataFormat exceptions raised above,
		// become PluginInstallException with an untranslated prefix and the library's own text.
		throw PluginInstallException(QStringLiteral("Failed to process zip archive: ") +
		                             QString::fromStdString(error.displayText()));
	} catch (const std::ios_base::failure &error) {
		throw PluginInstallException(QStringLiteral("Failed to process zip archive: ") +
		                             QString::fromUtf8(error.what()));
	}
}

} // namespace

// No exception leaves the module. Install errors give their message, manifest errors their text,
// and any other std::exception gets the zip prefix; the more specific handlers come first so they
// win.
extern "C" DRENOT_PLUGINBUNDLE_EXPORT bool drenot_pluginbundle_extract(const QString *bundlePath,
                                                                       const QString *targetFolder, QString *result) {
	try {
		*result = extractLibrary(*bundlePath, *targetFolder);
		return true;
	} catch (const PluginInstallException &error) {
		*result = error.getMessage();
	} catch (const PluginManifestException &error) {
		*result = QString::fromUtf8(error.what());
	} catch (const std::exception &error) {
		*result = QStringLiteral("Failed to process zip archive: ") + QString::fromUtf8(error.what());
	}
	// Reached only after one of the handlers has put the reason into result.
	return false;
}
