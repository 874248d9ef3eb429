#ifndef DRENOT_CORE_LOGEMITTER_H_
#define DRENOT_CORE_LOGEMITTER_H_

#include <QtCore/QObject>
#include <QtCore/QString>

/// Carries every debug-log line to the windows that show them (the developer console).
class LogEmitter : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(LogEmitter)

public:
	explicit LogEmitter(QObject *parent = nullptr);

signals:
	/// One complete log line, as written to "Console.txt" (without line end).
	void newLogEntry(const QString &line);
};

#endif
