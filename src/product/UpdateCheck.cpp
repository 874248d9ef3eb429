/*
 * Checks what the update host sends: it parses and compares versions, applies URL and origin
 * rules, reads each field of latest.json strictly, and builds the requests and reply checks used
 * for both the manifest and the download. parseManifest accepts a file URL only when isAllowedUrl
 * and isSameOrigin pass, so an accepted download always shares scheme, host and port with the
 * manifest address it was given. testHooksHonoured is the one switch that lets the environment
 * override the manifest address, the current version and the trusted authorities; outside
 * development builds it always returns false.
 */
#include "product/UpdateCheck.h"

#include "branding/Branding.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <cmath>

#ifndef DRENOT_UPDATE_MANIFEST_URL
#define DRENOT_UPDATE_MANIFEST_URL ""
#endif

namespace Drenot {
namespace UpdateCheck {

namespace {

// Upper bounds checked in parseManifest before a field is kept; lengths count UTF-16 code units as
// QString::size does, the size bound counts bytes.
constexpr int kMaximumUrlLength = 2048;
constexpr int kMaximumNotesLength = 2000;
constexpr double kMaximumSize = 536870912.0;
constexpr int kTransferTimeoutMs = 60000;

const QString &versionPattern() {
	// Each part is 0 or up to nine digits without a leading zero, so the largest part, 999999999,
	// fits the quint32 fields and toUInt cannot overflow; 1.02.3 and 1.2 are rejected.
	static const QString pattern = QStringLiteral("(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})\\.(0|[1-9][0-9]{0,8})");
	return pattern;
}

QString quoted(const char *key) {
	return QStringLiteral("\"%1\"").arg(QLatin1String(key));
}

} // namespace

// Compares part by part from the most significant, so 1.10.0 is newer than 1.9.5 although it sorts
// first as text; equal versions give false.
bool isNewer(const Version &offered, const Version &current) {
	if (offered.major != current.major) {
		return offered.major > current.major;
	}
	if (offered.minor != current.minor) {
		return offered.minor > current.minor;
	}
	return offered.patch > current.patch;
}

bool matchesFully(const QString &text, const QString &pattern) {
	// Builds the expression on each call; anchoredPattern makes a partial match fail, so 12345
	// does not match [0-9]{4}.
	const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
	return expression.match(text).hasMatch();
}

bool parseVersion(const QString &text, Version &version) {
	static const QRegularExpression expression(QRegularExpression::anchoredPattern(versionPattern()));
	const QRegularExpressionMatch match = expression.match(text);
	if (!match.hasMatch()) {
		return false;
	}
	version.major = match.captured(1).toUInt();
	version.minor = match.captured(2).toUInt();
	version.patch = match.captured(3).toUInt();
	return true;
}

bool testHooksHonoured() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	return qEnvironmentVariable("DRENOT_FORCE_UPDATE_CHECK") == QLatin1String("1");
#else
	return false;
#endif
}

QString currentVersionText() {
	if (testHooksHonoured()) {
		// An unset or malformed value falls through to the built-in version text.
		const QString test = qEnvironmentVariable("DRENOT_TEST_CURRENT_VERSION");
		Version parsed;
		if (parseVersion(test, parsed)) {
			return test;
		}
	}
	return QString::fromLatin1(version);
}

bool isAllowedUrl(const QUrl &url) {
	if (!url.isValid() || url.scheme().isEmpty() || url.host(QUrl::FullyDecoded).isEmpty() ||
	    !url.userName().isEmpty() || !url.password().isEmpty() || url.hasFragment()) {
		return false;
	}
	if (url.scheme() == QLatin1String("https")) {
		return true;
	}
	return testHooksHonoured() && url.scheme() == QLatin1String("http") &&
	       url.host(QUrl::FullyDecoded) == QLatin1String("127.0.0.1");
}

int effectivePort(const QUrl &url) {
	return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isSameOrigin(const QUrl &a, const QUrl &b) {
	return a.scheme() == b.scheme() &&
	       a.host(QUrl::FullyDecoded).compare(b.host(QUrl::FullyDecoded), Qt::CaseInsensitive) == 0 &&
	       effectivePort(a) == effectivePort(b);
}

QUrl manifestUrl() {
	if (testHooksHonoured()) {
		const QString test = qEnvironmentVariable("DRENOT_TEST_UPDATE_URL");
		if (!test.isEmpty()) {
			return QUrl(test, QUrl::StrictMode);
		}
	}
	return QUrl(QStringLiteral(DRENOT_UPDATE_MANIFEST_URL), QUrl::StrictMode);
}

QString plainNotes(const QString &notes) {
	QString text = notes;
	// CRLF is replaced before lone CR, so "a\r\nb\rc" becomes three lines a, b and c without an
	// empty line between them.
	text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
	QString kept;
	kept.reserve(text.size());
	for (const QChar character : text) {
		const QChar::Category category = character.category();
		// Drops characters such as BEL (a control) or U+202E (a format character that reorders
		// text), while LF and TAB stay for layout.
		const bool dropped = (category == QChar::Other_Control || category == QChar::Other_Format) &&
		                     character != QLatin1Char('\n') && character != QLatin1Char('\t');
		if (!dropped) {
			kept.append(character);
		}
	}
	return kept.trimmed();
}

bool parseManifest(const QByteArray &data, const QUrl &manifestUrl, Manifest &manifest, QString &error) {
	// Cleared first; on failure the fields read before the bad one stay filled, so only a true
	// result makes manifest usable.
	manifest = Manifest();
	const QJsonDocument document = QJsonDocument::fromJson(data);
	if (!document.isObject()) {
		error = QStringLiteral("latest.json is not a JSON object");
		return false;
	}
	const QJsonObject object = document.object();
	const auto invalid = [&error](const char *key) {
		error = QStringLiteral("invalid %1").arg(quoted(key));
		return false;
	};

	const QJsonValue version = object.value(QLatin1String("version"));
	if (!version.isString() || !parseVersion(version.toString(), manifest.version)) {
		return invalid("version");
	}
	manifest.versionText = version.toString();

	const QJsonValue date = object.value(QLatin1String("date"));
	// The pattern fixes only the shape; fromString then rejects impossible values such as month 13
	// or a 31st in a 30-day month.
	if (!date.isString() || !matchesFully(date.toString(), QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) {
		return invalid("date");
	}
	manifest.date = QDate::fromString(date.toString(), Qt::ISODate);
	if (!manifest.date.isValid()) {
		return invalid("date");
	}

	const QJsonValue url = object.value(QLatin1String("url"));
	if (!url.isString() || url.toString().size() > kMaximumUrlLength) {
		return invalid("url");
	}
	manifest.url = QUrl(url.toString(), QUrl::StrictMode);
	// Tying the file to the manifest's origin means the download can come only from the host that
	// served latest.json.
	if (!isAllowedUrl(manifest.url) || !isSameOrigin(manifest.url, manifestUrl)) {
		error = QStringLiteral("%1 is not an https URL on the host of latest.json").arg(quoted("url"));
		return false;
	}
	// The last segment of the path as sent, decoded on its own: an encoded "/" stays inside it.
	const QString path = manifest.url.path(QUrl::FullyEncoded);
	// For example /files/a%2Fb.zip gives a/b.zip, which the pattern below rejects, so the name
	// cannot point outside the download folder.
	manifest.fileName = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLatin1());
	const int dot = manifest.fileName.lastIndexOf(QLatin1Char('.'));
	// A name must start with a letter or digit, have at most 100 characters and end in a non-empty
	// extension: update.zip passes, while update, update. and .zip fail.
	if (!matchesFully(manifest.fileName, QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]{0,99}")) || dot < 0 ||
	    dot == manifest.fileName.size() - 1) {
		error = QStringLiteral("%1 does not end in a plain file name").arg(quoted("url"));
		return false;
	}

	const QJsonValue sha256 = object.value(QLatin1String("sha256"));
	if (!sha256.isString() || !matchesFully(sha256.toString(), QStringLiteral("[0-9A-Fa-f]{64}"))) {
		return invalid("sha256");
	}
	// Stored in lowercase to match the hex digest that DownloadDialog::verify compares byte for
	// byte.
	manifest.sha256 = sha256.toString().toLower().toLatin1();

	const QJsonValue size = object.value(QLatin1String("size"));
	// A missing or non-numeric value gives -1; JSON numbers are doubles, so 10.5 fails the floor
	// test and 1e12 fails the maximum.
	const double bytes = size.toDouble(-1);
	if (!size.isDouble() || bytes < 1 || bytes > kMaximumSize || std::floor(bytes) != bytes) {
		return invalid("size");
	}
	manifest.size = static_cast< qint64 >(bytes);

	const QJsonValue notes = object.value(QLatin1String("notes"));
	if (!notes.isString() || notes.toString().size() > kMaximumNotesLength) {
		return invalid("notes");
	}
	manifest.notes = plainNotes(notes.toString());
	return true;
}

QNetworkRequest makeRequest(const QUrl &url) {
	QNetworkRequest request(url);
	// A redirect to another scheme, host or port is not followed, which matches the origin rule
	// used for the file URL.
	request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
	request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
	// Neither read from nor written to the disk cache, so each check sees the host's current
	// manifest.
	request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
	request.setRawHeader("Cache-Control", "no-cache");
	request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Drenot/%1").arg(QLatin1String(version)));
	request.setTransferTimeout(kTransferTimeoutMs);
	QSslConfiguration configuration = request.sslConfiguration();
	configuration.setProtocol(QSsl::TlsV1_2OrLater);
	configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
	// Tests serve the updates from a local host whose authority they trust in addition.
	const QString caFile = testHooksHonoured() ? qEnvironmentVariable("DRENOT_TEST_UPDATE_CA") : QString();
	if (!caFile.isEmpty()) {
		configuration.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
	}
	request.setSslConfiguration(configuration);
	return request;
}

bool checkReply(QNetworkReply &reply, const QUrl &expectedOrigin, QString &error) {
	// The network library reports an answer such as 404 as an error of its own; the status says more.
	const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
	const int status = statusAttribute.toInt();
	// An error with no status (a failed connection) or with a 200 cut short keeps the library's
	// text; an error such as a 404 falls through and reports its status.
	if (reply.error() != QNetworkReply::NoError && (!statusAttribute.isValid() || status == 200)) {
		error = reply.errorString();
		return false;
	}
	if (status != 200) {
		error = QStringLiteral("HTTP status %1").arg(status);
		return false;
	}
	// reply.url() is the URL after redirects, so this checks where the body finally came from.
	if (!isSameOrigin(reply.url(), expectedOrigin)) {
		error = QStringLiteral("answer came from another origin");
		return false;
	}
	return true;
}

} // namespace UpdateCheck
} // namespace Drenot
