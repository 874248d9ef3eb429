/*
 * Tests the Plugin wrapper around a plugin library: refusal of files that are not plugins or are
 * damaged ELF images, default answers for missing optional entry points, the init sequence and the
 * function table chosen by interface version, positional data, string reading within sizes and
 * limits, and event forwarding. Each test loads a test library through TestPluginLibrary, whose
 * shared record lets the test set answers and read back the calls and arguments the library saw.
 * Writing a NUL into the first byte of the record's call log empties it, so library.calls() then
 * shows only what the following step caused. Two parameterized suites drive the version and string
 * rules from tables, and the ID test reruns itself in a child process so numbering starts fresh.
 */
#include "ChildProcess.h"
#include "PluginFixture.h"
#include "audio/AudioLogCollector.h"
#include "plugins/LegacyPlugin.h"
#include "plugins/PluginAPI.h"

#include <QFile>
#include <QTemporaryDir>

#include <elf.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Returns the message of the PluginError that create throws, or "no error" when it succeeds; the
// created plugin is discarded.
std::string errorOf(const QString &path) {
	try {
		Plugin::create(path);
	} catch (const PluginError &error) {
		return error.what();
	}
	return "no error";
}

::testing::AssertionResult sameVersion(const palvor_version_t &actual, const palvor_version_t &expected) {
	// On a mismatch both versions are printed as major.minor.patch so the failure shows the
	// numbers.
	if (actual == expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << actual.major << '.' << actual.minor << '.' << actual.patch << " instead of "
	                                     << expected.major << '.' << expected.minor << '.' << expected.patch;
}

} // namespace

TEST(Plugin, IdsStartAtOneAndOnlyLoadedLibrariesTakeOne) {
	// Runs only in the child process started below, where no ID has been handed out yet.
	if (childRole() == QLatin1String("ids")) {
		// A fresh process: nothing has taken an id yet.
		EXPECT_THROW(Plugin::create(QStringLiteral("/nonexistent/libnothing.so")), PluginError);
		// The missing file never loads and takes no ID, while plugin_init_shutdown_only loads
		// before it is refused and takes 1, so the next three get 2, 3 and 4, the legacy plugin
		// drawing from the same counter.
		EXPECT_THROW(Plugin::create(testPluginPath(QStringLiteral("plugin_init_shutdown_only"))), PluginError);
		const auto first = Plugin::create(testPluginPath(QStringLiteral("plugin_full")));
		const auto legacy = LegacyPlugin::create(testPluginPath(QStringLiteral("legacy_plugin")));
		const auto second = Plugin::create(testPluginPath(QStringLiteral("plugin_full")));
		EXPECT_EQ(first->getID(), 2u);
		EXPECT_EQ(legacy->getID(), 3u);
		EXPECT_EQ(second->getID(), 4u);
		return;
	}
	// A child started for another role skips this test.
	if (!childRole().isEmpty()) {
		GTEST_SKIP();
	}
	// Reruns only this test in a child with role "ids"; success is judged by its exit code and
	// gtest's pass line.
	const ChildResult child =
	    runChildTest(QStringLiteral("Plugin.IdsStartAtOneAndOnlyLoadedLibrariesTakeOne"), QStringLiteral("ids"), {});
	ASSERT_TRUE(child.finished);
	EXPECT_EQ(child.exitCode, 0) << child.standardOutput.toStdString();
	EXPECT_TRUE(child.standardOutput.contains("[  PASSED  ] 1 test")) << child.standardOutput.toStdString();
}

TEST(Plugin, LibrariesThatAreNoPluginsAreRefused) {
	QTemporaryDir folder;
	// A text file named like a library, to reach the loader with something it cannot load.
	const QString text = folder.filePath(QStringLiteral("libtext.so"));
	QFile file(text);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("not a library");
	file.close();

	const std::string loadError = "Unable to load the specified library (";
	// rfind(prefix, 0) == 0 means the message begins with the prefix; both files fail at the
	// loader, before any plugin check.
	EXPECT_EQ(errorOf(QStringLiteral("/nonexistent/libnothing.so")).rfind(loadError, 0), 0u);
	EXPECT_EQ(errorOf(text).rfind(loadError, 0), 0u);
	// palvor_init and palvor_shutdown alone are no plugin.
	EXPECT_EQ(errorOf(testPluginPath(QStringLiteral("plugin_init_shutdown_only"))), "Failed to initialize plugin");
}

// Damaged copies of a real plugin. The dynamic loader reads every loadable segment straight from
// the file: one that the file does not hold in full ends the process, unless it is refused first.
TEST(Plugin, DamagedLibrariesAreRefusedBeforeTheLoaderSeesThem) {
	QFile original(testPluginPath(QStringLiteral("plugin_full")));
	ASSERT_TRUE(original.open(QIODevice::ReadOnly));
	const QByteArray image = original.readAll();
	// Larger than two pages, so every cut below is shorter than the whole file.
	ASSERT_GT(image.size(), 8192);
	// Read once from the intact image; patched and firstLoad keep using its e_phoff and e_phnum
	// even after a copy's header is changed.
	Elf64_Ehdr header;
	std::memcpy(&header, image.constData(), sizeof(header));

	// Returns a copy of the image after change has edited its ELF header and program header table
	// in place.
	const auto patched = [&](const std::function< void(Elf64_Ehdr &, Elf64_Phdr *) > &change) {
		QByteArray copy = image;
		Elf64_Ehdr &h = *reinterpret_cast< Elf64_Ehdr * >(copy.data());
		change(h, reinterpret_cast< Elf64_Phdr * >(copy.data() + header.e_phoff));
		return copy;
	};
	// The first PT_LOAD entry, or the first program header when there is none.
	const auto firstLoad = [&](Elf64_Phdr *segments) {
		for (int i = 0; i < header.e_phnum; ++i) {
			if (segments[i].p_type == PT_LOAD) {
				return &segments[i];
			}
		}
		return segments;
	};
	// The largest file offset any loadable segment reaches: a segment at offset 4096 with 512
	// bytes in the file ends at 4608, and cutting one byte short of the maximum damages the last
	// such segment.
	int loadedEnd = 0;
	for (int i = 0; i < header.e_phnum; ++i) {
		Elf64_Phdr segment;
		std::memcpy(&segment, image.constData() + header.e_phoff + i * sizeof(segment), sizeof(segment));
		if (segment.p_type == PT_LOAD) {
			loadedEnd = std::max(loadedEnd, static_cast< int >(segment.p_offset + segment.p_filesz));
		}
	}
	const struct {
		const char *what;
		QByteArray content;
	} cases[] = {
	    {"cut inside the ELF header", image.left(20)},
	    {"cut after the ELF header", image.left(sizeof(Elf64_Ehdr))},
	    {"cut inside the first page", image.left(4096)},
	    {"cut one byte before its last segment ends", image.left(loadedEnd - 1)},
	    {"program headers past the end", patched([](Elf64_Ehdr &h, Elf64_Phdr *) { h.e_phoff = 1u << 30; })},
	    {"program headers of a wrong size", patched([](Elf64_Ehdr &h, Elf64_Phdr *) { h.e_phentsize = 8; })},
	    {"a segment whose end overflows",
	     patched([&](Elf64_Ehdr &, Elf64_Phdr *p) { firstLoad(p)->p_filesz = ~Elf64_Xword(0) - 16; })},
	    {"a segment past the end", patched([&](Elf64_Ehdr &, Elf64_Phdr *p) { firstLoad(p)->p_offset = 1u << 30; })},
	};

	QTemporaryDir folder;
	for (const auto &c : cases) {
		// Each case rewrites the same name with Truncate, so a shorter copy keeps no bytes of the
		// one before.
		const QString path = folder.filePath(QStringLiteral("libdamaged.so"));
		QFile file(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
		file.write(c.content);
		file.close();
		// Each copy must fail as a library the loader could not load, and the test process must
		// outlive all of them.
		EXPECT_EQ(errorOf(path).rfind("Unable to load the specified library (Cannot load library ", 0), 0u)
		    << c.what << ": " << errorOf(path);
	}
	// The whole copy is a plugin.
	const QString whole = folder.filePath(QStringLiteral("libwhole.so"));
	// An intact copy in the same folder loads, so the refusals come from the damage and not from
	// the place.
	ASSERT_TRUE(QFile::copy(original.fileName(), whole));
	EXPECT_EQ(errorOf(whole), "no error");
}

TEST(Plugin, MissingOptionalEntryPointsGiveTheDefaults) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_mandatory_only")));
	const auto plugin = Plugin::create(library.path());
	ASSERT_TRUE(plugin->isValid());
	// Only the mandatory entry points exist, so every query below takes the wrapper's default.
	ASSERT_EQ(plugin->init(), PAPI_OK);

	EXPECT_EQ(plugin->getName(), QStringLiteral("Test plugin"));
	EXPECT_EQ(plugin->getAuthor(), QStringLiteral("Unknown"));
	EXPECT_EQ(plugin->getDescription(), QStringLiteral("No description provided"));
	EXPECT_TRUE(sameVersion(plugin->getVersion(), {0, 0, 0}));
	EXPECT_TRUE(sameVersion(plugin->getPluginFunctionsVersion(), {1, 0, 0}));
	EXPECT_EQ(plugin->getFeatures(), PALVOR_FEATURE_NONE);
	// Without the entry point the requested mask comes back as given.
	EXPECT_EQ(plugin->deactivateFeatures(PALVOR_FEATURE_POSITIONAL), PALVOR_FEATURE_POSITIONAL);
	EXPECT_FALSE(plugin->hasUpdate());
	EXPECT_TRUE(plugin->getUpdateDownloadURL().isEmpty());
	EXPECT_EQ(plugin->getPositionalDataContextPrefix(), QStringLiteral("Test plugin"));
	EXPECT_EQ(plugin->initPositionalData(nullptr, nullptr, 0), PALVOR_PDEC_ERROR_PERM);
	EXPECT_FALSE(plugin->providesAboutDialog());
	EXPECT_FALSE(plugin->showConfigDialog(nullptr));

	// All 18 floats start at 9 and both strings at "old", so the failed fetch is seen clearing
	// them.
	float vectors[6][3];
	std::fill(&vectors[0][0], &vectors[0][0] + 18, 9.0f);
	QString context = QStringLiteral("old");
	QString identity = QStringLiteral("old");
	EXPECT_FALSE(plugin->fetchPositionalData(vectors[0], vectors[1], vectors[2], vectors[3], vectors[4], vectors[5],
	                                         context, identity));
	for (const float value : vectors[0]) {
		EXPECT_EQ(value, 0.0f);
	}
	EXPECT_EQ(vectors[5][2], 0.0f);
	EXPECT_TRUE(context.isEmpty());
	EXPECT_TRUE(identity.isEmpty());

	short pcm[2] = {1, 2};
	// Without the optional handlers both events report false.
	EXPECT_FALSE(plugin->onAudioInput(pcm, 1, 2, 48000, true));
	EXPECT_FALSE(plugin->onReceiveData(0, 1, nullptr, 0, "id"));
}

TEST(Plugin, TheLibrarysOwnAnswersArePassedOn) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());

	EXPECT_EQ(plugin->getName(), QStringLiteral("Test plugin"));
	EXPECT_EQ(plugin->getAuthor(), QStringLiteral("Test author"));
	EXPECT_EQ(plugin->getDescription(), QStringLiteral("A plugin for the tests"));
	EXPECT_TRUE(sameVersion(plugin->getVersion(), {3, 4, 5}));
	EXPECT_TRUE(sameVersion(plugin->getAPIVersion(), {1, 2, 0}));
	EXPECT_EQ(plugin->getFeatures(), PALVOR_FEATURE_POSITIONAL);
	EXPECT_TRUE(plugin->hasUpdate());
	EXPECT_EQ(plugin->getUpdateDownloadURL(), QUrl(QStringLiteral("https://updates.drenot.invalid/test%20plugin.so")));
	EXPECT_TRUE(plugin->isPositionalDataEnabled());
	EXPECT_FALSE(plugin->isKeyboardMonitoringAllowed());
	EXPECT_FALSE(plugin->isLoaded());
}

TEST(Plugin, InitHandsOverVersionsAndTableBeforeStartingThePlugin) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	// Empties the call log so only what init causes is listed.
	library.record().calls[0] = '\0';

	ASSERT_EQ(plugin->init(), PAPI_OK);
	// Client info, then the plugin's interface version, then the function table chosen from it,
	// and only then the plugin's own init.
	EXPECT_EQ(library.calls(), QStringList({"setPalvorInfo", "getAPIVersion", "registerAPIFunctions", "init"}));
	EXPECT_TRUE(sameVersion(library.record().clientVersion, {1, 5, 3}));
	EXPECT_TRUE(sameVersion(library.record().apiVersion, {1, 2, 0}));
	EXPECT_TRUE(sameVersion(library.record().minimumAPIVersion, {1, 0, 0}));
	// The plugin is handed the same ID the wrapper reports.
	EXPECT_EQ(library.record().id, plugin->getID());
	EXPECT_TRUE(plugin->isLoaded());

	// Already loaded: nothing is called again.
	EXPECT_EQ(plugin->init(), PAPI_OK);
	EXPECT_EQ(library.calls().count(QStringLiteral("init")), 1);
}

TEST(Plugin, AFailingInitLeavesThePluginUnloadedAndMayBeRepeated) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	// The library's init returns this error, which the wrapper passes on.
	library.record().initResult = PAPI_AUDIO_NOT_AVAILABLE;

	EXPECT_EQ(plugin->init(), PAPI_AUDIO_NOT_AVAILABLE);
	EXPECT_FALSE(plugin->isLoaded());
	// A failed init keeps the library valid and unloaded, so init can be called again and reaches
	// the library's init a second time.
	EXPECT_TRUE(plugin->isValid());

	library.record().initResult = PAPI_OK;
	EXPECT_EQ(plugin->init(), PAPI_OK);
	EXPECT_EQ(library.calls().count(QStringLiteral("init")), 2);
}

// Which table a plugin gets for the interface version it reports; null: init refuses it with 12.
struct VersionCase {
	// Stem of the test library to load.
	const char *library;
	// When set, apiVersionResult replaces the interface version the library reports.
	bool overrideVersion;
	palvor_version_t version;
	int table; // 10, 12, or 0 for none
};

class PluginInterfaceVersion : public ::testing::TestWithParam< VersionCase > {};

TEST_P(PluginInterfaceVersion, ChoosesTheTableOrRefuses) {
	const VersionCase &c = GetParam();
	TestPluginLibrary library(testPluginPath(QString::fromLatin1(c.library)));
	library.record().setAPIVersion = c.overrideVersion;
	library.record().apiVersionResult = c.version;
	const auto plugin = Plugin::create(library.path());
	// Empties the call log so the checks see only what init calls.
	library.record().calls[0] = '\0';
	// Collects log lines during this test so the refusal message can be counted.
	AudioLogCollector log;

	const palvor_error_t result = plugin->init();

	// A refused version stops init before the table is handed over and before the plugin's init,
	// and logs the refusal once.
	if (c.table == 0) {
		EXPECT_EQ(result, PAPI_UNSUPPORTED_API_VERSION);
		EXPECT_FALSE(plugin->isLoaded());
		EXPECT_FALSE(library.calls().contains(QStringLiteral("registerAPIFunctions")));
		EXPECT_FALSE(library.calls().contains(QStringLiteral("init")));
		EXPECT_EQ(log.count(QStringLiteral("Unable to obtain requested PalvorAPI version")), 1);
		return;
	}
	EXPECT_EQ(result, PAPI_OK);
	// 10 expects the 1.0.x table, 12 the 1.2.x table; the record holds the address the library
	// received.
	const void *expected = c.table == 10 ? static_cast< const void * >(&API::functionTable_v_1_0_x())
	                                     : static_cast< const void * >(&API::functionTable_v_1_2_x());
	EXPECT_EQ(library.record().table, expected);
}

// In the table, 1.0.0, 1.1.0 and 1.1.5 get the 1.0 table, plugin_full's own version, 1.2.3 and
// 1.2.9 the 1.2 table, while 1.3.0, 0.9.0, negative parts and INT_MIN or INT_MAX in every part are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Versions, PluginInterfaceVersion,
    ::testing::Values(VersionCase{"plugin_api_1_0_0", false, {}, 10}, VersionCase{"plugin_api_1_1_5", false, {}, 10},
                      VersionCase{"plugin_full", true, {1, 1, 0}, 10}, VersionCase{"plugin_full", false, {}, 12},
                      VersionCase{"plugin_api_1_2_3", false, {}, 12}, VersionCase{"plugin_full", true, {1, 2, 9}, 12},
                      VersionCase{"plugin_api_1_3_0", false, {}, 0}, VersionCase{"plugin_api_0_9_0", false, {}, 0},
                      // Versions out of range.
                      VersionCase{"plugin_full", true, {1, -1, 0}, 0}, VersionCase{"plugin_full", true, {1, 1, -5}, 0},
                      VersionCase{"plugin_full", true, {INT_MIN, INT_MIN, INT_MIN}, 0},
                      VersionCase{"plugin_full", true, {INT_MAX, INT_MAX, INT_MAX}, 0}),
    [](const ::testing::TestParamInfo< VersionCase > &info) { return caseName(info.index, info.param.library); });

TEST(Plugin, ShutdownEndsPositionalDataFirst) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	auto plugin = Plugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);
	const char *programs[] = {"game.exe"};
	const std::uint64_t pids[] = {4242};
	// The library receives the program count and pid, 1 and 4242, in its first two argument slots.
	ASSERT_EQ(plugin->initPositionalData(programs, pids, 1), PALVOR_PDEC_OK);
	EXPECT_TRUE(plugin->isPositionalDataActive());
	EXPECT_EQ(library.record().eventArguments[0], 1);
	EXPECT_EQ(library.record().eventArguments[1], 4242);
	library.record().calls[0] = '\0';

	// Positional data is ended before the library's own shutdown.
	plugin->shutdown();
	EXPECT_EQ(library.calls(), QStringList({"shutdownPositionalData", "shutdown"}));
	EXPECT_FALSE(plugin->isLoaded());
	EXPECT_FALSE(plugin->isPositionalDataActive());

	// The destructor stops a plugin that still runs.
	ASSERT_EQ(plugin->init(), PAPI_OK);
	library.record().calls[0] = '\0';
	plugin.reset();
	EXPECT_EQ(library.calls(), QStringList({"shutdown"}));
}

TEST(Plugin, APositionalPluginNeedsAllThreeEntryPoints) {
	// This library lacks part of the positional entry points, so initPositionalData is refused
	// without calling into it.
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_partial_trio")));
	const auto plugin = Plugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	EXPECT_EQ(plugin->initPositionalData(nullptr, nullptr, 0), PALVOR_PDEC_ERROR_PERM);
	EXPECT_FALSE(library.calls().contains(QStringLiteral("initPositionalData")));
	EXPECT_FALSE(plugin->isPositionalDataActive());
}

TEST(Plugin, FetchedPositionsAndTextsReachTheCaller) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	float vectors[6][3] = {};
	QString context;
	QString identity;
	EXPECT_TRUE(plugin->fetchPositionalData(vectors[0], vectors[1], vectors[2], vectors[3], vectors[4], vectors[5],
	                                        context, identity));
	// The first and last of the 18 values the library writes arrive as 1 and 18.
	EXPECT_EQ(vectors[0][0], 1.0f);
	EXPECT_EQ(vectors[5][2], 18.0f);
	EXPECT_EQ(context, QStringLiteral("test-context"));
	EXPECT_EQ(identity, QStringLiteral("test-identity"));
	// The plugin keeps its strings.
	EXPECT_EQ(library.record().releasedCount, 0);

	// A plugin that leaves null in the pointers, or text without a NUL within the limit.
	const std::string endless(70000, 'x');
	// A null context and a 70000-byte identity with no NUL within reach both read as empty
	// strings.
	library.record().context = nullptr;
	library.record().identity = endless.c_str();
	plugin->fetchPositionalData(vectors[0], vectors[1], vectors[2], vectors[3], vectors[4], vectors[5], context,
	                            identity);
	EXPECT_TRUE(context.isEmpty());
	EXPECT_TRUE(identity.isEmpty());
}

TEST(Plugin, TheContextPrefixIsAskedFromFunctionsVersionOnePointOne) {
	// plugin_full is not asked for a prefix and gets its name, while the library built for
	// functions version 1.1.0 is asked and its own prefix is used.
	TestPluginLibrary older(testPluginPath(QStringLiteral("plugin_full")));
	TestPluginLibrary newer(testPluginPath(QStringLiteral("plugin_functions_1_1_0")));
	const auto olderPlugin = Plugin::create(older.path());
	const auto newerPlugin = Plugin::create(newer.path());
	ASSERT_EQ(olderPlugin->init(), PAPI_OK);
	ASSERT_EQ(newerPlugin->init(), PAPI_OK);

	EXPECT_EQ(olderPlugin->getPositionalDataContextPrefix(), QStringLiteral("Test plugin"));
	EXPECT_FALSE(older.calls().contains(QStringLiteral("getPositionalDataContextPrefix")));
	EXPECT_EQ(newerPlugin->getPositionalDataContextPrefix(), QStringLiteral("test-prefix"));
}

TEST(Plugin, StringsFlaggedForReleaseAreHandedBackOnceAfterTheCopy) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_released_strings")));
	const auto plugin = Plugin::create(library.path());
	// Reset after create, so only the reads below are counted.
	library.record().releasedCount = 0;

	EXPECT_EQ(plugin->getName(), QStringLiteral("Test plugin"));
	EXPECT_EQ(library.record().releasedCount, 1);
	EXPECT_EQ(plugin->getAuthor(), QStringLiteral("Test author"));
	EXPECT_EQ(plugin->getDescription(), QStringLiteral("A plugin for the tests"));
	EXPECT_FALSE(plugin->getUpdateDownloadURL().isEmpty());
	// Name, author, description and update URL are each released once after their copy: 1 after
	// the name, 4 after all four.
	EXPECT_EQ(library.record().releasedCount, 4);
}

// Strings a plugin hands out, well formed or not: none may crash or read past what it gave.
struct StringCase {
	const char *what;
	const char *data;
	// -1 measures to the NUL; other negative sizes and sizes beyond the limit are refused.
	std::int32_t size;
	// When true the wrapper hands the string back to the plugin after copying it.
	bool needsReleasing;
	// The name is the string under test because every read goes through the same string path.
	QString expected; // the plugin's name as the client reads it
};

class PluginStrings : public ::testing::TestWithParam< StringCase > {};

TEST_P(PluginStrings, AreReadWithinTheirSize) {
	const StringCase &c = GetParam();
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	// The record's name entry is replaced; true makes the library answer with it.
	library.record().name = {true, {c.data, c.size, c.needsReleasing}};
	library.record().releasedCount = 0;

	EXPECT_EQ(plugin->getName(), c.expected) << c.what;
	// Handed back once only when flagged and not null: the null-data case is flagged yet nothing
	// is released.
	EXPECT_EQ(library.record().releasedCount, c.needsReleasing && c.data ? 1 : 0) << c.what;
}

// Eight bytes without a NUL after them: a reader that looks for one runs past the array.
const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
// Longer than the string limit, with its NUL only at the very end.
const std::string longerThanTheLimit(70000, 'y');

// "abc\0def" with -1 stops at the NUL and size 3 of "abcdef" keeps "abc"; invalid bytes become
// replacement characters; null data or an empty string gives an empty name, while a refused size
// or a string past the limit gives the fallback "Unknown plugin".
INSTANTIATE_TEST_SUITE_P(
    Strings, PluginStrings,
    ::testing::Values(StringCase{"measured to its NUL", "abc\0def", -1, false, QStringLiteral("abc")},
                      StringCase{"given size", "abcdef", 3, true, QStringLiteral("abc")},
                      StringCase{"no NUL within the size", unterminated, 8, false, QStringLiteral("abcdefgh")},
                      StringCase{"null data", nullptr, 5, true, QString()},
                      StringCase{"empty", "", 0, false, QString()},
                      StringCase{"UTF-8", "\xc3\xa7\xc4\xb1", -1, false, QStringLiteral("\u00e7\u0131")},
                      StringCase{"invalid UTF-8", "\xff\xfe", 2, false, QString(2, QChar::ReplacementCharacter)},
                      StringCase{"negative size", "abc", -7, true, QStringLiteral("Unknown plugin")},
                      StringCase{"lowest size", "abc", INT32_MIN, false, QStringLiteral("Unknown plugin")},
                      StringCase{"size over the limit", "abc", INT32_MAX, true, QStringLiteral("Unknown plugin")},
                      StringCase{"no NUL within the limit", longerThanTheLimit.c_str(), -1, false,
                                 QStringLiteral("Unknown plugin")}),
    [](const ::testing::TestParamInfo< StringCase > &info) { return caseName(info.index, info.param.what); });

TEST(Plugin, VersionsOutOfRangeDoNotChangeTheChoiceOfEntryPoints) {
	// A functions version beyond any known one still asks for the context prefix; a negative one
	// does not.
	for (const palvor_version_t version : {palvor_version_t{INT_MAX, INT_MAX, INT_MAX}, palvor_version_t{-1, 5, 0}}) {
		TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
		library.record().setFunctionsVersion = true;
		library.record().functionsVersionResult = version;
		// The plugin's own version is passed on as reported, even with negative parts.
		library.record().setVersion = true;
		library.record().versionResult = {-1, -2, INT_MIN};
		const auto plugin = Plugin::create(library.path());
		ASSERT_EQ(plugin->init(), PAPI_OK);

		// major > 0 tells the cases apart: INT_MAX still asks for the prefix, -1 gets the plugin
		// name.
		EXPECT_EQ(plugin->getPositionalDataContextPrefix(),
		          version.major > 0 ? QStringLiteral("test-prefix") : QStringLiteral("Test plugin"));
		EXPECT_TRUE(sameVersion(plugin->getVersion(), {-1, -2, INT_MIN}));
	}
}

TEST(Plugin, KeyEventsReachOnlyAPluginAllowedToMonitorTheKeyboard) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	// Monitoring is not allowed yet, so the event stops in the wrapper.
	plugin->onKeyEvent(65, true);
	EXPECT_FALSE(library.calls().contains(QStringLiteral("onKeyEvent")));

	plugin->allowKeyboardMonitoring(true);
	// A release is passed with 0 as its second argument.
	plugin->onKeyEvent(65, false);
	EXPECT_EQ(library.calls().count(QStringLiteral("onKeyEvent")), 1);
	EXPECT_EQ(library.record().eventArguments[0], 65);
	EXPECT_EQ(library.record().eventArguments[1], 0);
}

TEST(Plugin, EventsReachThePluginWithTheirArguments) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	ASSERT_EQ(plugin->init(), PAPI_OK);

	// Each argument lands in its own slot of the record, -1 included.
	plugin->onChannelEntered(3, 17, -1, 5);
	EXPECT_EQ(library.calls().last(), QStringLiteral("onChannelEntered"));
	EXPECT_EQ(library.record().eventArguments[1], 17);
	EXPECT_EQ(library.record().eventArguments[2], -1);
	EXPECT_EQ(library.record().eventArguments[3], 5);

	short pcm[480] = {123};
	// 0x10002 is 65538; only its low 16 bits, 2, reach the library as the channel count.
	EXPECT_TRUE(plugin->onAudioInput(pcm, 480, 0x10002, 48000, true));
	// The channel count is narrowed to its 16 bits.
	EXPECT_EQ(library.record().eventArguments[1], 2);
	// The first sample, 123, reaches the library unchanged.
	EXPECT_EQ(library.record().eventArguments[4], 123);

	const std::uint8_t data[2] = {9, 8};
	EXPECT_TRUE(plugin->onReceiveData(3, 4, data, 2, "abc"));
	// The first data byte, 9, reaches the library.
	EXPECT_EQ(library.record().eventArguments[3], 9);
	EXPECT_EQ(library.record().eventArguments[4], 3);
}

TEST(Plugin, CallsIntoAPluginThatIsNotLoadedAreSkippedAfterAWarning) {
	TestPluginLibrary library(testPluginPath(QStringLiteral("plugin_full")));
	const auto plugin = Plugin::create(library.path());
	// Empties the call log, which must stay empty through the calls below.
	library.record().calls[0] = '\0';
	AudioLogCollector log;

	// Five calls on a plugin never initialized: each returns its failure value, reaches no library
	// function and logs one assertion warning, five in all.
	plugin->onServerConnected(1);
	short pcm[4] = {};
	EXPECT_FALSE(plugin->onAudioInput(pcm, 4, 1, 48000, false));
	EXPECT_EQ(plugin->initPositionalData(nullptr, nullptr, 0), PALVOR_PDEC_ERROR_PERM);
	float vector[3] = {5, 5, 5};
	QString context;
	QString identity;
	EXPECT_FALSE(plugin->fetchPositionalData(vector, vector, vector, vector, vector, vector, context, identity));
	EXPECT_EQ(plugin->deactivateFeatures(PALVOR_FEATURE_POSITIONAL), PALVOR_FEATURE_POSITIONAL);

	EXPECT_TRUE(library.calls().isEmpty()) << library.calls().join(' ').toStdString();
	EXPECT_EQ(log.count(QStringLiteral("Plugin assertion failed: Assumed plugin with ID %1 to be loaded but it wasn't!")
	                        .arg(plugin->getID())),
	          5);
}
