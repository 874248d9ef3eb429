#ifndef DRENOT_TESTS_DATABASE_DATABASEFIXTURE_H_
#define DRENOT_TESTS_DATABASE_DATABASEFIXTURE_H_

#include "settings/GlobalState.h"
#include "storage/Database.h"

#include "TempEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

/// A fresh home, data folder and working folder for each test, a global state whose data folder is
/// "<home>/data", the in-memory credential store, scripted message boxes (all closed unless a test
/// scripts answers) and a record of every warning.
class DatabaseTest : public ::testing::Test {
public:
	/// Runs SQL through the sqlite3 command line and returns its rows (JSON mode); fails the test
	/// when the tool reports an error.
	static QJsonArray sqlite(const QString &file, const QString &sql);

protected:
	void SetUp() override;
	void TearDown() override;

	/// Opens a database as the program does.
	std::unique_ptr< Database > open(const QString &connectionName = QStringLiteral("main"));
	/// The file the last opening used.
	QString databaseFile() const;

	/// Absolute path below the temporary home.
	QString path(const QString &relative) const { return m_env.path(relative); }
	QString dataFolder() const { return path(QStringLiteral("data")); }
	QString workingFolder() const { return path(QStringLiteral("work")); }
	QString appLocalDataFolder() const;

	/// Sets an environment variable for this test only.
	void setEnv(const char *name, const QByteArray &value) { m_env.set(name, value); }

	/// Warnings (and more severe messages) logged since the start of the test or the last clear.
	static QStringList warnings();
	static void clearWarnings();
	/// The warnings that report a failed statement.
	static QStringList queryFailures();

	/// One column of one row of a JSON result.
	static QJsonValue cell(const QJsonArray &rows, int row, const char *column) {
		return rows.at(row).toObject().value(QLatin1String(column));
	}

	/// The message boxes shown (or answered from the script) so far.
	QJsonArray messageBoxes() const;

	TempEnvironment m_env;
	std::unique_ptr< GlobalState > m_state;

private:
	QString m_previousWorkingFolder;
};

#endif
