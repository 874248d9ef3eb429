/*
 * Reads the program's command line in three steps that share read(). scanConfigFile finds the
 * configuration file before the global state exists. plan predicts, from the same arguments,
 * whether the run ends and whether a box appears, and parse applies the options to StartupOptions
 * and GlobalState and turns an early ending into an exit code. read walks the arguments once,
 * keeping recognised options, free arguments (plugin files, palvor URLs, existing files) and the
 * first reason to stop. Help, version, translation folder and error texts go to a terminal stream,
 * and through tell also into a box when no terminal reads them.
 */
#include "app/CommandLine.h"

#include "app/SocketRPC.h"
#include "branding/Branding.h"
#include "platform/DisplayAccess.h"
#include "platform/MessageBox.h"
#include "plugins/PluginInstaller.h"
#include "product/Translations.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace CommandLine {

namespace {

void print(std::FILE *stream, const QString &text) {
	// The text is converted to the locale encoding and flushed at once, so it appears before a
	// following box or exit.
	const QByteArray bytes = text.toLocal8Bit();
	std::fwrite(bytes.constData(), 1, static_cast< size_t >(bytes.size()), stream);
	std::fflush(stream);
}

/// A text the program would show in a box: it goes to the terminal (the stream) and, when standard
/// output is no terminal that someone reads, into the box as well. The box needs the widget
/// application, which start-up creates for such a run only when a display exists.
void tell(std::FILE *stream, QMessageBox::Icon icon, const QString &title, const QString &text) {
	// The newline is added only for the terminal; the box gets the text exactly as passed.
	print(stream, text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
	// Without a widget application there is no box, only the terminal text.
	if (standardOutputIsTerminal() || !qobject_cast< QApplication * >(QCoreApplication::instance())) {
		return;
	}
	MessageBoxSpec box;
	box.icon = icon;
	box.title = title;
	box.text = text;
	MessageBox::show(box);
}

// showHelp puts this text through Drenot::brand before showing it.
QString usageText() {
	return QCoreApplication::translate(
	    "MainWindow",
	    "Usage: palvor [options] [<url> | <plugin_list>]\n"
	    "\n"
	    "<url> specifies a URL to connect to after startup instead of showing\n"
	    "the connection window, and has the following form:\n"
	    "palvor://[<username>[:<password>]@]<host>[:<port>][/<channel>[/<subchannel>...]][?version=<x.y.z>]\n"
	    "\n"
	    "<plugin_list> is a list of plugin files that shall be installed\n"
	    "The version query parameter has to be set in order to invoke the\n"
	    "correct client version. It currently defaults to 1.2.0.\n"
	    "\n"
	    "Valid options are:\n"
	    "  -h, --help    Show this help text and exit.\n"
	    "  --version     Print version information and exit\n"
	    "  -m, --multiple\n"
	    "                Allow multiple instances of the client to be started.\n"
	    "  -c, --config\n"
	    "                Specify an alternative configuration file.\n"
	    "                If you use this to run multiple instances of Palvor at once,\n"
	    "                make sure to set an alternative 'database' value in the config.\n"
	    "  --default-certificate-dir <dir>\n"
	    "                Specify an alternative default certificate path.\n"
	    "                This path is only used if there is no certificate loaded\n"
	    "                from the settings.\n"
	    "  -n, --noidentity\n"
	    "                Suppress loading of identity files (i.e., certificates.)\n"
	    "  -jn, --jackname <arg>\n"
	    "                Set custom Jack client name.\n"
	    "  --window-title-ext <arg>\n"
	    "                Sets a custom window title extension.\n"
	    "  --dump-input-streams\n"
	    "                Dump PCM streams at various parts of the input chain\n"
	    "                (useful for debugging purposes)\n"
	    "                - raw microphone input\n"
	    "                - speaker readback for echo cancelling\n"
	    "                - processed microphone input\n"
	    "  --print-echocancel-queue\n"
	    "                Print on stdout the echo cancellation queue state\n"
	    "                (useful for debugging purposes)\n"
	    "  --translation-dir <dir>\n"
	    "                Specifies an additional translation directory <dir>\n"
	    "                in which Palvor will search for translation files that\n"
	    "                overwrite the bundled ones\n"
	    "                Directories added this way have higher priority than\n"
	    "                the default locations used otherwise\n"
	    "  --print-translation-dirs\n"
	    "                Print out the paths in which Palvor will search for\n"
	    "                translation files that overwrite the bundled ones.\n"
	    "                (Useful for translators testing their translations)\n"
	    "  --locale <locale>\n"
	    "                Overwrite the locale in Palvor's settings with a\n"
	    "                locale that corresponds to the given locale string.\n"
	    "                If the format is invalid, Palvor will error.\n"
	    "                Otherwise the locale will be permanently saved to\n"
	    "                Palvor's settings.\n");
}

QString remoteControlHeading() {
	return QCoreApplication::translate("MainWindow", "Remote controlling Palvor:\n\n");
}

QString remoteControlUsage() {
	return QCoreApplication::translate("MainWindow",
	                                   "Usage: palvor rpc <action> [options]\n"
	                                   "\n"
	                                   "It is possible to remote control a running instance of Palvor by using\n"
	                                   "the 'palvor rpc' command.\n"
	                                   "\n"
	                                   "Valid actions are:\n"
	                                   "  mute\n"
	                                   "                Mute self\n"
	                                   "  unmute\n"
	                                   "                Unmute self\n"
	                                   "  togglemute\n"
	                                   "                Toggle self-mute status\n"
	                                   "  deaf\n"
	                                   "                Deafen self\n"
	                                   "  undeaf\n"
	                                   "                Undeafen self\n"
	                                   "  toggledeaf\n"
	                                   "                Toggle self-deafen status\n"
	                                   "  starttalking\n"
	                                   "                Start talking\n"
	                                   "  stoptalking\n"
	                                   "                Stop talking\n"
	                                   "\n");
}

/// The value after position index, or nothing when the option is the last argument.
std::optional< QString > valueAfter(const QStringList &arguments, int index) {
	// With three arguments, an option at index 2 has no value: 3 >= 3.
	if (index + 1 >= arguments.size()) {
		return std::nullopt;
	}
	return arguments.at(index + 1);
}

void takeFreeArgument(const QString &argument, StartupOptions &options) {
	// Plugin files are taken first, even in rpc mode; any other free argument in rpc mode, such as
	// the action itself, is dropped.
	if (PluginInstaller::canBePluginFile(QFileInfo(argument))) {
		options.pluginFilesToInstall << argument;
		return;
	}
	if (options.rpcMode) {
		return;
	}
	// Only the palvor scheme becomes the launch URL; an existing local path becomes a file URL,
	// and anything else is ignored. A later free argument replaces an earlier launch URL.
	const QUrl url = QUrl::fromEncoded(argument.toUtf8(), QUrl::TolerantMode);
	if (url.isValid() && url.scheme() == QLatin1String("palvor")) {
		options.launchUrl = url;
	} else if (QFile::exists(argument)) {
		options.launchUrl = QUrl::fromLocalFile(argument);
	}
}

} // namespace

ConfigScan scanConfigFile(const QStringList &arguments) {
	// The later occurrence of either spelling wins: in "palvor -c a --config b" the index is 3 and
	// the path is "b".
	const int index =
	    std::max(arguments.lastIndexOf(QStringLiteral("--config")), arguments.lastIndexOf(QStringLiteral("-c")));
	ConfigScan scan;
	if (index < 0) {
		return scan;
	}
	if (index + 1 >= arguments.size()) {
		scan.outcome = ConfigScan::Outcome::MissingValue;
		return scan;
	}
	scan.path = arguments.at(index + 1);
	const QFileInfo file(scan.path);
	// Only an existing, writable regular file is Given, so a path that does not exist yet counts
	// as Unusable.
	scan.outcome = file.exists() && file.isFile() && file.isWritable() ? ConfigScan::Outcome::Given
	                                                                   : ConfigScan::Outcome::Unusable;
	return scan;
}

Reading read(const QStringList &arguments, const StartupOptions &defaults) {
	Reading reading;
	reading.options = defaults;
	StartupOptions &options = reading.options;
	// end records why reading stopped and returns a copy of the reading, so a branch can stop with
	// "return end(...)".
	const auto end = [&reading](Ending ending, const QString &detail = QString()) {
		reading.ending = ending;
		reading.endingDetail = detail;
		return reading;
	};

	// Index 0 is the program name and is skipped.
	for (int i = 1; i < arguments.size(); ++i) {
		const QString &argument = arguments.at(i);
		const auto is = [&](std::initializer_list< const char * > names) {
			for (const char *name : names) {
				if (argument == QLatin1String(name)) {
					return true;
				}
			}
			return false;
		};
		// The value of an option that takes one; the run ends when it is missing.
		const auto value = [&](const char *missingMessage) {
			// On a missing value the ending is recorded but nullopt is still returned, and the
			// caller must then return reading itself; ++i makes the loop skip the value it
			// consumed.
			const std::optional< QString > found = valueAfter(arguments, i);
			if (!found) {
				end(Ending::MissingValue, QString::fromLatin1(missingMessage));
			}
			++i;
			return found;
		};

		// Help stops at once, and later arguments are not read. "palvor rpc --help" gives rpc help
		// only: rpc sets rpcMode and leaves "--help" to be visited next.
		if (is({"-h", "--help", "/?"})) {
			reading.remoteControlHelpOnly = options.rpcMode;
			return end(Ending::Help);
		} else if (is({"-m", "--multiple"})) {
			options.allowMultiple = true;
		} else if (is({"-n", "--noidentity"})) {
			options.noIdentity = true;
		} else if (is({"-jn", "--jackname"})) {
			const auto name = value("Missing argument for --jackname!");
			if (!name) {
				return reading;
			}
			options.customJackName = true;
			reading.jackClientName = *name;
		} else if (is({"--window-title-ext"})) {
			const auto text = value("Missing argument for --window-title-ext!");
			if (!text) {
				return reading;
			}
			reading.windowTitlePostfix = *text;
		} else if (is({"rpc"})) {
			options.rpcMode = true;
			// "rpc" as the last argument ends the run with NoRpcCommand.
			if (i + 1 >= arguments.size()) {
				return end(Ending::NoRpcCommand);
			}
			// The action stays in the visit as an ordinary argument.
			options.rpcCommand = arguments.at(i + 1);
		} else if (is({"--dump-input-streams"})) {
			reading.dumpInputStreams = true;
		} else if (is({"--print-echocancel-queue"})) {
			reading.printEchoCancelQueue = true;
		} else if (is({"-c", "--config"})) {
			// Read before the global state existed; only its value is skipped here.
			++i;
		} else if (is({"--default-certificate-dir"})) {
			const auto folder = value("Missing argument for --default-certificate-dir!");
			if (!folder) {
				return reading;
			}
			// The folder must exist when the arguments are read; if it does not, the ending
			// carries the folder as its detail.
			if (!QDir(*folder).exists()) {
				return end(Ending::MissingDirectory, *folder);
			}
			options.certificateDirectory = *folder;
		} else if (is({"--print-translation-dirs"})) {
			options.printTranslationDirs = true;
		} else if (is({"--translation-dir"})) {
			const auto folder = value("Missing argument for --translation-dir!");
			if (!folder) {
				return reading;
			}
			// Repeated --translation-dir options add up, while a repeated --locale keeps the last
			// value.
			options.extraTranslationDirs << *folder;
		} else if (is({"--locale"})) {
			const auto locale = value("Missing argument for --locale!");
			if (!locale) {
				return reading;
			}
			options.localeOverride = *locale;
		} else if (is({"--version"})) {
			// Version stops at once, like help, without reading further arguments.
			return end(Ending::Version);
		} else {
			// Anything unrecognised, an unknown option such as "--foo" included, is handled as a
			// free argument.
			takeFreeArgument(argument, options);
		}
	}
	return reading;
}

// Predicts what parse will do without touching global state; the configuration scan runs first,
// and its failures end the run without a box.
Plan plan(const QStringList &arguments) {
	Plan result;
	const ConfigScan scan = scanConfigFile(arguments);
	if (scan.outcome == ConfigScan::Outcome::MissingValue || scan.outcome == ConfigScan::Outcome::Unusable) {
		result.endsRun = true;
		return result;
	}
	// Default options are used, not the caller's, so the prediction depends on the arguments
	// alone.
	const Reading reading = read(arguments, StartupOptions());
	switch (reading.ending) {
	case Ending::Help:
	case Ending::NoRpcCommand:
		result.endsRun = true;
		result.showsBox = true;
		return result;
	case Ending::Version:
	case Ending::MissingValue:
	case Ending::MissingDirectory:
		result.endsRun = true;
		return result;
	case Ending::None:
		break;
	}
	// With no early ending, only printing the translation folders or rpc mode ends the run, and
	// only the folder listing shows a box.
	result.endsRun = reading.options.printTranslationDirs || reading.options.rpcMode;
	result.showsBox = reading.options.printTranslationDirs;
	return result;
}

std::optional< int > parse(const QStringList &arguments, StartupOptions &options, GlobalState &state) {
	// read starts from the caller's options, so values set before parse stay unless an argument
	// changes them.
	const Reading reading = read(arguments, options);
	options = reading.options;
	if (options.noIdentity) {
		state.settings.suppressIdentity = true;
	}
	if (reading.jackClientName) {
		state.settings.jack_client_name = *reading.jackClientName;
	}
	if (reading.windowTitlePostfix) {
		state.windowTitlePostfix = *reading.windowTitlePostfix;
	}
	// The flags are combined with OR, so one already set in the state stays set.
	state.dumpInputStreams = state.dumpInputStreams || reading.dumpInputStreams;
	state.printEchoCancelQueue = state.printEchoCancelQueue || reading.printEchoCancelQueue;

	// Only a version request exits with 0; help and every error give 1, and no ending gives
	// nullopt so start-up continues.
	switch (reading.ending) {
	case Ending::None:
		return std::nullopt;
	case Ending::Help:
		showHelp(reading.remoteControlHelpOnly);
		return 1;
	case Ending::Version:
		print(stdout, QStringLiteral("Drenot version %1\n").arg(QLatin1String(Drenot::version)));
		return 0;
	case Ending::MissingValue:
		// A missing option value is only logged through qCritical; no box appears for it.
		qCritical("%s", qUtf8Printable(reading.endingDetail));
		return 1;
	case Ending::NoRpcCommand:
		tell(stderr, QMessageBox::Information, QCoreApplication::translate("MainWindow", "RPC"),
		     QCoreApplication::translate("MainWindow", "Error: No RPC command specified"));
		return 1;
	case Ending::MissingDirectory:
		// A missing certificate folder is reported on standard output, not standard error.
		print(stdout,
		      QCoreApplication::translate("MainWindow", "Directory %1 does not exist.\n").arg(reading.endingDetail));
		return 1;
	}
	// Reached only for an ending outside the listed cases, which also exits with 1.
	return 1;
}

QString helpText(bool remoteControlOnly) {
	// Remote-control help shows only the rpc usage; full help joins the main usage, the heading
	// and the rpc usage in that order.
	if (remoteControlOnly) {
		return remoteControlUsage();
	}
	return usageText() + remoteControlHeading() + remoteControlUsage();
}

void showHelp(bool remoteControlOnly) {
	tell(stdout, QMessageBox::Information, QCoreApplication::translate("MainWindow", "Invocation"),
	     Drenot::brand(helpText(remoteControlOnly)));
}

QString translationDirectoriesText(const QStringList &extraDirectories) {
	QString text = QCoreApplication::translate(
	    "QObject", "The directories in which Palvor searches for extra translation files are:\n");
	int number = 1;
	// Folders are numbered from 1: two folders give "1. <first>\n2. <second>\n".
	for (const QString &folder : Translations::getTranslationDirectories(extraDirectories)) {
		text += QStringLiteral("%1. %2\n").arg(number++).arg(folder);
	}
	return Drenot::brand(text);
}

void showTranslationDirectories(const QStringList &extraDirectories) {
	tell(stdout, QMessageBox::Information, QCoreApplication::translate("QObject", "Invocation"),
	     translationDirectoriesText(extraDirectories));
}

bool sendRemoteControlCommand(const QString &command) {
	// The action is sent to "self" as both the name and the value of the one parameter.
	const SocketRPC::Outcome outcome =
	    SocketRPC::request(QStringLiteral("Drenot"), QStringLiteral("self"), {{command, command}});
	if (outcome.result == SocketRPC::Outcome::Result::Succeeded) {
		return true;
	}
	// A failed request prints the action and the explanation to standard error, for example "rpc
	// mute was not carried out: ...", and returns false.
	print(stderr, QStringLiteral("rpc %1 was not carried out: %2\n").arg(command, outcome.explanation));
	return false;
}

} // namespace CommandLine
