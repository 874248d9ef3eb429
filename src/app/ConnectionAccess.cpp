/*
 * Gives start-up, shutdown and the remote control null-checked access to the current server
 * connection, and builds the URL of the user's own channel position from the global state.
 */
#include "app/ConnectionAccess.h"

#include "app/SocketRPC.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"

std::optional< ConnectionDetails > runningConnectionDetails(const ServerHandlerPtr &connection) {
	if (connection && connection->isRunning()) {
		return ConnectionDetails{connection->qsHost, connection->usPort, connection->qsUser};
	}
	return std::nullopt;
}

void requestDisconnect(const ServerHandlerPtr &connection) {
	if (connection) {
		connection->disconnect();
	}
}

bool waitForConnectionThread(const ServerHandlerPtr &connection, unsigned long milliseconds) {
	// A null connection counts as finished, so callers need no separate null check before waiting.
	return !connection || connection->wait(milliseconds);
}

std::optional< QUrl > ownPositionUrl() {
	if (!g_globalState) {
		return std::nullopt;
	}
	const std::optional< ConnectionDetails > details = runningConnectionDetails(g_globalState->serverHandler);
	// A zero session id skips the lookup entirely and leaves self null.
	const ClientUser *self = g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
	if (!details || !self || !self->channel) {
		return std::nullopt;
	}
	QStringList path;
	// Walks up the parents and prepends each name, stopping at the channel with id 0, which is
	// left out: root (0) > A > B gives the path [A, B].
	for (const Channel *channel = self->channel; channel && channel->id != 0; channel = channel->parent) {
		path.prepend(channel->name);
	}
	return positionUrl(details->host, details->port, details->userName, path);
}
