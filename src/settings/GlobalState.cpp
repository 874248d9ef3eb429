/*
 * Builds the process-wide state: stamps the push-to-talk clock, settles on a data folder and makes
 * sure its Plugins, Overlay and Themes subfolders exist.
 */
#include "settings/GlobalState.h"

#include "core/Timer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

GlobalState *g_globalState = nullptr;

namespace {

// Tries the settings file's folder first, then the writable app data location, creating it if
// needed, and falls back to the home folder when that location is empty or cannot be created.
QDir chooseBasePath(const QString &configFile) {
	if (!configFile.isEmpty()) {
		return QDir(QFileInfo(configFile).absolutePath());
	}

	const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
	if (!dataLocation.isEmpty()) {
		QDir dataDir(dataLocation);
		if (!dataDir.exists()) {
			QDir::root().mkpath(dataDir.absolutePath());
		}
		if (dataDir.exists()) {
			return dataDir;
		}
	}
	return QDir::home();
}

} // namespace

GlobalState::GlobalState(const QString &configFile) {
	lastPushToTalkTime = monotonicMicroseconds();
	basePath = chooseBasePath(configFile);

	for (const QString &folder : {QStringLiteral("Plugins"), QStringLiteral("Overlay"), QStringLiteral("Themes")}) {
		if (!basePath.exists(folder)) {
			basePath.mkpath(folder);
		}
	}
}

// Members go in reverse order of declaration: the listener manager first, the settings last.
GlobalState::~GlobalState() {
	channelListenerManager.reset();
}
