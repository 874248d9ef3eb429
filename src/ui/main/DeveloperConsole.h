#ifndef DRENOT_UI_MAIN_DEVELOPERCONSOLE_H_
#define DRENOT_UI_MAIN_DEVELOPERCONSOLE_H_

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QMainWindow;
class QTextBrowser;

/// Keeps the recent debug-log lines and shows them, with new lines as they come, in a window on
/// request. Lines are shown as plain text.
class DeveloperConsole : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(DeveloperConsole)

public:
	/// How many lines are kept.
	static constexpr int kMaxLines = 1000;

	explicit DeveloperConsole(QObject *parent = nullptr);
	~DeveloperConsole() override;

	const QStringList &lines() const { return m_lines; }
	/// The open console window, or null.
	QMainWindow *window() const { return m_window; }

	/// Appends a line to the browser as plain text.
	static void appendPlainText(QTextBrowser *browser, const QString &line);

public slots:
	void addLogMessage(const QString &line);
	void show();

private:
	QStringList m_lines;
	QPointer< QMainWindow > m_window;
};

#endif
