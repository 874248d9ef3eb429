#ifndef DRENOT_WEB_USAGEREPORT_H_
#define DRENOT_WEB_USAGEREPORT_H_

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>

/// The usage-statistics report of one main window: ten minutes after construction, and only when
/// send_usage_statistics is on at that moment, one XML document describing the build, the system
/// and the chosen audio systems is posted to the usage-statistics service. The answer is ignored
/// and nothing is retried.
class Usage : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Usage)

public:
	/// Milliseconds from construction to the report.
	static constexpr int reportDelay = 600000;

	explicit Usage(QObject *parent = nullptr);

	/// The report document as it is sent: UTF-8, without XML declaration.
	static QByteArray reportDocument();

public slots:
	void registerUsage();

private:
	QTimer m_timer{this};
};

#endif
