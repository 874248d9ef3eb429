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

/// How the command line ends the run by itself, before the settings are read.
enum class Ending {
	None,
	/// "-h", "--help" or "/?".
	Help,
	/// "--version".
	Version,
	/// An option that takes a value is the last argument.
	MissingValue,
	/// "rpc" is the last argument.
	NoRpcCommand,
	/// The folder of "--default-certificate-dir" does not exist.
	MissingDirectory,
};

/// What the arguments ask for, read without acting on any of it.
struct Reading {
	StartupOptions options;
	/// Fields of the global state and of the settings that options set.
	std::optional< QString > windowTitlePostfix;
	std::optional< QString > jackClientName;
	bool dumpInputStreams = false;
	bool printEchoCancelQueue = false;

	Ending ending = Ending::None;
	/// The critical message of MissingValue; the folder as given for MissingDirectory.
	QString endingDetail;
	/// For Help: "rpc" came before it, so the remote-control usage alone is shown.
	bool remoteControlHelpOnly = false;
};

/// Visits the arguments after the program path, starting from the given options; the visit stops
/// at the first argument that ends the run.
Reading read(const QStringList &arguments, const StartupOptions &defaults);

/// What the command line means for the application object, decided before one exists.
struct Plan {
	/// The run ends with the command line: the settings-file check, help, version, an error, the
	/// list of translation folders or a remote-control command.
	bool endsRun = false;
	/// It ends with a text that is also shown in a box (help, the list of translation folders, the
	/// missing remote-control command) when standard output is not a terminal.
	bool showsBox = false;
};
Plan plan(const QStringList &arguments);

/// Parses the arguments after the program path into options and the fields of the global state
/// and its settings that options set. Returns the exit code when an option ends the program here
/// (help, version, errors), nothing when start-up goes on.
std::optional< int > parse(const QStringList &arguments, StartupOptions &options, GlobalState &state);

/// The help text: usage, remote-control heading and remote-control usage, or the remote-control
/// usage alone. Not yet branded.
QString helpText(bool remoteControlOnly);

/// The text that lists the folders searched for extra translation files, branded.
QString translationDirectoriesText(const QStringList &extraDirectories);

/// Prints the help to standard output and shows it in the "Invocation" box when standard output is
/// not a terminal and a widget application exists.
void showHelp(bool remoteControlOnly);

/// Prints the list of translation folders to standard output, shown in the "Invocation" box as the
/// help is.
void showTranslationDirectories(const QStringList &extraDirectories);

/// Sends the remote-control command to the running instance; true when it carried it out. Says on
/// standard error why when it was not.
bool sendRemoteControlCommand(const QString &command);

} // namespace CommandLine

#endif
