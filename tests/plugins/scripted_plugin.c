/*
 * A test plugin that a test outside the program drives: it calls the client's function table
 * from a thread of its own, as a plugin does, and reports what it got.
 *
 * The folder named by TEST_PLUGIN_SCRIPT_DIR holds two files. The test appends command lines to
 * "commands"; the plugin runs each once and appends "<line number> <code> <values...>" to
 * "results". Texts travel as hexadecimal UTF-8 ("-" is a null pointer, "" an empty text written
 * as "="). Plugin data the client delivers is appended as "received <connection> <sender>
 * <id> <data>". TEST_PLUGIN_NAME gives the plugin's name; TEST_PLUGIN_INIT_LOG a line it logs while
 * it starts; TEST_PLUGIN_POSITIONAL "link" makes it link to a game at once (avatar and camera at
 * (1, 2, 3) facing +z, context "ctx", identity "id-1") until the "game 0" command ends the game,
 * "error" makes it answer with a permanent error. The "place <avatar x y z> <camera x y z>" command
 * moves the avatar and the camera of the game.
 *
 * Copies of the library loaded side by side share the variables: a copy for which the folder holds
 * a folder named like the copy's file keeps its command and result files in there.
 */
#define _GNU_SOURCE

#include "plugins/api/PalvorPlugin.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

/* MAX_LINE bounds command and result lines; MAX_BYTES bounds a decoded text, including its
   terminating NUL. */
#define MAX_LINE 8192
#define MAX_BYTES 4096

/* Kept as the pointer the client passed to palvor_registerAPIFunctions, not as a copy; palvor_init
   starts no worker while it is still null. */
static const PluginAPIFunctionTable *api;
static palvor_plugin_id_t ownID;
static pthread_t worker;
/* Set only when pthread_create succeeded, so palvor_shutdown joins just a thread that exists;
   stopRequested is written and read with atomic release and acquire. */
static int running;
static int stopRequested;
/* Serialises appends to "results" from the worker, the event callbacks and palvor_init, so lines
   from different threads never mix. */
static pthread_mutex_t resultsLock = PTHREAD_MUTEX_INITIALIZER;
/* Empty while no folder is configured; then appendResult and noteEvent write nothing. */
static char folder[1024];
/* Whether the game the plugin reads is still running (the "game" command switches it). */
static int gameRunning = 1;
/* Where the game has the avatar and the camera (the "place" command moves them). */
static pthread_mutex_t placeLock = PTHREAD_MUTEX_INITIALIZER;
/* Both start at (1, 2, 3), the place a linked game reports until a "place" command changes it. */
static float avatarPlace[3] = {1.0f, 2.0f, 3.0f};
static float cameraPlace[3] = {1.0f, 2.0f, 3.0f};

static void pathIn(char *path, size_t size, const char *name) {
	snprintf(path, size, "%s/%s", folder, name);
}

/* Opens and closes the file for each line so every line is on disk before the lock is released;
   the lock covers the whole open, write and close. */
static void appendResult(const char *line) {
	char path[1100];
	FILE *file;
	if (folder[0] == '\0') {
		return; /* nobody reads the results */
	}
	pathIn(path, sizeof(path), "results");
	pthread_mutex_lock(&resultsLock);
	file = fopen(path, "a");
	if (file) {
		fputs(line, file);
		fputc('\n', file);
		fclose(file);
	}
	pthread_mutex_unlock(&resultsLock);
}

/* out must hold 2 * length + 1 bytes; for example the bytes "ab" become "6162". An empty text
   becomes "=" so that it still forms one word on a space-separated line. */
static void toHex(const unsigned char *bytes, size_t length, char *out) {
	static const char digits[] = "0123456789abcdef";
	size_t i;
	if (length == 0) {
		strcpy(out, "=");
		return;
	}
	for (i = 0; i < length; ++i) {
		out[2 * i] = digits[bytes[i] >> 4];
		out[2 * i + 1] = digits[bytes[i] & 15];
	}
	out[2 * length] = '\0';
}

/* Decodes hexadecimal text into out (NUL-terminated); returns the byte count, -1 for "-". */
static long fromHex(const char *text, unsigned char *out) {
	size_t i;
	size_t length;
	if (strcmp(text, "-") == 0) {
		return -1;
	}
	if (strcmp(text, "=") == 0) {
		out[0] = '\0';
		return 0;
	}
	/* An odd trailing digit is dropped and at most MAX_BYTES - 1 bytes are decoded so the NUL
	   fits; for example "414" yields one byte, 0x41. A pair sscanf cannot read leaves the byte at
	   0. */
	length = strlen(text) / 2;
	for (i = 0; i < length && i < MAX_BYTES - 1; ++i) {
		unsigned int byte = 0;
		sscanf(text + 2 * i, "%2x", &byte);
		out[i] = (unsigned char)byte;
	}
	out[i] = '\0';
	return (long)i;
}

/* The text the client handed out, as hex, given back with freeMemory. */
static void takeText(const char *text, char *out) {
	/* The length is taken before the text is handed back, because the client owns the memory and
	   freeMemory ends its use here. */
	toHex((const unsigned char *)text, strlen(text), out);
	api->freeMemory(ownID, text);
}

/* Writes "<count> <id> <id> ..."; ids stop being added once the line comes within 16 characters of
   MAX_LINE, but the count printed first is always the full count from the client. */
static void takeIDs(const uint32_t *ids, size_t count, char *out) {
	size_t i;
	size_t used = 0;
	out[0] = '\0';
	used += (size_t)sprintf(out, "%lu", (unsigned long)count);
	for (i = 0; i < count && used + 16 < MAX_LINE; ++i) {
		used += (size_t)sprintf(out + used, " %lu", (unsigned long)ids[i]);
	}
	api->freeMemory(ownID, ids);
}

/* Runs one command line; writes the values that follow the code into values. */
static palvor_error_t run(char *line, char *values) {
	/* At most 16 words are kept; any further words on the line are ignored. */
	char *words[16] = {0};
	int count = 0;
	char *save = NULL;
	char *word = strtok_r(line, " ", &save);
	/* Static so that a decoded argument stays alive for the whole API call; text and second are
	   separate because "send" needs two decoded arguments at once. */
	static unsigned char text[MAX_BYTES];
	static unsigned char second[MAX_BYTES];
	/* An unknown command falls through every branch and reports PAPI_FAILURE with no values. */
	palvor_error_t code = PAPI_FAILURE;
	palvor_connection_t connection = -1;
	const char *out = NULL;
	uint32_t *ids = NULL;
	size_t idCount = 0;
	bool flag = false;
	int64_t integer = 0;
	double real = 0;
	palvor_userid_t user = 0;
	palvor_channelid_t channel = 0;
	palvor_transmission_mode_t mode = -1;
	const char *command;

	/* strtok_r treats a run of spaces as one separator, so empty words never appear. */
	while (word && count < 16) {
		words[count++] = word;
		word = strtok_r(NULL, " ", &save);
	}
	values[0] = '\0';
	if (count == 0) {
		return PAPI_FAILURE;
	}
	command = words[0];
/* A missing argument reads as "0"; for example "localUser" alone asks about connection 0. INT uses
   atoi, so it covers only the int range. */
#define ARG(n) (count > (n) ? words[n] : "0")
#define INT(n) atoi(ARG(n))
	if (strcmp(command, "connection") == 0) {
		code = api->getActiveServerConnection(ownID, &connection);
		if (code == PAPI_OK) {
			sprintf(values, "%d", connection);
		}
	} else if (strcmp(command, "synchronized") == 0) {
		code = api->isConnectionSynchronized(ownID, INT(1), &flag);
		if (code == PAPI_OK) {
			sprintf(values, "%d", flag ? 1 : 0);
		}
	} else if (strcmp(command, "localUser") == 0) {
		code = api->getLocalUserID(ownID, INT(1), &user);
		if (code == PAPI_OK) {
			sprintf(values, "%u", user);
		}
	} else if (strcmp(command, "userName") == 0 || strcmp(command, "userHash") == 0 ||
	           strcmp(command, "userComment") == 0) {
		/* The fifth letter tells the three commands apart: 'N' in "userName", 'H' in "userHash",
		   anything else (the 'C' of "userComment") picks the comment. */
		if (command[4] == 'N') {
			code = api->getUserName(ownID, INT(1), (palvor_userid_t)INT(2), &out);
		} else if (command[4] == 'H') {
			code = api->getUserHash(ownID, INT(1), (palvor_userid_t)INT(2), &out);
		} else {
			code = api->getUserComment(ownID, INT(1), (palvor_userid_t)INT(2), &out);
		}
		if (code == PAPI_OK) {
			takeText(out, values);
		}
	} else if (strcmp(command, "channelName") == 0 || strcmp(command, "channelDescription") == 0) {
		/* The eighth letter is 'N' in "channelName" and 'D' in "channelDescription". */
		code = command[7] == 'N' ? api->getChannelName(ownID, INT(1), INT(2), &out)
		                         : api->getChannelDescription(ownID, INT(1), INT(2), &out);
		if (code == PAPI_OK) {
			takeText(out, values);
		}
	} else if (strcmp(command, "serverHash") == 0) {
		code = api->getServerHash(ownID, INT(1), &out);
		if (code == PAPI_OK) {
			takeText(out, values);
		}
	} else if (strcmp(command, "allUsers") == 0) {
		code = api->getAllUsers(ownID, INT(1), &ids, &idCount);
		if (code == PAPI_OK) {
			takeIDs(ids, idCount, values);
		}
	} else if (strcmp(command, "allChannels") == 0) {
		/* The channel list is received through the same ids pointer as the user lists, so takeIDs
		   can print and free either. */
		code = api->getAllChannels(ownID, INT(1), (palvor_channelid_t **)&ids, &idCount);
		if (code == PAPI_OK) {
			takeIDs(ids, idCount, values);
		}
	} else if (strcmp(command, "usersInChannel") == 0) {
		code = api->getUsersInChannel(ownID, INT(1), INT(2), &ids, &idCount);
		if (code == PAPI_OK) {
			takeIDs(ids, idCount, values);
		}
	} else if (strcmp(command, "channelOfUser") == 0) {
		code = api->getChannelOfUser(ownID, INT(1), (palvor_userid_t)INT(2), &channel);
		if (code == PAPI_OK) {
			sprintf(values, "%d", channel);
		}
	} else if (strcmp(command, "transmissionMode") == 0) {
		code = api->getLocalUserTransmissionMode(ownID, &mode);
		if (code == PAPI_OK) {
			sprintf(values, "%d", mode);
		}
	} else if (strcmp(command, "userLocallyMuted") == 0) {
		code = api->isUserLocallyMuted(ownID, INT(1), (palvor_userid_t)INT(2), &flag);
		if (code == PAPI_OK) {
			sprintf(values, "%d", flag ? 1 : 0);
		}
	} else if (strcmp(command, "selfMuted") == 0 || strcmp(command, "selfDeafened") == 0) {
		/* The fifth letter is 'M' in "selfMuted" and 'D' in "selfDeafened". */
		code = command[4] == 'M' ? api->isLocalUserMuted(ownID, &flag) : api->isLocalUserDeafened(ownID, &flag);
		if (code == PAPI_OK) {
			sprintf(values, "%d", flag ? 1 : 0);
		}
	} else if (strcmp(command, "requestMode") == 0) {
		code = api->requestLocalUserTransmissionMode(ownID, INT(1));
	} else if (strcmp(command, "move") == 0) {
		/* The fourth argument is hex; "-" passes a null pointer instead of a text. */
		long length = fromHex(ARG(4), text);
		code = api->requestUserMove(ownID, INT(1), (palvor_userid_t)INT(2), INT(3),
		                            length < 0 ? NULL : (const char *)text);
	} else if (strcmp(command, "microphone") == 0) {
		code = api->requestMicrophoneActivationOverwrite(ownID, INT(1) != 0);
	} else if (strcmp(command, "localMute") == 0) {
		code = api->requestLocalMute(ownID, INT(1), (palvor_userid_t)INT(2), INT(3) != 0);
	} else if (strcmp(command, "selfMute") == 0) {
		code = api->requestLocalUserMute(ownID, INT(1) != 0);
	} else if (strcmp(command, "selfDeaf") == 0) {
		code = api->requestLocalUserDeaf(ownID, INT(1) != 0);
	} else if (strcmp(command, "setComment") == 0) {
		long length = fromHex(ARG(2), text);
		code = api->requestSetLocalUserComment(ownID, INT(1), length < 0 ? NULL : (const char *)text);
	} else if (strcmp(command, "findUser") == 0 || strcmp(command, "findChannel") == 0) {
		long length = fromHex(ARG(2), text);
		const char *name = length < 0 ? NULL : (const char *)text;
		/* The fifth letter is 'U' in "findUser" and 'C' in "findChannel"; both share the decoded
		   name. */
		if (command[4] == 'U') {
			code = api->findUserByName(ownID, INT(1), name, &user);
			if (code == PAPI_OK) {
				sprintf(values, "%u", user);
			}
		} else {
			code = api->findChannelByName(ownID, INT(1), name, &channel);
			if (code == PAPI_OK) {
				sprintf(values, "%d", channel);
			}
		}
	} else if (strcmp(command, "getBool") == 0) {
		/* Only the code is reported; the flag read is not written to values. */
		code = api->getPalvorSetting_bool(ownID, INT(1), &flag);
	} else if (strcmp(command, "getString") == 0) {
		code = api->getPalvorSetting_string(ownID, INT(1), &out);
		if (code == PAPI_OK) {
			takeText(out, values);
		}
	} else if (strcmp(command, "getInt") == 0) {
		code = api->getPalvorSetting_int(ownID, INT(1), &integer);
		if (code == PAPI_OK) {
			sprintf(values, "%lld", (long long)integer);
		}
	} else if (strcmp(command, "getDouble") == 0) {
		code = api->getPalvorSetting_double(ownID, INT(1), &real);
		if (code == PAPI_OK) {
			sprintf(values, "%.17g", real);
		}
	} else if (strcmp(command, "setBool") == 0) {
		code = api->setPalvorSetting_bool(ownID, INT(1), INT(2) != 0);
	} else if (strcmp(command, "setString") == 0) {
		fromHex(ARG(2), text);
		code = api->setPalvorSetting_string(ownID, INT(1), (const char *)text);
	} else if (strcmp(command, "setInt") == 0) {
		/* strtoll keeps the full 64-bit range here, where INT would go through atoi. */
		code = api->setPalvorSetting_int(ownID, INT(1), strtoll(ARG(2), NULL, 10));
	} else if (strcmp(command, "setDouble") == 0) {
		code = api->setPalvorSetting_double(ownID, INT(1), strtod(ARG(2), NULL));
	} else if (strcmp(command, "send") == 0) {
		/* send <connection> <id hex> <data hex> [receiver...] */
		palvor_userid_t receivers[8];
		int receiverCount = 0;
		/* An empty or null data argument ("=" or "-") sends a null pointer with length 0. At most
		   8 receivers are taken from the words after the data, and none at all passes a null list. */
		long idLength = fromHex(ARG(2), second);
		long dataLength = fromHex(ARG(3), text);
		int i;
		for (i = 4; i < count && receiverCount < 8; ++i) {
			receivers[receiverCount++] = (palvor_userid_t)strtoul(words[i], NULL, 10);
		}
		code = api->sendData(ownID, INT(1), receiverCount ? receivers : NULL, (size_t)receiverCount,
		                     dataLength > 0 ? text : NULL, dataLength > 0 ? (size_t)dataLength : 0,
		                     idLength < 0 ? NULL : (const char *)second);
	} else if (strcmp(command, "log") == 0) {
		long length = fromHex(ARG(1), text);
		code = api->log(ownID, length < 0 ? NULL : (const char *)text);
	} else if (strcmp(command, "game") == 0) {
		/* An atomic store, because palvor_initPositionalData and palvor_fetchPositionalData read
		   the flag on other threads; 0 ends the game and any other number runs it again. */
		__atomic_store_n(&gameRunning, INT(1), __ATOMIC_RELEASE);
		code = PAPI_OK;
	} else if (strcmp(command, "place") == 0) {
		int i;
		/* palvor_fetchPositionalData copies the places under the same lock, so it never sees a
		   half-written move. Missing coordinates become 0 through ARG. */
		pthread_mutex_lock(&placeLock);
		for (i = 0; i < 3; ++i) {
			avatarPlace[i] = (float)strtod(ARG(1 + i), NULL);
			cameraPlace[i] = (float)strtod(ARG(4 + i), NULL);
		}
		pthread_mutex_unlock(&placeLock);
		code = PAPI_OK;
	} else if (strcmp(command, "play") == 0) {
		long length = fromHex(ARG(1), text);
		/* The first argument is the hex path of the sample, the second the volume, parsed as a
		   double and narrowed to float. */
		code = api->playSample(ownID, length < 0 ? NULL : (const char *)text, (float)strtod(ARG(2), NULL));
	}
#undef ARG
#undef INT
	return code;
}

static void sleepBriefly(void) {
	/* Ten milliseconds between passes over the command file. */
	struct timespec pause = {0, 10 * 1000 * 1000};
	nanosleep(&pause, NULL);
}

/* Runs every command line that was appended since the last look, until asked to stop. */
static void *runCommands(void *unused) {
	static char line[MAX_LINE];
	static char values[MAX_LINE];
	static char result[2 * MAX_LINE];
	char path[1100];
	long done = 0;
	(void)unused;
	pathIn(path, sizeof(path), "commands");
	while (!__atomic_load_n(&stopRequested, __ATOMIC_ACQUIRE)) {
		FILE *file = fopen(path, "r");
		long number = 0;
		if (file) {
			while (fgets(line, sizeof(line), file)) {
				size_t length = strlen(line);
				/* A last line without its newline is left for a later pass, when it has been
				   written completely. */
				if (length == 0 || line[length - 1] != '\n') {
					break; /* a line still being written */
				}
				line[length - 1] = '\0';
				if (++number <= done) {
					continue;
				}
				{
					const palvor_error_t code = run(line, values);
					/* A result line is "<line number> <code> <values>", for example "3 0 42" for a
					   third command that answered 42 with code 0. */
					snprintf(result, sizeof(result), "%ld %d %s", number, code, values);
					appendResult(result);
				}
				/* done advances only after the result is appended, so each line runs once even
				   across passes. */
				done = number;
			}
			fclose(file);
		}
		sleepBriefly();
	}
	return NULL;
}

PALVOR_PLUGIN_EXPORT palvor_error_t palvor_init(palvor_plugin_id_t id) {
	const char *dir = getenv("TEST_PLUGIN_SCRIPT_DIR");
	ownID = id;
	/* Without a function table or a folder the plugin starts no worker and writes no results, yet
	   still reports success. */
	if (!api || !dir) {
		return PAPI_OK;
	}
	snprintf(folder, sizeof(folder), "%s", dir);
	{
		Dl_info self;
		struct stat own;
		char copyFolder[sizeof(folder)];
		/* dladdr on the address of ownID, a variable of this library, gives the file this copy was
		   loaded from. For example, with the folder /tmp/s and the library /x/libcopy2.so,
		   /tmp/s/libcopy2.so is used if it is a directory. */
		if (dladdr(&ownID, &self) && self.dli_fname) {
			const char *file = strrchr(self.dli_fname, '/');
			const int length =
			    snprintf(copyFolder, sizeof(copyFolder), "%s/%s", dir, file ? file + 1 : self.dli_fname);
			/* A path that snprintf truncated is rejected, so folder switches only to a complete
			   path. */
			if (length > 0 && (size_t)length < sizeof(copyFolder) && stat(copyFolder, &own) == 0 &&
			    S_ISDIR(own.st_mode)) {
				memcpy(folder, copyFolder, sizeof(folder));
			}
		}
	}
	if (getenv("TEST_PLUGIN_INIT_LOG")) {
		/* On the thread that starts the plugin, before the client has its log window. */
		char line[64];
		/* The code that log returned is recorded as "init-log <code>". */
		snprintf(line, sizeof(line), "init-log %d", api->log(id, getenv("TEST_PLUGIN_INIT_LOG")));
		appendResult(line);
	}
	/* Cleared before the thread starts, so the plugin can be started again after a shutdown. */
	__atomic_store_n(&stopRequested, 0, __ATOMIC_RELEASE);
	running = pthread_create(&worker, NULL, runCommands, NULL) == 0;
	appendResult("started");
	return PAPI_OK;
}

PALVOR_PLUGIN_EXPORT void palvor_shutdown(void) {
	/* Joining before "stopped" is written means no command result can follow that line. */
	if (running) {
		__atomic_store_n(&stopRequested, 1, __ATOMIC_RELEASE);
		pthread_join(worker, NULL);
		running = 0;
	}
	appendResult("stopped");
}

PALVOR_PLUGIN_EXPORT palvor_string_t palvor_getName(void) {
	palvor_string_t name;
	const char *chosen = getenv("TEST_PLUGIN_NAME");
	/* The name is neither copied nor marked for releasing, which matches a palvor_releaseResource
	   that does nothing. */
	name.data = chosen ? chosen : "Scripted test plugin";
	name.size = -1;
	name.needsReleasing = false;
	return name;
}

PALVOR_PLUGIN_EXPORT palvor_version_t palvor_getAPIVersion(void) {
	palvor_version_t version = PALVOR_PLUGIN_API_VERSION;
	return version;
}

PALVOR_PLUGIN_EXPORT void palvor_registerAPIFunctions(void *apiStruct) {
	api = (const PluginAPIFunctionTable *)apiStruct;
}

PALVOR_PLUGIN_EXPORT void palvor_releaseResource(const void *pointer) {
	(void)pointer;
}

PALVOR_PLUGIN_EXPORT bool palvor_onReceiveData(palvor_connection_t connection, palvor_userid_t sender,
                                               const uint8_t *data, size_t dataLength, const char *dataID) {
	static char idHex[2 * MAX_BYTES + 2];
	static char dataHex[2 * MAX_BYTES + 2];
	static char line[5 * MAX_BYTES];
	/* dataID is measured with strlen, so it must not be null. Both the id and the data are cut to
	   MAX_BYTES bytes, which the hex buffers of 2 * MAX_BYTES + 2 hold. */
	const size_t idLength = strlen(dataID);
	toHex((const unsigned char *)dataID, idLength < MAX_BYTES ? idLength : MAX_BYTES, idHex);
	toHex(data, dataLength < MAX_BYTES ? dataLength : MAX_BYTES, dataHex);
	snprintf(line, sizeof(line), "received %d %u %s %s", connection, sender, idHex, dataHex);
	appendResult(line);
	return true;
}

/* Every client event, as "event <name> <arguments>", in the order the plugin got them. */
static void noteEvent(const char *name, long a, long b, long c, long d, int count) {
	char line[160];
	if (folder[0] == '\0') {
		return; /* nobody reads the results: not even the line is made */
	}
	/* count selects how many of a to d are printed; for example "entered" with count 4 gives
	   "event entered 1 5 0 3". Any count above 3 prints all four. */
	switch (count) {
	case 1:
		snprintf(line, sizeof(line), "event %s %ld", name, a);
		break;
	case 2:
		snprintf(line, sizeof(line), "event %s %ld %ld", name, a, b);
		break;
	case 3:
		snprintf(line, sizeof(line), "event %s %ld %ld %ld", name, a, b, c);
		break;
	default:
		snprintf(line, sizeof(line), "event %s %ld %ld %ld %ld", name, a, b, c, d);
		break;
	}
	appendResult(line);
}

PALVOR_PLUGIN_EXPORT void palvor_onServerConnected(palvor_connection_t connection) {
	noteEvent("connected", connection, 0, 0, 0, 1);
}

PALVOR_PLUGIN_EXPORT void palvor_onServerDisconnected(palvor_connection_t connection) {
	noteEvent("disconnected", connection, 0, 0, 0, 1);
}

PALVOR_PLUGIN_EXPORT void palvor_onServerSynchronized(palvor_connection_t connection) {
	noteEvent("synchronized", connection, 0, 0, 0, 1);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelEntered(palvor_connection_t connection, palvor_userid_t userID,
                                                  palvor_channelid_t previousChannelID,
                                                  palvor_channelid_t newChannelID) {
	/* The user id is widened to long so that it prints with %ld like the other arguments. */
	noteEvent("entered", connection, (long)userID, previousChannelID, newChannelID, 4);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelExited(palvor_connection_t connection, palvor_userid_t userID,
                                                 palvor_channelid_t channelID) {
	noteEvent("exited", connection, (long)userID, channelID, 0, 3);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserTalkingStateChanged(palvor_connection_t connection, palvor_userid_t userID,
                                                           palvor_talking_state_t talkingState) {
	noteEvent("talking", connection, (long)userID, talkingState, 0, 3);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserAdded(palvor_connection_t connection, palvor_userid_t userID) {
	noteEvent("userAdded", connection, (long)userID, 0, 0, 2);
}

PALVOR_PLUGIN_EXPORT void palvor_onUserRemoved(palvor_connection_t connection, palvor_userid_t userID) {
	noteEvent("userRemoved", connection, (long)userID, 0, 0, 2);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelAdded(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteEvent("channelAdded", connection, channelID, 0, 0, 2);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelRemoved(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteEvent("channelRemoved", connection, channelID, 0, 0, 2);
}

PALVOR_PLUGIN_EXPORT void palvor_onChannelRenamed(palvor_connection_t connection, palvor_channelid_t channelID) {
	noteEvent("channelRenamed", connection, channelID, 0, 0, 2);
}

PALVOR_PLUGIN_EXPORT void palvor_onKeyEvent(uint32_t keyCode, bool wasPress) {
	/* The press flag is written as 1 or 0. */
	noteEvent("key", (long)keyCode, wasPress ? 1 : 0, 0, 0, 2);
}

/* TEST_PLUGIN_AUDIO: "invert" negates every captured frame before it is encoded, "silence"
 * zeroes every mixed block before it is played. */
PALVOR_PLUGIN_EXPORT bool palvor_onAudioInput(short *inputPCM, uint32_t sampleCount, uint16_t channelCount,
                                              uint32_t sampleRate, bool isSpeech) {
	const char *mode = getenv("TEST_PLUGIN_AUDIO");
	uint32_t i;
	(void)sampleRate;
	(void)isSpeech;
	if (mode && strcmp(mode, "invert") == 0) {
		/* The loop covers sampleCount * channelCount interleaved samples. -32768 has no positive
		   counterpart in a short, so it becomes 32767. The function returns false whether or not
		   it inverted anything. */
		for (i = 0; i < sampleCount * channelCount; ++i) {
			inputPCM[i] = (short)(inputPCM[i] == -32768 ? 32767 : -inputPCM[i]);
		}
	}
	return false;
}

PALVOR_PLUGIN_EXPORT bool palvor_onAudioOutputAboutToPlay(float *outputPCM, uint32_t sampleCount,
                                                          uint16_t channelCount, uint32_t sampleRate) {
	const char *mode = getenv("TEST_PLUGIN_AUDIO");
	(void)sampleRate;
	if (mode && strcmp(mode, "silence") == 0) {
		/* All sampleCount * channelCount floats are zeroed and true is returned; in any other mode
		   the block is left untouched and false is returned. */
		memset(outputPCM, 0, sizeof(float) * sampleCount * channelCount);
		return true;
	}
	return false;
}

PALVOR_PLUGIN_EXPORT uint32_t palvor_getFeatures(void) {
	/* Only the positional feature is declared. */
	return PALVOR_FEATURE_POSITIONAL;
}

PALVOR_PLUGIN_EXPORT uint8_t palvor_initPositionalData(const char **programNames, const uint64_t *programPIDs,
                                                       size_t programCount) {
	const char *mode = getenv("TEST_PLUGIN_POSITIONAL");
	char line[64];
	(void)programNames;
	(void)programPIDs;
	/* Records "event offered 1" when any program was offered and "event offered 0" when none was. */
	snprintf(line, sizeof(line), "event offered %d", programCount > 0 ? 1 : 0);
	appendResult(line);
	if (mode && strcmp(mode, "error") == 0) {
		return PALVOR_PDEC_ERROR_PERM;
	}
	/* "link" succeeds only while the game runs; after "game 0", or with no mode at all, the answer
	   is a temporary error. */
	return mode && strcmp(mode, "link") == 0 && __atomic_load_n(&gameRunning, __ATOMIC_ACQUIRE) ? PALVOR_PDEC_OK
	                                                                                             : PALVOR_PDEC_ERROR_TEMP;
}

static void setVector(float *vector, float x, float y, float z) {
	vector[0] = x;
	vector[1] = y;
	vector[2] = z;
}

PALVOR_PLUGIN_EXPORT bool palvor_fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis,
                                                     float *cameraPos, float *cameraDir, float *cameraAxis,
                                                     const char **context, const char **identity) {
	/* Only the positions come from the places the "place" command sets; the directions always face
	   +z with +y as the axis. */
	pthread_mutex_lock(&placeLock);
	setVector(avatarPos, avatarPlace[0], avatarPlace[1], avatarPlace[2]);
	setVector(cameraPos, cameraPlace[0], cameraPlace[1], cameraPlace[2]);
	pthread_mutex_unlock(&placeLock);
	setVector(avatarDir, 0.0f, 0.0f, 1.0f);
	setVector(avatarAxis, 0.0f, 1.0f, 0.0f);
	setVector(cameraDir, 0.0f, 0.0f, 1.0f);
	setVector(cameraAxis, 0.0f, 1.0f, 0.0f);
	*context = "ctx";
	*identity = "id-1";
	/* The vectors are filled even after "game 0"; only the return value changes to false then. */
	return __atomic_load_n(&gameRunning, __ATOMIC_ACQUIRE) != 0;
}

PALVOR_PLUGIN_EXPORT void palvor_shutdownPositionalData(void) {
	/* Recorded as an event line so the tests can see the positional link being shut down. */
	appendResult("event positionalShutdown");
}
