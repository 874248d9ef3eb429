#include <QApplication>

int main(int argc, char **argv) {
	QApplication app(argc, argv);
	QApplication::setOrganizationName(QStringLiteral("Drenot"));
	QApplication::setApplicationName(QStringLiteral("Drenot"));
	return 0;
}
