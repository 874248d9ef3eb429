#include "app/ConnectionAccess.h"

#include "app/SocketRPC.h"

#if __has_include("net/ServerHandler.h")
#include "net/ServerHandler.h"
#define DRENOT_HAVE_SERVER_HANDLER 1
#endif

std::optional< ConnectionDetails > runningConnectionDetails(const ServerHandlerPtr &connection) {
#ifdef DRENOT_HAVE_SERVER_HANDLER
	if (connection && connection->isRunning()) {
		return ConnectionDetails{connection->qsHost, connection->usPort, connection->qsUser};
	}
#else
	Q_UNUSED(connection);
#endif
	return std::nullopt;
}

void requestDisconnect(const ServerHandlerPtr &connection) {
#ifdef DRENOT_HAVE_SERVER_HANDLER
	if (connection) {
		connection->disconnect();
	}
#else
	Q_UNUSED(connection);
#endif
}

bool waitForConnectionThread(const ServerHandlerPtr &connection, unsigned long milliseconds) {
#ifdef DRENOT_HAVE_SERVER_HANDLER
	return !connection || connection->wait(milliseconds);
#else
	Q_UNUSED(connection);
	Q_UNUSED(milliseconds);
	return true;
#endif
}

std::optional< QUrl > ownPositionUrl() {
	// The channel path of the own user comes from the server model (the own session's user and the
	// parents of its channel); until the connection fills that model there is no position to report.
	return std::nullopt;
}
