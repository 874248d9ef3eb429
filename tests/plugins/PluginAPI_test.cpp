/*
 * Tests the plugin API function tables against plugin_full, installed and loaded through a
 * PluginEnvironment's manager. RecordingServices is registered as the program's side. Tests call
 * table entries directly, or through functions exported by the test plugin that call the table
 * from its own thread or call every entry. They then compare the codes and values the plugin
 * records, the requests the services saw and the client's settings and state. The code of one
 * entry depends on the order of setup: services, server handler and session id set through
 * connect, and plugin ids renewed by each rescan. TearDown resets the API-wide state (services,
 * handler, microphone override) that would otherwise carry into the next test.
 */
#include "ChildProcess.h"
#include "PluginFixture.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "plugins/PluginAPI.h"
#include "plugins/PluginClientServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>

namespace {

/// The program's side of the interface as a test sees it: what was asked of it.
class RecordingServices : public PluginClientServices {
public:
	// Reporting a main window lets the request entries reach the services.
	// RequestsNeedTheMainWindowAndSamplesTheAudio unregisters the services to get the failing
	// codes.
	bool hasMainWindow() const override { return true; }
	// Every request is appended as text, so a test can compare the whole sequence with one
	// QStringList.
	void setTransmissionMode(int mode) override { requests << QStringLiteral("mode %1").arg(mode); }
	void setAudioMute(bool mute) override { requests << QStringLiteral("mute %1").arg(mute); }
	void setAudioDeaf(bool deaf) override { requests << QStringLiteral("deaf %1").arg(deaf); }
	bool setComment(ClientUser &, const QString &comment) override {
		requests << QStringLiteral("comment ") + comment;
		return true;
	}
	// Always answering NotPlayable makes playSample give PAPI_SAMPLE_NOT_PLAYABLE. The volume is
	// recorded as a double so that clamping shows in the text.
	SampleResult playSample(const QString &path, float volume) override {
		requests << QStringLiteral("play %1 %2").arg(path).arg(static_cast< double >(volume));
		return SampleResult::NotPlayable;
	}

	QStringList requests;
};

/// A plugin found by the scan and started, as start-up leaves an enabled plugin.
class PluginAPITest : public ::testing::Test {
protected:
	// The plugin is found by a rescan and loaded before the services are registered. Any call its
	// palvor_init makes during the load runs without them. The id is read after the load and stays
	// valid until the next rescan.
	void SetUp() override {
		path = environment.install(QStringLiteral("plugin_full"));
		library = std::make_unique< TestPluginLibrary >(path);
		environment.manager().rescanPlugins();
		plugin = environment.pluginAt(path);
		ASSERT_TRUE(plugin);
		ASSERT_TRUE(environment.manager().loadPlugin(plugin->getID()));
		id = plugin->getID();
		API::registerPluginServices(services);
	}

	// The services, server handler and microphone override are process-wide API state. Leaving
	// them set would change the codes the next test sees.
	void TearDown() override {
		API::registerPluginServices(nullptr);
		environment.state().serverHandler.reset();
		API::clearMicrophoneOverride();
	}

	/// A connection to a server; synchronised when the own session is known.
	void connect(bool synchronized) {
		auto handler = std::make_shared< ServerHandler >();
		handler->qbaServerDigest = QByteArray::fromHex("00112233445566778899aabbccddeeff01234567");
		environment.state().serverHandler = handler;
		environment.state().sessionId = synchronized ? 7 : 0;
	}

	static const PluginAPIFunctionTable_v_1_2_x &api() { return API::functionTable_v_1_2_x(); }

	std::shared_ptr< RecordingServices > services = std::make_shared< RecordingServices >();
	PluginEnvironment environment;
	QString path;
	std::unique_ptr< TestPluginLibrary > library;
	std::shared_ptr< Plugin > plugin;
	palvor_plugin_id_t id = 0;
};

// Runs pending events for up to 10 ms at a time until done is true or the time is up. It returns a
// last check of done, so a condition met on the final pass still counts.
bool pumpUntil(const std::function< bool() > &done, int milliseconds) {
	QElapsedTimer timer;
	timer.start();
	while (!done() && timer.elapsed() < milliseconds) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return done();
}

} // namespace

TEST_F(PluginAPITest, ACallOnTheMainThreadIsAnsweredAtOnce) {
	// palvor_init runs on the main thread and asked for a setting while the main thread waited in
	// the start of the plugin: a queued call could never have been answered in time.
	EXPECT_EQ(library->record().initCallResult, PAPI_OK);
	// The value palvor_init received must equal the current voice_hold setting, which shows the
	// call was answered synchronously during the load.
	EXPECT_EQ(library->record().initCallValue, environment.state().settings.voice_hold);
}

// voice_hold is set to 42 before the thread starts. The thread's variable starts at -7, so 42 can
// only come from a call answered on the main thread.
TEST_F(PluginAPITest, ACallFromAnotherThreadIsAnsweredOnTheMainThread) {
	environment.state().settings.voice_hold = 42;
	library->function< TestPluginStartThreadCallFunction >("testPlugin_startThreadCall")(
	    PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, -7);
	const auto done = library->function< TestPluginThreadDoneFunction >("testPlugin_threadDone");

	// The main thread must pump events here; otherwise the plugin thread's queued call would never
	// run. The thread is joined only after it reports done.
	EXPECT_TRUE(pumpUntil(done, 5000));
	library->function< TestPluginJoinThreadFunction >("testPlugin_joinThread")();
	EXPECT_EQ(library->record().threadResult, PAPI_OK);
	EXPECT_EQ(library->record().threadValue, 42);
}

// Joining without running the event loop blocks the main thread. The plugin thread's call must
// give up with PAPI_REQUEST_TIMEOUT after at least 790 ms and well before 5 s, and its variable
// stays -7.
TEST_F(PluginAPITest, ACallWhileTheMainThreadIsBlockedTimesOutAndChangesNothing) {
	library->function< TestPluginStartThreadCallFunction >("testPlugin_startThreadCall")(
	    PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, -7);
	// The main thread waits for the plugin's thread without running its event loop.
	library->function< TestPluginJoinThreadFunction >("testPlugin_joinThread")();

	EXPECT_EQ(library->record().threadResult, PAPI_REQUEST_TIMEOUT);
	EXPECT_GE(library->record().threadMilliseconds, 790);
	EXPECT_LT(library->record().threadMilliseconds, 5000);
	EXPECT_EQ(library->record().threadValue, -7);

	// The queued call runs once the main thread is free again, finds the call cancelled and
	// leaves the plugin's variable alone.
	QCoreApplication::processEvents();
	// Delivers the remaining posted events. The cancelled call then runs without writing the
	// plugin's variable.
	QCoreApplication::sendPostedEvents();
	EXPECT_EQ(library->record().threadValue, -7);
}

// The code of every table entry, called by the C99 table check inside the plugin, in each state
// of the client. The model is empty: user 2 and channel 0 are unknown.
struct TableCase {
	// Names the connection state in failure messages.
	const char *state;
	// The expected code per table entry, indexed as listed in codesWith.
	std::array< palvor_error_t, TEST_PLUGIN_TABLE_ENTRIES > codes;
};

// Builds the expected codes for one connection state. Entries that need the connection get
// connectionCode unless it is PAPI_OK; then they get the code the empty model gives. For example,
// entry 4 is PAPI_CONNECTION_NOT_FOUND when not connected and PAPI_UNKNOWN_USER when synchronised.
// Entries that need no connection stay fixed.
std::array< palvor_error_t, TEST_PLUGIN_TABLE_ENTRIES > codesWith(palvor_error_t connectionCode) {
	const auto c = [connectionCode](palvor_error_t afterConnection) {
		return connectionCode == PAPI_OK ? afterConnection : connectionCode;
	};
	return {{
	    PAPI_POINTER_NOT_REGISTERED, // 0 freeMemory of an address never handed out
	    PAPI_OK,                     // 1 getActiveServerConnection
	    PAPI_OK,                     // 2 isConnectionSynchronized
	    PAPI_OK,                     // 3 getLocalUserID
	    c(PAPI_UNKNOWN_USER),        // 4 getUserName
	    c(PAPI_UNKNOWN_CHANNEL),     // 5 getChannelName
	    c(PAPI_OK),                  // 6 getAllUsers
	    c(PAPI_OK),                  // 7 getAllChannels
	    c(PAPI_UNKNOWN_USER),        // 8 getChannelOfUser
	    c(PAPI_UNKNOWN_CHANNEL),     // 9 getUsersInChannel
	    PAPI_OK,                     // 10 getLocalUserTransmissionMode
	    c(PAPI_UNKNOWN_USER),        // 11 isUserLocallyMuted
	    PAPI_OK,                     // 12 isLocalUserMuted
	    PAPI_OK,                     // 13 isLocalUserDeafened
	    c(PAPI_UNKNOWN_USER),        // 14 getUserHash
	    PAPI_OK,                     // 15 getServerHash
	    c(PAPI_UNKNOWN_USER),        // 16 getUserComment
	    c(PAPI_UNKNOWN_CHANNEL),     // 17 getChannelDescription
	    PAPI_OK,                     // 18 requestLocalUserTransmissionMode
	    c(PAPI_UNKNOWN_USER),        // 19 requestUserMove
	    PAPI_OK,                     // 20 requestMicrophoneActivationOverwrite
	    c(PAPI_UNKNOWN_USER),        // 21 requestLocalMute
	    PAPI_OK,                     // 22 requestLocalUserMute
	    PAPI_OK,                     // 23 requestLocalUserDeaf
	    c(PAPI_UNKNOWN_USER),        // 24 requestSetLocalUserComment (no own user)
	    c(PAPI_UNKNOWN_USER),        // 25 findUserByName
	    c(PAPI_UNKNOWN_CHANNEL),     // 26 findChannelByName
	    PAPI_WRONG_SETTINGS_TYPE,    // 27 getPalvorSetting_bool
	    PAPI_OK,                     // 28 getPalvorSetting_int
	    PAPI_OK,                     // 29 getPalvorSetting_double
	    PAPI_WRONG_SETTINGS_TYPE,    // 30 getPalvorSetting_string
	    PAPI_WRONG_SETTINGS_TYPE,    // 31 setPalvorSetting_bool
	    PAPI_OK,                     // 32 setPalvorSetting_int
	    PAPI_OK,                     // 33 setPalvorSetting_double
	    PAPI_WRONG_SETTINGS_TYPE,    // 34 setPalvorSetting_string
	    c(PAPI_UNKNOWN_USER),        // 35 sendData to user 2
	    PAPI_OK,                     // 36 log
	    PAPI_SAMPLE_NOT_PLAYABLE,    // 37 playSample of a missing file
	}};
}

TEST_F(PluginAPITest, EveryTableEntryReachesItsOperation) {
	const auto callEveryFunction = library->function< TestPluginCallEveryFunction >("testPlugin_callEveryFunction");
	ASSERT_TRUE(callEveryFunction);
	TestPluginRecord &record = library->record();

	// Without a handler the connection queries differ from the rest. Entry 1 reports no active
	// connection, while entries 2, 3 and 15 report the named connection as not found.
	auto notConnected = codesWith(PAPI_CONNECTION_NOT_FOUND);
	notConnected[1] = PAPI_NO_ACTIVE_CONNECTION;
	notConnected[2] = notConnected[3] = notConnected[15] = PAPI_CONNECTION_NOT_FOUND;
	auto notSynchronized = codesWith(PAPI_CONNECTION_NOT_SYNCHRONIZED);
	// Connected but unsynchronised: the own user id and the server hash both wait for
	// synchronisation.
	notSynchronized[3] = notSynchronized[15] = PAPI_CONNECTION_NOT_SYNCHRONIZED;
	auto synchronized = codesWith(PAPI_OK);
	// Once synchronised the plugin gets a hash block and frees it, so entry 0 succeeds instead of
	// reporting an unknown pointer.
	synchronized[0] = PAPI_OK; // the server hash is handed out and given back
	const TableCase cases[] = {
	    {"not connected", notConnected}, {"connected", notSynchronized}, {"synchronised", synchronized}};

	for (const TableCase &c : cases) {
		// The not-connected case installs no handler. The other two connect, and entry 3's
		// expected code picks whether the session is synchronised. Each connect replaces the
		// previous handler.
		if (c.codes[1] == PAPI_OK) {
			connect(c.codes[3] == PAPI_OK);
		}
		// These settings and the override are reset before each pass because the plugin's calls
		// change them. voice_hold becomes 30 and the override becomes true in every pass.
		environment.state().settings.voice_hold = 20;
		environment.state().settings.mute = true;
		environment.state().settings.deaf = false;
		API::microphoneOverrideFlag().store(false);

		callEveryFunction();
		for (int entry = 0; entry < TEST_PLUGIN_TABLE_ENTRIES; ++entry) {
			EXPECT_EQ(record.tableResults[entry], c.codes[entry]) << c.state << ", entry " << entry;
		}
		// Entry 12 reports mute as 1 and entry 13 deaf as 0, matching the values set above. The
		// deaf request recorded later does not change these settings.
		EXPECT_EQ(record.tableValues[10], static_cast< int >(environment.state().settings.transmit_mode)) << c.state;
		EXPECT_EQ(record.tableValues[12], 1) << c.state;
		EXPECT_EQ(record.tableValues[13], 0) << c.state;
		EXPECT_EQ(record.tableValues[28], 20) << c.state;
		EXPECT_TRUE(API::microphoneOverrideFlag().load()) << c.state;
		EXPECT_EQ(environment.state().settings.voice_hold, 30) << c.state;
		EXPECT_EQ(environment.state().settings.vad_max, 0.5f) << c.state;
		// The own-user requests reached the program whatever the connection.
		EXPECT_EQ(services->requests,
		          QStringList({QStringLiteral("mode 2"), QStringLiteral("mute 1"), QStringLiteral("deaf 1"),
		                       QStringLiteral("play /nonexistent/sample.wav 0.5")}))
		    << c.state;
		// Cleared so each pass is compared only with its own requests.
		services->requests.clear();
	}
	// Synchronised: the connection, the own session and the server's digest as text.
	EXPECT_EQ(record.tableValues[1], environment.state().serverHandler->iConnectionId);
	EXPECT_EQ(record.tableValues[2], 1);
	EXPECT_EQ(record.tableValues[3], 7);
	// 40 is the length of the 20-byte digest written as hex.
	EXPECT_EQ(record.tableValues[15], 40);
}

TEST_F(PluginAPITest, APluginTheManagerDoesNotKnowGetsInvalidPluginID) {
	connect(true);
	const auto callEveryFunction = library->function< TestPluginCallEveryFunction >("testPlugin_callEveryFunction");
	// A new scan gives every plugin a new id: the plugin still calls with its old one.
	environment.manager().rescanPlugins();
	ASSERT_FALSE(environment.manager().pluginExists(id));

	callEveryFunction();
	// freeMemory is not refused for the unknown id. It fails only because the address was never
	// handed out.
	EXPECT_EQ(library->record().tableResults[0], PAPI_POINTER_NOT_REGISTERED);
	for (int entry = 1; entry < TEST_PLUGIN_TABLE_ENTRIES; ++entry) {
		EXPECT_EQ(library->record().tableResults[entry], PAPI_INVALID_PLUGIN_ID) << "entry " << entry;
	}
	// The override request under the stale id changed nothing.
	EXPECT_FALSE(API::microphoneOverrideFlag().load());
}

// Each call leaves a required out pointer null, or gives sendData a null buffer with a nonzero
// count. Every one must end in PAPI_FAILURE.
TEST_F(PluginAPITest, NullOutPointersGiveFailureNotACrash) {
	connect(true);
	const auto &t = api();
	const palvor_connection_t connection = environment.state().serverHandler->iConnectionId;
	palvor_userid_t *users = nullptr;
	std::size_t count = 0;
	const std::function< palvor_error_t() > calls[] = {
	    [&] { return t.getActiveServerConnection(id, nullptr); },
	    [&] { return t.isConnectionSynchronized(id, connection, nullptr); },
	    [&] { return t.getLocalUserID(id, connection, nullptr); },
	    [&] { return t.getUserName(id, connection, 7, nullptr); },
	    [&] { return t.getChannelName(id, connection, 0, nullptr); },
	    [&] { return t.getAllUsers(id, connection, nullptr, &count); },
	    [&] { return t.getAllUsers(id, connection, &users, nullptr); },
	    [&] { return t.getAllChannels(id, connection, nullptr, &count); },
	    [&] { return t.getChannelOfUser(id, connection, 7, nullptr); },
	    [&] { return t.getUsersInChannel(id, connection, 0, &users, nullptr); },
	    [&] { return t.getLocalUserTransmissionMode(id, nullptr); },
	    [&] { return t.isUserLocallyMuted(id, connection, 7, nullptr); },
	    [&] { return t.isLocalUserMuted(id, nullptr); },
	    [&] { return t.isLocalUserDeafened(id, nullptr); },
	    [&] { return t.getUserHash(id, connection, 7, nullptr); },
	    [&] { return t.getServerHash(id, connection, nullptr); },
	    [&] { return t.getUserComment(id, connection, 7, nullptr); },
	    [&] { return t.getChannelDescription(id, connection, 0, nullptr); },
	    [&] { return t.findUserByName(id, connection, "x", nullptr); },
	    [&] { return t.findChannelByName(id, connection, "x", nullptr); },
	    [&] { return t.getPalvorSetting_bool(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, nullptr); },
	    [&] { return t.getPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, nullptr); },
	    [&] { return t.getPalvorSetting_double(id, PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM, nullptr); },
	    [&] { return t.getPalvorSetting_string(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, nullptr); },
	    [&] { return t.sendData(id, connection, nullptr, 2, nullptr, 0, "id"); },
	    [&] { return t.sendData(id, connection, nullptr, 0, nullptr, 5, "id"); },
	};
	int index = 0;
	for (const auto &call : calls) {
		// The index in the message tells which entry of calls failed.
		EXPECT_EQ(call(), PAPI_FAILURE) << "call " << index++;
	}
}

// The first free succeeds even under another plugin's id. The block is then unregistered, so a
// second free and a free of null both give PAPI_POINTER_NOT_REGISTERED.
TEST_F(PluginAPITest, FreeMemoryReleasesAHandedOutBlockOnce) {
	connect(true);
	const palvor_connection_t connection = environment.state().serverHandler->iConnectionId;
	const char *hash = nullptr;
	ASSERT_EQ(api().getServerHash(id, connection, &hash), PAPI_OK);
	EXPECT_STREQ(hash, "00112233445566778899aabbccddeeff01234567");

	// Any plugin may give a block back, even one that the manager does not know.
	EXPECT_EQ(api().freeMemory(id + 1000, hash), PAPI_OK);
	EXPECT_EQ(api().freeMemory(id, hash), PAPI_POINTER_NOT_REGISTERED);
	EXPECT_EQ(api().freeMemory(id, nullptr), PAPI_POINTER_NOT_REGISTERED);
}

// After a reconnect, the earlier connection id is no longer found. Only the new id, one higher, is
// accepted.
TEST_F(PluginAPITest, ConnectionArgumentsMustNameTheCurrentConnection) {
	connect(true);
	const palvor_connection_t earlier = environment.state().serverHandler->iConnectionId;
	connect(true);
	bool synchronized = false;
	palvor_connection_t active = -1;

	EXPECT_EQ(api().isConnectionSynchronized(id, earlier, &synchronized), PAPI_CONNECTION_NOT_FOUND);
	EXPECT_EQ(api().getActiveServerConnection(id, &active), PAPI_OK);
	EXPECT_EQ(active, earlier + 1);
	EXPECT_EQ(api().isConnectionSynchronized(id, active, &synchronized), PAPI_OK);
	EXPECT_TRUE(synchronized);
}

// Each key has one type. Asking with another type gives PAPI_WRONG_SETTINGS_TYPE, and keys 7 and
// -1 are unknown to get and set alike.
TEST_F(PluginAPITest, SettingsAreReadAndWrittenByKeyAndType) {
	Settings &settings = environment.state().settings;
	settings.vad_min = 0.8f;
	std::int64_t integer = 0;
	double real = 0;

	EXPECT_EQ(api().getPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &integer), PAPI_OK);
	EXPECT_EQ(integer, settings.voice_hold);
	EXPECT_EQ(api().getPalvorSetting_double(id, PALVOR_SK_AUDIO_INPUT_VAD_SILENCE_THRESHOLD, &real), PAPI_OK);
	EXPECT_EQ(real, static_cast< double >(0.8f));
	EXPECT_EQ(api().getPalvorSetting_double(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &real), PAPI_WRONG_SETTINGS_TYPE);
	EXPECT_EQ(api().getPalvorSetting_int(id, PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM, &integer), PAPI_WRONG_SETTINGS_TYPE);
	for (const palvor_settings_key_t unknown : {7, -1}) {
		EXPECT_EQ(api().getPalvorSetting_int(id, unknown, &integer), PAPI_UNKNOWN_SETTINGS_KEY);
		EXPECT_EQ(api().setPalvorSetting_double(id, unknown, 1.0), PAPI_UNKNOWN_SETTINGS_KEY);
		EXPECT_EQ(api().setPalvorSetting_string(id, unknown, "x"), PAPI_UNKNOWN_SETTINGS_KEY);
	}

	EXPECT_EQ(api().setPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, 30), PAPI_OK);
	EXPECT_EQ(settings.voice_hold, 30);
	EXPECT_EQ(api().setPalvorSetting_double(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, 5.0), PAPI_WRONG_SETTINGS_TYPE);
	EXPECT_EQ(settings.voice_hold, 30);
	// Beyond the settings page's range (and beyond 32 bits) nothing is stored.
	for (const std::int64_t bad : {std::int64_t(1) << 40, std::int64_t(-5), std::int64_t(251)}) {
		EXPECT_EQ(api().setPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, bad), PAPI_FAILURE) << bad;
	}
	EXPECT_EQ(settings.voice_hold, 30);

	EXPECT_EQ(api().setPalvorSetting_double(id, PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME, 0.1), PAPI_OK);
	EXPECT_EQ(settings.minimum_volume, 0.1f);
	// Values the audio threads could not compute with are refused.
	settings.bloom = 0.5f;
	// NaN, infinity, 1e300, -0.1 and 0.8 are all refused for bloom, and the 0.5 set before stays
	// in place.
	for (const double bad : {std::nan(""), std::numeric_limits< double >::infinity(), 1e300, -0.1, 0.8}) {
		EXPECT_EQ(api().setPalvorSetting_double(id, PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM, bad), PAPI_FAILURE) << bad;
	}
	EXPECT_EQ(settings.bloom, 0.5f);
}

// The flag is one shared atomic that each request sets or clears directly.
TEST_F(PluginAPITest, TheMicrophoneOverrideIsOneFlagForAllPlugins) {
	EXPECT_EQ(api().requestMicrophoneActivationOverwrite(id, true), PAPI_OK);
	EXPECT_TRUE(API::microphoneOverrideFlag().load());
	EXPECT_EQ(api().requestMicrophoneActivationOverwrite(id, false), PAPI_OK);
	EXPECT_FALSE(API::microphoneOverrideFlag().load());
}

// Both ids are read after the rescan because the rescan renews the ids of all plugins. Unloading
// the other plugin keeps the flag; unloading the plugin that set it clears it. A disconnect clears
// it as well.
TEST_F(PluginAPITest, TheMicrophoneOverrideEndsWithItsPluginAndWithTheConnection) {
	const QString otherPath = environment.install(QStringLiteral("plugin_api_1_2_3"));
	environment.manager().rescanPlugins();
	const palvor_plugin_id_t first = environment.pluginAt(path)->getID();
	const palvor_plugin_id_t second = environment.pluginAt(otherPath)->getID();
	ASSERT_TRUE(environment.manager().loadPlugin(first));
	ASSERT_TRUE(environment.manager().loadPlugin(second));

	// Another plugin's unload leaves it set; its own plugin's unload clears it.
	ASSERT_EQ(api().requestMicrophoneActivationOverwrite(first, true), PAPI_OK);
	environment.manager().unloadPlugin(second);
	EXPECT_TRUE(API::microphoneOverrideFlag().load());
	environment.manager().unloadPlugin(first);
	EXPECT_FALSE(API::microphoneOverrideFlag().load());

	ASSERT_TRUE(environment.manager().loadPlugin(first));
	ASSERT_EQ(api().requestMicrophoneActivationOverwrite(first, true), PAPI_OK);
	environment.manager().on_serverDisconnected();
	EXPECT_FALSE(API::microphoneOverrideFlag().load());
}

// Without services, mute, deaf and mode requests give PAPI_INTERNAL_FAILURE and playSample gives
// PAPI_AUDIO_NOT_AVAILABLE. Mode 3 still gives PAPI_UNKNOWN_TRANSMISSION_MODE, so the mode is
// checked before the services are needed.
TEST_F(PluginAPITest, RequestsNeedTheMainWindowAndSamplesTheAudio) {
	API::registerPluginServices(nullptr);
	EXPECT_EQ(api().requestLocalUserTransmissionMode(id, PALVOR_TM_CONTINUOUS), PAPI_INTERNAL_FAILURE);
	EXPECT_EQ(api().requestLocalUserTransmissionMode(id, 3), PAPI_UNKNOWN_TRANSMISSION_MODE);
	EXPECT_EQ(api().requestLocalUserMute(id, true), PAPI_INTERNAL_FAILURE);
	EXPECT_EQ(api().requestLocalUserDeaf(id, true), PAPI_INTERNAL_FAILURE);
	EXPECT_EQ(api().playSample(id, "/tmp/sample.wav", 1.0f), PAPI_AUDIO_NOT_AVAILABLE);

	API::registerPluginServices(services);
	// The volume stays within what the client's own controls set; a volume that is not a number is none.
	const float volumes[] = {1e9f, -3.0f, std::nanf(""), 0.25f};
	for (const float volume : volumes) {
		EXPECT_EQ(api().playSample(id, nullptr, volume), PAPI_SAMPLE_NOT_PLAYABLE);
	}
	// A null path is recorded as empty text, hence the two spaces. 1e9 is clamped to 2, while -3
	// and NaN become 0.
	EXPECT_EQ(services->requests, QStringList({QStringLiteral("play  2"), QStringLiteral("play  0"),
	                                           QStringLiteral("play  0"), QStringLiteral("play  0.25")}));
}

// Limits from the cases: 1000 bytes is delivered and 1001 is not. An id of 100 bytes is delivered
// and 101 is not. An id with a cut-off UTF-8 sequence is dropped, while an empty id is delivered.
TEST_F(PluginAPITest, ReceivedDataOverTheSendingLimitsIsDropped) {
	connect(true);
	// A user outside the registry, as the loopback user is.
	struct Sender : ClientUser {
		~Sender() override = default;
	} sender;
	sender.session = 5;
	const std::uint8_t data[1001] = {};
	struct Case {
		std::size_t length;
		std::string id;
		bool delivered;
	} cases[] = {
	    {1000, std::string(100, 'i'), true},
	    {1001, "id", false},
	    {0, std::string(101, 'i'), false},
	    {3, "caf\xc3\xa9", true},
	    {3, "bad\xc3", false},
	    {3, "", true},
	};
	for (const Case &c : cases) {
		// Only the difference in onReceiveData calls is compared, because the count builds up over
		// the cases.
		const int before = library->calls().count(QStringLiteral("onReceiveData"));
		environment.manager().on_receiveData(&sender, data, c.length, c.id.c_str());
		EXPECT_EQ(library->calls().count(QStringLiteral("onReceiveData")) - before, c.delivered ? 1 : 0)
		    << c.length << " " << c.id;
		if (c.delivered) {
			// The connection, the sender and the length as they were handed over.
			EXPECT_EQ(library->record().eventArguments[0], environment.state().serverHandler->iConnectionId);
			EXPECT_EQ(library->record().eventArguments[1], 5);
			EXPECT_EQ(library->record().eventArguments[2], static_cast< std::int64_t >(c.length));
		}
	}
}

// A registered user and an unregistered one with the same session change state on a worker thread.
// Only the registered user's change reaches the plugin, once, after the main thread runs its
// events.
TEST_F(PluginAPITest, TalkStatesOfRegisteredUsersReachThePluginsFromTheAudioThreads) {
	connect(true);
	ClientUser *user = ClientUser::add(5, nullptr);
	// A user outside the registry under the same session, as the loopback user may be.
	struct Outside : ClientUser {
		~Outside() override = default;
	} outside;
	outside.session = 5;

	std::thread([user, &outside] {
		user->setTalking(Settings::TalkState::Whispering);
		outside.setTalking(Settings::TalkState::Shouting);
	}).join();
	EXPECT_TRUE(
	    pumpUntil([this] { return library->calls().contains(QStringLiteral("onUserTalkingStateChanged")); }, 5000));
	// A further pass of events makes sure no second delivery is still queued.
	QCoreApplication::processEvents();
	EXPECT_EQ(library->calls().count(QStringLiteral("onUserTalkingStateChanged")), 1);
	EXPECT_EQ(library->record().eventArguments[0], environment.state().serverHandler->iConnectionId);
	EXPECT_EQ(library->record().eventArguments[1], 5);
	EXPECT_EQ(library->record().eventArguments[2], PALVOR_TS_WHISPERING);

	// A change still queued when the user left is not handed on.
	std::thread([user] { user->setTalking(Settings::TalkState::Talking); }).join();
	// The user is destroyed before the queued change is processed, so the plugin still has only
	// one call.
	ClientUser::destroy(user);
	QCoreApplication::processEvents();
	EXPECT_EQ(library->calls().count(QStringLiteral("onUserTalkingStateChanged")), 1);
}

// The test runs itself as a child with role "leak". The child takes three hash blocks, frees one,
// prints the plugin id and exits without freeing the other two. The parent expects the leak line
// for that id exactly twice. Children with any other role skip.
TEST(PluginAPI, BlocksNeverFreedAreReportedAtExit) {
	if (childRole() == QLatin1String("leak")) {
		PluginEnvironment environment;
		const QString path = environment.install(QStringLiteral("plugin_full"));
		environment.manager().rescanPlugins();
		const palvor_plugin_id_t id = environment.pluginAt(path)->getID();
		auto handler = std::make_shared< ServerHandler >();
		environment.state().serverHandler = handler;
		environment.state().sessionId = 3;
		const char *hashes[3] = {};
		for (const char *&hash : hashes) {
			ASSERT_EQ(API::functionTable_v_1_0_x().getServerHash(id, handler->iConnectionId, &hash), PAPI_OK);
		}
		ASSERT_EQ(API::functionTable_v_1_0_x().freeMemory(id, hashes[1]), PAPI_OK);
		std::printf("leaking plugin: %u\n", id);
		environment.state().serverHandler.reset();
		return;
	}
	if (!childRole().isEmpty()) {
		GTEST_SKIP();
	}
	const ChildResult child =
	    runChildTest(QStringLiteral("PluginAPI.BlocksNeverFreedAreReportedAtExit"), QStringLiteral("leak"), {});
	ASSERT_TRUE(child.finished);
	ASSERT_FALSE(child.crashed) << child.standardError.toStdString();
	const QString output = QString::fromUtf8(child.standardOutput);
	const QRegularExpressionMatch plugin = QRegularExpression(QStringLiteral("leaking plugin: (\\d+)")).match(output);
	ASSERT_TRUE(plugin.hasMatch()) << output.toStdString();
	const QString line = QStringLiteral("[ERROR]: Plugin with ID %1 leaked memory from a call to API function "
	                                    "\"getServerHash\"\n")
	                         .arg(plugin.captured(1));
	EXPECT_EQ(output.count(line), 2) << output.toStdString();
}

// Printable keys map to their character codes, F1 to F19 map to 256 to 274, and F20 and the
// unmapped keys give -1. Both Return and Enter give 10, and both Super keys give 20.
TEST(PluginAPI, QtKeysMapToTheInterfacesKeyCodes) {
	const std::pair< int, std::int32_t > cases[] = {
	    {Qt::Key_A, 65},           {Qt::Key_Space, 32},   {Qt::Key_Underscore, 95}, {Qt::Key_BraceLeft, 123},
	    {Qt::Key_AsciiTilde, 126}, {Qt::Key_degree, 176}, {Qt::Key_F1, 256},        {Qt::Key_F12, 267},
	    {Qt::Key_F19, 274},        {Qt::Key_F20, -1},     {Qt::Key_Escape, 27},     {Qt::Key_Tab, 9},
	    {Qt::Key_Backspace, 8},    {Qt::Key_Return, 10},  {Qt::Key_Enter, 10},      {Qt::Key_Delete, 7},
	    {Qt::Key_Print, 22},       {Qt::Key_Home, 21},    {Qt::Key_End, 1},         {Qt::Key_Left, 2},
	    {Qt::Key_Up, 5},           {Qt::Key_Right, 4},    {Qt::Key_Down, 6},        {Qt::Key_PageUp, 11},
	    {Qt::Key_PageDown, 12},    {Qt::Key_Shift, 13},   {Qt::Key_Control, 14},    {Qt::Key_Meta, 15},
	    {Qt::Key_Alt, 16},         {Qt::Key_AltGr, 17},   {Qt::Key_CapsLock, 18},   {Qt::Key_NumLock, 19},
	    {Qt::Key_Super_L, 20},     {Qt::Key_Super_R, 20}, {Qt::Key_ScrollLock, 23}, {Qt::Key_QuoteLeft, -1},
	    {Qt::Key_Insert, -1},      {Qt::Key_Pause, -1},   {Qt::Key_Launch0, -1},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(API::keyCodeFromQtKey(c.first), c.second) << "Qt key " << c.first;
	}
}
