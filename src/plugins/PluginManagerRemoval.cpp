#include "plugins/Plugin.h"
#include "plugins/PluginManager.h"

#include <mutex>

bool PluginManager::removePlugin(palvor_plugin_id_t id) {
	if (!pluginExists(id)) {
		return false;
	}
	// Stopped first, outside the collection lock: the plugin may still call the interface.
	unloadPlugin(id);
	std::unique_lock< std::shared_mutex > lock(m_pluginCollectionLock);
	return m_pluginHashMap.remove(id) > 0;
}
