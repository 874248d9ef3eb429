/*
 * Exercises Settings::findSettingsLocation in the fixture's isolated home: which candidate folder
 * wins when several hold a file, which older file name wins, that a read-only file is passed over,
 * and what comes back when nothing exists. A true first argument searches the older names
 * (palvor.conf, Palvor.ini) instead of palvor_settings.json, and the second reports whether an
 * existing file was chosen.
 */
#include "SettingsDiskFixture.h"

#include <unistd.h>

namespace {

using SettingsLocationTest = SettingsDiskTest;

TEST_F(SettingsLocationTest, WithoutAnyFileTheNewFileGoesToTheConfigFolder) {
	bool found = true;
	const QString result = Settings::findSettingsLocation(false, &found);
	EXPECT_FALSE(found);
	EXPECT_EQ(result, settingsPath());
	// Pure lookup: nothing was created.
	EXPECT_FALSE(QFileInfo::exists(configDir()));

	// With nothing found, the older-format search still proposes palvor.conf in the config folder.
	EXPECT_EQ(Settings::findSettingsLocation(true, &found), configDir() + QStringLiteral("/palvor.conf"));
	EXPECT_FALSE(found);
}

TEST_F(SettingsLocationTest, EarlierCandidateFolderWins) {
	const QString localData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
	const QString nativeDir = m_env.path(QStringLiteral(".config/Drenot"));
	writeText(nativeDir + QStringLiteral("/palvor_settings.json"), "{}");

	bool found = false;
	EXPECT_EQ(Settings::findSettingsLocation(false, &found), nativeDir + QStringLiteral("/palvor_settings.json"));
	EXPECT_TRUE(found);

	// The search order is AppLocalDataLocation, then settingsPath(), then .config/Drenot, so each
	// file written here outranks the previous winner.
	writeText(settingsPath(), "{}");
	EXPECT_EQ(Settings::findSettingsLocation(false, &found), settingsPath());

	writeText(localData + QStringLiteral("/palvor_settings.json"), "{}");
	EXPECT_EQ(Settings::findSettingsLocation(false, &found), localData + QStringLiteral("/palvor_settings.json"));
	EXPECT_TRUE(found);
}

TEST_F(SettingsLocationTest, LaterLegacyNameWins) {
	writeText(configDir() + QStringLiteral("/palvor.conf"), "[audio]\n");
	const QString localData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
	writeText(m_env.path(QStringLiteral(".config/Drenot/Palvor.ini")), "[audio]\n");

	bool found = false;
	// Of the two older files, Palvor.ini in .config/Drenot beats palvor.conf in the config folder.
	EXPECT_EQ(Settings::findSettingsLocation(true, &found), m_env.path(QStringLiteral(".config/Drenot/Palvor.ini")));
	EXPECT_TRUE(found);
	// The new-format search is not distracted by older files.
	Settings::findSettingsLocation(false, &found);
	EXPECT_FALSE(found);
	Q_UNUSED(localData);
}

TEST_F(SettingsLocationTest, ReadOnlyFileIsSkipped) {
	// Root bypasses permission bits, so the read-only file could not be told apart.
	if (::geteuid() == 0) {
		GTEST_SKIP() << "every file is writable for root";
	}
	const QString localData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
	const QString readOnly = localData + QStringLiteral("/palvor_settings.json");
	writeText(readOnly, "{}");
	QFile::setPermissions(readOnly, QFile::ReadOwner);
	writeText(settingsPath(), "{}");

	// The read-only file would win by order, so getting settingsPath() proves it was skipped.
	EXPECT_EQ(Settings::findSettingsLocation(), settingsPath());
}

} // namespace
