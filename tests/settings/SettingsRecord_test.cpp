/*
 * Checks the Settings record against the key table from SettingsKeyTable.h: every key holds its
 * default, the per-group counts and uniqueness hold, table order follows the record's declaration
 * order, and the computed, message-type and overlay defaults are right. differingKeys is the
 * shared comparison: it walks the table with each key's sameIn and adds whole-field checks for the
 * composite and run-time members. changeEverything moves a field of each kind off its default, so
 * the equality, copy and move tests can show that nothing is lost.
 */
#include "SettingsKeyTable.h"

#include "settings/ChannelTarget.h"
#include "settings/Settings.h"
#include "settings/ShortcutTarget.h"
#include "ui/log/Log.h"

#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

// Labels a key as group/name. The top-level members have an empty group, so their label starts
// with a slash, e.g. "/palvor_has_quit_normally".
std::string keyLabel(const SettingsKeySpec &key) {
	return std::string(key.group) + "/" + key.name;
}

/// Names of the keys (and composite fields) whose values differ between two records.
std::vector< std::string > differingKeys(const Settings &a, const Settings &b) {
	std::vector< std::string > differing;
	// Table keys are compared one by one, overlay members included, so a changed overlay member
	// shows up both under its own label and as the whole "overlay" below.
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		if (!key.sameIn(a, b)) {
			differing.push_back(keyLabel(key));
		}
	}
	// These members are compared whole with their own operator== and labelled by bare field name
	// without a group. The returned list is table order followed by this fixed order.
	auto compare = [&](const char *name, bool same) {
		if (!same) {
			differing.emplace_back(name);
		}
	};
	compare("pluginSettings", a.pluginSettings == b.pluginSettings);
	compare("overlay", a.overlay == b.overlay);
	compare("lcdDevices", a.lcdDevices == b.lcdDevices);
	compare("shortcuts", a.shortcuts == b.shortcuts);
	compare("messageSounds", a.messageSounds == b.messageSounds);
	compare("messageFlags", a.messageFlags == b.messageFlags);
	compare("suppressIdentity", a.suppressIdentity == b.suppressIdentity);
	compare("loopMode", a.loopMode == b.loopMode);
	compare("loopPacketLoss", a.loopPacketLoss == b.loopPacketLoss);
	compare("loopMaxDelay", a.loopMaxDelay == b.loopMaxDelay);
	compare("requireRestartToApply", a.requireRestartToApply == b.requireRestartToApply);
	compare("settingsLocation", a.settingsLocation == b.settingsLocation);
	compare("backupCreatedThisRun", a.backupCreatedThisRun == b.backupCreatedThisRun);
	return differing;
}

/// Changes every kind of field away from its default, run-time fields included.
void changeEverything(Settings &s) {
	s.mute = true;
	s.transmit_mode = Settings::AudioTransmit::PushToTalk;
	s.input_channel_mask = 0x5;
	s.vad_min = 0.25f;
	s.language = QStringLiteral("en");
	s.window_geometry = QByteArrayLiteral("\x01\x02\x03");
	s.asio_microphone = {QVariant(1), QVariant(3)};
	s.search_window_position = QPoint(-40, 17);
	// The two lifetimes get different values, so a mix-up between their keys would show in the
	// comparison.
	s.silent_user_lifetime = 33;
	s.manual_plugin_silent_user_lifetime = 44;
	s.proxy_port = 8080;
	s.pipewire_input = 7;
	s.idle_time = 12;
	s.overlay.zoom = 2.0;
	s.overlay.launchers = QStringList{QStringLiteral("steam.exe")};
	s.pluginSettings.insert(QStringLiteral("ab12"), PluginSetting{QStringLiteral("/p.so"), true, false, true});
	s.lcdDevices.insert(QStringLiteral("G15"), true);
	Shortcut binding;
	binding.index = 12;
	// The shortcut's payload is a ChannelTarget wrapped in a QVariant, so comparing shortcuts also
	// exercises comparing a custom type held in a QVariant.
	binding.data = QVariant::fromValue(ChannelTarget(4));
	s.shortcuts = {binding};
	s.messageFlags[Log::TextMessage] = 0x2F;
	s.messageSounds[Log::TextMessage] = QStringLiteral("/home/u/ping.ogg");
	s.suppressIdentity = true;
	s.loopMode = Settings::LoopMode::Local;
	s.loopPacketLoss = 0.5f;
	s.loopMaxDelay = 20.0f;
	s.requireRestartToApply = true;
	// This exact path is checked again after copy assignment.
	s.settingsLocation = QStringLiteral("/tmp/elsewhere/palvor_settings.json");
	s.backupCreatedThisRun = true;
	// palvor_has_quit_normally sits in the table's empty top-level group and is expected as
	// "/palvor_has_quit_normally".
	s.palvor_has_quit_normally = true;
}

} // namespace

// A default-constructed record must hold the table's default for every key. A failure names the
// key by its label and its type.
TEST(SettingsRecordTest, EveryKeyHoldsItsDefault) {
	const Settings settings;
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		EXPECT_TRUE(key.hasDefault(settings)) << keyLabel(key) << " (" << key.type << ")";
	}
}

TEST(SettingsRecordTest, KeyTableHasTheDocumentsGroups) {
	// Keys per group of the settings file, and the totals: 189 plain keys in 21 groups, 52 overlay
	// members and three top-level members.
	const std::map< std::string, int > expected = {
	    {"misc", 5},
	    {"audio", 40},
	    {"idle", 3},
	    {"positional_audio", 7},
	    {"network", 19},
	    {"audio_backend", 23},
	    {"tts", 7},
	    {"privacy", 1},
	    {"ui", 36},
	    {"update", 3},
	    {"last_connection", 2},
	    {"talkingui", 14},
	    {"channel_hierarchy", 1},
	    {"manual_plugin", 1},
	    {"ptt_window", 2},
	    {"recording", 4},
	    {"hidden", 1},
	    {"win_overlay", 3},
	    {"lcd", 2},
	    {"shortcuts", 7},
	    {"search", 8},
	    {"overlay", 52},
	    {"", 3},
	};
	// Counts keys per group and uses the label set to catch any group/name pair listed twice.
	std::map< std::string, int > actual;
	QSet< QString > labels;
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		++actual[key.group];
		const QString label = QString::fromStdString(keyLabel(key));
		EXPECT_FALSE(labels.contains(label)) << "listed twice: " << keyLabel(key);
		labels.insert(label);
	}
	EXPECT_EQ(actual, expected);

	// Plain keys are those outside the overlay group and the empty top-level group. The expected
	// map gives 189 of them in 21 groups.
	int plain = 0;
	int groups = 0;
	for (const auto &[group, count] : actual) {
		if (group != "overlay" && !group.empty()) {
			plain += count;
			++groups;
		}
	}
	EXPECT_EQ(plain, 189);
	EXPECT_EQ(groups, 21);
	// 189 plain keys plus 52 overlay members plus 3 top-level members gives 244 table entries.
	EXPECT_EQ(settingsKeyTable().size(), 244u);
}

TEST(SettingsRecordTest, FieldsAreDeclaredInTheRecordsOrder) {
	// The record's declaration order; the two silent_user_lifetime keys are told apart by group.
	const std::vector< std::string > order = {
	    "transmit_mode",
	    "double_push_delay",
	    "ptt_hold",
	    "transmit_cue_when_ptt",
	    "transmit_cue_when_vad",
	    "transmit_cue_start",
	    "transmit_cue_stop",
	    "play_mute_cue",
	    "mute_cue_popup_shown",
	    "mute_cue",
	    "transmit_position",
	    "unmute_on_undeaf",
	    "mute",
	    "deaf",
	    "enable_tts",
	    "display_users_before_channels",
	    "notification_volume",
	    "cue_volume",
	    "restrict_whispers_to_friends",
	    "notification_user_limit",
	    "tts_readback",
	    "tts_ignore_scope",
	    "tts_ignore_author",
	    "tts_volume",
	    "tts_threshold",
	    "tts_language",
	    "audio_quality",
	    "loudness",
	    "voice_hold",
	    "jitter_buffer_size",
	    "allow_low_delay_mode",
	    "noise_cancel_mode",
	    "speex_noise_cancel_strength",
	    "input_channel_mask",
	    "idle_time",
	    "idle_action",
	    "undo_idle_action_upon_activity",
	    "vad_mode",
	    "vad_min",
	    "vad_max",
	    "frames_per_packet",
	    "input_system",
	    "output_system",
	    "volume",
	    "external_applications_volume",
	    "attenuate_external_applications_on_talk",
	    "attenuate_external_applications",
	    "attenuate_users_on_priority_speaker",
	    "attenuate_only_same_output",
	    "attenuate_loopback",
	    "output_delay",
	    "alsa_input",
	    "alsa_output",
	    "pipewire_input",
	    "pipewire_output",
	    "pulseaudio_input",
	    "pulseaudio_output",
	    "jack_client_name",
	    "jack_output",
	    "jack_start_server",
	    "jack_autoconnect",
	    "oss_input",
	    "oss_output",
	    "portaudio_input",
	    "portaudio_output",
	    "enable_asio",
	    "asio_class",
	    "asio_microphone",
	    "asio_speaker",
	    "coreaudio_input",
	    "coreaudio_output",
	    "wasapi_input",
	    "wasapi_output",
	    "wasapi_role",
	    "exclusive_input",
	    "exclusive_output",
	    "echo_cancel_mode",
	    "enable_positional_audio",
	    "use_headphone_mode",
	    "minimum_distance",
	    "maximum_distance",
	    "minimum_volume",
	    "bloom",
	    "pluginSettings",
	    "overlay",
	    "win_overlay_helper_restart_cooldown_time",
	    "enable_win_overlay_helper_x86",
	    "enable_win_overlay_helper_x64",
	    "lcd_userview_min_column_width",
	    "lcd_userview_splitter_width",
	    "lcdDevices",
	    "enable_global_shortcuts",
	    "suppress_macos_event_tapping_message",
	    "enable_evdev",
	    "enable_xinput2",
	    "enable_gkey",
	    "enable_xbox_win",
	    "win_uiaccess",
	    "shortcuts",
	    "max_log_length",
	    "use_24h_clock_format",
	    "log_message_margins",
	    "talkingui_position",
	    "display_talkingui",
	    "users_always_visible",
	    "local_user_stays_visible",
	    "abbreviate_channel_names",
	    "abbreviate_current_channel_name",
	    "display_local_listeners",
	    "relative_font_size",
	    "talkingui/silent_user_lifetime",
	    "channel_hierarchy_depth",
	    "max_channel_name_length",
	    "name_prefix_count",
	    "name_postfix_count",
	    "abbreviation_replacement",
	    "channel_name_separator",
	    "manual_plugin/silent_user_lifetime",
	    "messageSounds",
	    "messageFlags",
	    "language",
	    "theme",
	    "theme_style",
	    "window_geometry",
	    "window_state",
	    "minimal_view_window_geometry",
	    "minimal_view_window_state",
	    "prevent_window_states",
	    "window_layout",
	    "channel_expansion_mode",
	    "channel_drag_mode",
	    "user_drag_mode",
	    "minimal_view",
	    "hide_frame",
	    "always_on_top",
	    "quit_behavior",
	    "show_developer_menu",
	    "lock_layout",
	    "hide_in_tray",
	    "display_talking_state_in_tray",
	    "send_usage_statistics",
	    "display_user_count",
	    "display_volume_adjustments",
	    "display_nicknames_only",
	    "use_selected_item_as_chatbar_target",
	    "filter_hides_empty_channel",
	    "filter_active",
	    "display_context_menu_entries_in_menu_bar",
	    "search_for_users",
	    "search_for_channels",
	    "case_sensitive",
	    "regex",
	    "display_search_options",
	    "user_action",
	    "channel_action",
	    "search_window_position",
	    "username",
	    "server_name",
	    "server_filter_mode",
	    "image_directory",
	    "check_for_updates",
	    "check_for_plugin_updates",
	    "auto_update_plugins",
	    "display_ptt_window",
	    "ptt_window_geometry",
	    "restrict_to_tcp",
	    "reconnect_automatically",
	    "auto_connect_to_last_server",
	    "use_quality_of_service",
	    "disable_public_server_list",
	    "proxy_type",
	    "proxy_host",
	    "proxy_username",
	    "proxy_password",
	    "proxy_port",
	    "ping_interval",
	    "connection_timeout",
	    "force_udp_bind_to_tcp_address",
	    "max_in_flight_tcp_pings",
	    "service_prefix",
	    "ssl_ciphers",
	    "hide_os_from_server",
	    "max_image_width",
	    "max_image_height",
	    "certificate",
	    "display_transmit_mode_combobox",
	    "high_contrast_mode",
	    "recording_path",
	    "recording_file",
	    "recording_mode",
	    "recording_format",
	    "disable_connect_dialog_editing",
	    "viewed_server_ping_consent_message",
	    "audio_wizard_has_been_shown",
	    "database_location",
	    "crash_report_email_address",
	    "suppressIdentity",
	    "loopMode",
	    "loopPacketLoss",
	    "loopMaxDelay",
	    "requireRestartToApply",
	    "settingsLocation",
	    "backupCreatedThisRun",
	    "palvor_has_quit_normally",
	};

	// Seeded with the fields that differingKeys compares whole, taking their addresses directly.
	// The table keys add the rest.
	const Settings s;
	std::map< std::string, const void * > addresses = {
	    {"pluginSettings", &s.pluginSettings},
	    {"overlay", &s.overlay},
	    {"lcdDevices", &s.lcdDevices},
	    {"shortcuts", &s.shortcuts},
	    {"messageSounds", &s.messageSounds},
	    {"messageFlags", &s.messageFlags},
	    {"suppressIdentity", &s.suppressIdentity},
	    {"loopMode", &s.loopMode},
	    {"loopPacketLoss", &s.loopPacketLoss},
	    {"loopMaxDelay", &s.loopMaxDelay},
	    {"requireRestartToApply", &s.requireRestartToApply},
	    {"settingsLocation", &s.settingsLocation},
	    {"backupCreatedThisRun", &s.backupCreatedThisRun},
	};
	// overlayEnd is one past the nested record, so a member's address must lie in the half-open
	// range [overlayStart, overlayEnd).
	const void *overlayStart = &s.overlay;
	const void *overlayEnd = &s.overlay + 1;
	const void *previousOverlayMember = nullptr;
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		const void *address = key.address(s);
		if (!address) {
			continue;
		}
		// Overlay members are checked only against each other, so the table must list them in
		// strictly increasing address order. They are not added to the map, and the name "overlay"
		// stands for the whole nested record in the order list.
		if (std::string(key.group) == "overlay") {
			// The overlay members live inside the nested record, in their own declaration order.
			EXPECT_TRUE(address >= overlayStart && address < overlayEnd) << key.name;
			EXPECT_LT(previousOverlayMember, address) << key.name;
			previousOverlayMember = address;
			continue;
		}
		// silent_user_lifetime occurs in both talkingui and manual_plugin, so it is keyed by its
		// full label to keep the two apart. Other keys use their bare name, as in the order list.
		const std::string name = std::string(key.name) == "silent_user_lifetime" ? keyLabel(key) : key.name;
		addresses[name] = address;
	}

	// Walks the expected order. Each name must have an address, or the ASSERT ends the test. Each
	// address must lie above its predecessor's, and each visited entry is erased so that only
	// unlisted fields remain.
	const char *previous = nullptr;
	for (const std::string &name : order) {
		const auto found = addresses.find(name);
		ASSERT_NE(found, addresses.end()) << name;
		// Addresses are compared as char pointers. Members with the same access are laid out at
		// rising addresses in declaration order, so a misplaced entry fails here.
		const char *address = static_cast< const char * >(found->second);
		if (previous) {
			EXPECT_LT(previous, address) << name << " is not declared after its predecessor";
		}
		previous = address;
		addresses.erase(found);
	}
	// The message after << is only built when the check fails, so begin() is never read on an
	// empty map.
	EXPECT_TRUE(addresses.empty()) << "fields missing from the order list: " << addresses.begin()->first;
}

TEST(SettingsRecordTest, ComputedDefaults) {
	const Settings s;
	// These folder defaults match QStandardPaths for the running user rather than a fixed string.
	EXPECT_EQ(s.image_directory, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
	EXPECT_EQ(s.recording_path, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
	EXPECT_FALSE(s.hide_in_tray);
	// The cue defaults come from the shared constants.
	EXPECT_EQ(s.transmit_cue_start, Settings::defaultTransmitCueStart);
	EXPECT_EQ(s.transmit_cue_stop, Settings::defaultTransmitCueStop);
	EXPECT_EQ(s.mute_cue, Settings::defaultMuteCue);
	// With the default loudness the preprocessor may amplify by at most 29 dB.
	EXPECT_EQ(static_cast< int >(std::floor(20.0 * std::log10(30000.0 / s.loudness))), 29);
}

TEST(SettingsRecordTest, RunTimeAndCompositeDefaults) {
	const Settings s;
	EXPECT_FALSE(s.suppressIdentity);
	EXPECT_EQ(s.loopMode, Settings::LoopMode::None);
	EXPECT_EQ(s.loopPacketLoss, 0.0f);
	EXPECT_EQ(s.loopMaxDelay, 0.0f);
	EXPECT_FALSE(s.requireRestartToApply);
	EXPECT_TRUE(s.settingsLocation.isEmpty());
	EXPECT_FALSE(s.backupCreatedThisRun);
	EXPECT_TRUE(s.pluginSettings.isEmpty());
	EXPECT_TRUE(s.lcdDevices.isEmpty());
	EXPECT_TRUE(s.shortcuts.isEmpty());
	EXPECT_TRUE(s.certificate.certificates.isEmpty());
	EXPECT_TRUE(s.certificate.privateKey.isNull());
	// The nested overlay record must equal its own default-constructed value, which relies on
	// OverlaySettings::operator==.
	EXPECT_EQ(s.overlay, OverlaySettings());
}

TEST(SettingsRecordTest, MessageTypeDefaults) {
	// One row per Log message type: its number, display name, default flag bits and default sound.
	// An empty string must still be present as a map entry, while nullptr means the map has no
	// entry at all.
	struct Row {
		int type;
		const char *name;
		int flags;
		const char *sound; // nullptr: no entry
	};
	const Row rows[] = {
	    {0, "Debug", 0x01, ""},
	    {1, "Critical", 0x27, ":/Critical.ogg"},
	    {2, "Warning", 0x05, ""},
	    {3, "Information", 0x01, ""},
	    {4, "Server connected", 0x27, ":/ServerConnected.ogg"},
	    {5, "Server disconnected", 0x27, ":/ServerDisconnected.ogg"},
	    {6, "User joined server", 0x01, ""},
	    {7, "User left server", 0x01, ""},
	    {8, "User recording state changed", 0x27, ":/RecordingStateChanged.ogg"},
	    {9, "User kicked (you or by you)", 0x27, ":/UserKickedYouOrByYou.ogg"},
	    {10, "User kicked", 0x01, ""},
	    {11, "You self-muted", 0x27, ":/SelfMutedDeafened.ogg"},
	    {12, "Other self-muted/deafened", 0x01, ""},
	    {13, "User muted (you)", 0x27, ":/UserMutedYouOrByYou.ogg"},
	    {14, "User muted (by you)", 0x27, ":/UserMutedYouOrByYou.ogg"},
	    {15, "User muted (other)", 0x01, ""},
	    {16, "User joined channel", 0x27, ":/UserJoinedChannel.ogg"},
	    {17, "User left channel", 0x27, ":/UserLeftChannel.ogg"},
	    {18, "Permission denied", 0x27, ":/PermissionDenied.ogg"},
	    {19, "Text message", 0x27, ":/TextMessage.ogg"},
	    {20, "You self-unmuted", 0x27, ":/SelfMutedDeafened.ogg"},
	    {21, "You self-deafened", 0x27, ":/SelfMutedDeafened.ogg"},
	    {22, "You self-undeafened", 0x27, ":/SelfMutedDeafened.ogg"},
	    {23, "User renamed", 0x01, ""},
	    {24, "You joined channel", 0x27, ""},
	    {25, "You joined channel (moved)", 0x27, ""},
	    {26, "User connected and entered channel", 0x27, ":/UserJoinedChannel.ogg"},
	    {27, "User left channel and disconnected", 0x27, ":/UserLeftChannel.ogg"},
	    {28, "Private text message", 0x27, ":/TextMessage.ogg"},
	    {29, "User started listening to channel", 0x27, ""},
	    {30, "User stopped listening to channel", 0x27, ""},
	    {31, "Plugin message", 0x01, nullptr},
	};

	const Settings s;
	// 32 types have flags but only 31 have sounds, because type 31 has no sound entry, as its
	// row's nullptr says.
	EXPECT_EQ(s.messageFlags.size(), 32);
	EXPECT_EQ(s.messageSounds.size(), 31);
	for (const Row &row : rows) {
		// Ties each row to its enum value by name, so a reordered Log::MsgType fails here rather
		// than misattributing defaults.
		EXPECT_EQ(Log::msgName(static_cast< Log::MsgType >(row.type)), QString::fromUtf8(row.name)) << row.type;
		ASSERT_TRUE(s.messageFlags.contains(row.type)) << row.type;
		EXPECT_EQ(s.messageFlags.value(row.type), row.flags) << row.type;
		if (row.sound) {
			ASSERT_TRUE(s.messageSounds.contains(row.type)) << row.type;
			EXPECT_EQ(s.messageSounds.value(row.type), QString::fromUtf8(row.sound)) << row.type;
		} else {
			EXPECT_FALSE(s.messageSounds.contains(row.type)) << row.type;
		}
		// No type plays its sound by default.
		EXPECT_EQ(s.messageFlags.value(row.type) & 0x08, 0) << row.type;
	}
	// Type 32 is one past the last row and has no name.
	EXPECT_TRUE(Log::msgName(static_cast< Log::MsgType >(32)).isEmpty());
}

TEST(SettingsRecordTest, NewRecordsAreEqualFieldByField) {
	const Settings a;
	const Settings b;
	// An empty list is expected. On failure, gtest prints the differing labels, which names each
	// mismatched key.
	EXPECT_EQ(differingKeys(a, b), std::vector< std::string >());
}

TEST(SettingsRecordTest, ChangesAreSeenByTheComparison) {
	// Guards the comparison itself: every change of changeEverything must show up.
	const Settings reference;
	Settings changed;
	changeEverything(changed);
	const std::vector< std::string > differing = differingKeys(reference, changed);
	// Only presence is checked: each expected label must appear, but further differences are
	// allowed. Overlay members appear both per member and as "overlay" whole, and the top-level
	// member carries a leading slash from its empty group.
	for (const char *expected : {"audio/mute",
	                             "audio/transmit_mode",
	                             "audio/input_channel_mask",
	                             "audio/vad_min",
	                             "ui/language",
	                             "ui/window_geometry",
	                             "audio_backend/asio_microphone",
	                             "search/search_window_position",
	                             "talkingui/silent_user_lifetime",
	                             "manual_plugin/silent_user_lifetime",
	                             "network/proxy_port",
	                             "audio_backend/pipewire_input",
	                             "idle/idle_time",
	                             "overlay/zoom",
	                             "overlay/launchers",
	                             "pluginSettings",
	                             "overlay",
	                             "lcdDevices",
	                             "shortcuts",
	                             "messageSounds",
	                             "messageFlags",
	                             "suppressIdentity",
	                             "loopMode",
	                             "loopPacketLoss",
	                             "loopMaxDelay",
	                             "requireRestartToApply",
	                             "settingsLocation",
	                             "backupCreatedThisRun",
	                             "/palvor_has_quit_normally"}) {
		EXPECT_NE(std::find(differing.begin(), differing.end(), expected), differing.end()) << expected;
	}
}

TEST(SettingsRecordTest, TheTwoSilentUserLifetimesAreSeparateFields) {
	Settings s;
	s.silent_user_lifetime = 99;
	// The plugin lifetime keeps its default of 1 after the talking UI lifetime changes, and the
	// reverse holds below.
	EXPECT_EQ(s.manual_plugin_silent_user_lifetime, 1);
	s.manual_plugin_silent_user_lifetime = 7;
	EXPECT_EQ(s.silent_user_lifetime, 99);
}

TEST(SettingsRecordTest, CopyAssignmentCopiesRunTimeFieldsToo) {
	Settings source;
	changeEverything(source);
	Settings target;
	// The comparison includes the run-time fields compared whole, so they must survive assignment
	// as well.
	target = source;
	EXPECT_EQ(differingKeys(source, target), std::vector< std::string >());
	EXPECT_EQ(target.settingsLocation, QStringLiteral("/tmp/elsewhere/palvor_settings.json"));
	EXPECT_TRUE(target.backupCreatedThisRun);
	EXPECT_TRUE(target.suppressIdentity);

	// The copy is independent of its source.
	source.language = QStringLiteral("de");
	source.shortcuts.clear();
	EXPECT_EQ(target.language, QStringLiteral("en"));
	EXPECT_EQ(target.shortcuts.size(), 1);
}

TEST(SettingsRecordTest, MoveKeepsEverythingAndLeavesTheSourceUsable) {
	Settings original;
	changeEverything(original);
	// A copy taken before moving is the reference for both the move-constructed and the
	// move-assigned record.
	const Settings expected = original;

	Settings moved(std::move(original));
	EXPECT_EQ(differingKeys(expected, moved), std::vector< std::string >());

	Settings assigned;
	assigned = std::move(moved);
	EXPECT_EQ(differingKeys(expected, assigned), std::vector< std::string >());

	// The moved-from records can be assigned again and then hold the new values.
	original = Settings();
	EXPECT_EQ(differingKeys(Settings(), original), std::vector< std::string >());
	moved = expected;
	EXPECT_EQ(differingKeys(expected, moved), std::vector< std::string >());
}

TEST(OverlaySettingsTest, EqualityFollowsEveryField) {
	const OverlaySettings reference;
	OverlaySettings other;
	// Each case below first resets other from reference, so exactly one field differs and the
	// inequality shows that field takes part in operator==.
	EXPECT_TRUE(reference == other);

	other.user_opacities[4] = 0.25;
	EXPECT_FALSE(reference == other);

	other = reference;
	other.username_colors[2] = QColor(1, 2, 3);
	EXPECT_FALSE(reference == other);

	other = reference;
	other.blacklist_exclude << QStringLiteral("game.exe");
	EXPECT_FALSE(reference == other);

	other = reference;
	other.avatar_alignment = Qt::AlignLeft;
	EXPECT_FALSE(reference == other);

	other = reference;
	other.fps_counter_rectangle.setHeight(0.5);
	EXPECT_FALSE(reference == other);
}

TEST(OverlaySettingsTest, NaNIsNeverEqual) {
	OverlaySettings overlay;
	overlay.zoom = std::nan("");
	// A NaN zoom makes the record unequal even to itself, since NaN compares unequal to every
	// value. Two records holding a NaN zoom will therefore report a difference.
	EXPECT_FALSE(overlay == overlay);
}

TEST(OverlaySettingsTest, TheThreeFontsAreEqual) {
	const OverlaySettings overlay;
	// Checking that the three fonts are equal first means the family, size and italic checks on
	// username_font cover all three.
	EXPECT_EQ(overlay.username_font, overlay.channel_font);
	EXPECT_EQ(overlay.username_font, overlay.fps_counter_font);
	EXPECT_EQ(overlay.username_font.family(), QStringLiteral("Verdana"));
	EXPECT_EQ(overlay.username_font.pointSize(), 20);
	EXPECT_FALSE(overlay.username_font.italic());
}
