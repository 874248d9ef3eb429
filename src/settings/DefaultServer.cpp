#include "settings/DefaultServer.h"

#include "identity/Identity.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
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

bool writeIdentityBackup(const QString &path, const QByteArray &data) {
	const auto fail = [&path](const QString &reason) {
		qWarning("Identity backup: could not write \"%s\": %s", qUtf8Printable(path), qUtf8Printable(reason));
		return false;
	};
	// The documents folder need not exist yet on a new account.
	const QString folder = QFileInfo(path).absolutePath();
	if (!QDir().mkpath(folder)) {
		return fail(QStringLiteral("the folder \"%1\" cannot be created").arg(folder));
	}
	const QByteArray native = QFile::encodeName(path);
	const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) {
		return fail(QString::fromLocal8Bit(std::strerror(errno)));
	}
	// An existing file keeps its mode on open; the identity is the owner's alone.
	::fchmod(fd, 0600);
	qint64 written = 0;
	int error = 0;
	while (written < data.size()) {
		const ssize_t n = ::write(fd, data.constData() + written, static_cast< size_t >(data.size() - written));
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			error = n < 0 ? errno : ENOSPC;
			break;
		}
		written += n;
	}
	if (::close(fd) != 0 && error == 0) {
		error = errno;
	}
	if (written != data.size() || error != 0) {
		return fail(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
	}
	return true;
}

} // namespace Drenot
