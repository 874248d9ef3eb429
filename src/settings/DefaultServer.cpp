#include "settings/DefaultServer.h"

#include "identity/Identity.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#ifndef DRENOT_FIXED_SERVER_HOST
#define DRENOT_FIXED_SERVER_HOST ""
#endif

namespace Drenot {

QString fixedServerHost() {
	return QString::fromUtf8(DRENOT_FIXED_SERVER_HOST);
}

bool hasFixedServer() {
	return !fixedServerHost().trimmed().isEmpty();
}

bool isFixedServer(const QString &hostname, unsigned short port) {
	return hasFixedServer() && port == fixedServerPort &&
	       hostname.compare(fixedServerHost().trimmed(), Qt::CaseInsensitive) == 0;
}

void ensureClientCertificate(const QString &backupFolder) {
	Settings &settings = g_globalState->settings;
	if (Identity::validate(settings.certificate)) {
		return;
	}
	const QString backupPath =
	    QDir(backupFolder).absoluteFilePath(QStringLiteral("PalvorAutomaticCertificateBackup.p12"));
	QFile backup(backupPath);
	if (backup.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
		const Settings::KeyPair imported = Identity::importPkcs12(backup.readAll());
		backup.close();
		if (Identity::validate(imported)) {
			settings.certificate = imported;
			return;
		}
	}
	settings.certificate = Identity::generate();
	writeIdentityBackup(backupPath, Identity::exportPkcs12(settings.certificate));
}

QString writeIdentityBackup(const QString &path, const QByteArray &data) {
	// The documents folder need not exist yet on a new account.
	const QString folder = QFileInfo(path).absolutePath();
	if (!QDir().mkpath(folder)) {
		qWarning("Identity backup: could not write \"%s\": the folder \"%s\" cannot be created", qUtf8Printable(path),
		         qUtf8Printable(folder));
		return QString();
	}
	// A backup already there may be the only copy of an earlier identity: it is never replaced.
	const QString written = Identity::writeFileBeside(path, data);
	if (written.isEmpty()) {
		qWarning("Identity backup: could not write \"%s\"", qUtf8Printable(path));
	} else if (written != QFileInfo(path).absoluteFilePath()) {
		qWarning("Identity backup: \"%s\" exists and is kept; the new backup is \"%s\"", qUtf8Printable(path),
		         qUtf8Printable(written));
	}
	return written;
}

} // namespace Drenot
