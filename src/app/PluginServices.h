#ifndef DRENOT_APP_PLUGINSERVICES_H_
#define DRENOT_APP_PLUGINSERVICES_H_

/// Registers what the plugin interface reaches above its layer: the main window's transmission
/// mode, self-mute and self-deafen actions, its user model for the own comment, and the running
/// audio output for samples. GUI thread, before any plugin is loaded.
void registerPluginServices();

/// Connects the audio engine's hooks to the plugin manager (direct connections, on the audio
/// threads): every playback object made from now on, and every capture object through the capture
/// services. GUI thread, once the plugin manager exists.
void connectPluginAudioHooks();

#endif
