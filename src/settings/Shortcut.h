#ifndef DRENOT_SETTINGS_SHORTCUT_H_
#define DRENOT_SETTINGS_SHORTCUT_H_

#include <QtCore/QList>
#include <QtCore/QVariant>

/// One stored binding of a global shortcut action.
struct Shortcut {
	/// Index of the bound action in the shortcut engine (12 is whisper/shout).
	int index = 0;
	/// The inputs of the binding, each an InputKeyboard, InputMouse, InputHid or InputXinput.
	QList< QVariant > buttons;
	/// The action's parameter: empty, a ShortcutTarget, a ChannelTarget or another value.
	QVariant data;
	bool suppress = false;

	/// True for bindings that name channels of one particular server: a ChannelTarget, or a
	/// ShortcutTarget that is neither the current selection nor a user list and names a channel >= 0.
	bool isServerSpecific() const;

	bool operator==(const Shortcut &other) const;
	bool operator!=(const Shortcut &other) const { return !(*this == other); }
};

#endif
