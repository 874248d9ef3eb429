/*
 * Locates and opens the program's settings stores: the per-user native store through QSettings,
 * and a read-only INI file of machine-wide values wrapped by MachineSettings. On Windows and macOS
 * the per-user store sits wherever QSettings keeps organisation and application "Drenot".
 * Elsewhere its path is rebuilt from the current generic configuration folder on every call, and
 * userStore opens exactly that path, so the two functions always agree. MachineSettings only
 * reads, and its group listings enter and leave a group around each query.
 */
#include "platform/NativeSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibraryInfo>
#include <QtCore/QStandardPaths>

namespace NativeSettings {

QString userStoreFileName() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
	// The temporary object is built only to ask for the file name of this store.
	return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Drenot"), QStringLiteral("Drenot"))
	    .fileName();
#else
	// QSettings resolves its per-user folder once per process; asking QStandardPaths each time
	// keeps the store where the environment currently says.
	const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
	return QDir(configHome).filePath(QStringLiteral("Drenot/Drenot.conf"));
#endif
}

std::unique_ptr< QSettings > userStore() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
	return std::make_unique< QSettings >(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Drenot"),
	                                     QStringLiteral("Drenot"));
#else
	// Passing the file name explicitly keeps this store on the path userStoreFileName() reports,
	// even after the environment changed.
	return std::make_unique< QSettings >(userStoreFileName(), QSettings::NativeFormat);
#endif
}

} // namespace NativeSettings

MachineSettings::MachineSettings() : MachineSettings(defaultFileName()) {}

// IniFormat is fixed, so the file is read as INI on every platform, Windows included.
MachineSettings::MachineSettings(const QString &fileName) : m_store(fileName, QSettings::IniFormat) {}

QString MachineSettings::defaultFileName() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const QString testFile = qEnvironmentVariable("DRENOT_TEST_MACHINE_SETTINGS");
	if (!testFile.isEmpty()) {
		return testFile;
	}
#endif
	// For a settings path P the file is P/Drenot/machine.ini.
	return QDir(QLibraryInfo::location(QLibraryInfo::SettingsPath)).filePath(QStringLiteral("Drenot/machine.ini"));
}

QVariant MachineSettings::value(const QString &key, const QVariant &defaultValue) const {
	return m_store.value(key, defaultValue);
}

bool MachineSettings::contains(const QString &key) const {
	return m_store.contains(key);
}

QStringList MachineSettings::childGroups(const QString &group) const {
	// beginGroup and endGroup must pair: a group left open would make later value() and contains()
	// keys relative to it.
	m_store.beginGroup(group);
	const QStringList groups = m_store.childGroups();
	m_store.endGroup();
	return groups;
}

QStringList MachineSettings::childKeys(const QString &group) const {
	m_store.beginGroup(group);
	const QStringList keys = m_store.childKeys();
	m_store.endGroup();
	return keys;
}
