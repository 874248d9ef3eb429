/*
 * Tests UpdateCheck. parseManifest validates the fields of a latest.json text against the URL it
 * was fetched from. parseVersion and isNewer compare versions. makeRequest and checkReply fetch
 * and check an answer. isAllowedUrl decides which URLs may be used at all. The manifest tests work
 * on JSON built in memory. UpdateFetchTest talks to UpdateHostTest's local HTTPS server, whose
 * routes are chosen by host or by "*".
 */
#include "product/UpdateCheck.h"

#include "branding/Branding.h"

#include "TempEnvironment.h"
#include "UpdateHostTest.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Drenot::UpdateCheck;

// The download URL in a manifest is checked against this URL's scheme and host.
const QUrl kManifestUrl(QStringLiteral("https://updates.example/latest.json"));
// 64 hex characters. goodManifest sends them in upper case, and the parsed sha256 equals this
// lower-case text, so case is normalised.
const QString kDigest = QStringLiteral("ab").repeated(32);

// The notes mix CRLF with a zero-width space and a control character. The parsed notes come back
// as "Faster.\nBetter.", so line ends become LF and those two characters are dropped.
QJsonObject goodManifest() {
	return QJsonObject{{"version", "1.2.3"},
	                   {"date", "2024-02-29"},
	                   {"url", "https://updates.example/files/Drenot-1.2.3.zip"},
	                   {"sha256", kDigest.toUpper()},
	                   {"size", 1234},
	                   {"notes", "Faster.\r\nBetter.\u200b\u0007"}};
}

// An empty result means the manifest was accepted.
QString parseError(const QJsonObject &object) {
	Manifest manifest;
	QString error;
	return parseManifest(QJsonDocument(object).toJson(), kManifestUrl, manifest, error) ? QString() : error;
}

TEST(UpdateManifestTest, AGoodManifestIsReadWhole) {
	Manifest manifest;
	QString error;
	ASSERT_TRUE(parseManifest(QJsonDocument(goodManifest()).toJson(), kManifestUrl, manifest, error))
	    << qPrintable(error);
	EXPECT_EQ(manifest.versionText, QStringLiteral("1.2.3"));
	EXPECT_EQ(manifest.date, QDate(2024, 2, 29));
	EXPECT_EQ(manifest.fileName, QStringLiteral("Drenot-1.2.3.zip"));
	EXPECT_EQ(manifest.sha256, kDigest.toLatin1());
	EXPECT_EQ(manifest.size, 1234);
	EXPECT_EQ(manifest.notes, QStringLiteral("Faster.\nBetter."));
}

// Each case changes a single key in an otherwise good manifest, so the error must name that key.
TEST(UpdateManifestTest, TheFirstBadKeyNamesTheError) {
	struct Case {
		const char *key;
		QJsonValue value; // Undefined: the key is removed
		const char *error;
	};
	const QString file = QStringLiteral("https://updates.example/files/");
	// Versions must be exactly three dotted numbers without leading zeros or spaces, given as a
	// JSON string, and a part of 1000000000 is too large. size must be a whole number from 1 to
	// 536870912. A file name longer than 96 characters before ".zip" is refused, and so is a
	// percent-encoded path separator. The URL must use https on the same host and default port
	// with no user part.
	const Case cases[] = {
	    {"version", "01.2.3", "invalid \"version\""},
	    {"version", "1.2", "invalid \"version\""},
	    {"version", "1.2.3.4", "invalid \"version\""},
	    {"version", "1000000000.0.0", "invalid \"version\""},
	    {"version", " 1.2.3", "invalid \"version\""},
	    {"version", 123, "invalid \"version\""},
	    {"date", "2024-02-30", "invalid \"date\""},
	    {"date", "2024-2-3", "invalid \"date\""},
	    {"url", QString(file + QString(2040, QLatin1Char('a')) + QStringLiteral(".zip")), "invalid \"url\""},
	    {"url", "http://updates.example/files/a.zip", "\"url\" is not an https URL on the host of latest.json"},
	    {"url", "https://other.example/files/a.zip", "\"url\" is not an https URL on the host of latest.json"},
	    {"url", "https://updates.example:8443/a.zip", "\"url\" is not an https URL on the host of latest.json"},
	    {"url", "https://user@updates.example/a.zip", "\"url\" is not an https URL on the host of latest.json"},
	    {"url", "https://updates.example/files/", "\"url\" does not end in a plain file name"},
	    {"url", "https://updates.example/files/setup", "\"url\" does not end in a plain file name"},
	    {"url", "https://updates.example/files/setup.", "\"url\" does not end in a plain file name"},
	    {"url", QString(file + QString(97, QLatin1Char('a')) + QStringLiteral(".zip")),
	     "\"url\" does not end in a plain file name"},
	    {"url", "https://updates.example/%2E%2E%2Fx.zip", "\"url\" does not end in a plain file name"},
	    {"sha256", kDigest.left(63), "invalid \"sha256\""},
	    {"size", 1.5, "invalid \"size\""},
	    {"size", 0, "invalid \"size\""},
	    {"size", -1, "invalid \"size\""},
	    {"size", 536870913, "invalid \"size\""},
	    {"size", "1234", "invalid \"size\""},
	    {"notes", QString(2001, QLatin1Char('n')), "invalid \"notes\""},
	    {"notes", QJsonValue(QJsonValue::Undefined), "invalid \"notes\""},
	};
	for (const Case &test : cases) {
		QJsonObject object = goodManifest();
		if (test.value.isUndefined()) {
			object.remove(QLatin1String(test.key));
		} else {
			object.insert(QLatin1String(test.key), test.value);
		}
		EXPECT_EQ(parseError(object), QString::fromUtf8(test.error))
		    << test.key << " "
		    << qPrintable(
		           QString::fromUtf8(QJsonDocument(QJsonObject{{"v", test.value}}).toJson(QJsonDocument::Compact)));
	}

	// Each accepted value is inserted into a fresh copy of the good manifest. The explicit port
	// 443 passes because it is the https default. A 96-character name is the longest file name
	// allowed.
	QJsonObject accepted = goodManifest();
	for (const auto &[key, value] : {std::pair< const char *, QJsonValue >{"size", 536870912},
	                                 {"notes", ""},
	                                 {"url", "https://updates.example:443/a.zip"},
	                                 {"url", QString(QStringLiteral("https://updates.example/") +
	                                                 QString(96, QLatin1Char('a')) + QStringLiteral(".zip"))}}) {
		QJsonObject object = accepted;
		object.insert(QLatin1String(key), value);
		EXPECT_EQ(parseError(object), QString()) << key;
	}
	Manifest manifest;
	QString error;
	// "[1]" is valid JSON but an array, so parsing stops before any key is checked.
	EXPECT_FALSE(parseManifest("[1]", kManifestUrl, manifest, error));
	EXPECT_EQ(error, QStringLiteral("latest.json is not a JSON object"));
}

// Parts are compared as numbers. For example, 1.10.0 is newer than 1.9.9 although it sorts earlier
// as text, and equal versions are not newer.
TEST(UpdateManifestTest, VersionsCompareByTheirNumbers) {
	const auto newer = [](const char *offered, const char *current) {
		Version a;
		Version b;
		EXPECT_TRUE(parseVersion(QLatin1String(offered), a) && parseVersion(QLatin1String(current), b));
		return isNewer(a, b);
	};
	EXPECT_TRUE(newer("1.10.0", "1.9.9"));
	EXPECT_TRUE(newer("2.0.0", "1.99.99"));
	EXPECT_TRUE(newer("1.2.4", "1.2.3"));
	EXPECT_FALSE(newer("1.2.3", "1.2.3"));
	EXPECT_FALSE(newer("1.2.3", "1.3.0"));
}

/// The manifest fetched from the local HTTPS host with its own test authority; verification stays on.
class UpdateFetchTest : public UpdateHostTest {
protected:
	void SetUp() override {
		UpdateHostTest::SetUp();
		origin = hostUrl(QStringLiteral("/latest.json"));
	}

	/// Fetches the URL as the updater does; the error of the reply check, empty when it passed.
	QString fetch(const QUrl &url, QByteArray *body = nullptr) {
		// The reply is owned here and deleted when fetch returns. The wait gives up after 20000
		// ms, and the body is read only after checkReply has run.
		std::unique_ptr< QNetworkReply > reply(manager.get(makeRequest(url)));
		EXPECT_TRUE(waitUntil([&reply] { return reply->isFinished(); }, 20000));
		QString error;
		const bool ok = checkReply(*reply, origin, error);
		if (body) {
			*body = reply->readAll();
		}
		return ok ? QString() : error;
	}

	QNetworkAccessManager manager;
	QUrl origin;
};

// The download URL is resolved against the server's own origin so that it passes the host check.
// The route key "localhost:port" serves the manifest, and any other host gets 404.
TEST_F(UpdateFetchTest, TheAnswerIsCheckedForStatusAndOrigin) {
	QJsonObject manifest = goodManifest();
	manifest.insert(QStringLiteral("url"), origin.resolved(QUrl(QStringLiteral("/files/Drenot-1.2.3.zip"))).toString());
	const QString body = QString::fromUtf8(QJsonDocument(manifest).toJson());
	const QString local = QStringLiteral("localhost:%1").arg(origin.port());
	s_server->setRoutes({{local, Route{200, {}, body, false}}, {QStringLiteral("*"), Route{404, {}, {}, false}}});

	QByteArray received;
	EXPECT_EQ(fetch(origin, &received), QString());
	Manifest parsed;
	QString error;
	EXPECT_TRUE(parseManifest(received, origin, parsed, error)) << qPrintable(error);
	const QList< SeenRequest > seen = s_server->takeRequests();
	ASSERT_EQ(seen.size(), 1);
	// The server reports header names in lower case.
	EXPECT_EQ(seen[0].headers.value(QStringLiteral("user-agent")),
	          QStringLiteral("Drenot/%1").arg(QLatin1String(Drenot::version)));
	EXPECT_EQ(seen[0].headers.value(QStringLiteral("cache-control")), QStringLiteral("no-cache"));

	// A 404 answer is reported as that status even though it carries a body.
	s_server->setRoutes({{local, Route{404, {}, QStringLiteral("gone"), false}}});
	EXPECT_EQ(fetch(origin), QStringLiteral("HTTP status 404"));

	// A redirect to another origin (the same server under its address) is not followed.
	const QString elsewhere = QStringLiteral("https://127.0.0.1:%1/latest.json").arg(origin.port());
	s_server->setRoutes({{QStringLiteral("*"), Route{302, {{QStringLiteral("Location"), elsewhere}}, {}, false}}});
	s_server->takeRequests();
	EXPECT_FALSE(fetch(origin).isEmpty());
	// Exactly one request reached the server, so the redirect target was never fetched.
	EXPECT_EQ(s_server->takeRequests().size(), 1) << "the foreign location was requested";
}

// With DRENOT_TEST_UPDATE_CA emptied, the local host's certificate is not accepted and the check
// reports an error even for a 200 answer.
TEST_F(UpdateFetchTest, AnUntrustedHostIsRefused) {
	env.set("DRENOT_TEST_UPDATE_CA", "");
	s_server->setRoutes({{QStringLiteral("*"), Route{200, {}, QStringLiteral("{}"), false}}});
	EXPECT_FALSE(fetch(origin).isEmpty());
}

// A query is allowed but a fragment or user part is not, and neither is any non-https scheme.
// DRENOT_FORCE_UPDATE_CHECK=1 opens plain http only for the loopback address itself, not for the
// name localhost. TempEnvironment restores the variable when the test ends.
TEST(UpdateUrlTest, OnlyHttpsUnlessTheTestHooksAllowLoopbackHttp) {
	TempEnvironment env;
	EXPECT_TRUE(isAllowedUrl(QUrl(QStringLiteral("https://updates.example/latest.json?x=1"))));
	EXPECT_FALSE(isAllowedUrl(QUrl(QStringLiteral("https://updates.example/latest.json#top"))));
	EXPECT_FALSE(isAllowedUrl(QUrl(QStringLiteral("https://a:b@updates.example/latest.json"))));
	EXPECT_FALSE(isAllowedUrl(QUrl(QStringLiteral("ftp://updates.example/latest.json"))));
	EXPECT_FALSE(isAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/latest.json"))));
	env.set("DRENOT_FORCE_UPDATE_CHECK", "1");
	EXPECT_TRUE(isAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/latest.json"))));
	EXPECT_FALSE(isAllowedUrl(QUrl(QStringLiteral("http://localhost:8080/latest.json"))));
}

} // namespace
