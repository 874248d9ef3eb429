#ifndef DRENOT_CORE_PROCESSENVIRONMENT_H_
#define DRENOT_CORE_PROCESSENVIRONMENT_H_

#include <QtCore/QString>

/// The value of a process environment variable; empty when it is unset, empty or unreadable.
QString getEnvironmentVariable(const QString &name);

/// Where the versioned resources (plugins, themes) live: PALVOR_VERSION_ROOT when it is set and
/// not empty (unchecked), else the executable's folder.
QString versionRootPath();

#endif
