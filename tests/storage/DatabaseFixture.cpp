/*
 * Gives each database test its own temporary home, working folder and global state, and records
 * every warning through a Qt message handler. SetUp sets the environment before creating the
 * global state and installs the handler last; TearDown undoes these steps in reverse. Tests read
 * the record with warnings() or queryFailures(), check tables with sqlite() and read the message
 * box log with messageBoxes().
 */
#include "DatabaseFixture.h"
#include "JsonLines.h"

#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>

namespace {

// Shared by the handler and the accessors, so every read and write of the record takes this mutex.
std::mutex warningsMutex;
QStringList recordedWarnings;
QtMessageHandler previousHandler = nullptr;

// Records every message above info level and drops debug and info. Only fatal messages reach the
// handler installed before, so recorded warnings stay out of the test output.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
	if (type != QtDebugMsg && type != QtInfoMsg) {
		std::lock_guard< std::mutex > lock(warningsMutex);
		recordedWarnings << message;
	}
	if (type == QtFatalMsg && previousHandler) {
		previousHandler(type, context, message);
	}
}

} // namespace

void DatabaseTest::SetUp() {
	// Death tests run the test again in a fresh process, which must not share the parent's state.
	GTEST_FLAG_SET(death_test_style, "threadsafe");

	// The credential store, the message box log and the machine settings are pointed at memory or
	// at files in the temporary home before anything reads them.
	setEnv("DRENOT_TEST_CREDENTIAL_STORE", "memory");
	setEnv("DRENOT_TEST_MESSAGEBOX", "");
	setEnv("DRENOT_TEST_MESSAGEBOX_LOG", path(QStringLiteral("boxes.jsonl")).toUtf8());
	setEnv("DRENOT_TEST_MACHINE_SETTINGS", path(QStringLiteral("machine.ini")).toUtf8());
	MessageBox::resetScript();

	QDir().mkpath(workingFolder());
	m_previousWorkingFolder = QDir::currentPath();
	QDir::setCurrent(workingFolder());

	// The settings file lives in the data folder, and g_globalState points at it until TearDown
	// clears the pointer before freeing the state.
	m_state = std::make_unique< GlobalState >(QDir(dataFolder()).filePath(QStringLiteral("palvor_settings.json")));
	g_globalState = m_state.get();

	clearWarnings();
	// The record is cleared before the handler goes in, so every test starts empty.
	previousHandler = qInstallMessageHandler(recordMessage);
}

void DatabaseTest::TearDown() {
	qInstallMessageHandler(previousHandler);
	g_globalState = nullptr;
	m_state.reset();
	QDir::setCurrent(m_previousWorkingFolder);
}

std::unique_ptr< Database > DatabaseTest::open(const QString &connectionName) {
	return std::make_unique< Database >(connectionName);
}

QString DatabaseTest::databaseFile() const {
	return g_globalState->settings.database_location;
}

QString DatabaseTest::appLocalDataFolder() const {
	return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QStringList DatabaseTest::warnings() {
	std::lock_guard< std::mutex > lock(warningsMutex);
	return recordedWarnings;
}

void DatabaseTest::clearWarnings() {
	std::lock_guard< std::mutex > lock(warningsMutex);
	recordedWarnings.clear();
}

QStringList DatabaseTest::queryFailures() {
	return warnings().filter(QStringLiteral("SQL Query failed"));
}

// -bail stops at the first failing statement, and a nonzero exit or any text on stderr fails the
// test and returns no rows.
QJsonArray DatabaseTest::sqlite(const QString &file, const QString &sql) {
	QDir().mkpath(QFileInfo(file).absolutePath());
	QProcess process;
	process.start(QStringLiteral("sqlite3"),
	              {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-json"), file});
	if (!process.waitForStarted()) {
		ADD_FAILURE() << "sqlite3 did not start";
		return {};
	}
	process.write(sql.toUtf8());
	process.closeWriteChannel();
	process.waitForFinished();
	const QByteArray output = process.readAllStandardOutput();
	const QByteArray errors = process.readAllStandardError();
	if (process.exitCode() != 0 || !errors.isEmpty()) {
		ADD_FAILURE() << "sqlite3 failed on: " << sql.toStdString() << "\n" << errors.toStdString();
		return {};
	}
	// Each statement that returns rows prints one array; the rows of all of them are joined.
	QJsonArray rows;
	QByteArray rest = output.trimmed();
	while (!rest.isEmpty()) {
		// For "[{..}]\n[{..}]", end is the index of the first "]"; part keeps that bracket and
		// rest restarts at the second "[", skipping the newline.
		const int end = rest.indexOf("]\n[");
		const QByteArray part = end < 0 ? rest : rest.left(end + 1);
		rest = end < 0 ? QByteArray() : rest.mid(end + 2);
		QJsonParseError error;
		const QJsonDocument document = QJsonDocument::fromJson(part, &error);
		if (error.error != QJsonParseError::NoError) {
			ADD_FAILURE() << "unreadable sqlite3 output: " << part.toStdString();
			return {};
		}
		for (const QJsonValue &row : document.array()) {
			rows.append(row);
		}
	}
	return rows;
}

QJsonArray DatabaseTest::messageBoxes() const {
	QJsonArray boxes;
	for (const QJsonObject &box : readJsonLines(path(QStringLiteral("boxes.jsonl")))) {
		boxes.append(box);
	}
	return boxes;
}
