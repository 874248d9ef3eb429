#ifndef DRENOT_CORE_DEBUGLOG_H_
#define DRENOT_CORE_DEBUGLOG_H_

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>

class LogEmitter;

/// The process's handler of Qt's diagnostics (debug, warning, critical, fatal, info). Every message
/// becomes one line "<K>yyyy-MM-dd hh:mm:ss.zzz text" that is appended to "Console.txt" in the data
/// folder, written to standard error and emitted by the log emitter; a fatal message is then shown in
/// a message box and ends the process with exit code 1.
namespace DebugLog {

/// Opens "Console.txt" in dataFolder for appending (created owner-only, locked against other writers)
/// and, only when that succeeded, installs the handler in place of Qt's. The emitter is kept alive
/// until the process ends (or uninstall()). False when the file cannot be opened: messages then keep
/// Qt's default handling.
bool install(const QString &dataFolder, std::shared_ptr< LogEmitter > emitter);

/// Restores Qt's default handling, closes the file and releases the emitter.
void uninstall();

/// The letter of a message kind: D debug, W warning, F fatal, X the others (critical, info).
QChar kindLetter(QtMsgType kind);

/// One log line, without line end.
QString formatLine(QtMsgType kind, const QDateTime &time, const QString &text);

/// The installed handler; the context is not used.
void logMessageHandlerWithContext(QtMsgType kind, const QMessageLogContext &context, const QString &text);

/// Formats and distributes one message.
void logMessageHandler(QtMsgType kind, const QString &text);

} // namespace DebugLog

#endif
