// The plugin manager's view of the server connection.

#include "plugins/PluginManager.h"

#include "plugins/PluginAPI.h"

void PluginManager::on_serverConnected() {
	m_serverConnectionActive.store(true);
}

void PluginManager::on_serverDisconnected() {
	m_serverConnectionActive.store(false);
	// The microphone a plugin forced on does not carry over into the next connection.
	API::clearMicrophoneOverride();
}
