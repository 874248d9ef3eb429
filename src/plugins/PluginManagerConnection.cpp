// The plugin manager's view of the server connection.

#include "plugins/PluginManager.h"

void PluginManager::on_serverConnected() {
	m_serverConnectionActive.store(true);
}

void PluginManager::on_serverDisconnected() {
	m_serverConnectionActive.store(false);
}
