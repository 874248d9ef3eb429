/*
 * Checks that each Database method replacing a whole set of rows keeps either the old set or the
 * complete new one: tokens, favourite servers, ping cache and shortcuts. A trigger that refuses
 * one new row must leave the old rows, and a transaction that cannot start must leave the file
 * untouched. Each ReplacingWrite entry describes one such method, and both parameterized tests run
 * every entry. The trigger is added through the fixture's sqlite() helper, and a transaction
 * opened on the program's own connection blocks a new one.
 */
#include "DatabaseFixture.h"

#include "settings/ChannelTarget.h"

#include <QSqlDatabase>

#include <algorithm>
#include <functional>

namespace {

// All per-server rows in these tests share this digest.
const QByteArray digest = QByteArray::fromHex("c0ffee");

// A favourite whose hostname comes from its name, with a fixed port and user name; only name and
// password are read back.
FavoriteServer favourite(const char *name, const char *password) {
	FavoriteServer server;
	server.name = QString::fromUtf8(name);
	server.hostname = QStringLiteral("%1.example.org").arg(QString::fromUtf8(name));
	server.port = 64738;
	server.userName = QStringLiteral("user");
	server.password = QString::fromUtf8(password);
	return server;
}

// The index doubles as the channel id of the target, so each row stays distinguishable.
Shortcut channelShortcut(int index, bool suppress) {
	Shortcut shortcut;
	shortcut.index = index;
	shortcut.data = QVariant::fromValue(ChannelTarget(index));
	shortcut.suppress = suppress;
	return shortcut;
}

// Renders each server as name=password, so a changed password shows up in the comparison.
QStringList names(const QList< FavoriteServer > &servers) {
	QStringList result;
	for (const FavoriteServer &server : servers) {
		result << server.name + QLatin1Char('=') + server.password;
	}
	return result;
}

QList< int > indexes(const QList< Shortcut > &shortcuts) {
	QList< int > result;
	for (const Shortcut &shortcut : shortcuts) {
		result << shortcut.index;
	}
	return result;
}

/// One write that replaces a whole set of rows, with the state it starts from, a replacement whose
/// second row a trigger refuses, a reading of the current rows, the rows the file holds, and the
/// reading of the replacement when the run keeps it in memory because the file could not take it.
struct ReplacingWrite {
	const char *name;
	// Condition of the test trigger, written after "CREATE TRIGGER refuse".
	const char *trigger;
	std::function< void(Database &) > writeOld;
	std::function< void(Database &) > writeRefused;
	std::function< QString(Database &) > read;
	// Query run through the helper's connection that lists the stored rows; compared before and
	// after the blocked write.
	const char *fileRows;
	// Null when the reading falls back to the old rows.
	const char *keptReplacement;
};

// In every replacement the refused row is never the first one.
const ReplacingWrite replacingWrites[] = {
    {"tokens", "BEFORE INSERT ON tokens WHEN NEW.token = 'refused'",
     [](Database &d) {
	     d.setTokens(digest, {QStringLiteral("old-1"), QStringLiteral("old-2")});
     },
     [](Database &d) {
	     d.setTokens(digest, {QStringLiteral("new-1"), QStringLiteral("refused"), QStringLiteral("new-3")});
     },
     [](Database &d) { return d.tokens(digest).join(QLatin1Char(',')); }, "SELECT token FROM tokens ORDER BY id;",
     "new-1,refused,new-3"},
    {"favourites", "BEFORE INSERT ON servers WHEN NEW.name = 'refused'",
     [](Database &d) {
	     d.setServers({favourite("old-a", "pw-a"), favourite("old-b", "pw-b")});
     },
     [](Database &d) {
	     // Also changes the password of an existing name, which must not survive either.
	     d.setServers({favourite("new", "pw-new"), favourite("refused", "x"), favourite("old-a", "changed")});
     },
     [](Database &d) { return names(d.servers()).join(QLatin1Char(',')); }, "SELECT name FROM servers ORDER BY id;",
     nullptr},
    {"ping cache", "BEFORE INSERT ON pingcache WHEN NEW.hostname = 'refused'",
     [](Database &d) {
	     d.setPingCache({{{QStringLiteral("old"), 1}, 10}});
     },
     [](Database &d) {
	     d.setPingCache({{{QStringLiteral("new"), 1}, 20}, {{QStringLiteral("refused"), 1}, 30}});
     },
     [](Database &d) {
	     QStringList entries;
	     const PingCache cache = d.pingCache();
	     for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
		     entries << QStringLiteral("%1:%2=%3").arg(it.key().first).arg(it.key().second).arg(it.value());
	     }
	     return entries.join(QLatin1Char(','));
     },
     "SELECT hostname, ping FROM pingcache ORDER BY id;", nullptr},
    {"shortcuts", "BEFORE INSERT ON shortcut WHEN NEW.suppress = 1",
     [](Database &d) {
	     d.setShortcuts(digest, {channelShortcut(1, false), channelShortcut(2, false)});
     },
     [](Database &d) {
	     // The trigger matches suppress = 1, which only the second shortcut has.
	     d.setShortcuts(digest, {channelShortcut(3, false), channelShortcut(4, true)});
     },
     [](Database &d) {
	     QStringList result;
	     for (int index : indexes(d.shortcuts(digest))) {
		     result << QString::number(index);
	     }
	     return result.join(QLatin1Char(','));
     },
     "SELECT type FROM shortcut ORDER BY id;", "3,4"},
};

// Lets googletest print an entry by its name.
void PrintTo(const ReplacingWrite &write, std::ostream *os) {
	*os << write.name;
}

} // namespace

class DatabaseTransactionTest : public DatabaseTest, public ::testing::WithParamInterface< ReplacingWrite > {};

TEST_P(DatabaseTransactionTest, FailedReplacementLeavesTheOldRows) {
	const ReplacingWrite &write = GetParam();
	auto db = open();
	write.writeOld(*db);
	const QString before = write.read(*db);
	ASSERT_FALSE(before.isEmpty());

	// Created through a separate connection. RAISE(ABORT) makes the matching insert fail with the
	// message checked below.
	sqlite(databaseFile(), QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused by test'); END;")
	                           .arg(QLatin1String(write.trigger)));
	clearWarnings();
	write.writeRefused(*db);

	const QStringList failures = queryFailures();
	// Exactly one failing query is recorded for the refused replacement.
	ASSERT_EQ(failures.size(), 1) << warnings().join(QLatin1Char('\n')).toStdString();
	EXPECT_TRUE(warnings().join(QLatin1Char('\n')).contains(QStringLiteral("refused by test")));
	// The refused replacement leaves the reading exactly as it was, old rows included.
	EXPECT_EQ(write.read(*db), before);
}

TEST_P(DatabaseTransactionTest, ReplacementIsSkippedWhenNoTransactionCanStart) {
	const ReplacingWrite &write = GetParam();
	auto db = open();
	write.writeOld(*db);
	const QString before = write.read(*db);
	const QJsonArray rowsBefore = sqlite(databaseFile(), QLatin1String(write.fileRows));

	// A transaction already open on the connection makes starting another one fail.
	QSqlDatabase connection = QSqlDatabase::database(db->connectionName());
	// SQLite does not nest BEGIN, so the transaction the write tries to start on this same
	// connection fails.
	ASSERT_TRUE(connection.transaction());
	clearWarnings();
	write.writeRefused(*db);
	// Discards the test's own transaction before the file rows are compared.
	ASSERT_TRUE(connection.rollback());

	const QStringList logged = warnings();
	ASSERT_FALSE(logged.isEmpty());
	EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Database: Unable to start transaction for saving ")))
	    << logged[0].toStdString();
	EXPECT_TRUE(queryFailures().isEmpty());
	// No query ran, so the file still holds the old rows.
	EXPECT_EQ(sqlite(databaseFile(), QLatin1String(write.fileRows)), rowsBefore);
	// What the file could not take stands for the rest of the run.
	EXPECT_EQ(write.read(*db), write.keptReplacement ? QString::fromLatin1(write.keptReplacement) : before);
	// Only the shortcut write adds a second warning line.
	if (QLatin1String(write.name) == QLatin1String("shortcuts")) {
		ASSERT_GE(logged.size(), 2);
		EXPECT_TRUE(
		    logged[0].startsWith(QStringLiteral("Database: Unable to start transaction for saving shortcuts ")));
		EXPECT_EQ(logged[1], QStringLiteral("-> We'll rather not save them at all than risk potentially losing all "
		                                    "previous shortcuts"));
	}
}

INSTANTIATE_TEST_SUITE_P(Writes, DatabaseTransactionTest, ::testing::ValuesIn(replacingWrites),
                         [](const ::testing::TestParamInfo< ReplacingWrite > &info) {
	                         // Spaces are removed because test names cannot hold them; for
	                         // example, "ping cache" becomes "pingcache".
	                         std::string name = info.param.name;
	                         name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
	                         return name;
                         });
