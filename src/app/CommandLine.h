#ifndef DRENOT_APP_COMMANDLINE_H_
#define DRENOT_APP_COMMANDLINE_H_

#include "app/StartupOptions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class GlobalState;

/// Reading the command line into the start-up options.
namespace CommandLine {

/// Result of looking for the settings file option before anything else exists.
struct ConfigScan {
	enum class Outcome { NotGiven, MissingValue, Unusable, Given };
	Outcome outcome = Outcome::NotGiven;
	QString path;
};

/// Finds the later of the last "--config" and the last "-c" and checks that the file after it
/// exists and is writable.
ConfigScan scanConfigFile(const QStringList &arguments);

/// Parses the arguments after the program path into options and the fields of the global state
/// and its settings that options set. Returns the exit code when an option ends the program here
/// (help, version, errors), nothing when start-up goes on.
std::optional< int > parse(const QStringList &arguments, StartupOptions &options, GlobalState &state);

/// The help text: usage, remote-control heading and remote-control usage, or the remote-control
/// usage alone. Not yet branded.
QString helpText(bool remoteControlOnly);

/// The text that lists the folders searched for extra translation files, branded.
QString translationDirectoriesText(const QStringList &extraDirectories);

/// Shows the help in the "Invocation" box.
void showHelp(bool remoteControlOnly);

/// Shows the list of translation folders in the "Invocation" box.
void showTranslationDirectories(const QStringList &extraDirectories);

/// Sends the remote-control command to the running instance; true when it carried it out.
bool sendRemoteControlCommand(const QString &command);

} // namespace CommandLine

#endif
