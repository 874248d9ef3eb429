/*
 * What a test plugin records of the calls it gets, and the behaviour the tests choose for it.
 * Each test plugin exports testPlugin_record(); the tests find it with dlsym on the same library
 * the client loads, set the behaviour before the client asks and read the record afterwards.
 */
#ifndef DRENOT_TESTS_PLUGINS_TESTPLUGINRECORD_H_
#define DRENOT_TESTS_PLUGINS_TESTPLUGINRECORD_H_

#include "plugins/api/PalvorPlugin.h"

#if defined(__cplusplus)
extern "C" {
#endif

#define TEST_PLUGIN_MAX_RELEASED 64
#define TEST_PLUGIN_TABLE_ENTRIES 38

/* A string result the tests put in place of the plugin's own. */
typedef struct TestPluginString {
	bool set;
	palvor_string_t value;
} TestPluginString;

typedef struct TestPluginRecord {
	/* Names of the entry points called, in order, each followed by ';'. */
	char calls[8192];
	palvor_plugin_id_t id;
	palvor_version_t clientVersion;
	palvor_version_t apiVersion;
	palvor_version_t minimumAPIVersion;
	const void *table;
	int releasedCount;
	const void *released[TEST_PLUGIN_MAX_RELEASED];
	/* The arguments of the last event, converted to 64 bits. */
	int64_t eventArguments[6];

	/* Behaviour. */
	palvor_error_t initResult;
	bool setAPIVersion;
	palvor_version_t apiVersionResult;
	bool setFunctionsVersion;
	palvor_version_t functionsVersionResult;
	bool setVersion;
	palvor_version_t versionResult;
	TestPluginString name;
	TestPluginString author;
	TestPluginString description;
	TestPluginString contextPrefix;
	TestPluginString updateURL;
	uint8_t positionalInitResult;
	/* fetchPositionalData hands out these two (null is allowed). */
	const char *context;
	const char *identity;

	/* Calls the plugin makes through the table. */
	palvor_error_t initCallResult; /* getPalvorSetting_int of key 0, made inside palvor_init */
	int64_t initCallValue;
	palvor_error_t tableResults[TEST_PLUGIN_TABLE_ENTRIES];
	int64_t tableValues[TEST_PLUGIN_TABLE_ENTRIES];
	palvor_error_t threadResult;
	int64_t threadValue;
	long threadMilliseconds;
	/* fetchPositionalData delivers a player position that is not a number. */
	bool positionalNotFinite;
} TestPluginRecord;

typedef TestPluginRecord *(*TestPluginRecordFunction)(void);
typedef void (*TestPluginResetFunction)(void);
/* Starts a thread of the plugin that calls getPalvorSetting_int(key) into threadValue, which
 * holds initialValue until the call writes it. */
typedef void (*TestPluginStartThreadCallFunction)(palvor_settings_key_t key, int64_t initialValue);
typedef bool (*TestPluginThreadDoneFunction)(void);
typedef void (*TestPluginJoinThreadFunction)(void);
/* Calls each of the 38 functions of the table once; results in tableResults. */
typedef void (*TestPluginCallEveryFunction)(void);

#if defined(__cplusplus)
}
#endif

#endif
