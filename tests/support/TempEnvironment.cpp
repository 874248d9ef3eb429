/*
 * Points HOME and each XDG variable into a QTemporaryDir and creates the runtime folder with
 * owner-only permissions. set saves each variable's value from before its first change, and the
 * destructor writes those values back or unsets the variable. m_dir is destroyed after the
 * destructor body, so the folder is removed only once the environment has been restored.
 */
#include "TempEnvironment.h"

#include <QDir>
#include <QFile>

TempEnvironment::TempEnvironment() {
	set("HOME", m_dir.path().toUtf8());
	set("XDG_CONFIG_HOME", path(QStringLiteral(".config")).toUtf8());
	set("XDG_DATA_HOME", path(QStringLiteral(".local/share")).toUtf8());
	set("XDG_CACHE_HOME", path(QStringLiteral(".cache")).toUtf8());
	set("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")).toUtf8());
	set("XDG_CONFIG_DIRS", path(QStringLiteral("etc-xdg")).toUtf8());
	set("XDG_DATA_DIRS", path(QStringLiteral("usr-share")).toUtf8());
	QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
	QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TempEnvironment::~TempEnvironment() {
	for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
		if (m_wasSet.value(it.key())) {
			qputenv(it.key().constData(), it.value());
		} else {
			qunsetenv(it.key().constData());
		}
	}
}

QString TempEnvironment::home() const {
	return m_dir.path();
}

QString TempEnvironment::path(const QString &relative) const {
	return QDir(m_dir.path()).filePath(relative);
}

void TempEnvironment::set(const char *name, const QByteArray &value) {
	const QByteArray key(name);
	// Only the first change of a name is saved, so setting the same name twice still restores the
	// value from before the object existed.
	if (!m_saved.contains(key)) {
		m_wasSet.insert(key, qEnvironmentVariableIsSet(name));
		m_saved.insert(key, qgetenv(name));
	}
	qputenv(name, value);
}
