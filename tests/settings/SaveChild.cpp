// Saves two settings documents in turn, for ever, until it is killed. Prints "ready" once the first
// save is complete.

#include "CrashDocuments.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char **argv) {
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	QApplication::setOrganizationName(QStringLiteral("Drenot"));
	QApplication::setApplicationName(QStringLiteral("Drenot"));
	if (argc < 2) {
		return 2;
	}
	const QString path = QString::fromLocal8Bit(argv[1]);

	Settings records[] = {crashRecord(0), crashRecord(1)};
	records[0].save(path);
	records[1].backupCreatedThisRun = records[0].backupCreatedThisRun;
	std::puts("ready");
	std::fflush(stdout);

	for (unsigned int i = 1;; ++i) {
		Settings &record = records[i % 2];
		record.save(path);
		records[(i + 1) % 2].backupCreatedThisRun = record.backupCreatedThisRun;
	}
}
