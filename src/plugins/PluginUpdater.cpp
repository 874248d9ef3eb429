#include "plugins/PluginUpdater.h"

#include <QtCore/QtGlobal>

void PluginUpdater::checkForUpdates() {
	qDebug("PluginUpdater: no plugin offers updates");
}
