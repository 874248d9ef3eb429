/*
 * Built into the test plugins as C99 against the public header: checks at compile time that both
 * function tables have their 38 entries at the offsets plugins rely on, and calls every function
 * through the table the plugin received.
 */
#define _POSIX_C_SOURCE 200809L

#include "TestPluginRecord.h"

#include <stddef.h>
#include <string.h>

/* Both are defined by the test plugin: the first returns the table pointer stored by
   palvor_registerAPIFunctions (NULL after testPlugin_reset), and the second returns the plugin's
   one static record. */
const PluginAPIFunctionTable *testPlugin_api(void);
TestPluginRecord *testPlugin_record(void);

/* C99 has no static assertion, so a false condition gives the array a size of -1 and stops
   compilation; each use needs a distinct name because the name becomes a typedef. */
#define TABLE_CHECK(name, condition) typedef char table_check_##name[(condition) ? 1 : -1]
/* Checks one entry in both the 1.0 and 1.2 table layouts at index times pointer size, which holds
   only while every earlier member is one pointer with no padding. For example, log at index 36
   must sit at byte 288 on a 64-bit build. */
#define ENTRY_AT(entry, index)                                                                                         \
	TABLE_CHECK(v10_##entry, offsetof(struct PluginAPIFunctionTable_v_1_0_x, entry) == (index) * sizeof(void *));      \
	TABLE_CHECK(v12_##entry, offsetof(struct PluginAPIFunctionTable_v_1_2_x, entry) == (index) * sizeof(void *))

ENTRY_AT(freeMemory, 0);
ENTRY_AT(getActiveServerConnection, 1);
ENTRY_AT(isConnectionSynchronized, 2);
ENTRY_AT(getLocalUserID, 3);
ENTRY_AT(getUserName, 4);
ENTRY_AT(getChannelName, 5);
ENTRY_AT(getAllUsers, 6);
ENTRY_AT(getAllChannels, 7);
ENTRY_AT(getChannelOfUser, 8);
ENTRY_AT(getUsersInChannel, 9);
ENTRY_AT(getLocalUserTransmissionMode, 10);
ENTRY_AT(isUserLocallyMuted, 11);
ENTRY_AT(isLocalUserMuted, 12);
ENTRY_AT(isLocalUserDeafened, 13);
ENTRY_AT(getUserHash, 14);
ENTRY_AT(getServerHash, 15);
ENTRY_AT(getUserComment, 16);
ENTRY_AT(getChannelDescription, 17);
ENTRY_AT(requestLocalUserTransmissionMode, 18);
ENTRY_AT(requestUserMove, 19);
ENTRY_AT(requestMicrophoneActivationOverwrite, 20);
ENTRY_AT(requestLocalMute, 21);
ENTRY_AT(requestLocalUserMute, 22);
ENTRY_AT(requestLocalUserDeaf, 23);
ENTRY_AT(requestSetLocalUserComment, 24);
ENTRY_AT(findUserByName, 25);
ENTRY_AT(findChannelByName, 26);
ENTRY_AT(getPalvorSetting_bool, 27);
ENTRY_AT(getPalvorSetting_int, 28);
ENTRY_AT(getPalvorSetting_double, 29);
ENTRY_AT(getPalvorSetting_string, 30);
ENTRY_AT(setPalvorSetting_bool, 31);
ENTRY_AT(setPalvorSetting_int, 32);
ENTRY_AT(setPalvorSetting_double, 33);
ENTRY_AT(setPalvorSetting_string, 34);
ENTRY_AT(sendData, 35);
ENTRY_AT(log, 36);
ENTRY_AT(playSample, 37);
/* Rules out members after playSample: with 38 pointer-sized entries at the checked offsets, any
   extra member would make the struct larger than 38 pointers. */
TABLE_CHECK(v10_size, sizeof(struct PluginAPIFunctionTable_v_1_0_x) == 38 * sizeof(void *));
TABLE_CHECK(v12_size, sizeof(struct PluginAPIFunctionTable_v_1_2_x) == 38 * sizeof(void *));
/* Three fields are set in each palvor_version_t initializer, so 12 bytes allows 4 bytes for each
   field; errors must stay one 4-byte integer. */
TABLE_CHECK(version_size, sizeof(palvor_version_t) == 12);
TABLE_CHECK(error_size, sizeof(palvor_error_t) == 4);

/* Each result goes to its entry's slot of the record; text the client hands out is given back. */
PALVOR_PLUGIN_EXPORT void testPlugin_callEveryFunction(void) {
	/* Must run only after the client has called palvor_registerAPIFunctions; before that, or after
	   testPlugin_reset, the table pointer is NULL and the first call would dereference it. */
	const PluginAPIFunctionTable *api = testPlugin_api();
	TestPluginRecord *record = testPlugin_record();
	/* The slot numbers here match the ENTRY_AT indices, so result[n] and value[n] belong to table
	   entry n; slot 0 (freeMemory) is written last. */
	palvor_error_t *result = record->tableResults;
	int64_t *value = record->tableValues;
	const palvor_plugin_id_t id = record->id;
	/* The -1 and false starting values stay in place if the client does not write an output. For
	   example, value[1] reads -1 when no connection is reported. */
	palvor_connection_t connection = -1;
	palvor_userid_t user = 0;
	palvor_userid_t *users = NULL;
	palvor_channelid_t channel = 0;
	palvor_channelid_t *channels = NULL;
	palvor_transmission_mode_t mode = -1;
	size_t count = 0;
	bool flag = false;
	int64_t integer = 0;
	double real = 0;
	const char *text = NULL;
	const char *serverHash = NULL;
	const palvor_userid_t receivers[1] = {2};
	const uint8_t data[3] = {1, 2, 3};

	/* Only the value slots are cleared. Every result slot from 0 to 37 is overwritten below, but
	   most value slots are never written and must read 0. */
	memset(value, 0, sizeof(record->tableValues));
	result[1] = api->getActiveServerConnection(id, &connection);
	value[1] = connection;
	result[2] = api->isConnectionSynchronized(id, connection, &flag);
	value[2] = flag;
	result[3] = api->getLocalUserID(id, connection, &user);
	value[3] = user;
	result[4] = api->getUserName(id, connection, 2, &text);
	result[5] = api->getChannelName(id, connection, 0, &text);
	result[6] = api->getAllUsers(id, connection, &users, &count);
	result[7] = api->getAllChannels(id, connection, &channels, &count);
	result[8] = api->getChannelOfUser(id, connection, 2, &channel);
	result[9] = api->getUsersInChannel(id, connection, 0, &users, &count);
	result[10] = api->getLocalUserTransmissionMode(id, &mode);
	value[10] = mode;
	result[11] = api->isUserLocallyMuted(id, connection, 2, &flag);
	/* Preset to true so that a 0 in value[12] can only come from the client writing false, not
	   from the earlier call. */
	flag = true;
	result[12] = api->isLocalUserMuted(id, &flag);
	value[12] = flag;
	flag = true;
	result[13] = api->isLocalUserDeafened(id, &flag);
	value[13] = flag;
	result[14] = api->getUserHash(id, connection, 2, &text);
	result[15] = api->getServerHash(id, connection, &serverHash);
	/* The length is taken only on success, because serverHash stays NULL otherwise; -1 marks the
	   failure. */
	value[15] = result[15] == PAPI_OK ? (int64_t)strlen(serverHash) : -1;
	result[16] = api->getUserComment(id, connection, 2, &text);
	result[17] = api->getChannelDescription(id, connection, 0, &text);
	result[18] = api->requestLocalUserTransmissionMode(id, PALVOR_TM_PUSH_TO_TALK);
	/* Moves user 2 into channel 0 and passes no password. */
	result[19] = api->requestUserMove(id, connection, 2, 0, NULL);
	result[20] = api->requestMicrophoneActivationOverwrite(id, true);
	result[21] = api->requestLocalMute(id, connection, 2, true);
	result[22] = api->requestLocalUserMute(id, true);
	result[23] = api->requestLocalUserDeaf(id, true);
	result[24] = api->requestSetLocalUserComment(id, connection, "comment");
	result[25] = api->findUserByName(id, connection, "someone", &user);
	result[26] = api->findChannelByName(id, connection, "Root", &channel);
	result[27] = api->getPalvorSetting_bool(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &flag);
	result[28] = api->getPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &integer);
	value[28] = integer;
	result[29] = api->getPalvorSetting_double(id, PALVOR_SK_AUDIO_INPUT_VAD_SILENCE_THRESHOLD, &real);
	/* Stores the threshold in millionths, rounded. For example, 0.35 becomes 350000. */
	value[29] = (int64_t)(real * 1000000.0 + 0.5);
	result[30] = api->getPalvorSetting_string(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, &text);
	result[31] = api->setPalvorSetting_bool(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, true);
	result[32] = api->setPalvorSetting_int(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, 30);
	result[33] = api->setPalvorSetting_double(id, PALVOR_SK_AUDIO_INPUT_VAD_SPEECH_THRESHOLD, 0.5);
	result[34] = api->setPalvorSetting_string(id, PALVOR_SK_AUDIO_INPUT_VOICE_HOLD, "text");
	/* Sends the three bytes to the single receiver, user 2, under the data ID "test-data". */
	result[35] = api->sendData(id, connection, receivers, 1, data, sizeof(data), "test-data");
	result[36] = api->log(id, "a line from the test plugin");
#if PALVOR_PLUGIN_API_MAJOR == 1 && PALVOR_PLUGIN_API_MINOR < 2
	result[37] = api->playSample(id, "/nonexistent/sample.wav");
#else
	result[37] = api->playSample(id, "/nonexistent/sample.wav", 0.5f);
#endif
	/* The server hash when it was handed out, else an address the client never gave. */
	result[0] = api->freeMemory(id, serverHash ? (const void *)serverHash : (const void *)&count);
}
