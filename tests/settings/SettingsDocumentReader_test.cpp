// Applying settings documents to a record: accepted values, the exact errors, and what survives.

#include "SettingsDocumentSupport.h"

#include "settings/InputTypes.h"
#include "settings/Settings.h"
#include "settings/SettingsValue.h"

#include <QtCore/QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

/// A record that differs from the defaults in a few places, so that "kept" and "reset" can be told
/// apart from "never touched".
Settings preparedRecord() {
	// Each field set here is one that some case checks. mute is kept when a group is passed over
	// or a value is null, zoom is kept or reset with the overlay, and asio_microphone, shortcuts,
	// lcdDevices and pluginSettings are collections that a read replaces or resets.
	Settings record;
	record.mute = true;
	record.overlay.zoom = 2.0;
	record.lcdDevices = {{QStringLiteral("old"), true}};
	record.asio_microphone = {QVariant(9)};
	Shortcut shortcut;
	shortcut.index = 3;
	shortcut.buttons = {QVariant::fromValue(InputKeyboard(false, 30))};
	record.shortcuts = {shortcut};
	record.pluginSettings.insert(QStringLiteral("old"), PluginSetting{QStringLiteral("/old.so"), true, false, false});
	return record;
}

// One table row. name becomes the test name, document is the raw JSON text, and check, when not
// null, runs on the record after the apply.
struct ReaderCase {
	const char *name;
	std::string document;
	/// The exact text of the error raised for a document that is no settings file at all; "" when
	/// the document applies.
	std::string error;
	/// What the warnings about values that could not be taken say (each names its entry first),
	/// one a line; "" when none is expected.
	std::string warning;
	std::function< void(const Settings &) > check;
};

// doc("") gives {"settings_version": 1}, and doc("\"a\": 1") gives {"settings_version": 1, "a":
// 1}.
std::string doc(const std::string &members) {
	return "{\"settings_version\": 1" + (members.empty() ? std::string() : ", " + members) + "}";
}

/// The warning for a value of the wrong type, out of range or of a malformed structure.
std::string unreadable(const std::string &entry, const std::string &reason) {
	// For example, unreadable("audio/mute", "x") gives "Settings: audio/mute cannot be read (x);
	// its default is used".
	return "Settings: " + entry + " cannot be read (" + reason + "); its default is used";
}

// Prefixes of the nlohmann::json exception texts that the warnings quote in full.
const std::string typeError302 = "[json.exception.type_error.302] ";
const std::string outOfRange406 = "[json.exception.out_of_range.406] ";
// The reason quoted for an enumeration spelling that matches no value, whatever the wrong spelling
// is.
const std::string enumError = "Unable to convert given string to enum type";

std::vector< ReaderCase > readerCases() {
	// Captured by the checks that expect a field to fall back to its default rather than keep the
	// prepared value.
	const Settings defaults;
	return {
	    // The top level.
	    {"only the version leaves the record as it is", doc(""), "", "",
	     [](const Settings &s) { EXPECT_EQ(documentText(s), documentText(preparedRecord())); }},
	    {"missing version", R"({"audio": {"deaf": true}})",
	     "[json.exception.out_of_range.403] key 'settings_version' not found", "",
	     [](const Settings &s) { EXPECT_FALSE(s.deaf); }},
	    {"top level that is no object", "[1, 2]", "[json.exception.type_error.304] cannot use at() with array", "",
	     nullptr},
	    {"any version number is accepted", R"({"settings_version": 7, "audio": {"deaf": true}})", "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.deaf); }},
	    {"a boolean version is accepted", R"({"settings_version": true})", "", "", nullptr},
	    {"a text version is warned about and the rest read", R"({"settings_version": "1", "audio": {"deaf": true}})",
	     "", unreadable("settings_version", typeError302 + "type must be number, but is string"),
	     [](const Settings &s) { EXPECT_TRUE(s.deaf); }},

	    // Groups and null values.
	    {"a group that is no object is passed over", doc(R"("audio": 5, "idle": {"idle_time": 9})"), "", "",
	     [](const Settings &s) {
		     // mute is still the prepared true because the audio group holding 5 is passed over
		     // without a warning; the idle group after it is still read.
		     EXPECT_TRUE(s.mute);
		     EXPECT_EQ(s.idle_time, 9u);
	     }},
	    {"a null value keeps the field", doc(R"("audio": {"mute": null})"), "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.mute); }},
	    {"unknown members are ignored", doc(R"("foo": 1, "ui": {"foo": 2, "language": "en"})"), "", "",
	     [](const Settings &s) {
		     EXPECT_EQ(s.language, QStringLiteral("en"));
		     // Unknown members at both levels raise no warning and do not stay in the record, so
		     // writing the record back gives no foo anywhere.
		     const nlohmann::json written = documentOf(s);
		     EXPECT_FALSE(written.contains("foo"));
		     EXPECT_FALSE(written.at("ui").contains("foo"));
	     }},

	    // A value that cannot be taken costs only itself: it takes its default, the rest is read.
	    {"a value of the wrong type takes its default and the rest is read",
	     doc(R"("misc": {"database_location": "/db"}, "audio": {"unmute_on_undeaf": true, "mute": "yes", "deaf": true},
		        "network": {"ping_interval": "5000", "jitter_buffer_size": 3}, "palvor_has_quit_normally": true)"),
	     "",
	     unreadable("audio/mute", typeError302 + "type must be boolean, but is string") + "\n" +
	         unreadable("network/ping_interval", typeError302 + "type must be number, but is string"),
	     [defaults](const Settings &s) {
		     // Only the two wrong-typed values warn, audio/mute before network/ping_interval.
		     // Every other key of the document is taken.
		     EXPECT_EQ(s.database_location, QStringLiteral("/db"));
		     EXPECT_TRUE(s.unmute_on_undeaf);
		     EXPECT_EQ(s.mute, defaults.mute); // not the prepared value
		     EXPECT_TRUE(s.deaf);
		     // "5000" is text, so ping_interval takes its default and not the number the text
		     // spells.
		     EXPECT_EQ(s.ping_interval, defaults.ping_interval);
		     EXPECT_EQ(s.jitter_buffer_size, 3);
		     EXPECT_TRUE(s.palvor_has_quit_normally);
		     // zoom does not appear in the document and keeps the prepared 2.0.
		     EXPECT_DOUBLE_EQ(s.overlay.zoom, 2.0);
	     }},
	    {"a boolean key holding a number", doc(R"("audio": {"deaf": 1})"), "",
	     unreadable("audio/deaf", typeError302 + "type must be boolean, but is number"), nullptr},
	    {"a number too large to represent", doc(R"("network": {"ping_interval": 1E400}, "audio": {"deaf": true})"), "",
	     "Settings: network/ping_interval holds the number 1E400, which cannot be represented; its default is used",
	     [defaults](const Settings &s) {
		     // 1E400 overflows a double. Its warning quotes the number as written rather than an
		     // exception text, and deaf after it is still read.
		     EXPECT_EQ(s.ping_interval, defaults.ping_interval);
		     EXPECT_TRUE(s.deaf);
	     }},
	    {"a negative number too large to represent in a text key", doc(R"("ui": {"theme": -1e999})"), "",
	     "Settings: ui/theme holds the number -1e999, which cannot be represented; its default is used",
	     [defaults](const Settings &s) { EXPECT_EQ(s.theme, defaults.theme); }},
	    {"a very small number is zero", doc(R"("audio": {"volume": 1E-400})"), "", "",
	     [](const Settings &s) { EXPECT_EQ(s.volume, 0.0f); }},

	    // Integers.
	    {"32-bit integers from booleans and fractions",
	     doc(R"("audio": {"audio_quality": true, "loudness": 2.9, "voice_hold": -2.9})"), "", "",
	     [](const Settings &s) {
		     // For 32-bit integers, true counts as 1, and fractions are cut toward zero: 2.9 gives
		     // 2 and -2.9 gives -2.
		     EXPECT_EQ(s.audio_quality, 1);
		     EXPECT_EQ(s.loudness, 2);
		     EXPECT_EQ(s.voice_hold, -2);
	     }},
	    {"32-bit integer holding a text", doc(R"("audio": {"loudness": "5"})"), "",
	     unreadable("audio/loudness", typeError302 + "type must be number, but is string"), nullptr},
	    {"32-bit integer beyond its range", doc(R"("audio": {"loudness": 4294967297})"), "",
	     unreadable("audio/loudness", outOfRange406 + "number 4294967297 is out of range for a 32-bit signed integer"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.loudness, defaults.loudness); }},
	    {"floating point beyond an integer's range", doc(R"("audio": {"voice_hold": -1e300})"), "",
	     unreadable("audio/voice_hold", outOfRange406 + "number -1e+300 is out of range for a 32-bit signed integer"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.voice_hold, defaults.voice_hold); }},
	    {"the edges of the ranges are taken",
	     doc(R"("audio": {"loudness": -2147483648, "voice_hold": 2147483647.9, "input_channel_mask": 18446744073709551615},
		        "network": {"proxy_port": 65535}, "audio_backend": {"pipewire_input": 255})"),
	     "", "",
	     [](const Settings &s) {
		     // Both ends of each range are taken. -2147483648 is the qint32 minimum, 2147483647.9
		     // is cut to the maximum 2147483647, 18446744073709551615 is the quint64 maximum, and
		     // 65535 and 255 are the tops of the 16-bit and 8-bit ranges.
		     EXPECT_EQ(s.loudness, std::numeric_limits< qint32 >::min());
		     EXPECT_EQ(s.voice_hold, std::numeric_limits< qint32 >::max());
		     EXPECT_EQ(s.input_channel_mask, std::numeric_limits< quint64 >::max());
		     EXPECT_EQ(s.proxy_port, 65535);
		     EXPECT_EQ(s.pipewire_input, 255);
	     }},
	    {"64-bit unsigned refuses booleans", doc(R"("audio": {"ptt_hold": true})"), "",
	     unreadable("audio/ptt_hold", typeError302 + "type must be number, but is boolean"), nullptr},
	    {"64-bit unsigned refuses negative numbers", doc(R"("audio": {"ptt_hold": -1})"), "",
	     unreadable("audio/ptt_hold", outOfRange406 + "number -1 is out of range for a 64-bit unsigned integer"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.ptt_hold, defaults.ptt_hold); }},
	    {"16-bit unsigned beyond its range", doc(R"("network": {"proxy_port": 70000})"), "",
	     unreadable("network/proxy_port", outOfRange406 + "number 70000 is out of range for a 16-bit unsigned integer"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.proxy_port, defaults.proxy_port); }},
	    {"8-bit unsigned beyond its range", doc(R"("audio_backend": {"pipewire_input": 300, "pipewire_output": true})"),
	     "",
	     unreadable("audio_backend/pipewire_input",
	                outOfRange406 + "number 300 is out of range for an 8-bit unsigned integer"),
	     [defaults](const Settings &s) {
		     // 300 is above 255, so pipewire_input warns and takes its default; the true in
		     // pipewire_output next to it is still read, as 1.
		     EXPECT_EQ(s.pipewire_input, defaults.pipewire_input);
		     EXPECT_EQ(s.pipewire_output, 1);
	     }},
	    {"float from an integer", doc(R"("audio": {"volume": 2, "vad_min": false})"), "", "",
	     [](const Settings &s) {
		     // Integers and booleans both read into floats: 2 gives 2.0 and false gives 0.0.
		     EXPECT_EQ(s.volume, 2.0f);
		     EXPECT_EQ(s.vad_min, 0.0f);
	     }},
	    {"float beyond its range", doc(R"("audio": {"volume": 1e300})"), "",
	     unreadable("audio/volume", outOfRange406 + "number 1e+300 is out of range for a single-precision number"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.volume, defaults.volume); }},

	    // Texts, byte arrays and points.
	    {"text holding a number", doc(R"("ui": {"theme": 3})"), "",
	     unreadable("ui/theme", typeError302 + "type must be string, but is number"), nullptr},
	    {"byte array skips blanks and line breaks", doc(R"("ui": {"window_geometry": "AQ ID\nBA=="})"), "", "",
	     [](const Settings &s) { EXPECT_EQ(s.window_geometry, QByteArray("\x01\x02\x03\x04", 4)); }},
	    {"point from fraction and boolean", doc(R"("search": {"search_window_position": {"x": 1.9, "y": true}})"), "",
	     "", [](const Settings &s) { EXPECT_EQ(s.search_window_position, QPoint(1, 1)); }},
	    {"point without y", doc(R"("talkingui": {"talkingui_position": {"x": 1}})"), "",
	     unreadable("talkingui/talkingui_position", "[json.exception.out_of_range.403] key 'y' not found"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.talkingui_position, defaults.talkingui_position); }},
	    {"point that is no object", doc(R"("talkingui": {"talkingui_position": 5})"), "",
	     unreadable("talkingui/talkingui_position", "[json.exception.type_error.304] cannot use at() with number"),
	     nullptr},

	    // Enumerations.
	    {"enumeration spellings",
	     doc(R"("audio": {"transmit_mode": "PTT", "noise_cancel_mode": "Speex&RNN", "echo_cancel_mode": "Apple_AEC"},
		        "ui": {"quit_behavior": "MinimizeWhenConnected", "channel_drag_mode": "Move", "user_drag_mode": "DoNothing"})"),
	     "", "",
	     [](const Settings &s) {
		     // The spellings are the short stored forms, such as "PTT" for PushToTalk and
		     // "Speex&RNN" for Both. The cases that follow show that the longer enumerator name,
		     // lower case, a trailing blank and a number are each refused.
		     EXPECT_EQ(s.transmit_mode, Settings::AudioTransmit::PushToTalk);
		     EXPECT_EQ(s.noise_cancel_mode, Settings::NoiseCancelMode::Both);
		     EXPECT_EQ(s.echo_cancel_mode, EchoCancelMode::AppleAec);
		     EXPECT_EQ(s.quit_behavior, Settings::QuitBehavior::MinimizeWhenConnected);
		     EXPECT_EQ(s.channel_drag_mode, Settings::ChannelDragMode::Move);
		     EXPECT_EQ(s.user_drag_mode, Settings::ChannelDragMode::DoNothing);
	     }},
	    {"enumeration by a longer name", doc(R"("audio": {"transmit_mode": "PushToTalk"})"), "",
	     unreadable("audio/transmit_mode", enumError), nullptr},
	    {"enumeration in lower case", doc(R"("audio": {"transmit_mode": "ptt"})"), "",
	     unreadable("audio/transmit_mode", enumError), nullptr},
	    {"enumeration with a trailing blank", doc(R"("audio": {"transmit_mode": "PTT "})"), "",
	     unreadable("audio/transmit_mode", enumError), nullptr},
	    {"enumeration by number", doc(R"("audio": {"transmit_mode": 2})"), "",
	     unreadable("audio/transmit_mode", typeError302 + "type must be string, but is number"), nullptr},
	    {"unknown spelling takes the default and the keys after it are read",
	     doc(R"("ui": {"language": "en", "quit_behavior": "alwaysquit", "lock_layout": true})"), "",
	     unreadable("ui/quit_behavior", enumError),
	     [](const Settings &s) {
		     // quit_behavior falls back to AlwaysAsk, while language before it and lock_layout
		     // after it are both read.
		     EXPECT_EQ(s.language, QStringLiteral("en"));
		     EXPECT_EQ(s.quit_behavior, Settings::QuitBehavior::AlwaysAsk);
		     EXPECT_TRUE(s.lock_layout);
	     }},

	    // The two keys named silent_user_lifetime.
	    {"talkingui silent_user_lifetime", doc(R"("talkingui": {"silent_user_lifetime": 33})"), "", "",
	     [](const Settings &s) {
		     // Two groups use the key name silent_user_lifetime, but each fills its own field:
		     // talkingui sets silent_user_lifetime and leaves manual_plugin_silent_user_lifetime
		     // at 1.
		     EXPECT_EQ(s.silent_user_lifetime, 33);
		     EXPECT_EQ(s.manual_plugin_silent_user_lifetime, 1);
	     }},
	    {"manual_plugin silent_user_lifetime", doc(R"("manual_plugin": {"silent_user_lifetime": 44})"), "", "",
	     [](const Settings &s) {
		     // The manual_plugin key fills only manual_plugin_silent_user_lifetime, and
		     // silent_user_lifetime stays at 10.
		     EXPECT_EQ(s.silent_user_lifetime, 10);
		     EXPECT_EQ(s.manual_plugin_silent_user_lifetime, 44);
	     }},

	    // Lists of variants replace the list.
	    {"variant list is replaced, not appended to",
	     doc(R"("audio_backend": {"asio_microphone": [")" +
	         QByteArray(SettingsValue::variantToBytes(QVariant(1)).toBase64()).toStdString() + R"(", ")" +
	         SettingsValue::variantToBytes(QVariant(2)).toBase64().toStdString() + R"("]})"),
	     "", "",
	     [](const Settings &s) {
		     // The prepared {9} is gone: the two base64 variant texts replace the list rather than
		     // being appended to it.
		     EXPECT_EQ(s.asio_microphone, (QList< QVariant >{QVariant(1), QVariant(2)}));
	     }},
	    {"variant list element that is no text", doc(R"("audio_backend": {"asio_speaker": [1]})"), "",
	     unreadable("audio_backend/asio_speaker", typeError302 + "type must be string, but is number"),
	     [](const Settings &s) { EXPECT_TRUE(s.asio_speaker.isEmpty()); }},

	    // The flag at the top level.
	    {"quit flag", doc(R"("palvor_has_quit_normally": true)"), "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.palvor_has_quit_normally); }},
	    {"quit flag that is no boolean", doc(R"("palvor_has_quit_normally": null)"), "",
	     unreadable("palvor_has_quit_normally", typeError302 + "type must be boolean, but is null"),
	     [](const Settings &s) { EXPECT_FALSE(s.palvor_has_quit_normally); }},

	    // Entries stored as structured JSON: one that cannot be read takes its default.
	    {"empty shortcut list replaces the bindings", doc(R"("shortcuts": {"defined": []})"), "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.shortcuts.isEmpty()); }},
	    {"shortcut without data gives the default list",
	     doc(R"("shortcuts": {"defined": [{"buttons": [], "index": 1, "suppress": false}]})"), "",
	     unreadable("shortcuts/defined", "[json.exception.out_of_range.403] key 'data' not found"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.shortcuts, defaults.shortcuts); }},
	    {"shortcut list in a group that is no object is not looked for", doc(R"("shortcuts": [1])"), "", "",
	     [](const Settings &s) { EXPECT_EQ(s.shortcuts.size(), 1); }},
	    {"traits names and values", doc(R"("messages": {"traits": {"7x": 3.9, "x": true, " 12": 5}})"), "", "",
	     [](const Settings &s) {
		     // The expected map shows how names are taken: "7x" as 7, "x" as 0 and " 12" as 12.
		     // The values 3.9 and true become 3 and 1, and only these three remain, so the read
		     // replaces the whole map.
		     EXPECT_EQ(s.messageFlags, (QMap< int, int >{{0, 1}, {7, 3}, {12, 5}}));
	     }},
	    {"traits that are a non-empty array", doc(R"("messages": {"traits": [1]})"), "",
	     unreadable("messages/traits",
	                "[json.exception.invalid_iterator.207] cannot use key() for non-object iterators"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.messageFlags, defaults.messageFlags); }},
	    {"null sounds give an empty map", doc(R"("messages": {"sounds": null})"), "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.messageSounds.isEmpty()); }},
	    {"sound that is no text", doc(R"("messages": {"sounds": {"1": false}})"), "",
	     unreadable("messages/sounds", typeError302 + "type must be string, but is boolean"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.messageSounds, defaults.messageSounds); }},
	    {"LCD device that is no boolean", doc(R"("lcd": {"devices": {"G15": 1}})"), "",
	     unreadable("lcd/devices", typeError302 + "type must be boolean, but is number"),
	     [defaults](const Settings &s) { EXPECT_EQ(s.lcdDevices, defaults.lcdDevices); }},
	    {"plugin entry without a flag", doc(R"("plugins": {"abc": {"path": "/p.so", "enabled": true}})"), "",
	     unreadable("plugins", "[json.exception.out_of_range.403] key 'positional_data_enabled' not found"),
	     [](const Settings &s) { EXPECT_TRUE(s.pluginSettings.isEmpty()); }},
	    {"plugin entry that is no object", doc(R"("plugins": {"abc": true})"), "",
	     unreadable("plugins", "[json.exception.type_error.304] cannot use at() with boolean"), nullptr},
	    {"certificate that is no PKCS#12 gives no identity and is marked",
	     doc(R"("certificate": "bm90IGEgY2VydGlmaWNhdGU=")"), "", "",
	     [](const Settings &s) {
		     // A text that yields no identity leaves the certificate empty and sets
		     // identityUnreadable, without any Settings warning.
		     EXPECT_TRUE(s.certificate.certificates.isEmpty());
		     EXPECT_TRUE(s.identityUnreadable);
	     }},
	    {"an empty certificate is no identity to miss", doc(R"("certificate": "")"), "", "",
	     [](const Settings &s) { EXPECT_FALSE(s.identityUnreadable); }},
	    {"null certificate", doc(R"("certificate": null)"), "",
	     unreadable("certificate", typeError302 + "type must be string, but is null"),
	     [](const Settings &s) {
		     // A null certificate warns as a wrong type but does not set identityUnreadable; the
		     // empty text in the case before does not set it either.
		     EXPECT_TRUE(s.certificate.certificates.isEmpty());
		     EXPECT_FALSE(s.identityUnreadable);
	     }},

	    // The overlay object.
	    {"overlay members it lacks take their defaults", doc(R"("overlay": {"zoom": 0.5})"), "", "",
	     [](const Settings &s) {
		     // Only zoom is named, yet the result equals a default overlay with zoom 0.5. Members
		     // that the object lacks are reset, not kept from the prepared record.
		     OverlaySettings expected;
		     expected.zoom = 0.5;
		     EXPECT_TRUE(s.overlay == expected);
	     }},
	    {"overlay that is no object resets the overlay", doc(R"("overlay": 5)"), "", "",
	     [](const Settings &s) { EXPECT_TRUE(s.overlay == OverlaySettings()); }},
	    {"overlay member that is null keeps its default", doc(R"("overlay": {"zoom": null, "columns": 3})"), "", "",
	     [](const Settings &s) {
		     // A null zoom gives 0.875, the default, not the prepared 2.0; columns 3 beside it is
		     // taken.
		     EXPECT_DOUBLE_EQ(s.overlay.zoom, 0.875);
		     EXPECT_EQ(s.overlay.columns, 3u);
	     }},
	    {"overlay enumeration spelling", doc(R"("overlay": {"exclusion_mode": "Whitelist"})"), "", "",
	     [](const Settings &s) { EXPECT_EQ(s.overlay.exclusion_mode, OverlaySettings::ExclusionMode::Whitelist); }},
	    {"overlay enumeration in lower case takes its default, the other members are read",
	     doc(R"("overlay": {"sort_mode": "alphabetical", "zoom": 0.5})"), "",
	     unreadable("overlay/sort_mode", enumError),
	     [](const Settings &s) {
		     // The refused sort_mode takes its default just as an absent member does, and zoom
		     // beside it is still read.
		     OverlaySettings expected;
		     expected.zoom = 0.5;
		     EXPECT_TRUE(s.overlay == expected);
	     }},
	    {"overlay opacities: four are too few", doc(R"("overlay": {"user_opacities": [0.1, 0.2, 0.3, 0.4]})"), "",
	     unreadable("overlay/user_opacities", "[json.exception.out_of_range.401] array index 4 is out of range"),
	     [](const Settings &s) { EXPECT_EQ(s.overlay.user_opacities, OverlaySettings().user_opacities); }},
	    {"overlay opacities: a sixth is ignored",
	     doc(R"("overlay": {"user_opacities": [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]})"), "", "",
	     [](const Settings &s) {
		     // Only the first five opacities are taken. With four, reading index 4 fails and all
		     // five keep their defaults.
		     EXPECT_EQ(s.overlay.user_opacities, (std::array< double, 5 >{0.1, 0.2, 0.3, 0.4, 0.5}));
	     }},
	    {"overlay opacities that are no array", doc(R"("overlay": {"user_opacities": 1})"), "",
	     unreadable("overlay/user_opacities", typeError302 + "type must be array, but is number"), nullptr},
	    {"overlay colours: four are too few",
	     doc(R"("overlay": {"username_colors": [{"red": 1, "green": 2, "blue": 3, "alpha": 4},
		        {"red": 1, "green": 2, "blue": 3, "alpha": 4}, {"red": 1, "green": 2, "blue": 3, "alpha": 4},
		        {"red": 1, "green": 2, "blue": 3, "alpha": 4}]})"),
	     "", unreadable("overlay/username_colors", "[json.exception.out_of_range.401] array index 4 is out of range"),
	     nullptr},
	    {"overlay colours that are no array", doc(R"("overlay": {"username_colors": "red"})"), "",
	     unreadable("overlay/username_colors", "[json.exception.type_error.304] cannot use at() with string"), nullptr},
	    {"overlay colour without alpha", doc(R"("overlay": {"box_color": {"red": 1, "green": 2, "blue": 3}})"), "",
	     unreadable("overlay/box_color", "[json.exception.out_of_range.403] key 'alpha' not found"), nullptr},
	    {"overlay text list that is no array", doc(R"("overlay": {"paths": "C:\\"})"), "",
	     unreadable("overlay/paths", typeError302 + "type must be array, but is string"), nullptr},
	    {"overlay rectangle without height", doc(R"("overlay": {"time_rectangle": {"x": 0, "y": 0, "width": 1}})"), "",
	     unreadable("overlay/time_rectangle", "[json.exception.out_of_range.403] key 'height' not found"), nullptr},
	};
}

// Each ReaderCase becomes one test of this suite, named by the generator below.
class DocumentReader : public ::testing::TestWithParam< ReaderCase > {};

TEST_P(DocumentReader, AppliesOrFailsExactly) {
	const ReaderCase &c = GetParam();
	// Every case starts from preparedRecord, so a check can tell values kept from values reset.
	Settings record = preparedRecord();
	QStringList warnings;
	// An error ends the read where it is thrown. A case with an error may still check the record,
	// as the missing-version case checks that deaf stayed false.
	EXPECT_EQ(applyDocument(record, c.document, &warnings), c.error);
	// The expected warning text is split at its line breaks into one entry per warning; an empty
	// text gives an empty list.
	const QStringList expected =
	    c.warning.empty() ? QStringList() : QString::fromStdString(c.warning).split(QLatin1Char('\n'));
	// filter keeps the messages that contain "Settings: " anywhere, so other warnings logged
	// during the apply do not fail a case.
	EXPECT_EQ(warnings.filter(QStringLiteral("Settings: ")), expected);
	// When check is null, the error and the warnings are all that the case asserts.
	if (c.check) {
		c.check(record);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentReader, ::testing::ValuesIn(readerCases()),
                         [](const ::testing::TestParamInfo< ReaderCase > &info) {
	                         // gtest test names take only letters, digits and underscores, so
	                         // every other character becomes '_': "quit flag" gives "quit_flag".
	                         std::string name;
	                         for (const char c : std::string(info.param.name)) {
		                         // The cast to unsigned char keeps std::isalnum defined for bytes
		                         // above 127, such as those of UTF-8 text in a name.
		                         name += std::isalnum(static_cast< unsigned char >(c)) ? c : '_';
	                         }
	                         return name;
                         });

TEST(DocumentReaderTest, LeavesTheCallersDocumentUnchanged) {
	const nlohmann::json document = nlohmann::json::parse(doc(R"("audio": {"mute": true}, "overlay": {"zoom": 0.5})"));
	// The copy is made before the read, so comparing the two afterwards shows whether fromJson
	// altered the document it was given.
	const nlohmann::json copy = document;
	Settings record;
	record.fromJson(document);
	EXPECT_EQ(document, copy);
}

TEST(DocumentReaderTest, SecondDocumentKeepsPlainKeysAndReplacesCollections) {
	Settings record;
	ASSERT_EQ(applyDocument(record, doc(R"("audio": {"mute": true}, "lcd": {"devices": {"A": true}},
	                                       "overlay": {"zoom": 0.5, "columns": 2})")),
	          "");
	ASSERT_EQ(applyDocument(record, doc(R"("audio": {"deaf": true}, "lcd": {"devices": {"B": false}},
	                                       "overlay": {"columns": 3})")),
	          "");
	// The second apply keeps mute from the first, because audio/mute is absent from it. It
	// replaces lcdDevices with {B: false} instead of merging A in, and it resets zoom to 0.875
	// because the overlay object is read whole.
	EXPECT_TRUE(record.mute);
	EXPECT_TRUE(record.deaf);
	EXPECT_EQ(record.lcdDevices, (QMap< QString, bool >{{QStringLiteral("B"), false}}));
	EXPECT_DOUBLE_EQ(record.overlay.zoom, 0.875);
	EXPECT_EQ(record.overlay.columns, 3u);
}

} // namespace
