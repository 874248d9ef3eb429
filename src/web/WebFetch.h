#ifndef DRENOT_WEB_WEBFETCH_H_
#define DRENOT_WEB_WEBFETCH_H_

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

class QNetworkReply;
class QNetworkRequest;

/// One HTTPS GET against a named service of the web services. The result goes to the receiver's
/// slot fetched(QByteArray, QUrl, QMap<QString, QString>), exactly once; then the object deletes
/// itself. The caller creates it with new and never deletes it.
///
/// A service is reached at "<service>.<domain>", or at "<service>-<prefix>.<domain>" while the
/// setting service_prefix holds the regional prefix that a "Use-Service-Prefix" response header
/// assigned. A failing prefixed host is retried once on the plain host.
///
/// Failure is delivered as null data; an empty body as empty, non-null data.
class WebFetch : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(WebFetch)

public:
	WebFetch(QString service, QUrl url, QObject *receiver);
	~WebFetch() override;

	/// The domain that every service of the web services lives under.
	static QString serviceDomain();
	/// "<service>.<domain>".
	static QString serviceHost(const QString &service);
	/// "<service>-<prefix>.<domain>" with the current service_prefix; the plain host without one.
	static QString prefixedServiceHost(const QString &service);

	/// Refuses a reply body larger than this many bytes (0, the default, allows any size): the
	/// transfer stops and the failure is delivered as null data.
	void setMaximumSize(qint64 bytes) { m_maximumSize = bytes; }
	/// Whether the delivered failure was a body over the maximum size; valid in the receiver's slot.
	bool refusedAsTooLarge() const { return m_tooLarge; }

signals:
	void fetched(QByteArray data, QUrl url, QMap< QString, QString > headers);

public slots:
	void finished();

private:
	void startRequest(const QUrl &url);
	void checkSize(qint64 bytes);

	QPointer< QObject > m_receiver;
	QNetworkReply *m_reply = nullptr;
	QString m_service;
	/// The URL of the request in flight, as the web service sees it.
	QUrl m_url;
	qint64 m_maximumSize = 0;
	bool m_tooLarge = false;
};

/// Development builds only: routes a request for the web services to a local test server. With
/// DRENOT_TEST_WEB_HOST set to "address:port", the connection goes there while the Host header and
/// the certificate check keep the request's own host name; DRENOT_TEST_WEB_CA names a PEM file of
/// certificate authorities trusted in addition to the system's. Certificates are always checked.
/// Release builds leave the request unchanged.
void applyWebServiceTestRoute(QNetworkRequest &request);

#endif
