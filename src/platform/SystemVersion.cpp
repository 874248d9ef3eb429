#include "platform/SystemVersion.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/utsname.h>

namespace {

// A value of an os-release line: shell-style, either bare or in single or double quotes, with
// backslash escapes inside double quotes.
QString unquote(const QString &value) {
	if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
		return value.mid(1, value.size() - 2);
	}
	if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
		QString result;
		const QString inner = value.mid(1, value.size() - 2);
		for (int i = 0; i < inner.size(); ++i) {
			if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size()) {
				++i;
			}
			result.append(inner.at(i));
		}
		return result;
	}
	return value;
}

} // namespace

namespace SystemVersion {

QString osReleasePath() {
	const QString primary = QStringLiteral("/etc/os-release");
	return QFileInfo::exists(primary) ? primary : QStringLiteral("/usr/lib/os-release");
}

QString prettyName(const QString &osReleaseFile) {
	QFile file(osReleaseFile);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		return QString();
	}
	static const QString key = QStringLiteral("PRETTY_NAME=");
	QString found;
	while (!file.atEnd()) {
		const QString line = QString::fromUtf8(file.readLine()).trimmed();
		if (line.startsWith(key)) {
			// The last assignment wins, as when the file is sourced.
			found = unquote(line.mid(key.size()));
			if (found.isNull()) {
				found = QLatin1String("");
			}
		}
	}
	return found;
}

QString kernelRelease() {
	utsname names{};
	if (uname(&names) != 0) {
		return QString();
	}
	return QString::fromLocal8Bit(names.release);
}

} // namespace SystemVersion
