/*
 * Exercises each Database accessor on a real file opened by the fixture, and checks the results
 * both through the accessors and by reading the tables with the sqlite3 command line. Each test
 * gets a freshly opened database with the warnings from opening cleared, and most end by expecting
 * no failed statement among the recorded warnings. Raw SQL plants rows such as an older file could
 * hold, or drops tables, so that reading stored data is covered as well as reading the accessors'
 * own writes. The last test checks that a read that fails logs two warnings and returns its
 * not-found value.
 */
#include "DatabaseFixture.h"

#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutTarget.h"

#include <functional>

namespace {

// Builds a favourite from UTF-8 C strings; url defaults to empty so that most cases pass only five
// fields.
FavoriteServer favourite(const char *name, const char *host, quint16 port, const char *user, const char *password,
                         const char *url = "") {
	FavoriteServer server;
	server.name = QString::fromUtf8(name);
	server.hostname = QString::fromUtf8(host);
	server.port = port;
	server.userName = QString::fromUtf8(user);
	server.password = QString::fromUtf8(password);
	server.url = QString::fromUtf8(url);
	return server;
}

// Compares field by field so that a mismatch names the field. The size is asserted first, which
// keeps the indexing below in range, and SCOPED_TRACE labels each failure with the expected
// favourite's name.
void expectSameServers(const QList< FavoriteServer > &actual, const QList< FavoriteServer > &expected) {
	ASSERT_EQ(actual.size(), expected.size());
	for (int i = 0; i < actual.size(); ++i) {
		SCOPED_TRACE(expected[i].name.toStdString());
		EXPECT_EQ(actual[i].name, expected[i].name);
		EXPECT_EQ(actual[i].hostname, expected[i].hostname);
		EXPECT_EQ(actual[i].port, expected[i].port);
		EXPECT_EQ(actual[i].userName, expected[i].userName);
		EXPECT_EQ(actual[i].password, expected[i].password);
		EXPECT_EQ(actual[i].url, expected[i].url);
	}
}

// Two fixed certificate digests that key UDP flags, tokens, shortcuts and channel filters; having
// two shows that a write under one leaves the other untouched.
const QByteArray digestA = QByteArray::fromHex("a1a1a1a1");
const QByteArray digestB = QByteArray::fromHex("b2b2b2b2");

} // namespace

class DatabaseAccessorsTest : public DatabaseTest {
protected:
	// The database is opened for every test, and the warnings logged while opening it are cleared
	// so that later checks see only what the test itself caused.
	void SetUp() override {
		DatabaseTest::SetUp();
		db = open();
		clearWarnings();
	}
	// The database is destroyed first, while the global state and message handler it was opened
	// with are still in place.
	void TearDown() override {
		db.reset();
		DatabaseTest::TearDown();
	}

	/// Runs SQL on the open file through the command line tool.
	QJsonArray sql(const QString &statements) { return sqlite(databaseFile(), statements); }

	std::unique_ptr< Database > db;
};

// setServers writes the password column as empty text, not NULL, yet servers() still returns each
// password, so the passwords are kept outside the file.
TEST_F(DatabaseAccessorsTest, FavouritesKeepTheirPasswordsOutOfTheFile) {
	const QList< FavoriteServer > saved{
	    favourite("Zeta", "zeta.example.org", 64738, "zed", "zeta-secret", "https://zeta.example.org"),
	    favourite("Alpha", "alpha.example.org", 1234, "al", "alpha-secret"),
	    favourite("Mid", "mid.example.org", 5, "", ""),
	};
	db->setServers(saved);

	// "password IS NULL AS absent" tells an empty string apart from NULL, which the JSON value of
	// password alone would not show clearly.
	const QJsonArray rows = sql(QStringLiteral("SELECT name, password IS NULL AS absent, password FROM servers;"));
	ASSERT_EQ(rows.size(), 3);
	for (const QJsonValue &row : rows) {
		EXPECT_EQ(row[QStringLiteral("password")].toString(), QString())
		    << row[QStringLiteral("name")].toString().toStdString();
		EXPECT_EQ(row[QStringLiteral("absent")].toInt(), 0);
	}
	// servers() sorts by name, so the order read back is Alpha, Mid, Zeta, that is saved[1],
	// saved[2], saved[0].
	expectSameServers(db->servers(), {saved[1], saved[2], saved[0]});
	EXPECT_TRUE(queryFailures().isEmpty());

	// A favourite that is removed takes its password with it.
	db->setServers({saved[0]});
	// This row has the same host, port and user as the removed Alpha, and it gets no password
	// back, so Alpha's stored password went away with its favourite.
	sql(QStringLiteral("INSERT INTO servers (name, hostname, port, username, password) VALUES "
	                   "('Alpha again', 'alpha.example.org', 1234, 'al', '');"));
	// Sorted by name, "Alpha again" comes before "Zeta".
	const QList< FavoriteServer > after = db->servers();
	ASSERT_EQ(after.size(), 2);
	EXPECT_EQ(after[0].name, QStringLiteral("Alpha again"));
	EXPECT_TRUE(after[0].password.isEmpty());
	EXPECT_EQ(after[1].password, QStringLiteral("zeta-secret"));
}

// A row written straight into the table with a clear-text password is read back with it; once
// setServers rewrites it the column is empty, yet the password still comes back from the
// credential store.
TEST_F(DatabaseAccessorsTest, ClearTextPasswordOfAnOlderFileMovesToTheCredentialStore) {
	sql(QStringLiteral("INSERT INTO servers (name, hostname, port, username, password) VALUES "
	                   "('Legacy', 'legacy.example.org', 64738, 'lee', 'in-the-clear');"));
	QList< FavoriteServer > servers = db->servers();
	ASSERT_EQ(servers.size(), 1);
	EXPECT_EQ(servers[0].password, QStringLiteral("in-the-clear"));

	db->setServers(servers);
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT password FROM servers;")), 0, "password").toString(), QString());
	servers = db->servers();
	ASSERT_EQ(servers.size(), 1);
	EXPECT_EQ(servers[0].password, QStringLiteral("in-the-clear"));
}

namespace {

// One call of findServerCredentials: the four in-out strings and the port that go in, whether a
// favourite matched, and what each string must hold afterwards.
struct CredentialCase {
	const char *description;
	const char *name;
	const char *userName;
	const char *password;
	const char *hostname;
	quint16 port;
	bool found;
	const char *expectedName;
	const char *expectedUserName;
	const char *expectedPassword;
	const char *expectedHostname;
};

// Run against the three favourites that FindServerCredentials stores. A match fills an empty name,
// user name and password from the favourite and keeps the ones already given, and it rewrites the
// user name and host in the favourite's spelling. For example "aLiCe" at "VOICE.Example.org"
// becomes "Alice" at "voice.example.org". A miss leaves every string as it was.
const CredentialCase credentialCases[] = {
    {"empty user name takes the favourite's", "", "", "", "voice.example.org", 64738, true, "Home", "Alice", "home-pw",
     "voice.example.org"},
    {"ASCII case does not matter", "", "aLiCe", "", "VOICE.Example.org", 64738, true, "Home", "Alice", "home-pw",
     "voice.example.org"},
    {"given name and password are kept", "Mine", "alice", "typed", "voice.example.org", 64738, true, "Mine", "Alice",
     "typed", "voice.example.org"},
    {"other port", "", "", "", "voice.example.org", 1, false, "", "", "", "voice.example.org"},
    {"other user", "", "mallory", "", "voice.example.org", 64738, false, "", "mallory", "", "voice.example.org"},
    // Wildcards in the input match only themselves.
    {"underscore in the host is literal", "", "", "", "abc.example", 1000, false, "", "", "", "abc.example"},
    {"underscore matches itself", "", "", "", "a_c.example", 1000, true, "Under", "x_y", "under-pw", "a_c.example"},
    {"underscore in the user is literal", "", "xzy", "", "a_c.example", 1000, false, "", "xzy", "", "a_c.example"},
    {"percent in the host is literal", "", "", "", "%", 2000, false, "", "", "", "%"},
    {"percent matches itself", "", "", "", "100%.example", 2000, true, "Percent", "bob", "percent-pw", "100%.example"},
    {"percent in the user is literal", "", "%", "", "100%.example", 2000, false, "", "%", "", "100%.example"},
    {"escape character is literal", "", "", "", "a\\_c.example", 1000, false, "", "", "", "a\\_c.example"},
};

} // namespace

TEST_F(DatabaseAccessorsTest, FindServerCredentials) {
	db->setServers({
	    favourite("Home", "voice.example.org", 64738, "Alice", "home-pw"),
	    favourite("Under", "a_c.example", 1000, "x_y", "under-pw"),
	    favourite("Percent", "100%.example", 2000, "bob", "percent-pw"),
	});
	for (const CredentialCase &c : credentialCases) {
		SCOPED_TRACE(c.description);
		QString name = QString::fromUtf8(c.name);
		QString userName = QString::fromUtf8(c.userName);
		QString password = QString::fromUtf8(c.password);
		QString hostname = QString::fromUtf8(c.hostname);
		// The first four arguments are passed by reference and rewritten on a match, so they are
		// copied into locals and compared after the call.
		EXPECT_EQ(db->findServerCredentials(name, userName, password, hostname, c.port), c.found);
		EXPECT_EQ(name, QString::fromUtf8(c.expectedName));
		EXPECT_EQ(userName, QString::fromUtf8(c.expectedUserName));
		EXPECT_EQ(password, QString::fromUtf8(c.expectedPassword));
		EXPECT_EQ(hostname, QString::fromUtf8(c.expectedHostname));
	}
	EXPECT_TRUE(queryFailures().isEmpty());
}

// setPassword changes only favourites whose host, port and user name all match, ignoring ASCII
// case, and the new password replaces even a clear-text one left in the table.
TEST_F(DatabaseAccessorsTest, SetPasswordReplacesThePasswordOfMatchingFavourites) {
	db->setServers({
	    favourite("A", "voice.example.org", 64738, "Alice", "old"),
	    favourite("B", "voice.example.org", 64738, "bob", "bob-pw"),
	    favourite("C", "voice.example.org", 1, "Alice", "other-port"),
	});
	// A clear-text password left by an older version must not hide the new one.
	sql(QStringLiteral("UPDATE servers SET password = 'older-clear' WHERE name = 'A';"));

	// Only A matches: B has another user and C another port, and the case differences in host and
	// user are ignored.
	db->setPassword(QStringLiteral("new-pw"), QStringLiteral("VOICE.example.org"), 64738, QStringLiteral("alice"));

	const QList< FavoriteServer > servers = db->servers();
	ASSERT_EQ(servers.size(), 3);
	EXPECT_EQ(servers[0].password, QStringLiteral("new-pw"));
	EXPECT_EQ(servers[1].password, QStringLiteral("bob-pw"));
	EXPECT_EQ(servers[2].password, QStringLiteral("other-port"));
	// No row keeps a non-empty password column afterwards, so the "older-clear" planted in A was
	// cleared as well.
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM servers WHERE password <> '';")), 0, "n").toInt(), 0);

	// Wildcards do not reach other favourites.
	db->setPassword(QStringLiteral("wild"), QStringLiteral("%"), 64738, QStringLiteral("%"));
	// With "%" as both host and user nothing matches, so B keeps its password.
	EXPECT_EQ(db->servers()[1].password, QStringLiteral("bob-pw"));
	EXPECT_TRUE(queryFailures().isEmpty());
}

// Certificate digests are kept per host and port, and a later write for the same pair replaces the
// earlier one. UDP reads true for an unknown digest, and setting false twice is not an error.
// Tokens are replaced as a whole list and keep their order, and an empty list clears them.
TEST_F(DatabaseAccessorsTest, CertificatesUdpAndTokens) {
	const QString host = QStringLiteral("voice.example.org");
	EXPECT_EQ(db->certificateDigest(host, 64738), QString());
	db->setCertificateDigest(host, 64738, QStringLiteral("aa11"));
	db->setCertificateDigest(host, 64739, QStringLiteral("bb22"));
	db->setCertificateDigest(host, 64738, QStringLiteral("cc33"));
	EXPECT_EQ(db->certificateDigest(host, 64738), QStringLiteral("cc33"));
	EXPECT_EQ(db->certificateDigest(host, 64739), QStringLiteral("bb22"));

	EXPECT_TRUE(db->getUdp(digestA));
	db->setUdp(digestA, false);
	db->setUdp(digestA, false);
	EXPECT_FALSE(db->getUdp(digestA));
	EXPECT_TRUE(db->getUdp(digestB));
	db->setUdp(digestA, true);
	EXPECT_TRUE(db->getUdp(digestA));

	EXPECT_TRUE(db->tokens(digestA).isEmpty());
	db->setTokens(digestA, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
	db->setTokens(digestB, {QStringLiteral("other")});
	EXPECT_EQ(db->tokens(digestA),
	          (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
	db->setTokens(digestA, {QStringLiteral("four")});
	EXPECT_EQ(db->tokens(digestA), QStringList{QStringLiteral("four")});
	db->setTokens(digestA, {});
	EXPECT_TRUE(db->tokens(digestA).isEmpty());
	EXPECT_EQ(db->tokens(digestB), QStringList{QStringLiteral("other")});

	EXPECT_TRUE(queryFailures().isEmpty());
}

// Of five shortcuts only two are stored: the one with a channel target and the whisper to a
// channel. The plain shortcut, the whisper to named users and the one to the current selection are
// dropped.
TEST_F(DatabaseAccessorsTest, OnlyServerSpecificShortcutsAreStored) {
	ShortcutTarget channelWhisper;
	channelWhisper.users = false;
	channelWhisper.channel = 4;
	channelWhisper.group = QStringLiteral("admin");
	ShortcutTarget userWhisper;
	userWhisper.userNames = QStringList{QStringLiteral("dana")};
	ShortcutTarget selection;
	selection.currentSelection = true;

	Shortcut channel;
	channel.index = 20;
	channel.buttons = {QVariant::fromValue(InputKeyboard(true, 0x38))};
	channel.data = QVariant::fromValue(ChannelTarget(9));
	Shortcut whisper;
	whisper.index = 12;
	whisper.buttons = {QVariant::fromValue(InputMouse::Side2), QVariant::fromValue(InputXinput(1, 16))};
	whisper.data = QVariant::fromValue(channelWhisper);
	whisper.suppress = true;
	Shortcut toUsers = whisper;
	toUsers.data = QVariant::fromValue(userWhisper);
	Shortcut toSelection = whisper;
	toSelection.data = QVariant::fromValue(selection);
	Shortcut plain;
	plain.index = 3;
	plain.buttons = {QVariant::fromValue(InputKeyboard(false, 0x10))};

	// Given in the order plain, channel, toUsers, whisper, toSelection, the two kept come back in
	// that relative order, with their buttons, targets and suppress flags.
	db->setShortcuts(digestA, {plain, channel, toUsers, whisper, toSelection});
	const QList< Shortcut > stored = db->shortcuts(digestA);
	ASSERT_EQ(stored.size(), 2);
	EXPECT_EQ(stored[0].index, 20);
	EXPECT_EQ(stored[0].buttons, channel.buttons);
	EXPECT_EQ(stored[0].data.value< ChannelTarget >(), ChannelTarget(9));
	EXPECT_FALSE(stored[0].suppress);
	EXPECT_EQ(stored[1].index, 12);
	EXPECT_EQ(stored[1].buttons, whisper.buttons);
	EXPECT_EQ(stored[1].data.value< ShortcutTarget >(), channelWhisper);
	EXPECT_TRUE(stored[1].suppress);
	EXPECT_TRUE(db->shortcuts(digestB).isEmpty());

	// Buttons that cannot be read leave an empty list; the rest of the row is still read.
	sql(QStringLiteral("INSERT INTO shortcut (digest, type, shortcut, target, suppress) VALUES (X'b2b2b2b2', 5, "
	                   "X'00000003', X'', 0);"));
	// The planted row's button blob does not decode, yet the row is still returned, with its type
	// as the index and an empty button list.
	const QList< Shortcut > damaged = db->shortcuts(digestB);
	ASSERT_EQ(damaged.size(), 1);
	EXPECT_EQ(damaged[0].index, 5);
	EXPECT_TRUE(damaged[0].buttons.isEmpty());

	// A list with nothing server-specific in it leaves digestA with no rows, while digestB's
	// planted row stays.
	db->setShortcuts(digestA, {plain, toUsers});
	EXPECT_TRUE(db->shortcuts(digestA).isEmpty());
	EXPECT_EQ(db->shortcuts(digestB).size(), 1);
	EXPECT_TRUE(queryFailures().isEmpty());
}

// Reading a seen comment or a blob moves its seen date to now. A blob with an empty hash or empty
// data is not stored, and data holding a zero byte comes back whole.
TEST_F(DatabaseAccessorsTest, CommentsAndBlobsRefreshTheirLastSeenDate) {
	const QByteArray hash = QByteArray::fromHex("0011223344");
	EXPECT_FALSE(db->seenComment(QStringLiteral("user-1"), hash));
	db->setSeenComment(QStringLiteral("user-1"), hash);
	EXPECT_TRUE(db->seenComment(QStringLiteral("user-1"), hash));
	EXPECT_FALSE(db->seenComment(QStringLiteral("user-2"), hash));

	EXPECT_TRUE(db->blob(hash).isEmpty());
	db->setBlob(hash, QByteArray());
	db->setBlob(QByteArray(), QByteArray("data"));
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM blobs;")), 0, "n").toInt(), 0);
	db->setBlob(hash, QByteArray("\x00\x01image", 7));
	EXPECT_EQ(db->blob(hash), QByteArray("\x00\x01image", 7));

	// Both dates are pushed into the past so that the two reads below can be seen to reset them to
	// within the last hour.
	sql(QStringLiteral("UPDATE comments SET seen = datetime('now', '-300 days');"
	                   "UPDATE blobs SET seen = datetime('now', '-20 days');"));
	EXPECT_TRUE(db->seenComment(QStringLiteral("user-1"), hash));
	EXPECT_FALSE(db->blob(hash).isEmpty());
	const QString recent = QStringLiteral("seen >= datetime('now', '-1 hour')");
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM comments WHERE %1;").arg(recent)), 0, "n").toInt(), 1);
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM blobs WHERE %1;").arg(recent)), 0, "n").toInt(), 1);
	EXPECT_TRUE(queryFailures().isEmpty());
}

// addFriend with a hash already stored renames that friend, so hash-1 becomes Robert and friends()
// still has two entries, mapping each name to its hash.
TEST_F(DatabaseAccessorsTest, Friends) {
	db->addFriend(QStringLiteral("Bob"), QStringLiteral("hash-1"));
	db->addFriend(QStringLiteral("Ann"), QStringLiteral("hash-2"));
	EXPECT_EQ(db->friendName(QStringLiteral("hash-1")), QStringLiteral("Bob"));
	EXPECT_EQ(db->friendName(QStringLiteral("hash-3")), QString());

	db->addFriend(QStringLiteral("Robert"), QStringLiteral("hash-1"));
	const QMap< QString, QString > expected{{QStringLiteral("Ann"), QStringLiteral("hash-2")},
	                                        {QStringLiteral("Robert"), QStringLiteral("hash-1")}};
	EXPECT_EQ(db->friends(), expected);

	db->removeFriend(QStringLiteral("hash-2"));
	EXPECT_EQ(db->friendName(QStringLiteral("hash-2")), QString());
	EXPECT_EQ(db->friends().size(), 1);
	EXPECT_TRUE(queryFailures().isEmpty());
}

// Each flag's getter and setter are called through member-function pointers so that the three
// flags share one body; setting one flag must leave the other two false for the same hash.
TEST_F(DatabaseAccessorsTest, LocalMuteAndIgnoreFlags) {
	struct Flag {
		const char *name;
		bool (Database::*get)(const QString &);
		void (Database::*set)(const QString &, bool);
	};
	const Flag flags[] = {
	    {"muted", &Database::isLocalMuted, &Database::setLocalMuted},
	    {"ignored", &Database::isLocalIgnored, &Database::setLocalIgnored},
	    {"ignored for speech", &Database::isLocalIgnoredTTS, &Database::setLocalIgnoredTTS},
	};
	const QString hash = QStringLiteral("user-hash");
	for (const Flag &flag : flags) {
		SCOPED_TRACE(flag.name);
		Database &d = *db;
		EXPECT_FALSE((d.*flag.get)(hash));
		(d.*flag.set)(hash, true);
		EXPECT_TRUE((d.*flag.get)(hash));
		for (const Flag &other : flags) {
			if (&other != &flag) {
				EXPECT_FALSE((d.*other.get)(hash)) << other.name;
			}
		}
		EXPECT_TRUE(queryFailures().isEmpty());

		// Setting it twice breaks the unique index; that is reported and changes nothing.
		(d.*flag.set)(hash, true);
		EXPECT_EQ(queryFailures().size(), 1);
		EXPECT_TRUE((d.*flag.get)(hash));
		// The reported failure is cleared so that the next flag starts with an empty record.
		clearWarnings();

		(d.*flag.set)(hash, false);
		EXPECT_FALSE((d.*flag.get)(hash));
	}
}

// An unknown hash has volume 1.0. A volume is stored to six significant digits, so 1/3 reads back
// as 0.333333, and setting it again keeps a single row. A nickname set to empty reads back empty.
TEST_F(DatabaseAccessorsTest, VolumesAndNicknames) {
	const QString hash = QStringLiteral("user-hash");
	EXPECT_EQ(db->userVolume(hash), 1.0f);
	db->setUserLocalVolume(hash, 0.5f);
	EXPECT_EQ(db->userVolume(hash), 0.5f);
	db->setUserLocalVolume(hash, 1.0f / 3.0f);
	EXPECT_EQ(db->userVolume(hash), 0.333333f) << "six significant digits";
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM volume;")), 0, "n").toInt(), 1);

	EXPECT_EQ(db->getUserLocalNickname(hash), QString());
	db->setUserLocalNickname(hash, QStringLiteral("Nick"));
	EXPECT_EQ(db->getUserLocalNickname(hash), QStringLiteral("Nick"));
	db->setUserLocalNickname(hash, QString());
	EXPECT_EQ(db->getUserLocalNickname(hash), QString());
	const QJsonArray rows = sql(QStringLiteral("SELECT nickname IS NULL AS absent, nickname FROM nicknames;"));
	ASSERT_EQ(rows.size(), 1);
	EXPECT_EQ(cell(rows, 0, "absent").toInt(), 0) << "an empty nickname is stored as empty text";
	EXPECT_TRUE(queryFailures().isEmpty());
}

// Filter modes are kept per server digest and channel id, and Normal is the default. Setting
// Normal drops the row and 5, outside the enum, stores nothing, leaving two rows: digestA channel
// 8 and digestB channel 7.
TEST_F(DatabaseAccessorsTest, ChannelFilterModes) {
	EXPECT_EQ(db->getChannelFilterMode(digestA, 7), ChannelFilterMode::Normal);
	db->setChannelFilterMode(digestA, 7, ChannelFilterMode::Hide);
	db->setChannelFilterMode(digestA, 8, ChannelFilterMode::Pin);
	db->setChannelFilterMode(digestB, 7, ChannelFilterMode::Pin);
	EXPECT_EQ(db->getChannelFilterMode(digestA, 7), ChannelFilterMode::Hide);
	EXPECT_EQ(db->getChannelFilterMode(digestA, 8), ChannelFilterMode::Pin);
	db->setChannelFilterMode(digestA, 7, ChannelFilterMode::Pin);
	EXPECT_EQ(db->getChannelFilterMode(digestA, 7), ChannelFilterMode::Pin);

	db->setChannelFilterMode(digestA, 7, ChannelFilterMode::Normal);
	EXPECT_EQ(db->getChannelFilterMode(digestA, 7), ChannelFilterMode::Normal);
	db->setChannelFilterMode(digestA, 9, static_cast< ChannelFilterMode >(5));
	EXPECT_EQ(cell(sql(QStringLiteral("SELECT COUNT(*) AS n FROM filtered_channels;")), 0, "n").toInt(), 2);
	EXPECT_EQ(db->getChannelFilterMode(digestB, 7), ChannelFilterMode::Pin);
	EXPECT_TRUE(queryFailures().isEmpty());
}

TEST_F(DatabaseAccessorsTest, PingCache) {
	const PingCache cache{{{QStringLiteral("b.example"), 64738}, 40},
	                      {{QStringLiteral("a.example"), 2}, 7},
	                      {{QStringLiteral("a.example"), 1}, 12}};
	db->setPingCache(cache);
	EXPECT_EQ(db->pingCache(), cache);
	// The cache is keyed by host and then port, and rows are written in that key order, so
	// a.example port 1 gets the first id.
	const QJsonArray rows = sql(QStringLiteral("SELECT hostname, port FROM pingcache ORDER BY id;"));
	ASSERT_EQ(rows.size(), 3);
	EXPECT_EQ(cell(rows, 0, "port").toInt(), 1) << "written in map order";

	// Host names are compared in lower case; a later row replaces an earlier one.
	sql(QStringLiteral(
	    "DELETE FROM pingcache; INSERT INTO pingcache (hostname, port, ping) VALUES ('a.example', 1, 10);"
	    "INSERT INTO pingcache (hostname, port, ping) VALUES ('A.Example', 1, 20);"));
	// The two planted rows differ only in the case of the host; both map to "a.example" port 1,
	// and the later ping, 20, wins.
	const PingCache read = db->pingCache();
	EXPECT_EQ(read, (PingCache{{{QStringLiteral("a.example"), 1}, 20}}));
	EXPECT_TRUE(queryFailures().isEmpty());
}

namespace {

// The table one accessor reads, the exact statement text its warning must quote, and a call that
// returns true when the accessor gave its not-found value.
struct FailureCase {
	const char *table;
	const char *statement;
	std::function< bool(Database &) > returnsNotFound;
};

// Any digest will do, since the table being read has already been dropped.
const QByteArray someDigest = QByteArray::fromHex("0102");

// Each statement must match the accessor's SQL character for character, including backticks,
// spacing and the trailing space of the udp query. The udp case expects true because an unknown
// digest reads as true.
const FailureCase failureCases[] = {
    {"servers", "SELECT `name`, `hostname`, `port`, `username`, `password`, `url` FROM `servers` ORDER BY `name`",
     [](Database &d) { return d.servers().isEmpty(); }},
    {"cert", "SELECT `digest` FROM `cert` WHERE `hostname` = ? AND `port` = ?",
     [](Database &d) { return d.certificateDigest(QStringLiteral("h"), 1).isEmpty(); }},
    {"udp", "SELECT COUNT(*) FROM `udp` WHERE `digest` = ? ", [](Database &d) { return d.getUdp(someDigest); }},
    {"tokens", "SELECT `token` FROM `tokens` WHERE `digest` = ?",
     [](Database &d) { return d.tokens(someDigest).isEmpty(); }},
    {"shortcut", "SELECT `type`, `shortcut`,`target`,`suppress` FROM `shortcut` WHERE `digest` = ?",
     [](Database &d) { return d.shortcuts(someDigest).isEmpty(); }},
    {"comments", "SELECT COUNT(*) FROM `comments` WHERE `who` = ? AND `comment` = ?",
     [](Database &d) { return !d.seenComment(QStringLiteral("u"), someDigest); }},
    {"blobs", "SELECT `data` FROM `blobs` WHERE `hash` = ?", [](Database &d) { return d.blob(someDigest).isEmpty(); }},
    {"friends", "SELECT `name` FROM `friends` WHERE `hash` = ?",
     [](Database &d) { return d.friendName(QStringLiteral("h")).isEmpty(); }},
    {"muted", "SELECT `hash` FROM `muted` WHERE `hash` = ?",
     [](Database &d) { return !d.isLocalMuted(QStringLiteral("h")); }},
    {"volume", "SELECT `volume` FROM `volume` WHERE `hash` = ?",
     [](Database &d) { return d.userVolume(QStringLiteral("h")) == 1.0f; }},
    {"nicknames", "SELECT `nickname` FROM `nicknames` WHERE `hash` = ?",
     [](Database &d) { return d.getUserLocalNickname(QStringLiteral("h")).isEmpty(); }},
    {"filtered_channels",
     "SELECT `filter_mode` FROM `filtered_channels` WHERE `server_cert_digest` = ? AND `channel_id` = ?",
     [](Database &d) { return d.getChannelFilterMode(someDigest, 1) == ChannelFilterMode::Normal; }},
    {"pingcache", "SELECT `hostname`, `port`, `ping` FROM `pingcache`",
     [](Database &d) { return d.pingCache().isEmpty(); }},
};

} // namespace

// Tables stay dropped for the cases after theirs, so each accessor must log exactly two warnings,
// which it would not if its read reached another dropped table.
TEST_F(DatabaseAccessorsTest, FailedReadsWarnAndReturnTheirNotFoundValues) {
	for (const FailureCase &c : failureCases) {
		SCOPED_TRACE(c.table);
		// A table that disappeared under the program makes its statement fail.
		sql(QStringLiteral("DROP TABLE `%1`;").arg(QLatin1String(c.table)));
		clearWarnings();
		EXPECT_TRUE(c.returnsNotFound(*db));
		const QStringList logged = warnings();
		ASSERT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
		// The first warning quotes the statement, and the second starts with "1 " and carries
		// SQLite's "no such table" text.
		EXPECT_EQ(logged[0], QStringLiteral("SQL Query failed ") + QLatin1String(c.statement));
		EXPECT_TRUE(logged[1].startsWith(QStringLiteral("1 "))) << logged[1].toStdString();
		EXPECT_TRUE(logged[1].contains(QStringLiteral("no such table"))) << logged[1].toStdString();
	}
}
