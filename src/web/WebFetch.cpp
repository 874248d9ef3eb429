/*
 * Fetches one service resource over HTTPS, hands the body, URL and headers to the receiver's
 * fetched slot, then deletes itself. The host is "<service>.<domain>", or
 * "<service>-<prefix>.<domain>" when the settings hold a prefix. A failed prefixed request is
 * tried once more on the plain host. A reply over the maximum size is aborted and reported empty.
 * A valid Use-Service-Prefix header updates the prefix for later fetches.
 */
#include "web/WebFetch.h"

#include "settings/GlobalState.h"
#include "web/NetworkRequests.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <algorithm>

namespace {

/// The web services' domain. It is reserved (".invalid"), so without services of our own no
/// request ever leaves for a host on the public internet.
const QString webServiceDomain = QStringLiteral("drenot-services.invalid");

const QString servicePrefixHeader = QStringLiteral("Use-Service-Prefix");

bool isServicePrefix(const QString &value) {
	// Accepts one or more ASCII letters and nothing else.
	static const QRegularExpression lettersOnly(QStringLiteral("^[a-zA-Z]+$"));
	return lettersOnly.match(value).hasMatch();
}

} // namespace

WebFetch::WebFetch(QString service, QUrl url, QObject *receiver)
    : QObject(nullptr), m_receiver(receiver), m_service(std::move(service)) {
	// The caller's scheme and host are replaced; the path and query are kept.
	url.setScheme(QStringLiteral("https"));
	url.setHost(prefixedServiceHost(m_service));
	startRequest(url);
	// The string-based connect needs the receiver to have a fetched slot with exactly this
	// signature.
	if (receiver) {
		connect(this, SIGNAL(fetched(QByteArray, QUrl, QMap< QString, QString >)), receiver,
		        SLOT(fetched(QByteArray, QUrl, QMap< QString, QString >)));
	}
}

WebFetch::~WebFetch() = default;

QString WebFetch::serviceDomain() {
	return webServiceDomain;
}

QString WebFetch::serviceHost(const QString &service) {
	return QStringLiteral("%1.%2").arg(service, serviceDomain());
}

QString WebFetch::prefixedServiceHost(const QString &service) {
	const QString prefix = g_globalState->settings.service_prefix;
	if (prefix.isEmpty()) {
		return serviceHost(service);
	}
	// Example: service "usage" with prefix "beta" gives "usage-beta.drenot-services.invalid".
	return QStringLiteral("%1-%2.%3").arg(service, prefix, serviceDomain());
}

void WebFetch::startRequest(const QUrl &url) {
	// Kept so the retry and the result report the URL that was actually asked for.
	m_url = url;
	QNetworkRequest request(url);
	prepareServiceRequest(request, g_globalState->settings);
	applyWebServiceTestRoute(request);

	QNetworkAccessManager *manager = sharedNetworkAccessManager(*g_globalState);
	if (!manager) {
		// Without a network there is nothing to ask; deliver the failure once the caller is back in
		// the event loop, as a real request would.
		QTimer::singleShot(0, this, [this]() {
			emit fetched(QByteArray(), m_url, {});
			deleteLater();
		});
		return;
	}
	m_reply = manager->get(request);
	connect(m_reply, &QNetworkReply::finished, this, &WebFetch::finished);
	connect(m_reply, &QNetworkReply::downloadProgress, this,
	        [this](qint64 received, qint64 total) { checkSize(std::max(received, total)); });
}

void WebFetch::checkSize(qint64 bytes) {
	// A maximum of 0 or less turns the limit off; m_tooLarge makes the abort happen only once.
	if (m_maximumSize > 0 && bytes > m_maximumSize && m_reply && !m_tooLarge) {
		m_tooLarge = true;
		// abort() still ends in finished, which then reports an empty result.
		m_reply->abort();
	}
}

void WebFetch::finished() {
	QNetworkReply *reply = m_reply;
	// Cleared first, so a second finished call for the same reply returns at once.
	m_reply = nullptr;
	if (!reply) {
		return;
	}
	// Disconnected so that nothing from the old reply reaches this object after a retry starts a
	// new reply.
	reply->disconnect();
	reply->deleteLater();

	QUrl url = m_url;

	if (m_tooLarge) {
		emit fetched(QByteArray(), url, {});
		deleteLater();
		return;
	}
	if (reply->error() != QNetworkReply::NoError) {
		const QString plainHost = serviceHost(m_service);
		const QString prefixedHost = prefixedServiceHost(m_service);
		// Example: with prefix "beta", a failure at "usage-beta.…" is retried at "usage.…". A
		// failure on the plain host, or without a prefix, is final.
		if (url.host(QUrl::FullyDecoded) == prefixedHost && prefixedHost != plainHost) {
			url.setHost(plainHost);
			// The object stays alive for the retried request, whose finished() reports the result.
			startRequest(url);
			return;
		}
		emit fetched(QByteArray(), url, {});
		deleteLater();
		return;
	}

	QByteArray data = reply->readAll();
	// A successful empty body is passed as a non-null empty array, unlike the null array that
	// reports a failure.
	if (data.isNull()) {
		data = QByteArray("");
	}

	QMap< QString, QString > headers;
	for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs()) {
		const QString name = QString::fromUtf8(header.first);
		const QString value = QString::fromUtf8(header.second);
		// Empty names or values are skipped; for a repeated name, the last value wins.
		if (name.isEmpty() || value.isEmpty()) {
			continue;
		}
		headers.insert(name, value);
		if (name == servicePrefixHeader && isServicePrefix(value)) {
			// Stored in lower case in the shared settings, so later fetches go to the prefixed
			// host.
			g_globalState->settings.service_prefix = value.toLower();
		}
	}

	emit fetched(data, url, headers);
	deleteLater();
}

// In development builds, DRENOT_TEST_WEB_HOST sends the request to another host. The service host
// stays as the Host header and as the name the certificate is checked against. DRENOT_TEST_WEB_CA
// adds CA certificates from a PEM file. Other builds leave the request unchanged.
void applyWebServiceTestRoute(QNetworkRequest &request) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const QString target = qEnvironmentVariable("DRENOT_TEST_WEB_HOST");
	if (!target.isEmpty()) {
		const QUrl destination(QStringLiteral("https://%1").arg(target));
		QUrl url = request.url();
		const QString serviceHost = url.host(QUrl::FullyDecoded);
		// Example: a URL on host "usage.x" with port 8443 gives Host "usage.x:8443"; without a
		// port, just "usage.x".
		QString hostHeader = url.host(QUrl::FullyEncoded);
		if (url.port() != -1) {
			hostHeader += QStringLiteral(":%1").arg(url.port());
		}
		url.setHost(destination.host());
		// A target without a port gives -1, which leaves the URL without a port.
		url.setPort(destination.port());
		request.setUrl(url);
		request.setRawHeader("Host", hostHeader.toUtf8());
		request.setPeerVerifyName(serviceHost);
	}

	const QString caFile = qEnvironmentVariable("DRENOT_TEST_WEB_CA");
	if (!caFile.isEmpty()) {
		QSslConfiguration configuration = request.sslConfiguration();
		configuration.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
		request.setSslConfiguration(configuration);
	}
#else
	Q_UNUSED(request);
#endif
}

#include "moc_WebFetch.cpp"
