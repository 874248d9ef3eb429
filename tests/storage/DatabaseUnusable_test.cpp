// A database file that cannot be used or written: what the run could not store is kept for the
// rest of the run, for every connection to that file, and the user hears of it once.

#include "DatabaseFixture.h"

#include "core/LogDispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <functional>
#include <ostream>

namespace {

void writeFile(const QString &file, const QByteArray &content) {
	QFile out(file);
	ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
	out.write(content);
}

/// Replaces everything after the first page of a database file with garbage: the schema is still
/// readable, the tables are not.
void damageAfterFirstPage(const QString &file) {
	QFile out(file);
	ASSERT_TRUE(out.open(QIODevice::ReadWrite));
	const qint64 size = out.size();
	ASSERT_GT(size, 8192);
	out.seek(4096);
	out.write(QByteArray(static_cast< int >(size - 4096), '\x5a'));
}

struct BrokenFile {
	const char *name;
	std::function< void(const QString &file) > make;
	/// The file is reported as read-only by a box at opening, not in the log.
	bool readOnly = false;
};

void PrintTo(const BrokenFile &c, std::ostream *os) {
	*os << c.name;
}

const BrokenFile brokenFiles[] = {
    {"random bytes",
     [](const QString &file) {
	     QRandomGenerator random(51);
	     QByteArray bytes(16384, '\0');
	     for (char &byte : bytes) {
		     byte = static_cast< char >(random.bounded(256));
	     }
	     writeFile(file, bytes);
     }},
    {"text file", [](const QString &file) { writeFile(file, QByteArray("these are not the rows\n").repeated(400)); }},
    {"malformed",
     [](const QString &file) {
	     QString rows;
	     for (int i = 0; i < 400; ++i) {
		     rows += QStringLiteral("INSERT INTO cert (hostname, port, digest) VALUES ('host%1', %1, '%2');")
		                 .arg(i)
		                 .arg(QString(40, QLatin1Char('a')));
	     }
	     DatabaseTest::sqlite(file, QStringLiteral("CREATE TABLE cert (id INTEGER PRIMARY KEY AUTOINCREMENT, hostname "
	                                               "TEXT, port INTEGER, digest TEXT);") +
	                                    rows);
	     damageAfterFirstPage(file);
     }},
    {"cert table of another shape",
     [](const QString &file) {
	     DatabaseTest::sqlite(file, QStringLiteral("CREATE TABLE cert (id INTEGER PRIMARY KEY, host TEXT, fingerprint "
	                                               "BLOB);"));
     }},
    {"read-only", [](const QString &file) { DatabaseTest::sqlite(file, QStringLiteral("CREATE TABLE marker (x);")); },
     true},
};

class UnusableDatabaseTest : public DatabaseTest, public ::testing::WithParamInterface< BrokenFile > {
protected:
	/// Makes the file read-only for this user; false when that cannot be done here.
	bool makeReadOnly(const QString &file) {
		QFile::setPermissions(file, QFile::ReadOwner);
		if (!QFileInfo(file).isWritable()) {
			return true;
		}
		// The superuser may write any file unless it is immutable.
		if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0) {
			return false;
		}
		m_immutable = file;
		return true;
	}

	void TearDown() override {
		if (!m_immutable.isEmpty()) {
			QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_immutable});
		}
		DatabaseTest::TearDown();
	}

	QString m_immutable;
};

TEST_P(UnusableDatabaseTest, WhatCannotBeStoredIsKeptForTheRunAndReportedOnce) {
	const QString file = path(QStringLiteral("broken/palvor.sqlite"));
	QDir().mkpath(QFileInfo(file).absolutePath());
	GetParam().make(file);
	if (GetParam().readOnly && !makeReadOnly(file)) {
		GTEST_SKIP() << "no way to make a file read-only for this user";
	}
	m_state->settings.database_location = file;
	LogDispatch::takeDeferred();

	auto gui = open(QStringLiteral("main"));
	// The connection thread's own instance on the same file.
	auto connection = open(QStringLiteral("ServerHandler"));

	const QByteArray digest = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233");
	gui->setCertificateDigest(QStringLiteral("voice.example"), 64738, QStringLiteral("ab12"));
	gui->setLocalMuted(QStringLiteral("h1"), true);
	gui->setLocalIgnored(QStringLiteral("h1"), true);
	gui->setUserLocalVolume(QStringLiteral("h1"), 0.5f);
	gui->setUserLocalNickname(QStringLiteral("h1"), QStringLiteral("Kiki"));
	gui->addFriend(QStringLiteral("Bora"), QStringLiteral("h1"));
	gui->setChannelFilterMode(digest, 7, ChannelFilterMode::Pin);
	connection->setUdp(digest, false);
	connection->setTokens(digest, {QStringLiteral("letmein")});

	for (Database *db : {gui.get(), connection.get()}) {
		SCOPED_TRACE(db->connectionName().toStdString());
		EXPECT_EQ(db->certificateDigest(QStringLiteral("voice.example"), 64738), QStringLiteral("ab12"));
		EXPECT_TRUE(db->certificateDigest(QStringLiteral("voice.example"), 1).isEmpty());
		EXPECT_TRUE(db->isLocalMuted(QStringLiteral("h1")));
		EXPECT_TRUE(db->isLocalIgnored(QStringLiteral("h1")));
		EXPECT_FALSE(db->isLocalIgnoredTTS(QStringLiteral("h1")));
		EXPECT_FLOAT_EQ(db->userVolume(QStringLiteral("h1")), 0.5f);
		EXPECT_EQ(db->getUserLocalNickname(QStringLiteral("h1")), QStringLiteral("Kiki"));
		EXPECT_EQ(db->friendName(QStringLiteral("h1")), QStringLiteral("Bora"));
		EXPECT_EQ(db->friends(), (QMap< QString, QString >{{QStringLiteral("Bora"), QStringLiteral("h1")}}));
		EXPECT_EQ(db->getChannelFilterMode(digest, 7), ChannelFilterMode::Pin);
		EXPECT_FALSE(db->getUdp(digest));
		EXPECT_EQ(db->tokens(digest), QStringList{QStringLiteral("letmein")});
	}

	// Taking a choice back is kept as well.
	gui->setLocalMuted(QStringLiteral("h1"), false);
	gui->removeFriend(QStringLiteral("h1"));
	EXPECT_FALSE(connection->isLocalMuted(QStringLiteral("h1")));
	EXPECT_TRUE(connection->friends().isEmpty());

	// Once per run, with the path: a box for a read-only file, else a line in the log.
	std::vector< LogDispatch::DeferredLogMessage > logged = LogDispatch::takeDeferred();
	const QJsonArray boxes = messageBoxes();
	if (GetParam().readOnly) {
		EXPECT_TRUE(logged.empty());
		ASSERT_EQ(boxes.size(), 1);
		EXPECT_TRUE(cell(boxes, 0, "text").toString().contains(file));
	} else {
		EXPECT_EQ(boxes.size(), 0);
		ASSERT_EQ(logged.size(), 1u);
		EXPECT_EQ(logged.front().type, LogDispatch::Warning);
		EXPECT_TRUE(logged.front().console.contains(file)) << logged.front().console.toStdString();
	}
	EXPECT_EQ(warnings().filter(QStringLiteral("cannot store changes")).size(), GetParam().readOnly ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableDatabaseTest, ::testing::ValuesIn(brokenFiles),
                         [](const ::testing::TestParamInfo< BrokenFile > &info) {
	                         std::string name;
	                         for (const char c : std::string(info.param.name)) {
		                         name += std::isalnum(static_cast< unsigned char >(c)) ? c : '_';
	                         }
	                         return name;
                         });

TEST_F(DatabaseTest, RowAlreadyInPlaceIsNoStorageProblem) {
	auto db = open();
	LogDispatch::takeDeferred();
	db->setLocalMuted(QStringLiteral("h1"), true);
	// The unique index refuses the second row: the state is the one wanted.
	db->setLocalMuted(QStringLiteral("h1"), true);
	EXPECT_EQ(queryFailures().size(), 1);
	EXPECT_TRUE(LogDispatch::takeDeferred().empty());
	EXPECT_TRUE(warnings().filter(QStringLiteral("cannot store changes")).isEmpty());

	db->setLocalMuted(QStringLiteral("h1"), false);
	auto other = open(QStringLiteral("other"));
	EXPECT_FALSE(other->isLocalMuted(QStringLiteral("h1")));
	EXPECT_TRUE(sqlite(databaseFile(), QStringLiteral("SELECT hash FROM muted;")).isEmpty());
}

} // namespace
