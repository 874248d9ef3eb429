#ifndef DRENOT_UI_MAIN_DEVELOPERCONSOLE_H_
#define DRENOT_UI_MAIN_DEVELOPERCONSOLE_H_

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QTextBrowser;

/// Keeps the recent debug-log lines and shows them in a window on request.
class DeveloperConsole : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(DeveloperConsole)

public:
	/// How many lines are kept.
	static constexpr int kMaxLines = 1000;

	explicit DeveloperConsole(QObject *parent = nullptr);
	~DeveloperConsole() override;

	const QStringList &lines() const { return m_lines; }

public slots:
	void addLogMessage(const QString &line);
	void show();

private:
	QStringList m_lines;
	QPointer< QTextBrowser > m_window;
};

#endif
