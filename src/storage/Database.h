#ifndef DRENOT_STORAGE_DATABASE_H_
#define DRENOT_STORAGE_DATABASE_H_

#include "settings/Shortcut.h"
#include "storage/ChannelFilterMode.h"
#include "storage/FavoriteServer.h"
#include "storage/UnstoredRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>

#include <initializer_list>
#include <memory>

class QSqlQuery;
class QVariant;

/// Last known round trip in milliseconds per (host name in lower case, port).
using PingCache = QMap< QPair< QString, quint16 >, quint32 >;

/// The client's per-server and per-user memory in the local SQLite file "palvor.sqlite":
/// favourites, accepted certificates, UDP failures, access tokens, server-specific shortcuts,
/// comments and images seen, friends, local mutes and ignores, volumes, nicknames, channel
/// filters and the server browser's ping cache.
///
/// Each instance holds its own connection to the file and may only be used on the thread that
/// created it. The GUI thread's instance ("main") lives in the global state; every other thread
/// takes its own through forCurrentThread(), which closes it when that thread ends.
///
/// Failed statements are reported as warnings (logQueryError) and never stop the program; reads
/// then return their not-found values.
///
/// A file that cannot be used or written (not a database, damaged, of another shape, read-only)
/// is reported to the user once per run, with its path. What could not be written to it (an
/// accepted certificate, the local choices about users and channels, a server's tokens, UDP
/// state and shortcuts) is kept in memory for the rest of the run, for every instance on that
/// file, and read back from there.
class Database : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Database)

public:
	/// Opens the file (searching or creating it when the settings name none), brings its schema up
	/// to date and removes stale cache rows. connectionName is made unique among open connections.
	/// Ends the process when no file can be opened.
	explicit Database(const QString &connectionName);
	/// Compacts the file and closes the connection. Must run on the thread that created it.
	~Database() override;

	/// The calling thread's own instance, created on first use under connectionName (made unique)
	/// and closed when the thread ends. For threads other than the GUI thread.
	static Database &forCurrentThread(const QString &connectionName);

	/// The name under which this instance's connection is registered.
	QString connectionName() const;

	/// Reports a failed statement: its text as prepared, then the driver's error code and text.
	static void logQueryError(const QSqlQuery &query);

	// Favourite servers. Their passwords live in the credential store, not in the file.

	QList< FavoriteServer > servers();
	/// Replaces every favourite. Nothing changes when one of the rows cannot be written.
	void setServers(const QList< FavoriteServer > &servers);
	/// Completes a connection's details from the favourite of that host, port and (when given)
	/// user name, compared without regard to the case of ASCII letters. False when none matches.
	bool findServerCredentials(QString &name, QString &userName, QString &password, QString &hostname, quint16 port);
	/// Sets the password of the favourites with that host name, port and user name.
	void setPassword(const QString &password, const QString &hostname, quint16 port, const QString &userName);

	// Certificates and connection facts.

	/// The accepted certificate digest of a server; empty when none was accepted.
	QString certificateDigest(const QString &hostname, quint16 port);
	void setCertificateDigest(const QString &hostname, quint16 port, const QString &digest);
	/// False when voice over UDP failed on the server with this certificate digest.
	bool getUdp(const QByteArray &digest);
	void setUdp(const QByteArray &digest, bool udpWorks);
	QStringList tokens(const QByteArray &digest);
	/// Replaces the server's access tokens. Nothing changes when one of them cannot be written.
	void setTokens(const QByteArray &digest, const QStringList &tokens);

	// Server-specific shortcuts.

	QList< Shortcut > shortcuts(const QByteArray &digest);
	/// Replaces the server's shortcuts with the server-specific ones of the list.
	void setShortcuts(const QByteArray &digest, const QList< Shortcut > &shortcuts);

	// Comments, descriptions and images, by content hash.

	/// True when the item's comment was seen before; refreshes its last-seen date.
	bool seenComment(const QString &item, const QByteArray &commentHash);
	void setSeenComment(const QString &item, const QByteArray &commentHash);
	/// The cached content; empty when unknown. Refreshes its last-seen date.
	QByteArray blob(const QByteArray &hash);
	/// Does nothing for an empty hash or empty data.
	void setBlob(const QByteArray &hash, const QByteArray &data);

	// Local decisions about users, by certificate hash.

	/// Friend name to certificate hash.
	QMap< QString, QString > friends();
	QString friendName(const QString &hash);
	/// Adds or renames a friend.
	void addFriend(const QString &name, const QString &hash);
	void removeFriend(const QString &hash);
	bool isLocalMuted(const QString &hash);
	void setLocalMuted(const QString &hash, bool muted);
	bool isLocalIgnored(const QString &hash);
	void setLocalIgnored(const QString &hash, bool ignored);
	bool isLocalIgnoredTTS(const QString &hash);
	void setLocalIgnoredTTS(const QString &hash, bool ignored);
	/// The local volume factor; 1.0 when none is stored.
	float userVolume(const QString &hash);
	void setUserLocalVolume(const QString &hash, float volume);
	QString getUserLocalNickname(const QString &hash);
	void setUserLocalNickname(const QString &hash, const QString &nickname);

	// Channel filter modes, by server certificate digest and channel id.

	ChannelFilterMode getChannelFilterMode(const QByteArray &digest, unsigned int channelId);
	/// Normal removes the entry.
	void setChannelFilterMode(const QByteArray &digest, unsigned int channelId, ChannelFilterMode mode);

	// The server browser's ping cache.

	PingCache pingCache();
	/// Replaces the whole cache. Nothing changes when one entry cannot be written.
	void setPingCache(const PingCache &cache);

private:
	void open();
	bool findFile();
	/// Brings the schema up to date; the error of the first table or index that could not be made.
	QSqlError upgradeSchema();
	/// Tells the user, once per run and file, that the file cannot store changes.
	void reportUnusable(const QString &reason);
	/// After a write: forgets what was kept for key once the file holds the row, keeps value when
	/// the file could not be written (error), and reports that.
	void keepUnlessWritten(bool written, const QSqlError &error, UnstoredRecords::Table table, const QByteArray &key,
	                       const QVariant &value);
	/// The value kept for key, when the file could not be written with it this run.
	std::optional< QVariant > kept(UnstoredRecords::Table table, const QByteArray &key) const;
	/// A kept flag of one of the user tables, else the row's presence.
	bool hasHash(UnstoredRecords::Table table, const QString &tableName, const QString &hash);
	/// Prepares statement, binds values in order and executes it; reports a failure unless quiet.
	bool execute(QSqlQuery &query, const QString &statement, std::initializer_list< QVariant > values = {},
	             bool reportFailure = true);
	/// Runs a statement whose rows are not needed.
	bool execute(const QString &statement, std::initializer_list< QVariant > values = {});
	/// Adds or removes one hash in one of the user tables.
	void setHash(UnstoredRecords::Table table, const QString &tableName, const QString &hash, bool present);
	/// The password of a favourite whose row holds none.
	QString storedPassword(const QString &hostname, quint16 port, const QString &userName);

	QSqlDatabase m_db;
	/// Whether this open made the file: a new file has nothing to compact.
	bool m_madeFile = false;
	/// The error of the last statement execute ran.
	QSqlError m_lastError;
	std::shared_ptr< UnstoredRecords > m_unstored;
};

#endif
