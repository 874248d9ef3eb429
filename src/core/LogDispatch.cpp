/*
 * Names the log message types and holds back log messages until a forwarder is installed.
 * logOrDefer() forwards while g_forwarder is set and otherwise queues the message under
 * g_deferredMutex. setForwarder() installs the forwarder under the same mutex, and takeDeferred()
 * hands over the queue for replay. defer() queues a message whether or not a forwarder is set.
 */
#include "core/LogDispatch.h"

#include <QtCore/QCoreApplication>

#include <array>
#include <atomic>
#include <mutex>

namespace {
// English names; the windows that show them translate them in the context "Log".
constexpr std::array< const char *, LogDispatch::lastMsgType + 1 > messageTypeNames = {
    QT_TRANSLATE_NOOP("Log", "Debug"),
    QT_TRANSLATE_NOOP("Log", "Critical"),
    QT_TRANSLATE_NOOP("Log", "Warning"),
    QT_TRANSLATE_NOOP("Log", "Information"),
    QT_TRANSLATE_NOOP("Log", "Server connected"),
    QT_TRANSLATE_NOOP("Log", "Server disconnected"),
    QT_TRANSLATE_NOOP("Log", "User joined server"),
    QT_TRANSLATE_NOOP("Log", "User left server"),
    QT_TRANSLATE_NOOP("Log", "User recording state changed"),
    QT_TRANSLATE_NOOP("Log", "User kicked (you or by you)"),
    QT_TRANSLATE_NOOP("Log", "User kicked"),
    QT_TRANSLATE_NOOP("Log", "You self-muted"),
    QT_TRANSLATE_NOOP("Log", "Other self-muted/deafened"),
    QT_TRANSLATE_NOOP("Log", "User muted (you)"),
    QT_TRANSLATE_NOOP("Log", "User muted (by you)"),
    QT_TRANSLATE_NOOP("Log", "User muted (other)"),
    QT_TRANSLATE_NOOP("Log", "User joined channel"),
    QT_TRANSLATE_NOOP("Log", "User left channel"),
    QT_TRANSLATE_NOOP("Log", "Permission denied"),
    QT_TRANSLATE_NOOP("Log", "Text message"),
    QT_TRANSLATE_NOOP("Log", "You self-unmuted"),
    QT_TRANSLATE_NOOP("Log", "You self-deafened"),
    QT_TRANSLATE_NOOP("Log", "You self-undeafened"),
    QT_TRANSLATE_NOOP("Log", "User renamed"),
    QT_TRANSLATE_NOOP("Log", "You joined channel"),
    QT_TRANSLATE_NOOP("Log", "You joined channel (moved)"),
    QT_TRANSLATE_NOOP("Log", "User connected and entered channel"),
    QT_TRANSLATE_NOOP("Log", "User left channel and disconnected"),
    QT_TRANSLATE_NOOP("Log", "Private text message"),
    QT_TRANSLATE_NOOP("Log", "User started listening to channel"),
    QT_TRANSLATE_NOOP("Log", "User stopped listening to channel"),
    QT_TRANSLATE_NOOP("Log", "Plugin message"),
};
} // namespace

QString LogDispatch::msgName(MsgType type) {
	const int index = static_cast< int >(type);
	// An out-of-range type gives an empty string instead of reading outside the array.
	if (index < firstMsgType || index > lastMsgType) {
		return QString();
	}
	return QString::fromLatin1(messageTypeNames[static_cast< std::size_t >(index)]);
}

namespace {

std::mutex g_deferredMutex;
std::vector< LogDispatch::DeferredLogMessage > g_deferredMessages;
// Read without the lock on the fast path; written only by setForwarder(), under g_deferredMutex.
std::atomic< LogDispatch::Forwarder > g_forwarder{nullptr};

} // namespace

void LogDispatch::logOrDefer(MsgType type, const QString &console, const QString &terse, const QString &overrideTTS) {
	// Once a forwarder is set, messages skip the mutex entirely.
	Forwarder forwarder = g_forwarder.load();
	if (!forwarder) {
		std::lock_guard< std::mutex > lock(g_deferredMutex);
		// Checked again under the lock: start-up installs the forwarder under it, so a message is
		// either queued before the replay takes the queue or forwarded afterwards.
		forwarder = g_forwarder.load();
		if (!forwarder) {
			// The arguments are queued in the same order the forwarder call below receives them,
			// so a replay can pass them on unchanged.
			g_deferredMessages.push_back({type, console, terse, false, overrideTTS, false});
			return;
		}
	}
	// Called outside the lock, so a forwarder that logs again does not block on g_deferredMutex.
	forwarder(type, console, terse, false, overrideTTS, false);
}

void LogDispatch::setForwarder(Forwarder forwarder) {
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	// A null forwarder makes later messages queue again.
	g_forwarder.store(forwarder);
}

void LogDispatch::defer(DeferredLogMessage message) {
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	// A message queued this way waits for the next takeDeferred() even while a forwarder is set.
	g_deferredMessages.push_back(std::move(message));
}

std::vector< LogDispatch::DeferredLogMessage > LogDispatch::takeDeferred() {
	std::vector< DeferredLogMessage > pending;
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	// The swap empties the queue in one step under the lock; later messages go into a fresh vector
	// for the next call.
	pending.swap(g_deferredMessages);
	return pending;
}

int LogDispatch::deferredCount() {
	// Only a snapshot: other threads may queue more as soon as the lock is released.
	std::lock_guard< std::mutex > lock(g_deferredMutex);
	return static_cast< int >(g_deferredMessages.size());
}
