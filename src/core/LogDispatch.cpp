#include "core/LogDispatch.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {
constexpr std::array< const char *, LogDispatch::lastMsgType + 1 > messageTypeNames = {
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

QString LogDispatch::msgName(MsgType type) {
	const int index = static_cast< int >(type);
	if (index < firstMsgType || index > lastMsgType) {
		return QString();
	}
	return QString::fromLatin1(messageTypeNames[static_cast< std::size_t >(index)]);
}

namespace {

std::mutex g_deferredMutex;
std::vector< LogDispatch::DeferredLogMessage > g_deferredMessages;
std::atomic< LogDispatch::Forwarder > g_forwarder{nullptr};

} // namespace

void LogDispatch::logOrDefer(MsgType type, const QString &console, const QString &terse, const QString &overrideTTS) {
	Forwarder forwarder = g_forwarder.load();
	if (!forwarder) {
		std::lock_guard< std::mutex > lock(g_deferredMutex);
		// Checked again under the lock: start-up installs the forwarder under it, so a message is
		// either queued before the replay takes the queue or forwarded afterwards.
		forwarder = g_forwarder.load();
		if (!forwarder) {
			g_deferredMessages.push_back({type, console, terse, false, overrideTTS, false});
			return;
		}
	}
	forwarder(type, console, terse, false, overrideTTS, false);
}

void LogDispatch::setForwarder(Forwarder forwarder) {
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	g_forwarder.store(forwarder);
}

void LogDispatch::defer(DeferredLogMessage message) {
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	g_deferredMessages.push_back(std::move(message));
}

std::vector< LogDispatch::DeferredLogMessage > LogDispatch::takeDeferred() {
	std::vector< DeferredLogMessage > pending;
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	pending.swap(g_deferredMessages);
	return pending;
}

int LogDispatch::deferredCount() {
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	return static_cast< int >(g_deferredMessages.size());
}
