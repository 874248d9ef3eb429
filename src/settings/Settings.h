#ifndef DRENOT_SETTINGS_SETTINGS_H_
#define DRENOT_SETTINGS_SETTINGS_H_

#include "identity/IdentityKeyPair.h"
#include "settings/EchoCancelMode.h"
#include "settings/OverlaySettings.h"
#include "settings/PluginSetting.h"
#include "settings/SearchActions.h"
#include "settings/Shortcut.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <nlohmann/json_fwd.hpp>

class QSettings;

/// Every user preference of the client, with every default set by the constructor, plus a few
/// run-time values of the current process. A plain record: copyable and movable member-wise.
///
/// Persisted fields are named after their settings key. Two keys share the name
/// "silent_user_lifetime": the one of group "talkingui" is `silent_user_lifetime`, the one of
/// group "manual_plugin" is `manual_plugin_silent_user_lifetime`.
///
/// The live record has no lock: the GUI thread writes it in place. The audio threads read the copy
/// the GUI thread publishes (PublishedSettings).
struct Settings {
	/// When the microphone is transmitted.
	enum class AudioTransmit : qint32 { Continuous = 0, VAD = 1, PushToTalk = 2 };
	/// A user's talk state; also the index of the overlay's per-state arrays.
	enum class TalkState : qint32 { Passive = 0, Talking = 1, Whispering = 2, Shouting = 3, MutedTalking = 4 };
	/// What the voice activity detector measures.
	enum class VadMode : qint32 { Amplitude = 0, SignalToNoise = 1 };
	/// Noise suppression of the microphone signal.
	enum class NoiseCancelMode : qint32 { Off = 0, Speex = 1, RNN = 2, Both = 3 };
	/// What happens when the user has been idle for idle_time seconds.
	enum class IdleAction : qint32 { Nothing = 0, Deafen = 1, Mute = 2 };
	/// Audio loopback for testing; never saved.
	enum class LoopMode : qint32 { None = 0, Local = 1, Server = 2 };
	enum class ProxyType : qint32 { None = 0, Http = 1, Socks5 = 2 };
	/// Which channels of the user tree are expanded.
	enum class ChannelExpansionMode : qint32 { NoChannels = 0, ChannelsWithUsers = 1, AllChannels = 2 };
	/// What dropping a dragged channel or user does.
	enum class ChannelDragMode : qint32 { Ask = 0, DoNothing = 1, Move = 2 };
	/// When the main window stays above other windows.
	enum class AlwaysOnTop : qint32 { Never = 0, Always = 1, InMinimal = 2, InNormal = 3 };
	/// What closing the main window does.
	enum class QuitBehavior : qint32 {
		AlwaysAsk = 0,
		AskWhenConnected = 1,
		AlwaysMinimize = 2,
		MinimizeWhenConnected = 3,
		AlwaysQuit = 4,
	};
	/// Arrangement of the main window's tree, log and chat bar.
	enum class WindowLayout : qint32 { Classic = 0, Stacked = 1, Hybrid = 2, Custom = 3 };
	/// Which servers the public server list shows.
	enum class ServerFilterMode : qint32 { ShowPopulated = 0, ShowReachable = 1, ShowAll = 2 };
	/// One mixed recording or one recording per speaker.
	enum class RecordingMode : qint32 { Mixdown = 0, Multichannel = 1 };

	/// The client identity: the certificate chain, leaf first, and its private key.
	using KeyPair = IdentityKeyPair;

	/// Built-in sounds of the transmission and mute cues.
	static const QString defaultTransmitCueStart;
	static const QString defaultTransmitCueStop;
	static const QString defaultMuteCue;

	/// A saved-position value meaning "no position saved yet".
	static const QPoint unsavedPosition;

	AudioTransmit transmit_mode;
	quint64 double_push_delay;
	quint64 ptt_hold;
	bool transmit_cue_when_ptt;
	bool transmit_cue_when_vad;
	QString transmit_cue_start;
	QString transmit_cue_stop;
	bool play_mute_cue;
	bool mute_cue_popup_shown;
	QString mute_cue;
	bool transmit_position;
	bool unmute_on_undeaf;
	bool mute;
	bool deaf;
	bool enable_tts;
	bool display_users_before_channels;
	float notification_volume;
	float cue_volume;
	bool restrict_whispers_to_friends;
	int notification_user_limit;
	bool tts_readback;
	bool tts_ignore_scope;
	bool tts_ignore_author;
	int tts_volume;
	int tts_threshold;
	QString tts_language;
	int audio_quality;
	int loudness;
	int voice_hold;
	int jitter_buffer_size;
	bool allow_low_delay_mode;
	NoiseCancelMode noise_cancel_mode;
	int speex_noise_cancel_strength;
	quint64 input_channel_mask;
	quint32 idle_time;
	IdleAction idle_action;
	bool undo_idle_action_upon_activity;
	VadMode vad_mode;
	float vad_min;
	float vad_max;
	int frames_per_packet;
	QString input_system;
	QString output_system;
	float volume;
	float external_applications_volume;
	bool attenuate_external_applications_on_talk;
	bool attenuate_external_applications;
	bool attenuate_users_on_priority_speaker;
	bool attenuate_only_same_output;
	bool attenuate_loopback;
	int output_delay;
	QString alsa_input;
	QString alsa_output;
	quint8 pipewire_input;
	quint8 pipewire_output;
	QString pulseaudio_input;
	QString pulseaudio_output;
	QString jack_client_name;
	QString jack_output;
	bool jack_start_server;
	bool jack_autoconnect;
	QString oss_input;
	QString oss_output;
	int portaudio_input;
	int portaudio_output;
	bool enable_asio;
	QString asio_class;
	QList< QVariant > asio_microphone;
	QList< QVariant > asio_speaker;
	QString coreaudio_input;
	QString coreaudio_output;
	QString wasapi_input;
	QString wasapi_output;
	QString wasapi_role;
	bool exclusive_input;
	bool exclusive_output;
	EchoCancelMode echo_cancel_mode;
	bool enable_positional_audio;
	bool use_headphone_mode;
	float minimum_distance;
	float maximum_distance;
	float minimum_volume;
	float bloom;
	/// Plugin key (lower-case hex SHA-1 of the plugin path in UTF-8) to its stored choice.
	QHash< QString, PluginSetting > pluginSettings;
	OverlaySettings overlay;
	int win_overlay_helper_restart_cooldown_time;
	bool enable_win_overlay_helper_x86;
	bool enable_win_overlay_helper_x64;
	int lcd_userview_min_column_width;
	int lcd_userview_splitter_width;
	/// LCD device name to whether it is enabled.
	QMap< QString, bool > lcdDevices;
	bool enable_global_shortcuts;
	bool suppress_macos_event_tapping_message;
	bool enable_evdev;
	bool enable_xinput2;
	bool enable_gkey;
	bool enable_xbox_win;
	bool win_uiaccess;
	QList< Shortcut > shortcuts;
	int max_log_length;
	bool use_24h_clock_format;
	int log_message_margins;
	QPoint talkingui_position;
	bool display_talkingui;
	bool users_always_visible;
	bool local_user_stays_visible;
	bool abbreviate_channel_names;
	bool abbreviate_current_channel_name;
	bool display_local_listeners;
	int relative_font_size;
	/// Group "talkingui": seconds a user stays listed after falling silent.
	int silent_user_lifetime;
	int channel_hierarchy_depth;
	int max_channel_name_length;
	int name_prefix_count;
	int name_postfix_count;
	QString abbreviation_replacement;
	QString channel_name_separator;
	/// Group "manual_plugin", key "silent_user_lifetime": kept in the file, read by nothing else.
	int manual_plugin_silent_user_lifetime;
	/// Message type (Log::MsgType) to the sound file played for it.
	QMap< int, QString > messageSounds;
	/// Message type (Log::MsgType) to its notification flag bits.
	QMap< int, int > messageFlags;
	QString language;
	QString theme;
	QString theme_style;
	QByteArray window_geometry;
	QByteArray window_state;
	QByteArray minimal_view_window_geometry;
	QByteArray minimal_view_window_state;
	bool prevent_window_states;
	WindowLayout window_layout;
	ChannelExpansionMode channel_expansion_mode;
	ChannelDragMode channel_drag_mode;
	ChannelDragMode user_drag_mode;
	bool minimal_view;
	bool hide_frame;
	AlwaysOnTop always_on_top;
	QuitBehavior quit_behavior;
	bool show_developer_menu;
	bool lock_layout;
	bool hide_in_tray;
	bool display_talking_state_in_tray;
	bool send_usage_statistics;
	bool display_user_count;
	bool display_volume_adjustments;
	bool display_nicknames_only;
	bool use_selected_item_as_chatbar_target;
	bool filter_hides_empty_channel;
	bool filter_active;
	bool display_context_menu_entries_in_menu_bar;
	bool search_for_users;
	bool search_for_channels;
	bool case_sensitive;
	bool regex;
	bool display_search_options;
	Search::SearchActions::UserAction user_action;
	Search::SearchActions::ChannelAction channel_action;
	QPoint search_window_position;
	QString username;
	QString server_name;
	ServerFilterMode server_filter_mode;
	QString image_directory;
	bool check_for_updates;
	bool check_for_plugin_updates;
	bool auto_update_plugins;
	bool display_ptt_window;
	QByteArray ptt_window_geometry;
	bool restrict_to_tcp;
	bool reconnect_automatically;
	bool auto_connect_to_last_server;
	bool use_quality_of_service;
	bool disable_public_server_list;
	ProxyType proxy_type;
	QString proxy_host;
	QString proxy_username;
	/// Held in clear only in memory; the settings document keeps it in the credential store.
	QString proxy_password;
	quint16 proxy_port;
	int ping_interval;
	int connection_timeout;
	bool force_udp_bind_to_tcp_address;
	int max_in_flight_tcp_pings;
	QString service_prefix;
	QString ssl_ciphers;
	bool hide_os_from_server;
	int max_image_width;
	int max_image_height;
	KeyPair certificate;
	bool display_transmit_mode_combobox;
	bool high_contrast_mode;
	QString recording_path;
	QString recording_file;
	RecordingMode recording_mode;
	int recording_format;
	bool disable_connect_dialog_editing;
	bool viewed_server_ping_consent_message;
	bool audio_wizard_has_been_shown;
	QString database_location;
	QString crash_report_email_address;

	// Run-time fields; only palvor_has_quit_normally is written to the settings file.

	/// Start without presenting the identity (command line, older settings).
	bool suppressIdentity;
	LoopMode loopMode;
	/// Probability (0 to 1) that the local loopback drops a packet.
	float loopPacketLoss;
	/// Largest random extra delay of the local loopback, in milliseconds.
	float loopMaxDelay;
	/// An accepted change takes effect only after a restart.
	bool requireRestartToApply;
	/// The shortcut list holds the connected server's server-specific bindings (from its
	/// synchronisation to the end of the connection), which the file then leaves out. Otherwise
	/// every binding is written, also one naming a channel that was made while disconnected.
	bool shortcutsHoldServerBindings;
	/// Path of the settings file this record belongs to.
	QString settingsLocation;
	/// A save of this run has already turned the old file into the backup.
	bool backupCreatedThisRun;
	/// Where this run kept settings files it could not read at all (beside them, never overwritten).
	QStringList rejectedSettingsFiles;
	/// A settings file held an identity that could not be read; whatever takes its place must
	/// say so.
	bool identityUnreadable;
	/// The previous run ended through the normal exit path.
	bool palvor_has_quit_normally;

	Settings();

	// The settings document (settings/SettingsDocument.cpp).
	void toJson(nlohmann::json &document) const;
	void fromJson(const nlohmann::json &document);

	// Location, saving and loading (settings/SettingsFile.cpp).
	static QString findSettingsLocation(bool legacy = false, bool *found = nullptr);
	void save(const QString &path);
	void save();
	void load(const QString &path);
	void load();

	// Import of older INI or native-store settings (settings/LegacySettings.cpp).
	void legacyLoad(const QString &path = QString());
	static void legacyLoadOverlay(QSettings &store, OverlaySettings &overlay);
};

#endif
