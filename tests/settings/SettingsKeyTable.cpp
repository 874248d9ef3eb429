/*
 * Builds, once, a table with one entry for every key of the settings file. Each entry holds the
 * key's group, its name, its type as text, and three function pointers: one checks a
 * default-constructed Settings against the expected default, one compares the field in two
 * records, and one returns the field's address. The KEY and OVERLAY macros generate these pointers
 * from capture-less lambdas. The static_assert inside each lambda makes the build fail when a
 * stated type no longer matches the member's declared type. The describe, equalValues and check
 * helpers turn a mismatch into a gtest failure message that shows both values.
 */
#include "SettingsKeyTable.h"

#include <QtCore/QDebug>
#include <QtCore/QStandardPaths>

#include <array>
#include <limits>
#include <type_traits>

// Built by hand from the tables of the settings file's groups: group, key, type and default of
// every key. The field a key names is given beside it; the type is checked at compile time.

namespace {

// Together with maxInt, this forms the expected default of the two QPoint members, written as
// QPoint{minInt, maxInt}.
constexpr int minInt = std::numeric_limits< int >::min();
constexpr int maxInt = std::numeric_limits< int >::max();

// Formats a value for the failure message of check. The if constexpr branches are chosen at
// compile time from T alone, so each instantiation compiles only the branch that fits its type.
template < typename T > QString describe(const T &value) {
	// Enums are tested first because they are not integral types and have no QString::number
	// overload. Widening to qint64 before arg() prints the underlying number, so an enum holding 2
	// reads "enum 2".
	if constexpr (std::is_enum_v< T >) {
		return QStringLiteral("enum %1").arg(static_cast< qint64 >(value));
	} else if constexpr (std::is_floating_point_v< T >) {
		// Seventeen significant digits show floats and doubles exactly, so two values that differ
		// only in late digits print differently. For example, 0.1f widened to double prints as
		// 0.10000000149011612 rather than 0.1.
		return QString::number(static_cast< double >(value), 'g', 17);
	} else if constexpr (std::is_integral_v< T >) {
		// bool is an integral type, so a bool takes this branch and prints as 1 or 0 rather than
		// true or false.
		return QString::number(value);
	} else {
		// Every other type, such as QString, QColor, QFont, QRectF or QList, is written through
		// Qt's QDebug streaming into text.
		QString text;
		// nospace() removes the separator that QDebug otherwise inserts between items.
		QDebug(&text).nospace() << value;
		return text;
	}
}

// This overload is more specialised than the single-value template, so std::array members such as
// the five-colour and five-opacity arrays take it. Each element is described separately and the
// result is joined, so two opacities print as "[0.5, 0.875]".
template < typename T, std::size_t N > QString describe(const std::array< T, N > &values) {
	// Elements keep their array order, so a wrong value can be found by its position in the list.
	QStringList parts;
	for (const T &value : values) {
		// The element type decides which describe overload runs. QColor elements therefore go
		// through the QDebug branch, and double elements through the 17-digit branch.
		parts << describe(value);
	}
	// With an empty array, join gives an empty string, and the result is "[]".
	return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// As a non-template function, this overload is preferred over the template for a KeyPair. It
// prints only the number of certificates and whether a private key is present, never the key
// material itself.
QString describe(const Settings::KeyPair &pair) {
	// A default KeyPair is the expected value of the certificate entry, so a failure reads like
	// "KeyPair(0 certificates, key null)".
	return QStringLiteral("KeyPair(%1 certificates, key %2)")
	    .arg(pair.certificates.size())
	    .arg(pair.privateKey.isNull() ? QStringLiteral("null") : QStringLiteral("set"));
}

// Every type except QRectF is compared with its own operator==. For QStringList, QList<QVariant>
// and std::array, this compares the elements in order.
template < typename T > bool equalValues(const T &a, const T &b) {
	return a == b;
}

// Rectangles are compared exactly, not with QRectF's fuzzy equality.
bool equalValues(const QRectF &a, const QRectF &b) {
	// QRectF's operator== allows a small tolerance. Comparing the four coordinates with plain ==
	// means a rectangle saved as 0.023437999188899994 only matches when exactly that double is
	// read back.
	return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Returns a gtest AssertionResult, so callers can use it in EXPECT_TRUE and get the "is …,
// expected …" text without any extra formatting.
template < typename T >::testing::AssertionResult check(const T &actual, const T &expected) {
	// equalValues goes through overload resolution here, so a QRectF picks the exact comparison
	// while every other type uses the template.
	if (equalValues(actual, expected)) {
		return ::testing::AssertionSuccess();
	}
	// The message puts the actual value first and the expected default second, both formatted by
	// describe and converted to std::string for gtest's stream.
	return ::testing::AssertionFailure() << "is " << describe(actual).toStdString() << ", expected "
	                                     << describe(expected).toStdString();
}

// The expected default of image_directory depends on the machine and user running the test. It is
// read through QStandardPaths, and the check lambda calls it each time it runs, because the table
// only stores functions, not values.
QString picturesFolder() {
	return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}
// This works like picturesFolder, for recording_path: the expected value follows the running
// system's documents location.
QString documentsFolder() {
	return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The five default username colours, in array order. The first and last entries are the same grey.
std::array< QColor, 5 > defaultUserNameColors() {
	// Returned by value and passed to OVERLAY as the single initialiser of ColorArray, so the
	// expected array is a copy of this one.
	return {QColor(170, 170, 170), QColor(255, 255, 255), QColor(128, 255, 128), QColor(255, 128, 255),
	        QColor(170, 170, 170)};
}

// The expected default of the three overlay font members. Each check builds a fresh QFont, and
// QFont equality compares the family and the point size set here along with the other attributes.
QFont verdana20() {
	QFont font(QStringLiteral("Verdana"));
	// The expected default uses a point size, not a pixel size, so a stored font must also carry
	// point size 20 to match.
	font.setPointSize(20);
	return font;
}

} // namespace

// Builds one entry for a field of Settings itself. GROUP and NAME are string literals, so NAME "
// has the wrong type" concatenates at compile time into the static_assert message. TYPE is
// stringified for the type column. TYPE{__VA_ARGS__} builds the expected default: with no
// arguments this is value-initialisation (an empty QString, false or 0). A single integer
// list-initialises an enum, so transmit_mode's 1 becomes AudioTransmit{1}. The three lambdas
// capture nothing, so they convert to the plain function pointers of SettingsKeySpec. The third
// lambda returns the member's address, which lets the fields be ordered by their position in the
// record.
#define KEY(GROUP, NAME, MEMBER, TYPE, ...)                                                                            \
	SettingsKeySpec {                                                                                                  \
		GROUP, NAME, #TYPE,                                                                                            \
		    [](const Settings &s) {                                                                                    \
			    static_assert(std::is_same_v< decltype(Settings::MEMBER), TYPE >, NAME " has the wrong type");         \
			    return check< TYPE >(s.MEMBER, TYPE{__VA_ARGS__});                                                     \
		    },                                                                                                         \
		    [](const Settings &a, const Settings &b) { return equalValues(a.MEMBER, b.MEMBER); },                      \
		    [](const Settings &s) -> const void * { return &s.MEMBER; }                                                \
	}

// The same as KEY, but for members of the nested overlay object. The group is fixed to "overlay",
// the stored name is the stringified member name, and the static_assert checks the member's type
// in OverlaySettings. Because the name comes from #NAME, an overlay key and its member always
// share one spelling, while KEY lets the two differ.
#define OVERLAY(NAME, TYPE, ...)                                                                                       \
	SettingsKeySpec {                                                                                                  \
		"overlay", #NAME, #TYPE,                                                                                       \
		    [](const Settings &s) {                                                                                    \
			    static_assert(std::is_same_v< decltype(OverlaySettings::NAME), TYPE >, #NAME " has the wrong type");   \
			    return check< TYPE >(s.overlay.NAME, TYPE{__VA_ARGS__});                                               \
		    },                                                                                                         \
		    [](const Settings &a, const Settings &b) { return equalValues(a.overlay.NAME, b.overlay.NAME); },          \
		    [](const Settings &s) -> const void * { return &s.overlay.NAME; }                                          \
	}

using AudioTransmit = Settings::AudioTransmit;
using VadMode = Settings::VadMode;
using NoiseCancelMode = Settings::NoiseCancelMode;
using IdleAction = Settings::IdleAction;
using ProxyType = Settings::ProxyType;
using ChannelExpansionMode = Settings::ChannelExpansionMode;
using ChannelDragMode = Settings::ChannelDragMode;
using AlwaysOnTop = Settings::AlwaysOnTop;
using QuitBehavior = Settings::QuitBehavior;
using WindowLayout = Settings::WindowLayout;
using ServerFilterMode = Settings::ServerFilterMode;
using RecordingMode = Settings::RecordingMode;
using UserAction = Search::SearchActions::UserAction;
using ChannelAction = Search::SearchActions::ChannelAction;
using ShowMode = OverlaySettings::ShowMode;
using SortMode = OverlaySettings::SortMode;
using ExclusionMode = OverlaySettings::ExclusionMode;
using VariantList = QList< QVariant >;
using ColorArray = std::array< QColor, 5 >;
using OpacityArray = std::array< double, 5 >;
using KeyPair = Settings::KeyPair;

// Returns the same vector on every call. It is built on the first call as a function-local static,
// whose initialisation C++ guarantees runs once even when several threads make that first call.
// The order of the entries follows the declaration in the header: the grouped keys, then the
// overlay members, then the top-level members. A key is identified by its group and name together,
// not by its name alone: "silent_user_lifetime" appears under both "talkingui" and
// "manual_plugin", mapped to different members.
const std::vector< SettingsKeySpec > &settingsKeyTable() {
	// Each entry is a braced SettingsKeySpec. The settings_version entry near the end is the only
	// one written out by hand: its check always succeeds, its comparison always returns true, and
	// its address is nullptr. Any code that sorts or dereferences entries by address must
	// therefore handle that null.
	static const std::vector< SettingsKeySpec > table = {
	    KEY("misc", "database_location", database_location, QString),
	    KEY("misc", "image_directory", image_directory, QString, picturesFolder()),
	    KEY("misc", "audio_wizard_has_been_shown", audio_wizard_has_been_shown, bool, false),
	    KEY("misc", "viewed_server_ping_consent_message", viewed_server_ping_consent_message, bool, false),
	    KEY("misc", "crash_report_email_address", crash_report_email_address, QString),

	    KEY("audio", "unmute_on_undeaf", unmute_on_undeaf, bool, false),
	    KEY("audio", "mute", mute, bool, false),
	    KEY("audio", "deaf", deaf, bool, false),
	    KEY("audio", "transmit_mode", transmit_mode, AudioTransmit, 1),
	    KEY("audio", "double_push_delay", double_push_delay, quint64, 0),
	    KEY("audio", "ptt_hold", ptt_hold, quint64, 0),
	    KEY("audio", "transmit_cue_when_ptt", transmit_cue_when_ptt, bool, true),
	    KEY("audio", "transmit_cue_when_vad", transmit_cue_when_vad, bool, false),
	    KEY("audio", "transmit_cue_start", transmit_cue_start, QString, ":/on.ogg"),
	    KEY("audio", "transmit_cue_stop", transmit_cue_stop, QString, ":/off.ogg"),
	    KEY("audio", "play_mute_cue", play_mute_cue, bool, true),
	    KEY("audio", "mute_cue", mute_cue, QString, ":/off.ogg"),
	    KEY("audio", "mute_cue_popup_shown", mute_cue_popup_shown, bool, false),
	    KEY("audio", "audio_quality", audio_quality, int, 20000),
	    KEY("audio", "loudness", loudness, int, 1000),
	    KEY("audio", "volume", volume, float, 1.0f),
	    KEY("audio", "external_applications_volume", external_applications_volume, float, 0.5f),
	    KEY("audio", "attenuate_external_applications", attenuate_external_applications, bool, false),
	    KEY("audio", "attenuate_external_applications_on_talk", attenuate_external_applications_on_talk, bool, false),
	    KEY("audio", "attenuate_users_on_priority_speaker", attenuate_users_on_priority_speaker, bool, false),
	    KEY("audio", "attenuate_only_same_output", attenuate_only_same_output, bool, false),
	    KEY("audio", "attenuate_loopback", attenuate_loopback, bool, false),
	    KEY("audio", "vad_mode", vad_mode, VadMode, 0),
	    KEY("audio", "vad_min", vad_min, float, 0.5f),
	    KEY("audio", "vad_max", vad_max, float, 0.6f),
	    KEY("audio", "noise_cancel_mode", noise_cancel_mode, NoiseCancelMode, 2),
	    KEY("audio", "speex_noise_cancel_strength", speex_noise_cancel_strength, int, -30),
	    KEY("audio", "input_channel_mask", input_channel_mask, quint64, 0xFFFFFFFFFFFFFFFFull),
	    KEY("audio", "allow_low_delay_mode", allow_low_delay_mode, bool, true),
	    KEY("audio", "voice_hold", voice_hold, int, 20),
	    KEY("audio", "output_delay", output_delay, int, 5),
	    KEY("audio", "echo_cancel_mode", echo_cancel_mode, EchoCancelMode, 1),
	    KEY("audio", "exclusive_input", exclusive_input, bool, false),
	    KEY("audio", "exclusive_output", exclusive_output, bool, false),
	    KEY("audio", "input_system", input_system, QString),
	    KEY("audio", "output_system", output_system, QString),
	    KEY("audio", "notification_volume", notification_volume, float, 1.0f),
	    KEY("audio", "cue_volume", cue_volume, float, 1.0f),
	    KEY("audio", "restrict_whispers_to_friends", restrict_whispers_to_friends, bool, false),
	    KEY("audio", "notification_user_limit", notification_user_limit, int, 20),

	    KEY("idle", "idle_time", idle_time, quint32, 300),
	    KEY("idle", "idle_action", idle_action, IdleAction, 0),
	    KEY("idle", "undo_idle_action_upon_activity", undo_idle_action_upon_activity, bool, false),

	    KEY("positional_audio", "enable_positional_audio", enable_positional_audio, bool, false),
	    KEY("positional_audio", "minimum_distance", minimum_distance, float, 1.0f),
	    KEY("positional_audio", "maximum_distance", maximum_distance, float, 15.0f),
	    KEY("positional_audio", "minimum_volume", minimum_volume, float, 0.0f),
	    KEY("positional_audio", "bloom", bloom, float, 0.5f),
	    KEY("positional_audio", "use_headphone_mode", use_headphone_mode, bool, false),
	    KEY("positional_audio", "transmit_position", transmit_position, bool, false),

	    KEY("network", "jitter_buffer_size", jitter_buffer_size, int, 1),
	    KEY("network", "frames_per_packet", frames_per_packet, int, 4),
	    KEY("network", "restrict_to_tcp", restrict_to_tcp, bool, false),
	    KEY("network", "use_quality_of_service", use_quality_of_service, bool, true),
	    KEY("network", "reconnect_automatically", reconnect_automatically, bool, true),
	    KEY("network", "auto_connect_to_last_server", auto_connect_to_last_server, bool, false),
	    KEY("network", "proxy_type", proxy_type, ProxyType, 0),
	    KEY("network", "proxy_host", proxy_host, QString),
	    KEY("network", "proxy_port", proxy_port, quint16, 0),
	    KEY("network", "proxy_username", proxy_username, QString),
	    KEY("network", "proxy_password", proxy_password, QString),
	    KEY("network", "max_image_width", max_image_width, int, 1024),
	    KEY("network", "max_image_height", max_image_height, int, 1024),
	    KEY("network", "service_prefix", service_prefix, QString),
	    KEY("network", "max_in_flight_tcp_pings", max_in_flight_tcp_pings, int, 4),
	    KEY("network", "ping_interval", ping_interval, int, 5000),
	    KEY("network", "connection_timeout", connection_timeout, int, 30000),
	    KEY("network", "force_udp_bind_to_tcp_address", force_udp_bind_to_tcp_address, bool, true),
	    KEY("network", "ssl_ciphers", ssl_ciphers, QString,
	        "EECDH+AESGCM:EDH+aRSA+AESGCM:DHE-RSA-AES256-SHA:DHE-RSA-AES128-SHA:AES256-SHA:AES128-SHA"),

	    KEY("audio_backend", "enable_asio", enable_asio, bool, true),
	    KEY("audio_backend", "asio_class", asio_class, QString),
	    KEY("audio_backend", "asio_microphone", asio_microphone, VariantList),
	    KEY("audio_backend", "asio_speaker", asio_speaker, VariantList),
	    KEY("audio_backend", "wasapi_input", wasapi_input, QString),
	    KEY("audio_backend", "wasapi_output", wasapi_output, QString),
	    KEY("audio_backend", "wasapi_role", wasapi_role, QString),
	    KEY("audio_backend", "alsa_input", alsa_input, QString, "default"),
	    KEY("audio_backend", "alsa_output", alsa_output, QString, "default"),
	    KEY("audio_backend", "pipewire_input", pipewire_input, quint8, 1),
	    KEY("audio_backend", "pipewire_output", pipewire_output, quint8, 2),
	    KEY("audio_backend", "pulseaudio_input", pulseaudio_input, QString),
	    KEY("audio_backend", "pulseaudio_output", pulseaudio_output, QString),
	    KEY("audio_backend", "jack_output", jack_output, QString, "1"),
	    KEY("audio_backend", "jack_start_server", jack_start_server, bool, false),
	    KEY("audio_backend", "jack_autoconnect", jack_autoconnect, bool, true),
	    KEY("audio_backend", "jack_client_name", jack_client_name, QString, "palvor"),
	    KEY("audio_backend", "oss_input", oss_input, QString),
	    KEY("audio_backend", "oss_output", oss_output, QString),
	    KEY("audio_backend", "coreaudio_input", coreaudio_input, QString),
	    KEY("audio_backend", "coreaudio_output", coreaudio_output, QString),
	    KEY("audio_backend", "portaudio_input", portaudio_input, int, -1),
	    KEY("audio_backend", "portaudio_output", portaudio_output, int, -1),

	    KEY("tts", "enable_tts", enable_tts, bool, false),
	    KEY("tts", "tts_volume", tts_volume, int, 75),
	    KEY("tts", "tts_threshold", tts_threshold, int, 250),
	    KEY("tts", "tts_readback", tts_readback, bool, false),
	    KEY("tts", "tts_ignore_scope", tts_ignore_scope, bool, false),
	    KEY("tts", "tts_ignore_author", tts_ignore_author, bool, false),
	    KEY("tts", "tts_language", tts_language, QString),

	    KEY("privacy", "hide_os_from_server", hide_os_from_server, bool, false),

	    KEY("ui", "language", language, QString, "tr"),
	    KEY("ui", "theme", theme, QString, "Drenot"),
	    KEY("ui", "theme_style", theme_style, QString, "Dark"),
	    KEY("ui", "channel_expansion_mode", channel_expansion_mode, ChannelExpansionMode, 1),
	    KEY("ui", "channel_drag_mode", channel_drag_mode, ChannelDragMode, 0),
	    KEY("ui", "user_drag_mode", user_drag_mode, ChannelDragMode, 2),
	    KEY("ui", "always_on_top", always_on_top, AlwaysOnTop, 0),
	    KEY("ui", "quit_behavior", quit_behavior, QuitBehavior, 0),
	    KEY("ui", "show_developer_menu", show_developer_menu, bool, false),
	    KEY("ui", "lock_layout", lock_layout, bool, false),
	    KEY("ui", "minimal_view", minimal_view, bool, false),
	    KEY("ui", "hide_frame", hide_frame, bool, false),
	    KEY("ui", "display_users_before_channels", display_users_before_channels, bool, true),
	    KEY("ui", "window_geometry", window_geometry, QByteArray),
	    KEY("ui", "minimal_view_window_geometry", minimal_view_window_geometry, QByteArray),
	    KEY("ui", "window_state", window_state, QByteArray),
	    KEY("ui", "minimal_view_window_state", minimal_view_window_state, QByteArray),
	    KEY("ui", "prevent_window_states", prevent_window_states, bool, false),
	    KEY("ui", "window_layout", window_layout, WindowLayout, 1),
	    KEY("ui", "server_filter_mode", server_filter_mode, ServerFilterMode, 1),
	    // Only Windows older than Windows 7 hides the window in the tray by default.
	    KEY("ui", "hide_in_tray", hide_in_tray, bool, false),
	    KEY("ui", "display_talking_state_in_tray", display_talking_state_in_tray, bool, true),
	    KEY("ui", "send_usage_statistics", send_usage_statistics, bool, true),
	    KEY("ui", "display_user_count", display_user_count, bool, false),
	    KEY("ui", "display_volume_adjustments", display_volume_adjustments, bool, true),
	    KEY("ui", "display_nicknames_only", display_nicknames_only, bool, false),
	    KEY("ui", "use_selected_item_as_chatbar_target", use_selected_item_as_chatbar_target, bool, false),
	    KEY("ui", "filter_hides_empty_channel", filter_hides_empty_channel, bool, true),
	    KEY("ui", "filter_active", filter_active, bool, false),
	    KEY("ui", "display_context_menu_entries_in_menu_bar", display_context_menu_entries_in_menu_bar, bool, false),
	    KEY("ui", "display_transmit_mode_combobox", display_transmit_mode_combobox, bool, false),
	    KEY("ui", "high_contrast_mode", high_contrast_mode, bool, false),
	    KEY("ui", "max_log_length", max_log_length, int, 0),
	    KEY("ui", "use_24h_clock_format", use_24h_clock_format, bool, true),
	    KEY("ui", "log_message_margins", log_message_margins, int, 3),
	    KEY("ui", "disable_public_server_list", disable_public_server_list, bool, true),

	    KEY("update", "check_for_updates", check_for_updates, bool, false),
	    KEY("update", "check_for_plugin_updates", check_for_plugin_updates, bool, false),
	    KEY("update", "auto_update_plugins", auto_update_plugins, bool, false),

	    KEY("last_connection", "username", username, QString),
	    KEY("last_connection", "server_name", server_name, QString),

	    KEY("talkingui", "talkingui_position", talkingui_position, QPoint, minInt, maxInt),
	    KEY("talkingui", "display_talkingui", display_talkingui, bool, false),
	    KEY("talkingui", "users_always_visible", users_always_visible, bool, false),
	    KEY("talkingui", "local_user_stays_visible", local_user_stays_visible, bool, false),
	    KEY("talkingui", "abbreviate_channel_names", abbreviate_channel_names, bool, true),
	    KEY("talkingui", "abbreviate_current_channel_name", abbreviate_current_channel_name, bool, false),
	    KEY("talkingui", "display_local_listeners", display_local_listeners, bool, false),
	    KEY("talkingui", "relative_font_size", relative_font_size, int, 100),
	    KEY("talkingui", "silent_user_lifetime", silent_user_lifetime, int, 10),
	    KEY("talkingui", "channel_hierarchy_depth", channel_hierarchy_depth, int, 1),
	    KEY("talkingui", "max_channel_name_length", max_channel_name_length, int, 20),
	    KEY("talkingui", "name_prefix_count", name_prefix_count, int, 3),
	    KEY("talkingui", "name_postfix_count", name_postfix_count, int, 2),
	    KEY("talkingui", "abbreviation_replacement", abbreviation_replacement, QString, "..."),

	    KEY("channel_hierarchy", "channel_name_separator", channel_name_separator, QString, "/"),

	    KEY("manual_plugin", "silent_user_lifetime", manual_plugin_silent_user_lifetime, int, 1),

	    KEY("ptt_window", "display_ptt_window", display_ptt_window, bool, false),
	    KEY("ptt_window", "ptt_window_geometry", ptt_window_geometry, QByteArray),

	    KEY("recording", "recording_path", recording_path, QString, documentsFolder()),
	    KEY("recording", "recording_file", recording_file, QString, "Drenot-%date-%time-%host-%user"),
	    KEY("recording", "recording_mode", recording_mode, RecordingMode, 0),
	    KEY("recording", "recording_format", recording_format, int, 0),

	    KEY("hidden", "disable_connect_dialog_editing", disable_connect_dialog_editing, bool, false),

	    KEY("win_overlay", "enable_win_overlay_helper_x86", enable_win_overlay_helper_x86, bool, true),
	    KEY("win_overlay", "enable_win_overlay_helper_x64", enable_win_overlay_helper_x64, bool, true),
	    KEY("win_overlay", "win_overlay_helper_restart_cooldown_time", win_overlay_helper_restart_cooldown_time, int,
	        10000),

	    KEY("lcd", "lcd_userview_min_column_width", lcd_userview_min_column_width, int, 50),
	    KEY("lcd", "lcd_userview_splitter_width", lcd_userview_splitter_width, int, 2),

	    KEY("shortcuts", "enable_global_shortcuts", enable_global_shortcuts, bool, true),
	    KEY("shortcuts", "suppress_macos_event_tapping_message", suppress_macos_event_tapping_message, bool, false),
	    KEY("shortcuts", "enable_evdev", enable_evdev, bool, false),
	    KEY("shortcuts", "enable_xinput2", enable_xinput2, bool, true),
	    KEY("shortcuts", "enable_gkey", enable_gkey, bool, false),
	    KEY("shortcuts", "enable_xbox_win", enable_xbox_win, bool, true),
	    KEY("shortcuts", "win_uiaccess", win_uiaccess, bool, true),

	    KEY("search", "search_for_users", search_for_users, bool, true),
	    KEY("search", "search_for_channels", search_for_channels, bool, true),
	    KEY("search", "case_sensitive", case_sensitive, bool, false),
	    KEY("search", "regex", regex, bool, false),
	    KEY("search", "display_search_options", display_search_options, bool, false),
	    KEY("search", "user_action", user_action, UserAction, 1),
	    KEY("search", "channel_action", channel_action, ChannelAction, 1),
	    KEY("search", "search_window_position", search_window_position, QPoint, minInt, maxInt),

	    OVERLAY(enable_overlay, bool, false),
	    OVERLAY(style, QString),
	    OVERLAY(show_mode, ShowMode, 3),
	    OVERLAY(always_self, bool, true),
	    OVERLAY(active_time, int, 5),
	    OVERLAY(sort_mode, SortMode, 0),
	    OVERLAY(x_position, float, 1.0f),
	    OVERLAY(y_position, float, 0.0f),
	    OVERLAY(zoom, double, 0.875),
	    OVERLAY(columns, quint32, 1),
	    OVERLAY(username_colors, ColorArray, defaultUserNameColors()),
	    OVERLAY(username_font, QFont, verdana20()),
	    OVERLAY(channel_color, QColor, 255, 255, 128),
	    OVERLAY(channel_font, QFont, verdana20()),
	    OVERLAY(fps_counter_color, QColor, 255, 255, 255),
	    OVERLAY(fps_counter_font, QFont, verdana20()),
	    OVERLAY(box_pad, double, 0.00390625),
	    OVERLAY(box_stroke_width, double, 0.0),
	    OVERLAY(box_color, QColor, 0, 0, 0, 224),
	    OVERLAY(box_fill_color, QColor, 0, 0, 0),
	    OVERLAY(show_username, bool, true),
	    OVERLAY(show_channel, bool, false),
	    OVERLAY(show_mute_deaf, bool, true),
	    OVERLAY(show_avatar, bool, true),
	    OVERLAY(show_box, bool, true),
	    OVERLAY(show_fps_counter, bool, false),
	    OVERLAY(show_time, bool, false),
	    OVERLAY(username_opacity, double, 1.0),
	    OVERLAY(channel_opacity, double, 0.875),
	    OVERLAY(mute_deaf_opacity, double, 0.875),
	    OVERLAY(avatar_opacity, double, 1.0),
	    OVERLAY(user_opacities, OpacityArray, 0.5, 0.875, 0.875, 0.875, 0.5),
	    OVERLAY(fps_counter_opacity, double, 0.75),
	    OVERLAY(username_rectangle, QRectF, 0.015625, -0.015625, 0.25, 0.03125),
	    OVERLAY(channel_rectangle, QRectF, 0.03125, -0.015625, 0.1875, 0.015625),
	    OVERLAY(mute_deaf_rectangle, QRectF, 0.234375, -0.015625, 0.03125, 0.03125),
	    OVERLAY(avatar_rectangle, QRectF, -0.03125, -0.015625, 0.03125, 0.03125),
	    OVERLAY(fps_counter_rectangle, QRectF, 0, 0.05000000074505806, -1, 0.023437999188899994),
	    OVERLAY(time_rectangle, QRectF, 0, 0, -1, 0.023437999188899994),
	    OVERLAY(username_alignment, Qt::Alignment, QFlag(0x81)),
	    OVERLAY(channel_alignment, Qt::Alignment, QFlag(0x21)),
	    OVERLAY(mute_deaf_alignment, Qt::Alignment, QFlag(0x82)),
	    OVERLAY(avatar_alignment, Qt::Alignment, QFlag(0x84)),
	    OVERLAY(exclusion_mode, ExclusionMode, 0),
	    OVERLAY(launchers, QStringList),
	    OVERLAY(launchers_exclude, QStringList),
	    OVERLAY(whitelist, QStringList),
	    OVERLAY(whitelist_exclude, QStringList),
	    OVERLAY(paths, QStringList),
	    OVERLAY(paths_exclude, QStringList),
	    OVERLAY(blacklist, QStringList),
	    OVERLAY(blacklist_exclude, QStringList),

	    SettingsKeySpec{"", "settings_version", "document only (always the integer 1)",
	                    [](const Settings &) { return ::testing::AssertionSuccess(); },
	                    [](const Settings &, const Settings &) { return true; },
	                    [](const Settings &) -> const void * { return nullptr; }},
	    KEY("", "certificate", certificate, KeyPair),
	    KEY("", "palvor_has_quit_normally", palvor_has_quit_normally, bool, false),
	};
	// A reference to the static is returned, so it stays valid for the whole program and callers
	// never copy the table.
	return table;
}
