#ifndef DRENOT_APP_SHORTCUTENGINESETUP_H_
#define DRENOT_APP_SHORTCUTENGINESETUP_H_

/// Registers how the first global shortcut makes the shortcut engine: the Linux input engine
/// reading the X display and the input devices, its bindings taken from the live settings, a
/// press counting as activity of the audio input, and switched on or off by the setting
/// enable_global_shortcuts. GUI thread, before the main window is created.
void registerShortcutEngine();

#endif
