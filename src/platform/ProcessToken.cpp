/*
 * Emulates the Windows token and process-creation calls using /proc/self and QProcess; the
 * UI-access flag is always 0.
 */
#include "platform/ProcessToken.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

bool GetTokenUIAccess(std::uint32_t *uiAccess) {
	if (!uiAccess) {
		return false;
	}
	*uiAccess = 0;
	return true;
}

QString GetModuleFileNameW() {
	// canonicalFilePath resolves the link to the real path, or gives an empty string.
	return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QStringList GetCommandLineW() {
	QFile file(QStringLiteral("/proc/self/cmdline"));
	if (!file.open(QIODevice::ReadOnly)) {
		return QStringList();
	}
	QByteArray bytes = file.readAll();
	// cmdline ends with a NUL; dropping it avoids an empty last argument.
	if (bytes.endsWith('\0')) {
		bytes.chop(1);
	}
	QStringList arguments;
	for (const QByteArray &argument : bytes.split('\0')) {
		arguments.append(QString::fromLocal8Bit(argument));
	}
	return arguments;
}

bool CreateProcessW(const QString &application, const QStringList &arguments) {
	return QProcess::startDetached(application, arguments);
}
