// The operations behind the plugin function table. Each runs on the main thread while its caller
// waits (see PalvorAPI::serve), and checks in this order: the caller, the out-pointers, the
// connection and its synchronisation (admitConnectionCall, where a connection is named), then the operation's own
// lookups. A failing operation writes no out-parameter and allocates nothing.

#include "plugins/PluginAPI.h"

#include "core/LogDispatch.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "plugins/Plugin.h"
#include "plugins/PluginClientServices.h"
#include "plugins/PluginManager.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace API {
namespace {

// A fold over || that is true as soon as one pointer is null; called with no pointers it folds to
// false.
template < typename... Pointers > bool anyNull(const Pointers *...pointers) {
	return ((pointers == nullptr) || ...);
}

/// A setting a plugin may read and write, with the range the client's own settings pages can set:
/// a plugin may store nothing the audio code would not get from the user.
template < typename Value > struct PluginSetting {
	// Null means the key has no setting of this type, and the getters and setters then answer
	// PAPI_WRONG_SETTINGS_TYPE. A non-null value points straight into the global settings, so a
	// setter writes the live value.
	Value *value = nullptr;
	Value lowest{};
	Value highest{};

	// Both bounds are inclusive: for the bloom setting 0.75 is accepted and 0.76 refused. A NaN
	// fails both comparisons and is refused too.
	bool accepts(Value candidate) const { return candidate >= lowest && candidate <= highest; }
};

/// Key 0 is an integer (10 ms frames of voice hold), keys 1 to 6 are floats exchanged as doubles.
PluginSetting< int > integerSetting(Settings &settings, palvor_settings_key_t key) {
	// With 10 ms frames the range 20 to 250 spans 200 ms to 2.5 s of hold.
	if (key == PALVOR_SK_AUDIO_INPUT_VOICE_HOLD) {
		return {&settings.voice_hold, 20, 250};
	}
	// Every other key, including the six float keys, gets a null value, so the int accessors
	// report a wrong type for them rather than an unknown key.
	return {};
}

PluginSetting< float > floatSetting(Settings &settings, palvor_settings_key_t key) {
	// Each float key maps to its own settings field and range. The voice-hold key falls to the
	// default, so the double accessors refuse it as the wrong type.
	switch (key) {
	case PALVOR_SK_AUDIO_INPUT_VAD_SILENCE_THRESHOLD:
		return {&settings.vad_min, 0.0f, 1.0f};
	case PALVOR_SK_AUDIO_INPUT_VAD_SPEECH_THRESHOLD:
		return {&settings.vad_max, 0.0f, 1.0f};
	case PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_DISTANCE:
		return {&settings.minimum_distance, 0.0f, 1000.0f};
	case PALVOR_SK_AUDIO_OUTPUT_PA_MAXIMUM_DISTANCE:
		return {&settings.maximum_distance, 1.0f, 10000.0f};
	case PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM:
		return {&settings.bloom, 0.0f, 0.75f};
	case PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME:
		return {&settings.minimum_volume, 0.0f, 1.0f};
	default:
		return {};
	}
}

/// The loudest a sample plays: the client's own volume controls reach 200 %.
constexpr float kMaxSampleVolume = 2.0f;

// Valid only while the seven keys stay contiguous from voice hold to minimum volume. A key outside
// that span makes the callers answer PAPI_UNKNOWN_SETTINGS_KEY before they look at the type.
bool knownSettingsKey(palvor_settings_key_t key) {
	return key >= PALVOR_SK_AUDIO_INPUT_VOICE_HOLD && key <= PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME;
}

/// The most plugin data and the longest data id (in bytes) that one message may carry.
constexpr std::size_t kMaxDataLength = 1000;
// Both limits are inclusive. The id is measured with strlen, so a 100-byte id passes, a 101-byte
// one is refused, and the terminating zero never counts.
constexpr std::size_t kMaxDataIDLength = 100;
/// The first server version that relays plugin data: 1.4.0.
constexpr std::uint64_t kPluginDataServerVersion = 0x0001000400000000ULL;

/// A plugin's text argument; null counts as the empty text.
QString fromPluginText(const char *text) {
	// Invalid UTF-8 is left to QString::fromUtf8 to handle. The result is never null-checked
	// again: callers only test isEmpty or compare.
	return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// Copies the ids into one malloc block and registers it under the caller and the operation name,
// which is how freeMemory finds it later. The count written is the number of ids, not the block
// size: 3 ids give a 12-byte block and count 3, while 0 ids give a 4-byte block and count 0.
palvor_error_t PalvorAPI::handOutIDs(const std::vector< std::uint32_t > &ids, palvor_plugin_id_t callerID,
                                     const char *operationName, void **array, std::size_t *count) {
	// A block even for no ids: the plugin releases every array it gets.
	void *block = std::malloc(std::max< std::size_t >(ids.size(), 1) * sizeof(std::uint32_t));
	// On allocation failure neither out-parameter is written and nothing is registered.
	if (!block) {
		return PAPI_FAILURE;
	}
	// Skipped for an empty vector, whose data() may be null, so memcpy never sees a null source.
	if (!ids.empty()) {
		std::memcpy(block, ids.data(), ids.size() * sizeof(std::uint32_t));
	}
	// Registered before the outputs are set, so the plugin never holds a block that freeMemory
	// would not know.
	registerAllocation(block, callerID, operationName);
	*array = block;
	*count = ids.size();
	return PAPI_OK;
}

// Wraps handOutText, which allocates and registers the copy. A null result leaves out untouched
// and becomes PAPI_FAILURE.
palvor_error_t PalvorAPI::handOutTextTo(const QString &text, palvor_plugin_id_t callerID, const char *operationName,
                                        const char **out) {
	const char *block = handOutText(text, callerID, operationName);
	if (!block) {
		return PAPI_FAILURE;
	}
	*out = block;
	return PAPI_OK;
}

// Looks the pointer up in m_allocations. A pointer never handed out, or one already freed, answers
// PAPI_POINTER_NOT_REGISTERED instead of being released.
palvor_error_t PalvorAPI::freeMemory_v_1_0_x(palvor_plugin_id_t, const void *pointer) {
	// Any plugin may release any block: the caller is not compared with the block's owner.
	const auto entry = m_allocations.find(pointer);
	if (entry == m_allocations.end()) {
		return PAPI_POINTER_NOT_REGISTERED;
	}
	// The registry hands the pointer back as const, but the release needs a mutable one; the block
	// came from this code's own allocation.
	entry->release(const_cast< void * >(pointer));
	// The entry is erased right after the release, so a second free of the same pointer reports it
	// as not registered.
	m_allocations.erase(entry);
	return PAPI_OK;
}

// Takes no connection argument, so instead of admitConnectionCall it checks the caller and the
// out-pointer itself, in the same order.
palvor_error_t PalvorAPI::getActiveServerConnection_v_1_0_x(palvor_plugin_id_t callerID,
                                                            palvor_connection_t *connection) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(connection)) {
		return PAPI_FAILURE;
	}
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// A null handler is the only case reported as no active connection; otherwise the handler's
	// connection id is the answer.
	if (!handler) {
		return PAPI_NO_ACTIVE_CONNECTION;
	}
	*connection = handler->iConnectionId;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::isConnectionSynchronized_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                           bool *synchronized) {
	// The third argument is false here and true in every other connection operation below, because
	// this one must also answer for a connection that is not yet synchronised.
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, false, synchronized)) {
		return code;
	}
	*synchronized = g_globalState->sessionId != 0;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getLocalUserID_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_userid_t *userID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userID)) {
		return code;
	}
	*userID = g_globalState->sessionId;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getUserName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                              palvor_userid_t userID, const char **userName) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userName)) {
		return code;
	}
	// Looked up by session id. An unknown id fails before handOutTextTo, so nothing is allocated.
	const ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	// The name the server reported, not a local nickname.
	return handOutTextTo(user->name, callerID, "getUserName", userName);
}

palvor_error_t PalvorAPI::getChannelName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_channelid_t channelID, const char **channelName) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelName)) {
		return code;
	}
	const Channel *channel = Channel::get(channelID);
	if (!channel) {
		return PAPI_UNKNOWN_CHANNEL;
	}
	return handOutTextTo(channel->name, callerID, "getChannelName", channelName);
}

palvor_error_t PalvorAPI::getAllUsers_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                              palvor_userid_t **users, std::size_t *userCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, users, userCount)) {
		return code;
	}
	std::vector< std::uint32_t > sessions;
	// The ids appear in whatever order ClientUser::all() yields.
	for (const ClientUser *user : ClientUser::all()) {
		sessions.push_back(user->session);
	}
	// The vector holds uint32 values, which handOutIDs copies byte for byte into the array the
	// plugin receives as palvor_userid_t.
	return handOutIDs(sessions, callerID, "getAllUsers", reinterpret_cast< void ** >(users), userCount);
}

palvor_error_t PalvorAPI::getAllChannels_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_channelid_t **channels, std::size_t *channelCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channels, channelCount)) {
		return code;
	}
	std::vector< std::uint32_t > ids;
	for (const Channel *channel : Channel::all()) {
		// Each channel id is narrowed to uint32 for the shared copy routine.
		ids.push_back(static_cast< std::uint32_t >(channel->id));
	}
	return handOutIDs(ids, callerID, "getAllChannels", reinterpret_cast< void ** >(channels), channelCount);
}

palvor_error_t PalvorAPI::getChannelOfUser_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                   palvor_userid_t userID, palvor_channelid_t *channelID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelID)) {
		return code;
	}
	const ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	// A known user without a channel gives a generic failure, not PAPI_UNKNOWN_CHANNEL.
	const Channel *channel = user->channel.get();
	if (!channel) {
		return PAPI_FAILURE;
	}
	*channelID = channel->id;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getUsersInChannel_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                    palvor_channelid_t channelID, palvor_userid_t **userList,
                                                    std::size_t *userCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userList, userCount)) {
		return code;
	}
	const Channel *channel = Channel::get(channelID);
	if (!channel) {
		return PAPI_UNKNOWN_CHANNEL;
	}
	// Only the users directly in the channel, in its list order.
	std::vector< std::uint32_t > sessions;
	// Iterates the channel's own user list, so users in subchannels are not included.
	for (const User *user : channel->users) {
		sessions.push_back(user->session);
	}
	return handOutIDs(sessions, callerID, "getUsersInChannel", reinterpret_cast< void ** >(userList), userCount);
}

// Reads local settings only, so no connection is needed.
palvor_error_t PalvorAPI::getLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
                                                               palvor_transmission_mode_t *transmissionMode) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(transmissionMode)) {
		return PAPI_FAILURE;
	}
	// The three cases cover the three transmit modes; each writes its matching API constant.
	switch (g_globalState->settings.transmit_mode) {
	case Settings::AudioTransmit::Continuous:
		*transmissionMode = PALVOR_TM_CONTINUOUS;
		return PAPI_OK;
	case Settings::AudioTransmit::VAD:
		*transmissionMode = PALVOR_TM_VOICE_ACTIVATION;
		return PAPI_OK;
	case Settings::AudioTransmit::PushToTalk:
		*transmissionMode = PALVOR_TM_PUSH_TO_TALK;
		return PAPI_OK;
	}
	// Reached only for a stored mode that matches none of the cases, and then the out-parameter
	// stays unwritten.
	return PAPI_FAILURE;
}

palvor_error_t PalvorAPI::isUserLocallyMuted_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                     palvor_userid_t userID, bool *muted) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, muted)) {
		return code;
	}
	const ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	*muted = user->localMute.load();
	return PAPI_OK;
}

palvor_error_t PalvorAPI::isLocalUserMuted_v_1_0_x(palvor_plugin_id_t callerID, bool *muted) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(muted)) {
		return PAPI_FAILURE;
	}
	*muted = g_globalState->settings.mute;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::isLocalUserDeafened_v_1_0_x(palvor_plugin_id_t callerID, bool *deafened) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(deafened)) {
		return PAPI_FAILURE;
	}
	*deafened = g_globalState->settings.deaf;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getUserHash_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                              palvor_userid_t userID, const char **hash) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, hash)) {
		return code;
	}
	const ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	return handOutTextTo(user->hash, callerID, "getUserHash", hash);
}

palvor_error_t PalvorAPI::getServerHash_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                const char **hash) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, hash)) {
		return code;
	}
	// The server digest is turned into lowercase hex and read as Latin-1, which is exact because
	// hex digits are ASCII.
	const QString digest = QString::fromLatin1(g_globalState->serverHandler->qbaServerDigest.toHex());
	return handOutTextTo(digest, callerID, "getServerHash", hash);
}

palvor_error_t PalvorAPI::requestLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
                                                                   palvor_transmission_mode_t transmissionMode) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	// The check relies on the three modes being contiguous from continuous to push-to-talk. Any
	// other value is refused before the services are touched.
	if (transmissionMode < PALVOR_TM_CONTINUOUS || transmissionMode > PALVOR_TM_PUSH_TO_TALK) {
		return PAPI_UNKNOWN_TRANSMISSION_MODE;
	}
	const std::shared_ptr< PluginClientServices > services = pluginServices();
	// Changing the mode needs the main window; without services or a window the call is an
	// internal failure and nothing changes.
	if (!services || !services->hasMainWindow()) {
		return PAPI_INTERNAL_FAILURE;
	}
	services->setTransmissionMode(transmissionMode);
	return PAPI_OK;
}

namespace {

/// The text itself, or the text the local cache holds for its hash when only the hash arrived
/// (stored into text for the next reader); false when neither gives a text.
bool fillFromBlobCache(QString &text, const QByteArray &hash) {
	// Consults the database only when the text is empty and a hash is known. Three examples: text
	// "hi" returns true unchanged. Empty text with an empty hash returns true, and the empty text
	// is handed out. Empty text with a hash the cache has no entry for returns false. Without a
	// database it returns true with the empty text.
	if (text.isEmpty() && !hash.isEmpty() && g_globalState->database) {
		text = QString::fromUtf8(g_globalState->database->blob(hash));
		return !text.isEmpty();
	}
	return true;
}

} // namespace

palvor_error_t PalvorAPI::getUserComment_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_userid_t userID, const char **comment) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, comment)) {
		return code;
	}
	ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	// A text found in the cache is written into the user's comment, so later calls skip the
	// database.
	if (!fillFromBlobCache(user->comment, user->commentHash)) {
		return PAPI_BLOB_NOT_SYNCHRONIZED;
	}
	return handOutTextTo(user->comment, callerID, "getUserComment", comment);
}

palvor_error_t PalvorAPI::getChannelDescription_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                        palvor_channelid_t channelID, const char **description) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, description)) {
		return code;
	}
	Channel *channel = Channel::get(channelID);
	if (!channel) {
		return PAPI_UNKNOWN_CHANNEL;
	}
	if (!fillFromBlobCache(channel->description, channel->descriptionHash)) {
		return PAPI_BLOB_NOT_SYNCHRONIZED;
	}
	return handOutTextTo(channel->description, callerID, "getChannelDescription", description);
}

palvor_error_t PalvorAPI::requestUserMove_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                  palvor_userid_t userID, palvor_channelid_t channelID,
                                                  const char *password) {
	// No out-pointer is passed: this operation only sends a request.
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	const ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	const Channel *channel = Channel::get(channelID);
	if (!channel) {
		return PAPI_UNKNOWN_CHANNEL;
	}
	// A user already in the target channel causes no request, yet the call still reports PAPI_OK.
	if (user->channel.get() != channel) {
		QStringList tokens;
		// A null password adds no token; a non-null one, even an empty one, is sent as one token.
		if (password) {
			tokens << QString::fromUtf8(password);
		}
		g_globalState->serverHandler->joinChannel(user->session, static_cast< unsigned int >(channel->id), tokens);
	}
	// The request left (or was not needed); the server decides whether the user moves.
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestMicrophoneActivationOverwrite_v_1_0_x(palvor_plugin_id_t callerID, bool activate) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	// The override is stored under the caller's id; no connection is checked, because it concerns
	// the local microphone only.
	setMicrophoneOverride(callerID, activate);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestLocalMute_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                   palvor_userid_t userID, bool muted) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	// The local user is refused before the lookup, so its own id yields PAPI_INVALID_MUTE_TARGET
	// rather than the user.
	if (userID == g_globalState->sessionId) {
		return PAPI_INVALID_MUTE_TARGET;
	}
	ClientUser *user = ClientUser::get(userID);
	if (!user) {
		return PAPI_UNKNOWN_USER;
	}
	// Signals only a change; neither stored locally nor sent to the server.
	user->setLocalMute(muted);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestLocalUserMute_v_1_0_x(palvor_plugin_id_t callerID, bool muted) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	const std::shared_ptr< PluginClientServices > services = pluginServices();
	if (!services || !services->hasMainWindow()) {
		return PAPI_INTERNAL_FAILURE;
	}
	services->setAudioMute(muted);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestLocalUserDeaf_v_1_0_x(palvor_plugin_id_t callerID, bool deafened) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	const std::shared_ptr< PluginClientServices > services = pluginServices();
	if (!services || !services->hasMainWindow()) {
		return PAPI_INTERNAL_FAILURE;
	}
	services->setAudioDeaf(deafened);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestSetLocalUserComment_v_1_0_x(palvor_plugin_id_t callerID,
                                                             palvor_connection_t connection, const char *comment) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	// The local user is found through the session id; no entry for it gives PAPI_UNKNOWN_USER.
	ClientUser *self = ClientUser::get(g_globalState->sessionId);
	if (!self) {
		return PAPI_UNKNOWN_USER;
	}
	const std::shared_ptr< PluginClientServices > services = pluginServices();
	// Missing services and a refused setComment both become PAPI_INTERNAL_FAILURE. A null comment
	// arrives as the empty text.
	if (!services || !services->setComment(*self, fromPluginText(comment))) {
		return PAPI_INTERNAL_FAILURE;
	}
	return PAPI_OK;
}

palvor_error_t PalvorAPI::findUserByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 const char *userName, palvor_userid_t *userID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userID)) {
		return code;
	}
	// Exact and case-sensitive; the empty name (also a null one) names nobody.
	const QString name = fromPluginText(userName);
	// The first match in ClientUser::all() order wins if two users share a name.
	for (const ClientUser *user : ClientUser::all()) {
		// Because the emptiness test sits inside the loop, an empty name scans every user and ends
		// as PAPI_UNKNOWN_USER.
		if (!name.isEmpty() && user->name == name) {
			*userID = user->session;
			return PAPI_OK;
		}
	}
	return PAPI_UNKNOWN_USER;
}

palvor_error_t PalvorAPI::findChannelByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                    const char *channelName, palvor_channelid_t *channelID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelID)) {
		return code;
	}
	// Unlike the user search, an empty or null name is not excluded here: it matches a channel
	// whose name is empty.
	const QString name = fromPluginText(channelName);
	for (const Channel *channel : Channel::all()) {
		// The first match in Channel::all() order wins.
		if (channel->name == name) {
			*channelID = channel->id;
			return PAPI_OK;
		}
	}
	return PAPI_UNKNOWN_CHANNEL;
}

// The caller and the pointer are checked, but the out-value is never written on any path.
palvor_error_t PalvorAPI::getPalvorSetting_bool_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                        bool *outValue) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(outValue)) {
		return PAPI_FAILURE;
	}
	// No key holds a boolean.
	return knownSettingsKey(key) ? PAPI_WRONG_SETTINGS_TYPE : PAPI_UNKNOWN_SETTINGS_KEY;
}

palvor_error_t PalvorAPI::getPalvorSetting_int_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                       std::int64_t *outValue) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(outValue)) {
		return PAPI_FAILURE;
	}
	// The key's range is checked before its type, so an out-of-range key is unknown, not wrongly
	// typed.
	if (!knownSettingsKey(key)) {
		return PAPI_UNKNOWN_SETTINGS_KEY;
	}
	// Only voice hold yields a value here; the six float keys end as PAPI_WRONG_SETTINGS_TYPE.
	const PluginSetting< int > setting = integerSetting(g_globalState->settings, key);
	if (!setting.value) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	*outValue = *setting.value;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getPalvorSetting_double_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                          double *outValue) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(outValue)) {
		return PAPI_FAILURE;
	}
	if (!knownSettingsKey(key)) {
		return PAPI_UNKNOWN_SETTINGS_KEY;
	}
	const PluginSetting< float > setting = floatSetting(g_globalState->settings, key);
	if (!setting.value) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	*outValue = static_cast< double >(*setting.value);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getPalvorSetting_string_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                          const char **outValue) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(outValue)) {
		return PAPI_FAILURE;
	}
	// No key holds a text.
	return knownSettingsKey(key) ? PAPI_WRONG_SETTINGS_TYPE : PAPI_UNKNOWN_SETTINGS_KEY;
}

// The value is ignored: with no boolean key, every call fails after the caller check.
palvor_error_t PalvorAPI::setPalvorSetting_bool_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key, bool) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return knownSettingsKey(key) ? PAPI_WRONG_SETTINGS_TYPE : PAPI_UNKNOWN_SETTINGS_KEY;
}

palvor_error_t PalvorAPI::setPalvorSetting_int_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                       std::int64_t value) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (!knownSettingsKey(key)) {
		return PAPI_UNKNOWN_SETTINGS_KEY;
	}
	const PluginSetting< int > setting = integerSetting(g_globalState->settings, key);
	if (!setting.value) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	// Compared at 64 bits, so that no value wraps into the range.
	if (value < setting.lowest || value > setting.highest) {
		return PAPI_FAILURE;
	}
	*setting.value = static_cast< int >(value);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::setPalvorSetting_double_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                          double value) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (!knownSettingsKey(key)) {
		return PAPI_UNKNOWN_SETTINGS_KEY;
	}
	const PluginSetting< float > setting = floatSetting(g_globalState->settings, key);
	if (!setting.value) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	// The audio threads compute with these values: one that is not finite, or outside what the
	// settings pages allow, is refused.
	const float narrowed = static_cast< float >(value);
	// Both the double and its float form must be finite, and the float must lie in the setting's
	// range. For example, 0.8 for bloom is refused, while 1000 for minimum distance is accepted.
	if (!std::isfinite(value) || !std::isfinite(narrowed) || !setting.accepts(narrowed)) {
		return PAPI_FAILURE;
	}
	*setting.value = narrowed;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::setPalvorSetting_string_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
                                                          const char *) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return knownSettingsKey(key) ? PAPI_WRONG_SETTINGS_TYPE : PAPI_UNKNOWN_SETTINGS_KEY;
}

palvor_error_t PalvorAPI::sendData_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                           const palvor_userid_t *users, std::size_t userCount,
                                           const std::uint8_t *data, std::size_t dataLength, const char *dataID) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	// The receivers may be null only without receivers, the data only without bytes.
	if ((!users && userCount > 0) || (!data && dataLength > 0)) {
		return PAPI_FAILURE;
	}
	// checkConnection is used rather than admitConnectionCall, because the pointers were checked
	// just above.
	if (const palvor_error_t code = checkConnection(connection, true)) {
		return code;
	}
	// Exactly 1000 bytes still pass; 1001 give PAPI_DATA_TOO_BIG.
	if (dataLength > kMaxDataLength) {
		return PAPI_DATA_TOO_BIG;
	}
	const std::size_t idLength = dataID ? std::strlen(dataID) : 0;
	if (idLength > kMaxDataIDLength) {
		return PAPI_DATA_ID_TOO_LONG;
	}

	PalvorProto::PluginDataTransmission message;
	message.set_sendersession(g_globalState->sessionId);
	// Receivers are not deduplicated. The first unknown one ends the call with nothing sent, even
	// if the receivers before it were valid.
	for (std::size_t i = 0; i < userCount; ++i) {
		if (!ClientUser::get(users[i])) {
			return PAPI_UNKNOWN_USER;
		}
		message.add_receiversessions(users[i]);
	}
	// Empty data and an empty id become empty strings, so no string is ever built from a null
	// pointer.
	message.set_data(dataLength > 0 ? std::string(reinterpret_cast< const char * >(data), dataLength) : std::string());
	message.set_dataid(idLength > 0 ? std::string(dataID, idLength) : std::string());

	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// The server's version is compared as one integer with the 1.4.0 threshold. An older server
	// gets nothing, and the message already built is dropped.
	if (handler->serverVersion.load() < kPluginDataServerVersion) {
		return PAPI_UNSUPPORTED_BY_SERVER;
	}
	// Sent as a TCP message of the plugin-data type.
	handler->sendMessage(message, Palvor::Protocol::TCPMessageType::PluginDataTransmission);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::log_v_1_0_x(palvor_plugin_id_t callerID, const char *message) {
	// The caller check of this operation: the plugin need not be loaded, but must exist.
	PluginManager *manager = g_globalState ? g_globalState->pluginManager : nullptr;
	const std::shared_ptr< Plugin > plugin = manager ? manager->getPlugin(callerID) : nullptr;
	if (!plugin) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	// Only the bold name prefix is markup: the name and the message show as plain text.
	const QString line =
	    QStringLiteral("<b>%1:</b> %2").arg(plugin->getName().toHtmlEscaped(), fromPluginText(message).toHtmlEscaped());
	LogDispatch::logOrDefer(LogDispatch::PluginMessage, line, QString(), QString());
	return PAPI_OK;
}

palvor_error_t PalvorAPI::playSample_v_1_0_x(palvor_plugin_id_t callerID, const char *samplePath) {
	// The older entry has no volume argument and plays at volume 1.0 through the newer one.
	return playSample_v_1_2_x(callerID, samplePath, 1.0f);
}

palvor_error_t PalvorAPI::playSample_v_1_2_x(palvor_plugin_id_t callerID, const char *samplePath, float volume) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	const std::shared_ptr< PluginClientServices > services = pluginServices();
	// Without services no sample can play, and that is reported as audio not available.
	if (!services) {
		return PAPI_AUDIO_NOT_AVAILABLE;
	}
	// The mixer computes with the volume: one that is not finite plays silently, a loud one no
	// louder than the client's own cue volume can be set.
	const float playedVolume = std::isfinite(volume) ? std::min(std::max(volume, 0.0f), kMaxSampleVolume) : 0.0f;
	switch (services->playSample(fromPluginText(samplePath), playedVolume)) {
	case PluginClientServices::SampleResult::Playing:
		return PAPI_OK;
	case PluginClientServices::SampleResult::AudioNotAvailable:
		return PAPI_AUDIO_NOT_AVAILABLE;
	case PluginClientServices::SampleResult::NotPlayable:
		break;
	}
	// NotPlayable breaks here, and any result outside the three cases lands here as well.
	return PAPI_SAMPLE_NOT_PLAYABLE;
}

} // namespace API
