#ifndef DRENOT_UI_LOG_LOG_H_
#define DRENOT_UI_LOG_LOG_H_

#include "core/LogDispatch.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QTextBrowser;
class QWidget;
class TextToSpeech;

/// The message log and notification dispatcher. Any thread may log; the lines are shown on the GUI
/// thread. Messages logged before the log exists wait until start-up replays them.
class Log : public QObject, public LogDispatch {
	Q_OBJECT
	Q_DISABLE_COPY(Log)

public:
	/// Creates the text-to-speech engine with the configured volume.
	explicit Log(QObject *parent = nullptr);
	~Log() override;

	/// Logs one message with the notifications its type's flags ask for. Callable from any thread;
	/// before the log exists the message is queued.
	static void log(MsgType type, const QString &console, const QString &terse = QString(), bool ownMessage = false,
	                const QString &overrideTTS = QString(), bool ignoreTTS = false);

	/// Logs, in order, every message queued before the log existed, and empties the queue.
	static void processDeferredLogs();

	/// Where console lines are shown and which window is alerted for highlighted messages; the
	/// owner of those widgets hands them over and they may be deleted at any time.
	void setView(QTextBrowser *view, QWidget *alertWindow);

	/// The next count messages of the type are dropped; 1 << 30 silences it until clearIgnore().
	void setIgnoreCount(MsgType type, int count);
	/// Lets every type through again.
	void clearIgnore();

	/// The lines shown so far, as HTML.
	const QStringList &lines() const { return m_lines; }

	TextToSpeech *tts = nullptr;

private:
	void show(MsgType type, const QString &console, const QString &terse, bool ownMessage, const QString &overrideTTS,
	          bool ignoreTTS);

	QPointer< QTextBrowser > m_view;
	QPointer< QWidget > m_alertWindow;
	QStringList m_lines;
	QHash< int, int > m_ignoreCounts;
};

#endif
