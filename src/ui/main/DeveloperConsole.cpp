/*
 * Collects debug-log lines in a list capped at kMaxLines and shows them in a window built on
 * demand. show builds the window once, fills it from the stored lines and connects it to the log
 * emitter for later lines. The window deletes itself on close, the QPointer then reads null, and
 * the next show builds a fresh window from the list.
 */
#include "ui/main/DeveloperConsole.h"

#include "core/LogEmitter.h"
#include "settings/GlobalState.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTextBrowser>

DeveloperConsole::DeveloperConsole(QObject *parent) : QObject(parent) {}

DeveloperConsole::~DeveloperConsole() {
	delete m_window;
}

// A new block starts only after existing text, so the first line does not begin with an empty
// line.
void DeveloperConsole::appendPlainText(QTextBrowser *browser, const QString &line) {
	QTextCursor cursor(browser->document());
	cursor.movePosition(QTextCursor::End);
	if (!browser->document()->isEmpty()) {
		cursor.insertBlock();
	}
	cursor.insertText(line);
}

void DeveloperConsole::addLogMessage(const QString &line) {
	// At the cap the oldest line goes first: the 1001st line pushes out the first.
	if (m_lines.size() >= kMaxLines) {
		m_lines.removeFirst();
	}
	m_lines << line;
}

void DeveloperConsole::show() {
	if (!m_window) {
		auto *window = new QMainWindow();
		window->setAttribute(Qt::WA_DeleteOnClose);
		window->resize(675, 300);
		window->setWindowTitle(tr("Developer Console"));
		auto *browser = new QTextBrowser(window);
		browser->setObjectName(QStringLiteral("qtbConsole"));
		// The open window keeps what the console keeps, also while lines keep coming.
		browser->document()->setMaximumBlockCount(kMaxLines);
		window->setCentralWidget(browser);
		if (g_globalState && g_globalState->logEmitter) {
			// The browser is the connection's context object, so the connection ends when the
			// closed window is deleted.
			connect(g_globalState->logEmitter.get(), &LogEmitter::newLogEntry, browser,
			        [browser](const QString &line) { appendPlainText(browser, line); });
		}
		for (const QString &line : m_lines) {
			appendPlainText(browser, line);
		}
		m_window = window;
	}
	m_window->show();
	m_window->raise();
	m_window->activateWindow();
}

#include "moc_DeveloperConsole.cpp"
