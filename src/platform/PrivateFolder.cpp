/*
 * Creates a folder for the effective user, or checks an existing one, and returns a result that
 * states the reason whenever the folder is refused.
 */
#include "platform/PrivateFolder.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PrivateFolderCheck refused(const QString &path, const QString &reason) {
	PrivateFolderCheck check;
	check.problem = QStringLiteral("%1 is not a private folder of this user: %2").arg(path, reason);
	return check;
}

QString systemError(int error) {
	return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PrivateFolderCheck ensurePrivateFolder(const QString &path) {
	const QByteArray native = QFile::encodeName(path);
	// When mkdir fails with EEXIST the code falls through, so an existing folder passes the same
	// checks as a new one.
	if (::mkdir(native.constData(), S_IRWXU) == 0) {
		// The creation mask may have taken bits away; the owner needs all three.
		::chmod(native.constData(), S_IRWXU);
	} else if (errno != EEXIST) {
		return refused(path, QStringLiteral("it cannot be created (%1)").arg(systemError(errno)));
	}

	struct stat status {};
	// lstat, not stat: a symbolic link is seen as itself rather than followed to its target.
	if (::lstat(native.constData(), &status) != 0) {
		return refused(path, systemError(errno));
	}
	if (S_ISLNK(status.st_mode)) {
		return refused(path, QStringLiteral("it is a symbolic link"));
	}
	if (!S_ISDIR(status.st_mode)) {
		return refused(path, QStringLiteral("it is not a folder"));
	}
	if (status.st_uid != ::geteuid()) {
		return refused(path, QStringLiteral("it belongs to user id %1").arg(static_cast< qulonglong >(status.st_uid)));
	}
	// Masking with 07777 keeps setuid, setgid and sticky along with the permission bits, so any of
	// these also makes the mode differ from 700.
	const mode_t mode = status.st_mode & 07777;
	if (mode != S_IRWXU) {
		// Printed as at least three octal digits: 0755 shows as "755", 01700 as "1700".
		return refused(path, QStringLiteral("its mode is %1, not 700").arg(mode, 3, 8, QLatin1Char('0')));
	}
	PrivateFolderCheck check;
	check.usable = true;
	return check;
}
