#include "app/SingleInstance.h"

#include "app/SocketRPC.h"

#include <QtCore/QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool handOverToRunningInstance(const QUrl &launchUrl) {
	const QString name = QStringLiteral("Drenot");
	const SocketRPC::Outcome outcome =
	    launchUrl.isValid() ? SocketRPC::request(name, QStringLiteral("url"),
	                                             {{QStringLiteral("href"), QString::fromUtf8(launchUrl.toEncoded())}})
	                        : SocketRPC::request(name, QStringLiteral("focus"));
	if (outcome.result == SocketRPC::Outcome::Result::ForeignPeer) {
		// Someone else's process at our socket: this start goes on as the first instance.
		qWarning("SocketRPC: %s", qUtf8Printable(outcome.explanation));
	}
	return outcome.result == SocketRPC::Outcome::Result::Succeeded;
}

SingleInstanceLock::~SingleInstanceLock() {
	release();
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const QString &path) {
	release();
	const QByteArray native = QFile::encodeName(path);
	// Not truncated on open: another instance may hold it; emptied once the lock is ours.
	const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0) {
		return Result::Unavailable;
	}
	if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
		const int error = errno;
		::close(fd);
		return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
	}
	if (::ftruncate(fd, 0) != 0) {
		// An unemptied lock file still locks.
	}
	m_fd = fd;
	return Result::Acquired;
}

void SingleInstanceLock::release() {
	if (m_fd >= 0) {
		::flock(m_fd, LOCK_UN);
		::close(m_fd);
		m_fd = -1;
	}
}
