/*
 * Tests for PluginInstaller on bundles written byte by byte and on bare library files. Each bundle
 * is checked for the exact error its construction throws, and for the absence of leftovers in the
 * private TMPDIR, the bundle folder and the install folder. Replacement and dialog answers are set
 * through DRENOT_TEST_MESSAGEBOX and DRENOT_TEST_PLUGIN_INSTALLER. As the expectations show, these
 * hold semicolon-separated answers given in order, one per question. PluginEnvironment supplies
 * the global state and plugin manager that the installer works against.
 */
#include "PluginFixture.h"
#include "TempEnvironment.h"
#include "plugins/PluginBundle.h"
#include "plugins/PluginError.h"
#include "plugins/PluginInstaller.h"
#include "plugins/PluginManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <Poco/Checksum.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Members = std::vector< std::pair< std::string, std::string > >;

// For example, manifest(pluginEntry("x.so")) gives a bundle of format version 1.0.0 whose assets
// hold one linux/x64 plugin element, named Test, with version 1.2.0.
std::string manifest(const std::string &plugins, const std::string &formatVersion = "1.0.0",
                     const std::string &version = "1.2.0") {
	return "<bundle version=\"" + formatVersion + "\"><assets>" + plugins + "</assets><name>Test</name><version>" +
	       version + "</version></bundle>";
}

// The defaults linux and x64 are what the cases expect as the current platform, as the "no pair
// for this platform" message shows.
std::string pluginEntry(const std::string &path, const std::string &os = "linux", const std::string &arch = "x64") {
	return "<plugin os=\"" + os + "\" arch=\"" + arch + "\">" + path + "</plugin>";
}

std::string fileContents(const QString &path) {
	QFile file(path);
	// A failed open marks the test failed, but an empty string is still returned.
	EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
	return file.readAll().toStdString();
}

/// A short stand-in of a file's bytes that failure messages can show.
std::string digest(const std::string &bytes) {
	return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha1).toHex().toStdString();
}

std::string fileDigest(const QString &path) {
	return digest(fileContents(path));
}

/// Every file and folder below root, relative to it, sorted.
QStringList listing(const QString &root) {
	QStringList entries;
	// Hidden and system entries are included, so no leftover can slip past the listing by its
	// kind.
	QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
	                QDirIterator::Subdirectories);
	while (it.hasNext()) {
		// Paths are made relative to root so expectations do not depend on where the temporary
		// folder lives.
		entries << QDir(root).relativeFilePath(it.next());
	}
	// Sorting removes the iterator's unspecified order from the comparison.
	entries.sort();
	return entries;
}

/// A data folder with the plugin manager, a private TMPDIR, and a folder for the test's bundles
/// (with an empty sub-folder, so that a member escaping upwards would land in the bundle folder).
class PluginInstallerTest : public ::testing::Test {
protected:
	PluginInstallerTest() {
		// TMPDIR is pointed at a folder the tests list, so any temporary file the installer leaves
		// behind becomes visible.
		m_tmp.set("TMPDIR", m_files.path(QStringLiteral("tmp")).toUtf8());
		QDir().mkpath(m_files.path(QStringLiteral("tmp")));
		QDir().mkpath(m_files.path(QStringLiteral("bundles")));
		// The plugin folder under the base path is created up front, so installs do not depend on
		// the installer making it.
		QDir().mkpath(env.state().basePath.absoluteFilePath(QStringLiteral("Plugins")));
	}

	/// A zip archive of stored members written byte by byte, so that any member name can be
	/// given, also those a zip library refuses to write.
	QString makeBundle(const Members &members, const QString &name = QStringLiteral("test.palvor_plugin")) {
		// Member records and their directory entries are built side by side. The directory is
		// appended once all members are written.
		QByteArray archive;
		QByteArray directory;
		for (const auto &member : members) {
			const QByteArray fileName = QByteArray::fromStdString(member.first);
			const QByteArray data = QByteArray::fromStdString(member.second);
			// The CRC-32 of the data goes into both the member's header and its directory entry.
			Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
			crc.update(data.constData(), static_cast< unsigned int >(data.size()));
			// This is the offset of the member's header, taken before the header is appended; the
			// directory entry points back at it.
			const quint32 offset = static_cast< quint32 >(archive.size());
			// The member header carries version 20, no flags, stored method 0 and a zero time and
			// date. Compressed and uncompressed sizes are equal because data is stored as is. No
			// extra field is written, and the name and raw bytes follow.
			archive += littleEndian(0x04034b50u, 4) + littleEndian(20, 2) + littleEndian(0, 2) + littleEndian(0, 2) +
			           littleEndian(0, 4) + littleEndian(crc.checksum(), 4) + littleEndian(data.size(), 4) +
			           littleEndian(data.size(), 4) + littleEndian(fileName.size(), 2) + littleEndian(0, 2) + fileName +
			           data;
			// The directory entry repeats the header fields and adds zero comment length, disk
			// number and attributes. It ends with the header's offset and the name.
			directory += littleEndian(0x02014b50u, 4) + littleEndian(20, 2) + littleEndian(20, 2) + littleEndian(0, 2) +
			             littleEndian(0, 2) + littleEndian(0, 4) + littleEndian(crc.checksum(), 4) +
			             littleEndian(data.size(), 4) + littleEndian(data.size(), 4) +
			             littleEndian(fileName.size(), 2) + littleEndian(0, 2) + littleEndian(0, 2) +
			             littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 4) + littleEndian(offset, 4) +
			             fileName;
		}
		// The directory starts right after the last member's data.
		const quint32 directoryOffset = static_cast< quint32 >(archive.size());
		// The end record gives disk 0, the entry count twice, the directory's size and offset, and
		// an empty comment. Counts are cut to 16 bits and sizes to 32; the 104857600-byte member
		// still fits.
		archive += directory + littleEndian(0x06054b50u, 4) + littleEndian(0, 2) + littleEndian(0, 2) +
		           littleEndian(members.size(), 2) + littleEndian(members.size(), 2) +
		           littleEndian(directory.size(), 4) + littleEndian(directoryOffset, 4) + littleEndian(0, 2);
		const QString path = m_files.path(QStringLiteral("bundles/") + name);
		QFile file(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(archive);
		return path;
	}

	// The lowest byte comes first, so littleEndian(0x0102, 2) gives the bytes 0x02 then 0x01.
	static QByteArray littleEndian(quint64 value, int bytes) {
		QByteArray out;
		for (int i = 0; i < bytes; ++i) {
			out.append(static_cast< char >((value >> (8 * i)) & 0xff));
		}
		return out;
	}

	/// The message of the exception the installer's construction throws, or "" when none.
	static std::string constructionFailure(const QString &path) {
		// The installer is built and destroyed inside the try block. Exceptions of any other type
		// propagate to the test.
		try {
			PluginInstaller installer{QFileInfo(path)};
		} catch (const PluginInstallException &failure) {
			return failure.getMessage().toStdString();
		}
		return std::string();
	}

	QString library() const { return testPluginPath(QStringLiteral("plugin_full")); }
	QString installDir() const { return PluginInstaller::getInstallDir(); }

	// Members are destroyed in reverse order, so env is torn down before m_tmp and m_files.
	TempEnvironment m_files;
	TempEnvironment m_tmp;
	PluginEnvironment env;
};

struct BundleCase {
	const char *label;
	Members members;
	std::string message;
};

TEST_F(PluginInstallerTest, BundlesThatCannotBeInstalledNameTheirFaultAndWriteNothing) {
	// Valid library bytes make each case fail only on the fault its label names.
	const std::string so = fileContents(library());
	const std::vector< BundleCase > cases = {
	    {"manifest in a sub-folder",
	     {{"sub/manifest.xml", manifest(pluginEntry("x.so"))}, {"x.so", so}},
	     "Unable to locate the plugin manifest (manifest.xml)"},
	    {"format version 1.0",
	     {{"manifest.xml", manifest(pluginEntry("x.so"), "1.0")}, {"x.so", so}},
	     "Error while processing manifest: Plugin manifest uses unknown format version \"1.0\""},
	    {"format version 2.0.0",
	     {{"manifest.xml", manifest(pluginEntry("x.so"), "2.0.0")}, {"x.so", so}},
	     "Error while processing manifest: Plugin manifest uses unknown format version \"2.0.0\""},
	    {"no pair for this platform",
	     {{"manifest.xml", manifest(pluginEntry("x.dll", "windows"))}, {"x.dll", so}},
	     "Unable to find plugin for the current OS (\"linux\") and architecture (\"x64\")"},
	    {"a path with line breaks",
	     {{"manifest.xml", manifest(pluginEntry("\n  x.so\n"))}, {"x.so", so}},
	     "Unable to locate plugin library specified in manifest (\"\n  x.so\n\") in the bundle"},
	    {"a member escaping upwards",
	     {{"manifest.xml", manifest(pluginEntry("../x.so"))}, {"../x.so", so}},
	     "The plugin library \"../x.so\" named in the manifest is not a file inside the bundle"},
	    {"an absolute member",
	     {{"manifest.xml", manifest(pluginEntry("/abs.so"))}, {"/abs.so", so}},
	     "The plugin library \"/abs.so\" named in the manifest is not a file inside the bundle"},
	    {"an empty path",
	     {{"manifest.xml", manifest(pluginEntry(""))}, {"x.so", so}},
	     "Error while processing manifest: Plugin manifest declares \"plugin\" element with empty path"},
	    {"a path ending in a separator",
	     {{"manifest.xml", manifest(pluginEntry("lib/"))}, {"x.so", so}},
	     "The plugin library \"lib/\" named in the manifest is not a file inside the bundle"},
	    {"a member of 100 MiB",
	     {{"manifest.xml", manifest(pluginEntry("big.so"))}, {"big.so", std::string(100u << 20, '\0')}},
	     "The plugin library in the bundle is larger than 64 MiB"},
	    {"version 1.2",
	     {{"manifest.xml", manifest(pluginEntry("x.so"), "1.0.0", "1.2")}, {"x.so", so}},
	     "Error while processing manifest: Plugin manifest specifies version that does not follow the format "
	     "major.minor.path"},
	    {"version v1.2.3",
	     {{"manifest.xml", manifest(pluginEntry("x.so"), "1.0.0", "v1.2.3")}, {"x.so", so}},
	     "Error while processing manifest: Plugin manifest specifies version that does not follow the format "
	     "major.minor.path"},
	    {"malformed XML",
	     {{"manifest.xml", "<bundle"}},
	     "Error while processing manifest: Plugin manifest uses "
	     "malformed XML"},
	    {"a library that is no plugin",
	     {{"manifest.xml", manifest(pluginEntry("x.so"))}, {"x.so", "not a library"}},
	     "Unable to load plugin \"x.so\" - check the plugin interface!"},
	};
	const QString bundles = m_files.path(QStringLiteral("bundles"));
	for (std::size_t i = 0; i < cases.size(); ++i) {
		SCOPED_TRACE(cases[i].label);
		const QString bundle = makeBundle(cases[i].members);
		// Beyond the message, nothing may be left in TMPDIR, next to the bundle, in the install
		// folder or at the absolute path.
		EXPECT_EQ(constructionFailure(bundle), cases[i].message);
		EXPECT_EQ(listing(m_files.path(QStringLiteral("tmp"))), QStringList());
		EXPECT_EQ(listing(bundles), QStringList{QStringLiteral("test.palvor_plugin")});
		EXPECT_EQ(listing(installDir()), QStringList());
		EXPECT_FALSE(QFile::exists(QStringLiteral("/abs.so")));
		// The bundle is removed so the next case's listing of the bundle folder sees only its own
		// bundle.
		QFile::remove(bundle);
	}
}

TEST_F(PluginInstallerTest, FilesThatAreNoPluginFilesAreRefusedByName) {
	QFile zip(m_files.path(QStringLiteral("bundles/plugin.zip")));
	ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
	zip.close();
	for (const QString &path :
	     {m_files.path(QStringLiteral("bundles")), m_files.path(QStringLiteral("missing.so")), zip.fileName()}) {
		EXPECT_EQ(constructionFailure(path),
		          "The file \"" + QFileInfo(path).fileName().toStdString() + "\" is not a valid plugin file!");
	}
	const QString notZip = m_files.path(QStringLiteral("bundles/x.PALVOR_PLUGIN"));
	QFile bad(notZip);
	ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
	bad.write("no zip");
	bad.close();
	// rfind with position 0 is a starts-with check. The upper-case extension still reaches the zip
	// step, so the extension match ignores case.
	EXPECT_EQ(constructionFailure(notZip).rfind("Failed to process zip archive: ", 0), 0u);
}

TEST_F(PluginInstallerTest, AGoodBundleInstallsItsFirstLibraryForThisPlatformAndLeavesNoTemporaryFile) {
	const std::string so = fileContents(library());
	// Only the first linux/x64 entry in manifest order is installed, under its base name, so
	// lib/first.so becomes first.so. second.so and the windows entry are not installed.
	const QString bundle =
	    makeBundle({{"manifest.xml", manifest(pluginEntry("lib/first.so") + pluginEntry("second.so") +
	                                          pluginEntry("other.dll", "windows"))},
	                {"lib/first.so", so},
	                {"second.so", so}},
	               QStringLiteral("Good.Palvor_Plugin"));
	PluginInstaller installer{QFileInfo(bundle)};
	// The labels come from the plugin library's own metadata, not from the manifest's name "Test".
	EXPECT_EQ(installer.qlName->text(), QStringLiteral("Test plugin"));
	EXPECT_EQ(installer.qlVersion->text(), QStringLiteral("v3.4.5 (API v1.2.0)"));
	EXPECT_EQ(installer.qlAuthor->text(), QStringLiteral("Test author"));
	EXPECT_EQ(installer.qlDescription->text(), QStringLiteral("A plugin for the tests"));
	ASSERT_TRUE(installer.install());
	EXPECT_EQ(listing(installDir()), QStringList{QStringLiteral("first.so")});
	EXPECT_EQ(fileDigest(installDir() + QStringLiteral("/first.so")), digest(so));
	EXPECT_TRUE(QFile::exists(bundle));
}

TEST_F(PluginInstallerTest, ALibraryIsCopiedAndStaysWhereItWas) {
	const QString source = m_files.path(QStringLiteral("bundles/Plugin.SO"));
	ASSERT_TRUE(QFile::copy(library(), source));
	PluginInstaller installer{QFileInfo(source)};
	EXPECT_TRUE(installer.install());
	EXPECT_TRUE(QFile::exists(source));
	// The copy keeps the source's file name, upper-case extension included.
	EXPECT_EQ(listing(installDir()), QStringList{QStringLiteral("Plugin.SO")});
	// The installed file itself: nothing to do.
	PluginInstaller again{QFileInfo(installDir() + QStringLiteral("/Plugin.SO"))};
	// Installing the installed file itself returns false, and no question is expected before that.
	EXPECT_FALSE(again.install());
}

TEST_F(PluginInstallerTest, ReplacingAnInstalledPluginAsksAndANoKeepsItLoaded) {
	const QString installed = env.install(QStringLiteral("plugin_full"), QStringLiteral("same.so"));
	// The rescan is needed for pluginAt to find the installed copy.
	env.manager().rescanPlugins();
	const std::shared_ptr< Plugin > old = env.pluginAt(installed);
	ASSERT_TRUE(old);
	ASSERT_TRUE(env.manager().loadPlugin(old->getID()));
	const QString source = m_files.path(QStringLiteral("bundles/same.so"));
	ASSERT_TRUE(QFile::copy(testPluginPath(QStringLiteral("plugin_mandatory_only")), source));
	const std::string oldBytes = fileDigest(installed);

	// A "no" to the replacement question must leave the loaded plugin, its manager entry and its
	// bytes untouched.
	m_tmp.set("DRENOT_TEST_MESSAGEBOX", "no");
	{
		PluginInstaller installer{QFileInfo(source)};
		EXPECT_FALSE(installer.install());
	}
	EXPECT_TRUE(old->isLoaded());
	EXPECT_TRUE(env.manager().pluginExists(old->getID()));
	EXPECT_EQ(fileDigest(installed), oldBytes);

	// A "yes" unloads the old plugin, drops it from the manager and overwrites the file with the
	// new library.
	m_tmp.set("DRENOT_TEST_MESSAGEBOX", "yes");
	{
		PluginInstaller installer{QFileInfo(source)};
		EXPECT_TRUE(installer.install());
	}
	EXPECT_FALSE(env.manager().pluginExists(old->getID()));
	EXPECT_FALSE(old->isLoaded());
	EXPECT_EQ(fileDigest(installed), fileDigest(source));
}

TEST_F(PluginInstallerTest, AFileOfNoPluginIsReplacedOnlyAfterAsking) {
	const QString stray = installDir() + QStringLiteral("/stray.so");
	QFile file(stray);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("old");
	file.close();
	const QString source = m_files.path(QStringLiteral("bundles/stray.so"));
	ASSERT_TRUE(QFile::copy(library(), source));
	// The two answers are used up in order, one by each install call on the same installer.
	m_tmp.set("DRENOT_TEST_MESSAGEBOX", "no;yes");
	PluginInstaller installer{QFileInfo(source)};
	EXPECT_FALSE(installer.install());
	EXPECT_EQ(fileDigest(stray), digest("old"));
	EXPECT_TRUE(installer.install());
	EXPECT_EQ(fileDigest(stray), fileDigest(source));
}

TEST_F(PluginInstallerTest, AFailedInstallLeavesTheOldPluginInPlace) {
	const QString installed = env.install(QStringLiteral("plugin_full"), QStringLiteral("keep.so"));
	const std::string oldBytes = fileDigest(installed);
	const QString source = m_files.path(QStringLiteral("bundles/keep.so"));
	ASSERT_TRUE(QFile::copy(testPluginPath(QStringLiteral("plugin_mandatory_only")), source));
	m_tmp.set("DRENOT_TEST_MESSAGEBOX", "yes");
	PluginInstaller installer{QFileInfo(source)};
	// The file to install goes away after it was checked: the copy cannot be made.
	ASSERT_TRUE(QFile::remove(source));
	std::string message;
	try {
		installer.install();
	} catch (const PluginInstallException &failure) {
		message = failure.getMessage().toStdString();
	}
	// The message names both the source path and the existing target path.
	EXPECT_EQ(message, "Unable to copy plugin library from \"" + source.toStdString() + "\" to \"" +
	                       installed.toStdString() + "\"");
	EXPECT_EQ(fileDigest(installed), oldBytes);
}

TEST_F(PluginInstallerTest, TheConfirmationIsAnsweredThroughTheDialog) {
	const QString source = m_files.path(QStringLiteral("bundles/asked.so"));
	ASSERT_TRUE(QFile::copy(library(), source));
	// exec takes its yes or no from this variable instead of waiting for a click. "no" gives
	// Rejected with nothing installed, and "yes" gives Accepted with the file installed.
	m_tmp.set("DRENOT_TEST_PLUGIN_INSTALLER", "no;yes");
	{
		PluginInstaller installer{QFileInfo(source)};
		EXPECT_EQ(installer.exec(), QDialog::Rejected);
		EXPECT_EQ(listing(installDir()), QStringList());
	}
	{
		PluginInstaller installer{QFileInfo(source)};
		EXPECT_EQ(installer.exec(), QDialog::Accepted);
		EXPECT_EQ(listing(installDir()), QStringList{QStringLiteral("asked.so")});
	}
}

TEST_F(PluginInstallerTest, AFailureAfterYesReachesTheOpener) {
	const QString source = m_files.path(QStringLiteral("bundles/blocked.so"));
	ASSERT_TRUE(QFile::copy(library(), source));
	QDir(installDir()).removeRecursively();
	// A file where the plugin folder should be: the folder cannot be made.
	QFile blocker(installDir());
	ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
	blocker.close();
	m_tmp.set("DRENOT_TEST_PLUGIN_INSTALLER", "yes");
	PluginInstaller installer{QFileInfo(source)};
	// The install exception propagates out of exec, and the dialog must not stay visible
	// afterwards.
	EXPECT_THROW(installer.exec(), PluginInstallException);
	EXPECT_FALSE(installer.isVisible());
}

TEST_F(PluginInstallerTest, ScreenshotShowsThePromptThePluginAndBothButtons) {
	const QString source = m_files.path(QStringLiteral("bundles/shot.so"));
	ASSERT_TRUE(QFile::copy(library(), source));
	PluginInstaller installer{QFileInfo(source)};
	installer.show();
	const QImage shot = installer.grab().toImage();
	ASSERT_FALSE(shot.isNull());
	// The image is saved for people to look at; the checks below are what fail the test.
	const QString target = QStringLiteral(DRENOT_TEST_SCREENSHOT_DIR "/plugin-installer.png");
	QDir().mkpath(QFileInfo(target).path());
	EXPECT_TRUE(shot.save(target));
	const QRect window = installer.rect();
	for (QWidget *widget : std::initializer_list< QWidget * >{installer.qlPrompt, installer.qlName, installer.qlVersion,
	                                                          installer.qlAuthor, installer.qlDescription,
	                                                          installer.qpbYes, installer.qpbNo}) {
		SCOPED_TRACE(widget->objectName().toStdString());
		EXPECT_TRUE(widget->isVisible());
		// Each widget's rectangle in dialog coordinates must lie wholly inside the dialog.
		const QRect area(widget->mapTo(&installer, QPoint(0, 0)), widget->size());
		EXPECT_TRUE(window.contains(area));
		if (QLabel *label = qobject_cast< QLabel * >(widget)) {
			// Whole lines of text fit: the label is at least as tall as its text needs.
			EXPECT_GE(label->height(), label->heightForWidth(label->width()) > 0 ? label->heightForWidth(label->width())
			                                                                     : label->sizeHint().height());
		}
	}
	// The Yes button must be at least as wide as its text.
	EXPECT_GE(installer.qpbYes->width(), installer.qpbYes->fontMetrics().horizontalAdvance(QStringLiteral("Yes")));
}

} // namespace
