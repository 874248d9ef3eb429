/*
 * Keeps the program's stored choices (favourite servers, certificates, tokens, shortcuts, per-user
 * decisions, channel filters, ping times, comment and image caches) in one SQLite file, with one
 * Database instance and connection per thread. Construction finds or creates the file, the
 * configured path first and then a list of folders, narrows its permissions and brings the schema
 * up to date; destruction compacts an open file and drops the connection. Readers consult the
 * file's UnstoredRecords before the table, and a write that fails for a storage reason leaves its
 * value there through keepUnlessWritten, so a read-only file still answers with the latest choice
 * until the program ends.
 */
#include "storage/Database.h"

#include "core/LogDispatch.h"
#include "platform/CredentialStore.h"
#include "platform/MessageBox.h"
#include "platform/NativeSettings.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadStorage>
#include <QtCore/QUrl>
#include <QtCore/QtDebug>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>

namespace {

// The Qt SQL driver every connection of this class is registered with.
const QString driverName = QStringLiteral("QSQLITE");
// Both names start with a slash because they are appended directly to a folder path; the hidden
// name is looked for before the plain one, and only the plain name is ever created.
const QString hiddenName = QStringLiteral("/.palvor.sqlite");
const QString plainName = QStringLiteral("/palvor.sqlite");
const QString dialogCaption = QStringLiteral("Drenot");

/// SQLite's result code for a row that a constraint refused (a unique index); the row in place is
/// then the one wanted, the file itself is fine.
constexpr int sqliteConstraint = 19;

/// Whether a failed statement failed because the file cannot be used or written.
bool isStorageFailure(const QSqlError &error) {
	// SQLite may report an extended result code whose low byte is the primary code, so the mask
	// makes a unique-index refusal such as 2067 read as 19. An empty or non-numeric native code
	// converts to 0 and so counts as a storage failure.
	return (error.nativeErrorCode().toInt() & 0xff) != sqliteConstraint;
}

// Key under which an unstored certificate digest is held: the port, a colon and the UTF-8 host
// name, so port 443 of "host.test" gives "443:host.test".
QByteArray certificateKey(const QString &hostname, quint16 port) {
	return QByteArray::number(port) + ':' + hostname.toUtf8();
}

// Key for an unstored channel filter mode: the channel id, a colon and the server digest, so each
// channel of each server has its own entry.
QByteArray channelKey(const QByteArray &digest, unsigned int channelId) {
	return QByteArray::number(channelId) + ':' + digest;
}

// Packs the server-specific shortcuts into plain variant rows of four fields (action index,
// buttons, target, suppress), the form in which they are kept in memory when the table cannot be
// written; other shortcuts are dropped, as setShortcuts does.
QVariantList shortcutRows(const QList< Shortcut > &shortcuts) {
	QVariantList rows;
	for (const Shortcut &shortcut : shortcuts) {
		if (shortcut.isServerSpecific()) {
			rows.append(
			    QVariant(QVariantList{shortcut.index, QVariant(shortcut.buttons), shortcut.data, shortcut.suppress}));
		}
	}
	return rows;
}

// Inverse of shortcutRows: a missing field reads as an invalid variant and so becomes 0, an empty
// list or false.
QList< Shortcut > shortcutsFromRows(const QVariantList &rows) {
	QList< Shortcut > shortcuts;
	for (const QVariant &row : rows) {
		const QVariantList fields = row.toList();
		Shortcut shortcut;
		shortcut.index = fields.value(0).toInt();
		shortcut.buttons = fields.value(1).toList();
		shortcut.data = fields.value(2);
		shortcut.suppress = fields.value(3).toBool();
		shortcuts << shortcut;
	}
	return shortcuts;
}

/// The whisper/shout action, which rows written before the `type` column existed always bound.
constexpr int legacyShortcutAction = 12;

/// The Qt 4.0 data-stream format in which shortcut buttons and targets are stored.
constexpr int shortcutStreamVersion = QDataStream::Qt_4_0;

/// Shows a critical box without owner and returns the button chosen.
QMessageBox::StandardButton criticalBox(const QString &text, QMessageBox::StandardButtons buttons) {
	MessageBoxSpec spec;
	spec.icon = QMessageBox::Critical;
	spec.title = dialogCaption;
	spec.text = text;
	spec.buttons = buttons;
	return MessageBox::show(spec);
}

/// Registers a connection to the SQLite driver under base, or under base with a serial number when
/// another instance already uses that name. Connection names are process-wide, so the check and
/// the registration happen under one lock.
QSqlDatabase addUniqueConnection(const QString &base) {
	// Shared by every base name, so the suffix keeps counting across bases and a name freed by a
	// destroyed instance is not reused by the counter.
	static std::mutex mutex;
	static quint64 serial = 0;

	std::lock_guard< std::mutex > lock(mutex);
	QString name = base;
	// Example: with "main" and "main-1" registered and the serial at 1, the loop tries "main-2"
	// and returns that connection.
	while (QSqlDatabase::contains(name)) {
		name = QStringLiteral("%1-%2").arg(base).arg(++serial);
	}
	QSqlDatabase db = QSqlDatabase::addDatabase(driverName, name);
	// Every thread has a connection of its own to the one file: a write that meets another
	// connection's write waits for it instead of failing with "database is locked".
	db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
	return db;
}

/// A text bound as an empty value rather than as NULL when it is empty.
QString nonNull(const QString &text) {
	// A null QString is bound as SQL NULL, which compares as unknown in `=` and LIKE and so
	// matches no row; the empty literal is a non-null text.
	return text.isNull() ? QString(QLatin1String("")) : text;
}

/// A LIKE pattern that matches text literally (apart from the case of ASCII letters), for use with
/// ESCAPE '\'.
QString literalLikePattern(const QString &text) {
	// Example: "a_b%" becomes "a\_b\%", so the underscore and percent sign match only themselves.
	QString pattern;
	pattern.reserve(text.size());
	for (const QChar c : text) {
		if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
			pattern += QLatin1Char('\\');
		}
		pattern += c;
	}
	// An empty host or user name thus binds as '' and can still match rows that hold ''.
	return nonNull(pattern);
}

/// The credential-store entry that holds the password of the favourites of one host, port and
/// user name. The parts are percent-encoded so that no two combinations share an entry.
QString favouritePasswordEntry(const QString &hostname, quint16 port, const QString &userName) {
	// Example: a host name containing a slash has it encoded as %2F, so the slashes that separate
	// the parts stay unambiguous.
	return QStringLiteral("favourite-server/%1/%2/%3")
	    .arg(QString::fromLatin1(QUrl::toPercentEncoding(hostname)), QString::number(port),
	         QString::fromLatin1(QUrl::toPercentEncoding(userName)));
}

// QDataStream writes a list as a 32-bit count followed by each element, the layout decodeButtons
// reads back.
QByteArray encodeButtons(const QList< QVariant > &buttons) {
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream.setVersion(shortcutStreamVersion);
	stream << buttons;
	return bytes;
}

QList< QVariant > decodeButtons(const QByteArray &bytes) {
	QDataStream stream(bytes);
	stream.setVersion(shortcutStreamVersion);
	// The count comes from the stored bytes; the loop below stops at the first element that cannot
	// be read, so a damaged count cannot make it read past the data.
	quint32 count = 0;
	stream >> count;
	QList< QVariant > buttons;
	for (quint32 i = 0; i < count; ++i) {
		QVariant button;
		stream >> button;
		if (stream.status() != QDataStream::Ok) {
			// A partly readable list is discarded whole rather than returned with buttons missing.
			buttons.clear();
			break;
		}
		buttons << button;
	}
	return buttons;
}

QByteArray encodeTarget(const QVariant &data) {
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream.setVersion(shortcutStreamVersion);
	stream << data;
	return bytes;
}

// Empty or unreadable bytes leave an invalid QVariant.
QVariant decodeTarget(const QByteArray &bytes) {
	QDataStream stream(bytes);
	stream.setVersion(shortcutStreamVersion);
	QVariant data;
	stream >> data;
	return data;
}

/// A transaction on one connection that is rolled back unless it is committed, so that a write
/// made of several statements either takes effect whole or leaves the old rows in place.
class WriteTransaction {
public:
	// The transaction starts in the constructor; m_open is false when SQLite refused to begin, and
	// callers must check isOpen before writing.
	explicit WriteTransaction(QSqlDatabase &db) : m_db(db), m_open(db.transaction()) {}
	~WriteTransaction() {
		// Reached on every early return of a caller that did not commit, so a failed statement in
		// the middle of a write undoes the earlier ones.
		if (m_open) {
			m_db.rollback();
		}
	}

	WriteTransaction(const WriteTransaction &) = delete;
	WriteTransaction &operator=(const WriteTransaction &) = delete;

	bool isOpen() const { return m_open; }

	/// False, with a warning, when the changes could not be made permanent; they are then undone.
	bool commit() {
		// Cleared first so that the destructor does not roll back a second time, whichever way the
		// commit goes.
		m_open = false;
		if (m_db.commit()) {
			return true;
		}
		const QSqlError error = m_db.lastError();
		qWarning().noquote() << "Database: Unable to commit transaction" << error.nativeErrorCode() << error.text();
		// Explicit because the destructor will no longer do it once m_open is false.
		m_db.rollback();
		return false;
	}

private:
	QSqlDatabase &m_db;
	bool m_open;
};

/// Warns that a transaction for the named write could not start; the write is then skipped.
void warnTransactionFailed(const QSqlDatabase &db, const char *what) {
	const QSqlError error = db.lastError();
	qWarning().noquote()
	    << QStringLiteral("Database: Unable to start transaction for saving %1").arg(QLatin1String(what))
	    << error.nativeErrorCode() << error.text();
}

/// The schema of the file, in the order in which it is brought up to date. Upgrades add a column
/// to a table an older version created; they fail harmlessly when the column exists.
struct SchemaStatement {
	// The SQL of one step.
	QString text;
	// True for an ALTER that adds a column; its failure is expected on files that already have the
	// column, so it is neither logged nor counted as an error.
	bool upgrade;
};

QList< SchemaStatement > schemaStatements() {
	const auto create = [](const char *text) { return SchemaStatement{QString::fromLatin1(text), false}; };
	const auto upgrade = [](const QString &text) { return SchemaStatement{text, true}; };
	return {
	    create("CREATE TABLE IF NOT EXISTS `servers` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hostname` "
	           "TEXT, `port` INTEGER DEFAULT 64738, `username` TEXT, `password` TEXT)"),
	    upgrade(QStringLiteral("ALTER TABLE `servers` ADD COLUMN `url` TEXT")),
	    create("CREATE TABLE IF NOT EXISTS `comments` (`who` TEXT, `comment` BLOB, `seen` DATE)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `comments_comment` ON `comments`(`who`, `comment`)"),
	    create("CREATE INDEX IF NOT EXISTS `comments_seen` ON `comments`(`seen`)"),
	    create("CREATE TABLE IF NOT EXISTS `blobs` (`hash` TEXT, `data` BLOB, `seen` DATE)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `blobs_hash` ON `blobs`(`hash`)"),
	    create("CREATE INDEX IF NOT EXISTS `blobs_seen` ON `blobs`(`seen`)"),
	    create("CREATE TABLE IF NOT EXISTS `tokens` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB, `token` "
	           "TEXT)"),
	    create("CREATE INDEX IF NOT EXISTS `tokens_host_port` ON `tokens`(`digest`)"),
	    create("CREATE TABLE IF NOT EXISTS `shortcut` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB, `type` "
	           "INTEGER, `shortcut` BLOB, `target` BLOB, `suppress` INTEGER)"),
	    upgrade(QStringLiteral("ALTER TABLE `shortcut` ADD COLUMN `type` INTEGER")),
	    create("CREATE INDEX IF NOT EXISTS `shortcut_host_port` ON `shortcut`(`digest`)"),
	    create("CREATE TABLE IF NOT EXISTS `udp` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `udp_host_port` ON `udp`(`digest`)"),
	    create("CREATE TABLE IF NOT EXISTS `cert` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hostname` TEXT, `port` "
	           "INTEGER, `digest` TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `cert_host_port` ON `cert`(`hostname`,`port`)"),
	    create("CREATE TABLE IF NOT EXISTS `friends` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hash` "
	           "TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `friends_name` ON `friends`(`name`)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `friends_hash` ON `friends`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `ignored` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `ignored_hash` ON `ignored`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `ignored_tts` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `ignored_tts_hash` ON `ignored_tts`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `muted` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `muted_hash` ON `muted`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `volume` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT, `volume` "
	           "FLOAT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `volume_hash` ON `volume`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `nicknames` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT, "
	           "`nickname` TEXT)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `nicknames_hash` ON `nicknames`(`hash`)"),
	    create("CREATE TABLE IF NOT EXISTS `filtered_channels` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
	           "`server_cert_digest` TEXT NOT NULL, `channel_id` INTEGER NOT NULL)"),
	    create(
	        "CREATE UNIQUE INDEX IF NOT EXISTS `filtered_channels_entry` ON `filtered_channels`(`server_cert_digest`, "
	        "`channel_id`)"),
	    // Rows of older files were all hidden channels, so they take that mode.
	    upgrade(QStringLiteral("ALTER TABLE `filtered_channels` ADD COLUMN `filter_mode` INTEGER DEFAULT %1")
	                .arg(static_cast< int >(ChannelFilterMode::Hide))),
	    create("CREATE TABLE IF NOT EXISTS `pingcache` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hostname` TEXT, "
	           "`port` INTEGER, `ping` INTEGER)"),
	    create("CREATE UNIQUE INDEX IF NOT EXISTS `pingcache_host_port` ON `pingcache`(`hostname`,`port`)"),
	    create("DELETE FROM `comments` WHERE `seen` < datetime('now', '-1 years')"),
	    create("DELETE FROM `blobs` WHERE `seen` < datetime('now', '-1 months')"),
	    create("VACUUM"),
	    create("PRAGMA synchronous = NORMAL"),
	    create("PRAGMA journal_mode = DELETE"),
	};
}

/// The folders in which a database file is sought and created, most preferred first.
QStringList candidateFolders() {
	// Order is preference: findFile opens the first existing file it meets in this order and
	// otherwise creates the file in the first folder that allows it.
	QStringList folders;
	folders << g_globalState->basePath.absolutePath();
	folders << QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
	folders << QDir::homePath();
	folders << QDir::currentPath();
	folders << QCoreApplication::applicationDirPath();

	// The per-user install path is preferred; the machine-wide setting is read only when that one
	// is empty.
	QString installPath = NativeSettings::userStore()->value(QStringLiteral("InstPath")).toString();
	if (installPath.isEmpty()) {
		installPath = MachineSettings().value(QStringLiteral("Software/Drenot/Drenot/InstPath")).toString();
	}
	folders << installPath;

	// Drops the entries of lookups that gave nothing, such as an unset install path;
	// removeDuplicates keeps the first occurrence, so a folder keeps its highest rank.
	folders.removeAll(QString());
	folders.removeDuplicates();
	return folders;
}

using Table = UnstoredRecords::Table;

} // namespace

// The connection is registered before the body runs, so a name is taken even when the file cannot
// be opened.
Database::Database(const QString &connectionName) : m_db(addUniqueConnection(connectionName)) {
	if (!g_globalState) {
		// open and findFile read the settings and base path from the global state.
		qFatal("Database: Opened without global state");
	}
	open();
	if (!m_db.isOpen()) {
		// Reached only when open returned early because the program is ending; the instance then
		// has no file, and reads and writes fail quietly through execute.
		return;
	}
	const QSqlError schemaError = upgradeSchema();
	if (schemaError.isValid()) {
		// The instance stays usable: writes that fail will be kept in memory by keepUnlessWritten.
		reportUnusable(schemaError.text());
	}
}

Database::~Database() {
	if (m_db.isOpen()) {
		// Going back to the DELETE journal mode and compacting before closing.
		execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
		execute(QStringLiteral("VACUUM"));
	}

	const QString name = m_db.connectionName();
	m_db.close();
	// The handle is released before removeDatabase, which requires that no QSqlDatabase still
	// refers to the connection.
	m_db = QSqlDatabase();
	QSqlDatabase::removeDatabase(name);
}

// connectionName is used only by the first call on each thread; later calls return that thread's
// existing instance whatever name they pass.
Database &Database::forCurrentThread(const QString &connectionName) {
	// The storage deletes each thread's instance on that thread as it finishes.
	static QThreadStorage< Database * > perThread;
	if (!perThread.hasLocalData()) {
		perThread.setLocalData(new Database(connectionName));
	}
	return *perThread.localData();
}

QString Database::connectionName() const {
	return m_db.connectionName();
}

void Database::open() {
	// A reference, so the location found below is written back into the live settings.
	Settings &settings = g_globalState->settings;

	if (!settings.database_location.isEmpty()) {
		const QString &path = settings.database_location;
		if (!QFileInfo::exists(path)) {
			const QMessageBox::StandardButton answer =
			    criticalBox(tr("The database file '%1' set in the configuration file does not exist. Do you want to "
			                   "create a new database file at this location?")
			                    .arg(path),
			                QMessageBox::Yes | QMessageBox::No);
			if (answer != QMessageBox::Yes) {
				if (g_globalState->quit) {
					// The box was cancelled because the program is ending: it ends in order.
					qWarning("Database: File not found; not opened, the program is ending");
					// Set so that writes can still be kept in memory; m_db stays closed.
					m_unstored = UnstoredRecords::forFile(path);
					return;
				}
				// Any answer other than Yes, outside of shutdown, ends the program instead of
				// falling back to another location.
				qFatal("Database: File not found");
			}
		}
		// Checked before open, which creates a missing file; upgradeSchema uses this to skip the
		// VACUUM on a new file.
		m_madeFile = !QFileInfo::exists(path);
		m_db.setDatabaseName(path);
		m_db.open();
	}

	// Also reached when the configured file exists but could not be opened; the search then
	// replaces the configured location in the settings.
	if (!m_db.isOpen()) {
		if (!findFile()) {
			criticalBox(tr("Palvor failed to initialize a database in any of the possible locations."),
			            QMessageBox::Ok);
			qFatal("Database: Failed initialization");
		}
		settings.database_location = m_db.databaseName();
	}

	const QString path = m_db.databaseName();
	// Created whether or not the file is writable, since every reader and writer below
	// dereferences it.
	m_unstored = UnstoredRecords::forFile(path);
	const QFileInfo file(path);
	if (!file.isWritable()) {
		// Every connection thread opens the file again; the user hears of it once per run.
		if (m_unstored->takeFirstReport()) {
			criticalBox(tr("The database '%1' is read-only. Palvor cannot store server settings (i.e. SSL "
			               "certificates) until you fix this problem.")
			                .arg(path.toHtmlEscaped()),
			            QMessageBox::Ok);
		}
		qWarning("Database: Database is read-only");
	}

	// The mask keeps only the owner's bits, so group and others lose any access they had; the
	// existing owner bits are left as they were.
	const QFile::Permissions ownerOnly =
	    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
	QFile::setPermissions(path, QFile::permissions(path) & ownerOnly);
}

bool Database::findFile() {
	// Two passes over the same folders: the first opens an existing file, the second creates one.
	const QStringList folders = candidateFolders();

	for (const QString &folder : folders) {
		for (const QString &name : {hiddenName, plainName}) {
			const QString path = folder + name;
			// In each folder the hidden name is tried before the plain one, and all folders are
			// searched for an existing file before any file is created.
			if (QFileInfo(path).isFile()) {
				m_db.setDatabaseName(path);
				if (m_db.open()) {
					m_madeFile = false;
					return true;
				}
			}
		}
	}

	for (const QString &folder : folders) {
		// The folder may not exist yet; failure here shows up as the open below failing, and the
		// next folder is tried.
		QDir::root().mkpath(folder);
		const QString path = folder + plainName;
		// Checked before open, which creates the file, so m_madeFile is true only for a file this
		// call made.
		const bool existed = QFileInfo::exists(path);
		m_db.setDatabaseName(path);
		if (m_db.open()) {
			m_madeFile = !existed;
			return true;
		}
	}

	return false;
}

QSqlError Database::upgradeSchema() {
	// The tables, indexes and clean-ups in one transaction: each statement alone is a commit of its
	// own, which waits for the disk (forty of them when the file is new, most of a start's time).
	// VACUUM and the pragmas cannot run inside one; the transaction ends before the first of them.
	// Every statement may run twice, so a transaction that cannot be committed (another
	// connection's lock, a file that cannot be written) is undone and the statements run alone.
	// A file this open made holds only the empty tables just created: compacting it would rewrite
	// the whole file and wait for the disk three more times for nothing.
	QList< SchemaStatement > statements = schemaStatements();
	if (m_madeFile) {
		statements.erase(
		    std::remove_if(statements.begin(), statements.end(),
		                   [](const SchemaStatement &statement) { return statement.text == QLatin1String("VACUUM"); }),
		    statements.end());
	}
	const auto ungroupable = [](const SchemaStatement &statement) {
		return statement.text.startsWith(QLatin1String("VACUUM")) || statement.text.startsWith(QLatin1String("PRAGMA"));
	};
	const auto firstUngroupable = std::find_if(statements.cbegin(), statements.cend(), ungroupable);

	using Iterator = QList< SchemaStatement >::const_iterator;
	// Returns the error of the first CREATE that failed in the range and runs every statement even
	// after a failure, so later tables are still made.
	const auto runSchemaStatements = [this](Iterator begin, Iterator end) {
		QSqlError firstError;
		for (auto statement = begin; statement != end; ++statement) {
			QSqlQuery query(m_db);
			// Only a table or index that cannot be made says the file is unusable: the clean-up may
			// meet another connection's lock.
			if (!execute(query, statement->text, {}, !statement->upgrade) && !statement->upgrade &&
			    statement->text.startsWith(QLatin1String("CREATE")) && !firstError.isValid()) {
				firstError = m_lastError;
			}
		}
		return firstError;
	};

	QSqlError firstError;
	auto from = statements.cbegin();
	// Immediate: the write lock is taken at the start, where the busy timeout waits for another
	// thread's connection. A deferred transaction would meet that connection at its first write,
	// where SQLite refuses at once (both hold a read lock) and the clean-ups fail.
	if (QSqlQuery(m_db).exec(QStringLiteral("BEGIN IMMEDIATE"))) {
		firstError = runSchemaStatements(statements.cbegin(), firstUngroupable);
		// On success the grouped statements are done and only the ungroupable tail runs alone.
		if (m_db.commit()) {
			from = firstUngroupable;
		} else {
			m_db.rollback();
			// The error came from statements that were undone; they run again alone below, and
			// their own result counts instead.
			firstError = QSqlError();
		}
	}
	// Either the ungroupable tail, or, when the transaction could not begin or commit, every
	// statement from the first.
	const QSqlError aloneError = runSchemaStatements(from, statements.cend());
	// An error from the grouped run takes precedence over one from the statements run alone.
	if (!firstError.isValid()) {
		firstError = aloneError;
	}

	QSqlQuery query(m_db);
	// Logs the SQLite library version the connection uses.
	if (execute(query, QStringLiteral("SELECT sqlite_version()"))) {
		while (query.next()) {
			qWarning().noquote() << "Database SQLite:" << query.value(0).toString();
		}
	}
	return firstError;
}

void Database::reportUnusable(const QString &reason) {
	// takeFirstReport is asked before anything is written, so only the first failure it grants is
	// logged and shown; later failures are kept silently.
	if (!m_unstored->takeFirstReport()) {
		return;
	}
	const QString path = m_db.databaseName();
	qWarning("Database: %s cannot store changes: %s", qUtf8Printable(path), qUtf8Printable(reason));
	// Sent through LogDispatch::logOrDefer, so a failure that happens before the log can show
	// messages still reaches the user.
	LogDispatch::logOrDefer(LogDispatch::Warning,
	                        tr("The database %1 cannot store changes (%2). Accepted certificates and other choices are "
	                           "kept until the program ends.")
	                            .arg(path.toHtmlEscaped(), reason.toHtmlEscaped()));
}

void Database::keepUnlessWritten(bool written, const QSqlError &error, UnstoredRecords::Table table,
                                 const QByteArray &key, const QVariant &value) {
	// A successful write makes any value held in memory for this key stale, so it is dropped and
	// the table answers again.
	if (written) {
		m_unstored->forget(table, key);
		return;
	}
	// A constraint refusal means the row already in the table is the wanted one, as when setHash
	// inserts a hash that is already present; nothing is kept and nothing reported.
	if (!isStorageFailure(error)) {
		return;
	}
	// The value is what readers get back through kept; removals pass a value such as false or a
	// null QVariant so that readers see the removal.
	m_unstored->keep(table, key, value);
	reportUnusable(error.text());
}

std::optional< QVariant > Database::kept(UnstoredRecords::Table table, const QByteArray &key) const {
	// Empty when the key has no value held in memory; readers then fall back to the table.
	return m_unstored->find(table, key);
}

void Database::logQueryError(const QSqlQuery &query) {
	const QSqlError error = query.lastError();
	qWarning().noquote() << "SQL Query failed" << query.lastQuery();
	qWarning().noquote() << error.nativeErrorCode() << error.text();
}

// Values are bound positionally in list order, one per question mark. m_lastError is reset on
// success so a caller can read it straight after the call and see this statement's outcome.
bool Database::execute(QSqlQuery &query, const QString &statement, std::initializer_list< QVariant > values,
                       bool reportFailure) {
	// A failed prepare, such as a missing table or column, skips binding and exec and is reported
	// like a failed exec.
	bool ok = query.prepare(statement);
	if (ok) {
		for (const QVariant &value : values) {
			query.addBindValue(value);
		}
		ok = query.exec();
	}
	m_lastError = ok ? QSqlError() : query.lastError();
	if (!ok && reportFailure) {
		logQueryError(query);
	}
	return ok;
}

bool Database::execute(const QString &statement, std::initializer_list< QVariant > values) {
	QSqlQuery query(m_db);
	return execute(query, statement, values);
}

// Favourite servers

QString Database::storedPassword(const QString &hostname, quint16 port, const QString &userName) {
	// An entry that the credential store does not have gives an empty password.
	return CredentialStore::instance().read(favouritePasswordEntry(hostname, port, userName)).value_or(QString());
}

QList< FavoriteServer > Database::servers() {
	QList< FavoriteServer > servers;
	QSqlQuery query(m_db);
	if (!execute(query, QStringLiteral("SELECT `name`, `hostname`, `port`, `username`, `password`, `url` FROM "
	                                   "`servers` ORDER BY `name`"))) {
		return servers;
	}
	while (query.next()) {
		FavoriteServer server;
		server.name = query.value(0).toString();
		server.hostname = query.value(1).toString();
		server.port = static_cast< quint16 >(query.value(2).toUInt());
		server.userName = query.value(3).toString();
		// Files of older versions kept the password in the row.
		server.password = query.value(4).toString();
		server.url = query.value(5).toString();
		servers << server;
	}
	// Ends the read statement before the credential store is consulted for each server.
	query.finish();

	for (FavoriteServer &server : servers) {
		// A non-empty password in the row wins over the credential store.
		if (server.password.isEmpty()) {
			server.password = storedPassword(server.hostname, server.port, server.userName);
		}
	}
	return servers;
}

void Database::setServers(const QList< FavoriteServer > &servers) {
	// The entries of the favourites being replaced, so that passwords of removed ones are forgotten.
	QSet< QString > previousEntries;
	{
		QSqlQuery query(m_db);
		// Collected before the rows are deleted; a failed read leaves the set empty, and then no
		// stale password is removed.
		if (execute(query, QStringLiteral("SELECT `hostname`, `port`, `username` FROM `servers`"))) {
			while (query.next()) {
				previousEntries.insert(favouritePasswordEntry(query.value(0).toString(),
				                                              static_cast< quint16 >(query.value(1).toUInt()),
				                                              query.value(2).toString()));
			}
		}
	}

	{
		WriteTransaction transaction(m_db);
		if (!transaction.isOpen()) {
			warnTransactionFailed(m_db, "favourite servers");
			return;
		}
		// Every row is replaced, so the table afterwards holds exactly the given list.
		if (!execute(QStringLiteral("DELETE FROM `servers`"))) {
			return;
		}
		for (const FavoriteServer &server : servers) {
			if (!execute(QStringLiteral("REPLACE INTO `servers` (`name`, `hostname`, `port`, `username`, `password`, "
			                            "`url`) VALUES (?,?,?,?,?,?)"),
			             {server.name, server.hostname, server.port, server.userName, QString(QLatin1String("")),
			              server.url})) {
				// Any failure returns before the credential store is touched; the transaction's
				// destructor rolls back the delete.
				return;
			}
		}
		if (!transaction.commit()) {
			return;
		}
	}

	CredentialStore &store = CredentialStore::instance();
	QSet< QString > entriesWithPassword;
	for (const FavoriteServer &server : servers) {
		if (!server.password.isEmpty()) {
			const QString entry = favouritePasswordEntry(server.hostname, server.port, server.userName);
			store.store(entry, server.password);
			entriesWithPassword.insert(entry);
		}
	}
	// Also removes the entry of a favourite that remains in the list but now has an empty
	// password.
	for (const QString &entry : previousEntries) {
		if (!entriesWithPassword.contains(entry)) {
			store.remove(entry);
		}
	}
}

bool Database::findServerCredentials(QString &name, QString &userName, QString &password, QString &hostname,
                                     quint16 port) {
	QSqlQuery query(m_db);
	bool ok;
	// With an empty user name the search matches any user of the host and port; only the first row
	// found is used.
	if (!userName.isEmpty()) {
		ok = execute(query,
		             QStringLiteral("SELECT `username`, `password`, `hostname`, `name` FROM `servers` WHERE `username` "
		                            "LIKE ? ESCAPE '\\' AND `hostname` LIKE ? ESCAPE '\\' AND `port`=?"),
		             {literalLikePattern(userName), literalLikePattern(hostname), port});
	} else {
		ok = execute(query,
		             QStringLiteral("SELECT `username`, `password`, `hostname`, `name` FROM `servers` WHERE `hostname` "
		                            "LIKE ? ESCAPE '\\' AND `port`=?"),
		             {literalLikePattern(hostname), port});
	}
	if (!ok || !query.next()) {
		return false;
	}

	// LIKE ignores the case of ASCII letters, so the row's own host and user name are read back
	// and replace the caller's, and the password entry is looked up under the row's spelling.
	const QString rowUserName = query.value(0).toString();
	QString rowPassword = query.value(1).toString();
	const QString rowHostname = query.value(2).toString();
	const QString rowName = query.value(3).toString();
	query.finish();

	userName = rowUserName;
	hostname = rowHostname;
	// A password the caller already has is left alone; otherwise an older row's password wins over
	// the credential store.
	if (password.isEmpty()) {
		password = rowPassword.isEmpty() ? storedPassword(rowHostname, port, rowUserName) : rowPassword;
	}
	// The stored name fills only an empty name; a name the caller already has is kept.
	if (name.isEmpty()) {
		name = rowName;
	}
	return true;
}

void Database::setPassword(const QString &password, const QString &hostname, quint16 port, const QString &userName) {
	const QString where = QStringLiteral(" WHERE `hostname` LIKE ? ESCAPE '\\' AND `port`=? AND `username` LIKE ? "
	                                     "ESCAPE '\\'");
	const QString hostPattern = literalLikePattern(hostname);
	const QString userPattern = literalLikePattern(userName);

	QSet< QString > entries;
	{
		QSqlQuery query(m_db);
		// Each matching row gives its own entry key from the spelling stored in the row, since the
		// patterns match case-insensitively and several rows may match.
		if (!execute(query, QStringLiteral("SELECT `hostname`, `username` FROM `servers`") + where,
		             {hostPattern, port, userPattern})) {
			// On a failed read nothing is stored or removed.
			return;
		}
		while (query.next()) {
			entries.insert(favouritePasswordEntry(query.value(0).toString(), port, query.value(1).toString()));
		}
	}

	CredentialStore &store = CredentialStore::instance();
	for (const QString &entry : entries) {
		// An empty password deletes the entries instead of storing an empty one.
		if (password.isEmpty()) {
			store.remove(entry);
		} else {
			store.store(entry, password);
		}
	}

	// A password an older version kept in the row would hide the new one.
	if (!entries.isEmpty()) {
		execute(QStringLiteral("UPDATE `servers` SET `password` = ''") + where +
		            QStringLiteral(" AND `password` <> ''"),
		        {hostPattern, port, userPattern});
	}
}

// Certificates and connection facts

QString Database::certificateDigest(const QString &hostname, quint16 port) {
	// A digest held in memory after a failed write answers before the table, so an accepted
	// certificate stays accepted until the program ends.
	if (const auto value = kept(Table::Certificate, certificateKey(hostname, port))) {
		return value->toString();
	}
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `digest` FROM `cert` WHERE `hostname` = ? AND `port` = ?"),
	            {hostname, port}) &&
	    query.next()) {
		return query.value(0).toString();
	}
	return QString();
}

void Database::setCertificateDigest(const QString &hostname, quint16 port, const QString &digest) {
	// The unique index on host and port makes REPLACE overwrite the previous digest of that
	// server.
	const bool written = execute(QStringLiteral("REPLACE INTO `cert` (`hostname`,`port`,`digest`) VALUES (?,?,?)"),
	                             {hostname, port, digest});
	keepUnlessWritten(written, m_lastError, Table::Certificate, certificateKey(hostname, port), digest);
}

bool Database::getUdp(const QByteArray &digest) {
	if (const auto value = kept(Table::Udp, digest)) {
		return value->toBool();
	}
	QSqlQuery query(m_db);
	// The table lists the servers on which UDP does not work, so no row means it works.
	if (execute(query, QStringLiteral("SELECT COUNT(*) FROM `udp` WHERE `digest` = ? "), {digest}) && query.next()) {
		return query.value(0).toInt() == 0;
	}
	// Also true when the query fails.
	return true;
}

void Database::setUdp(const QByteArray &digest, bool udpWorks) {
	// A working UDP removes the row and a failing one adds it; REPLACE keeps a single row per
	// digest under the unique index.
	const bool written = udpWorks ? execute(QStringLiteral("DELETE FROM `udp` WHERE `digest` = ?"), {digest})
	                              : execute(QStringLiteral("REPLACE INTO `udp` (`digest`) VALUES (?)"), {digest});
	keepUnlessWritten(written, m_lastError, Table::Udp, digest, udpWorks);
}

QStringList Database::tokens(const QByteArray &digest) {
	if (const auto value = kept(Table::Tokens, digest)) {
		return value->toStringList();
	}
	QStringList tokens;
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `token` FROM `tokens` WHERE `digest` = ?"), {digest})) {
		while (query.next()) {
			tokens << query.value(0).toString();
		}
	}
	return tokens;
}

void Database::setTokens(const QByteArray &digest, const QStringList &tokens) {
	// The lambda returns whether the whole list reached the file; each early return leaves the
	// transaction to roll back in its destructor.
	const bool written = [&] {
		WriteTransaction transaction(m_db);
		if (!transaction.isOpen()) {
			warnTransactionFailed(m_db, "tokens");
			// The failure did not come from execute, so m_lastError is set here for
			// keepUnlessWritten to judge.
			m_lastError = m_db.lastError();
			return false;
		}
		// The server's old tokens are replaced as a whole by the new list; an empty list leaves
		// none.
		if (!execute(QStringLiteral("DELETE FROM `tokens` WHERE `digest` = ?"), {digest})) {
			return false;
		}
		for (const QString &token : tokens) {
			if (!execute(QStringLiteral("INSERT INTO `tokens` (`digest`, `token`) VALUES (?,?)"), {digest, token})) {
				return false;
			}
		}
		if (!transaction.commit()) {
			m_lastError = m_db.lastError();
			return false;
		}
		return true;
	}();
	// The whole list is held in memory, so tokens later returns it in place of the rows.
	keepUnlessWritten(written, m_lastError, Table::Tokens, digest, tokens);
}

// Server-specific shortcuts

QList< Shortcut > Database::shortcuts(const QByteArray &digest) {
	if (const auto value = kept(Table::Shortcuts, digest)) {
		// Values held in memory are variant rows made by shortcutRows and are turned back into
		// shortcuts.
		return shortcutsFromRows(value->toList());
	}
	QList< Shortcut > shortcuts;
	QSqlQuery query(m_db);
	if (!execute(query,
	             QStringLiteral("SELECT `type`, `shortcut`,`target`,`suppress` FROM `shortcut` WHERE `digest` = ?"),
	             {digest})) {
		return shortcuts;
	}
	while (query.next()) {
		Shortcut shortcut;
		// A NULL type comes from a row that an older file stored before the `type` column existed.
		shortcut.index = query.value(0).isNull() ? legacyShortcutAction : query.value(0).toInt();
		shortcut.buttons = decodeButtons(query.value(1).toByteArray());
		shortcut.data = decodeTarget(query.value(2).toByteArray());
		shortcut.suppress = query.value(3).toBool();
		shortcuts << shortcut;
	}
	return shortcuts;
}

void Database::setShortcuts(const QByteArray &digest, const QList< Shortcut > &shortcuts) {
	// Same pattern as setTokens: the server's rows are replaced in one transaction, and any early
	// return rolls back so the old shortcuts survive.
	const bool written = [&] {
		WriteTransaction transaction(m_db);
		if (!transaction.isOpen()) {
			const QSqlError error = m_db.lastError();
			qWarning().noquote() << "Database: Unable to start transaction for saving shortcuts"
			                     << error.nativeErrorCode() << error.text();
			qWarning("-> We'll rather not save them at all than risk potentially losing all previous shortcuts");
			m_lastError = error;
			return false;
		}
		if (!execute(QStringLiteral("DELETE FROM `shortcut` WHERE `digest` = ?"), {digest})) {
			return false;
		}
		for (const Shortcut &shortcut : shortcuts) {
			// Only server-specific shortcuts are stored here; shortcutRows filters the same way
			// for the value kept in memory.
			if (!shortcut.isServerSpecific()) {
				continue;
			}
			if (!execute(QStringLiteral("INSERT INTO `shortcut` (`digest`, `type`, `shortcut`, `target`, `suppress`) "
			                            "VALUES (?,?,?,?,?)"),
			             {digest, shortcut.index, encodeButtons(shortcut.buttons), encodeTarget(shortcut.data),
			              shortcut.suppress ? 1 : 0})) {
				return false;
			}
		}
		if (!transaction.commit()) {
			m_lastError = m_db.lastError();
			return false;
		}
		return true;
	}();
	keepUnlessWritten(written, m_lastError, Table::Shortcuts, digest, shortcutRows(shortcuts));
}

// Comments, descriptions and images

bool Database::seenComment(const QString &item, const QByteArray &commentHash) {
	QSqlQuery query(m_db);
	// Uses the unique pair of item and comment hash from the `comments_comment` index, so the
	// count is 0 or 1.
	if (!execute(query, QStringLiteral("SELECT COUNT(*) FROM `comments` WHERE `who` = ? AND `comment` = ?"),
	             {item, commentHash}) ||
	    !query.next() || query.value(0).toInt() <= 0) {
		return false;
	}
	// Ends the read before the update on the same connection.
	query.finish();
	// Refreshing the date keeps a comment that is still being seen from the one-year clean-up at
	// start; failure of this update is logged but does not change the answer.
	execute(QStringLiteral("UPDATE `comments` SET `seen` = datetime('now') WHERE `who` = ? AND `comment` = ?"),
	        {item, commentHash});
	return true;
}

void Database::setSeenComment(const QString &item, const QByteArray &commentHash) {
	// The unique index makes REPLACE refresh the date of a pair already stored instead of adding a
	// row.
	execute(QStringLiteral("REPLACE INTO `comments` (`who`, `comment`, `seen`) VALUES (?, ?, datetime('now'))"),
	        {item, commentHash});
}

QByteArray Database::blob(const QByteArray &hash) {
	QSqlQuery query(m_db);
	// An unknown hash, or a failed query, gives an empty array.
	if (!execute(query, QStringLiteral("SELECT `data` FROM `blobs` WHERE `hash` = ?"), {hash}) || !query.next()) {
		return QByteArray();
	}
	const QByteArray data = query.value(0).toByteArray();
	query.finish();
	// Refreshes the date so that a blob still in use outlives the one-month clean-up at start.
	execute(QStringLiteral("UPDATE `blobs` SET `seen` = datetime('now') WHERE `hash` = ?"), {hash});
	return data;
}

void Database::setBlob(const QByteArray &hash, const QByteArray &data) {
	// An empty hash or empty data is not stored.
	if (hash.isEmpty() || data.isEmpty()) {
		return;
	}
	execute(QStringLiteral("REPLACE INTO `blobs` (`hash`, `data`, `seen`) VALUES (?, ?, datetime('now'))"),
	        {hash, data});
}

// Local decisions about users

QMap< QString, QString > Database::friends() {
	QMap< QString, QString > friends;
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `name`, `hash` FROM `friends`"))) {
		while (query.next()) {
			friends.insert(query.value(0).toString(), query.value(1).toString());
		}
	}
	// What could not be written replaces the rows of the same user, and of the same name (both are
	// unique in the table).
	const QHash< QByteArray, QVariant > unstored = m_unstored->entries(Table::Friends);
	for (auto it = unstored.cbegin(); it != unstored.cend(); ++it) {
		const QString hash = QString::fromUtf8(it.key());
		for (auto row = friends.begin(); row != friends.end();) {
			// Example: the table has "alpha" with hash h1 and memory holds h1 with "beta"; the
			// alpha row is erased and beta is inserted with h1. Inserting under a name also
			// replaces any other hash stored under that name.
			row = row.value() == hash ? friends.erase(row) : std::next(row);
		}
		// A null value is a failed removal: the friend's rows are erased and nothing takes their
		// place.
		if (!it.value().isNull()) {
			friends.insert(it.value().toString(), hash);
		}
	}
	return friends;
}

QString Database::friendName(const QString &hash) {
	if (const auto value = kept(Table::Friends, hash.toUtf8())) {
		// A failed removal is held as a null QVariant, whose text is empty, the same answer as for
		// no friend.
		return value->toString();
	}
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `name` FROM `friends` WHERE `hash` = ?"), {hash}) && query.next()) {
		return query.value(0).toString();
	}
	return QString();
}

void Database::addFriend(const QString &name, const QString &hash) {
	// REPLACE under the unique name and hash indexes overwrites a row that has the same name or
	// the same hash.
	const bool written = execute(QStringLiteral("REPLACE INTO `friends` (`name`, `hash`) VALUES (?,?)"), {name, hash});
	keepUnlessWritten(written, m_lastError, Table::Friends, hash.toUtf8(), name);
}

void Database::removeFriend(const QString &hash) {
	const bool written = execute(QStringLiteral("DELETE FROM `friends` WHERE `hash` = ?"), {hash});
	keepUnlessWritten(written, m_lastError, Table::Friends, hash.toUtf8(), QVariant());
}

// tableName is placed into the SQL text, so it must be one of the fixed names the wrappers below
// pass; the hash itself is bound.
bool Database::hasHash(Table table, const QString &tableName, const QString &hash) {
	if (const auto value = kept(table, hash.toUtf8())) {
		return value->toBool();
	}
	QSqlQuery query(m_db);
	// True only when the query succeeded and found a row.
	return execute(query, QStringLiteral("SELECT `hash` FROM `%1` WHERE `hash` = ?").arg(tableName), {hash}) &&
	       query.next();
}

void Database::setHash(Table table, const QString &tableName, const QString &hash, bool present) {
	// INSERT rather than REPLACE: a hash already present hits the unique index, which
	// keepUnlessWritten treats as no storage failure, so nothing is kept.
	const bool written = present
	                         ? execute(QStringLiteral("INSERT INTO `%1` (`hash`) VALUES (?)").arg(tableName), {hash})
	                         : execute(QStringLiteral("DELETE FROM `%1` WHERE `hash` = ?").arg(tableName), {hash});
	keepUnlessWritten(written, m_lastError, table, hash.toUtf8(), present);
}

bool Database::isLocalMuted(const QString &hash) {
	return hasHash(Table::Muted, QStringLiteral("muted"), hash);
}

void Database::setLocalMuted(const QString &hash, bool muted) {
	setHash(Table::Muted, QStringLiteral("muted"), hash, muted);
}

bool Database::isLocalIgnored(const QString &hash) {
	return hasHash(Table::Ignored, QStringLiteral("ignored"), hash);
}

void Database::setLocalIgnored(const QString &hash, bool ignored) {
	setHash(Table::Ignored, QStringLiteral("ignored"), hash, ignored);
}

bool Database::isLocalIgnoredTTS(const QString &hash) {
	return hasHash(Table::IgnoredTts, QStringLiteral("ignored_tts"), hash);
}

void Database::setLocalIgnoredTTS(const QString &hash, bool ignored) {
	setHash(Table::IgnoredTts, QStringLiteral("ignored_tts"), hash, ignored);
}

float Database::userVolume(const QString &hash) {
	if (const auto value = kept(Table::Volume, hash.toUtf8())) {
		return value->toFloat();
	}
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `volume` FROM `volume` WHERE `hash` = ?"), {hash}) && query.next()) {
		bool ok = false;
		// The volume is written as text and read back as text, so a row that does not parse falls
		// through to the default.
		const float volume = query.value(0).toString().toFloat(&ok);
		if (ok) {
			return volume;
		}
	}
	// 1.0 is the volume when there is no row, the row does not parse or the query fails.
	return 1.0f;
}

void Database::setUserLocalVolume(const QString &hash, float volume) {
	const bool written = execute(QStringLiteral("INSERT OR REPLACE INTO `volume` (`hash`, `volume`) VALUES (?,?)"),
	                             {hash, QString::number(static_cast< double >(volume), 'g', 6)});
	// The float itself is held in memory, not the rounded text.
	keepUnlessWritten(written, m_lastError, Table::Volume, hash.toUtf8(), volume);
}

QString Database::getUserLocalNickname(const QString &hash) {
	if (const auto value = kept(Table::Nickname, hash.toUtf8())) {
		return value->toString();
	}
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `nickname` FROM `nicknames` WHERE `hash` = ?"), {hash}) && query.next()) {
		return query.value(0).toString();
	}
	return QString();
}

void Database::setUserLocalNickname(const QString &hash, const QString &nickname) {
	const bool written = execute(QStringLiteral("INSERT OR REPLACE INTO `nicknames` (`hash`, `nickname`) VALUES (?,?)"),
	                             {hash, nonNull(nickname)});
	keepUnlessWritten(written, m_lastError, Table::Nickname, hash.toUtf8(), nonNull(nickname));
}

// Channel filter modes

ChannelFilterMode Database::getChannelFilterMode(const QByteArray &digest, unsigned int channelId) {
	// Normal is the answer when there is neither a held value nor a row.
	int stored = static_cast< int >(ChannelFilterMode::Normal);
	if (const auto value = kept(Table::ChannelFilter, channelKey(digest, channelId))) {
		stored = value->toInt();
	} else {
		QSqlQuery query(m_db);
		if (execute(query,
		            QStringLiteral("SELECT `filter_mode` FROM `filtered_channels` WHERE `server_cert_digest` = ? AND "
		                           "`channel_id` = ?"),
		            {digest, channelId}) &&
		    query.next()) {
			stored = query.value(0).toInt();
		}
	}
	// Any stored integer other than the Hide and Pin values, including a held Normal from a failed
	// delete, reads as Normal.
	switch (stored) {
	case static_cast< int >(ChannelFilterMode::Hide):
		return ChannelFilterMode::Hide;
	case static_cast< int >(ChannelFilterMode::Pin):
		return ChannelFilterMode::Pin;
	default:
		return ChannelFilterMode::Normal;
	}
}

void Database::setChannelFilterMode(const QByteArray &digest, unsigned int channelId, ChannelFilterMode mode) {
	bool written = false;
	switch (mode) {
	case ChannelFilterMode::Normal:
		// Normal is stored as the absence of a row.
		written = execute(
		    QStringLiteral("DELETE FROM `filtered_channels` WHERE `server_cert_digest` = ? AND `channel_id` = ?"),
		    {digest, channelId});
		break;
	case ChannelFilterMode::Hide:
	case ChannelFilterMode::Pin:
		// The unique index on digest and channel makes this overwrite the channel's previous mode.
		written = execute(QStringLiteral("INSERT OR REPLACE INTO `filtered_channels` (`server_cert_digest`, "
		                                 "`channel_id`, `filter_mode`) VALUES (?, ?, ?)"),
		                  {digest, channelId, static_cast< int >(mode)});
		break;
	}
	// The mode is held as its integer value, the form getChannelFilterMode reads back.
	keepUnlessWritten(written, m_lastError, Table::ChannelFilter, channelKey(digest, channelId),
	                  static_cast< int >(mode));
}

// Ping cache

PingCache Database::pingCache() {
	PingCache cache;
	QSqlQuery query(m_db);
	if (execute(query, QStringLiteral("SELECT `hostname`, `port`, `ping` FROM `pingcache`"))) {
		while (query.next()) {
			// Host names are lowercased on reading, so the keys do not depend on the case in which
			// a row was written.
			cache.insert(
			    qMakePair(query.value(0).toString().toLower(), static_cast< quint16 >(query.value(1).toUInt())),
			    query.value(2).toUInt());
		}
	}
	return cache;
}

// Replaces the whole table with the given cache in one transaction; any failed statement returns
// early and the destructor rolls back, leaving the previous rows. Nothing is kept in memory on
// failure.
void Database::setPingCache(const PingCache &cache) {
	WriteTransaction transaction(m_db);
	if (!transaction.isOpen()) {
		warnTransactionFailed(m_db, "the ping cache");
		return;
	}
	if (!execute(QStringLiteral("DELETE FROM `pingcache`"))) {
		return;
	}
	for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
		if (!execute(QStringLiteral("REPLACE INTO `pingcache` (`hostname`, `port`, `ping`) VALUES (?,?,?)"),
		             {it.key().first, it.key().second, it.value()})) {
			return;
		}
	}
	// A failed commit is logged by WriteTransaction and undone; the old rows remain.
	transaction.commit();
}

// Compiled here so that users of this class do not pull in the library's other meta-objects.
#include "moc_Database.cpp"

#include <mutex>
