#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#ifdef DRENOT_TSAN
#include "QtSyncForSanitizer.h"
#endif

// Every test binary runs with a real QApplication so that widget, network and timer code behaves
// as in the program. Without a display the offscreen platform is used, also while CTest lists the
// tests at build time.
int main(int argc, char **argv) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
#ifdef DRENOT_TSAN
	announceQtSynchronisationToSanitizer();
#endif
	::testing::InitGoogleTest(&argc, argv);
	QApplication app(argc, argv);
	QApplication::setOrganizationName(QStringLiteral("Drenot"));
	QApplication::setApplicationName(QStringLiteral("Drenot"));
	return RUN_ALL_TESTS();
}
