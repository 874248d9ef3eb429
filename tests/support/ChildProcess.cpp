/*
 * Reruns this test binary as a child, limited to one gtest filter and with its role in
 * DRENOT_TEST_CHILD, then collects how it ended and both output streams. childRole reads that role
 * back in the child, and fileMode reads a file's permission bits.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

ChildResult runChildTest(const QString &filter, const QString &role, const QProcessEnvironment &extra) {
	QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
	for (const QString &key : extra.keys()) {
		environment.insert(key, extra.value(key));
	}
	// Set after the extras, so the role wins over an extra of the same name.
	environment.insert(QStringLiteral("DRENOT_TEST_CHILD"), role);

	QProcess process;
	process.setProcessEnvironment(environment);
	process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});

	ChildResult result;
	result.finished = process.waitForFinished(20000);
	// On timeout the child is killed and reaped before its status and output are read.
	if (!result.finished) {
		process.kill();
		process.waitForFinished();
	}
	result.crashed = process.exitStatus() == QProcess::CrashExit;
	result.exitCode = process.exitCode();
	result.standardError = process.readAllStandardError();
	result.standardOutput = process.readAllStandardOutput();
	return result;
}

QString childRole() {
	return qEnvironmentVariable("DRENOT_TEST_CHILD");
}

int fileMode(const QString &path) {
	struct stat info {};
	if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
		return -1;
	}
	return static_cast< int >(info.st_mode & 0777);
}
