/*
 * Builds the default state of the settings record: fixed sound-resource paths, a sentinel window
 * position, starting values for each group, and per-message-type log flags and sounds. Each
 * default construction also registers with Qt's meta-type system the value types the settings keep
 * in QVariants, then fills the two message maps. Registration therefore happens as a side effect
 * of the first Settings built, and later constructions repeat it.
 */
#include "settings/Settings.h"

#include "core/LogDispatch.h"
#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutMigration.h"
#include "settings/ShortcutTarget.h"

#include <QtCore/QOperatingSystemVersion>
#include <QtCore/QStandardPaths>

#include <limits>

// Paths with the ":/" prefix name files compiled into Qt's resource system rather than files on
// disk. The mute cue reuses the same file as the stop cue.
const QString Settings::defaultTransmitCueStart = QStringLiteral(":/on.ogg");
const QString Settings::defaultTransmitCueStop = QStringLiteral(":/off.ogg");
const QString Settings::defaultMuteCue = QStringLiteral(":/off.ogg");

// x is the smallest int and y the largest. The constructor starts both talkingui_position and
// search_window_position at this point.
const QPoint Settings::unsavedPosition(std::numeric_limits< int >::min(), std::numeric_limits< int >::max());

namespace {

/// Minimizing hides the window in the tray only on Windows older than Windows 7.
bool hideInTrayByDefault() {
#ifdef Q_OS_WIN
	// The running system's version is checked each time a Settings is built, so the default of
	// hide_in_tray depends on the machine.
	return QOperatingSystemVersion::current() < QOperatingSystemVersion::Windows7;
#else
	// Every non-Windows platform starts with hide_in_tray false.
	return false;
#endif
}

// Registers T under name and adds QDataStream operators, so a QVariant holding T can be written
// and read. The stream operators come from T's own operator<< and operator>>. For PluginSetting
// these carry only the flags, so a streamed QVariant loses the path.
template < typename T > void registerValueType(const char *name) {
	qRegisterMetaType< T >(name);
	qRegisterMetaTypeStreamOperators< T >(name);
	// Lets QVariant equality (shortcut data, plugin entries) compare the values rather than their bytes.
	if (!QMetaType::hasRegisteredComparators< T >()) {
		QMetaType::registerEqualsComparator< T >();
	}
}

void registerMetaTypes() {
	registerInputMetaTypes();

	// ShortcutTarget, ChannelTarget and PluginSetting get a name, streaming and comparison.
	// QVariant and the search enums get a name only.
	registerValueType< ShortcutTarget >("ShortcutTarget");
	registerValueType< ChannelTarget >("ChannelTarget");
	qRegisterMetaType< QVariant >("QVariant");
	registerValueType< PluginSetting >("PluginSetting");
	// Each search enum is registered under both spellings of the search window's nested name, with
	// and without the namespace, so a lookup by either string resolves to the same type.
	qRegisterMetaType< Search::SearchActions::UserAction >("Search::SearchDialog::UserAction");
	qRegisterMetaType< Search::SearchActions::UserAction >("SearchDialog::UserAction");
	qRegisterMetaType< Search::SearchActions::ChannelAction >("Search::SearchDialog::ChannelAction");
	qRegisterMetaType< Search::SearchActions::ChannelAction >("SearchDialog::ChannelAction");
}

// Fills the two maps keyed by LogDispatch message type. A blanket default is set first for every
// value in a range, then sounds and flags for particular types. The blanket loop must come first,
// because it overwrites every entry in its range.
void fillMessageDefaults(QMap< int, int > &flags, QMap< int, QString > &sounds) {
	constexpr int consoleTtsPopupLimit = 0x27;
	constexpr int console = 0x01;
	constexpr int consolePopup = 0x05;

	// Walks the integer values from Debug to UserStoppedListeningToChannel inclusive. Every type
	// in that range gets an entry: the 0x27 flags and an empty sound, unless overridden below.
	for (int type = LogDispatch::Debug; type <= LogDispatch::UserStoppedListeningToChannel; ++type) {
		flags[type] = consoleTtsPopupLimit;
		sounds[type] = QString();
	}

	sounds[LogDispatch::Critical] = QStringLiteral(":/Critical.ogg");
	sounds[LogDispatch::PermissionDenied] = QStringLiteral(":/PermissionDenied.ogg");
	for (const LogDispatch::MsgType type : {LogDispatch::YouSelfMuted, LogDispatch::YouSelfUnmuted,
	                                        LogDispatch::YouSelfDeafened, LogDispatch::YouSelfUndeafened}) {
		sounds[type] = QStringLiteral(":/SelfMutedDeafened.ogg");
	}
	sounds[LogDispatch::ServerConnected] = QStringLiteral(":/ServerConnected.ogg");
	sounds[LogDispatch::ServerDisconnected] = QStringLiteral(":/ServerDisconnected.ogg");
	sounds[LogDispatch::TextMessage] = QStringLiteral(":/TextMessage.ogg");
	// Copies the string that TextMessage holds at this point. The alias must come after that
	// assignment, and a later change to TextMessage's sound would not carry over.
	sounds[LogDispatch::PrivateTextMessage] = sounds[LogDispatch::TextMessage];
	sounds[LogDispatch::UserJoinedChannel] = QStringLiteral(":/UserJoinedChannel.ogg");
	sounds[LogDispatch::UserLeftChannel] = QStringLiteral(":/UserLeftChannel.ogg");
	// Both copies rely on the join and leave sounds having been set just above.
	sounds[LogDispatch::UserConnectedAndEnteredChannel] = sounds[LogDispatch::UserJoinedChannel];
	sounds[LogDispatch::UserLeftChannelAndDisconnected] = sounds[LogDispatch::UserLeftChannel];
	sounds[LogDispatch::UserMutedByYou] = QStringLiteral(":/UserMutedYouOrByYou.ogg");
	sounds[LogDispatch::UserMutedYou] = QStringLiteral(":/UserMutedYouOrByYou.ogg");
	sounds[LogDispatch::UserKickedYouOrByYou] = QStringLiteral(":/UserKickedYouOrByYou.ogg");
	sounds[LogDispatch::UserRecordingStateChanged] = QStringLiteral(":/RecordingStateChanged.ogg");

	// Debug gets console only and Warning gets the popup value. The types listed next also drop
	// back to console only; every other type in the range keeps 0x27.
	flags[LogDispatch::Debug] = console;
	flags[LogDispatch::Warning] = consolePopup;
	for (const LogDispatch::MsgType type :
	     {LogDispatch::Information, LogDispatch::UserJoinedServer, LogDispatch::UserLeftServer, LogDispatch::UserKicked,
	      LogDispatch::OtherSelfMutedDeafened, LogDispatch::UserMutedOther, LogDispatch::UserRenamed,
	      LogDispatch::PluginMessage}) {
		flags[type] = console;
	}
}

} // namespace

// Members absent from this list keep their in-class initializers or default construction; the two
// message maps start that way before the body fills them. input_channel_mask starts with all 64
// bits set. image_directory and recording_path take whatever QStandardPaths reports, which is an
// empty string when the location cannot be determined.
Settings::Settings()
    // group "audio" and the other audio-engine fields
    : transmit_mode(AudioTransmit::VAD), double_push_delay(0), ptt_hold(0), transmit_cue_when_ptt(true),
      transmit_cue_when_vad(false), transmit_cue_start(defaultTransmitCueStart),
      transmit_cue_stop(defaultTransmitCueStop), play_mute_cue(true), mute_cue_popup_shown(false),
      mute_cue(defaultMuteCue), transmit_position(false), unmute_on_undeaf(false), mute(false), deaf(false),
      enable_tts(false), display_users_before_channels(true), notification_volume(1.0f), cue_volume(1.0f),
      restrict_whispers_to_friends(false), notification_user_limit(20), tts_readback(false), tts_ignore_scope(false),
      tts_ignore_author(false), tts_volume(75), tts_threshold(250), audio_quality(20000), loudness(1000),
      voice_hold(20), jitter_buffer_size(1), allow_low_delay_mode(true), noise_cancel_mode(NoiseCancelMode::RNN),
      speex_noise_cancel_strength(-30), input_channel_mask(std::numeric_limits< quint64 >::max()), idle_time(300),
      idle_action(IdleAction::Nothing), undo_idle_action_upon_activity(false), vad_mode(VadMode::Amplitude),
      // On the level scale of the meters (0 at -96 dBFS, 1 at 0 dBFS, over the cleaned frame's mean
      // level): a transmission starts above -38 dBFS and goes on above -48 dBFS, so that ordinary
      // speech is sent without tuning and the quiet between sentences is not.
      vad_min(0.5f), vad_max(0.6f), frames_per_packet(4), volume(1.0f), external_applications_volume(0.5f),
      attenuate_external_applications_on_talk(false), attenuate_external_applications(false),
      attenuate_users_on_priority_speaker(false), attenuate_only_same_output(false), attenuate_loopback(false),
      output_delay(5),
      // group "audio_backend"
      alsa_input(QStringLiteral("default")), alsa_output(QStringLiteral("default")), pipewire_input(1),
      pipewire_output(2), jack_client_name(QStringLiteral("palvor")), jack_output(QStringLiteral("1")),
      jack_start_server(false), jack_autoconnect(true), portaudio_input(-1), portaudio_output(-1), enable_asio(true),
      exclusive_input(false), exclusive_output(false), echo_cancel_mode(EchoCancelMode::SpeexMixedChannel),
      // group "positional_audio"
      enable_positional_audio(false), use_headphone_mode(false), minimum_distance(1.0f), maximum_distance(15.0f),
      minimum_volume(0.0f), bloom(0.5f),
      // groups "win_overlay", "lcd", "shortcuts"
      win_overlay_helper_restart_cooldown_time(10000), enable_win_overlay_helper_x86(true),
      enable_win_overlay_helper_x64(true), lcd_userview_min_column_width(50), lcd_userview_splitter_width(2),
      enable_global_shortcuts(true), suppress_macos_event_tapping_message(false), enable_evdev(false),
      enable_xinput2(true), enable_gkey(false), enable_xbox_win(true), win_uiaccess(true),
      // groups "ui", "talkingui", "channel_hierarchy", "manual_plugin"
      max_log_length(0), use_24h_clock_format(true), log_message_margins(3), talkingui_position(unsavedPosition),
      display_talkingui(false), users_always_visible(false), local_user_stays_visible(false),
      abbreviate_channel_names(true), abbreviate_current_channel_name(false), display_local_listeners(false),
      relative_font_size(100), silent_user_lifetime(10), channel_hierarchy_depth(1), max_channel_name_length(20),
      name_prefix_count(3), name_postfix_count(2), abbreviation_replacement(QStringLiteral("...")),
      channel_name_separator(QStringLiteral("/")), manual_plugin_silent_user_lifetime(1),
      language(QStringLiteral("tr")), theme(QStringLiteral("Drenot")), theme_style(QStringLiteral("Dark")),
      prevent_window_states(false), window_layout(WindowLayout::Stacked),
      channel_expansion_mode(ChannelExpansionMode::ChannelsWithUsers), channel_drag_mode(ChannelDragMode::Ask),
      user_drag_mode(ChannelDragMode::Move), minimal_view(false), hide_frame(false), always_on_top(AlwaysOnTop::Never),
      quit_behavior(QuitBehavior::AlwaysAsk), show_developer_menu(false), lock_layout(false),
      hide_in_tray(hideInTrayByDefault()), display_talking_state_in_tray(true), send_usage_statistics(true),
      display_user_count(false), display_volume_adjustments(true), display_nicknames_only(false),
      use_selected_item_as_chatbar_target(false), filter_hides_empty_channel(true), filter_active(false),
      display_context_menu_entries_in_menu_bar(false),
      // group "search"
      search_for_users(true), search_for_channels(true), case_sensitive(false), regex(false),
      display_search_options(false), user_action(Search::SearchActions::UserAction::Join),
      channel_action(Search::SearchActions::ChannelAction::Join), search_window_position(unsavedPosition),
      // groups "last_connection", "misc", "update", "ptt_window"
      server_filter_mode(ServerFilterMode::ShowReachable),
      image_directory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)), check_for_updates(false),
      check_for_plugin_updates(false), auto_update_plugins(false), display_ptt_window(false),
      // groups "network", "privacy"
      restrict_to_tcp(false), reconnect_automatically(true), auto_connect_to_last_server(false),
      use_quality_of_service(true), disable_public_server_list(true), proxy_type(ProxyType::None), proxy_port(0),
      ping_interval(5000), connection_timeout(30000), force_udp_bind_to_tcp_address(true), max_in_flight_tcp_pings(4),
      ssl_ciphers(
          QStringLiteral("EECDH+AESGCM:EDH+aRSA+AESGCM:DHE-RSA-AES256-SHA:DHE-RSA-AES128-SHA:AES256-SHA:AES128-SHA")),
      hide_os_from_server(false), max_image_width(1024), max_image_height(1024), display_transmit_mode_combobox(false),
      high_contrast_mode(false),
      // groups "recording", "hidden", "misc"
      recording_path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
      recording_file(QStringLiteral("Drenot-%date-%time-%host-%user")), recording_mode(RecordingMode::Mixdown),
      recording_format(0), disable_connect_dialog_editing(false), viewed_server_ping_consent_message(false),
      audio_wizard_has_been_shown(false),
      // run-time fields
      suppressIdentity(false), loopMode(LoopMode::None), loopPacketLoss(0.0f), loopMaxDelay(0.0f),
      requireRestartToApply(false), shortcutsHoldServerBindings(false), backupCreatedThisRun(false),
      identityUnreadable(false), palvor_has_quit_normally(false) {
	// Registration runs before the constructor returns, so the registered names, stream operators
	// and comparators exist once any Settings exists.
	registerMetaTypes();
	// messageFlags and messageSounds are filled only here in the body, after every member has been
	// initialized.
	fillMessageDefaults(messageFlags, messageSounds);
}
