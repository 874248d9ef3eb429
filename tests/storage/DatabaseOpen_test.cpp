/*
 * Checks how opening the database chooses, creates, secures and upgrades its SQLite file. It uses
 * the DatabaseTest fixture's open(), its folder helpers, and its records of warnings, query
 * failures and message boxes. The expected schema is rebuilt from schemaStatements by
 * expectedMasterText and compared with what masterText reads back from sqlite_master through the
 * fixture's separate sqlite() helper. Most tests destroy the opened database before inspecting the
 * file, so the program's own connection is closed by then. Parameterized cases fix the folder
 * search order, and the other tests cover configured paths, permissions, read-only files and
 * upgrading an older file.
 */
#include "DatabaseFixture.h"

#include "platform/NativeSettings.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutTarget.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The schema as every opening creates and upgrades it.
const char *const schemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS `servers` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hostname` TEXT, "
    "`port` INTEGER DEFAULT 64738, `username` TEXT, `password` TEXT)",
    "ALTER TABLE `servers` ADD COLUMN `url` TEXT",
    "CREATE TABLE IF NOT EXISTS `comments` (`who` TEXT, `comment` BLOB, `seen` DATE)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `comments_comment` ON `comments`(`who`, `comment`)",
    "CREATE INDEX IF NOT EXISTS `comments_seen` ON `comments`(`seen`)",
    "CREATE TABLE IF NOT EXISTS `blobs` (`hash` TEXT, `data` BLOB, `seen` DATE)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `blobs_hash` ON `blobs`(`hash`)",
    "CREATE INDEX IF NOT EXISTS `blobs_seen` ON `blobs`(`seen`)",
    "CREATE TABLE IF NOT EXISTS `tokens` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB, `token` TEXT)",
    "CREATE INDEX IF NOT EXISTS `tokens_host_port` ON `tokens`(`digest`)",
    "CREATE TABLE IF NOT EXISTS `shortcut` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB, `type` INTEGER, "
    "`shortcut` BLOB, `target` BLOB, `suppress` INTEGER)",
    "ALTER TABLE `shortcut` ADD COLUMN `type` INTEGER",
    "CREATE INDEX IF NOT EXISTS `shortcut_host_port` ON `shortcut`(`digest`)",
    "CREATE TABLE IF NOT EXISTS `udp` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `udp_host_port` ON `udp`(`digest`)",
    "CREATE TABLE IF NOT EXISTS `cert` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hostname` TEXT, `port` INTEGER, "
    "`digest` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `cert_host_port` ON `cert`(`hostname`,`port`)",
    "CREATE TABLE IF NOT EXISTS `friends` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hash` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `friends_name` ON `friends`(`name`)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `friends_hash` ON `friends`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `ignored` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `ignored_hash` ON `ignored`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `ignored_tts` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `ignored_tts_hash` ON `ignored_tts`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `muted` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `muted_hash` ON `muted`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `volume` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT, `volume` FLOAT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `volume_hash` ON `volume`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `nicknames` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hash` TEXT, `nickname` TEXT)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `nicknames_hash` ON `nicknames`(`hash`)",
    "CREATE TABLE IF NOT EXISTS `filtered_channels` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `server_cert_digest` "
    "TEXT NOT NULL, `channel_id` INTEGER NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `filtered_channels_entry` ON `filtered_channels`(`server_cert_digest`, "
    "`channel_id`)",
    "ALTER TABLE `filtered_channels` ADD COLUMN `filter_mode` INTEGER DEFAULT 1",
    "CREATE TABLE IF NOT EXISTS `pingcache` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `hostname` TEXT, `port` "
    "INTEGER, `ping` INTEGER)",
    "CREATE UNIQUE INDEX IF NOT EXISTS `pingcache_host_port` ON `pingcache`(`hostname`,`port`)",
};

/// What sqlite_master holds after the schema statements ran on an empty file: SQLite keeps each
/// CREATE statement without "IF NOT EXISTS" and splices added columns into the table's statement.
QMap< QString, QString > expectedMasterText() {
	// Group 1 is the optional UNIQUE, group 2 the object kind, and group 3 the table or index name
	// that becomes the map key.
	static const QRegularExpression create(QStringLiteral("^CREATE (UNIQUE )?(TABLE|INDEX) IF NOT EXISTS `(\\w+)`"));
	// Group 1 is the altered table, group 2 the whole column definition to splice in, and group 3
	// the bare column name.
	static const QRegularExpression alter(QStringLiteral("^ALTER TABLE `(\\w+)` ADD COLUMN (`(\\w+)` .*)$"));
	QMap< QString, QString > byName;
	for (const char *statement : schemaStatements) {
		QString text = QString::fromLatin1(statement);
		// QString::remove edits text in place and returns it, so the stored value is the statement
		// with "IF NOT EXISTS " dropped.
		if (const QRegularExpressionMatch m = create.match(text); m.hasMatch()) {
			byName.insert(m.captured(3), text.remove(QStringLiteral("IF NOT EXISTS ")));
		} else if (const QRegularExpressionMatch m = alter.match(text); m.hasMatch()) {
			// A reference into the map, so the splice edits the stored CREATE TABLE text.
			// Statements run in array order, so each table's CREATE comes before its ALTER.
			QString &table = byName[m.captured(1)];
			// Skips columns the CREATE statement already names, such as `type` of `shortcut`,
			// because a table made from that statement already has them.
			if (!table.contains(QStringLiteral("`%1`").arg(m.captured(3)))) {
				// Inserts before the last closing parenthesis: "... `password` TEXT)" becomes "...
				// `password` TEXT, `url` TEXT)". `filtered_channels` gains ", `filter_mode`
				// INTEGER DEFAULT 1" the same way.
				table.insert(table.lastIndexOf(QLatin1Char(')')), QStringLiteral(", ") + m.captured(2));
			}
		} else {
			// A statement of any other shape fails the calling test rather than silently dropping
			// out of the expectation.
			ADD_FAILURE() << "unexpected schema statement " << statement;
		}
	}
	return byName;
}

// Reads name and sql of every table and index in a file, keyed by name. sqlite_sequence is left
// out because SQLite makes it on its own for AUTOINCREMENT tables and schemaStatements never names
// it.
QMap< QString, QString > masterText(const QString &file) {
	QMap< QString, QString > byName;
	const QJsonArray rows = DatabaseTest::sqlite(
	    file, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY name;"));
	for (const QJsonValue &row : rows) {
		byName.insert(row[QStringLiteral("name")].toString(), row[QStringLiteral("sql")].toString());
	}
	return byName;
}

QStringList columns(const QString &file, const QString &table) {
	QStringList names;
	for (const QJsonValue &row : DatabaseTest::sqlite(file, QStringLiteral("PRAGMA table_info(`%1`);").arg(table))) {
		names << row[QStringLiteral("name")].toString();
	}
	return names;
}

// Makes an empty file, creating its parent folders first. Opening WriteOnly truncates an existing
// file, and a failed open fails the test.
void touch(const QString &file) {
	QDir().mkpath(QFileInfo(file).absolutePath());
	QFile f(file);
	ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

// Keeps only the nine owner, group and other bits and drops Qt's separate user bits, so results
// compare directly with ownerReadWrite.
int permissionBits(const QString &file) {
	return static_cast< int >(QFileInfo(file).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
	                                                           QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
	                                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

// Permissions of a file the opening has secured: owner read and write, nothing for group or other.
constexpr int ownerReadWrite = static_cast< int >(QFile::ReadOwner | QFile::WriteOwner);

} // namespace

// With no file anywhere, the opening creates one in the data folder; every check after the inner
// scope runs against the closed file.
TEST_F(DatabaseTest, NewFileInDataFolderHasExactSchema) {
	{
		auto db = open();

		// The pragmas of the opening hold on the connection.
		QSqlQuery query(QSqlDatabase::database(db->connectionName()));
		ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
		EXPECT_EQ(query.value(0).toInt(), 1) << "synchronous = NORMAL";
	}

	const QString file = QDir(dataFolder()).filePath(QStringLiteral("palvor.sqlite"));
	EXPECT_EQ(databaseFile(), file);
	ASSERT_TRUE(QFileInfo(file).isFile());
	// A newly created file is readable and writable by its owner only.
	EXPECT_EQ(permissionBits(file), ownerReadWrite);

	const QMap< QString, QString > expected = expectedMasterText();
	// 15 tables plus 17 indexes from schemaStatements.
	EXPECT_EQ(expected.size(), 32);
	const QMap< QString, QString > actual = masterText(file);
	// Compares each object's stored statement with the expected text and names the object on a
	// mismatch. The key comparison after the loop catches extra objects in the file.
	for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
		EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
	}
	EXPECT_EQ(actual.keys(), expected.keys());
	// Grouped by type and ordered, 'index' sorts before 'table', so row 0 counts indexes and row 1
	// counts tables.
	const QJsonArray counts = sqlite(file, QStringLiteral("SELECT type, COUNT(*) AS n FROM sqlite_master WHERE name <> "
	                                                      "'sqlite_sequence' GROUP BY type ORDER BY type;"));
	ASSERT_EQ(counts.size(), 2);
	EXPECT_EQ(cell(counts, 0, "n").toInt(), 17) << "indexes";
	EXPECT_EQ(cell(counts, 1, "n").toInt(), 15) << "tables";

	// Read through a separate connection after the program's own one closed. A write-ahead-log
	// setting would persist in the file and show here instead of "delete".
	const QJsonArray mode = sqlite(file, QStringLiteral("PRAGMA journal_mode;"));
	ASSERT_EQ(mode.size(), 1);
	EXPECT_EQ(cell(mode, 0, "journal_mode").toString(), QStringLiteral("delete"));

	EXPECT_TRUE(queryFailures().isEmpty()) << queryFailures().join(QLatin1Char('\n')).toStdString();
	// The expected warning is built from the version reported by the helper's own SQLite, and it
	// must be the only warning logged.
	const QString version = cell(sqlite(file, QStringLiteral("SELECT sqlite_version() AS v;")), 0, "v").toString();
	EXPECT_EQ(warnings(), QStringList{QStringLiteral("Database SQLite: ") + version});
	EXPECT_TRUE(messageBoxes().isEmpty());
}

namespace {

// Places where the search tests can put a candidate file; FindsTheFirstFileInSearchOrder maps each
// one to a path.
enum class Folder { Data, AppLocalData, Home, Working, InstallPath, MachineInstallPath };

// Files to create before opening, as folder and file-name pairs, plus the one the opening must
// pick. The listed order is only the creation order; the expected pick follows the search order
// regardless.
struct SearchCase {
	const char *description;
	QList< QPair< Folder, const char * > > files;
	Folder expectedFolder;
	const char *expectedName;
};

// Together the cases fix the search order: data folder, then local application data, then home,
// then the working folder and install paths. Within one folder the name with a leading dot is
// tried first, but never ahead of an earlier folder. The empty list checks creation when nothing
// is found.
const SearchCase searchCases[] = {
    {"data folder before every other",
     {{Folder::Home, "palvor.sqlite"},
      {Folder::Working, "palvor.sqlite"},
      {Folder::AppLocalData, "palvor.sqlite"},
      {Folder::Data, "palvor.sqlite"}},
     Folder::Data,
     "palvor.sqlite"},
    {"local application data before home",
     {{Folder::Home, ".palvor.sqlite"}, {Folder::AppLocalData, "palvor.sqlite"}},
     Folder::AppLocalData,
     "palvor.sqlite"},
    {"home before the working folder and the install path",
     {{Folder::InstallPath, ".palvor.sqlite"}, {Folder::Working, "palvor.sqlite"}, {Folder::Home, "palvor.sqlite"}},
     Folder::Home,
     "palvor.sqlite"},
    {"folder order before the hidden name",
     {{Folder::Working, ".palvor.sqlite"}, {Folder::Home, "palvor.sqlite"}},
     Folder::Home,
     "palvor.sqlite"},
    {"hidden name first within one folder",
     {{Folder::Working, "palvor.sqlite"}, {Folder::Working, ".palvor.sqlite"}},
     Folder::Working,
     ".palvor.sqlite"},
    {"install path of the user store", {{Folder::InstallPath, "palvor.sqlite"}}, Folder::InstallPath, "palvor.sqlite"},
    {"install path of the machine-wide store",
     {{Folder::MachineInstallPath, "palvor.sqlite"}},
     Folder::MachineInstallPath,
     "palvor.sqlite"},
    {"created in the data folder when none exists", {}, Folder::Data, "palvor.sqlite"},
};

// Lets googletest print a case by its description instead of as raw bytes.
void PrintTo(const SearchCase &c, std::ostream *os) {
	*os << c.description;
}

} // namespace

class DatabaseSearchTest : public DatabaseTest, public ::testing::WithParamInterface< SearchCase > {};

TEST_P(DatabaseSearchTest, FindsTheFirstFileInSearchOrder) {
	const SearchCase &c = GetParam();
	// Install folders are only paths here; they get a file only when a case lists them.
	const QString userInstall = path(QStringLiteral("user-install"));
	const QString machineInstall = path(QStringLiteral("machine-install"));
	// The user-level install path is set in every case except the machine-wide one. That case can
	// therefore be found only through the value written to machine.ini.
	if (c.expectedFolder != Folder::MachineInstallPath) {
		NativeSettings::userStore()->setValue(QStringLiteral("InstPath"), userInstall);
	}
	// The machine-wide install path, stored in an INI file under the test folder.
	QSettings(path(QStringLiteral("machine.ini")), QSettings::IniFormat)
	    .setValue(QStringLiteral("Software/Drenot/Drenot/InstPath"), machineInstall);

	const auto folder = [&](Folder f) {
		switch (f) {
		case Folder::Data:
			return dataFolder();
		case Folder::AppLocalData:
			return appLocalDataFolder();
		case Folder::Home:
			return m_env.home();
		case Folder::Working:
			return workingFolder();
		case Folder::InstallPath:
			return userInstall;
		case Folder::MachineInstallPath:
			return machineInstall;
		}
		// Reached only for a value outside the enumerators, since every case above returns.
		return QString();
	};
	// Files are created in the listed order, which in most cases differs from the search order.
	for (const auto &file : c.files) {
		touch(folder(file.first) + QLatin1Char('/') + QLatin1String(file.second));
	}

	{ auto db = open(); }
	// The choice is read after the connection closed. The expected path is the folder joined with
	// the expected file name.
	EXPECT_EQ(databaseFile(), folder(c.expectedFolder) + QLatin1Char('/') + QLatin1String(c.expectedName));
	// For the empty case this shows the file was actually created, not just chosen.
	EXPECT_TRUE(QFileInfo(databaseFile()).isFile());
	EXPECT_TRUE(queryFailures().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Folders, DatabaseSearchTest, ::testing::ValuesIn(searchCases),
                         [](const ::testing::TestParamInfo< SearchCase > &info) {
	                         // Test names may hold only letters, digits and underscores, so every
	                         // non-letter of the description is removed. For example, "install
	                         // path of the machine-wide store" becomes
	                         // "installpathofthemachinewidestore".
	                         return QString::fromLatin1(info.param.description)
	                             .replace(QRegularExpression(QStringLiteral("[^A-Za-z]")), QString())
	                             .toStdString();
                         });

TEST_F(DatabaseTest, CreatedInFirstFolderThatCanBeMade) {
	// The data folder lies below a plain file, so it cannot be made.
	touch(path(QStringLiteral("blocker")));
	// Replaces the fixture's global state so the data folder follows these settings; m_state keeps
	// ownership and g_globalState only points at it.
	m_state = std::make_unique< GlobalState >(path(QStringLiteral("blocker/data/palvor_settings.json")));
	g_globalState = m_state.get();

	{ auto db = open(); }
	// The data folder cannot be made, so the next folder in the search order, local application
	// data, receives the new file.
	EXPECT_EQ(databaseFile(), appLocalDataFolder() + QStringLiteral("/palvor.sqlite"));
	EXPECT_TRUE(QFileInfo(databaseFile()).isFile());
}

TEST_F(DatabaseTest, FoundPathIsRememberedForTheNextStart) {
	// The search finds this file because no earlier folder holds one yet.
	touch(path(QStringLiteral("palvor.sqlite")));
	{ auto db = open(); }
	ASSERT_EQ(databaseFile(), path(QStringLiteral("palvor.sqlite")));

	// A file that appears in a preferred folder later does not take over.
	touch(QDir(dataFolder()).filePath(QStringLiteral("palvor.sqlite")));
	{ auto db = open(); }
	// The second opening keeps the first file even though the data folder now holds one, and it
	// asks no question.
	EXPECT_EQ(databaseFile(), path(QStringLiteral("palvor.sqlite")));
	EXPECT_TRUE(messageBoxes().isEmpty());
}

TEST_F(DatabaseTest, ConfiguredFileIsOpenedAndMadeOwnerOnly) {
	// Starting permissions and the permission bits expected after opening.
	struct Case {
		QFile::Permissions before;
		int after;
	};
	// Group and other bits are cleared while owner bits stay. Read-for-all plus owner write
	// becomes owner read-write, all bits set become owner read, write and execute, and owner
	// read-write is left unchanged.
	const Case cases[] = {
	    {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, ownerReadWrite},
	    {QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
	         QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther,
	     ownerReadWrite | static_cast< int >(QFile::ExeOwner)},
	    {QFile::ReadOwner | QFile::WriteOwner, ownerReadWrite},
	};
	for (const Case &c : cases) {
		const QString file = path(QStringLiteral("custom/existing.sqlite"));
		// Each case starts from a new file holding only a marker table, so the check below shows
		// the existing file was opened, not recreated.
		QFile::remove(file);
		sqlite(file, QStringLiteral("CREATE TABLE marker (x);"));
		ASSERT_TRUE(QFile::setPermissions(file, c.before));
		m_state->settings.database_location = file;

		{ auto db = open(); }
		EXPECT_EQ(databaseFile(), file);
		// On failure, prints the starting flags in octal.
		EXPECT_EQ(permissionBits(file), c.after) << std::oct << static_cast< int >(c.before);
		EXPECT_TRUE(masterText(file).contains(QStringLiteral("marker")));
	}
	EXPECT_TRUE(messageBoxes().isEmpty());
}

TEST_F(DatabaseTest, MissingConfiguredFileIsCreatedWhenTheUserAgrees) {
	const QString file = path(QStringLiteral("custom/new.sqlite"));
	m_state->settings.database_location = file;
	// Only the file is missing; its folder exists.
	QDir().mkpath(path(QStringLiteral("custom")));
	// Answers the question the opening asks; each message box shown is then available from
	// messageBoxes().
	setEnv("DRENOT_TEST_MESSAGEBOX", "yes");

	{ auto db = open(); }

	const QJsonArray boxes = messageBoxes();
	ASSERT_EQ(boxes.size(), 1);
	const QJsonObject box = boxes[0].toObject();
	EXPECT_EQ(box[QStringLiteral("icon")].toString(), QStringLiteral("critical"));
	EXPECT_EQ(box[QStringLiteral("title")].toString(), QStringLiteral("Drenot"));
	EXPECT_EQ(box[QStringLiteral("text")].toString(),
	          QStringLiteral("The database file '%1' set in the configuration file does not exist. Do you want to "
	                         "create a new database file at this location?")
	              .arg(file));
	// Yes and No, in that order.
	const QJsonArray buttons = box[QStringLiteral("buttons")].toArray();
	ASSERT_EQ(buttons.size(), 2);
	EXPECT_EQ(cell(buttons, 0, "name").toString(), QStringLiteral("yes"));
	EXPECT_EQ(cell(buttons, 1, "name").toString(), QStringLiteral("no"));

	EXPECT_EQ(databaseFile(), file);
	EXPECT_TRUE(QFileInfo(file).isFile());
	EXPECT_EQ(permissionBits(file), ownerReadWrite);
	// Accepting creates the full schema of 32 objects in the configured file.
	EXPECT_EQ(masterText(file).size(), 32);
}

TEST_F(DatabaseTest, MissingConfiguredFileEndsTheProgramWhenTheUserDeclines) {
	// A No answer and closing the box with Escape both count as declining.
	for (const char *answer : {"no", "escape"}) {
		SCOPED_TRACE(answer);
		const QString file = path(QStringLiteral("custom/declined.sqlite"));
		m_state->settings.database_location = file;
		setEnv("DRENOT_TEST_MESSAGEBOX", answer);
		// EXPECT_DEATH runs open() in a child process that must terminate with output matching
		// this text; the environment set just before is in force there.
		EXPECT_DEATH(open(), "Database: File not found");
		// Declining leaves no file behind.
		EXPECT_FALSE(QFileInfo::exists(file));
	}
}

TEST_F(DatabaseTest, ReadOnlyFileIsReportedAndUsed) {
	const QString file = path(QStringLiteral("custom/readonly.sqlite"));
	sqlite(file, QStringLiteral("CREATE TABLE marker (x);"));
	// Owner and group may read; nobody may write.
	ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
	// The superuser may write any file unless it is immutable.
	const bool immutable = QFileInfo(file).isWritable();
	// If chattr cannot set the immutable attribute, nothing here makes the file read-only for this
	// user, so the test is skipped.
	if (immutable && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0) {
		GTEST_SKIP() << "no way to make a file read-only for this user";
	}
	// Lifts the immutable attribute on every exit from the test, so the file can be removed
	// afterwards.
	const auto mutableAgain = qScopeGuard([&] {
		if (immutable) {
			QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
		}
	});
	ASSERT_FALSE(QFileInfo(file).isWritable());
	m_state->settings.database_location = file;

	// Kept open for the rest of the test, so the write below goes through this connection.
	auto db = open();
	EXPECT_EQ(databaseFile(), file);
	const QJsonArray boxes = messageBoxes();
	ASSERT_EQ(boxes.size(), 1);
	// The path appears HTML-escaped in the text.
	EXPECT_EQ(cell(boxes, 0, "text").toString(),
	          QStringLiteral("The database '%1' is read-only. Palvor cannot store server settings (i.e. SSL "
	                         "certificates) until you fix this problem.")
	              .arg(file.toHtmlEscaped()));
	EXPECT_EQ(cell(boxes, 0, "icon").toString(), QStringLiteral("critical"));
	EXPECT_TRUE(warnings().contains(QStringLiteral("Database: Database is read-only")));
	// With plain permissions the owner-only rule still applies: owner-and-group read becomes owner
	// read alone. The bits of an immutable file are not checked.
	if (!immutable) {
		EXPECT_EQ(permissionBits(file), static_cast< int >(QFile::ReadOwner));
	}

	// The program runs on; each write is reported.
	clearWarnings();
	// A write to the read-only file is recorded as one query failure without ending the program.
	db->setCertificateDigest(QStringLiteral("host"), 1, QStringLiteral("ab"));
	EXPECT_EQ(queryFailures().size(), 1);
	// Closes the connection before the scope guard clears the immutable attribute.
	db.reset();
}

TEST_F(DatabaseTest, OlderFileIsUpgradedWithItsRowsKept) {
	// Button and target values are stored as QDataStream bytes in Qt 4.0 format; the shortcut rows
	// read back below show the opening decodes this form.
	const QList< QVariant > buttons{QVariant::fromValue(InputKeyboard(false, 0x1e)),
	                                QVariant::fromValue(InputMouse::Side1)};
	ShortcutTarget target;
	target.users = true;
	target.userNames = QStringList{QStringLiteral("carol")};
	QByteArray buttonBytes;
	QByteArray targetBytes;
	{
		QDataStream stream(&buttonBytes, QIODevice::WriteOnly);
		stream.setVersion(QDataStream::Qt_4_0);
		stream << buttons;
		QDataStream targetStream(&targetBytes, QIODevice::WriteOnly);
		targetStream.setVersion(QDataStream::Qt_4_0);
		targetStream << QVariant::fromValue(target);
	}

	// A file of an older version: no `url`, `type` or `filter_mode` columns, none of the newer
	// tables, and comments and images that were last seen long ago.
	const QString file = path(QStringLiteral("old/palvor.sqlite"));
	// Kept as a string so the upgraded servers statement can be compared with it plus the spliced
	// `url` column.
	const QString oldServers =
	    QStringLiteral("CREATE TABLE `servers` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hostname` TEXT, "
	                   "`port` INTEGER DEFAULT 64738, `username` TEXT, `password` TEXT)");
	// Built through the helper's own connection; the hex of the serialized buttons and target
	// fills X'%1' and X'%2'. Comments last seen 13 and 11 months ago, and images seen 40 and 20
	// days ago, fall on either side of the ages the opening prunes by.
	sqlite(
	    file,
	    oldServers +
	        QStringLiteral(
	            ";"
	            "INSERT INTO `servers` (`name`, `hostname`, `port`, `username`, `password`) "
	            "  VALUES ('Old favourite', 'old.example.org', 64740, 'alice', 'clear-secret');"
	            "CREATE TABLE `shortcut` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `digest` BLOB, `shortcut` BLOB, "
	            "  `target` BLOB, `suppress` INTEGER);"
	            "INSERT INTO `shortcut` (`digest`, `shortcut`, `target`, `suppress`) VALUES (X'0102', X'%1', X'%2', 1);"
	            "CREATE TABLE `filtered_channels` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `server_cert_digest` TEXT "
	            "  NOT NULL, `channel_id` INTEGER NOT NULL);"
	            "INSERT INTO `filtered_channels` (`server_cert_digest`, `channel_id`) VALUES (X'0102', 7);"
	            "CREATE TABLE `comments` (`who` TEXT, `comment` BLOB, `seen` DATE);"
	            "INSERT INTO `comments` VALUES ('stale', X'aa', datetime('now', '-13 months')),"
	            "  ('fresh', X'bb', datetime('now', '-11 months'));"
	            "CREATE TABLE `blobs` (`hash` TEXT, `data` BLOB, `seen` DATE);"
	            "INSERT INTO `blobs` VALUES (X'c1', X'01', datetime('now', '-40 days')),"
	            "  (X'c2', X'02', datetime('now', '-20 days'));"
	            "CREATE TABLE `friends` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT, `hash` TEXT);"
	            "INSERT INTO `friends` (`name`, `hash`) VALUES ('Bob', 'hash-bob');")
	            .arg(QString::fromLatin1(buttonBytes.toHex()), QString::fromLatin1(targetBytes.toHex())));
	m_state->settings.database_location = file;

	{
		auto db = open();
		EXPECT_TRUE(queryFailures().isEmpty()) << queryFailures().join(QLatin1Char('\n')).toStdString();

		const QList< FavoriteServer > servers = db->servers();
		ASSERT_EQ(servers.size(), 1);
		EXPECT_EQ(servers[0].name, QStringLiteral("Old favourite"));
		EXPECT_EQ(servers[0].hostname, QStringLiteral("old.example.org"));
		EXPECT_EQ(servers[0].port, 64740);
		EXPECT_EQ(servers[0].userName, QStringLiteral("alice"));
		EXPECT_EQ(servers[0].password, QStringLiteral("clear-secret"));
		EXPECT_TRUE(servers[0].url.isEmpty());

		const QList< Shortcut > shortcuts = db->shortcuts(QByteArray::fromHex("0102"));
		ASSERT_EQ(shortcuts.size(), 1);
		EXPECT_EQ(shortcuts[0].index, 12) << "rows without a type are whisper/shout bindings";
		EXPECT_EQ(shortcuts[0].buttons, buttons);
		EXPECT_EQ(shortcuts[0].data.value< ShortcutTarget >().userNames, target.userNames);
		EXPECT_TRUE(shortcuts[0].suppress);

		// The old row had no filter mode, so the added column's DEFAULT 1 fills it, which reads
		// back as Hide.
		EXPECT_EQ(db->getChannelFilterMode(QByteArray::fromHex("0102"), 7), ChannelFilterMode::Hide);
		EXPECT_EQ(db->friendName(QStringLiteral("hash-bob")), QStringLiteral("Bob"));
		EXPECT_EQ(db->blob(QByteArray::fromHex("c2")), QByteArray::fromHex("02"));
		// The opening removed the image last seen 40 days ago; the one seen 20 days ago stays.
		EXPECT_TRUE(db->blob(QByteArray::fromHex("c1")).isEmpty());
		// The old file had no pingcache table, so writing and reading it shows the upgrade created
		// it.
		db->setPingCache({{{QStringLiteral("new.example.org"), 1}, 5}});
		EXPECT_EQ(db->pingCache().size(), 1);
	}

	EXPECT_TRUE(columns(file, QStringLiteral("servers")).contains(QStringLiteral("url")));
	EXPECT_TRUE(columns(file, QStringLiteral("shortcut")).contains(QStringLiteral("type")));
	EXPECT_TRUE(columns(file, QStringLiteral("filtered_channels")).contains(QStringLiteral("filter_mode")));
	const QMap< QString, QString > master = masterText(file);
	// The `url` column is spliced into the stored statement just as expectedMasterText does it.
	EXPECT_EQ(master.value(QStringLiteral("servers")),
	          QString(oldServers).replace(QStringLiteral("TEXT)"), QStringLiteral("TEXT, `url` TEXT)")));
	EXPECT_EQ(master.size(), 32);
	// Only the comment seen 11 months ago survives the opening.
	const QJsonArray comments = sqlite(file, QStringLiteral("SELECT who FROM comments ORDER BY who;"));
	ASSERT_EQ(comments.size(), 1);
	EXPECT_EQ(cell(comments, 0, "who").toString(), QStringLiteral("fresh"));

	// The second opening of the upgraded file reports nothing but the version.
	clearWarnings();
	{ auto db = open(); }
	// Reopening an already upgraded file logs nothing besides the version line.
	const QStringList second = warnings();
	ASSERT_EQ(second.size(), 1) << second.join(QLatin1Char('\n')).toStdString();
	EXPECT_TRUE(second[0].startsWith(QStringLiteral("Database SQLite: ")));
}
