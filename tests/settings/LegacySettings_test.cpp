/*
 * Tests the import of settings that older versions stored through QSettings, either in an INI file
 * or in the platform's native store, into the Settings record that is saved as JSON. The fixture
 * writes INI files with QSettings itself and imports each one into a fresh default record through
 * legacyLoad. A unique file name per import keeps cases from reading each other's values. Covered
 * are the first load when no JSON exists, a backup taking precedence over the INI, the per-key
 * conversion rules, the migration of shortcut buttons, and the rule that old sources are only
 * read, never written.
 */
#include "SettingsDiskFixture.h"

#include "identity/Identity.h"
#include "platform/NativeSettings.h"
#include "settings/InputTypes.h"
#include "settings/SettingsEnums.h"
#include "settings/ShortcutMigration.h"

#include <QtCore/QDateTime>
#include <QtCore/QSettings>
#include <QtCore/QUuid>
#include <QtGui/QColor>

#include <utility>
#include <vector>

namespace {

using Values = std::vector< std::pair< QString, QVariant > >;

class LegacySettingsTest : public SettingsDiskTest {
protected:
	// Path of the legacy INI inside the config folder, where load() finds it when no JSON document
	// exists.
	QString iniPath() const { return configDir() + QStringLiteral("/palvor.ini"); }

	/// Writes values through QSettings, as older versions did.
	void writeIni(const QString &path, const Values &values) {
		// Creates the parent folder before QSettings writes the file.
		QDir().mkpath(QFileInfo(path).absolutePath());
		QSettings store(path, QSettings::IniFormat);
		for (const auto &value : values) {
			store.setValue(value.first, value.second);
		}
		// sync writes to disk now, so status() reports write errors before the test goes on.
		store.sync();
		ASSERT_EQ(store.status(), QSettings::NoError);
	}

	/// A default record after importing values from an INI file.
	Settings import(const Values &values) {
		// The counter gives each import its own file, such as import-1.ini and then import-2.ini,
		// so values from one case cannot leak into the next.
		const QString path = m_env.path(QStringLiteral("import-%1.ini").arg(++m_imports));
		writeIni(path, values);
		Settings settings;
		// Keys absent from the file leave their fields at the defaults of the fresh record, as the
		// tests comparing against defaults rely on.
		settings.legacyLoad(path);
		return settings;
	}

	int m_imports = 0;
};

// Device GUIDs that legacyButton pairs with a code. The migration chooses a conversion by the
// device.
const QUuid keyboardDevice(QStringLiteral("{6F1D2B61-D5A0-11CF-BFC7-444553540000}"));
const QUuid mouseDevice(QStringLiteral("{6F1D2B60-D5A0-11CF-BFC7-444553540000}"));
const QUuid xinputDevice(QStringLiteral("{CA3937E3-640C-4D9E-9EF3-903F8B4FBCAB}"));

/// A member of a group of the document; null when either is missing.
nlohmann::json member(const nlohmann::json &doc, const char *group, const char *key) {
	// Returns null for a missing or non-object group instead of throwing, so the result can go
	// straight into an EXPECT.
	const auto groupIt = doc.find(group);
	if (groupIt == doc.end() || !groupIt->is_object()) {
		return nullptr;
	}
	const auto keyIt = groupIt->find(key);
	// A default-constructed nlohmann::json is null, the same result as a missing group.
	return keyIt == groupIt->end() ? nlohmann::json() : *keyIt;
}

// Builds an old-style button entry: a two-item list of the code and the device GUID.
QVariant legacyButton(quint32 code, const QUuid &device) {
	return QVariantList{code, QVariant::fromValue(device)};
}

TEST_F(LegacySettingsTest, IniWrittenByQSettingsBecomesTheFirstJsonDocument) {
	writeIni(iniPath(), {
	                        {QStringLiteral("lastupdate"), 3},
	                        {QStringLiteral("databaselocation"), QStringLiteral("/data/palvor.sqlite")},
	                        {QStringLiteral("audio/mute"), true},
	                        {QStringLiteral("audio/transmit"), 2},
	                        {QStringLiteral("audio/doublepush"), 150000},
	                        {QStringLiteral("audio/volume"), 0.5},
	                        {QStringLiteral("audio/vadsource"), 1},
	                        {QStringLiteral("audio/idletime"), 900},
	                        {QStringLiteral("audio/maxdistance"), 25.0},
	                        {QStringLiteral("asio/mic"), QVariantList{1, 2}},
	                        {QStringLiteral("pipewire/input"), 3},
	                        {QStringLiteral("tts/volume"), 55},
	                        {QStringLiteral("net/proxyhost"), QStringLiteral("proxy.example")},
	                        {QStringLiteral("net/proxyport"), 3128},
	                        {QStringLiteral("net/proxypassword"), QStringLiteral("legacy-secret")},
	                        {QStringLiteral("net/suppress"), true},
	                        {QStringLiteral("privacy/hideos"), true},
	                        {QStringLiteral("ui/language"), QStringLiteral("en")},
	                        {QStringLiteral("ui/geometry"), QByteArray("\x01\x02\xff", 3)},
	                        {QStringLiteral("ui/username"), QStringLiteral("Ayşe")},
	                        {QStringLiteral("ui/updatecheck"), true},
	                        {QStringLiteral("ui/talkingUIPosition"), QPoint(10, 20)},
	                        {QStringLiteral("ui/talkingUI_SilentUserLifeTime"), 17},
	                        {QStringLiteral("ui/manualPlugin_silentUserDisplaytime"), 9},
	                        {QStringLiteral("ui/disableconnectdialogediting"), true},
	                        {QStringLiteral("recording/mode"), 1},
	                        {QStringLiteral("lcd/userview/mincolwidth"), 33},
	                        {QStringLiteral("shortcut/windows/xbox/enable"), false},
	                        {QStringLiteral("search/search_user_action"), 0},
	                        {QStringLiteral("search/search_dialog_position"), QPoint(5, 6)},
	                        {QStringLiteral("lcd/devices/Screen A"), false},
	                        {QStringLiteral("overlay/zoom"), 0.5},
	                    });
	// Records the content and the modification time, so the test can show that neither load nor
	// save writes to the INI.
	const QByteArray iniBefore = readText(iniPath());
	const QDateTime modifiedBefore = QFileInfo(iniPath()).lastModified();

	Settings settings;
	// No JSON document exists yet, so load falls back to the INI at iniPath() and logs which file
	// it read.
	settings.load();
	EXPECT_TRUE(
	    m_messages.contains(QStringLiteral("Loading settings from legacy settings file \"%1\"").arg(iniPath())));
	// settingsLocation stays empty after an import from the INI.
	EXPECT_TRUE(settings.settingsLocation.isEmpty());
	// The INI key net/suppress arrives as suppressIdentity.
	EXPECT_TRUE(settings.suppressIdentity);
	EXPECT_EQ(settings.proxy_password, QStringLiteral("legacy-secret"));
	EXPECT_EQ(settings.window_geometry, QByteArray("\x01\x02\xff", 3));
	// A list value and raw bytes survive the INI round trip unchanged.
	EXPECT_EQ(settings.asio_microphone, (QVariantList{1, 2}));
	EXPECT_EQ(settings.lcdDevices.value(QStringLiteral("Screen A"), true), false);
	// A clean import shows no message boxes.
	EXPECT_TRUE(shownBoxes().isEmpty());

	// save writes the first JSON document at settingsPath().
	settings.save();
	const nlohmann::json doc = readJson(settingsPath());
	EXPECT_EQ(member(doc, "misc", "database_location"), "/data/palvor.sqlite");
	// The INI had no wizard key. Its lastupdate of 3 marks the wizard as shown, as
	// ConversionsByFormatAge shows for any lastupdate of 1 or more.
	EXPECT_EQ(member(doc, "misc", "audio_wizard_has_been_shown"), true);
	EXPECT_EQ(member(doc, "audio", "mute"), true);
	// Enumerations are stored by name: audio/transmit 2 becomes "PTT", and vadsource 1 becomes
	// "SignalToNoise".
	EXPECT_EQ(member(doc, "audio", "transmit_mode"), "PTT");
	EXPECT_EQ(member(doc, "audio", "double_push_delay"), 150000);
	EXPECT_EQ(member(doc, "audio", "volume"), 0.5);
	EXPECT_EQ(member(doc, "audio", "vad_mode"), "SignalToNoise");
	EXPECT_EQ(member(doc, "idle", "idle_time"), 900);
	EXPECT_EQ(member(doc, "positional_audio", "maximum_distance"), 25.0);
	EXPECT_EQ(member(doc, "audio_backend", "pipewire_input"), 3);
	EXPECT_EQ(member(doc, "tts", "tts_volume"), 55);
	EXPECT_EQ(member(doc, "network", "proxy_host"), "proxy.example");
	EXPECT_EQ(member(doc, "network", "proxy_port"), 3128);
	// The imported proxy password is held in memory but not written to the JSON document.
	EXPECT_TRUE(member(doc, "network", "proxy_password").is_null());
	EXPECT_EQ(member(doc, "privacy", "hide_os_from_server"), true);
	EXPECT_EQ(member(doc, "ui", "language"), "en");
	// A non-ASCII user name survives the INI and JSON round trip.
	EXPECT_EQ(member(doc, "last_connection", "username"), "Ayşe");
	EXPECT_EQ(member(doc, "update", "check_for_updates"), true);
	// Two INI keys spelled differently land in separate groups under the same member name.
	EXPECT_EQ(member(doc, "talkingui", "silent_user_lifetime"), 17);
	EXPECT_EQ(member(doc, "manual_plugin", "silent_user_lifetime"), 9);
	EXPECT_EQ(member(doc, "hidden", "disable_connect_dialog_editing"), true);
	EXPECT_EQ(member(doc, "recording", "recording_mode"), "Multichannel");
	EXPECT_EQ(member(doc, "lcd", "lcd_userview_min_column_width"), 33);
	EXPECT_EQ(member(doc, "shortcuts", "enable_xbox_win"), false);
	EXPECT_EQ(member(doc, "search", "user_action"), "None");
	EXPECT_EQ(member(doc, "overlay", "zoom"), 0.5);
	// The saved document records that the session has not yet quit normally.
	EXPECT_EQ(doc["palvor_has_quit_normally"], false);
	EXPECT_EQ(doc["settings_version"], 1);

	// The old source is only read.
	EXPECT_EQ(readText(iniPath()), iniBefore);
	EXPECT_EQ(QFileInfo(iniPath()).lastModified(), modifiedBefore);

	// Once the JSON file exists, the old file is no longer consulted.
	writeIni(iniPath(), {{QStringLiteral("audio/mute"), false}});
	Settings next;
	next.load();
	EXPECT_TRUE(next.mute);
}

TEST_F(LegacySettingsTest, NativeStoreIsReadWhenNoFileExists) {
	{
		// The inner scope destroys the QSettings object, so its values are flushed before Settings
		// opens the store.
		std::unique_ptr< QSettings > store = NativeSettings::userStore();
		store->setValue(QStringLiteral("lastupdate"), 3);
		store->setValue(QStringLiteral("audio/deaf"), true);
		store->setValue(QStringLiteral("net/jitterbuffer"), 7);
		store->sync();
	}
	const QString storeFile = NativeSettings::userStoreFileName();
	// Confirms that the store file lies inside the temporary home, so the test leaves the real
	// user store alone.
	EXPECT_TRUE(storeFile.startsWith(m_env.home()));
	const QByteArray before = readText(storeFile);

	Settings settings;
	settings.load();
	// With neither JSON nor INI present, load reads the native user store.
	EXPECT_TRUE(m_messages.contains(QStringLiteral("Loading legacy settings from the registry")));
	EXPECT_TRUE(settings.deaf);
	EXPECT_EQ(settings.jitter_buffer_size, 7);
	// The native store is only read.
	EXPECT_EQ(readText(storeFile), before);
}

TEST_F(LegacySettingsTest, BackupWinsOverOlderSources) {
	// The INI sets mute, but the backup holds the default mute. Reading the backup therefore gives
	// mute false and tts_volume 42.
	writeIni(iniPath(), {{QStringLiteral("audio/mute"), true}});
	Settings backup;
	backup.palvor_has_quit_normally = true;
	backup.tts_volume = 42;
	writeDocument(backupPath(), backup);

	Settings settings;
	settings.load();
	EXPECT_EQ(settings.tts_volume, 42);
	EXPECT_FALSE(settings.mute);
}

TEST_F(LegacySettingsTest, EchoRule) {
	struct Case {
		Values values;
		EchoCancelMode expected;
	};
	// Defaults used for the cases where no rule applies.
	const Settings defaults;
	// A false audio/echo disables echo cancellation whatever echomulti says. An explicit
	// echooptionid overrides the pair: 1 gives mixed-channel and 3 gives AppleAec. echomulti
	// alone, or an id outside the enumeration such as 9, leaves the default.
	const std::vector< Case > cases = {
	    {{{QStringLiteral("audio/echo"), true}, {QStringLiteral("audio/echomulti"), true}},
	     EchoCancelMode::SpeexMultichannel},
	    {{{QStringLiteral("audio/echo"), true}}, EchoCancelMode::SpeexMixedChannel},
	    {{{QStringLiteral("audio/echo"), false}, {QStringLiteral("audio/echomulti"), true}}, EchoCancelMode::Disabled},
	    {{{QStringLiteral("audio/echo"), true},
	      {QStringLiteral("audio/echomulti"), true},
	      {QStringLiteral("audio/echooptionid"), 1}},
	     EchoCancelMode::SpeexMixedChannel},
	    {{{QStringLiteral("audio/echooptionid"), 3}}, EchoCancelMode::AppleAec},
	    {{{QStringLiteral("audio/echomulti"), true}}, defaults.echo_cancel_mode},
	    // A number outside the enumeration would make the record unsavable; it is not taken.
	    {{{QStringLiteral("audio/echooptionid"), 9}}, defaults.echo_cancel_mode},
	};
	for (std::size_t i = 0; i < cases.size(); ++i) {
		// Each import reads its own file into a fresh default record, so the cases cannot affect
		// one another.
		EXPECT_EQ(import(cases[i].values).echo_cancel_mode, cases[i].expected) << "case " << i;
	}
}

TEST_F(LegacySettingsTest, QuitNoiseAndSeparatorRules) {
	const Settings defaults;
	// askonquit false maps to AlwaysQuit and true to AlwaysAsk. An absent key keeps the default.
	EXPECT_EQ(import({{QStringLiteral("ui/askonquit"), false}}).quit_behavior, Settings::QuitBehavior::AlwaysQuit);
	EXPECT_EQ(import({{QStringLiteral("ui/askonquit"), true}}).quit_behavior, Settings::QuitBehavior::AlwaysAsk);
	EXPECT_EQ(import({}).quit_behavior, defaults.quit_behavior);

	// Of the two noise keys the smaller value wins: -20 and -30 give -30, while -40 and -30 give
	// -40.
	EXPECT_EQ(
	    import({{QStringLiteral("audio/noisesupress"), -20}, {QStringLiteral("audio/speexNoiseCancelStrength"), -30}})
	        .speex_noise_cancel_strength,
	    -30);
	EXPECT_EQ(
	    import({{QStringLiteral("audio/noisesupress"), -40}, {QStringLiteral("audio/speexNoiseCancelStrength"), -30}})
	        .speex_noise_cancel_strength,
	    -40);
	// A positive strength is clamped to 0.
	EXPECT_EQ(import({{QStringLiteral("audio/speexNoiseCancelStrength"), 5}}).speex_noise_cancel_strength, 0);

	// The hierarchy separator wins over the talking-UI one. The talking-UI separator is used only
	// when it is the sole key.
	EXPECT_EQ(import({{QStringLiteral("ui/talkingUI_ChannelSeparator"), QStringLiteral(" > ")},
	                  {QStringLiteral("ui/hierarchy_channelSeparator"), QStringLiteral(" | ")}})
	              .channel_name_separator,
	          QStringLiteral(" | "));
	EXPECT_EQ(import({{QStringLiteral("ui/talkingUI_ChannelSeparator"), QStringLiteral(" > ")}}).channel_name_separator,
	          QStringLiteral(" > "));

	// Stored texts that are not numbers give 0.
	EXPECT_EQ(import({{QStringLiteral("net/jitterbuffer"), QStringLiteral("many")}}).jitter_buffer_size, 0);
}

TEST_F(LegacySettingsTest, ConversionsByFormatAge) {
	struct Case {
		Values values;
		bool wizardShown;
		quint32 idleTime;
		Settings::IdleAction idleAction;
	};
	// Without lastupdate, the idle time is rounded to the nearest whole minute, with halves going
	// up: 89 gives 60, 90 gives 120 and 29 gives 0. Values that would round above 4294967280, the
	// largest multiple of 60 that fits in 32 bits, are held there; 4294967250 already rounds up to
	// it. In that oldest format, idleaction 2 gives Nothing. With lastupdate 1 the rounding still
	// applies (150 gives 180) and the wizard counts as shown. From lastupdate 2 the time is kept
	// as stored, and idleaction 2 gives Mute.
	const std::vector< Case > cases = {
	    {{{QStringLiteral("audio/idletime"), 89}}, false, 60, Settings::IdleAction::Deafen},
	    {{{QStringLiteral("audio/idletime"), 90}}, false, 120, Settings::IdleAction::Deafen},
	    {{{QStringLiteral("audio/idletime"), 29}}, false, 0, Settings::IdleAction::Deafen},
	    // Near the top of the range the rounding must not wrap around.
	    {{{QStringLiteral("audio/idletime"), 4294967290u}}, false, 4294967280u, Settings::IdleAction::Deafen},
	    {{{QStringLiteral("audio/idletime"), 4294967295u}}, false, 4294967280u, Settings::IdleAction::Deafen},
	    {{{QStringLiteral("audio/idletime"), 4294967250u}}, false, 4294967280u, Settings::IdleAction::Deafen},
	    {{{QStringLiteral("audio/idletime"), 300}, {QStringLiteral("audio/idleaction"), 2}},
	     false,
	     300,
	     Settings::IdleAction::Nothing},
	    {{{QStringLiteral("lastupdate"), 1}, {QStringLiteral("audio/idletime"), 150}},
	     true,
	     180,
	     Settings::IdleAction::Deafen},
	    {{{QStringLiteral("lastupdate"), 2},
	      {QStringLiteral("audio/idletime"), 89},
	      {QStringLiteral("audio/idleaction"), 2}},
	     true,
	     89,
	     Settings::IdleAction::Mute},
	    {{{QStringLiteral("lastupdate"), 3},
	      {QStringLiteral("audio/idletime"), 89},
	      {QStringLiteral("audio/idleaction"), 2}},
	     true,
	     89,
	     Settings::IdleAction::Mute},
	};
	// audio_wizard_has_been_shown is true exactly in the cases that carry a lastupdate.
	for (std::size_t i = 0; i < cases.size(); ++i) {
		const Settings settings = import(cases[i].values);
		EXPECT_EQ(settings.audio_wizard_has_been_shown, cases[i].wizardShown) << "case " << i;
		EXPECT_EQ(settings.idle_time, cases[i].idleTime) << "case " << i;
		EXPECT_EQ(settings.idle_action, cases[i].idleAction) << "case " << i;
	}
}

TEST_F(LegacySettingsTest, ShortcutsAreImportedAndMigrated) {
	const QString path = m_env.path(QStringLiteral("shortcuts.ini"));
	{
		QSettings store(path, QSettings::IniFormat);
		// Writes a QSettings array of four entries: a keyboard binding with index 3, an entry
		// without index, a mouse binding with index -1 and data, and a binding on a random device.
		store.beginWriteArray(QStringLiteral("shortcuts"));
		store.setArrayIndex(0);
		store.setValue(QStringLiteral("index"), 3);
		store.setValue(QStringLiteral("keys"), QVariantList{legacyButton(0x1E00, keyboardDevice)});
		store.setValue(QStringLiteral("suppress"), true);
		store.setArrayIndex(1);
		store.setValue(QStringLiteral("keys"), QVariantList{legacyButton(0x1F00, keyboardDevice)}); // no index
		store.setArrayIndex(2);
		store.setValue(QStringLiteral("index"), -1);
		store.setValue(QStringLiteral("keys"), QVariantList{legacyButton(3 << 8, mouseDevice)});
		store.setValue(QStringLiteral("data"), 77);
		store.setArrayIndex(3);
		store.setValue(QStringLiteral("index"), 5);
		// A freshly created GUID matches no handled device, so this binding cannot be migrated.
		store.setValue(QStringLiteral("keys"), QVariantList{legacyButton(1, QUuid::createUuid())});
		store.endArray();
	}
	// Answers the message box in advance. Its title and text are checked below.
	answerBoxes("ok");
	Settings settings;
	settings.legacyLoad(path);

	// Two of the four entries remain. Both the entry without an index and the one on the random
	// device are gone.
	ASSERT_EQ(settings.shortcuts.size(), 2);
	EXPECT_EQ(settings.shortcuts.at(0).index, 3);
	EXPECT_TRUE(settings.shortcuts.at(0).suppress);
	// Keyboard code 0x1E00 becomes InputKeyboard(false, 0x1E).
	EXPECT_EQ(settings.shortcuts.at(0).buttons, QVariantList{QVariant::fromValue(InputKeyboard(false, 0x1E))});
	EXPECT_EQ(settings.shortcuts.at(1).index, -1);
	EXPECT_EQ(settings.shortcuts.at(1).data.toInt(), 77);
	// Mouse code 3 << 8 becomes the left button, and the data value 77 is kept.
	EXPECT_EQ(settings.shortcuts.at(1).buttons, QVariantList{QVariant::fromValue(InputMouse::Left)});

	const QList< QJsonObject > boxes = shownBoxes();
	ASSERT_EQ(boxes.size(), 1);
	EXPECT_EQ(boxes.at(0).value(QStringLiteral("title")).toString(), QStringLiteral("Shortcuts migration incomplete"));
	// Only the random-device binding counts as not migrated, so the text says 1. The entry without
	// an index is not counted.
	EXPECT_EQ(boxes.at(0).value(QStringLiteral("text")).toString(),
	          QStringLiteral("Unfortunately 1 shortcut(s) could not be migrated.\nYou can register them again."));
}

TEST(MigrateLegacyShortcuts, ConvertsEveryOlderButtonOrDropsTheBinding) {
	// Compares the button values by their fields rather than their bytes.
	registerInputMetaTypes();
	struct Case {
		QVariant button;
		QVariant expected; // invalid: the binding is dropped
	};
	// Traced conversions: on the keyboard device the key is the second byte, so 0x1E00 gives
	// (false, 0x1E), 0x9C00 gives (true, 0x1C), 0x4500 gives (true, 0x45) and 0xC500 gives (false,
	// 0x45). Mouse codes 3 to 7, shifted by 8, become buttons, while 2 and 8 are dropped. On the
	// xinput device the top byte is the first value and the low byte the second, so (2 << 24) |
	// 0x0C gives (2, 12). An unknown device, a one-item list or an invalid variant drops the
	// binding, and an already-converted button passes through unchanged.
	const std::vector< Case > cases = {
	    {legacyButton(0x1E00, keyboardDevice), QVariant::fromValue(InputKeyboard(false, 0x1E))},
	    {legacyButton(0x9C00, keyboardDevice), QVariant::fromValue(InputKeyboard(true, 0x1C))},
	    {legacyButton(0x4500, keyboardDevice), QVariant::fromValue(InputKeyboard(true, 0x45))},
	    {legacyButton(0xC500, keyboardDevice), QVariant::fromValue(InputKeyboard(false, 0x45))},
	    {legacyButton(3 << 8, mouseDevice), QVariant::fromValue(InputMouse::Left)},
	    {legacyButton(7 << 8, mouseDevice), QVariant::fromValue(InputMouse::Side2)},
	    {legacyButton(2 << 8, mouseDevice), QVariant()},
	    {legacyButton(8 << 8, mouseDevice), QVariant()},
	    {legacyButton((2u << 24) | 0x0C, xinputDevice), QVariant::fromValue(InputXinput(2, 12))},
	    {legacyButton(1, QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))), QVariant()},
	    {QVariantList{5}, QVariant()},
	    {QVariant(), QVariant()},
	    {QVariant::fromValue(InputXinput(1, 3)), QVariant::fromValue(InputXinput(1, 3))},
	};
	for (std::size_t i = 0; i < cases.size(); ++i) {
		Shortcut shortcut;
		shortcut.index = 12;
		// The first button is already new-style, so each case also checks that other buttons keep
		// their place.
		shortcut.buttons = {QVariant::fromValue(InputMouse::Right), cases[i].button};
		shortcut.data = QStringLiteral("target");
		const QList< Shortcut > input{shortcut};

		const QList< Shortcut > result = migrateLegacyShortcutButtons(input);
		// Migration returns a new list and leaves its argument unchanged.
		EXPECT_EQ(input.at(0).buttons.at(1), cases[i].button) << "the input list changed, case " << i;
		// A single button that cannot be converted drops the whole binding, not just that button.
		if (!cases[i].expected.isValid()) {
			EXPECT_TRUE(result.isEmpty()) << "case " << i;
			continue;
		}
		ASSERT_EQ(result.size(), 1) << "case " << i;
		EXPECT_EQ(result.at(0).buttons, (QVariantList{QVariant::fromValue(InputMouse::Right), cases[i].expected}))
		    << "case " << i;
		EXPECT_EQ(result.at(0).index, 12);
		EXPECT_EQ(result.at(0).data, QVariant(QStringLiteral("target")));
	}

	Shortcut empty;
	// A shortcut without buttons is kept rather than dropped.
	EXPECT_EQ(migrateLegacyShortcutButtons({empty}).size(), 1);
}

TEST_F(LegacySettingsTest, MessagesLcdAndPlugins) {
	const Settings defaults;
	const Settings settings = import({
	    {QStringLiteral("messages/1/log"), 0x11},
	    {QStringLiteral("messages/6/log"), 0x08},
	    {QStringLiteral("messages/41/log"), 0x01},
	    {QStringLiteral("messagesounds/2/logsound"), QStringLiteral("/sounds/critical.wav")},
	    {QStringLiteral("lcd/devices/Display"), true},
	    {QStringLiteral("plugins/name_0a1b/path"), QStringLiteral("/p/first.so")},
	    {QStringLiteral("plugins/name_0a1b/enabled"), true},
	    {QStringLiteral("plugins/0a1b/path"), QStringLiteral("/p/second.so")},
	    {QStringLiteral("plugins/ffff/path"), QStringLiteral("/p/third.so")},
	    {QStringLiteral("plugins/ffff/positionalDataEnabled"), true},
	    {QStringLiteral("plugins/ffff/allowKeyboardMonitoring"), true},
	});
	// INI message numbers are one-based: messages/1 fills index 0, and messages/6 fills index 5.
	EXPECT_EQ(settings.messageFlags.value(0), 0x11);
	EXPECT_EQ(settings.messageFlags.value(5), 0x08);
	EXPECT_EQ(settings.messageFlags.value(1), defaults.messageFlags.value(1));
	// messages/41 creates no entry at index 40.
	EXPECT_FALSE(settings.messageFlags.contains(40));
	// Message sounds use the same one-based numbering: messagesounds/2 fills index 1.
	EXPECT_EQ(settings.messageSounds.value(1), QStringLiteral("/sounds/critical.wav"));
	EXPECT_EQ(settings.lcdDevices.value(QStringLiteral("Display")), true);

	// The keys name_0a1b and 0a1b both give the plugin id 0a1b, so they collide into one entry.
	// Which path wins is not pinned.
	ASSERT_EQ(settings.pluginSettings.size(), 2);
	ASSERT_TRUE(settings.pluginSettings.contains(QStringLiteral("0a1b")));
	const QString collided = settings.pluginSettings.value(QStringLiteral("0a1b")).path;
	EXPECT_TRUE(collided == QStringLiteral("/p/first.so") || collided == QStringLiteral("/p/second.so"));
	const PluginSetting third = settings.pluginSettings.value(QStringLiteral("ffff"));
	EXPECT_EQ(third.path, QStringLiteral("/p/third.so"));
	// No enabled key was written for ffff, and the entry is not enabled. The other two flags come
	// from their own keys.
	EXPECT_FALSE(third.enabled);
	EXPECT_TRUE(third.positionalDataEnabled);
	EXPECT_TRUE(third.keyboardMonitoringAllowed);
}

TEST_F(LegacySettingsTest, Overlay) {
	const OverlaySettings defaults;
	// Numeric show and sort modes map to enumerators. With no state entries, the colour and
	// opacity lists keep their defaults.
	const Settings plain = import({{QStringLiteral("overlay/show"), 1}, {QStringLiteral("overlay/sort"), 1}});
	EXPECT_EQ(plain.overlay.show_mode, OverlaySettings::ShowMode::Active);
	EXPECT_EQ(plain.overlay.sort_mode, OverlaySettings::SortMode::LastStateChange);
	EXPECT_EQ(plain.overlay.username_colors, defaults.username_colors);
	EXPECT_EQ(plain.overlay.user_opacities, defaults.user_opacities);

	// overlay/states is read as a one-based array: entry 1 sets index 0 and entry 4 sets index 3.
	// Entry 5 would be index 4, yet index 4 keeps its default.
	const Settings states = import({
	    {QStringLiteral("overlay/states/size"), 5},
	    {QStringLiteral("overlay/states/1/color"), QColor(Qt::red)},
	    {QStringLiteral("overlay/states/4/opacity"), 0.25},
	    {QStringLiteral("overlay/states/5/color"), QColor(Qt::green)},
	    {QStringLiteral("overlay/userrect"), QRectF(0.1, 0.2, 0.3, 0.4)},
	    {QStringLiteral("overlay/useralign"), int(Qt::AlignRight | Qt::AlignTop)},
	    {QStringLiteral("overlay/blacklist"), QStringList{QStringLiteral("a.exe"), QStringLiteral("b.exe")}},
	    {QStringLiteral("overlay/mode"), 2},
	});
	EXPECT_EQ(states.overlay.username_colors[0], QColor(Qt::red));
	EXPECT_EQ(states.overlay.user_opacities[3], 0.25);
	EXPECT_EQ(states.overlay.username_colors[4], defaults.username_colors[4]);
	EXPECT_EQ(states.overlay.username_rectangle, QRectF(0.1, 0.2, 0.3, 0.4));
	EXPECT_EQ(states.overlay.username_alignment, Qt::AlignRight | Qt::AlignTop);
	EXPECT_EQ(states.overlay.blacklist, (QStringList{QStringLiteral("a.exe"), QStringLiteral("b.exe")}));
	// overlay/mode 2 gives the Blacklist exclusion mode.
	EXPECT_EQ(states.overlay.exclusion_mode, OverlaySettings::ExclusionMode::Blacklist);
	EXPECT_EQ(states.overlay.style, defaults.style);
}

TEST_F(LegacySettingsTest, CertificateIsImported) {
	const Settings::KeyPair identity = Identity::generate(QStringLiteral("Legacy"), QString());
	ASSERT_TRUE(Identity::validate(identity));
	const QByteArray blob = Identity::exportPkcs12(identity);

	// A valid PKCS#12 export round-trips to the same key pair. Bytes that fail to parse give an
	// empty KeyPair, and an absent key leaves the default.
	EXPECT_EQ(import({{QStringLiteral("net/certificate"), blob}}).certificate, identity);
	EXPECT_EQ(import({{QStringLiteral("net/certificate"), QByteArray("not a pkcs12 blob")}}).certificate,
	          Settings::KeyPair());
	EXPECT_EQ(import({}).certificate, Settings().certificate);
}

} // namespace
