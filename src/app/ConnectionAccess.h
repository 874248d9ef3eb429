#ifndef DRENOT_APP_CONNECTIONACCESS_H_
#define DRENOT_APP_CONNECTIONACCESS_H_

#include "settings/GlobalState.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

/// What start-up, shutdown and the remote control need of the current server connection, in one
/// place, so that they do not depend on the rest of the connection's interface.

/// Host, port and user name of one connection.
struct ConnectionDetails {
	QString host;
	quint16 port = 0;
	QString userName;
};

/// The details of the given connection while its thread runs; nothing otherwise.
std::optional< ConnectionDetails > runningConnectionDetails(const ServerHandlerPtr &connection);

/// Asks the connection's thread to end the connection; returns at once.
void requestDisconnect(const ServerHandlerPtr &connection);

/// Waits up to milliseconds for the connection's thread to finish; true when it has.
bool waitForConnectionThread(const ServerHandlerPtr &connection, unsigned long milliseconds);

/// The URL of the own position on the server ("palvor" scheme, channel path, version query) while
/// connected and placed in a channel; nothing otherwise.
std::optional< QUrl > ownPositionUrl();

#endif
