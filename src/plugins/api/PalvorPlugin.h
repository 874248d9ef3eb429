/*
 * The C interface between the client and its plugins.
 *
 * A plugin is a shared library that exports the entry points declared at the end of this file
 * (palvor_init, palvor_shutdown, palvor_getName, palvor_getAPIVersion,
 * palvor_registerAPIFunctions and palvor_releaseResource are required, the others are optional).
 * The client hands it one table of functions (PluginAPIFunctionTable) through which it reads and
 * changes the client's state from any thread.
 *
 * The header is plain C99 and may also be included from C++.
 *
 * Build against an older interface version by defining PALVOR_PLUGIN_API_MAJOR,
 * PALVOR_PLUGIN_API_MINOR and PALVOR_PLUGIN_API_PATCH before including this file. The client
 * serves the versions from 1.0.0 up to (not including) 1.3.0; before 1.2.0 the table's playSample
 * takes no volume.
 */
#ifndef DRENOT_PLUGINS_API_PALVORPLUGIN_H_
#define DRENOT_PLUGINS_API_PALVORPLUGIN_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#if defined(_WIN32)
#define PALVOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PALVOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifndef PALVOR_PLUGIN_API_MAJOR
#define PALVOR_PLUGIN_API_MAJOR 1
#endif
#ifndef PALVOR_PLUGIN_API_MINOR
#define PALVOR_PLUGIN_API_MINOR 2
#endif
#ifndef PALVOR_PLUGIN_API_PATCH
#define PALVOR_PLUGIN_API_PATCH 0
#endif

/* The interface version the plugin is built against, as an initializer of a palvor_version_t. */
#define PALVOR_PLUGIN_API_VERSION                                                                                      \
	{ PALVOR_PLUGIN_API_MAJOR, PALVOR_PLUGIN_API_MINOR, PALVOR_PLUGIN_API_PATCH }

/* A version: compared by major, then minor, then patch. */
typedef struct palvor_version {
	int32_t major;
	int32_t minor;
	int32_t patch;
} palvor_version_t;

/* The result of every function of the table and of palvor_init: 0 is success. */
typedef int32_t palvor_error_t;

enum Palvor_ErrorCode {
	PAPI_INTERNAL_FAILURE = -2,            /* a window or model that the operation needs does not exist */
	PAPI_FAILURE = -1,                     /* the operation failed for another reason */
	PAPI_OK = 0,                           /* success */
	PAPI_POINTER_NOT_REGISTERED = 1,       /* freeMemory got a pointer the client did not hand out */
	PAPI_NO_ACTIVE_CONNECTION = 2,         /* no server connection exists */
	PAPI_UNKNOWN_USER = 3,                 /* the user id names no user */
	PAPI_UNKNOWN_CHANNEL = 4,              /* the channel id names no channel */
	PAPI_CONNECTION_NOT_FOUND = 5,         /* the connection id is not that of the current connection */
	PAPI_UNKNOWN_TRANSMISSION_MODE = 6,    /* a transmission mode outside 0 to 2 */
	PAPI_AUDIO_NOT_AVAILABLE = 7,          /* no audio output is running */
	PAPI_SAMPLE_NOT_PLAYABLE = 8,          /* the sound file cannot be played */
	PAPI_INVALID_PLUGIN_ID = 9,            /* the caller id is not a plugin the client knows */
	PAPI_INVALID_MUTE_TARGET = 10,         /* a local mute aimed at the own user */
	PAPI_CONNECTION_NOT_SYNCHRONIZED = 11, /* the connection has no own session yet */
	PAPI_UNSUPPORTED_API_VERSION = 12,     /* the client does not serve the plugin's interface version */
	PAPI_BLOB_NOT_SYNCHRONIZED = 13,       /* a comment or description known only by its hash */
	PAPI_UNKNOWN_SETTINGS_KEY = 14,        /* a settings key outside the table of keys */
	PAPI_WRONG_SETTINGS_TYPE = 15,         /* the value type does not match the key's type */
	PAPI_DATA_TOO_BIG = 17,                /* plugin data longer than 1000 bytes */
	PAPI_DATA_ID_TOO_LONG = 18,            /* a data id longer than 100 bytes */
	PAPI_REQUEST_TIMEOUT = 19,             /* the client did not complete the call within 800 ms */
	PAPI_UNSUPPORTED_BY_SERVER = 20        /* the server is older than version 1.4.0 */
};

typedef uint32_t palvor_plugin_id_t; /* one plugin, unique for the life of the process */
typedef int32_t palvor_connection_t; /* one server connection */
typedef uint32_t palvor_userid_t;    /* a user's session id */
typedef int32_t palvor_channelid_t;  /* a channel; -1 means no channel */

/*
 * A string that a plugin hands to the client: size is the byte count of data, or -1 when data is
 * NUL-terminated. When needsReleasing is true, the client gives data back through
 * palvor_releaseResource once it has copied it. Strings are UTF-8.
 */
typedef struct palvor_string {
	const char *data;
	int32_t size;
	bool needsReleasing;
} palvor_string_t;

typedef int32_t palvor_transmission_mode_t;

enum Palvor_TransmissionMode { PALVOR_TM_CONTINUOUS = 0, PALVOR_TM_VOICE_ACTIVATION = 1, PALVOR_TM_PUSH_TO_TALK = 2 };

typedef int32_t palvor_settings_key_t;

enum Palvor_SettingsKey {
	PALVOR_SK_AUDIO_INPUT_VOICE_HOLD = 0,            /* integer: frames of voice hold */
	PALVOR_SK_AUDIO_INPUT_VAD_SILENCE_THRESHOLD = 1, /* double: below it is silence */
	PALVOR_SK_AUDIO_INPUT_VAD_SPEECH_THRESHOLD = 2,  /* double: above it is speech */
	PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_DISTANCE = 3,  /* double: metres */
	PALVOR_SK_AUDIO_OUTPUT_PA_MAXIMUM_DISTANCE = 4,  /* double: metres */
	PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM = 5,             /* double */
	PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME = 6     /* double */
};

typedef int32_t palvor_talking_state_t;

enum Palvor_TalkingState {
	PALVOR_TS_PASSIVE = 0,
	PALVOR_TS_TALKING = 1,
	PALVOR_TS_WHISPERING = 2,
	PALVOR_TS_SHOUTING = 3,
	PALVOR_TS_TALKING_MUTED = 4
};

/* Feature bits of palvor_getFeatures and palvor_deactivateFeatures. */
#define PALVOR_FEATURE_NONE 0u
#define PALVOR_FEATURE_POSITIONAL 1u

/* Results of palvor_initPositionalData. */
#define PALVOR_PDEC_OK 0         /* linked to one of the offered programs */
#define PALVOR_PDEC_ERROR_TEMP 1 /* cannot link now; may be asked again later */
#define PALVOR_PDEC_ERROR_PERM 2 /* will never link */

/*
 * Key codes of palvor_onKeyEvent. Printable keys carry their ASCII code (32 to 95 and 123 to 126)
 * and the degree sign 176.
 */
enum Palvor_KeyCode {
	PALVOR_KEY_INVALID = -1,
	PALVOR_KEY_END = 1,
	PALVOR_KEY_LEFT = 2,
	PALVOR_KEY_RIGHT = 4,
	PALVOR_KEY_UP = 5,
	PALVOR_KEY_DOWN = 6,
	PALVOR_KEY_DELETE = 7,
	PALVOR_KEY_BACKSPACE = 8,
	PALVOR_KEY_TAB = 9,
	PALVOR_KEY_ENTER = 10,
	PALVOR_KEY_PAGE_UP = 11,
	PALVOR_KEY_PAGE_DOWN = 12,
	PALVOR_KEY_SHIFT = 13,
	PALVOR_KEY_CONTROL = 14,
	PALVOR_KEY_META = 15,
	PALVOR_KEY_ALT = 16,
	PALVOR_KEY_ALT_GR = 17,
	PALVOR_KEY_CAPSLOCK = 18,
	PALVOR_KEY_NUMLOCK = 19,
	PALVOR_KEY_SUPER = 20,
	PALVOR_KEY_HOME = 21,
	PALVOR_KEY_PRINT = 22,
	PALVOR_KEY_SCROLLLOCK = 23,
	PALVOR_KEY_ESCAPE = 27,
	PALVOR_KEY_SPACE = 32,
	PALVOR_KEY_DEGREE = 176,
	PALVOR_KEY_F1 = 256,
	PALVOR_KEY_F19 = 274
};

/*
 * The function table. Every function takes the calling plugin's id first and returns a
 * Palvor_ErrorCode. Any thread may call them; a call that the client cannot complete within
 * 800 ms returns PAPI_REQUEST_TIMEOUT and leaves every out-parameter unchanged. Text and arrays
 * the client hands out (const char **, palvor_userid_t ** and so on) are released with freeMemory.
 * The table the client hands over stays valid for the life of the process.
 */
#define PALVOR_API_COMMON_ENTRIES                                                                                      \
	palvor_error_t (*freeMemory)(palvor_plugin_id_t callerID, const void *pointer);                                    \
	palvor_error_t (*getActiveServerConnection)(palvor_plugin_id_t callerID, palvor_connection_t * connection);        \
	palvor_error_t (*isConnectionSynchronized)(palvor_plugin_id_t callerID, palvor_connection_t connection,            \
	                                           bool *synchronized);                                                    \
	palvor_error_t (*getLocalUserID)(palvor_plugin_id_t callerID, palvor_connection_t connection,                      \
	                                 palvor_userid_t * userID);                                                        \
	palvor_error_t (*getUserName)(palvor_plugin_id_t callerID, palvor_connection_t connection, palvor_userid_t userID, \
	                              const char **userName);                                                              \
	palvor_error_t (*getChannelName)(palvor_plugin_id_t callerID, palvor_connection_t connection,                      \
	                                 palvor_channelid_t channelID, const char **channelName);                          \
	palvor_error_t (*getAllUsers)(palvor_plugin_id_t callerID, palvor_connection_t connection,                         \
	                              palvor_userid_t * *users, size_t * userCount);                                       \
	palvor_error_t (*getAllChannels)(palvor_plugin_id_t callerID, palvor_connection_t connection,                      \
	                                 palvor_channelid_t * *channels, size_t * channelCount);                           \
	palvor_error_t (*getChannelOfUser)(palvor_plugin_id_t callerID, palvor_connection_t connection,                    \
	                                   palvor_userid_t userID, palvor_channelid_t * channelID);                        \
	palvor_error_t (*getUsersInChannel)(palvor_plugin_id_t callerID, palvor_connection_t connection,                   \
	                                    palvor_channelid_t channelID, palvor_userid_t * *userList,                     \
	                                    size_t * userCount);                                                           \
	palvor_error_t (*getLocalUserTransmissionMode)(palvor_plugin_id_t callerID,                                        \
	                                               palvor_transmission_mode_t * transmissionMode);                     \
	palvor_error_t (*isUserLocallyMuted)(palvor_plugin_id_t callerID, palvor_connection_t connection,                  \
	                                     palvor_userid_t userID, bool *muted);                                         \
	palvor_error_t (*isLocalUserMuted)(palvor_plugin_id_t callerID, bool *muted);                                      \
	palvor_error_t (*isLocalUserDeafened)(palvor_plugin_id_t callerID, bool *deafened);                                \
	palvor_error_t (*getUserHash)(palvor_plugin_id_t callerID, palvor_connection_t connection, palvor_userid_t userID, \
	                              const char **hash);                                                                  \
	palvor_error_t (*getServerHash)(palvor_plugin_id_t callerID, palvor_connection_t connection, const char **hash);   \
	palvor_error_t (*getUserComment)(palvor_plugin_id_t callerID, palvor_connection_t connection,                      \
	                                 palvor_userid_t userID, const char **comment);                                    \
	palvor_error_t (*getChannelDescription)(palvor_plugin_id_t callerID, palvor_connection_t connection,               \
	                                        palvor_channelid_t channelID, const char **description);                   \
	palvor_error_t (*requestLocalUserTransmissionMode)(palvor_plugin_id_t callerID,                                    \
	                                                   palvor_transmission_mode_t transmissionMode);                   \
	palvor_error_t (*requestUserMove)(palvor_plugin_id_t callerID, palvor_connection_t connection,                     \
	                                  palvor_userid_t userID, palvor_channelid_t channelID, const char *password);     \
	palvor_error_t (*requestMicrophoneActivationOverwrite)(palvor_plugin_id_t callerID, bool activate);                \
	palvor_error_t (*requestLocalMute)(palvor_plugin_id_t callerID, palvor_connection_t connection,                    \
	                                   palvor_userid_t userID, bool muted);                                            \
	palvor_error_t (*requestLocalUserMute)(palvor_plugin_id_t callerID, bool muted);                                   \
	palvor_error_t (*requestLocalUserDeaf)(palvor_plugin_id_t callerID, bool deafened);                                \
	palvor_error_t (*requestSetLocalUserComment)(palvor_plugin_id_t callerID, palvor_connection_t connection,          \
	                                             const char *comment);                                                 \
	palvor_error_t (*findUserByName)(palvor_plugin_id_t callerID, palvor_connection_t connection,                      \
	                                 const char *userName, palvor_userid_t *userID);                                   \
	palvor_error_t (*findChannelByName)(palvor_plugin_id_t callerID, palvor_connection_t connection,                   \
	                                    const char *channelName, palvor_channelid_t *channelID);                       \
	palvor_error_t (*getPalvorSetting_bool)(palvor_plugin_id_t callerID, palvor_settings_key_t key, bool *outValue);   \
	palvor_error_t (*getPalvorSetting_int)(palvor_plugin_id_t callerID, palvor_settings_key_t key,                     \
	                                       int64_t * outValue);                                                        \
	palvor_error_t (*getPalvorSetting_double)(palvor_plugin_id_t callerID, palvor_settings_key_t key,                  \
	                                          double *outValue);                                                       \
	palvor_error_t (*getPalvorSetting_string)(palvor_plugin_id_t callerID, palvor_settings_key_t key,                  \
	                                          const char **outValue);                                                  \
	palvor_error_t (*setPalvorSetting_bool)(palvor_plugin_id_t callerID, palvor_settings_key_t key, bool value);       \
	palvor_error_t (*setPalvorSetting_int)(palvor_plugin_id_t callerID, palvor_settings_key_t key, int64_t value);     \
	palvor_error_t (*setPalvorSetting_double)(palvor_plugin_id_t callerID, palvor_settings_key_t key, double value);   \
	palvor_error_t (*setPalvorSetting_string)(palvor_plugin_id_t callerID, palvor_settings_key_t key,                  \
	                                          const char *value);                                                      \
	palvor_error_t (*sendData)(palvor_plugin_id_t callerID, palvor_connection_t connection,                            \
	                           const palvor_userid_t *users, size_t userCount, const uint8_t *data, size_t dataLength, \
	                           const char *dataID);                                                                    \
	palvor_error_t (*log)(palvor_plugin_id_t callerID, const char *message);

/* The table of interface versions 1.0.x and 1.1.x. */
struct PluginAPIFunctionTable_v_1_0_x {
	PALVOR_API_COMMON_ENTRIES
	palvor_error_t (*playSample)(palvor_plugin_id_t callerID, const char *samplePath);
};

/* The table of interface version 1.2.x: playSample takes a volume factor (1.0 is unchanged). */
struct PluginAPIFunctionTable_v_1_2_x {
	PALVOR_API_COMMON_ENTRIES
	palvor_error_t (*playSample)(palvor_plugin_id_t callerID, const char *samplePath, float volume);
};

/* The table of the interface version this plugin is built against. */
#if PALVOR_PLUGIN_API_MAJOR == 1 && PALVOR_PLUGIN_API_MINOR < 2
typedef struct PluginAPIFunctionTable_v_1_0_x PluginAPIFunctionTable;
#else
typedef struct PluginAPIFunctionTable_v_1_2_x PluginAPIFunctionTable;
#endif

/*
 * Entry points. The first six are required. palvor_registerAPIFunctions receives the address of a
 * PluginAPIFunctionTable before palvor_init is called.
 */
PALVOR_PLUGIN_EXPORT palvor_error_t palvor_init(palvor_plugin_id_t id);
PALVOR_PLUGIN_EXPORT void palvor_shutdown(void);
PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getName(void);
PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getAPIVersion(void);
PALVOR_PLUGIN_EXPORT void palvor_registerAPIFunctions(void *apiStruct);
PALVOR_PLUGIN_EXPORT void palvor_releaseResource(const void *pointer);

/* Optional. 1.0.0 when absent; from 1.1.0 on, palvor_getPositionalDataContextPrefix is asked. */
PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getPluginFunctionsVersion(void);
PALVOR_PLUGIN_EXPORT void palvor_setPalvorInfo(palvor_version_t clientVersion, palvor_version_t apiVersion,
                                               palvor_version_t minimumExpectedAPIVersion);
PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getVersion(void);
PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getAuthor(void);
PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getDescription(void);
PALVOR_PLUGIN_EXPORT uint32_t palvor_getFeatures(void);
/* Returns the features that could not be deactivated. */
PALVOR_PLUGIN_EXPORT uint32_t palvor_deactivateFeatures(uint32_t features);

/* Positional audio: all three or none. */
PALVOR_PLUGIN_EXPORT uint8_t palvor_initPositionalData(const char **programNames, const uint64_t *programPIDs,
                                                       size_t programCount);
PALVOR_PLUGIN_EXPORT bool palvor_fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis,
                                                     float *cameraPos, float *cameraDir, float *cameraAxis,
                                                     const char **context, const char **identity);
PALVOR_PLUGIN_EXPORT void palvor_shutdownPositionalData(void);
PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getPositionalDataContextPrefix(void);

/* Events. */
PALVOR_PLUGIN_EXPORT void palvor_onServerConnected(palvor_connection_t connection);
PALVOR_PLUGIN_EXPORT void palvor_onServerDisconnected(palvor_connection_t connection);
PALVOR_PLUGIN_EXPORT void palvor_onChannelEntered(palvor_connection_t connection, palvor_userid_t userID,
                                                  palvor_channelid_t previousChannelID,
                                                  palvor_channelid_t newChannelID);
PALVOR_PLUGIN_EXPORT void palvor_onChannelExited(palvor_connection_t connection, palvor_userid_t userID,
                                                 palvor_channelid_t channelID);
PALVOR_PLUGIN_EXPORT void palvor_onUserTalkingStateChanged(palvor_connection_t connection, palvor_userid_t userID,
                                                           palvor_talking_state_t talkingState);
PALVOR_PLUGIN_EXPORT bool palvor_onReceiveData(palvor_connection_t connection, palvor_userid_t sender,
                                               const uint8_t *data, size_t dataLength, const char *dataID);
PALVOR_PLUGIN_EXPORT bool palvor_onAudioInput(short *inputPCM, uint32_t sampleCount, uint16_t channelCount,
                                              uint32_t sampleRate, bool isSpeech);
PALVOR_PLUGIN_EXPORT bool palvor_onAudioSourceFetched(float *outputPCM, uint32_t sampleCount, uint16_t channelCount,
                                                      uint32_t sampleRate, bool isSpeech, palvor_userid_t userID);
PALVOR_PLUGIN_EXPORT bool palvor_onAudioOutputAboutToPlay(float *outputPCM, uint32_t sampleCount, uint16_t channelCount,
                                                          uint32_t sampleRate);
PALVOR_PLUGIN_EXPORT void palvor_onServerSynchronized(palvor_connection_t connection);
PALVOR_PLUGIN_EXPORT void palvor_onUserAdded(palvor_connection_t connection, palvor_userid_t userID);
PALVOR_PLUGIN_EXPORT void palvor_onUserRemoved(palvor_connection_t connection, palvor_userid_t userID);
PALVOR_PLUGIN_EXPORT void palvor_onChannelAdded(palvor_connection_t connection, palvor_channelid_t channelID);
PALVOR_PLUGIN_EXPORT void palvor_onChannelRemoved(palvor_connection_t connection, palvor_channelid_t channelID);
PALVOR_PLUGIN_EXPORT void palvor_onChannelRenamed(palvor_connection_t connection, palvor_channelid_t channelID);
PALVOR_PLUGIN_EXPORT void palvor_onKeyEvent(uint32_t keyCode, bool wasPress);

/* Updates. */
PALVOR_PLUGIN_EXPORT bool palvor_hasUpdate(void);
PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getUpdateDownloadURL(void);

#if defined(__cplusplus)
}
#endif

#endif
