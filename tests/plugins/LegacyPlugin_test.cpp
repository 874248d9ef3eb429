/*
 * Tests how LegacyPlugin reads the older positional-audio library "legacy_plugin". Each test
 * builds a TestPluginLibrary on that path, adjusts the LegacyTestControl reached through legacy(),
 * then creates the plugin from the path. It checks what the plugin reports and what the library
 * counted. Version parsing from the description and version texts is tested on its own with
 * parameterised cases. A plain plugin library, "plugin_full", is used to show that a library
 * without the legacy getter is refused.
 */
#include "PluginFixture.h"
#include "plugins/LegacyPlugin.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

QString legacyPath() {
	return testPluginPath(QStringLiteral("legacy_plugin"));
}

// Turns the outcome of create into text: the PluginError message, or "no error" when creation
// succeeds. Any other exception is not caught and fails the calling test.
std::string legacyError() {
	try {
		LegacyPlugin::create(legacyPath());
	} catch (const PluginError &error) {
		return error.what();
	}
	return "no error";
}

// One parsing case: the library's description, its separate version text, and the version expected
// from both.
struct LegacyVersionCase {
	const char *description;
	const char *versionText;
	palvor_version_t expected;
};

class LegacyVersion : public ::testing::TestWithParam< LegacyVersionCase > {};

} // namespace

// The description is streamed with each failure so the failing case can be told apart among the
// instances.
TEST_P(LegacyVersion, IsTheLastVersionNumberInTheTexts) {
	const LegacyVersionCase &c = GetParam();
	const palvor_version_t version =
	    LegacyPlugin::versionFromTexts(QString::fromUtf8(c.description), QString::fromUtf8(c.versionText));
	EXPECT_EQ(version.major, c.expected.major) << c.description;
	EXPECT_EQ(version.minor, c.expected.minor) << c.description;
	EXPECT_EQ(version.patch, c.expected.patch) << c.description;
}

// The cases pin the rule. A number in the version text beats one in the description ("Version
// 3.4.5" with "Version 6.7" gives 6.7.0). A missing patch is 0, a "v" prefix or upper case still
// counts, and no number anywhere gives 0.0.0.
INSTANTIATE_TEST_SUITE_P(Texts, LegacyVersion,
                         ::testing::Values(LegacyVersionCase{"Links to the game, version 2.1", "", {2, 1, 0}},
                                           LegacyVersionCase{"Build v1.2.3 for the game", "", {1, 2, 3}},
                                           LegacyVersionCase{"No digits here", "1.0", {1, 0, 0}},
                                           LegacyVersionCase{"Version 3.4.5", "Version 6.7", {6, 7, 0}},
                                           LegacyVersionCase{"VERSION 9.8", "", {9, 8, 0}},
                                           LegacyVersionCase{"Nothing", "none", {0, 0, 0}}),
                         [](const ::testing::TestParamInfo< LegacyVersionCase > &info) {
	                         // The generated test name is built from the case index and its
	                         // description.
	                         return caseName(info.index, info.param.description);
                         });

// With versionText left empty, the version comes from the description's "2.1".
TEST(LegacyPlugin, TakesNameDescriptionAndVersionFromTheLibrary) {
	TestPluginLibrary library(legacyPath());
	library.legacy().description = L"Reads positions of the game, version 2.1";
	library.legacy().versionText = L"";

	const auto plugin = LegacyPlugin::create(library.path());
	EXPECT_EQ(plugin->getName(), QStringLiteral("Legacy test"));
	EXPECT_EQ(plugin->getDescription(), QStringLiteral("Reads positions of the game, version 2.1"));
	EXPECT_EQ(plugin->getVersion().major, 2);
	EXPECT_EQ(plugin->getVersion().minor, 1);
	EXPECT_EQ(plugin->getVersion().patch, 0);
	EXPECT_EQ(plugin->getAPIVersion().minor, 2);
	EXPECT_EQ(plugin->getFeatures(), PALVOR_FEATURE_POSITIONAL);
	EXPECT_EQ(plugin->getAuthor(), QStringLiteral("Unknown"));
	EXPECT_FALSE(plugin->hasUpdate());

	// Starting it registers no table and calls nothing of the library.
	EXPECT_EQ(plugin->init(), PAPI_OK);
	EXPECT_TRUE(plugin->isLoaded());
	EXPECT_EQ(plugin->getPositionalDataContextPrefix(), QStringLiteral("Legacy test"));
	EXPECT_EQ(plugin->deactivateFeatures(PALVOR_FEATURE_POSITIONAL), PALVOR_FEATURE_POSITIONAL);
	EXPECT_EQ(library.legacy().linkCalls, 0);
}

// Cleared name and description give fixed placeholder texts, and version 0 because no number is
// left to parse.
TEST(LegacyPlugin, EmptyTextsGiveTheDefaults) {
	TestPluginLibrary library(legacyPath());
	library.legacy().name.clear();
	library.legacy().description.clear();

	const auto plugin = LegacyPlugin::create(library.path());
	EXPECT_EQ(plugin->getName(), QStringLiteral("<Unknown Legacy Plugin>"));
	EXPECT_EQ(plugin->getDescription(), QStringLiteral("<No description provided by the legacy plugin>"));
	EXPECT_EQ(plugin->getVersion().major, 0);
}

// Each case changes one field of the control. A valid record must create without error; an invalid
// one must raise PluginError with "Failed to initialize plugin".
TEST(LegacyPlugin, LibrariesWithoutAValidRecordAreRefused) {
	struct Case {
		const char *what;
		void (*prepare)(LegacyTestControl &);
		bool valid;
	};
	// "Retracted" is refused, but "Retracted plugin" is accepted. The name is compared whole, not
	// by prefix.
	const Case cases[] = {
	    {"a valid record", [](LegacyTestControl &) {}, true},
	    {"no record", [](LegacyTestControl &c) { c.offerRecord = false; }, false},
	    {"wrong magic", [](LegacyTestControl &c) { c.magic = 0xf4573571; }, false},
	    {"retracted", [](LegacyTestControl &c) { c.name = L"Retracted"; }, false},
	    {"a name that only begins with Retracted", [](LegacyTestControl &c) { c.name = L"Retracted plugin"; }, true},
	    // A library that throws while it is asked for its record is no plugin either.
	    {"a throwing getter", [](LegacyTestControl &c) { c.throwInGetter = true; }, false},
	};
	// A fresh library per case keeps one case's change out of the next.
	for (const Case &c : cases) {
		TestPluginLibrary library(legacyPath());
		c.prepare(library.legacy());
		EXPECT_EQ(legacyError(), c.valid ? "no error" : "Failed to initialize plugin") << c.what;
	}
}

TEST(LegacyPlugin, ALibraryWithoutTheGetterIsRefused) {
	// plugin_full lacks the legacy getter, so creation throws instead of yielding a plugin.
	EXPECT_THROW(LegacyPlugin::create(testPluginPath(QStringLiteral("plugin_full"))), PluginError);
}

TEST(LegacyPlugin, LinksThroughTheProgramListWhenTheLibraryOffersIt) {
	TestPluginLibrary library(legacyPath());
	library.legacy().offerRecord2 = true;
	const auto plugin = LegacyPlugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	const char *names[] = {"zzz.exe", "spiel-\xc3\xa4.exe"};
	const std::uint64_t pids[] = {77, 78};
	EXPECT_EQ(plugin->initPositionalData(names, pids, 2), PALVOR_PDEC_OK);
	EXPECT_EQ(library.legacy().link2Calls, 1);
	EXPECT_EQ(library.legacy().linkCalls, 0);
	EXPECT_EQ(library.legacy().programCount, 2u);
	EXPECT_EQ(library.legacy().firstProgram, std::wstring(L"spiel-\u00e4.exe"));
	EXPECT_EQ(library.legacy().firstProgramPID, 78u);
	EXPECT_TRUE(plugin->isPositionalDataActive());
}

// Link result 0 gives PALVOR_PDEC_ERROR_TEMP and leaves positional data inactive. Results 1 and 5
// both give PALVOR_PDEC_OK and an active link, and link is called exactly once in each round.
TEST(LegacyPlugin, AnyNonZeroLinkResultMeansLinked) {
	for (const int linkResult : {0, 1, 5}) {
		TestPluginLibrary library(legacyPath());
		library.legacy().linkResult = linkResult;
		const auto plugin = LegacyPlugin::create(library.path());
		ASSERT_EQ(plugin->init(), PAPI_OK);

		EXPECT_EQ(plugin->initPositionalData(nullptr, nullptr, 0),
		          linkResult == 0 ? PALVOR_PDEC_ERROR_TEMP : PALVOR_PDEC_OK);
		EXPECT_EQ(library.legacy().linkCalls, 1);
		EXPECT_EQ(plugin->isPositionalDataActive(), linkResult != 0);
	}
}

// The context arrives as UTF-8 and the identity as a wide string. Both must come back as the same
// QString "…ä" text.
TEST(LegacyPlugin, OnlyAFetchResultOfOneIsValidData) {
	TestPluginLibrary library(legacyPath());
	library.legacy().context = "ctx-\xc3\xa4";
	library.legacy().identity = L"ident-\u00e4";
	const auto plugin = LegacyPlugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	float vectors[6][3] = {};
	QString context;
	QString identity;
	EXPECT_TRUE(plugin->fetchPositionalData(vectors[0], vectors[1], vectors[2], vectors[3], vectors[4], vectors[5],
	                                        context, identity));
	// The first and last vector components come from the test library's fetch. They show the six
	// arrays are filled in order.
	EXPECT_EQ(vectors[0][0], -1.0f);
	EXPECT_EQ(vectors[5][2], -18.0f);
	EXPECT_EQ(context, QStringLiteral("ctx-\u00e4"));
	EXPECT_EQ(identity, QStringLiteral("ident-\u00e4"));

	// A fetch result of 2 makes the call return false. The context keeps its earlier value, so
	// invalid data does not overwrite the outputs.
	library.legacy().fetchResult = 2;
	EXPECT_FALSE(plugin->fetchPositionalData(vectors[0], vectors[1], vectors[2], vectors[3], vectors[4], vectors[5],
	                                         context, identity));
	EXPECT_EQ(context, QStringLiteral("ctx-\u00e4"));
}

// Shutdown unlinks a linked library and marks the plugin as not loaded and inactive. A second
// shutdown must not unlink again.
TEST(LegacyPlugin, ShutdownUnlinksALinkedLibraryOnce) {
	TestPluginLibrary library(legacyPath());
	const auto plugin = LegacyPlugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);
	ASSERT_EQ(plugin->initPositionalData(nullptr, nullptr, 0), PALVOR_PDEC_OK);

	plugin->shutdown();
	EXPECT_EQ(library.legacy().unlinkCalls, 1);
	EXPECT_FALSE(plugin->isLoaded());
	EXPECT_FALSE(plugin->isPositionalDataActive());
	plugin->shutdown();
	EXPECT_EQ(library.legacy().unlinkCalls, 1);
}

// Each block owns its own library and plugin, so the first is destroyed before the second is set
// up. With the Qt record the about dialog goes to its Qt entry with the parent widget, and no
// config dialog is offered. With withDialogs both dialogs go through the plain about and configure
// entries.
TEST(LegacyPlugin, DialogsComeFromTheQtRecordFirst) {
	QWidget parent;
	{
		TestPluginLibrary library(legacyPath());
		library.legacy().offerQtRecord = true;
		const auto plugin = LegacyPlugin::create(library.path());
		EXPECT_TRUE(plugin->providesAboutDialog());
		EXPECT_FALSE(plugin->providesConfigDialog());
		EXPECT_TRUE(plugin->showAboutDialog(&parent));
		EXPECT_EQ(library.legacy().qtAboutCalls, 1);
		EXPECT_EQ(library.legacy().qtAboutParent, static_cast< void * >(&parent));
		EXPECT_FALSE(plugin->showConfigDialog(&parent));
	}
	{
		TestPluginLibrary library(legacyPath());
		library.legacy().withDialogs = true;
		const auto plugin = LegacyPlugin::create(library.path());
		EXPECT_TRUE(plugin->providesConfigDialog());
		EXPECT_TRUE(plugin->showAboutDialog(&parent));
		EXPECT_TRUE(plugin->showConfigDialog(&parent));
		EXPECT_EQ(library.legacy().aboutCalls, 1);
		EXPECT_EQ(library.legacy().configureCalls, 1);
	}
}
