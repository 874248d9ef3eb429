/*
 * Checks WebFetch, which requests a named service over HTTPS and passes the body, the final URL
 * and the headers to the receiver's fetched slot. The scheme and host of the given URL are
 * replaced by the service host, and the path and query are kept. A Use-Service-Prefix answer
 * header made only of ASCII letters is stored, lowercased, in settings. Later fetches then go to
 * "<service>-<prefix>" first and fall back to the plain host once. Failures arrive as null data,
 * and each fetch deletes itself once it is done.
 */
#include "WebFixture.h"
#include "web/WebFetch.h"

#include <QtCore/QPointer>
#include <QtCore/QSysInfo>

namespace {

const QString domain = QStringLiteral("drenot-services.invalid");
const QString plainHost = QStringLiteral("publist.drenot-services.invalid");

/// Receives the outcome of fetches.
class Receiver : public QObject {
	Q_OBJECT

public:
	struct Result {
		QByteArray data;
		QUrl url;
		QMap< QString, QString > headers;
	};
	QList< Result > results;

public slots:
	// Every delivery is recorded, so a fetch that delivered twice would show up as two results.
	void fetched(QByteArray data, QUrl url, QMap< QString, QString > headers) { results << Result{data, url, headers}; }
};

class WebFetchTest : public WebFixture {
protected:
	/// Fetches "/v1/list" of "publist" and waits for the single result.
	Receiver::Result fetch(const QUrl &url = QUrl(QStringLiteral("https://ignored.example/v1/list"))) {
		Receiver receiver;
		QPointer< WebFetch > fetch = new WebFetch(QStringLiteral("publist"), url, &receiver);
		EXPECT_TRUE(waitUntil([&]() { return !receiver.results.isEmpty(); }));
		EXPECT_TRUE(waitUntil([&]() { return fetch.isNull(); })) << "the fetch did not delete itself";
		EXPECT_EQ(receiver.results.size(), 1);
		return receiver.results.value(0);
	}

	QStringList hostsRequested() {
		QStringList hosts;
		// Draining the server's records also means that a later call sees only newer requests.
		for (const SeenRequest &request : server().takeRequests()) {
			hosts << request.host;
		}
		return hosts;
	}
};

TEST_F(WebFetchTest, HostsFollowTheServicePrefix) {
	EXPECT_EQ(WebFetch::serviceDomain(), domain);
	// serviceHost ignores the prefix; only prefixedServiceHost inserts it, so "eu" gives
	// "publist-eu.drenot-services.invalid".
	EXPECT_EQ(WebFetch::serviceHost("publist"), plainHost);
	EXPECT_EQ(WebFetch::prefixedServiceHost("publist"), plainHost);
	settings().service_prefix = "eu";
	EXPECT_EQ(WebFetch::serviceHost("publist"), plainHost);
	EXPECT_EQ(WebFetch::prefixedServiceHost("publist"), "publist-eu." + domain);
}

TEST_F(WebFetchTest, EmptyBodyIsEmptyButNotNull) {
	// A default Route answers 200 with an empty body; the data is non-null, which tells a success
	// apart from a failure.
	server().setRoutes({{plainHost, Route{}}});
	const Receiver::Result result = fetch();
	EXPECT_FALSE(result.data.isNull());
	EXPECT_TRUE(result.data.isEmpty());
	EXPECT_EQ(result.url, QUrl("https://" + plainHost + "/v1/list"));

	const QList< SeenRequest > seen = server().takeRequests();
	ASSERT_EQ(seen.size(), 1);
	EXPECT_EQ(seen[0].method, "GET");
	EXPECT_EQ(seen[0].path, "/v1/list");
	EXPECT_EQ(seen[0].host, plainHost);
	EXPECT_EQ(seen[0].headers.value("user-agent"),
	          QStringLiteral("Mozilla/5.0 (Linux; %1) Palvor/1.5.3").arg(QSysInfo::productVersion()));
}

TEST_F(WebFetchTest, TheManagerIsMadeByTheFirstFetchAndKept) {
	// As the program starts: no manager yet, only the factory.
	g_globalState->networkAccessManager = nullptr;
	int made = 0;
	// The factory hands out the fixture's recording manager, so requests are still counted; made
	// shows how often the factory ran.
	g_globalState->makeNetworkAccessManager = [&made, this]() -> QNetworkAccessManager * {
		++made;
		return &manager();
	};
	server().setRoutes({{plainHost, Route{}}});
	EXPECT_FALSE(fetch().data.isNull());
	EXPECT_FALSE(fetch().data.isNull());
	EXPECT_EQ(made, 1);
	EXPECT_EQ(g_globalState->networkAccessManager, &manager());
	EXPECT_EQ(manager().requests.size(), 2);
}

TEST_F(WebFetchTest, DeliversBodyAndHeadersOfASuccess) {
	server().setRoutes({{plainHost, Route{200, {{"X-Server-Count", "3"}, {"X-Empty", ""}}, "<servers/>"}}});
	const Receiver::Result result = fetch();
	EXPECT_EQ(result.data, QByteArray("<servers/>"));
	EXPECT_EQ(result.headers.value("X-Server-Count"), "3");
	// "<servers/>" is 10 bytes long, hence the value "10".
	EXPECT_EQ(result.headers.value("Content-Length"), "10");
	// A header whose value is empty does not appear in the delivered map.
	EXPECT_FALSE(result.headers.contains("X-Empty"));
}

TEST_F(WebFetchTest, HttpIsRequestedAsHttpsWithPathAndQueryKept) {
	server().setRoutes({{plainHost, Route{200, {}, "ok"}}});
	// Both the http scheme and the example.org host are replaced; only the path and the query
	// survive.
	const Receiver::Result result = fetch(QUrl("http://example.org/v1/list?version=1.2.0&x=y"));
	EXPECT_EQ(result.data, QByteArray("ok"));
	EXPECT_EQ(result.url, QUrl("https://" + plainHost + "/v1/list?version=1.2.0&x=y"));
	const QList< SeenRequest > seen = server().takeRequests();
	ASSERT_EQ(seen.size(), 1);
	EXPECT_EQ(seen[0].path, "/v1/list?version=1.2.0&x=y");
}

struct PrefixCase {
	const char *label;
	QString headerName;
	QString headerValue;
	// The label becomes the name of the test instance.
	QString storedPrefix; // the setting afterwards; it starts as "old"
};

class ServicePrefixHeader : public WebFetchTest, public ::testing::WithParamInterface< PrefixCase > {};

TEST_P(ServicePrefixHeader, OnlyLettersUnderTheExactNameAreStored) {
	const PrefixCase &c = GetParam();
	settings().service_prefix = "old";
	const QString prefixedHost = "publist-old." + domain;
	// Only the prefixed host has a route, and the final check shows that it alone was asked.
	server().setRoutes({{prefixedHost, Route{200, {{c.headerName, c.headerValue}}, "x"}}});

	const Receiver::Result result = fetch();
	EXPECT_EQ(result.data, QByteArray("x"));
	EXPECT_EQ(settings().service_prefix, c.storedPrefix);
	if (!c.headerValue.isEmpty()) {
		EXPECT_EQ(result.headers.value(c.headerName), c.headerValue) << "the header stays in the map";
	}
	EXPECT_EQ(hostsRequested(), QStringList{prefixedHost});
}

INSTANTIATE_TEST_SUITE_P(
    Values, ServicePrefixHeader,
    ::testing::Values(PrefixCase{"capitals", "Use-Service-Prefix", "EU", "eu"},
                      PrefixCase{"mixed_case", "Use-Service-Prefix", "uSwEst", "uswest"},
                      PrefixCase{"hyphen", "Use-Service-Prefix", "e-u", "old"},
                      PrefixCase{"digit", "Use-Service-Prefix", "eu1", "old"},
                      PrefixCase{"blank", "Use-Service-Prefix", "e u", "old"},
                      PrefixCase{"non_ascii_letter", "Use-Service-Prefix", QString::fromUtf8("tür"), "old"},
                      PrefixCase{"empty", "Use-Service-Prefix", "", "old"},
                      PrefixCase{"name_in_other_case", "use-service-prefix", "eu", "old"}),
    [](const ::testing::TestParamInfo< PrefixCase > &info) { return std::string(info.param.label); });

TEST_F(WebFetchTest, LearnedPrefixIsUsedByTheNextFetch) {
	// With no prefix yet, the first fetch goes to the plain host, which answers "AP"; that is
	// stored as "ap".
	server().setRoutes({{plainHost, Route{200, {{"Use-Service-Prefix", "AP"}}, ""}},
	                    {"publist-ap." + domain, Route{200, {}, "regional"}}});
	fetch();
	EXPECT_EQ(settings().service_prefix, "ap");
	const Receiver::Result second = fetch();
	EXPECT_EQ(second.data, QByteArray("regional"));
	EXPECT_EQ(second.url.host(), "publist-ap." + domain);
	EXPECT_EQ(hostsRequested(), (QStringList{plainHost, "publist-ap." + domain}));
}

TEST_F(WebFetchTest, FailingPrefixedHostFallsBackOnceToThePlainHost) {
	settings().service_prefix = "eu";
	const QString prefixedHost = "publist-eu." + domain;
	// The 503 from the prefixed host leads to a single retry on the plain host.
	server().setRoutes({{prefixedHost, Route{503, {}, "down"}}, {plainHost, Route{200, {}, "plain"}}});

	const Receiver::Result result = fetch();
	EXPECT_EQ(result.data, QByteArray("plain"));
	EXPECT_EQ(result.url.host(), plainHost);
	EXPECT_EQ(hostsRequested(), (QStringList{prefixedHost, plainHost}));
	EXPECT_EQ(settings().service_prefix, "eu") << "a failure never changes the prefix";
}

TEST_F(WebFetchTest, FailureAfterTheFallbackIsDeliveredAsNullData) {
	settings().service_prefix = "eu";
	const QString prefixedHost = "publist-eu." + domain;
	Route dropped;
	dropped.drop = true;
	// The prefixed host closes the connection and the plain host answers 500, so both attempts
	// fail.
	server().setRoutes({{prefixedHost, dropped}, {plainHost, Route{500, {}, "broken"}}});

	const Receiver::Result result = fetch();
	EXPECT_TRUE(result.data.isNull());
	EXPECT_TRUE(result.headers.isEmpty());
	// The delivered URL is the one last tried, on the plain host.
	EXPECT_EQ(result.url, QUrl("https://" + plainHost + "/v1/list"));
	// Qt itself resends a GET whose connection closed before any answer, so the dropped host may
	// be asked more than once; what matters is that the plain host is tried once, last.
	QStringList hosts = hostsRequested();
	// removeDuplicates keeps first occurrences in order, so the expected order of the two hosts
	// still holds.
	hosts.removeDuplicates();
	EXPECT_EQ(hosts, (QStringList{prefixedHost, plainHost}));
	EXPECT_EQ(settings().service_prefix, "eu");
}

TEST_F(WebFetchTest, FailureWithoutPrefixIsDeliveredAtOnce) {
	// With no prefix there is no host to fall back to, so the 404 is delivered after a single
	// request.
	server().setRoutes({{plainHost, Route{404, {}, "missing"}}});
	const Receiver::Result result = fetch();
	EXPECT_TRUE(result.data.isNull());
	EXPECT_EQ(result.url.host(), plainHost);
	EXPECT_EQ(hostsRequested(), QStringList{plainHost});
}

TEST_F(WebFetchTest, ServerCertificateIsChecked) {
	// Without the test authority the server's certificate is not trusted, and the fetch fails.
	environment().set("DRENOT_TEST_WEB_CA", "");
	server().setRoutes({{"*", Route{200, {}, "must not arrive"}}});
	const Receiver::Result result = fetch();
	EXPECT_TRUE(result.data.isNull());
	// The TLS handshake fails before any HTTP request is sent, so the server records nothing.
	EXPECT_TRUE(server().takeRequests().isEmpty());
}

TEST_F(WebFetchTest, DestroyedReceiverGetsNothingAndTheFetchStillEnds) {
	server().setRoutes({{plainHost, Route{200, {}, "late"}}});
	auto *receiver = new Receiver;
	QPointer< WebFetch > fetch = new WebFetch("publist", QUrl("https://x/v1/list"), receiver);
	// The receiver is deleted right after the fetch starts, so no delivery can be observed; the
	// fetch must still finish its reply and delete itself.
	delete receiver;
	EXPECT_TRUE(waitUntil([&]() { return manager().finishedReplies == 1; }));
	EXPECT_TRUE(waitUntil([&]() { return fetch.isNull(); }));
	EXPECT_EQ(hostsRequested(), QStringList{plainHost});
}

} // namespace

#include "web_fetch_test.moc"
