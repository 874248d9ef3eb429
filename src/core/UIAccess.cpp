/*
 * Decides at start-up whether to restart the process without UI access, and carries the previous
 * compatibility layer across the restart in an environment variable. Every system call goes
 * through UIAccessSystem, so the decision can run against substitute functions; platform() binds
 * the real ones.
 */
#include "core/UIAccess.h"

#include "platform/NativeSettings.h"
#include "platform/ProcessToken.h"

#include <QtCore/QSettings>

#include <cstdlib>

namespace {

const char *const kCompatLayer = "__COMPAT_LAYER";
const char *const kPreviousLayer = "palvor_exe_prev_compat_layer";
const char *const kNoPreviousLayer = "palvor_exe_none";

// The registry buffer holds five UTF-16 characters and the terminator; longer values do not fit.
constexpr int kMaxEnableValueLength = 5;

} // namespace

UIAccessSystem UIAccessSystem::platform() {
	UIAccessSystem system;
	system.tokenUIAccess = &GetTokenUIAccess;
	// A missing store or key gives nothing, and with nothing the relaunch is skipped.
	system.readEnableValue = []() -> std::optional< QString > {
		const std::unique_ptr< QSettings > store = NativeSettings::userStore();
		const QString key = QStringLiteral("shortcut/windows/uiaccess/enable");
		if (!store || !store->contains(key)) {
			return std::nullopt;
		}
		return store->value(key).toString();
	};
	system.executablePath = &GetModuleFileNameW;
	system.commandLine = &GetCommandLineW;
	system.createProcess = &CreateProcessW;
	// std::exit does not return.
	system.exitProcess = [](int exitCode) { std::exit(exitCode); };
	return system;
}

void restorePreviousCompatLayer() {
	if (!qEnvironmentVariableIsSet(kPreviousLayer)) {
		return;
	}
	const QByteArray previous = qgetenv(kPreviousLayer);
	// The sentinel turns back into an empty value; any other saved value is restored as it is.
	qputenv(kCompatLayer, previous == kNoPreviousLayer ? QByteArray() : previous);
}

bool RelaunchWithoutUIAccessIfNecessary() {
	return RelaunchWithoutUIAccessIfNecessary(UIAccessSystem::platform());
}

bool RelaunchWithoutUIAccessIfNecessary(const UIAccessSystem &system) {
	std::uint32_t uiAccess = 0;
	// When the flag cannot be read, or the process has no UI access, it simply goes on.
	if (!system.tokenUIAccess(&uiAccess) || uiAccess == 0) {
		return true;
	}
	const std::optional< QString > enable = system.readEnableValue();
	// Only an exact "false", in any letter case, leads to a relaunch.
	if (!enable || enable->size() > kMaxEnableValueLength ||
	    enable->compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) {
		return true;
	}

	// Saves the current layer, or the sentinel when it is unset, before overwriting it, so that
	// the child can restore it with restorePreviousCompatLayer.
	qputenv(kPreviousLayer,
	        qEnvironmentVariableIsSet(kCompatLayer) ? qgetenv(kCompatLayer) : QByteArray(kNoPreviousLayer));
	// Both variables are set before the child starts, so it can inherit them.
	qputenv(kCompatLayer, "RunAsInvoker");

	const QString executable = system.executablePath();
	// On this or any later failure, the changed variables stay in this process.
	if (executable.isEmpty()) {
		return false;
	}
	QStringList arguments = system.commandLine();
	if (!arguments.isEmpty()) {
		// The first entry is the program itself, which is already given as the executable.
		arguments.removeFirst();
	}
	if (!system.createProcess(executable, arguments)) {
		return false;
	}
	// The real exitProcess never returns, so the return below is reached only with a substitute.
	system.exitProcess(0);
	return true;
}

// Ignores its arguments.
bool isWindowsVersionAtLeast(unsigned int, unsigned int, unsigned int) {
	return true;
}
