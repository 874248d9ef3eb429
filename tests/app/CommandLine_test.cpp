/*
 * Tests the command-line handling: how arguments fill StartupOptions, the GlobalState and its
 * settings, how free arguments become a launch URL or plugin files to install, how the config-file
 * scan picks its value, and how plan decides ahead of time whether a run ends with the command
 * line and shows a box. Arguments are written without the program name; the helpers prepend one
 * before each call.
 */
#include "app/CommandLine.h"
#include "settings/GlobalState.h"
#include "support/TempEnvironment.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
	// Passes the fixture's options and state, so each test reads its results from those members;
	// every test here expects no value back.
	std::optional< int > parse(QStringList arguments) {
		arguments.prepend(QStringLiteral("drenot"));
		return CommandLine::parse(arguments, options, state);
	}

	// Creates an empty file, because free arguments are taken as files only when they exist; the
	// result of open is not checked.
	QString existingFile(const QString &name) {
		const QString path = env.path(name);
		QFile file(path);
		file.open(QIODevice::WriteOnly);
		return path;
	}

	TempEnvironment env;
	GlobalState state;
	StartupOptions options;
};

// "rpc" switches to rpc mode, and the word after it becomes the rpc command instead of being read
// as a launch URL.
TEST_F(CommandLineTest, RpcKeepsItsActionAsAnIgnoredFreeArgument) {
	EXPECT_EQ(parse({"rpc", "mute"}), std::nullopt);
	EXPECT_TRUE(options.rpcMode);
	EXPECT_EQ(options.rpcCommand, QStringLiteral("mute"));
	EXPECT_FALSE(options.launchUrl.isValid());
}

// Each option that takes a value swallows the next argument even when it looks like an option:
// "--help" becomes the locale, "-m" the jack name and "rpc" the title extension, so neither
// allowMultiple nor rpc mode is set.
TEST_F(CommandLineTest, OptionValuesAreTakenWhateverTheyLookLike) {
	EXPECT_EQ(parse({"--locale", "--help", "-jn", "-m", "--window-title-ext", "rpc"}), std::nullopt);
	EXPECT_EQ(options.localeOverride, QStringLiteral("--help"));
	EXPECT_TRUE(options.customJackName);
	EXPECT_EQ(state.settings.jack_client_name, QStringLiteral("-m"));
	EXPECT_FALSE(options.allowMultiple);
	EXPECT_EQ(state.windowTitlePostfix, QStringLiteral("rpc"));
	EXPECT_FALSE(options.rpcMode);
}

// An unknown option is passed over, and a repeated --translation-dir adds its values in the order
// given.
TEST_F(CommandLineTest, FlagsLandInOptionsStateAndSettings) {
	EXPECT_EQ(parse({"-n", "--multiple", "--dump-input-streams", "--print-echocancel-queue", "--unknown",
	                 "--translation-dir", "A", "--translation-dir", "B"}),
	          std::nullopt);
	EXPECT_TRUE(options.noIdentity);
	EXPECT_TRUE(state.settings.suppressIdentity);
	EXPECT_TRUE(options.allowMultiple);
	EXPECT_TRUE(state.dumpInputStreams);
	EXPECT_TRUE(state.printEchoCancelQueue);
	EXPECT_EQ(options.extraTranslationDirs, QStringList({"A", "B"}));
}

// Bundles and libraries that exist are queued as plugins; the palvor URL and the existing settings
// file compete for launchUrl.
TEST_F(CommandLineTest, FreeArgumentsBecomeUrlsFilesOrPlugins) {
	const QString settingsFile = existingFile(QStringLiteral("other.json"));
	const QString bundle = existingFile(QStringLiteral("a.palvor_plugin"));
	const QString library = existingFile(QStringLiteral("libx.so"));
	EXPECT_EQ(parse({"palvor://first.example", "https://not.this/", bundle, library, "missing.palvor_plugin",
	                 settingsFile, env.path(QStringLiteral("missing.json"))}),
	          std::nullopt);
	// The later existing file replaces the earlier URL; the missing files and the web URL are ignored.
	EXPECT_EQ(options.launchUrl, QUrl::fromLocalFile(settingsFile));
	EXPECT_EQ(options.pluginFilesToInstall, QStringList({bundle, library}));

	// Options are reset so the second parse starts empty; of two palvor URLs the later one wins,
	// with its port kept.
	options = StartupOptions();
	parse({"palvor://first.example", "palvor://second.example:99"});
	EXPECT_EQ(options.launchUrl, QUrl(QStringLiteral("palvor://second.example:99")));
}

// The value of -c is consumed as the config path, so a URL-looking value does not become the
// launch URL.
TEST_F(CommandLineTest, ConfigValueIsSkipped) {
	EXPECT_EQ(parse({"-c", "palvor://looks.like.url"}), std::nullopt);
	EXPECT_FALSE(options.launchUrl.isValid());
}

// "-c" and "--config" count as the same option and the last one wins, as the second call shows by
// ending on "-c a". No option gives NotGiven, a trailing option with no value gives MissingValue,
// and a file that does not exist gives Unusable.
TEST_F(CommandLineTest, ScanFindsTheLaterOfTheTwoOptionNames) {
	const QString a = existingFile(QStringLiteral("a.json"));
	const QString b = existingFile(QStringLiteral("b.json"));
	using Outcome = CommandLine::ConfigScan::Outcome;

	auto scan = CommandLine::scanConfigFile({"drenot", "--config", a, "--config", b});
	EXPECT_EQ(scan.outcome, Outcome::Given);
	EXPECT_EQ(scan.path, b);
	scan = CommandLine::scanConfigFile({"drenot", "-c", a, "--config", b, "-c", a});
	EXPECT_EQ(scan.path, a);
	EXPECT_EQ(CommandLine::scanConfigFile({"drenot"}).outcome, Outcome::NotGiven);
	EXPECT_EQ(CommandLine::scanConfigFile({"drenot", "--config", a, "-c"}).outcome, Outcome::MissingValue);
	EXPECT_EQ(CommandLine::scanConfigFile({"drenot", "-c", env.path(QStringLiteral("none.json"))}).outcome,
	          Outcome::Unusable);
}

// One command line without the program name, with whether the run should end there and whether it
// should show a box.
struct PlanCase {
	QStringList arguments;
	bool endsRun;
	bool showsBox;
};

// Lets a failing case print its arguments as one line.
void PrintTo(const PlanCase &c, std::ostream *os) {
	*os << qPrintable(c.arguments.join(QLatin1Char(' ')));
}

class CommandLinePlanTest : public ::testing::TestWithParam< PlanCase > {};

// Decides, before any application object exists, whether a run needs the window system.
TEST_P(CommandLinePlanTest, TellsWhetherTheRunEndsWithTheCommandLineAndShowsABox) {
	QStringList arguments = GetParam().arguments;
	arguments.prepend(QStringLiteral("drenot"));
	const CommandLine::Plan plan = CommandLine::plan(arguments);
	EXPECT_EQ(plan.endsRun, GetParam().endsRun);
	EXPECT_EQ(plan.showsBox, GetParam().showsBox);
}

// With both --help and --version, the one given first decides whether a box shows. "rpc" alone
// shows one while "rpc mute" ends quietly, and "-jn" with no value, a missing --config value or an
// unusable -c file ends the run without a box.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLinePlanTest,
    ::testing::Values(PlanCase{{}, false, false}, PlanCase{{"palvor://voice.example", "-m"}, false, false},
                      PlanCase{{"--help"}, true, true}, PlanCase{{"rpc", "--help"}, true, true},
                      PlanCase{{"--help", "--version"}, true, true}, PlanCase{{"--version", "--help"}, true, false},
                      PlanCase{{"--version"}, true, false}, PlanCase{{"-m", "-jn"}, true, false},
                      PlanCase{{"rpc"}, true, true}, PlanCase{{"rpc", "mute"}, true, false},
                      PlanCase{{"--print-translation-dirs"}, true, true},
                      PlanCase{{"--default-certificate-dir", "/no/such/folder"}, true, false},
                      PlanCase{{"--config"}, true, false}, PlanCase{{"-c", "/no/such/file.json"}, true, false},
                      // The value of an option is no option; the locale is judged after the settings.
                      PlanCase{{"--locale", "--help"}, false, false}));

} // namespace
