// One-time import of the settings that older versions kept through QSettings, in an INI file or in
// the platform's native store. The old source is only read.

#include "settings/Settings.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsPrompts.h"

#include "identity/Identity.h"
#include "platform/NativeSettings.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutMigration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRectF>
#include <QtCore/QSettings>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>
#include <type_traits>

namespace {

// legacyLoad compares the whole path with this text; only an exact match selects the platform's
// native store instead of an INI file.
const QString registryMarker = QStringLiteral(":::::REGISTRY:::::");

// Each reader takes the field's current value as the default, so an absent key leaves it alone,
// and converts the stored value as QVariant does (a text that is no number gives 0).

void read(const QSettings &store, const QString &key, bool &field) {
	field = store.value(key, field).toBool();
}
void read(const QSettings &store, const QString &key, int &field) {
	field = store.value(key, field).toInt();
}
void read(const QSettings &store, const QString &key, quint32 &field) {
	field = store.value(key, field).toUInt();
}
void read(const QSettings &store, const QString &key, quint64 &field) {
	field = store.value(key, field).toULongLong();
}
void read(const QSettings &store, const QString &key, quint16 &field) {
	// The value is taken as unsigned and then narrowed, keeping its low 16 bits: a stored 70000
	// becomes 4464.
	field = static_cast< quint16 >(store.value(key, field).toUInt());
}
void read(const QSettings &store, const QString &key, quint8 &field) {
	// Narrowed to the low 8 bits in the same way: a stored 300 becomes 44.
	field = static_cast< quint8 >(store.value(key, field).toUInt());
}
void read(const QSettings &store, const QString &key, float &field) {
	field = store.value(key, field).toFloat();
}
void read(const QSettings &store, const QString &key, double &field) {
	field = store.value(key, field).toDouble();
}
void read(const QSettings &store, const QString &key, QString &field) {
	field = store.value(key, field).toString();
}
void read(const QSettings &store, const QString &key, QByteArray &field) {
	field = store.value(key, field).toByteArray();
}
void read(const QSettings &store, const QString &key, QPoint &field) {
	field = store.value(key, field).toPoint();
}
void read(const QSettings &store, const QString &key, QRectF &field) {
	field = store.value(key, field).toRectF();
}
void read(const QSettings &store, const QString &key, QStringList &field) {
	field = store.value(key, field).toStringList();
}
void read(const QSettings &store, const QString &key, QList< QVariant > &field) {
	field = store.value(key, field).toList();
}
void read(const QSettings &store, const QString &key, QColor &field) {
	field = store.value(key, field).value< QColor >();
}
void read(const QSettings &store, const QString &key, QFont &field) {
	field = store.value(key, field).value< QFont >();
}
void read(const QSettings &store, const QString &key, Qt::Alignment &field) {
	// Alignment flags are stored as a plain int; the current flags, as an int, serve as the
	// default, and the int read back is turned into flags again.
	field = Qt::Alignment(store.value(key, static_cast< int >(field)).toInt());
}

/// An enumeration stored by its number. A number that names no value of the enumeration leaves
/// the field as it was: such a value could never be written to the settings file again.
template < typename Enum, typename = std::enable_if_t< std::is_enum_v< Enum > > >
void read(const QSettings &store, const QString &key, Enum &field) {
	// The default is the field's own number, so an absent key passes the range check and rewrites
	// the same value; a text that is no number gives 0 and so selects the first value.
	const int number = store.value(key, static_cast< int >(field)).toInt();
	// The range check relies on the values running from 0 upward without gaps: for an enumeration
	// with four spellings, 0 to 3 are taken and 4 or -1 leaves the field alone.
	if (number >= 0 && static_cast< std::size_t >(number) < EnumSpellings< Enum >::spellings.size()) {
		field = static_cast< Enum >(number);
	}
}

// Reads the audio keys into r one by one; the overload called is chosen by the field's type, so
// changing a field's type changes how its stored value is converted. Only the noise-suppression
// and echo keys depend on each other.
void readAudio(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("audio/mute"), r.mute);
	read(s, QStringLiteral("audio/deaf"), r.deaf);
	// transmit_mode, like vad_mode below, goes through the enumeration reader, so an unknown
	// stored number keeps the current mode.
	read(s, QStringLiteral("audio/transmit"), r.transmit_mode);
	read(s, QStringLiteral("audio/doublepush"), r.double_push_delay);
	read(s, QStringLiteral("audio/ptthold"), r.ptt_hold);
	read(s, QStringLiteral("audio/pushclick"), r.transmit_cue_when_ptt);
	read(s, QStringLiteral("audio/pushclickon"), r.transmit_cue_start);
	read(s, QStringLiteral("audio/pushclickoff"), r.transmit_cue_stop);
	read(s, QStringLiteral("audio/mutecue"), r.play_mute_cue);
	read(s, QStringLiteral("audio/mutecuepath"), r.mute_cue);
	read(s, QStringLiteral("audio/quality"), r.audio_quality);
	read(s, QStringLiteral("audio/loudness"), r.loudness);
	read(s, QStringLiteral("audio/volume"), r.volume);
	read(s, QStringLiteral("audio/othervolume"), r.external_applications_volume);
	read(s, QStringLiteral("audio/attenuateothers"), r.attenuate_external_applications);
	read(s, QStringLiteral("audio/attenuateothersontalk"), r.attenuate_external_applications_on_talk);
	read(s, QStringLiteral("audio/attenuateusersonpriorityspeak"), r.attenuate_users_on_priority_speaker);
	read(s, QStringLiteral("audio/onlyattenuatesameoutput"), r.attenuate_only_same_output);
	read(s, QStringLiteral("audio/attenuateloopbacks"), r.attenuate_loopback);
	read(s, QStringLiteral("audio/vadsource"), r.vad_mode);
	read(s, QStringLiteral("audio/vadmin"), r.vad_min);
	read(s, QStringLiteral("audio/vadmax"), r.vad_max);

	// The older suppression level and the newer strength: the stronger (more negative) one wins.
	int oldSuppression = 0;
	// oldSuppression starts at 0, so without the old key the newer strength is compared with 0;
	// with old -20 and new -30 the field ends at -30.
	read(s, QStringLiteral("audio/noisesupress"), oldSuppression);
	read(s, QStringLiteral("audio/speexNoiseCancelStrength"), r.speex_noise_cancel_strength);
	r.speex_noise_cancel_strength = qMin(oldSuppression, r.speex_noise_cancel_strength);

	read(s, QStringLiteral("audio/noiseCancelMode"), r.noise_cancel_mode);
	read(s, QStringLiteral("audio/allowlowdelay"), r.allow_low_delay_mode);
	read(s, QStringLiteral("audio/inputchannelmask"), r.input_channel_mask);
	read(s, QStringLiteral("audio/voicehold"), r.voice_hold);
	read(s, QStringLiteral("audio/outputdelay"), r.output_delay);
	read(s, QStringLiteral("audio/idletime"), r.idle_time);
	read(s, QStringLiteral("audio/idleaction"), r.idle_action);
	read(s, QStringLiteral("audio/undoidleactionuponactivity"), r.undo_idle_action_upon_activity);
	read(s, QStringLiteral("audio/mindistance"), r.minimum_distance);
	read(s, QStringLiteral("audio/maxdistance"), r.maximum_distance);
	read(s, QStringLiteral("audio/maxdistancevolume"), r.minimum_volume);
	read(s, QStringLiteral("audio/bloom"), r.bloom);
	read(s, QStringLiteral("audio/exclusiveinput"), r.exclusive_input);
	read(s, QStringLiteral("audio/exclusiveoutput"), r.exclusive_output);
	read(s, QStringLiteral("audio/positional"), r.enable_positional_audio);
	read(s, QStringLiteral("audio/headphone"), r.use_headphone_mode);
	read(s, QStringLiteral("audio/input"), r.input_system);
	read(s, QStringLiteral("audio/output"), r.output_system);
	read(s, QStringLiteral("audio/whisperfriends"), r.restrict_whispers_to_friends);
	read(s, QStringLiteral("audio/messagelimitusers"), r.notification_user_limit);
	read(s, QStringLiteral("audio/postransmit"), r.transmit_position);

	// Echo cancellation: the newer option number, else the two older switches.
	if (s.contains(QStringLiteral("audio/echooptionid"))) {
		read(s, QStringLiteral("audio/echooptionid"), r.echo_cancel_mode);
	} else if (s.contains(QStringLiteral("audio/echo"))) {
		// echomulti counts only when echo is true: echo true with echomulti absent or false gives
		// SpeexMixedChannel, with echomulti true SpeexMultichannel; echo false gives Disabled
		// whatever echomulti says.
		const bool echo = s.value(QStringLiteral("audio/echo"), false).toBool();
		const bool echoMulti = s.value(QStringLiteral("audio/echomulti"), false).toBool();
		if (!echo) {
			r.echo_cancel_mode = EchoCancelMode::Disabled;
		} else {
			r.echo_cancel_mode = echoMulti ? EchoCancelMode::SpeexMultichannel : EchoCancelMode::SpeexMixedChannel;
		}
	}
}

// Device and backend choices per audio system; every key is independent of the others, and an
// absent one keeps the current choice.
void readAudioBackends(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("asio/enable"), r.enable_asio);
	read(s, QStringLiteral("asio/class"), r.asio_class);
	read(s, QStringLiteral("asio/mic"), r.asio_microphone);
	read(s, QStringLiteral("asio/speaker"), r.asio_speaker);
	read(s, QStringLiteral("wasapi/input"), r.wasapi_input);
	read(s, QStringLiteral("wasapi/output"), r.wasapi_output);
	read(s, QStringLiteral("wasapi/role"), r.wasapi_role);
	read(s, QStringLiteral("alsa/input"), r.alsa_input);
	read(s, QStringLiteral("alsa/output"), r.alsa_output);
	read(s, QStringLiteral("pipewire/input"), r.pipewire_input);
	read(s, QStringLiteral("pipewire/output"), r.pipewire_output);
	read(s, QStringLiteral("pulseaudio/input"), r.pulseaudio_input);
	read(s, QStringLiteral("pulseaudio/output"), r.pulseaudio_output);
	read(s, QStringLiteral("jack/output"), r.jack_output);
	read(s, QStringLiteral("jack/startserver"), r.jack_start_server);
	read(s, QStringLiteral("jack/autoconnect"), r.jack_autoconnect);
	read(s, QStringLiteral("oss/input"), r.oss_input);
	read(s, QStringLiteral("oss/output"), r.oss_output);
	read(s, QStringLiteral("coreaudio/input"), r.coreaudio_input);
	read(s, QStringLiteral("coreaudio/output"), r.coreaudio_output);
	read(s, QStringLiteral("portaudio/input"), r.portaudio_input);
	read(s, QStringLiteral("portaudio/output"), r.portaudio_output);
}

// Text-to-speech options; same pattern, each absent key keeping the field's current value.
void readTextToSpeech(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("tts/enable"), r.enable_tts);
	read(s, QStringLiteral("tts/volume"), r.tts_volume);
	read(s, QStringLiteral("tts/threshold"), r.tts_threshold);
	read(s, QStringLiteral("tts/readback"), r.tts_readback);
	read(s, QStringLiteral("tts/noscope"), r.tts_ignore_scope);
	read(s, QStringLiteral("tts/noauthor"), r.tts_ignore_author);
	read(s, QStringLiteral("tts/language"), r.tts_language);
}

// Network, proxy and privacy options; all but the certificate go through the typed readers.
void readNetwork(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("net/jitterbuffer"), r.jitter_buffer_size);
	read(s, QStringLiteral("net/framesperpacket"), r.frames_per_packet);
	read(s, QStringLiteral("net/tcponly"), r.restrict_to_tcp);
	read(s, QStringLiteral("net/qos"), r.use_quality_of_service);
	read(s, QStringLiteral("net/reconnect"), r.reconnect_automatically);
	read(s, QStringLiteral("net/autoconnect"), r.auto_connect_to_last_server);
	read(s, QStringLiteral("net/suppress"), r.suppressIdentity);
	read(s, QStringLiteral("net/proxytype"), r.proxy_type);
	read(s, QStringLiteral("net/proxyhost"), r.proxy_host);
	read(s, QStringLiteral("net/proxyport"), r.proxy_port);
	read(s, QStringLiteral("net/proxyusername"), r.proxy_username);
	read(s, QStringLiteral("net/proxypassword"), r.proxy_password);
	read(s, QStringLiteral("net/maximagewidth"), r.max_image_width);
	read(s, QStringLiteral("net/maximageheight"), r.max_image_height);
	read(s, QStringLiteral("net/serviceprefix"), r.service_prefix);
	read(s, QStringLiteral("net/maxinflighttcppings"), r.max_in_flight_tcp_pings);
	read(s, QStringLiteral("net/pingintervalmsec"), r.ping_interval);
	read(s, QStringLiteral("net/connectiontimeoutdurationmsec"), r.connection_timeout);
	read(s, QStringLiteral("net/udpforcetcpaddr"), r.force_udp_bind_to_tcp_address);
	read(s, QStringLiteral("net/sslciphers"), r.ssl_ciphers);

	// The certificate is read directly rather than through a reader, so an absent or empty value
	// leaves r.certificate untouched; a non-empty one is handed to importPkcs12 with an empty
	// password and its result replaces the field.
	const QByteArray certificate = s.value(QStringLiteral("net/certificate")).toByteArray();
	if (!certificate.isEmpty()) {
		r.certificate = Identity::importPkcs12(certificate, QString());
	}

	read(s, QStringLiteral("privacy/hideos"), r.hide_os_from_server);
}

// Interface options; quit behaviour is derived from an older switch and the channel separator has
// two keys, while the rest map one key to one field.
void readInterface(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("ui/language"), r.language);
	read(s, QStringLiteral("ui/theme"), r.theme);
	read(s, QStringLiteral("ui/themestyle"), r.theme_style);
	read(s, QStringLiteral("ui/expand"), r.channel_expansion_mode);
	read(s, QStringLiteral("ui/drag"), r.channel_drag_mode);
	read(s, QStringLiteral("ui/userdrag"), r.user_drag_mode);
	read(s, QStringLiteral("ui/alwaysontop"), r.always_on_top);
	read(s, QStringLiteral("ui/developermenu"), r.show_developer_menu);
	read(s, QStringLiteral("ui/locklayout"), r.lock_layout);
	read(s, QStringLiteral("ui/minimalview"), r.minimal_view);
	read(s, QStringLiteral("ui/hideframe"), r.hide_frame);
	read(s, QStringLiteral("ui/usertop"), r.display_users_before_channels);
	// Window geometry and state are opaque byte arrays and are copied as stored.
	read(s, QStringLiteral("ui/geometry"), r.window_geometry);
	read(s, QStringLiteral("ui/state"), r.window_state);
	read(s, QStringLiteral("ui/minimalviewgeometry"), r.minimal_view_window_geometry);
	read(s, QStringLiteral("ui/minimalviewstate"), r.minimal_view_window_state);
	read(s, QStringLiteral("ui/WindowLayout"), r.window_layout);
	read(s, QStringLiteral("ui/username"), r.username);
	read(s, QStringLiteral("ui/server"), r.server_name);
	read(s, QStringLiteral("ui/serverfilter"), r.server_filter_mode);
	read(s, QStringLiteral("ui/updatecheck"), r.check_for_updates);
	read(s, QStringLiteral("ui/plugincheck"), r.check_for_plugin_updates);
	read(s, QStringLiteral("ui/pluginAutoUpdate"), r.auto_update_plugins);
	read(s, QStringLiteral("ui/hidetray"), r.hide_in_tray);
	read(s, QStringLiteral("ui/stateintray"), r.display_talking_state_in_tray);
	read(s, QStringLiteral("ui/usage"), r.send_usage_statistics);
	read(s, QStringLiteral("ui/showusercount"), r.display_user_count);
	read(s, QStringLiteral("ui/showVolumeAdjustments"), r.display_volume_adjustments);
	read(s, QStringLiteral("ui/showNicknamesOnly"), r.display_nicknames_only);
	read(s, QStringLiteral("ui/chatbaruseselection"), r.use_selected_item_as_chatbar_target);
	read(s, QStringLiteral("ui/filterhidesemptychannels"), r.filter_hides_empty_channel);
	read(s, QStringLiteral("ui/filteractive"), r.filter_active);
	read(s, QStringLiteral("ui/imagepath"), r.image_directory);
	read(s, QStringLiteral("ui/showcontextmenuinmenubar"), r.display_context_menu_entries_in_menu_bar);
	read(s, QStringLiteral("ui/transmitmodecombobox"), r.display_transmit_mode_combobox);
	read(s, QStringLiteral("ui/HighContrast"), r.high_contrast_mode);
	read(s, QStringLiteral("ui/MaxLogBlocks"), r.max_log_length);
	read(s, QStringLiteral("ui/24HourClock"), r.use_24h_clock_format);
	read(s, QStringLiteral("ui/ChatMessageMargins"), r.log_message_margins);
	read(s, QStringLiteral("ui/disablepubliclist"), r.disable_public_server_list);

	// Only a present askonquit changes quit_behavior: true gives AlwaysAsk, false AlwaysQuit; an
	// absent key leaves whatever behaviour r already has.
	if (s.contains(QStringLiteral("ui/askonquit"))) {
		const bool askOnQuit = s.value(QStringLiteral("ui/askonquit"), true).toBool();
		r.quit_behavior = askOnQuit ? Settings::QuitBehavior::AlwaysAsk : Settings::QuitBehavior::AlwaysQuit;
	}

	read(s, QStringLiteral("ui/talkingUIPosition"), r.talkingui_position);
	read(s, QStringLiteral("ui/showTalkingUI"), r.display_talkingui);
	read(s, QStringLiteral("ui/talkingUI_LocalUserStaysVisible"), r.local_user_stays_visible);
	read(s, QStringLiteral("ui/talkingUI_AbbreviateChannelNames"), r.abbreviate_channel_names);
	read(s, QStringLiteral("ui/talkingUI_AbbreviateCurrentChannel"), r.abbreviate_current_channel_name);
	read(s, QStringLiteral("ui/talkingUI_ShowLocalListeners"), r.display_local_listeners);
	read(s, QStringLiteral("ui/talkingUI_RelativeFontSize"), r.relative_font_size);
	read(s, QStringLiteral("ui/talkingUI_SilentUserLifeTime"), r.silent_user_lifetime);
	read(s, QStringLiteral("ui/talkingUI_ChannelHierarchieDepth"), r.channel_hierarchy_depth);
	read(s, QStringLiteral("ui/talkingUI_MaxChannelNameLength"), r.max_channel_name_length);
	read(s, QStringLiteral("ui/talkingUI_PrefixCharCount"), r.name_prefix_count);
	read(s, QStringLiteral("ui/talkingUI_PostfixCharCount"), r.name_postfix_count);
	read(s, QStringLiteral("ui/talkingUI_AbbreviationReplacement"), r.abbreviation_replacement);
	// The newer key, read second, wins over the older one.
	read(s, QStringLiteral("ui/talkingUI_ChannelSeparator"), r.channel_name_separator);
	read(s, QStringLiteral("ui/hierarchy_channelSeparator"), r.channel_name_separator);
	read(s, QStringLiteral("ui/manualPlugin_silentUserDisplaytime"), r.manual_plugin_silent_user_lifetime);
	read(s, QStringLiteral("ui/showpttbuttonwindow"), r.display_ptt_window);
	read(s, QStringLiteral("ui/pttbuttonwindowgeometry"), r.ptt_window_geometry);
	read(s, QStringLiteral("ui/disableconnectdialogediting"), r.disable_connect_dialog_editing);
}

// Recording, consent, overlay helper, LCD, shortcut back-end and search options, each a separate
// key into its own field.
void readSmallerSections(const QSettings &s, Settings &r) {
	read(s, QStringLiteral("recording/path"), r.recording_path);
	read(s, QStringLiteral("recording/file"), r.recording_file);
	read(s, QStringLiteral("recording/mode"), r.recording_mode);
	read(s, QStringLiteral("recording/format"), r.recording_format);

	read(s, QStringLiteral("consent/pingserversdialogviewed"), r.viewed_server_ping_consent_message);
	read(s, QStringLiteral("overlay_win/helper/restart_cooldown_msec"), r.win_overlay_helper_restart_cooldown_time);
	read(s, QStringLiteral("overlay_win/helper/x86/enable"), r.enable_win_overlay_helper_x86);
	read(s, QStringLiteral("overlay_win/helper/x64/enable"), r.enable_win_overlay_helper_x64);
	read(s, QStringLiteral("lcd/userview/mincolwidth"), r.lcd_userview_min_column_width);
	read(s, QStringLiteral("lcd/userview/splitterwidth"), r.lcd_userview_splitter_width);
	read(s, QStringLiteral("shortcut/enable"), r.enable_global_shortcuts);
	read(s, QStringLiteral("shortcut/mac/suppresswarning"), r.suppress_macos_event_tapping_message);
	read(s, QStringLiteral("shortcut/linux/evdev/enable"), r.enable_evdev);
	read(s, QStringLiteral("shortcut/x11/xinput2/enable"), r.enable_xinput2);
	read(s, QStringLiteral("shortcut/gkey"), r.enable_gkey);
	read(s, QStringLiteral("shortcut/windows/xbox/enable"), r.enable_xbox_win);
	read(s, QStringLiteral("shortcut/windows/uiaccess/enable"), r.win_uiaccess);
	read(s, QStringLiteral("search/search_for_users"), r.search_for_users);
	read(s, QStringLiteral("search/search_for_channels"), r.search_for_channels);
	read(s, QStringLiteral("search/search_case_sensitive"), r.case_sensitive);
	read(s, QStringLiteral("search/search_as_regex"), r.regex);
	read(s, QStringLiteral("search/search_options_shown"), r.display_search_options);
	read(s, QStringLiteral("search/search_user_action"), r.user_action);
	read(s, QStringLiteral("search/search_channel_action"), r.channel_action);
	read(s, QStringLiteral("search/search_dialog_position"), r.search_window_position);
}

// beginReadArray yields the stored count and entries 0 to count-1 are visited; kept ones are
// appended after any shortcuts r already holds, in stored order.
void readShortcuts(QSettings &s, Settings &r) {
	const int count = s.beginReadArray(QStringLiteral("shortcuts"));
	for (int i = 0; i < count; ++i) {
		s.setArrayIndex(i);
		Shortcut shortcut;
		// An entry without an index reads as -2, which the filter below drops.
		shortcut.index = s.value(QStringLiteral("index"), -2).toInt();
		// keys is kept as a list of QVariants, empty when absent; for formats up to 2 the list is
		// rewritten later by migrateLegacyShortcutButtons.
		shortcut.buttons = s.value(QStringLiteral("keys"), QVariantList()).toList();
		shortcut.suppress = s.value(QStringLiteral("suppress"), false).toBool();
		// data keeps the raw stored variant, an invalid QVariant when the key is absent.
		shortcut.data = s.value(QStringLiteral("data"));
		// Indices -1 and above are kept; anything lower, including the -2 of a missing index, is
		// skipped without notice.
		if (shortcut.index >= -1) {
			r.shortcuts.append(shortcut);
		}
	}
	s.endArray();
}

void readMessages(QSettings &s, Settings &r) {
	// Element t of each array belongs to message type t, whatever size the array claims.
	s.beginReadArray(QStringLiteral("messages"));
	// The loop walks r's own map, so only message types r already has are read; a stored element
	// beyond them is never visited, and one missing from the store keeps its current value as the
	// default.
	for (auto it = r.messageFlags.begin(); it != r.messageFlags.end(); ++it) {
		s.setArrayIndex(it.key());
		// Flags travel as quint32 in both directions, the current flags as default and the stored
		// word converted back to int.
		it.value() = static_cast< int >(s.value(QStringLiteral("log"), static_cast< quint32 >(it.value())).toUInt());
	}
	s.endArray();

	s.beginReadArray(QStringLiteral("messagesounds"));
	for (auto it = r.messageSounds.begin(); it != r.messageSounds.end(); ++it) {
		s.setArrayIndex(it.key());
		// Sounds follow the same scheme: the current path is the default, so a missing logsound
		// leaves it unchanged.
		it.value() = s.value(QStringLiteral("logsound"), it.value()).toString();
	}
	s.endArray();
}

// Every child key of lcd/devices is a device name with an on/off value; insert replaces any entry
// r already has under that name and leaves other entries in place.
void readLcdDevices(QSettings &s, Settings &r) {
	s.beginGroup(QStringLiteral("lcd/devices"));
	for (const QString &device : s.childKeys()) {
		r.lcdDevices.insert(device, s.value(device, true).toBool());
	}
	s.endGroup();
}

// Each child group of plugins becomes one PluginSetting keyed by the text after the group's last
// underscore, or by the whole name when there is none: a group a_b_c is stored under c.
void readPlugins(QSettings &s, Settings &r) {
	s.beginGroup(QStringLiteral("plugins"));
	for (const QString &group : s.childGroups()) {
		const int separator = group.lastIndexOf(QLatin1Char('_'));
		const QString key = separator >= 0 ? group.mid(separator + 1) : group;

		PluginSetting setting;
		// Missing subkeys read as an invalid variant, giving an empty path and false for each
		// flag; two groups with the same suffix leave only the one childGroups lists last.
		setting.path = s.value(group + QStringLiteral("/path")).toString();
		setting.keyboardMonitoringAllowed = s.value(group + QStringLiteral("/allowKeyboardMonitoring")).toBool();
		setting.enabled = s.value(group + QStringLiteral("/enabled")).toBool();
		setting.positionalDataEnabled = s.value(group + QStringLiteral("/positionalDataEnabled")).toBool();
		r.pluginSettings.insert(key, setting);
	}
	s.endGroup();
}

/// Values whose meaning changed between the older formats; formatAge is the stored "lastupdate".
void convertByFormatAge(quint32 formatAge, Settings &r) {
	// Every format but 0 counts as having shown the audio wizard; a store without lastupdate reads
	// as 0 and so counts as not having shown it.
	r.audio_wizard_has_been_shown = true;
	if (formatAge == 0) {
		r.audio_wizard_has_been_shown = false;
	}

	// The blocks are cumulative: format 0 or 1 gets the idle and shortcut conversions, format 2
	// only the shortcut one, format 3 and later neither.
	if (formatAge <= 1) {
		// Idle time was free seconds with "do nothing" as the only action; now it is whole minutes.
		if (r.idle_time == 300) {
			// Exactly 300 seconds keeps the time and only sets the action to Nothing.
			r.idle_action = Settings::IdleAction::Nothing;
		} else {
			// The nearest whole minute, halves up, computed in 64 bits: the sum overflows 32 bits
			// near the top of the range. The result always fits (the largest is 4294967280).
			const quint64 minutes = (quint64{r.idle_time} + 30) / 60;
			// For example 90 s gives (90 + 30) / 60 = 2, so 120 s; 29 s gives 59 / 60 = 0, so 0 s.
			r.idle_time = static_cast< quint32 >(60 * minutes);
			r.idle_action = Settings::IdleAction::Deafen;
		}
	}

	if (formatAge <= 2) {
		// Runs on r.shortcuts as it stands after readShortcuts, imported entries included.
		const QList< Shortcut > migrated = migrateLegacyShortcutButtons(r.shortcuts);
		if (migrated.size() < r.shortcuts.size()) {
			// Reports how many were dropped: 5 stored and 3 migrated warn of 2. The count is taken
			// before the list is replaced.
			SettingsPrompts::warnShortcutsLost(r.shortcuts.size() - migrated.size());
		}
		r.shortcuts = migrated;
	}
}

} // namespace

// Picks the source, fills every section from it and applies the format-age conversions last,
// because they rewrite values the readers have just set; the store is owned by store and closed
// when the function returns.
void Settings::legacyLoad(const QString &path) {
	std::unique_ptr< QSettings > store;
	if (path == registryMarker) {
		store = NativeSettings::userStore();
	} else {
		// An empty path asks findSettingsLocation for the file; any other path is opened as an INI
		// file as given.
		const QString file = path.isEmpty() ? findSettingsLocation(true) : path;
		store = std::make_unique< QSettings >(file, QSettings::IniFormat);
	}
	QSettings &s = *store;

	read(s, QStringLiteral("databaselocation"), database_location);
	readAudio(s, *this);
	readAudioBackends(s, *this);
	readTextToSpeech(s, *this);
	readNetwork(s, *this);
	readInterface(s, *this);
	readSmallerSections(s, *this);

	// Arrays and groups follow the plain keys; each of these readers closes the array or group it
	// opens, so the store is back at the top level before the next one starts.
	readShortcuts(s, *this);
	readMessages(s, *this);
	readLcdDevices(s, *this);
	readPlugins(s, *this);
	// Inside the overlay group, legacyLoadOverlay's short keys such as enable resolve to
	// overlay/enable; endGroup must follow so that lastupdate is looked up at the top level.
	s.beginGroup(QStringLiteral("overlay"));
	legacyLoadOverlay(s, overlay);
	s.endGroup();

	// An absent lastupdate reads as 0, the oldest format, so every conversion runs.
	convertByFormatAge(s.value(QStringLiteral("lastupdate"), 0).toUInt(), *this);
}

// Expects s to be positioned inside the overlay group already; every key here is relative to it,
// and each absent key keeps o's current value.
void Settings::legacyLoadOverlay(QSettings &s, OverlaySettings &o) {
	read(s, QStringLiteral("enable"), o.enable_overlay);
	read(s, QStringLiteral("show"), o.show_mode);
	read(s, QStringLiteral("alwaysself"), o.always_self);
	read(s, QStringLiteral("activetime"), o.active_time);
	read(s, QStringLiteral("sort"), o.sort_mode);
	read(s, QStringLiteral("x"), o.x_position);
	read(s, QStringLiteral("y"), o.y_position);
	read(s, QStringLiteral("zoom"), o.zoom);
	read(s, QStringLiteral("columns"), o.columns);

	// Entries 1 to 4 of the talk-state array; the fifth state did not exist yet.
	s.beginReadArray(QStringLiteral("states"));
	// Indices 0 to 3 fill slots 0 to 3 of username_colors and user_opacities; the stored array
	// size is not consulted, and any slot past 3 keeps its current value.
	for (int i = 0; i < 4; ++i) {
		s.setArrayIndex(i);
		read(s, QStringLiteral("color"), o.username_colors[static_cast< std::size_t >(i)]);
		read(s, QStringLiteral("opacity"), o.user_opacities[static_cast< std::size_t >(i)]);
	}
	s.endArray();

	// Fonts and colours convert through QVariant::value; a stored value QVariant cannot convert
	// yields a default-constructed font or colour.
	read(s, QStringLiteral("userfont"), o.username_font);
	read(s, QStringLiteral("channelfont"), o.channel_font);
	read(s, QStringLiteral("channelcolor"), o.channel_color);
	read(s, QStringLiteral("fpsfont"), o.fps_counter_font);
	read(s, QStringLiteral("fpscolor"), o.fps_counter_color);
	read(s, QStringLiteral("padding"), o.box_pad);
	read(s, QStringLiteral("penwidth"), o.box_stroke_width);
	read(s, QStringLiteral("pencolor"), o.box_color);
	read(s, QStringLiteral("fillcolor"), o.box_fill_color);
	read(s, QStringLiteral("usershow"), o.show_username);
	read(s, QStringLiteral("channelshow"), o.show_channel);
	read(s, QStringLiteral("mutedshow"), o.show_mute_deaf);
	read(s, QStringLiteral("avatarshow"), o.show_avatar);
	read(s, QStringLiteral("boxshow"), o.show_box);
	read(s, QStringLiteral("fpsshow"), o.show_fps_counter);
	read(s, QStringLiteral("timeshow"), o.show_time);
	read(s, QStringLiteral("useropacity"), o.username_opacity);
	read(s, QStringLiteral("channelopacity"), o.channel_opacity);
	read(s, QStringLiteral("mutedopacity"), o.mute_deaf_opacity);
	read(s, QStringLiteral("avataropacity"), o.avatar_opacity);
	read(s, QStringLiteral("fpsopacity"), o.fps_counter_opacity);
	read(s, QStringLiteral("userrect"), o.username_rectangle);
	read(s, QStringLiteral("channelrect"), o.channel_rectangle);
	read(s, QStringLiteral("mutedrect"), o.mute_deaf_rectangle);
	read(s, QStringLiteral("avatarrect"), o.avatar_rectangle);
	read(s, QStringLiteral("fpsrect"), o.fps_counter_rectangle);
	read(s, QStringLiteral("timerect"), o.time_rectangle);
	read(s, QStringLiteral("useralign"), o.username_alignment);
	read(s, QStringLiteral("channelalign"), o.channel_alignment);
	read(s, QStringLiteral("mutedalign"), o.mute_deaf_alignment);
	read(s, QStringLiteral("avataralign"), o.avatar_alignment);
	// An exclusion mode number outside the enumeration keeps the current mode.
	read(s, QStringLiteral("mode"), o.exclusion_mode);
	read(s, QStringLiteral("launchers"), o.launchers);
	read(s, QStringLiteral("launchersexclude"), o.launchers_exclude);
	read(s, QStringLiteral("whitelist"), o.whitelist);
	read(s, QStringLiteral("whitelistexclude"), o.whitelist_exclude);
	read(s, QStringLiteral("paths"), o.paths);
	read(s, QStringLiteral("pathsexclude"), o.paths_exclude);
	read(s, QStringLiteral("blacklist"), o.blacklist);
	read(s, QStringLiteral("blacklistexclude"), o.blacklist_exclude);
}
