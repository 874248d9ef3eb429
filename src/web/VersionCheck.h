#ifndef DRENOT_WEB_VERSIONCHECK_H_
#define DRENOT_WEB_VERSIONCHECK_H_

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

/// The check against the upstream version service. It only prepares its request (path and query
/// describing this client, with a digest of the executable) on the thread pool and then deletes
/// itself: nothing is ever sent and nothing is shown.
///
/// Create it with new and keep no pointer to it.
class VersionCheck : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(VersionCheck)

public:
	/// automatic is true for the check at start-up, false when the user asked for it.
	VersionCheck(bool automatic, QObject *parent);
	/// Waits for a preparation that is still running, since it writes into this object.
	~VersionCheck() override;

	/// The request the preparation builds: path "/v1/version-check" and the query items "ver",
	/// "os", "nousage" (statistics off), "auto" (automatic check), "locale" (language, else the
	/// system locale) and "sha1" (digest of the executable, when it can be read and is not empty).
	static QUrl prepareRequest(bool automatic, bool sendUsageStatistics, const QString &language,
	                           const QString &executablePath);

public slots:
	void performRequest();

private:
	QFutureWatcher< void > m_preparation;
	QUrl m_requestUrl;
};

#endif
