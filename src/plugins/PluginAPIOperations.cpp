// The operations behind the plugin function table. Each runs on the main thread while its caller
// waits (see PalvorAPI::serve), and checks in this order: the caller, the out-pointers, the
// connection and its synchronisation (admitConnectionCall, where a connection is named), then the operation's own
// lookups. A failing operation writes no out-parameter and allocates nothing.

#include "plugins/PluginAPI.h"

#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace API {
namespace {

template < typename... Pointers > bool anyNull(const Pointers *...pointers) {
	return ((pointers == nullptr) || ...);
}

/// The settings a plugin may read and write, by key: key 0 is an integer, keys 1 to 6 are floats
/// exchanged as doubles.
int *integerSetting(Settings &settings, palvor_settings_key_t key) {
	return key == PALVOR_SK_AUDIO_INPUT_VOICE_HOLD ? &settings.voice_hold : nullptr;
}

float *floatSetting(Settings &settings, palvor_settings_key_t key) {
	switch (key) {
	case PALVOR_SK_AUDIO_INPUT_VAD_SILENCE_THRESHOLD:
		return &settings.vad_min;
	case PALVOR_SK_AUDIO_INPUT_VAD_SPEECH_THRESHOLD:
		return &settings.vad_max;
	case PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_DISTANCE:
		return &settings.minimum_distance;
	case PALVOR_SK_AUDIO_OUTPUT_PA_MAXIMUM_DISTANCE:
		return &settings.maximum_distance;
	case PALVOR_SK_AUDIO_OUTPUT_PA_BLOOM:
		return &settings.bloom;
	case PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME:
		return &settings.minimum_volume;
	default:
		return nullptr;
	}
}

bool knownSettingsKey(palvor_settings_key_t key) {
	return key >= PALVOR_SK_AUDIO_INPUT_VOICE_HOLD && key <= PALVOR_SK_AUDIO_OUTPUT_PA_MINIMUM_VOLUME;
}

/// What an operation answers that this client does not carry out yet.
palvor_error_t unavailableOperation() {
	return PAPI_FAILURE;
}

} // namespace

palvor_error_t PalvorAPI::freeMemory_v_1_0_x(palvor_plugin_id_t, const void *pointer) {
	// Any plugin may release any block: the caller is not compared with the block's owner.
	const auto entry = m_allocations.find(pointer);
	if (entry == m_allocations.end()) {
		return PAPI_POINTER_NOT_REGISTERED;
	}
	entry->release(const_cast< void * >(pointer));
	m_allocations.erase(entry);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::getActiveServerConnection_v_1_0_x(palvor_plugin_id_t callerID,
                                                            palvor_connection_t *connection) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(connection)) {
		return PAPI_FAILURE;
	}
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!handler) {
		return PAPI_NO_ACTIVE_CONNECTION;
	}
	*connection = handler->iConnectionId;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::isConnectionSynchronized_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                           bool *synchronized) {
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
                                              palvor_userid_t, const char **userName) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userName)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getChannelName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_channelid_t, const char **channelName) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelName)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getAllUsers_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                              palvor_userid_t **users, std::size_t *userCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, users, userCount)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getAllChannels_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_channelid_t **channels, std::size_t *channelCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channels, channelCount)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getChannelOfUser_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                   palvor_userid_t, palvor_channelid_t *channelID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelID)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getUsersInChannel_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                    palvor_channelid_t, palvor_userid_t **userList,
                                                    std::size_t *userCount) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userList, userCount)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
                                                               palvor_transmission_mode_t *transmissionMode) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	if (anyNull(transmissionMode)) {
		return PAPI_FAILURE;
	}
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
	return PAPI_FAILURE;
}

palvor_error_t PalvorAPI::isUserLocallyMuted_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                     palvor_userid_t, bool *muted) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, muted)) {
		return code;
	}
	return unavailableOperation();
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
                                              palvor_userid_t, const char **hash) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, hash)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getServerHash_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                const char **hash) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, hash)) {
		return code;
	}
	const QString digest = QString::fromLatin1(g_globalState->serverHandler->qbaServerDigest.toHex());
	const char *text = handOutText(digest, callerID, "getServerHash");
	if (!text) {
		return PAPI_FAILURE;
	}
	*hash = text;
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
                                                                   palvor_transmission_mode_t) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getUserComment_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 palvor_userid_t, const char **comment) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, comment)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::getChannelDescription_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                        palvor_channelid_t, const char **description) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, description)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::requestUserMove_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                  palvor_userid_t, palvor_channelid_t, const char *) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::requestMicrophoneActivationOverwrite_v_1_0_x(palvor_plugin_id_t callerID, bool activate) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	microphoneOverrideFlag().exchange(activate);
	return PAPI_OK;
}

palvor_error_t PalvorAPI::requestLocalMute_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                   palvor_userid_t, bool) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::requestLocalUserMute_v_1_0_x(palvor_plugin_id_t callerID, bool) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::requestLocalUserDeaf_v_1_0_x(palvor_plugin_id_t callerID, bool) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::requestSetLocalUserComment_v_1_0_x(palvor_plugin_id_t callerID,
                                                             palvor_connection_t connection, const char *) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::findUserByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                 const char *, palvor_userid_t *userID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, userID)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::findChannelByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
                                                    const char *, palvor_channelid_t *channelID) {
	if (const palvor_error_t code = admitConnectionCall(callerID, connection, true, channelID)) {
		return code;
	}
	return unavailableOperation();
}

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
	if (!knownSettingsKey(key)) {
		return PAPI_UNKNOWN_SETTINGS_KEY;
	}
	const int *setting = integerSetting(g_globalState->settings, key);
	if (!setting) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	*outValue = *setting;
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
	const float *setting = floatSetting(g_globalState->settings, key);
	if (!setting) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	*outValue = static_cast< double >(*setting);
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
	int *setting = integerSetting(g_globalState->settings, key);
	if (!setting) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	// The setting is 32 bits wide: a larger value is brought to the nearest one it can hold.
	const std::int64_t lowest = std::numeric_limits< int >::min();
	const std::int64_t highest = std::numeric_limits< int >::max();
	*setting = static_cast< int >(std::min(std::max(value, lowest), highest));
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
	float *setting = floatSetting(g_globalState->settings, key);
	if (!setting) {
		return PAPI_WRONG_SETTINGS_TYPE;
	}
	// The audio threads compute with these values: one that is not finite as a float is refused.
	const float narrowed = static_cast< float >(value);
	if (!std::isfinite(narrowed)) {
		return PAPI_FAILURE;
	}
	*setting = narrowed;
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
                                           const std::uint8_t *data, std::size_t dataLength, const char *) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	// The receivers may be null only without receivers, the data only without bytes.
	if ((!users && userCount > 0) || (!data && dataLength > 0)) {
		return PAPI_FAILURE;
	}
	if (const palvor_error_t code = checkConnection(connection, true)) {
		return code;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::log_v_1_0_x(palvor_plugin_id_t callerID, const char *) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return unavailableOperation();
}

palvor_error_t PalvorAPI::playSample_v_1_0_x(palvor_plugin_id_t callerID, const char *samplePath) {
	return playSample_v_1_2_x(callerID, samplePath, 1.0f);
}

palvor_error_t PalvorAPI::playSample_v_1_2_x(palvor_plugin_id_t callerID, const char *, float) {
	if (!callerKnown(callerID)) {
		return PAPI_INVALID_PLUGIN_ID;
	}
	return unavailableOperation();
}

} // namespace API
