/*
 * Answers two questions about one stored binding: whether its parameter ties it to channels of one
 * server, and whether it equals another binding in all four fields.
 */
#include "settings/Shortcut.h"

#include "settings/ChannelTarget.h"
#include "settings/ShortcutTarget.h"

bool Shortcut::isServerSpecific() const {
	if (data.userType() == qMetaTypeId< ChannelTarget >()) {
		return true;
	}
	if (data.userType() == qMetaTypeId< ShortcutTarget >()) {
		const ShortcutTarget target = data.value< ShortcutTarget >();
		// A target whose channel is still the default of -3 counts as not server-specific.
		return !target.currentSelection && !target.users && target.channel >= 0;
	}
	return false;
}

bool Shortcut::operator==(const Shortcut &other) const {
	return index == other.index && buttons == other.buttons && data == other.data && suppress == other.suppress;
}
