#ifndef DRENOT_PLUGINS_PLUGINUPDATER_H_
#define DRENOT_PLUGINS_PLUGINUPDATER_H_

/// Checks the loaded plugins for updates. Safe to run on a pool thread.
class PluginUpdater {
public:
	/// Checks every loaded plugin that names an update address; none does yet, so nothing is offered.
	void checkForUpdates();
};

#endif
