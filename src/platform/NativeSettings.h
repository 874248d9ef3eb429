#ifndef DRENOT_PLATFORM_NATIVESETTINGS_H_
#define DRENOT_PLATFORM_NATIVESETTINGS_H_

#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

/// The per-user native settings store of organisation "Drenot", application "Drenot": the
/// registry key "Software\Drenot\Drenot" on Windows, a native-format file under the user's
/// configuration folder here. The file's location follows the current XDG_CONFIG_HOME (read
/// anew on every call), so a changed environment is honoured within one process.
namespace NativeSettings {

/// A store object for the per-user native settings.
std::unique_ptr< QSettings > userStore();

/// The path of the file behind userStore().
QString userStoreFileName();

} // namespace NativeSettings

/// Read-only view of the machine-wide values that Windows keeps in the registry outside the user's
/// key. Here they are an INI file: "Drenot/machine.ini" in the system's settings folder, or, in
/// development builds, the file named by DRENOT_TEST_MACHINE_SETTINGS.
///
/// Keys are "/"-separated paths, the registry's sub-keys becoming groups, for example
/// "Software/ASIO/<driver>/CLSID".
class MachineSettings {
public:
	MachineSettings();
	explicit MachineSettings(const QString &fileName);

	MachineSettings(const MachineSettings &) = delete;
	MachineSettings &operator=(const MachineSettings &) = delete;

	/// The file that is read.
	static QString defaultFileName();

	QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
	bool contains(const QString &key) const;
	/// The groups directly below group ("" for the top level).
	QStringList childGroups(const QString &group = QString()) const;
	/// The keys directly below group ("" for the top level).
	QStringList childKeys(const QString &group = QString()) const;

private:
	// Mutable because entering a group to list its children is a change of position only.
	mutable QSettings m_store;
};

#endif
