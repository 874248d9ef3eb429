#ifndef DRENOT_TESTS_APP_CHILDPROCESS_H_
#define DRENOT_TESTS_APP_CHILDPROCESS_H_

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Some behaviour ends the process (a fatal diagnostic, a crash). Such tests run one test of this
// binary again in a child process: the child test does its work only when the variable
// DRENOT_TEST_CHILD names it, and is skipped otherwise.

struct ChildResult {
	bool finished = false;
	bool crashed = false;
	int exitCode = -1;
	QByteArray standardError;
	QByteArray standardOutput;
};

/// Runs the test `filter` (a gtest filter) of this binary with DRENOT_TEST_CHILD=`role` and the
/// extra environment; waits at most 20 seconds.
ChildResult runChildTest(const QString &filter, const QString &role, const QProcessEnvironment &extra);

/// The permission bits of a file (st_mode & 0777), -1 when it does not exist.
int fileMode(const QString &path);

/// The child role of this process, empty in the parent.
QString childRole();

#endif
