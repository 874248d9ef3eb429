#include "settings/DefaultServer.h"

#include "settings/GlobalState.h"
#include "identity/Identity.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writeIdentityBackup(const QString &path, const QByteArray &data) {
	const QByteArray native = QFile::encodeName(path);
	const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) {
		return false;
	}
	// An existing file keeps its mode on open; the identity is the owner's alone.
	::fchmod(fd, 0600);
	qint64 written = 0;
	while (written < data.size()) {
		const ssize_t n = ::write(fd, data.constData() + written, static_cast< size_t >(data.size() - written));
		if (n <= 0) {
			break;
		}
		written += n;
	}
	::close(fd);
	return written == data.size();
}

} // namespace Drenot
