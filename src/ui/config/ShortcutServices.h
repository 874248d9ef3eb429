#ifndef DRENOT_UI_CONFIG_SHORTCUTSERVICES_H_
#define DRENOT_UI_CONFIG_SHORTCUTSERVICES_H_

#include <QtCore/QByteArray>

#include <functional>

class Database;

/// What the shortcuts page, its editors and the whisper target dialog need of the running program,
/// handed down by the composition root. An unset function reads as "none". GUI thread only.
struct ShortcutServices {
	/// The local database (friends, per-server bindings); null when there is none.
	std::function< Database *() > database;
	/// The own session id while the client is synchronised with a server, else 0.
	std::function< unsigned int() > sessionId;
	/// The certificate digest of the connected server once its synchronisation was received;
	/// empty otherwise.
	std::function< QByteArray() > synchronizedServerDigest;

	Database *databaseOrNull() const { return database ? database() : nullptr; }
	unsigned int currentSessionId() const { return sessionId ? sessionId() : 0; }
	QByteArray currentServerDigest() const {
		return synchronizedServerDigest ? synchronizedServerDigest() : QByteArray();
	}
};

#endif
