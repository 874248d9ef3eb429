#include "core/DebugLog.h"

#include "core/LogEmitter.h"
#include "platform/MessageBox.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LogState {
	int fd = -1;
	std::shared_ptr< LogEmitter > emitter;

	~LogState() { close(); }

	void close() {
		if (fd >= 0) {
			qInstallMessageHandler(nullptr);
			::close(fd);
			fd = -1;
		}
		emitter.reset();
	}
};

LogState &state() {
	static LogState instance;
	return instance;
}

void writeAll(int fd, const QByteArray &bytes) {
	const char *data = bytes.constData();
	qsizetype left = bytes.size();
	while (left > 0) {
		const ssize_t written = ::write(fd, data, static_cast< size_t >(left));
		if (written < 0 && errno == EINTR) {
			continue;
		}
		if (written <= 0) {
			return;
		}
		data += written;
		left -= written;
	}
}

} // namespace

namespace DebugLog {

bool install(const QString &dataFolder, std::shared_ptr< LogEmitter > emitter) {
	LogState &s = state();
	s.close();

	const QByteArray path = QFile::encodeName(QDir(dataFolder).filePath(QStringLiteral("Console.txt")));
	const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0) {
		return false;
	}
	// Other processes may read the file, but only one writes to it at a time.
	if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
		::close(fd);
		return false;
	}
	// The file holds user data; a file left by an older version may be more open than that.
	::fchmod(fd, S_IRUSR | S_IWUSR);

	s.fd = fd;
	s.emitter = std::move(emitter);
	qInstallMessageHandler(logMessageHandlerWithContext);
	return true;
}

void uninstall() {
	state().close();
}

QChar kindLetter(QtMsgType kind) {
	switch (kind) {
	case QtDebugMsg:
		return QLatin1Char('D');
	case QtWarningMsg:
		return QLatin1Char('W');
	case QtFatalMsg:
		return QLatin1Char('F');
	case QtCriticalMsg:
	case QtInfoMsg:
		break;
	}
	return QLatin1Char('X');
}

QString formatLine(QtMsgType kind, const QDateTime &time, const QString &text) {
	// Substituted one after the other, so "%" sequences in the text stay as they are.
	return QStringLiteral("<%1>%2 %3")
	    .arg(kindLetter(kind))
	    .arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
	    .arg(text);
}

void logMessageHandlerWithContext(QtMsgType kind, const QMessageLogContext &, const QString &text) {
	logMessageHandler(kind, text);
}

void logMessageHandler(QtMsgType kind, const QString &text) {
	LogState &s = state();
	const QString line = formatLine(kind, QDateTime::currentDateTime(), text);
	const QByteArray data = line.toLocal8Bit() + '\n';

	// One write per line: lines of concurrent threads never mix.
	if (s.fd >= 0) {
		writeAll(s.fd, data);
	}
	writeAll(STDERR_FILENO, data);
	if (s.emitter) {
		emit s.emitter->newLogEntry(line);
	}

	if (kind == QtFatalMsg) {
		MessageBoxW(nullptr, text, QStringLiteral("Drenot"), MB_OK | MB_ICONERROR);
		// A failure never ends with 0. Nothing else runs: the caller relies on not continuing, and
		// other threads may still be using what exit handlers would destroy.
		::_exit(1);
	}
}

} // namespace DebugLog
