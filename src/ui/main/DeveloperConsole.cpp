#include "ui/main/DeveloperConsole.h"

#include <QtWidgets/QTextBrowser>

DeveloperConsole::DeveloperConsole(QObject *parent) : QObject(parent) {}

DeveloperConsole::~DeveloperConsole() {
	delete m_window;
}

void DeveloperConsole::addLogMessage(const QString &line) {
	m_lines << line;
	while (m_lines.size() > kMaxLines) {
		m_lines.removeFirst();
	}
	if (m_window) {
		m_window->append(line.toHtmlEscaped());
	}
}

void DeveloperConsole::show() {
	if (!m_window) {
		m_window = new QTextBrowser();
		m_window->setAttribute(Qt::WA_DeleteOnClose);
		m_window->setWindowTitle(tr("Developer Console"));
		for (const QString &line : m_lines) {
			m_window->append(line.toHtmlEscaped());
		}
	}
	m_window->show();
	m_window->raise();
	m_window->activateWindow();
}

#include "moc_DeveloperConsole.cpp"
