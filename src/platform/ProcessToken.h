#ifndef DRENOT_PLATFORM_PROCESSTOKEN_H_
#define DRENOT_PLATFORM_PROCESSTOKEN_H_

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

// The parts of the Windows process token and process creation that the relaunch without UI access
// uses. Processes here hold no UI-access privilege, so the token always answers 0.

/// Reads the UI-access flag of the own process token; false when the token cannot be queried.
bool GetTokenUIAccess(std::uint32_t *uiAccess);

/// The full path of the own executable; empty when it cannot be found.
QString GetModuleFileNameW();

/// The own command line: the program as started, then its arguments.
QStringList GetCommandLineW();

/// Starts the program with the arguments and the current environment and folder, detached.
bool CreateProcessW(const QString &application, const QStringList &arguments);

#endif
