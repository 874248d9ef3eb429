/*
 * The test plugins: one source, each variant chosen by compile definitions.
 *
 *   TEST_PLUGIN_INIT_SHUTDOWN_ONLY  exports palvor_init and palvor_shutdown only
 *   TEST_PLUGIN_MANDATORY_ONLY      exports the six required entry points only
 *   TEST_PLUGIN_PARTIAL_TRIO        lacks palvor_shutdownPositionalData
 *   TEST_PLUGIN_FUNCTIONS_MINOR     the plugin functions version 1.<n>.0 (default 0)
 *   TEST_PLUGIN_RELEASED_STRINGS    hands out copies of its strings that the client must release
 *   PALVOR_PLUGIN_API_MAJOR/MINOR/PATCH  the interface version it is built against
 *
 * Every entry point records its call in the record the tests read (TestPluginRecord.h).
 */
#define _POSIX_C_SOURCE 200809L

#include "TestPluginRecord.h"

#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef TEST_PLUGIN_FUNCTIONS_MINOR
/* Sets the minor part of the version that palvor_getPluginFunctionsVersion reports. */
#define TEST_PLUGIN_FUNCTIONS_MINOR 0
#endif

#if !defined(TEST_PLUGIN_INIT_SHUTDOWN_ONLY)
/* Every variant except init-shutdown-only exports the required entry points; the optional ones
   need both restricting definitions to be absent. */
#define TEST_PLUGIN_HAS_REQUIRED 1
#endif
#if !defined(TEST_PLUGIN_INIT_SHUTDOWN_ONLY) && !defined(TEST_PLUGIN_MANDATORY_ONLY)
#define TEST_PLUGIN_HAS_OPTIONAL 1
#endif

/* There is one record per loaded library. Tests and table_check.c reach it through
   testPlugin_record and read it directly, and testPlugin_reset is the only thing that clears it. */
static TestPluginRecord record;
/* Guards only the calls string; the other record fields are written without the lock. */
static pthread_mutex_t recordLock = PTHREAD_MUTEX_INITIALIZER;
/* Set by palvor_registerAPIFunctions and cleared by testPlugin_reset; palvor_init and
   table_check.c call through it. */
static const PluginAPIFunctionTable *api;
static pthread_t callThread;
/* Set with release and read with acquire, so a test that sees 1 also sees the thread's writes to
   the record. */
static int threadDone;
static palvor_settings_key_t threadKey;

/* Appends "name;" to the call log, or drops the name entirely if the name, its separator and the
   terminator would not all fit. For example, with "init;" (5 bytes) in the log, "shutdown" needs
   5+8+2=15 bytes to be less than the buffer size. */
static void noteCall(const char *name) {
	pthread_mutex_lock(&recordLock);
	size_t used = strlen(record.calls);
	size_t length = strlen(name);
	if (used + length + 2 < sizeof(record.calls)) {
		memcpy(record.calls + used, name, length);
		record.calls[used + length] = ';';
		record.calls[used + length + 1] = '\0';
	}
	pthread_mutex_unlock(&recordLock);
}

#if defined(TEST_PLUGIN_HAS_OPTIONAL)
/* All six slots are overwritten on each call, with unused ones set to 0, so only the latest
   event's arguments survive. */
static void noteArguments(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f) {
	record.eventArguments[0] = a;
	record.eventArguments[1] = b;
	record.eventArguments[2] = c;
	record.eventArguments[3] = d;
	record.eventArguments[4] = e;
	record.eventArguments[5] = f;
}
#endif

/* Zeroing clears the call log, the release count and every set-flag; the context, identity and
   positional result then get the defaults that fetch and initPositionalData hand out. */
PALVOR_PLUGIN_EXPORT void testPlugin_reset(void) {
	memset(&record, 0, sizeof(record));
	record.context = "test-context";
	record.identity = "test-identity";
	record.positionalInitResult = PALVOR_PDEC_OK;
	api = NULL;
}

PALVOR_PLUGIN_EXPORT TestPluginRecord *testPlugin_record(void) {
	return &record;
}

const PluginAPIFunctionTable *testPlugin_api(void) {
	return api;
}

#if defined(TEST_PLUGIN_HAS_REQUIRED)
/* The plugin's own text, or what the tests put in its place. */
static palvor_string_t stringResult(const TestPluginString *chosen, const char *own) {
	palvor_string_t result;
	/* A value set by a test is returned exactly as stored, including its own release flag. */
	if (chosen->set) {
		return chosen->value;
	}
#if defined(TEST_PLUGIN_RELEASED_STRINGS)
	{
		/* This variant hands out a heap copy marked for release, and palvor_releaseResource frees
		   that copy again. */
		size_t length = strlen(own);
		char *copy = malloc(length + 1);
		memcpy(copy, own, length + 1);
		result.data = copy;
		result.size = (int32_t)length;
		result.needsReleasing = true;
	}
#else
	/* Otherwise the static text itself goes out, with size -1 and no release required. */
	result.data = own;
	result.size = -1;
	result.needsReleasing = false;
#endif
	return result;
}
#endif

static int64_t millisecondsSince(const struct timespec *start) {
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	/* The nanosecond part may be negative, and it combines correctly with the seconds part. For
	   example, from 1.9 s to 2.1 s this gives 1*1000 + (-800) = 200 ms. */
	return (int64_t)(now.tv_sec - start->tv_sec) * 1000 + (now.tv_nsec - start->tv_nsec) / 1000000;
}

static void *callFromOwnThread(void *unused) {
	struct timespec start;
	(void)unused;
	clock_gettime(CLOCK_MONOTONIC, &start);
	/* Calls the client from a thread the client did not start and times how long the call takes to
	   return. The result and the value are written into the record before the done flag is
	   published. */
	record.threadResult = api->getPalvorSetting_int(record.id, threadKey, &record.threadValue);
	record.threadMilliseconds = (long)millisecondsSince(&start);
	__atomic_store_n(&threadDone, 1, __ATOMIC_RELEASE);
	return NULL;
}

/* Storing initialValue first lets a test see whether the client wrote a value. Each start needs a
   matching testPlugin_joinThread, because a second start overwrites the stored thread handle. */
PALVOR_PLUGIN_EXPORT void testPlugin_startThreadCall(palvor_settings_key_t key, int64_t initialValue) {
	threadKey = key;
	record.threadValue = initialValue;
	record.threadResult = PAPI_OK;
	__atomic_store_n(&threadDone, 0, __ATOMIC_RELEASE);
	pthread_create(&callThread, NULL, callFromOwnThread, NULL);
}

PALVOR_PLUGIN_EXPORT bool testPlugin_threadDone(void) {
	return __atomic_load_n(&threadDone, __ATOMIC_ACQUIRE) != 0;
}

PALVOR_PLUGIN_EXPORT void testPlugin_joinThread(void) {
	pthread_join(callThread, NULL);
}

PALVOR_PLUGIN_EXPORT palvor_error_t palvor_init(palvor_plugin_id_t id) {
	noteCall("init");
	/* The id is stored before the table is used, so that calls made during init carry the right
	   plugin id. */
	record.id = id;
	/* The table is present here only if the client registered the API functions before calling
	   init. */
	if (api) {
		/* A call made on the thread that starts the plugin. */
		record.initCallResult = api->getPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &record.initCallValue);
	}
	return record.initResult;
}

PALVOR_PLUGIN_EXPORT void palvor_shutdown(void) {
	noteCall("shutdown");
}

#if defined(TEST_PLUGIN_HAS_REQUIRED)

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getName(void) {
	noteCall("getName");
	return stringResult(&record.name, "Test plugin");
}

PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getAPIVersion(void) {
	palvor_version_t own = PALVOR_PLUGIN_API_VERSION;
	noteCall("getAPIVersion");
	/* A version chosen by the test replaces the one the plugin was built against, but only when
	   setAPIVersion is set. */
	return record.setAPIVersion ? record.apiVersionResult : own;
}

PALVOR_PLUGIN_EXPORT void palvor_registerAPIFunctions(void *apiStruct) {
	noteCall("registerAPIFunctions");
	record.table = apiStruct;
	api = (const PluginAPIFunctionTable *)apiStruct;
}

PALVOR_PLUGIN_EXPORT void palvor_releaseResource(const void *pointer) {
	noteCall("releaseResource");
	/* Only the first TEST_PLUGIN_MAX_RELEASED pointers are kept, but the count keeps rising, so
	   tests can see calls beyond that limit. */
	if (record.releasedCount < TEST_PLUGIN_MAX_RELEASED) {
		record.released[record.releasedCount] = pointer;
	}
	record.releasedCount++;
#if defined(TEST_PLUGIN_RELEASED_STRINGS)
	/* Frees the copy that stringResult made with malloc in this variant; in the other variants the
	   pointer is only recorded. */
	free((void *)pointer);
#endif
}

#endif

#if defined(TEST_PLUGIN_HAS_OPTIONAL)

PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getPluginFunctionsVersion(void) {
	palvor_version_t own = {1, TEST_PLUGIN_FUNCTIONS_MINOR, 0};
	noteCall("getPluginFunctionsVersion");
	/* The test's override applies only when setFunctionsVersion is set; otherwise the plugin
	   reports 1.<minor>.0. */
	return record.setFunctionsVersion ? record.functionsVersionResult : own;
}

PALVOR_PLUGIN_EXPORT void palvor_setPalvorInfo(palvor_version_t clientVersion, palvor_version_t apiVersion,
                                               palvor_version_t minimumExpectedAPIVersion) {
	noteCall("setPalvorInfo");
	record.clientVersion = clientVersion;
	record.apiVersion = apiVersion;
	record.minimumAPIVersion = minimumExpectedAPIVersion;
}

PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getVersion(void) {
	palvor_version_t own = {3, 4, 5};
	noteCall("getVersion");
	return record.setVersion ? record.versionResult : own;
}

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getAuthor(void) {
	noteCall("getAuthor");
	return stringResult(&record.author, "Test author");
}

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getDescription(void) {
	noteCall("getDescription");
	return stringResult(&record.description, "A plugin for the tests");
}

PALVOR_PLUGIN_EXPORT uint32_t palvor_getFeatures(void) {
	noteCall("getFeatures");
	return PALVOR_FEATURE_POSITIONAL;
}

PALVOR_PLUGIN_EXPORT uint32_t palvor_deactivateFeatures(uint32_t features) {
	/* Records the requested mask and always reports PALVOR_FEATURE_NONE, whatever was asked for. */
	noteCall("deactivateFeatures");
	noteArguments(features, 0, 0, 0, 0, 0);
	return PALVOR_FEATURE_NONE;
}

PALVOR_PLUGIN_EXPORT uint8_t palvor_initPositionalData(const char **programNames, const uint64_t *programPIDs,
                                                       size_t programCount) {
	noteCall("initPositionalData");
	/* Records the program count, the first PID and the length of the first name; the last two are
	   -1 when no programs are passed. */
	noteArguments((int64_t)programCount, programCount > 0 ? (int64_t)programPIDs[0] : -1,
	              programCount > 0 ? (int64_t)strlen(programNames[0]) : -1, 0, 0, 0);
	return record.positionalInitResult;
}

PALVOR_PLUGIN_EXPORT bool palvor_fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis,
                                                     float *cameraPos, float *cameraDir, float *cameraAxis,
                                                     const char **context, const char **identity) {
	float *vectors[6];
	int i;
	noteCall("fetchPositionalData");
	vectors[0] = avatarPos;
	vectors[1] = avatarDir;
	vectors[2] = avatarAxis;
	vectors[3] = cameraPos;
	vectors[4] = cameraDir;
	vectors[5] = cameraAxis;
	/* Fills the six vectors in order with 1 to 18: avatarPos gets 1,2,3 and cameraAxis gets
	   16,17,18. For example, i=7 writes 8 into avatarAxis[1]. */
	for (i = 0; i < 18; ++i) {
		vectors[i / 3][i % 3] = (float)(i + 1);
	}
	*context = record.context;
	*identity = record.identity;
	/* The NaN is written after the fill, so only avatarPos[0] becomes non-finite. */
	if (record.positionalNotFinite) {
		avatarPos[0] = nanf("");
	}
	return true;
}

#if !defined(TEST_PLUGIN_PARTIAL_TRIO)
PALVOR_PLUGIN_EXPORT void palvor_shutdownPositionalData(void) {
	noteCall("shutdownPositionalData");
}
#endif

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getPositionalDataContextPrefix(void) {
	noteCall("getPositionalDataContextPrefix");
	return stringResult(&record.contextPrefix, "test-prefix");
}

PALVOR_PLUGIN_EXPORT void palvor_onServerConnected(palvor_connection_t connection) {
	noteCall("onServerConnected");
	noteArguments(connection, 0, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onServerDisconnected(palvor_connection_t connection) {
	noteCall("onServerDisconnected");
	noteArguments(connection, 0, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelEntered(palvor_connection_t connection, palvor_userid_t userID,
                                                  palvor_channelid_t previousChannelID,
                                                  palvor_channelid_t newChannelID) {
	noteCall("onChannelEntered");
	noteArguments(connection, userID, previousChannelID, newChannelID, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelExited(palvor_connection_t connection, palvor_userid_t userID,
                                                 palvor_channelid_t channelID) {
	noteCall("onChannelExited");
	noteArguments(connection, userID, channelID, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserTalkingStateChanged(palvor_connection_t connection, palvor_userid_t userID,
                                                           palvor_talking_state_t talkingState) {
	noteCall("onUserTalkingStateChanged");
	noteArguments(connection, userID, talkingState, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT bool palvor_onReceiveData(palvor_connection_t connection, palvor_userid_t sender,
                                               const uint8_t *data, size_t dataLength, const char *dataID) {
	noteCall("onReceiveData");
	/* Records the length, the first byte and the ID length, using -1 for an empty buffer or a NULL
	   ID. */
	noteArguments(connection, sender, dataLength, dataLength > 0 ? data[0] : -1, dataID ? (int64_t)strlen(dataID) : -1,
	              0);
	return true;
}

PALVOR_PLUGIN_EXPORT bool palvor_onAudioInput(short *inputPCM, uint32_t sampleCount, uint16_t channelCount,
                                              uint32_t sampleRate, bool isSpeech) {
	noteCall("onAudioInput");
	/* The first input sample goes into the fifth slot. */
	noteArguments(sampleCount, channelCount, sampleRate, isSpeech, inputPCM[0], 0);
	return true;
}

PALVOR_PLUGIN_EXPORT bool palvor_onAudioSourceFetched(float *outputPCM, uint32_t sampleCount, uint16_t channelCount,
                                                      uint32_t sampleRate, bool isSpeech, palvor_userid_t userID) {
	noteCall("onAudioSourceFetched");
	/* The first output sample is truncated toward zero before it is stored. */
	noteArguments(sampleCount, channelCount, sampleRate, isSpeech, userID, (int64_t)outputPCM[0]);
	return true;
}

PALVOR_PLUGIN_EXPORT bool palvor_onAudioOutputAboutToPlay(float *outputPCM, uint32_t sampleCount, uint16_t channelCount,
                                                          uint32_t sampleRate) {
	noteCall("onAudioOutputAboutToPlay");
	noteArguments(sampleCount, channelCount, sampleRate, (int64_t)outputPCM[0], 0, 0);
	return true;
}

PALVOR_PLUGIN_EXPORT void palvor_onServerSynchronized(palvor_connection_t connection) {
	noteCall("onServerSynchronized");
	noteArguments(connection, 0, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserAdded(palvor_connection_t connection, palvor_userid_t userID) {
	noteCall("onUserAdded");
	noteArguments(connection, userID, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserRemoved(palvor_connection_t connection, palvor_userid_t userID) {
	noteCall("onUserRemoved");
	noteArguments(connection, userID, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelAdded(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteCall("onChannelAdded");
	noteArguments(connection, channelID, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelRemoved(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteCall("onChannelRemoved");
	noteArguments(connection, channelID, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelRenamed(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteCall("onChannelRenamed");
	noteArguments(connection, channelID, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT void palvor_onKeyEvent(uint32_t keyCode, bool wasPress) {
	noteCall("onKeyEvent");
	noteArguments(keyCode, wasPress, 0, 0, 0, 0);
}

PALVOR_PLUGIN_EXPORT bool palvor_hasUpdate(void) {
	noteCall("hasUpdate");
	return true;
}

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getUpdateDownloadURL(void) {
	/* The environment value replaces the built-in address, but a test's updateURL setting still
	   takes precedence inside stringResult. */
	const char *fromEnvironment = getenv("TEST_PLUGIN_UPDATE_URL");
	noteCall("getUpdateDownloadURL");
	/* A program run by a test outside it learns the address from its environment. */
	return stringResult(&record.updateURL,
	                    fromEnvironment ? fromEnvironment : "https://updates.drenot.invalid/test plugin.so");
}

#endif
