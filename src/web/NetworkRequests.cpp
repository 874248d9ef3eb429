/*
 * Applies the settings to Qt networking: the proxy for the whole application, the headers of each
 * service request, and a network access manager made once on demand. The manager is kept in the
 * global state, and later calls reuse it.
 */
#include "web/NetworkRequests.h"

#include "core/OsInfo.h"
#include "core/Version.h"
#include "settings/GlobalState.h"

#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkRequest>

namespace {

QNetworkProxy::ProxyType proxyTypeOf(Settings::ProxyType type) {
	switch (type) {
	case Settings::ProxyType::Http:
		return QNetworkProxy::HttpProxy;
	case Settings::ProxyType::Socks5:
		return QNetworkProxy::Socks5Proxy;
	case Settings::ProxyType::None:
		// None, and any value the switch does not list, fall through to NoProxy.
		break;
	}
	return QNetworkProxy::NoProxy;
}

} // namespace

void applyProxySettings(const Settings &settings) {
	// The password is the one the settings layer restored from the credential store.
	QNetworkProxy proxy(proxyTypeOf(settings.proxy_type), settings.proxy_host, settings.proxy_port,
	                    settings.proxy_username, settings.proxy_password);
	// Replaces the application proxy each time it is called; NoProxy removes it.
	QNetworkProxy::setApplicationProxy(proxy);
}

void prepareServiceRequest(QNetworkRequest &request, const Settings &settings) {
	request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);

	QString userAgent;
	if (settings.hide_os_from_server) {
		// With the system hidden, the User-Agent carries only the release version.
		userAgent = QStringLiteral("Mozilla/5.0 Palvor/%1").arg(QLatin1String(kReleaseVersion));
	} else {
		userAgent = QStringLiteral("Mozilla/5.0 (%1; %2) Palvor/%3")
		                .arg(osName(), QSysInfo::productVersion(), QLatin1String(kReleaseVersion));
	}
	request.setRawHeader("User-Agent", userAgent.toUtf8());
}

QNetworkAccessManager *sharedNetworkAccessManager(GlobalState &state) {
	// A manager made once is returned on every later call; without a factory the result stays
	// null.
	if (!state.networkAccessManager && state.makeNetworkAccessManager) {
		state.networkAccessManager = state.makeNetworkAccessManager();
	}
	return state.networkAccessManager;
}
