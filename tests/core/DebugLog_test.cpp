/*
 * Tests DebugLog: the line layout from formatLine, and how install handles Console.txt in the
 * folder it is given, including the fatal path. After install, each qWarning, qCritical and qDebug
 * appends one line to the file and, when an emitter is given, emits the same text. TearDown
 * uninstalls the handler, so it never outlives the test's temporary folder. The fatal case runs in
 * a child process through runChildTest, because qFatal ends the process. It then checks the file,
 * the child's stderr, and a message-box log that the environment variables redirect.
 */
#include "core/DebugLog.h"
#include "core/LogEmitter.h"

#include "ChildProcess.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct LineCase {
	QtMsgType kind;
	const char *text;
	const char *expected;
};

// Names each case in gtest output by its expected line.
void PrintTo(const LineCase &c, std::ostream *os) {
	*os << c.expected;
}

class DebugLogLineTest : public ::testing::TestWithParam< LineCase > {};

// A fixed time makes the expected strings exact. Milliseconds are padded to three digits, so 6 ms
// prints as .006.
TEST_P(DebugLogLineTest, FormatsKindTimeAndText) {
	const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
	EXPECT_EQ(DebugLog::formatLine(GetParam().kind, time, QString::fromUtf8(GetParam().text)),
	          QString::fromUtf8(GetParam().expected));
}

// Warning, debug and fatal map to W, D and F; critical and info both map to X. The last row checks
// that the text is inserted as given, with %1 and %2 left unreplaced.
INSTANTIATE_TEST_SUITE_P(Kinds, DebugLogLineTest,
                         ::testing::Values(LineCase{QtWarningMsg, "X: y", "<W>2026-01-02 03:04:05.006 X: y"},
                                           LineCase{QtDebugMsg, "d", "<D>2026-01-02 03:04:05.006 d"},
                                           LineCase{QtFatalMsg, "f", "<F>2026-01-02 03:04:05.006 f"},
                                           LineCase{QtCriticalMsg, "c", "<X>2026-01-02 03:04:05.006 c"},
                                           LineCase{QtInfoMsg, "i", "<X>2026-01-02 03:04:05.006 i"},
                                           // Placeholders in the text stay as they are.
                                           LineCase{QtWarningMsg, "100%1 %2", "<W>2026-01-02 03:04:05.006 100%1 %2"}));

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same.
QByteArray readFile(const QString &path) {
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Captures the kind letter and the text after the time stamp, for lines whose time is not known in
// advance.
const QRegularExpression
    kLinePattern(QStringLiteral("^<([DWFX])>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));

class DebugLogTest : public ::testing::Test {
protected:
	void TearDown() override { DebugLog::uninstall(); }

	QString consolePath() const { return env.path(QStringLiteral("Console.txt")); }

	TempEnvironment env;
};

// Three messages write three newline-ended lines, so splitting on a newline gives a fourth, empty
// piece; no line ends in a carriage return. qCritical's format arguments are expanded first,
// giving "critical text". The emitter receives exactly the text written, and the file ends up
// owner-only (0600).
TEST_F(DebugLogTest, MessagesAreAppendedToTheFileAndEmitted) {
	auto emitter = std::make_shared< LogEmitter >();
	QStringList emitted;
	QObject::connect(emitter.get(), &LogEmitter::newLogEntry, [&emitted](const QString &line) { emitted << line; });
	ASSERT_TRUE(DebugLog::install(env.home(), emitter));

	qWarning("SocketRPC: Listen failed");
	qCritical("critical %s", "text");
	qDebug("debug");

	const QList< QByteArray > lines = readFile(consolePath()).split('\n');
	ASSERT_EQ(lines.size(), 4); // three lines, each ended by a line feed
	EXPECT_TRUE(lines.at(3).isEmpty());
	const QStringList expectedKinds{"W", "X", "D"};
	const QStringList expectedTexts{"SocketRPC: Listen failed", "critical text", "debug"};
	for (int i = 0; i < 3; ++i) {
		const QString line = QString::fromUtf8(lines.at(i));
		const QRegularExpressionMatch match = kLinePattern.match(line);
		ASSERT_TRUE(match.hasMatch()) << line.toStdString();
		EXPECT_FALSE(line.endsWith(QLatin1Char('\r')));
		EXPECT_EQ(match.captured(1), expectedKinds.at(i));
		EXPECT_EQ(match.captured(2), expectedTexts.at(i));
	}
	ASSERT_EQ(emitted.size(), 3);
	EXPECT_EQ(emitted.at(0), QString::fromUtf8(lines.at(0)));

	EXPECT_EQ(fileMode(consolePath()), 0600);
}

// An earlier run's line stays first and the new line is appended after it. A file that others
// could read is narrowed to 0600.
TEST_F(DebugLogTest, ExistingContentIsKeptAndMadeOwnerOnly) {
	{
		QFile file(consolePath());
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("<W>2025-12-31 23:59:59.999 earlier run\n");
	}
	QFile::setPermissions(consolePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
	ASSERT_TRUE(DebugLog::install(env.home(), nullptr));
	qWarning("second run");

	const QList< QByteArray > lines = readFile(consolePath()).split('\n');
	ASSERT_GE(lines.size(), 2);
	EXPECT_EQ(lines.at(0), "<W>2025-12-31 23:59:59.999 earlier run");
	EXPECT_TRUE(lines.at(1).endsWith(" second run"));
	EXPECT_EQ(fileMode(consolePath()), 0600);
}

// Another descriptor holds an exclusive flock on the file, so install fails and the next message
// does not reach the file.
TEST_F(DebugLogTest, FileHeldByAnotherWriterLeavesQtHandling) {
	const QByteArray path = QFile::encodeName(consolePath());
	const int other = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
	ASSERT_GE(other, 0);
	ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

	EXPECT_FALSE(DebugLog::install(env.home(), nullptr));
	qWarning("not recorded");
	EXPECT_TRUE(readFile(consolePath()).isEmpty());
	::close(other);
}

TEST_F(DebugLogTest, MissingDataFolderInstallsNothing) {
	EXPECT_FALSE(DebugLog::install(env.path(QStringLiteral("does/not/exist")), nullptr));
}

// Child: installs the log in the folder it is given and reports a fatal diagnostic.
TEST(DebugLogChild, Fatal) {
	if (childRole() != QLatin1String("fatal")) {
		GTEST_SKIP() << "runs only as a child process";
	}
	ASSERT_TRUE(DebugLog::install(qEnvironmentVariable("DRENOT_TEST_CHILD_DIR"), std::make_shared< LogEmitter >()));
	qFatal("Database: File not found");
}

// The child is given the test's folder and a path, boxes.jsonl, where message boxes are recorded
// as JSON lines. It must exit with code 1 rather than crash.
TEST_F(DebugLogTest, FatalShowsItsTextInABoxAndExitsWithOne) {
	const QString boxes = env.path(QStringLiteral("boxes.jsonl"));
	QProcessEnvironment extra;
	extra.insert(QStringLiteral("DRENOT_TEST_CHILD_DIR"), env.home());
	extra.insert(QStringLiteral("DRENOT_TEST_MESSAGEBOX"), QStringLiteral("ok"));
	extra.insert(QStringLiteral("DRENOT_TEST_MESSAGEBOX_LOG"), boxes);

	const ChildResult child = runChildTest(QStringLiteral("DebugLogChild.Fatal"), QStringLiteral("fatal"), extra);
	ASSERT_TRUE(child.finished);
	EXPECT_FALSE(child.crashed);
	EXPECT_EQ(child.exitCode, 1);

	// The last line of the file after trimming the final newline; the same line must also appear
	// on the child's stderr.
	const QString line = QString::fromUtf8(readFile(consolePath())).trimmed().split(QLatin1Char('\n')).last();
	const QRegularExpressionMatch match = kLinePattern.match(line);
	ASSERT_TRUE(match.hasMatch()) << line.toStdString();
	EXPECT_EQ(match.captured(1), "F");
	EXPECT_EQ(match.captured(2), "Database: File not found");
	EXPECT_TRUE(child.standardError.contains(line.toUtf8()));

	// Exactly one box must be shown, carrying the fatal text with a critical icon and the product
	// name as its title.
	const QList< QByteArray > shown = readFile(boxes).trimmed().split('\n');
	ASSERT_EQ(shown.size(), 1);
	const QJsonObject box = QJsonDocument::fromJson(shown.first()).object();
	EXPECT_EQ(box.value("title").toString(), "Drenot");
	EXPECT_EQ(box.value("text").toString(), "Database: File not found");
	EXPECT_EQ(box.value("icon").toString(), "critical");
}

} // namespace
