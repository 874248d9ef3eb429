/*
 * Supplies the built-in server's host, port and password from build-time macros, with environment
 * hooks in development builds. It also checks user names and keeps a client identity available.
 * ensureClientCertificate keeps a valid stored identity, else restores one through
 * readIdentityBackup, else generates one and saves it through writeIdentityBackup, which never
 * overwrites an existing backup. A password typed during this run, held in the static behind
 * typedServerPassword, takes precedence over the built-in one.
 */
#include "settings/DefaultServer.h"

#include "identity/Identity.h"
#include "settings/GlobalState.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

#include <QtCore/QRegularExpression>

#ifndef DRENOT_FIXED_SERVER_HOST
// An empty default leaves the build without a built-in server, and hasFixedServer then returns
// false.
#define DRENOT_FIXED_SERVER_HOST ""
#endif
#ifndef DRENOT_FIXED_SERVER_PASSWORD
#define DRENOT_FIXED_SERVER_PASSWORD ""
#endif

namespace Drenot {

namespace {

constexpr unsigned short kFixedServerPort = 24872;
constexpr int kMaximumUserNameLength = 512;
constexpr int kPasswordBytes = 10;

#ifdef DRENOT_DEVELOPMENT_BUILD
/// The "host:port" test hook split at its last colon; an empty host when unset or malformed.
std::pair< QString, unsigned short > testServer() {
	// Read on every call. "example:5000" yields ("example", 5000). A value without a colon,
	// ":5000" (colon at 0), a port that is not a number, 0, or above 65535 all yield an empty
	// host.
	const QString value = qEnvironmentVariable("DRENOT_TEST_DEFAULT_SERVER");
	const int colon = value.lastIndexOf(QLatin1Char(':'));
	bool numeric = false;
	const uint port = colon > 0 ? value.midRef(colon + 1).toUInt(&numeric) : 0;
	if (!numeric || port == 0 || port > 65535) {
		return {QString(), 0};
	}
	return {value.left(colon), static_cast< unsigned short >(port)};
}
#endif

} // namespace

QString fixedServerHost() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// The test host is used only when the whole hook parsed. Otherwise the build's host is
	// returned, and fixedServerPort follows the same rule.
	const auto test = testServer();
	if (!test.first.isEmpty()) {
		return test.first;
	}
#endif
	return QString::fromUtf8(DRENOT_FIXED_SERVER_HOST);
}

unsigned short fixedServerPort() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const auto test = testServer();
	if (!test.first.isEmpty()) {
		return test.second;
	}
#endif
	return kFixedServerPort;
}

QString &typedServerPassword() {
	static QString typed;
	return typed;
}

// QByteArray::fromHex skips characters that are not hex digits. For example, "414200" decodes to
// the bytes 41 42 00, is cut at the zero, and reads as "AB". Anything past 20 hex digits is
// ignored.
QString decodeServerPassword(const QByteArray &hexText) {
	QByteArray bytes = QByteArray::fromHex(hexText).left(kPasswordBytes);
	const int zero = bytes.indexOf('\0');
	if (zero >= 0) {
		bytes.truncate(zero);
	}
	return QString::fromUtf8(bytes);
}

// A test variable that is set but empty still takes precedence over the build's password and
// yields an empty password.
QString fixedServerPassword() {
	if (!typedServerPassword().isEmpty()) {
		return typedServerPassword();
	}
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (qEnvironmentVariableIsSet("DRENOT_TEST_DEFAULT_SERVER_PASSWORD")) {
		return decodeServerPassword(qgetenv("DRENOT_TEST_DEFAULT_SERVER_PASSWORD"));
	}
#endif
	return decodeServerPassword(QByteArrayLiteral(DRENOT_FIXED_SERVER_PASSWORD));
}

bool isValidUserName(const QString &name) {
	// The cheap checks run before the pattern. " Ali" already fails the trim test.
	if (name.isEmpty() || name.trimmed() != name || name.size() > kMaximumUserNameLength) {
		return false;
	}
	// Compiled once. \A and \z anchor the class to the whole string, and the Unicode option lets
	// \w match letters and digits of any script.
	static const QRegularExpression pattern(QStringLiteral("\\A(?:[ -=\\w\\[\\]\\{\\}\\(\\)\\@\\|\\.]+)\\z"),
	                                        QRegularExpression::UseUnicodePropertiesOption);
	return pattern.match(name).hasMatch();
}

bool hasFixedServer() {
	return !fixedServerHost().trimmed().isEmpty();
}

bool isFixedServer(const QString &hostname, unsigned short port) {
	// Only the built-in host is trimmed. hostname is compared as given, ignoring case.
	return hasFixedServer() && port == fixedServerPort() &&
	       hostname.compare(fixedServerHost().trimmed(), Qt::CaseInsensitive) == 0;
}

QString identityBackupName() {
	return QStringLiteral("PalvorAutomaticCertificateBackup.p12");
}

IdentityKeyPair readIdentityBackup(const QString &backupFolder, QString *path) {
	const QDir folder(backupFolder);
	const QFileInfo plain(folder.absoluteFilePath(identityBackupName()));
	// Each candidate with its number: 1 for the plain name, N for "<base>-N<suffix>".
	std::vector< std::pair< QFileInfo, int > > candidates;
	if (plain.isFile()) {
		candidates.emplace_back(plain, 1);
	}
	const QString prefix = plain.completeBaseName() + QLatin1Char('-');
	const QString suffix = QLatin1Char('.') + plain.suffix();
	const QFileInfoList beside = folder.entryInfoList({prefix + QLatin1Char('*') + suffix}, QDir::Files);
	for (const QFileInfo &file : beside) {
		const QString name = file.fileName();
		const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
		bool numeric = false;
		const int number = digits.toInt(&numeric);
		// The part between "<base>-" and the suffix must be a plain decimal number of at least 2.
		// Comparing it with QString::number refuses forms such as "02".
		if (numeric && number >= 2 && digits == QString::number(number)) {
			candidates.emplace_back(file, number);
		}
	}
	// Newest modification time first, and the higher number first between equal times. For
	// example, with the plain file modified at 10:00 and "-2" at 11:00, "-2" is tried first.
	std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
		const QDateTime aTime = a.first.lastModified();
		const QDateTime bTime = b.first.lastModified();
		return aTime != bTime ? aTime > bTime : a.second > b.second;
	});
	// Files that cannot be opened, or that hold no valid identity, are skipped. The first valid
	// one is returned, and an empty pair is returned when none is valid.
	for (const auto &candidate : candidates) {
		QFile backup(candidate.first.absoluteFilePath());
		if (!backup.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
			continue;
		}
		const IdentityKeyPair identity = Identity::importPkcs12(backup.readAll());
		if (Identity::validate(identity)) {
			if (path) {
				*path = backup.fileName();
			}
			return identity;
		}
	}
	return IdentityKeyPair();
}

void ensureClientCertificate(const QString &backupFolder) {
	Settings &settings = g_globalState->settings;
	// A valid identity already in the settings is kept, and no backup is written for it.
	if (Identity::validate(settings.certificate)) {
		return;
	}
	const IdentityKeyPair restored = readIdentityBackup(backupFolder);
	if (Identity::validate(restored)) {
		settings.certificate = restored;
		return;
	}
	// Only a newly generated identity is written out. A restored identity came from a backup that
	// already exists.
	settings.certificate = Identity::generate();
	writeIdentityBackup(QDir(backupFolder).absoluteFilePath(identityBackupName()),
	                    Identity::exportPkcs12(settings.certificate));
}

QString writeIdentityBackup(const QString &path, const QByteArray &data) {
	// The documents folder need not exist yet on a new account.
	const QString folder = QFileInfo(path).absolutePath();
	// mkpath also succeeds when the folder already exists.
	if (!QDir().mkpath(folder)) {
		qWarning("Identity backup: could not write \"%s\": the folder \"%s\" cannot be created", qUtf8Printable(path),
		         qUtf8Printable(folder));
		return QString();
	}
	// A backup already there may be the only copy of an earlier identity: it is never replaced.
	const QString written = Identity::writeFileBeside(path, data);
	// An empty result means nothing was written. A path different from the requested one means the
	// existing file was kept and the backup went beside it.
	if (written.isEmpty()) {
		qWarning("Identity backup: could not write \"%s\"", qUtf8Printable(path));
	} else if (written != QFileInfo(path).absoluteFilePath()) {
		qWarning("Identity backup: \"%s\" exists and is kept; the new backup is \"%s\"", qUtf8Printable(path),
		         qUtf8Printable(written));
	}
	return written;
}

} // namespace Drenot
