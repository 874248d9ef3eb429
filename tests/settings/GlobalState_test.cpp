/*
 * Tests a fresh GlobalState's field values, how its base folder is chosen and prepared, and that
 * it owns the listener manager it is handed. Each test builds a TempEnvironment first, and the
 * tests expect the home and data locations to resolve inside that temporary tree. CurrentFolder
 * changes the process working directory for one scope, so a relative settings path resolves
 * against a known folder.
 */
#include "TempEnvironment.h"

#include "model/ChannelListenerManager.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace {

/// Runs the test with the current folder set to dir.
class CurrentFolder {
public:
	// Saves the current path before switching, so the destructor can put it back.
	explicit CurrentFolder(const QString &dir) : m_previous(QDir::currentPath()) { QDir::setCurrent(dir); }
	// Restores the previous working folder, so later tests that resolve relative paths are not
	// affected.
	~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
	QString m_previous;
};

TEST(GlobalState, FreshObjectHoldsTheInitialValues) {
	TempEnvironment env;
	GlobalState state;

	EXPECT_EQ(state.mainWindow, nullptr);
	EXPECT_FALSE(state.serverHandler);
	EXPECT_FALSE(state.audioInput);
	EXPECT_FALSE(state.audioOutput);
	EXPECT_EQ(state.database, nullptr);
	EXPECT_EQ(state.log, nullptr);
	EXPECT_EQ(state.pluginManager, nullptr);
	EXPECT_EQ(state.lcd, nullptr);
	EXPECT_EQ(state.networkAccessManager, nullptr);
	EXPECT_FALSE(state.logEmitter);
	EXPECT_EQ(state.developerConsole, nullptr);
	EXPECT_EQ(state.talkingUI, nullptr);
	EXPECT_EQ(state.pushToTalkCount, 0);
	// No exact value is pinned here, only that it is above zero.
	EXPECT_GT(state.lastPushToTalkTime, 0u);
	EXPECT_EQ(state.pushToTalkInterval, 1000000u);
	EXPECT_EQ(state.voiceTarget, 0);
	EXPECT_EQ(state.previousVoiceTarget, 0);
	EXPECT_FALSE(state.pushToMute);
	EXPECT_FALSE(state.voiceTargetWithoutPosition);
	EXPECT_FALSE(state.audioWizardPositionalDemo);
	EXPECT_FALSE(state.inAudioWizard);
	EXPECT_FALSE(state.inConfigDialog);
	EXPECT_EQ(state.sessionId, 0u);
	EXPECT_EQ(state.rootPermissions, 0u);
	EXPECT_EQ(state.maxBandwidth, -1);
	EXPECT_EQ(state.usedBandwidth, -1);
	EXPECT_FALSE(state.attenuateOthers);
	EXPECT_FALSE(state.prioritySpeakerAttenuation);
	EXPECT_TRUE(state.serverAllowHtml);
	EXPECT_EQ(state.maxMessageLength, 5000u);
	EXPECT_EQ(state.maxImageMessageLength, 131072u);
	EXPECT_EQ(state.maxUsers, 0u);
	EXPECT_TRUE(state.recordingAllowed);
	EXPECT_FALSE(state.quit);
	EXPECT_TRUE(state.windowTitlePostfix.isEmpty());
	EXPECT_FALSE(state.dumpInputStreams);
	EXPECT_FALSE(state.printEchoCancelQueue);
	EXPECT_FALSE(state.channelListenerManager) << "the server model's registry is added by start-up";
	EXPECT_FALSE(state.easterEggTriggered);
	EXPECT_TRUE(state.settings.settingsLocation.isEmpty());
	EXPECT_FALSE(state.settings.backupCreatedThisRun);
	// Constructing a GlobalState does not publish it through g_globalState.
	EXPECT_EQ(g_globalState, nullptr);
}

TEST(GlobalState, DataFolderIsCreatedWithItsSubFolders) {
	TempEnvironment env;
	GlobalState state;

	// The writable data location resolved inside the temporary home. The constructor is expected
	// to use it unchanged as basePath.
	const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
	EXPECT_TRUE(dataDir.startsWith(env.home()));
	EXPECT_EQ(state.basePath.absolutePath(), dataDir);
	// Each of the three sub-folders must exist as a directory after construction.
	for (const char *folder : {"Plugins", "Overlay", "Themes"}) {
		EXPECT_TRUE(QFileInfo(state.basePath.filePath(QLatin1String(folder))).isDir()) << folder;
	}
}

TEST(GlobalState, RelativeConfigPathPicksItsFolder) {
	TempEnvironment env;
	// mkpath creates both work and work/sub in one call.
	QDir(env.home()).mkpath(QStringLiteral("work/sub"));
	// An existing entry of one of the names is left as it is, even when it is no folder.
	QFile themes(env.path(QStringLiteral("work/sub/Themes")));
	ASSERT_TRUE(themes.open(QIODevice::WriteOnly));
	themes.write("keep");
	themes.close();

	// With work as the current folder, sub/my_settings.json resolves to work/sub.
	CurrentFolder current(env.path(QStringLiteral("work")));
	GlobalState state(QStringLiteral("sub/my_settings.json"));

	// Compares against the canonical path, so a symbolic link in the temporary root does not cause
	// a mismatch.
	EXPECT_EQ(state.basePath.absolutePath(), QDir(env.path(QStringLiteral("work/sub"))).canonicalPath());
	EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("work/sub/Plugins"))).isDir());
	EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("work/sub/Overlay"))).isDir());
	// The existing Themes file is kept as a file and not replaced by a folder.
	EXPECT_TRUE(QFileInfo(env.path(QStringLiteral("work/sub/Themes"))).isFile());
}

TEST(GlobalState, HomeFolderWhenTheDataFolderCannotBeMade) {
	TempEnvironment env;
	// A file where the data folder's parent should be: no folder can be made below it.
	QFile blocker(env.path(QStringLiteral("blocked")));
	ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
	blocker.close();
	// Points the data home below the blocking file, so the data folder cannot be created.
	env.set("XDG_DATA_HOME", env.path(QStringLiteral("blocked/share")).toUtf8());

	GlobalState state;
	// When the data folder cannot be made, the fallback base is the home directory.
	EXPECT_EQ(state.basePath.absolutePath(), QDir::homePath());
	// Confirms that the home is the temporary one, so the fallback lands in the test tree.
	EXPECT_EQ(QDir::homePath(), env.home());
}

TEST(GlobalState, OwnsItsListenerManager) {
	TempEnvironment env;
	// A QPointer becomes null when the object it watches is destroyed, which lets the test observe
	// the end of the manager's life.
	QPointer< ChannelListenerManager > manager;
	{
		GlobalState state;
		state.channelListenerManager = std::make_shared< ChannelListenerManager >();
		// Only a non-owning pointer is kept outside, so the shared_ptr inside state is the only
		// owner.
		manager = state.channelListenerManager.get();
		ASSERT_FALSE(manager.isNull());
	}
	// Leaving the scope destroyed state, and with its last shared_ptr, the manager.
	EXPECT_TRUE(manager.isNull());
}

} // namespace
