/*
 * Checks how Settings::save writes the JSON settings file, using the SettingsDiskTest fixture for
 * the config folder, the settings and backup paths, file read and write helpers, and the log
 * messages captured in m_messages. Each test builds a Settings, changes a few fields, calls save,
 * and then checks which files exist in the folder, what they contain, their permissions and the
 * backupCreatedThisRun flag. Together the tests fix the order a save must follow. Bad paths are
 * refused. A temporary file is written beside the target. The old file is copied to the backup
 * once per Settings object. The temporary file is then renamed over the target.
 */
#include "SettingsDiskFixture.h"

#include <QtCore/QDirIterator>

#include <stdexcept>

#include <unistd.h>

namespace {

using SettingsSaveTest = SettingsDiskTest;

// Lists plain and hidden files, sorted by name, so the result can be compared with a fixed
// QStringList and subfolders are left out.
QStringList filesIn(const QString &dir) {
	return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Compares the whole permission set, so any group, other or execute bit makes this false. The user
// bits are included because Qt reports them next to the owner bits for a file the current user
// owns.
bool isOwnerOnly(const QString &path) {
	return QFile::permissions(path) == (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// Both an .ini name and an uppercase .JSON name must throw, so the extension check is
// case-sensitive. Neither file may appear, and the refusal must not count as a backup.
TEST_F(SettingsSaveTest, RefusesAPathWithoutJsonEnding) {
	Settings settings;
	for (const QString &path : {m_env.path(QStringLiteral("settings.ini")), m_env.path(QStringLiteral("s.JSON"))}) {
		try {
			settings.save(path);
			FAIL() << "no error for " << path.toStdString();
		} catch (const std::exception &error) {
			EXPECT_STREQ(error.what(), "Expected settings file to have \".json\" extension");
		}
		EXPECT_FALSE(QFileInfo::exists(path));
	}
	EXPECT_FALSE(settings.backupCreatedThisRun);
}

// save() without an argument does not use settingsLocation. The .conf name would be refused by
// save(path), yet no error comes and no file is created at that name.
TEST_F(SettingsSaveTest, SaveWithoutPathNeverRaises) {
	Settings settings;
	settings.settingsLocation = m_env.path(QStringLiteral("given.conf"));
	EXPECT_NO_THROW(settings.save());
	EXPECT_FALSE(QFileInfo::exists(settings.settingsLocation));
}

// Traces three saves in one run. The first has nothing to back up. The second copies the first
// file's bytes to .back before replacing it. The third leaves .back as it was.
TEST_F(SettingsSaveTest, BackupIsTakenOncePerRunBeforeTheFirstReplace) {
	Settings settings;
	settings.mute = true;
	settings.save();

	// The first save creates the folder and the file, owner-only, and no backup.
	ASSERT_TRUE(QFileInfo::exists(settingsPath()));
	EXPECT_EQ(filesIn(configDir()), QStringList{QStringLiteral("palvor_settings.json")});
	EXPECT_TRUE(isOwnerOnly(settingsPath()));
	EXPECT_FALSE(settings.backupCreatedThisRun);
	// Saving to the default path does not record that path in settingsLocation.
	EXPECT_TRUE(settings.settingsLocation.isEmpty());
	const QByteArray first = readText(settingsPath());
	EXPECT_TRUE(first.endsWith("}\n"));
	EXPECT_EQ(readJson(settingsPath())["audio"]["mute"], true);

	settings.mute = false;
	settings.deaf = true;
	settings.save();
	EXPECT_TRUE(settings.backupCreatedThisRun);
	EXPECT_EQ(readText(backupPath()), first);
	EXPECT_TRUE(isOwnerOnly(backupPath()));
	const QByteArray second = readText(settingsPath());
	EXPECT_EQ(readJson(settingsPath())["audio"]["deaf"], true);

	settings.deaf = false;
	settings.save();
	// Later saves of the run keep the backup of the file as the run first found it.
	EXPECT_EQ(readText(backupPath()), first);
	// The main file still changes on the third save, even though its backup is not refreshed.
	EXPECT_NE(readText(settingsPath()), second);
	EXPECT_EQ(filesIn(configDir()),
	          (QStringList{QStringLiteral("palvor_settings.json"), QStringLiteral("palvor_settings.json.back")}));
}

// A new Settings object counts as a new run. Its first save backs up the file as the previous run
// left it, even though that run already made a backup.
TEST_F(SettingsSaveTest, NewRunStartsANewBackup) {
	Settings firstRun;
	firstRun.mute = true;
	firstRun.save();
	firstRun.save();

	Settings secondRun;
	secondRun.load(settingsPath());
	secondRun.deaf = true;
	const QByteArray before = readText(settingsPath());
	secondRun.save();
	EXPECT_EQ(readText(backupPath()), before);
}

// Only the .back file exists at the start. load falls back to it and logs that, but
// settingsLocation is set to the main path, not the backup path.
TEST_F(SettingsSaveTest, OnlyTheBackupExisting) {
	Settings old;
	old.palvor_has_quit_normally = true;
	old.mute = true;
	writeDocument(backupPath(), old);
	const QByteArray backup = readText(backupPath());

	Settings settings;
	settings.load();
	EXPECT_TRUE(settings.mute);
	EXPECT_EQ(settings.settingsLocation, settingsPath());
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading backup settings from \"%1\"").arg(backupPath())));

	// The first save finds no main file and leaves the backup alone.
	settings.save();
	EXPECT_EQ(readText(backupPath()), backup);
	EXPECT_FALSE(settings.backupCreatedThisRun);
	const QByteArray firstSave = readText(settingsPath());

	// The second turns the first save's file into the backup.
	settings.deaf = true;
	settings.save();
	EXPECT_EQ(readText(backupPath()), firstSave);
}

// After three saves the folder holds only the main file and .back. No leftover .tmp appears in the
// system temp folder either, because the temporary file is created next to the target.
TEST_F(SettingsSaveTest, LeavesNoTemporaryFileBehind) {
	Settings settings;
	for (int i = 0; i < 3; ++i) {
		settings.save();
	}
	EXPECT_EQ(filesIn(configDir()),
	          (QStringList{QStringLiteral("palvor_settings.json"), QStringLiteral("palvor_settings.json.back")}));
	EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(QStringLiteral("palvor_settings.json.tmp"))));
}

// A regular file sits where the folder should be, so creating the directory fails and so does
// writing the temporary file. save logs both failures instead of throwing, and the blocking file
// keeps its bytes.
TEST_F(SettingsSaveTest, UnwritableFolderKeepsTheOldFile) {
	const QString blocked = m_env.path(QStringLiteral("blocked"));
	writeText(blocked, "a file, not a folder");
	Settings settings;
	settings.save(blocked + QStringLiteral("/palvor_settings.json"));
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Failed to create directory for settings at ")));
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Failed at writing temporary settings file: ")));
	EXPECT_EQ(readText(blocked), QByteArray("a file, not a folder"));
}

// Runs twice: once with an absolute link to an existing file, once with a relative link to a file
// that does not exist yet. Each save must replace the link's target, leave the link itself in
// place, and put the backup at backupPath beside the link.
TEST_F(SettingsSaveTest, SavingThroughASymbolicLinkReplacesTheFileItNames) {
	for (const bool targetExists : {true, false}) {
		// The second link is relative, as link farms of dotfile managers make them.
		SCOPED_TRACE(targetExists ? "link to a file" : "relative link to a file not yet made");
		const QString targetDir = m_env.path(targetExists ? QStringLiteral("kept") : QStringLiteral("new"));
		const QString target = targetDir + QStringLiteral("/real.json");
		QDir().mkpath(targetDir);
		QDir().mkpath(configDir());
		// Clears the backup left by the previous iteration, so the check at the end sees only this
		// iteration's backup.
		QFile::remove(backupPath());
		if (targetExists) {
			Settings old;
			old.deaf = true;
			writeDocument(target, old);
		}
		// A relative link is resolved against the folder the link lives in, so the text is
		// computed from configDir.
		const QString linkText = targetExists ? target : QDir(configDir()).relativeFilePath(target);
		ASSERT_EQ(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(settingsPath()).constData()), 0);
		const QByteArray before = readText(target);

		Settings settings;
		settings.mute = true;
		settings.save(settingsPath());
		const QByteArray firstSave = readText(target);
		settings.tts_volume = 42;
		settings.save(settingsPath());

		EXPECT_TRUE(QFileInfo(settingsPath()).isSymLink());
		EXPECT_EQ(QFileInfo(settingsPath()).symLinkTarget(), target);
		EXPECT_EQ(readJson(target)["tts"]["tts_volume"], 42);
		// The temporary file went to the target's folder and was renamed there; the backup stays
		// where the load looks for it.
		EXPECT_EQ(filesIn(targetDir), QStringList{QStringLiteral("real.json")});
		EXPECT_TRUE(isOwnerOnly(target));
		// With an existing target, the first save backs up the content found before the run.
		// Without one, the first save has nothing to back up, so the second save's backup holds
		// firstSave.
		EXPECT_EQ(readText(backupPath()), targetExists ? before : firstSave);
		// Removing the link lets the next iteration create it again at the same path.
		EXPECT_TRUE(QFile::remove(settingsPath()));
	}
}

// The enum values cast here have no JSON spelling. audio ends up holding only mute, so the bad
// transmit_mode is dropped along with every key left at its default. The ui group disappears
// entirely. show_mode is written as "LinkedChannels", and zoom is still written.
TEST_F(SettingsSaveTest, AValueWithoutSpellingDoesNotStopTheSave) {
	Settings settings;
	settings.mute = true;
	settings.transmit_mode = static_cast< Settings::AudioTransmit >(9);
	settings.quit_behavior = static_cast< Settings::QuitBehavior >(-1);
	settings.overlay.show_mode = static_cast< OverlaySettings::ShowMode >(7);
	settings.overlay.zoom = 0.5;
	settings.save();

	nlohmann::json document = readJson(settingsPath());
	EXPECT_EQ(document["audio"], (nlohmann::json{{"mute", true}}));
	EXPECT_FALSE(document.contains("ui"));
	EXPECT_EQ(document["overlay"]["show_mode"], "LinkedChannels");
	EXPECT_EQ(document["overlay"]["zoom"], 0.5);
	// Each key without a spelling is named, so the user can tell which setting went back.
	for (const char *key : {"audio/transmit_mode", "ui/quit_behavior", "overlay/show_mode"}) {
		EXPECT_TRUE(m_messages.contains(QStringLiteral("Settings: %1 holds a value without a spelling").arg(key)))
		    << key << "\n"
		    << m_messages.lines().join('\n').toStdString();
	}
}

// The proxy password must not appear anywhere in the file's bytes.
TEST_F(SettingsSaveTest, ProxyPasswordStaysOutOfTheFile) {
	Settings settings;
	settings.proxy_password = QStringLiteral("s3cret-proxy");
	settings.save();
	EXPECT_FALSE(readText(settingsPath()).contains("s3cret-proxy"));
}

} // namespace
