/*
 * Tests how requests to web services are prepared. prepareServiceRequest sets the User-Agent and
 * pipelining on a request. applyProxySettings turns the proxy fields of the settings into Qt's
 * application-wide proxy. That proxy is process-wide, so TearDown resets it to NoProxy before the
 * shared fixture's teardown.
 */
#include "WebFixture.h"
#include "web/NetworkRequests.h"

#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

class NetworkRequestsTest : public WebFixture {
protected:
	void TearDown() override {
		QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
		WebFixture::TearDown();
	}
};

TEST_F(NetworkRequestsTest, UserAgentNamesTheSystemUnlessHidden) {
	QNetworkRequest request(QUrl("https://example.org/"));
	settings().hide_os_from_server = false;
	prepareServiceRequest(request, settings());
	// With hide_os_from_server off, the agent carries QSysInfo::productVersion in its system part.
	EXPECT_EQ(request.rawHeader("User-Agent"),
	          QStringLiteral("Mozilla/5.0 (Linux; %1) Palvor/1.5.3").arg(QSysInfo::productVersion()).toUtf8());
	EXPECT_TRUE(request.attribute(QNetworkRequest::HttpPipeliningAllowedAttribute).toBool());

	settings().hide_os_from_server = true;
	prepareServiceRequest(request, settings());
	// The same request is prepared again, and the header is replaced, not appended to.
	EXPECT_EQ(request.rawHeader("User-Agent"), QByteArray("Mozilla/5.0 Palvor/1.5.3"));
}

TEST_F(NetworkRequestsTest, ProxySettingsBecomeTheApplicationProxy) {
	const struct {
		Settings::ProxyType type;
		QNetworkProxy::ProxyType expected;
	} cases[] = {
	    {Settings::ProxyType::Http, QNetworkProxy::HttpProxy},
	    {Settings::ProxyType::Socks5, QNetworkProxy::Socks5Proxy},
	    {Settings::ProxyType::None, QNetworkProxy::NoProxy},
	    {static_cast< Settings::ProxyType >(7), QNetworkProxy::NoProxy},
	};
	// An unknown type value (7) also maps to NoProxy. Host, port, user and password are copied for
	// every type.
	for (const auto &c : cases) {
		settings().proxy_type = c.type;
		settings().proxy_host = "proxy.example.org";
		settings().proxy_port = 3128;
		settings().proxy_username = "alice";
		settings().proxy_password = QString::fromUtf8("gizli şifre");
		applyProxySettings(settings());

		const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
		EXPECT_EQ(proxy.type(), c.expected) << int(c.type);
		EXPECT_EQ(proxy.hostName(), "proxy.example.org");
		EXPECT_EQ(proxy.port(), 3128);
		EXPECT_EQ(proxy.user(), "alice");
		EXPECT_EQ(proxy.password(), QString::fromUtf8("gizli şifre"));
	}
}

TEST_F(NetworkRequestsTest, LaterRequestsGoThroughTheProxy) {
	// A listener stands in for the SOCKS5 proxy; a client greeting it starts with version byte 5.
	QTcpServer proxy;
	ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
	settings().proxy_type = Settings::ProxyType::Socks5;
	settings().proxy_host = "127.0.0.1";
	settings().proxy_port = proxy.serverPort();
	applyProxySettings(settings());

	// A manager with no proxy of its own uses the application proxy, so its first connection goes
	// to the local listener.
	QNetworkAccessManager manager;
	std::unique_ptr< QNetworkReply > reply(
	    manager.get(QNetworkRequest(QUrl("https://publist.drenot-services.invalid/v1/list"))));
	// Only the connection to the proxy and its first byte are checked. The request is never
	// answered, and the reply is deleted when it goes out of scope.
	ASSERT_TRUE(waitUntil([&]() { return proxy.hasPendingConnections(); }));
	std::unique_ptr< QTcpSocket > client(proxy.nextPendingConnection());
	ASSERT_TRUE(waitUntil([&]() { return client->bytesAvailable() > 0; }));
	EXPECT_EQ(client->read(1), QByteArray("\x05"));
}

} // namespace
