// The start-up benchmark's reference: a bare Qt widgets program that shows a main window with a
// tree and a text view, says so on its error output, as the client's debug log does, and waits.

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTreeView>

#include <cstdio>

int main(int argc, char **argv) {
	QApplication app(argc, argv);
	QMainWindow window;
	auto *splitter = new QSplitter(&window);
	auto *tree = new QTreeView(splitter);
	auto *model = new QStandardItemModel(tree);
	model->appendRow(new QStandardItem(QStringLiteral("Root")));
	tree->setModel(model);
	new QTextBrowser(splitter);
	window.setCentralWidget(splitter);
	window.show();
	std::fputs("Bare window shown\n", stderr);
	std::fflush(stderr);
	return QApplication::exec();
}
