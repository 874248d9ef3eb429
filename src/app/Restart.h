#ifndef DRENOT_APP_RESTART_H_
#define DRENOT_APP_RESTART_H_

#include "core/ExitCodes.h"

#include "app/StartupOptions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

/// Starting the program again after it asked for a restart.
namespace Restart {

/// The event-loop exit code that asks for a restart.
constexpr int kRestartExitCode = ExitCodes::kRestart;

/// The "palvor" URL that brings the new instance back to the server: host, user name and the port
/// unless it is the default one; no password, path or query.
QUrl restartUrl(const QString &host, quint16 port, const QString &userName);

/// The arguments of the new instance: "--multiple", "--noidentity", "--jackname" with the name,
/// then the URL, each only when this run had it.
QStringList restartArguments(const StartupOptions &options, const QString &jackClientName, const QUrl &url);

/// Logs the arguments and starts the executable with them as a real argument list. 0 when it was
/// started; otherwise shows the failure box and returns 1.
int launch(const QString &executable, const QStringList &arguments);

} // namespace Restart

#endif
