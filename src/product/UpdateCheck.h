#ifndef DRENOT_PRODUCT_UPDATECHECK_H_
#define DRENOT_PRODUCT_UPDATECHECK_H_

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

class QNetworkReply;

namespace Drenot {
namespace UpdateCheck {

/// The largest "latest.json" read; a longer answer is cut off.
constexpr int kMaximumManifestBytes = 65536;

struct Version {
	quint32 major = 0;
	quint32 minor = 0;
	quint32 patch = 0;
};

/// True when offered is a later version than current (numbers compared, not texts).
bool isNewer(const Version &offered, const Version &current);

/// The update host's description of the newest release, as read from "latest.json".
struct Manifest {
	QString versionText;
	Version version;
	QDate date;
	QUrl url;
	QString fileName;
	QByteArray sha256;
	qint64 size = 0;
	QString notes;
};

/// True when the whole text matches the pattern.
bool matchesFully(const QString &text, const QString &pattern);

/// Reads "major.minor.patch" (decimal, no leading zeros, at most nine digits each).
bool parseVersion(const QString &text, Version &version);

/// The version the program compares offers with: DRENOT_TEST_CURRENT_VERSION when honoured and
/// valid, else the program's own.
QString currentVersionText();

/// True when a build with the development hooks has the update check forced on
/// (DRENOT_FORCE_UPDATE_CHECK=1), which also honours the other update hooks: DRENOT_TEST_UPDATE_URL,
/// DRENOT_TEST_CURRENT_VERSION and DRENOT_TEST_UPDATE_CA (a PEM file of authorities trusted besides
/// the system's).
bool testHooksHonoured();

/// True for a URL the updater may fetch: https (http only for 127.0.0.1 with the test hooks),
/// with a host, without user name, password or fragment.
bool isAllowedUrl(const QUrl &url);
/// The URL's port, else 443 for https and 80 for anything else.
int effectivePort(const QUrl &url);
/// Same scheme, host (ignoring case) and effective port.
bool isSameOrigin(const QUrl &a, const QUrl &b);

/// The address of "latest.json": the built-in one (empty: no checks), or DRENOT_TEST_UPDATE_URL
/// with the test hooks.
QUrl manifestUrl();

/// The notes as plain text: line ends as LF, control and format characters other than LF and TAB
/// dropped, trimmed.
QString plainNotes(const QString &notes);

/// Checks every field of "latest.json" in order; the first failure gives error (for the
/// developer log) and false.
bool parseManifest(const QByteArray &data, const QUrl &manifestUrl, Manifest &manifest, QString &error);

/// A GET for the manifest or the download: same-origin redirects only, never cached, the
/// product's user agent, 60 s transfer time-out, TLS 1.2 or later with the chain verified.
QNetworkRequest makeRequest(const QUrl &url);

/// True for a finished reply without network error, with status 200, from the expected origin;
/// else error says what was wrong.
bool checkReply(QNetworkReply &reply, const QUrl &expectedOrigin, QString &error);

} // namespace UpdateCheck
} // namespace Drenot

#endif
