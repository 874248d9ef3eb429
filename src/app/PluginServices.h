#ifndef DRENOT_APP_PLUGINSERVICES_H_
#define DRENOT_APP_PLUGINSERVICES_H_

/// Registers what the plugin interface reaches above its layer: the main window's transmission
/// mode, self-mute and self-deafen actions, its user model for the own comment, and the running
/// audio output for samples. GUI thread, before any plugin is loaded.
void registerPluginServices();

#endif
