// Writing settings documents: the minimal document, single-field changes, the text form, and
// round trips of every key and of the entries stored as structured JSON.

#include "SettingsDocumentSupport.h"
#include "SettingsKeyTable.h"

#include "identity/Identity.h"
#include "platform/CredentialStore.h"
#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/Settings.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsValue.h"
#include "settings/ShortcutTarget.h"
#include "settings/VariantStreamCheck.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Top-level members that every written document holds; the key test expects exactly these plus the
// changed key's group.
const std::set< std::string > alwaysWritten = {"certificate", "palvor_has_quit_normally", "settings_version"};

// Sets make the comparisons of member names independent of their order.
std::set< std::string > memberNames(const json &object) {
	std::set< std::string > names;
	for (auto it = object.begin(); it != object.end(); ++it) {
		names.insert(it.key());
	}
	return names;
}

TEST(DocumentWriterTest, DefaultRecordWritesTheMinimalDocument) {
	// A default record writes only the three members that are always written, sorted by name and
	// indented by four spaces.
	EXPECT_EQ(documentText(Settings()), "{\n"
	                                    "    \"certificate\": \"\",\n"
	                                    "    \"palvor_has_quit_normally\": false,\n"
	                                    "    \"settings_version\": 1\n"
	                                    "}");
}

TEST(DocumentWriterTest, OneChangedKeyWritesOnlyItsGroupAndKey) {
	Settings record;
	record.mute = true;
	// Only keys that differ from their defaults are written, so mute alone brings in an audio
	// group that holds just that key.
	EXPECT_EQ(documentText(record), "{\n"
	                                "    \"audio\": {\n"
	                                "        \"mute\": true\n"
	                                "    },\n"
	                                "    \"certificate\": \"\",\n"
	                                "    \"palvor_has_quit_normally\": false,\n"
	                                "    \"settings_version\": 1\n"
	                                "}");
	// Putting mute back to its default removes the audio group, which gives the default document
	// again.
	record.mute = false;
	EXPECT_EQ(documentText(record), documentText(Settings()));
}

TEST(DocumentWriterTest, TextFormSortsMembersAndKeepsUtf8) {
	Settings record;
	record.username = QStringLiteral("Çağrı");
	record.server_name = QStringLiteral("Ünal");
	record.palvor_has_quit_normally = true;
	record.vad_min = 0.1f;
	record.input_channel_mask = 5;
	const std::string text = documentText(record);
	// documentText dumps with ensure_ascii false, so non-ASCII text appears as UTF-8 rather than
	// as escapes.
	EXPECT_NE(
	    text.find("\"last_connection\": {\n        \"server_name\": \"Ünal\",\n        \"username\": \"Çağrı\"\n    }"),
	    std::string::npos)
	    << text;
	// 0.1f is written as the double it widens to, 0.10000000149011612, which reads back to the
	// same float.
	EXPECT_NE(text.find("\"vad_min\": 0.10000000149011612"), std::string::npos) << text;
	// audio comes before certificate because nlohmann::json objects keep their members sorted by
	// key.
	EXPECT_LT(text.find("\"audio\""), text.find("\"certificate\""));
	EXPECT_NE(text.find("\"palvor_has_quit_normally\": true"), std::string::npos);
}

TEST(DocumentWriterTest, NumbersKeepTheirForm) {
	Settings record;
	record.input_channel_mask = 0x00FFFFFFFFFFFFFFull;
	record.ptt_hold = std::numeric_limits< quint64 >::max();
	record.volume = std::nanf("");
	const json document = documentOf(record);
	// The quint64 maximum is written as an exact unsigned integer, not as a rounded double.
	EXPECT_EQ(document.at("audio").at("ptt_hold").dump(), "18446744073709551615");
	EXPECT_EQ(document.at("audio").at("input_channel_mask").dump(), "72057594037927935");
	// A NaN always differs, is written as null and reads back as "absent".
	EXPECT_EQ(document.at("audio").at("volume").dump(), "null");
	Settings read;
	read.fromJson(json::parse(document.dump()));
	// The null reads back as absent, so volume keeps the value a new record starts with, asserted
	// here as 1.0f.
	EXPECT_EQ(read.volume, 1.0f);
	EXPECT_EQ(read.input_channel_mask, record.input_channel_mask);
	EXPECT_EQ(read.ptt_hold, record.ptt_hold);
}

TEST(DocumentWriterTest, FloatsRoundTripExactly) {
	Settings record;
	// Values with no short decimal form, one near the float maximum, and -0.0f must each come back
	// equal after the trip through the text form.
	for (const float value : {0.1f, 1.0f / 3.0f, 1e-30f, 3.4e38f, -0.0f}) {
		record.bloom = value;
		Settings read;
		read.fromJson(json::parse(documentText(record)));
		EXPECT_EQ(read.bloom, value);
	}
}

TEST(DocumentWriterTest, ByteArraysAndPointsRoundTrip) {
	Settings record;
	// The bytes include a zero, so the length 7 is passed explicitly; read as a C string, the text
	// would end at the first byte.
	record.window_geometry = QByteArray("\x00\xff\x10 abc", 7);
	record.ptt_window_geometry = QByteArray();
	record.talkingui_position = QPoint(-5, 7);
	// The int minimum tests the lower edge of a point coordinate.
	record.search_window_position = QPoint(std::numeric_limits< int >::min(), 0);
	const json document = documentOf(record);
	// Byte arrays are written as base64 text; the expected text is the base64 form of the seven
	// bytes above.
	EXPECT_EQ(document.at("ui").at("window_geometry"), "AP8QIGFiYw==");
	EXPECT_EQ(document.at("talkingui").at("talkingui_position"), (json{{"x", -5}, {"y", 7}}));
	Settings read;
	read.fromJson(document);
	EXPECT_EQ(read.window_geometry, record.window_geometry);
	EXPECT_EQ(read.talkingui_position, record.talkingui_position);
	EXPECT_EQ(read.search_window_position, record.search_window_position);
}

// Every key of the table: a value that differs from the default, read into a new record, changes
// that field alone; the record then writes exactly that group and key; and the written document
// reads back to the same field value.

template < typename Enum > std::vector< json > spellingsOf() {
	std::vector< json > values;
	// Yields every spelling in the order of Enum's table, each as a JSON string.
	for (const char *spelling : EnumSpellings< Enum >::spellings) {
		values.emplace_back(spelling);
	}
	return values;
}

// Returns the JSON values tried for a key of the given type name. When several are given, the key
// test takes the first one that makes the field differ, so at least one of them differs from any
// default.
std::vector< json > candidatesFor(const std::string &type) {
	const json colour = {{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 4}};
	// The keys are enumeration type names as the key table spells them, and each maps to a
	// function that lists that enumeration's spellings.
	static const std::map< std::string, std::vector< json > (*)() > enumerations = {
	    {"AudioTransmit", &spellingsOf< Settings::AudioTransmit >},
	    {"VadMode", &spellingsOf< Settings::VadMode >},
	    {"NoiseCancelMode", &spellingsOf< Settings::NoiseCancelMode >},
	    {"EchoCancelMode", &spellingsOf< EchoCancelMode >},
	    {"IdleAction", &spellingsOf< Settings::IdleAction >},
	    {"ProxyType", &spellingsOf< Settings::ProxyType >},
	    {"ChannelExpansionMode", &spellingsOf< Settings::ChannelExpansionMode >},
	    {"ChannelDragMode", &spellingsOf< Settings::ChannelDragMode >},
	    {"AlwaysOnTop", &spellingsOf< Settings::AlwaysOnTop >},
	    {"QuitBehavior", &spellingsOf< Settings::QuitBehavior >},
	    {"WindowLayout", &spellingsOf< Settings::WindowLayout >},
	    {"ServerFilterMode", &spellingsOf< Settings::ServerFilterMode >},
	    {"RecordingMode", &spellingsOf< Settings::RecordingMode >},
	    {"UserAction", &spellingsOf< Search::SearchActions::UserAction >},
	    {"ChannelAction", &spellingsOf< Search::SearchActions::ChannelAction >},
	    {"ShowMode", &spellingsOf< OverlaySettings::ShowMode >},
	    {"SortMode", &spellingsOf< OverlaySettings::SortMode >},
	    {"ExclusionMode", &spellingsOf< OverlaySettings::ExclusionMode >},
	};
	if (const auto it = enumerations.find(type); it != enumerations.end()) {
		return it->second();
	}
	if (type == "bool") {
		return {true, false};
	}
	if (type == "int" || type == "quint32" || type == "quint16" || type == "quint8" || type == "quint64") {
		// All integer widths share 7 and 8, which fit even the 8-bit range.
		return {7, 8};
	}
	if (type == "float" || type == "double") {
		return {0.25, 0.75};
	}
	if (type == "QString") {
		return {"zé/ü"};
	}
	if (type == "QByteArray") {
		// A byte array candidate is base64 text.
		return {"AQID"};
	}
	if (type == "QPoint") {
		return {json{{"x", 3}, {"y", -4}}};
	}
	if (type == "VariantList") {
		// A variant list is an array of base64 texts made by variantToBytes.
		return {json::array({SettingsValue::variantToBytes(QVariant(5)).toBase64().toStdString()})};
	}
	if (type == "QColor") {
		return {colour};
	}
	if (type == "ColorArray") {
		// Five colours here and five opacities below, because the overlay arrays are read as
		// exactly five entries.
		return {json::array({colour, colour, colour, colour, colour})};
	}
	if (type == "OpacityArray") {
		return {json::array({0.1, 0.2, 0.3, 0.4, 0.6})};
	}
	if (type == "QRectF") {
		return {json{{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}};
	}
	if (type == "QFont") {
		return {"Arial,11,-1,5,75,1,0,0,0,0"};
	}
	if (type == "Qt::Alignment") {
		// Alignments are given as their integer flag values.
		return {4, 0x22};
	}
	if (type == "QStringList") {
		return {json::array({"a", "ü"})};
	}
	// Any other type has no candidates, and the key test then fails for that key with "no value
	// changed the field".
	return {};
}

json documentWith(const SettingsKeySpec &key, const json &value) {
	json document = {{"settings_version", 1}};
	// operator[] creates the group object, which gives {"settings_version": 1, group: {name:
	// value}}.
	document[key.group][key.name] = value;
	return document;
}

TEST(DocumentKeysTest, EveryKeyIsReadIntoItsFieldAndWrittenUnderItsGroup) {
	int plainKeys = 0;
	int overlayKeys = 0;
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		// Keys with an empty group sit at the top level and are not covered by this loop.
		if (std::string(key.group).empty()) {
			continue;
		}
		// Every failure below names the key and its type.
		SCOPED_TRACE(std::string(key.group) + "/" + key.name + " (" + key.type + ")");
		// The proxy keys meet the credential store; start each key from an empty one.
		CredentialStore::instance().remove(QStringLiteral("proxy_password"));
		const Settings defaults;
		Settings changed;
		bool applied = false;
		// Candidates are tried in order until one makes the field differ from a default record,
		// and each try starts from a new record.
		for (const json &candidate : candidatesFor(key.type)) {
			Settings record;
			// ASSERT_EQ ends the whole test at the first key whose document raises an error.
			ASSERT_EQ(applyDocument(record, documentWith(key, candidate).dump()), "");
			if (!key.sameIn(record, defaults)) {
				changed = record;
				applied = true;
				break;
			}
		}
		ASSERT_TRUE(applied) << "no value changed the field";

		// Every other key must still equal its default, which shows that a key fills one field
		// only; this also covers the two keys named silent_user_lifetime.
		for (const SettingsKeySpec &other : settingsKeyTable()) {
			if (&other != &key) {
				EXPECT_TRUE(other.sameIn(changed, defaults)) << "also changed " << other.group << "/" << other.name;
			}
		}

		const json written = documentOf(changed);
		const bool overlay = std::string(key.group) == "overlay";
		std::set< std::string > expectedTop = alwaysWritten;
		// A changed proxy password alone adds no group, because it is not written to the document.
		if (std::string(key.name) != "proxy_password") {
			expectedTop.insert(key.group);
		}
		EXPECT_EQ(memberNames(written), expectedTop);
		if (overlay) {
			// Once any overlay member differs, the overlay object is written whole, with all 52
			// members and not just the changed one.
			EXPECT_EQ(written.at("overlay").size(), 52u);
			++overlayKeys;
		} else if (std::string(key.name) != "proxy_password") {
			// Any other key brings in its group holding only that key.
			EXPECT_EQ(memberNames(written.at(key.group)), std::set< std::string >{key.name});
			++plainKeys;
		}

		Settings reread;
		ASSERT_EQ(applyDocument(reread, written.dump()), "");
		// The password is left out of the round-trip check.
		if (std::string(key.name) != "proxy_password") {
			EXPECT_TRUE(key.sameIn(reread, changed)) << "value lost in the round trip";
		}
	}
	// 189 plain keys, of which the proxy password is never written; 52 overlay members.
	EXPECT_EQ(plainKeys, 188);
	EXPECT_EQ(overlayKeys, 52);
}

TEST(DocumentKeysTest, EverySpellingOfEveryEnumerationIsWrittenBackAsRead) {
	int enumerationKeys = 0;
	for (const SettingsKeySpec &key : settingsKeyTable()) {
		const std::string type = key.type;
		// A type counts as an enumeration when its first candidate is a string and it is none of
		// the string-valued plain types.
		const bool isEnumeration = type != "bool" && !candidatesFor(type).empty() &&
		                           candidatesFor(type).front().is_string() && type != "QString" &&
		                           type != "QByteArray" && type != "QFont";
		if (std::string(key.group).empty() || !isEnumeration) {
			continue;
		}
		++enumerationKeys;
		for (const json &spelling : candidatesFor(type)) {
			SCOPED_TRACE(std::string(key.group) + "/" + key.name + " = " + spelling.get< std::string >());
			Settings record;
			ASSERT_EQ(applyDocument(record, documentWith(key, spelling).dump()), "");
			const json written = documentOf(record);
			// A spelling equal to the default is not written at all; any other one must be written
			// back with the same spelling it was read with.
			if (key.sameIn(record, Settings())) {
				EXPECT_FALSE(written.contains(key.group) && written.at(key.group).contains(key.name));
			} else {
				EXPECT_EQ(written.at(key.group).at(key.name), spelling);
			}
		}
	}
	// The count is per key, not per enumeration type, so ChannelDragMode, which both drag modes
	// use, counts twice.
	EXPECT_EQ(enumerationKeys, 19);
}

TEST(DocumentKeysTest, DefaultOverlayRoundTripsThroughItsObject) {
	const OverlaySettings defaults;
	// The overlay writes itself whole, with enumerations as spellings and alignments as integers.
	const json object = defaults.toJson();
	EXPECT_EQ(object.size(), 52u);
	EXPECT_EQ(object.at("show_mode"), "LinkedChannels");
	EXPECT_EQ(object.at("username_alignment"), 0x81);
	OverlaySettings read;
	// zoom is set away from its default first, so equality afterwards shows that the read replaced
	// it.
	read.zoom = 3.0;
	read.fromJson(json::parse(object.dump()));
	EXPECT_TRUE(read == defaults);
}

TEST(DocumentKeysTest, OverlayHoldingNaNIsAlwaysWritten) {
	Settings record;
	record.overlay.zoom = std::nan("");
	// A NaN never equals itself, so an overlay holding one differs from the default overlay and is
	// written; the NaN appears as null.
	const json document = documentOf(record);
	ASSERT_TRUE(document.contains("overlay"));
	EXPECT_EQ(document.at("overlay").at("zoom").dump(), "null");
}

TEST(DocumentKeysTest, EnumerationOutsideItsTableIsWrittenAsItsDefault) {
	Settings record;
	// 7 and -3 lie outside the two spelling tables, so each is written as its enumeration's
	// default spelling; transmit_mode then matches its default and is left out of audio.
	record.transmit_mode = static_cast< Settings::AudioTransmit >(7);
	record.mute = true;
	record.overlay.sort_mode = static_cast< OverlaySettings::SortMode >(-3);
	json document;
	// Writing must not throw for values that have no spelling.
	ASSERT_NO_THROW(record.toJson(document));
	// A plain key at its default is left out; the overlay object states every member.
	EXPECT_EQ(document.at("audio"), (json{{"mute", true}}));
	EXPECT_EQ(document.at("overlay").at("sort_mode"), "Alphabetical");
}

// Entries stored as structured JSON.

Shortcut binding(int index, QList< QVariant > buttons, QVariant data, bool suppress) {
	// Builds a Shortcut from its four fields.
	Shortcut shortcut;
	shortcut.index = index;
	shortcut.buttons = std::move(buttons);
	shortcut.data = std::move(data);
	shortcut.suppress = suppress;
	return shortcut;
}

TEST(DocumentEntriesTest, ShortcutsRoundTripWithoutServerSpecificBindings) {
	ShortcutTarget users;
	users.userNames = QStringList{QStringLiteral("ayşe"), QStringLiteral("bob")};
	ShortcutTarget channel;
	channel.users = false;
	channel.channel = 4;
	channel.group = QStringLiteral("admin");
	channel.includeLinks = true;
	ShortcutTarget wholeTree;
	wholeTree.users = false;
	wholeTree.channel = -1;
	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.includeChildren = true;

	const Shortcut keyboard = binding(
	    1, {QVariant::fromValue(InputKeyboard(true, 0x1d)), QVariant::fromValue(InputMouse::Side1)}, QVariant(), true);
	const Shortcut whisper = binding(12, {QVariant::fromValue(InputXinput(1, 16))}, QVariant::fromValue(users), false);
	const Shortcut hid =
	    binding(12, {QVariant::fromValue(InputHid(3, QByteArray("[046d:c21d]:Pad"), QByteArray("[046d:c21d]:")))},
	            QVariant::fromValue(selection), false);
	const Shortcut serverChannel = binding(12, {}, QVariant::fromValue(channel), false);
	const Shortcut joinChannel = binding(5, {}, QVariant::fromValue(ChannelTarget(2)), false);
	const Shortcut plainData = binding(7, {}, QVariant(QStringLiteral("x")), false);
	const Shortcut shout = binding(12, {}, QVariant::fromValue(wholeTree), true);

	Settings record;
	record.shortcuts = {keyboard, serverChannel, whisper, joinChannel, hid, plainData, shout};
	// While connected the list holds the server's own bindings, which live in its database rows.
	record.shortcutsHoldServerBindings = true;
	// With the flag set, the two bindings that name a particular channel, serverChannel (channel
	// 4) and joinChannel (channel 2), are left out, so 5 of the 7 remain. The whole-tree target
	// (channel -1), the current selection and the user names are kept.
	const json document = documentOf(record);
	ASSERT_EQ(document.at("shortcuts").at("defined").size(), 5u);
	EXPECT_EQ(memberNames(document.at("shortcuts").at("defined").at(0)),
	          (std::set< std::string >{"buttons", "data", "index", "suppress"}));
	// The first binding written is keyboard, whose data is an invalid QVariant; its base64 form is
	// this fixed text.
	EXPECT_EQ(document.at("shortcuts").at("defined").at(0).at("data"), "AAAAAAE=");

	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	// The five remaining bindings keep their order.
	EXPECT_EQ(read.shortcuts, (QList< Shortcut >{keyboard, whisper, hid, plainData, shout}));
	// The whisper target's user names, including the non-ASCII ayşe, survive the variant round
	// trip.
	EXPECT_EQ(read.shortcuts.at(1).data.value< ShortcutTarget >().userNames, users.userNames);
}

TEST(DocumentEntriesTest, OnlyServerSpecificBindingsWriteAnEmptyList) {
	ShortcutTarget channel;
	channel.users = false;
	channel.channel = 0;
	Settings record;
	record.shortcuts = {binding(12, {}, QVariant::fromValue(channel), false)};
	record.shortcutsHoldServerBindings = true;
	const json document = documentOf(record);
	// Even when every binding is server-specific, the list is still written, as an empty defined
	// array. Reading it back clears the list of read, which starts as a copy that holds the
	// binding.
	EXPECT_EQ(document.at("shortcuts"), (json{{"defined", json::array()}}));
	Settings read = record;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_TRUE(read.shortcuts.isEmpty());
}

TEST(DocumentEntriesTest, AChannelBindingMadeWhileDisconnectedIsWritten) {
	ShortcutTarget channel;
	channel.users = false;
	channel.channel = 3;
	Settings record;
	record.shortcuts = {binding(12, {}, QVariant::fromValue(channel), false),
	                    binding(23, {}, QVariant::fromValue(ChannelTarget(2)), false)};
	// Without shortcutsHoldServerBindings, channel bindings are ordinary ones, and both are
	// written and read back.
	const json document = documentOf(record);
	ASSERT_EQ(document.at("shortcuts").at("defined").size(), 2u);
	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_EQ(read.shortcuts, record.shortcuts);
}

QByteArray userTypeVariant(const char *typeName, const QByteArray &payload) {
	// Streams the header of a user-type QVariant by hand, with the type id User, null flag 0 and
	// the type name, then appends payload as given, so a test controls every byte after the name.
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream << quint32(QMetaType::User) << qint8(0) << typeName;
	return bytes + payload;
}

TEST(DocumentEntriesTest, ForgedVariantCountsAreRefusedBeforeQtSizesItsLists) {
	// A user list claiming 2^31 - 1 names in a dozen bytes, and a variant list claiming as many:
	// Qt would reserve gigabytes for them before noticing that the data ends.
	const Settings registersTypes;
	ShortcutTarget users;
	users.userNames = QStringList{QStringLiteral("a")};
	QByteArray target = SettingsValue::variantToBytes(QVariant::fromValue(users));
	// The unaltered bytes pass the check first, so the refusal below comes from the changed count
	// alone.
	ASSERT_TRUE(VariantStreamCheck::isWellFormed(target));
	// The last big-endian 1 in the stream is taken as the name count of the one-name list.
	const int countAt = target.lastIndexOf(QByteArray("\x00\x00\x00\x01", 4));
	ASSERT_GT(countAt, 0);
	// 0x7fffffff claims 2^31 - 1 names, while the bytes end after one.
	target.replace(countAt, 4, QByteArray("\x7f\xff\xff\xff", 4));
	EXPECT_FALSE(VariantStreamCheck::isWellFormed(target));
	// variantFromBytes refuses the altered stream as well and gives an invalid QVariant.
	EXPECT_FALSE(SettingsValue::variantFromBytes(target).isValid());
	// A nine-byte stream whose last four bytes hold the same large count is refused without any
	// body behind it.
	EXPECT_FALSE(VariantStreamCheck::isWellFormed(QByteArray("\x00\x00\x00\x09\x00\x7f\xff\xff\xff", 9)));
	// Types the settings never hold, such as images, are refused too.
	EXPECT_FALSE(VariantStreamCheck::isWellFormed(QByteArray("\x00\x00\x00\x46\x00\x00\x00\x00\x00", 9)));
	// A user type whose name is not one the settings hold is refused even with a payload present.
	EXPECT_FALSE(VariantStreamCheck::isWellFormed(userTypeVariant("Unknown", QByteArray(4, '\0'))));
}

TEST(DocumentEntriesTest, VariantsOfEveryKindTheSettingsHoldAreRead) {
	const Settings registersTypes;
	ShortcutTarget channel;
	channel.users = false;
	channel.channel = -1;
	channel.group = QStringLiteral("g");
	channel.includeLinks = true;
	// The nested list mixes standard types with the custom ChannelTarget, ShortcutTarget and
	// InputMouse types, including a map of string lists, so one round trip goes through many
	// branches of the reader.
	const QVariant nested = QVariantList{QVariantMap{{QStringLiteral("k"), QStringList{QStringLiteral("v")}}},
	                                     QVariant(qint64(-3)),
	                                     QVariant(2.5f),
	                                     QVariant(QByteArray("b")),
	                                     QVariant(QPointF(1, 2)),
	                                     QVariant::fromValue(ChannelTarget(7)),
	                                     QVariant::fromValue(channel),
	                                     QVariant::fromValue(InputMouse::Middle)};
	EXPECT_EQ(SettingsValue::variantFromBytes(SettingsValue::variantToBytes(nested)), nested);

	// The untagged form of older clients: users flag, positional flag, then the names.
	QByteArray legacy;
	QDataStream stream(&legacy, QIODevice::WriteOnly);
	stream << true << false << QStringList{QStringLiteral("bob")};
	// The bytes are wrapped under the name ShortcutTarget without the newer form's tag, and the
	// names must still come back.
	const QVariant read = SettingsValue::variantFromBytes(userTypeVariant("ShortcutTarget", legacy));
	ASSERT_TRUE(read.canConvert< ShortcutTarget >());
	EXPECT_EQ(read.value< ShortcutTarget >().userNames, QStringList{QStringLiteral("bob")});
}

TEST(DocumentEntriesTest, MessageTraitsAreWrittenWholeAndSorted) {
	Settings record;
	// A changed trait writes all 32 traits, not only the changed one. Since 0x2f is expected after
	// the bit 0x08 is set, the default for 19 is 0x2f without that bit.
	record.messageFlags[19] |= 0x08;
	const json document = documentOf(record);
	ASSERT_TRUE(document.contains("messages"));
	EXPECT_EQ(memberNames(document.at("messages")), std::set< std::string >{"traits"});
	const json &traits = document.at("messages").at("traits");
	EXPECT_EQ(traits.size(), 32u);
	EXPECT_EQ(traits.at("19"), 0x2f);
	std::vector< std::string > order;
	for (auto it = traits.begin(); it != traits.end(); ++it) {
		order.push_back(it.key());
	}
	// Trait names are texts and sort as strings, so "10" and "11" come before "2". "0", "1" and
	// "10" to "19" make twelve entries, which puts "2" at index 12.
	EXPECT_EQ(std::vector< std::string >(order.begin(), order.begin() + 4),
	          (std::vector< std::string >{"0", "1", "10", "11"}));
	EXPECT_EQ(order.at(12), "2");

	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_EQ(read.messageFlags, record.messageFlags);
}

TEST(DocumentEntriesTest, SoundsLcdDevicesAndPluginsRoundTrip) {
	Settings record;
	record.messageSounds[31] = QStringLiteral("/home/ö/ping.ogg");
	// Adding sound 31 and removing sound 2 change only the sounds, so the messages group holds
	// sounds and not traits.
	record.messageSounds.remove(2);
	record.lcdDevices = {{QStringLiteral("G15"), true}, {QStringLiteral("Ekran ç"), false}};
	record.pluginSettings.insert(QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
	                             PluginSetting{QStringLiteral("/p/one.so"), true, false, true});
	// The key is kept as it is, even when it does not match the path.
	record.pluginSettings.insert(QStringLiteral("other"),
	                             PluginSetting{QStringLiteral("/p/two.so"), false, true, false});

	const json document = documentOf(record);
	EXPECT_EQ(memberNames(document.at("messages")), std::set< std::string >{"sounds"});
	EXPECT_EQ(document.at("lcd").at("devices").at("Ekran ç"), false);
	// For "other", PluginSetting{path, false, true, false} writes enabled false,
	// positional_data_enabled true and keyboard_monitoring_allowed false, which shows the order of
	// the fields in the brace list.
	EXPECT_EQ(document.at("plugins").at("other"), (json{{"enabled", false},
	                                                    {"keyboard_monitoring_allowed", false},
	                                                    {"path", "/p/two.so"},
	                                                    {"positional_data_enabled", true}}));

	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_EQ(read.messageSounds, record.messageSounds);
	EXPECT_EQ(read.lcdDevices, record.lcdDevices);
	EXPECT_EQ(read.pluginSettings, record.pluginSettings);
}

TEST(DocumentEntriesTest, OverlayRoundTrips) {
	Settings record;
	OverlaySettings &overlay = record.overlay;
	overlay.style = QStringLiteral("Neon");
	// Index 4 is the last of the five colours.
	overlay.username_colors[4] = QColor(1, 2, 3, 4);
	overlay.channel_font.setPointSize(31);
	overlay.channel_font.setItalic(true);
	overlay.box_color = QColor(10, 20, 30, 40);
	overlay.user_opacities[2] = 0.125;
	overlay.x_position = 0.1f;
	overlay.time_rectangle = QRectF(0.5, -0.25, 2.0, 0.75);
	overlay.avatar_alignment = Qt::AlignRight | Qt::AlignBottom;
	overlay.sort_mode = OverlaySettings::SortMode::LastStateChange;
	overlay.blacklist = QStringList{QStringLiteral("game.exe"), QStringLiteral("ölçü.exe")};
	const json document = documentOf(record);

	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_TRUE(read.overlay == record.overlay);
	// The font size, the float x_position and the negative rectangle y are also checked on their
	// own.
	EXPECT_EQ(read.overlay.channel_font.pointSize(), 31);
	EXPECT_EQ(read.overlay.x_position, 0.1f);
	EXPECT_EQ(read.overlay.time_rectangle.y(), -0.25);
}

/// An identity made with the openssl command line, so that the round trip does not depend on
/// the program's own generator.
Settings::KeyPair opensslIdentity(const QTemporaryDir &dir) {
	const QString key = dir.filePath(QStringLiteral("key.pem"));
	const QString cert = dir.filePath(QStringLiteral("cert.pem"));
	QProcess openssl;
	openssl.start(QStringLiteral("openssl"),
	              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
	               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
	               QStringLiteral("/CN=Document Test"), QStringLiteral("-days"), QStringLiteral("2"),
	               QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
	// A failure to start, a wait longer than 20 seconds or a non-zero exit gives an empty key
	// pair, and the test then stops at its size assertion.
	if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
		return {};
	}
	QFile keyFile(key);
	QFile certFile(cert);
	if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
		return {};
	}
	return Settings::KeyPair(QSslCertificate::fromData(certFile.readAll(), QSsl::Pem),
	                         QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
}

TEST(DocumentEntriesTest, IdentityRoundTripsAsBase64Pkcs12) {
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	Settings record;
	record.certificate = opensslIdentity(dir);
	ASSERT_EQ(record.certificate.certificates.size(), 1);
	ASSERT_FALSE(record.certificate.privateKey.isNull());

	const json document = documentOf(record);
	// The document holds the identity as base64 text of a PKCS#12 bundle, and importing those
	// bytes directly must give the same certificates.
	const QByteArray pkcs12 =
	    QByteArray::fromBase64(QByteArray::fromStdString(document.at("certificate").get< std::string >()));
	EXPECT_EQ(Identity::importPkcs12(pkcs12).certificates, record.certificate.certificates);

	Settings read;
	ASSERT_EQ(applyDocument(read, document.dump()), "");
	EXPECT_EQ(read.certificate.certificates, record.certificate.certificates);
	// Private keys are compared by their PEM text.
	EXPECT_EQ(read.certificate.privateKey.toPem(), record.certificate.privateKey.toPem());

	// An empty certificate text clears the identity again.
	ASSERT_EQ(applyDocument(read, R"({"settings_version": 1, "certificate": ""})"), "");
	EXPECT_TRUE(read.certificate.certificates.isEmpty());
}

TEST(DocumentEntriesTest, ProxyPasswordLivesInTheCredentialStore) {
	useMemoryCredentialStore();
	Settings record;
	record.proxy_type = Settings::ProxyType::Http;
	record.proxy_password = QStringLiteral("s3cret-ş");
	const std::string text = documentText(record);
	// No part of the password, not even its prefix, may appear in the written text.
	EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;

	Settings read;
	ASSERT_EQ(applyDocument(read, text), "");
	// The password is back after reading, although the document does not hold it.
	EXPECT_EQ(read.proxy_password, record.proxy_password);

	// A password that an older file still holds moves into the store.
	Settings old;
	ASSERT_EQ(applyDocument(
	              old, R"({"settings_version": 1, "network": {"proxy_type": "Socks5", "proxy_password": "older"}})"),
	          "");
	// Reading the older document keeps its password in the record and also stores it under
	// proxy_password, and writing the record again leaves it out of network.
	EXPECT_EQ(old.proxy_password, QStringLiteral("older"));
	EXPECT_EQ(CredentialStore::instance().read(QStringLiteral("proxy_password")), QStringLiteral("older"));
	EXPECT_FALSE(documentOf(old).at("network").contains("proxy_password"));
	// Removing the entry keeps later tests from finding it.
	CredentialStore::instance().remove(QStringLiteral("proxy_password"));
}

TEST(DocumentEntriesTest, ProxyPasswordWithoutAProxyInUseComesBackAndAClearedOneIsForgotten) {
	useMemoryCredentialStore();
	CredentialStore &store = CredentialStore::instance();
	const QString entry = QStringLiteral("proxy_password");
	struct Case {
		const char *name;
		void (*clear)(Settings &);
	};
	const Case cases[] = {
	    {"password cleared", [](Settings &s) { s.proxy_password.clear(); }},
	    {"every proxy detail cleared",
	     [](Settings &s) {
		     s.proxy_password.clear();
		     s.proxy_host.clear();
		     s.proxy_username.clear();
		     s.proxy_port = 0;
	     }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store.remove(entry);
		Settings record;
		// proxy_type stays None, so the password is kept even though no proxy is in use.
		ASSERT_EQ(record.proxy_type, Settings::ProxyType::None);
		record.proxy_host = QStringLiteral("proxy.example");
		record.proxy_port = 3128;
		record.proxy_username = QStringLiteral("alice");
		record.proxy_password = QStringLiteral("kept while no proxy is used");
		const std::string text = documentText(record);

		Settings reloaded;
		ASSERT_EQ(applyDocument(reloaded, text), "");
		EXPECT_EQ(reloaded.proxy_password, record.proxy_password);

		c.clear(reloaded);
		const std::string cleared = documentText(reloaded);
		// Writing the cleared record removes the store entry, so the next read finds no password.
		EXPECT_FALSE(store.read(entry).has_value());
		Settings next;
		ASSERT_EQ(applyDocument(next, cleared), "");
		EXPECT_TRUE(next.proxy_password.isEmpty());
	}
	// Removing the entry keeps later tests from finding it.
	store.remove(entry);
}

} // namespace
