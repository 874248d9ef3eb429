/*
 * Reads environment variables and chooses the folder that holds the versioned resources.
 */
#include "core/ProcessEnvironment.h"

#include <QtCore/QCoreApplication>

// The name is passed on in the local 8-bit encoding.
QString getEnvironmentVariable(const QString &name) {
	return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString versionRootPath() {
	const QString root = getEnvironmentVariable(QStringLiteral("PALVOR_VERSION_ROOT"));
	if (!root.isEmpty()) {
		return root;
	}
	// Used whenever the override variable is unset or empty.
	return QCoreApplication::applicationDirPath();
}
