#ifndef DRENOT_CORE_UIACCESS_H_
#define DRENOT_CORE_UIACCESS_H_

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>

/// What the relaunch without UI access asks of the system.
struct UIAccessSystem {
	/// The UI-access flag of the own process token; false when it cannot be read.
	std::function< bool(std::uint32_t *uiAccess) > tokenUIAccess;
	/// The per-user value "enable" of "shortcut/windows/uiaccess"; nothing when it is missing.
	std::function< std::optional< QString >() > readEnableValue;
	std::function< QString() > executablePath;
	std::function< QStringList() > commandLine;
	std::function< bool(const QString &application, const QStringList &arguments) > createProcess;
	std::function< void(int exitCode) > exitProcess;

	/// The real system.
	static UIAccessSystem platform();
};

/// Restores "__COMPAT_LAYER" from "palvor_exe_prev_compat_layer" when a relaunch left it there
/// ("palvor_exe_none" meaning it was unset). The carrier itself stays set.
void restorePreviousCompatLayer();

/// When the process holds UI access but the user switched it off, starts the program again under
/// the compatibility layer "RunAsInvoker" and ends this process with exit code 0. True when the
/// process may go on (nothing to do, or the check could not be made); false when a due relaunch
/// failed.
bool RelaunchWithoutUIAccessIfNecessary();
bool RelaunchWithoutUIAccessIfNecessary(const UIAccessSystem &system);

/// Whether the running Windows is at least the given version. Every such test answers true here:
/// the program behaves as on a current Windows.
bool isWindowsVersionAtLeast(unsigned int major, unsigned int minor, unsigned int servicePackMajor);

#endif
