// The settings document: Settings::toJson and Settings::fromJson.

#include "settings/Settings.h"

#include "platform/CredentialStore.h"
#include "settings/SettingsEntryRead.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStructuredEntries.h"
#include "settings/SettingsValue.h"

#include <QtCore/QtDebug>

#include <nlohmann/json.hpp>

#include <variant>
#include <vector>

namespace {

using json = nlohmann::json;

/// Where the proxy password is kept instead of the settings file.
const QString proxyPasswordEntry = QStringLiteral("proxy_password");

using MemberPointer = std::variant<
    bool Settings::*, qint32 Settings::*, quint32 Settings::*, quint16 Settings::*, quint8 Settings::*,
    quint64 Settings::*, float Settings::*, QString Settings::*, QByteArray Settings::*, QPoint Settings::*,
    QList< QVariant > Settings::*, Settings::AudioTransmit Settings::*, Settings::VadMode Settings::*,
    Settings::NoiseCancelMode Settings::*, EchoCancelMode Settings::*, Settings::IdleAction Settings::*,
    Settings::ProxyType Settings::*, Settings::ChannelExpansionMode Settings::*, Settings::ChannelDragMode Settings::*,
    Settings::AlwaysOnTop Settings::*, Settings::QuitBehavior Settings::*, Settings::WindowLayout Settings::*,
    Settings::ServerFilterMode Settings::*, Settings::RecordingMode Settings::*,
    Search::SearchActions::UserAction Settings::*, Search::SearchActions::ChannelAction Settings::* >;

/// One plain key of the document: its group, its name and the field it holds.
struct PlainKey {
	// Name of the top-level object that holds the key, such as "audio". entryName also accepts a
	// null group, but every entry in plainKeys names one.
	const char *group;
	// The key is written under its name() and read under the first of its ids() that is present.
	// This lets one key be matched by more than one spelling.
	SettingsKey key;
	// A pointer to the Settings field. Each std::visit over it turns into a lambda call typed for
	// that field, so encode, decode and the default comparison pick the overload for bool,
	// QString, an enumeration and so on. A field of a type missing from MemberPointer cannot be
	// listed here.
	MemberPointer member;
	/// Read from older files but never written (the value lives in the credential store).
	bool readOnly = false;
};

/// Every plain key, in the order the document is read and written.
const std::vector< PlainKey > &plainKeys() {
	// clang-format off
	static const std::vector< PlainKey > keys = {
		{ "misc", { "database_location" }, &Settings::database_location },
		{ "misc", { "image_directory" }, &Settings::image_directory },
		{ "misc", { "audio_wizard_has_been_shown" }, &Settings::audio_wizard_has_been_shown },
		{ "misc", { "viewed_server_ping_consent_message" }, &Settings::viewed_server_ping_consent_message },
		{ "misc", { "crash_report_email_address" }, &Settings::crash_report_email_address },

		{ "audio", { "unmute_on_undeaf" }, &Settings::unmute_on_undeaf },
		{ "audio", { "mute" }, &Settings::mute },
		{ "audio", { "deaf" }, &Settings::deaf },
		{ "audio", { "transmit_mode" }, &Settings::transmit_mode },
		{ "audio", { "double_push_delay" }, &Settings::double_push_delay },
		{ "audio", { "ptt_hold" }, &Settings::ptt_hold },
		{ "audio", { "transmit_cue_when_ptt" }, &Settings::transmit_cue_when_ptt },
		{ "audio", { "transmit_cue_when_vad" }, &Settings::transmit_cue_when_vad },
		{ "audio", { "transmit_cue_start" }, &Settings::transmit_cue_start },
		{ "audio", { "transmit_cue_stop" }, &Settings::transmit_cue_stop },
		{ "audio", { "play_mute_cue" }, &Settings::play_mute_cue },
		{ "audio", { "mute_cue" }, &Settings::mute_cue },
		{ "audio", { "mute_cue_popup_shown" }, &Settings::mute_cue_popup_shown },
		{ "audio", { "audio_quality" }, &Settings::audio_quality },
		{ "audio", { "loudness" }, &Settings::loudness },
		{ "audio", { "volume" }, &Settings::volume },
		{ "audio", { "external_applications_volume" }, &Settings::external_applications_volume },
		{ "audio", { "attenuate_external_applications" }, &Settings::attenuate_external_applications },
		{ "audio", { "attenuate_external_applications_on_talk" }, &Settings::attenuate_external_applications_on_talk },
		{ "audio", { "attenuate_users_on_priority_speaker" }, &Settings::attenuate_users_on_priority_speaker },
		{ "audio", { "attenuate_only_same_output" }, &Settings::attenuate_only_same_output },
		{ "audio", { "attenuate_loopback" }, &Settings::attenuate_loopback },
		{ "audio", { "vad_mode" }, &Settings::vad_mode },
		{ "audio", { "vad_min" }, &Settings::vad_min },
		{ "audio", { "vad_max" }, &Settings::vad_max },
		{ "audio", { "noise_cancel_mode" }, &Settings::noise_cancel_mode },
		{ "audio", { "speex_noise_cancel_strength" }, &Settings::speex_noise_cancel_strength },
		{ "audio", { "input_channel_mask" }, &Settings::input_channel_mask },
		{ "audio", { "allow_low_delay_mode" }, &Settings::allow_low_delay_mode },
		{ "audio", { "voice_hold" }, &Settings::voice_hold },
		{ "audio", { "output_delay" }, &Settings::output_delay },
		{ "audio", { "echo_cancel_mode" }, &Settings::echo_cancel_mode },
		{ "audio", { "exclusive_input" }, &Settings::exclusive_input },
		{ "audio", { "exclusive_output" }, &Settings::exclusive_output },
		{ "audio", { "input_system" }, &Settings::input_system },
		{ "audio", { "output_system" }, &Settings::output_system },
		{ "audio", { "notification_volume" }, &Settings::notification_volume },
		{ "audio", { "cue_volume" }, &Settings::cue_volume },
		{ "audio", { "restrict_whispers_to_friends" }, &Settings::restrict_whispers_to_friends },
		{ "audio", { "notification_user_limit" }, &Settings::notification_user_limit },

		{ "idle", { "idle_time" }, &Settings::idle_time },
		{ "idle", { "idle_action" }, &Settings::idle_action },
		{ "idle", { "undo_idle_action_upon_activity" }, &Settings::undo_idle_action_upon_activity },

		{ "positional_audio", { "enable_positional_audio" }, &Settings::enable_positional_audio },
		{ "positional_audio", { "minimum_distance" }, &Settings::minimum_distance },
		{ "positional_audio", { "maximum_distance" }, &Settings::maximum_distance },
		{ "positional_audio", { "minimum_volume" }, &Settings::minimum_volume },
		{ "positional_audio", { "bloom" }, &Settings::bloom },
		{ "positional_audio", { "use_headphone_mode" }, &Settings::use_headphone_mode },
		{ "positional_audio", { "transmit_position" }, &Settings::transmit_position },

		{ "network", { "jitter_buffer_size" }, &Settings::jitter_buffer_size },
		{ "network", { "frames_per_packet" }, &Settings::frames_per_packet },
		{ "network", { "restrict_to_tcp" }, &Settings::restrict_to_tcp },
		{ "network", { "use_quality_of_service" }, &Settings::use_quality_of_service },
		{ "network", { "reconnect_automatically" }, &Settings::reconnect_automatically },
		{ "network", { "auto_connect_to_last_server" }, &Settings::auto_connect_to_last_server },
		{ "network", { "proxy_type" }, &Settings::proxy_type },
		{ "network", { "proxy_host" }, &Settings::proxy_host },
		{ "network", { "proxy_port" }, &Settings::proxy_port },
		{ "network", { "proxy_username" }, &Settings::proxy_username },
		{ "network", { "proxy_password" }, &Settings::proxy_password, true },
		{ "network", { "max_image_width" }, &Settings::max_image_width },
		{ "network", { "max_image_height" }, &Settings::max_image_height },
		{ "network", { "service_prefix" }, &Settings::service_prefix },
		{ "network", { "max_in_flight_tcp_pings" }, &Settings::max_in_flight_tcp_pings },
		{ "network", { "ping_interval" }, &Settings::ping_interval },
		{ "network", { "connection_timeout" }, &Settings::connection_timeout },
		{ "network", { "force_udp_bind_to_tcp_address" }, &Settings::force_udp_bind_to_tcp_address },
		{ "network", { "ssl_ciphers" }, &Settings::ssl_ciphers },

		{ "audio_backend", { "enable_asio" }, &Settings::enable_asio },
		{ "audio_backend", { "asio_class" }, &Settings::asio_class },
		{ "audio_backend", { "asio_microphone" }, &Settings::asio_microphone },
		{ "audio_backend", { "asio_speaker" }, &Settings::asio_speaker },
		{ "audio_backend", { "wasapi_input" }, &Settings::wasapi_input },
		{ "audio_backend", { "wasapi_output" }, &Settings::wasapi_output },
		{ "audio_backend", { "wasapi_role" }, &Settings::wasapi_role },
		{ "audio_backend", { "alsa_input" }, &Settings::alsa_input },
		{ "audio_backend", { "alsa_output" }, &Settings::alsa_output },
		{ "audio_backend", { "pipewire_input" }, &Settings::pipewire_input },
		{ "audio_backend", { "pipewire_output" }, &Settings::pipewire_output },
		{ "audio_backend", { "pulseaudio_input" }, &Settings::pulseaudio_input },
		{ "audio_backend", { "pulseaudio_output" }, &Settings::pulseaudio_output },
		{ "audio_backend", { "jack_output" }, &Settings::jack_output },
		{ "audio_backend", { "jack_start_server" }, &Settings::jack_start_server },
		{ "audio_backend", { "jack_autoconnect" }, &Settings::jack_autoconnect },
		{ "audio_backend", { "jack_client_name" }, &Settings::jack_client_name },
		{ "audio_backend", { "oss_input" }, &Settings::oss_input },
		{ "audio_backend", { "oss_output" }, &Settings::oss_output },
		{ "audio_backend", { "coreaudio_input" }, &Settings::coreaudio_input },
		{ "audio_backend", { "coreaudio_output" }, &Settings::coreaudio_output },
		{ "audio_backend", { "portaudio_input" }, &Settings::portaudio_input },
		{ "audio_backend", { "portaudio_output" }, &Settings::portaudio_output },

		{ "tts", { "enable_tts" }, &Settings::enable_tts },
		{ "tts", { "tts_volume" }, &Settings::tts_volume },
		{ "tts", { "tts_threshold" }, &Settings::tts_threshold },
		{ "tts", { "tts_readback" }, &Settings::tts_readback },
		{ "tts", { "tts_ignore_scope" }, &Settings::tts_ignore_scope },
		{ "tts", { "tts_ignore_author" }, &Settings::tts_ignore_author },
		{ "tts", { "tts_language" }, &Settings::tts_language },

		{ "privacy", { "hide_os_from_server" }, &Settings::hide_os_from_server },

		{ "ui", { "language" }, &Settings::language },
		{ "ui", { "theme" }, &Settings::theme },
		{ "ui", { "theme_style" }, &Settings::theme_style },
		{ "ui", { "channel_expansion_mode" }, &Settings::channel_expansion_mode },
		{ "ui", { "channel_drag_mode" }, &Settings::channel_drag_mode },
		{ "ui", { "user_drag_mode" }, &Settings::user_drag_mode },
		{ "ui", { "always_on_top" }, &Settings::always_on_top },
		{ "ui", { "quit_behavior" }, &Settings::quit_behavior },
		{ "ui", { "show_developer_menu" }, &Settings::show_developer_menu },
		{ "ui", { "lock_layout" }, &Settings::lock_layout },
		{ "ui", { "minimal_view" }, &Settings::minimal_view },
		{ "ui", { "hide_frame" }, &Settings::hide_frame },
		{ "ui", { "display_users_before_channels" }, &Settings::display_users_before_channels },
		{ "ui", { "window_geometry" }, &Settings::window_geometry },
		{ "ui", { "minimal_view_window_geometry" }, &Settings::minimal_view_window_geometry },
		{ "ui", { "window_state" }, &Settings::window_state },
		{ "ui", { "minimal_view_window_state" }, &Settings::minimal_view_window_state },
		{ "ui", { "prevent_window_states" }, &Settings::prevent_window_states },
		{ "ui", { "window_layout" }, &Settings::window_layout },
		{ "ui", { "server_filter_mode" }, &Settings::server_filter_mode },
		{ "ui", { "hide_in_tray" }, &Settings::hide_in_tray },
		{ "ui", { "display_talking_state_in_tray" }, &Settings::display_talking_state_in_tray },
		{ "ui", { "send_usage_statistics" }, &Settings::send_usage_statistics },
		{ "ui", { "display_user_count" }, &Settings::display_user_count },
		{ "ui", { "display_volume_adjustments" }, &Settings::display_volume_adjustments },
		{ "ui", { "display_nicknames_only" }, &Settings::display_nicknames_only },
		{ "ui", { "use_selected_item_as_chatbar_target" }, &Settings::use_selected_item_as_chatbar_target },
		{ "ui", { "filter_hides_empty_channel" }, &Settings::filter_hides_empty_channel },
		{ "ui", { "filter_active" }, &Settings::filter_active },
		{ "ui", { "display_context_menu_entries_in_menu_bar" }, &Settings::display_context_menu_entries_in_menu_bar },
		{ "ui", { "display_transmit_mode_combobox" }, &Settings::display_transmit_mode_combobox },
		{ "ui", { "high_contrast_mode" }, &Settings::high_contrast_mode },
		{ "ui", { "max_log_length" }, &Settings::max_log_length },
		{ "ui", { "use_24h_clock_format" }, &Settings::use_24h_clock_format },
		{ "ui", { "log_message_margins" }, &Settings::log_message_margins },
		{ "ui", { "disable_public_server_list" }, &Settings::disable_public_server_list },

		{ "update", { "check_for_updates" }, &Settings::check_for_updates },
		{ "update", { "check_for_plugin_updates" }, &Settings::check_for_plugin_updates },
		{ "update", { "auto_update_plugins" }, &Settings::auto_update_plugins },

		{ "last_connection", { "username" }, &Settings::username },
		{ "last_connection", { "server_name" }, &Settings::server_name },

		{ "talkingui", { "talkingui_position" }, &Settings::talkingui_position },
		{ "talkingui", { "display_talkingui" }, &Settings::display_talkingui },
		{ "talkingui", { "users_always_visible" }, &Settings::users_always_visible },
		{ "talkingui", { "local_user_stays_visible" }, &Settings::local_user_stays_visible },
		{ "talkingui", { "abbreviate_channel_names" }, &Settings::abbreviate_channel_names },
		{ "talkingui", { "abbreviate_current_channel_name" }, &Settings::abbreviate_current_channel_name },
		{ "talkingui", { "display_local_listeners" }, &Settings::display_local_listeners },
		{ "talkingui", { "relative_font_size" }, &Settings::relative_font_size },
		{ "talkingui", { "silent_user_lifetime" }, &Settings::silent_user_lifetime },
		{ "talkingui", { "channel_hierarchy_depth" }, &Settings::channel_hierarchy_depth },
		{ "talkingui", { "max_channel_name_length" }, &Settings::max_channel_name_length },
		{ "talkingui", { "name_prefix_count" }, &Settings::name_prefix_count },
		{ "talkingui", { "name_postfix_count" }, &Settings::name_postfix_count },
		{ "talkingui", { "abbreviation_replacement" }, &Settings::abbreviation_replacement },

		{ "channel_hierarchy", { "channel_name_separator" }, &Settings::channel_name_separator },

		{ "manual_plugin", { "silent_user_lifetime" }, &Settings::manual_plugin_silent_user_lifetime },

		{ "ptt_window", { "display_ptt_window" }, &Settings::display_ptt_window },
		{ "ptt_window", { "ptt_window_geometry" }, &Settings::ptt_window_geometry },

		{ "recording", { "recording_path" }, &Settings::recording_path },
		{ "recording", { "recording_file" }, &Settings::recording_file },
		{ "recording", { "recording_mode" }, &Settings::recording_mode },
		{ "recording", { "recording_format" }, &Settings::recording_format },

		{ "hidden", { "disable_connect_dialog_editing" }, &Settings::disable_connect_dialog_editing },

		{ "win_overlay", { "enable_win_overlay_helper_x86" }, &Settings::enable_win_overlay_helper_x86 },
		{ "win_overlay", { "enable_win_overlay_helper_x64" }, &Settings::enable_win_overlay_helper_x64 },
		{ "win_overlay", { "win_overlay_helper_restart_cooldown_time" }, &Settings::win_overlay_helper_restart_cooldown_time },

		{ "lcd", { "lcd_userview_min_column_width" }, &Settings::lcd_userview_min_column_width },
		{ "lcd", { "lcd_userview_splitter_width" }, &Settings::lcd_userview_splitter_width },

		{ "shortcuts", { "enable_global_shortcuts" }, &Settings::enable_global_shortcuts },
		{ "shortcuts", { "suppress_macos_event_tapping_message" }, &Settings::suppress_macos_event_tapping_message },
		{ "shortcuts", { "enable_evdev" }, &Settings::enable_evdev },
		{ "shortcuts", { "enable_xinput2" }, &Settings::enable_xinput2 },
		{ "shortcuts", { "enable_gkey" }, &Settings::enable_gkey },
		{ "shortcuts", { "enable_xbox_win" }, &Settings::enable_xbox_win },
		{ "shortcuts", { "win_uiaccess" }, &Settings::win_uiaccess },

		{ "search", { "search_for_users" }, &Settings::search_for_users },
		{ "search", { "search_for_channels" }, &Settings::search_for_channels },
		{ "search", { "case_sensitive" }, &Settings::case_sensitive },
		{ "search", { "regex" }, &Settings::regex },
		{ "search", { "display_search_options" }, &Settings::display_search_options },
		{ "search", { "user_action" }, &Settings::user_action },
		{ "search", { "channel_action" }, &Settings::channel_action },
		{ "search", { "search_window_position" }, &Settings::search_window_position },
	};
	// clang-format on
	return keys;
}

// Names of the entries stored as structured JSON.
const SettingsKey settingsVersionKey{"settings_version"};
// The certificate, quit-flag, plugins and overlay entries sit at the document's top level. They
// are read through findAtTop, and the certificate and quit flag are written on every save,
// whatever their value.
const SettingsKey certificateKey{"certificate"};
const SettingsKey quitNormallyKey{"palvor_has_quit_normally"};
const SettingsKey pluginsKey{"plugins"};
const SettingsKey overlayKey{"overlay"};
// The entries from "defined" on sit inside groups ("shortcuts", "messages", "lcd") that plain keys
// also fill. putInGroup leaves an existing group object in place, so both kinds share it.
const SettingsKey shortcutsDefinedKey{"defined"};
const SettingsKey messageTraitsKey{"traits"};
const SettingsKey messageSoundsKey{"sounds"};
const SettingsKey lcdDevicesKey{"devices"};

// Written to "settings_version" by every toJson. fromJson demands that key but uses the value it
// reads for nothing else.
constexpr int documentVersion = 1;

/// document[group][key] = value, creating the group object when needed.
void putInGroup(json &document, const char *group, const SettingsKey &key, json value) {
	// operator[] on a non-const json adds a null member when the group is missing. It also turns a
	// null document into an object.
	json &groupObject = document[group];
	// A group that exists but holds a string, number or array is replaced by an empty object.
	// Without this, operator[] with a string key would throw on it, and the old non-object value
	// is dropped.
	if (!groupObject.is_object()) {
		groupObject = json::object();
	}
	// Always the key's name(), never another of its ids, so a file read under an alternate
	// spelling is written back under the name.
	groupObject[key.name()] = std::move(value);
}

/// The member of document[group] named by key, or nothing when the group is no object or lacks
/// it (a null member counts as present).
const json *findInGroup(const json &document, const char *group, const SettingsKey &key) {
	// nlohmann's find returns end() on a non-object document as well, so a document that is an
	// array or a number yields nullptr here instead of throwing.
	const auto groupIt = document.find(group);
	if (groupIt == document.end() || !groupIt->is_object()) {
		return nullptr;
	}
	// The ids are tried in order, and the first present wins. If the group holds two spellings,
	// the later one is ignored.
	for (const std::string &name : key.ids()) {
		const auto it = groupIt->find(name);
		if (it != groupIt->end()) {
			return &*it;
		}
	}
	return nullptr;
}

// The same search as findInGroup, made directly in the document's top-level object. It gives
// nullptr when no id is present or the document is no object.
const json *findAtTop(const json &document, const SettingsKey &key) {
	for (const std::string &name : key.ids()) {
		const auto it = document.find(name);
		if (it != document.end()) {
			return &*it;
		}
	}
	return nullptr;
}

// The name reported for an entry, for instance "network/proxy_port". With a null group it is the
// bare key name.
std::string entryName(const char *group, const SettingsKey &key) {
	return group ? std::string(group) + "/" + key.name() : key.name();
}

/// True when any detail of a proxy is set, whether or not a proxy is in use. Without one (and
/// without a password) the store is not consulted, so users who never set up a proxy never meet a
/// keychain prompt.
bool proxyDescribed(const Settings &settings) {
	// For example, type None, empty host and user, and port 0 give false. Port 8080 alone, with
	// type still None, gives true.
	return settings.proxy_type != Settings::ProxyType::None || !settings.proxy_host.isEmpty() ||
	       !settings.proxy_username.isEmpty() || settings.proxy_port != 0;
}

/// Keeps the proxy password in the credential store. An emptied password is removed from it
/// when the store may hold one (a proxy is described, or this process met the password there),
/// so that it does not return on the next start.
void storeProxyPassword(const Settings &settings) {
	// The password never goes into the document. This store is its only persistent home, written
	// as a side effect of every toJson.
	CredentialStore &store = CredentialStore::instance();
	// A non-empty password is stored again on every save, even when it is unchanged.
	if (!settings.proxy_password.isEmpty()) {
		store.store(proxyPasswordEntry, settings.proxy_password);
	} else if (proxyDescribed(settings) || store.knownToHold(proxyPasswordEntry)) {
		store.remove(proxyPasswordEntry);
	}
}

/// Takes the password back from the store. The proxy details the document holds decide, not the
/// proxy type: a password kept while no proxy is in use comes back with the host and user it
/// belongs to.
void restoreProxyPassword(Settings &settings) {
	// Without any proxy detail the store is never read. proxy_password then keeps whatever the
	// plain-key loop left in it.
	if (!proxyDescribed(settings)) {
		return;
	}
	// When the store has no entry, the field is left as it was rather than cleared.
	if (const std::optional< QString > secret = CredentialStore::instance().read(proxyPasswordEntry)) {
		settings.proxy_password = *secret;
	}
}

} // namespace

// Writes only what differs from a default-constructed Settings. The version, certificate and quit
// flag are written in every case. Existing members of the document are overwritten only where a
// key is written, so callers that want a clean file should pass an empty document.
void Settings::toJson(json &document) const {
	document[settingsVersionKey.name()] = documentVersion;

	// Built fresh on every call. Each comparison below is against the constructor's defaults, not
	// against the file last read.
	const Settings defaults;

	for (const PlainKey &plain : plainKeys()) {
		// Only proxy_password is readOnly. Skipping it keeps the password out of the document;
		// storeProxyPassword at the end saves it instead.
		if (plain.readOnly) {
			continue;
		}
		// The lambda is instantiated once per variant alternative, so `this->*member` has the
		// field's real type and uses its own operator==.
		std::visit(
		    [&](auto member) {
			    // Written unless equal; a floating-point NaN is therefore always written.
			    if (this->*member == defaults.*member) {
				    // A value equal to its default leaves its key out of the document entirely.
				    return;
			    }
			    json value;
			    // Only UnreachableSettingsCode is caught here. Any other exception from encode
			    // leaves toJson unfinished, and the document partly filled.
			    try {
				    value = SettingsValue::encode(this->*member);
			    } catch (const UnreachableSettingsCode &) {
				    // A number outside its enumeration has no spelling. Leaving the key out keeps its
				    // default in the file and lets every other setting be saved.
				    qWarning("Settings: %s/%s holds a value without a spelling; the file keeps its default",
				             plain.group, plain.key.name().c_str());
				    return;
			    }
			    // Runs only after encoding succeeded, so a failed value never creates an empty
			    // group.
			    putInGroup(document, plain.group, plain.key, std::move(value));
		    },
		    plain.member);
	}

	// The whole list, server bindings included, is compared with the default. The flag passed is
	// true only while no server-specific bindings are held, in line with the field's rule about
	// leaving them out.
	if (shortcuts != defaults.shortcuts) {
		putInGroup(document, "shortcuts", shortcutsDefinedKey,
		           SettingsStructuredEntries::shortcutsToJson(shortcuts, !shortcutsHoldServerBindings));
	}
	// Flags and sounds are two separate entries of group "messages", and each is written only when
	// it differs from the default.
	if (messageFlags != defaults.messageFlags) {
		putInGroup(document, "messages", messageTraitsKey, SettingsStructuredEntries::messageFlagsToJson(messageFlags));
	}
	if (messageSounds != defaults.messageSounds) {
		putInGroup(document, "messages", messageSoundsKey,
		           SettingsStructuredEntries::messageSoundsToJson(messageSounds));
	}
	// Lands in the same "lcd" group object as the lcd_userview_* plain keys written above.
	if (lcdDevices != defaults.lcdDevices) {
		putInGroup(document, "lcd", lcdDevicesKey, SettingsStructuredEntries::lcdDevicesToJson(lcdDevices));
	}
	if (pluginSettings != defaults.pluginSettings) {
		// Assigned at the top level with operator[], replacing any earlier "plugins" value in the
		// document.
		document[pluginsKey.name()] = SettingsStructuredEntries::pluginSettingsToJson(pluginSettings);
	}
	if (overlay != defaults.overlay) {
		// Only an overlay that differs from the default is written, through OverlaySettings' own
		// toJson.
		document[overlayKey.name()] = overlay.toJson();
	}

	// Written even for an empty identity, so the document always carries a "certificate" entry.
	document[certificateKey.name()] = SettingsStructuredEntries::certificateToJson(certificate);
	document[quitNormallyKey.name()] = palvor_has_quit_normally;

	// Runs last, after the document is complete. It changes the credential store even if the
	// caller never writes the document out.
	storeProxyPassword(*this);
}

// Fills this record from a document. Plain keys are read or reset one by one, and each structured
// entry is touched only when present. A failing entry is reported through readOrReset by its
// entryName and replaced by its reset action, so one bad value does not stop the rest.
void Settings::fromJson(const json &document) {
	// Raises type error 304 for a top level that is no object, 403 when the version is missing: such
	// a document is no settings file at all.
	const json &versionValue = document.at(settingsVersionKey.name());
	// Stays 0 when the version cannot be decoded, because the reset action passed below does
	// nothing.
	qint32 version = 0;
	readOrReset(
	    settingsVersionKey.name(), &versionValue, [&] { SettingsValue::decode(versionValue, version); }, [] {});

	// Every pointer from findInGroup and findAtTop below points into this copy. It lives until the
	// function returns, so the lambdas that capture those pointers stay valid.
	const json copy = document;
	// The source of every reset value below.
	const Settings defaults;

	// Set from the proxy_password key, the only readOnly plain key. It then decides whether the
	// password moves into the store or comes back from it.
	bool passwordInDocument = false;
	// Every plain key is read, readOnly ones included. This is how a password kept in an older
	// file still reaches the record.
	for (const PlainKey &plain : plainKeys()) {
		std::visit(
		    [&](auto member) {
			    // The found pointer is null when the key is absent under every id. The reset
			    // action puts the field back to its constructor default.
			    readOrReset(
			        entryName(plain.group, plain.key), findInGroup(copy, plain.group, plain.key),
			        [&] { loadSetting(copy, plain.group, plain.key, this->*member, this->*member); },
			        [&] { this->*member = defaults.*member; });
		    },
		    plain.member);
		// A key that is present but null counts as not in the document. Example: "proxy_password":
		// null gives false, so the password is taken from the store instead.
		if (plain.readOnly) {
			const json *value = findInGroup(copy, plain.group, plain.key);
			passwordInDocument = value && !value->is_null();
		}
	}

	// A structured entry that is absent leaves its field with the value it had before the call.
	// Only a present but unreadable entry is reset to the default.
	if (const json *value = findInGroup(copy, "shortcuts", shortcutsDefinedKey)) {
		readOrReset(
		    entryName("shortcuts", shortcutsDefinedKey), value,
		    [&] { shortcuts = SettingsStructuredEntries::shortcutsFromJson(*value); },
		    [&] { shortcuts = defaults.shortcuts; });
	}
	if (const json *value = findInGroup(copy, "messages", messageTraitsKey)) {
		readOrReset(
		    entryName("messages", messageTraitsKey), value,
		    [&] { messageFlags = SettingsStructuredEntries::messageFlagsFromJson(*value); },
		    [&] { messageFlags = defaults.messageFlags; });
	}
	if (const json *value = findInGroup(copy, "messages", messageSoundsKey)) {
		readOrReset(
		    entryName("messages", messageSoundsKey), value,
		    [&] { messageSounds = SettingsStructuredEntries::messageSoundsFromJson(*value); },
		    [&] { messageSounds = defaults.messageSounds; });
	}
	if (const json *value = findInGroup(copy, "lcd", lcdDevicesKey)) {
		readOrReset(
		    entryName("lcd", lcdDevicesKey), value,
		    [&] { lcdDevices = SettingsStructuredEntries::lcdDevicesFromJson(*value); },
		    [&] { lcdDevices = defaults.lcdDevices; });
	}
	// Looked up at the top level, matching where toJson writes it.
	if (const json *value = findAtTop(copy, pluginsKey)) {
		readOrReset(
		    pluginsKey.name(), value,
		    [&] { pluginSettings = SettingsStructuredEntries::pluginSettingsFromJson(*value); },
		    [&] { pluginSettings = defaults.pluginSettings; });
	}
	// A present value that is not an object still replaces the overlay, with a default-constructed
	// OverlaySettings. An absent "overlay" leaves the current one untouched.
	if (const json *value = findAtTop(copy, overlayKey)) {
		// Its members are read one by one, each replaced by its default when it cannot be read.
		OverlaySettings read;
		if (value->is_object()) {
			read.fromJson(*value);
		}
		overlay = std::move(read);
	}
	// Absent means identityUnreadable keeps whatever value it had before this call.
	if (const json *value = findAtTop(copy, certificateKey)) {
		// taken is what readOrReset returns for this entry. It is combined below with whether the
		// chain came out empty.
		const bool taken = readOrReset(
		    certificateKey.name(), value, [&] { certificate = SettingsStructuredEntries::certificateFromJson(*value); },
		    [&] { certificate = KeyPair(); });
		// An identity that was there but cannot be used is never replaced in silence.
		const bool heldOne =
		    !value->is_null() && (!value->is_string() || !value->get_ref< const std::string & >().empty());
		// True when something was held but it was either not taken or produced no certificate. For
		// instance, a non-empty string that decodes to an empty chain still marks the identity
		// unreadable.
		identityUnreadable = heldOne && (!taken || certificate.certificates.isEmpty());
	}
	// The previous run's flag is read here. toJson writes the current field value back on every
	// save.
	if (const json *value = findAtTop(copy, quitNormallyKey)) {
		readOrReset(
		    quitNormallyKey.name(), value, [&] { SettingsValue::decode(*value, palvor_has_quit_normally); },
		    [&] { palvor_has_quit_normally = defaults.palvor_has_quit_normally; });
	}

	// A password from an older file moves into the credential store; the next document written
	// no longer holds it.
	if (passwordInDocument) {
		// An empty password found in the document is neither stored nor removed from the store. A
		// non-empty one replaces whatever the store held under this entry.
		if (!proxy_password.isEmpty()) {
			CredentialStore::instance().store(proxyPasswordEntry, proxy_password);
		}
	} else {
		// Reached when the document held no non-null proxy_password.
		restoreProxyPassword(*this);
	}
}
