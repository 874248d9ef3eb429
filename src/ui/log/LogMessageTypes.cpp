/*
 * Maps each log message type to the English name shown for it, using a table indexed by the type's
 * numeric value.
 */
#include "ui/log/Log.h"

#include <array>

namespace {
// Holds one entry per type in the enum's order, so the name of value i sits at position i. A type
// added to the enum needs its name inserted at the same place.
constexpr std::array< const char *, Log::lastMsgType + 1 > messageTypeNames = {
    "Debug",
    "Critical",
    "Warning",
    "Information",
    "Server connected",
    "Server disconnected",
    "User joined server",
    "User left server",
    "User recording state changed",
    "User kicked (you or by you)",
    "User kicked",
    "You self-muted",
    "Other self-muted/deafened",
    "User muted (you)",
    "User muted (by you)",
    "User muted (other)",
    "User joined channel",
    "User left channel",
    "Permission denied",
    "Text message",
    "You self-unmuted",
    "You self-deafened",
    "You self-undeafened",
    "User renamed",
    "You joined channel",
    "You joined channel (moved)",
    "User connected and entered channel",
    "User left channel and disconnected",
    "Private text message",
    "User started listening to channel",
    "User stopped listening to channel",
    "Plugin message",
};
} // namespace

QString Log::msgName(MsgType type) {
	const int index = static_cast< int >(type);
	// Values below the first type or above the last yield a null string instead of reading outside
	// the table.
	if (index < firstMsgType || index > lastMsgType) {
		return QString();
	}
	return QString::fromLatin1(messageTypeNames[static_cast< std::size_t >(index)]);
}
