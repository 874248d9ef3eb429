/*
 * Tests the value types that settings keep inside Qt variants: SettingsKey lookups in JSON,
 * ShortcutTarget equality, hashing and versioned stream form, ChannelTarget, PluginSetting,
 * Shortcut, and the input button types. The streamed and readBack helpers write and read with the
 * fixed data-stream version used by the settings file. readBack also requires that a read consumes
 * every byte, so a format that writes more than it reads fails. registerTypes constructs a
 * Settings, which performs the meta-type registrations that QVariant streaming by type name
 * depends on, so tests that stream variants call it first.
 */
#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/PluginSetting.h"
#include "settings/Settings.h"
#include "settings/SettingsKey.h"
#include "settings/Shortcut.h"
#include "settings/ShortcutTarget.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings file carries variants in the Qt 5.0 data-stream form.
constexpr QDataStream::Version settingsStreamVersion = QDataStream::Qt_5_0;

// Fixes the stream version so the byte layouts compared below do not depend on Qt's default
// version.
template < typename T > QByteArray streamed(const T &value) {
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream.setVersion(settingsStreamVersion);
	stream << value;
	return bytes;
}

// into lets a caller preset fields the stream form does not carry, such as a PluginSetting path,
// so the test can see those fields survive. The checks fail the test on a stream error or on
// leftover bytes.
template < typename T > T readBack(const QByteArray &bytes, T into = T()) {
	QDataStream stream(bytes);
	stream.setVersion(settingsStreamVersion);
	stream >> into;
	EXPECT_EQ(stream.status(), QDataStream::Ok);
	EXPECT_TRUE(stream.atEnd()) << "unread bytes left";
	return into;
}

// Round-trips a whole QVariant. For user types this works only if their names were registered
// before the read.
QVariant variantRoundTrip(const QVariant &value) {
	return readBack< QVariant >(streamed(value));
}

// Builds a user-list target. Every other field keeps its default.
ShortcutTarget userTarget(QStringList names, QList< unsigned int > sessions) {
	ShortcutTarget target;
	target.users = true;
	target.userNames = std::move(names);
	target.sessions = std::move(sessions);
	return target;
}

// Builds a channel target. With users false, equality compares the channel fields instead of the
// names.
ShortcutTarget channelTarget(int channel, QString group, bool links, bool children) {
	ShortcutTarget target;
	target.users = false;
	target.channel = channel;
	target.group = std::move(group);
	target.includeLinks = links;
	target.includeChildren = children;
	return target;
}

/// Makes sure the record's registrations have run.
void registerTypes() {
	const Settings settings;
	Q_UNUSED(settings);
}

} // namespace

// The constructor throws a const char pointer rather than a std::exception, so the catch has to
// match that type.
TEST(SettingsKeyTest, RefusesAnEmptyIdList) {
	try {
		SettingsKey key(std::vector< std::string >{});
		FAIL() << "no exception";
	} catch (const char *message) {
		EXPECT_STREQ(message, "SettingsKey instances must at least contain one ID!");
	}
}

// selectFrom returns null when no ID is present or when the input is not an object, as with an
// array, a string or null. With several IDs, name() is the first one and lookup tries them in
// order. So {"old_name":1,"new_name":2} yields 2, and the old name is only a fallback.
TEST(SettingsKeyTest, SelectFromFindsTheFirstPresentId) {
	const SettingsKey single{"mute"};
	EXPECT_EQ(single.name(), "mute");
	EXPECT_EQ(single.selectFrom(nlohmann::json{{"mute", true}}), nlohmann::json(true));
	EXPECT_TRUE(single.selectFrom(nlohmann::json{{"deaf", true}}).is_null());
	EXPECT_TRUE(single.selectFrom(nlohmann::json::array({1, 2})).is_null());
	EXPECT_TRUE(single.selectFrom(nlohmann::json("mute")).is_null());
	EXPECT_TRUE(single.selectFrom(nlohmann::json()).is_null());

	const SettingsKey several{"new_name", "old_name"};
	EXPECT_EQ(several.name(), "new_name");
	EXPECT_EQ(several.selectFrom(nlohmann::json{{"old_name", 1}}), nlohmann::json(1));
	EXPECT_EQ(several.selectFrom(nlohmann::json{{"old_name", 1}, {"new_name", 2}}), nlohmann::json(2));
}

// Appending to the returned value leaves the source list at size 1, so selectFrom hands back a
// copy.
TEST(SettingsKeyTest, SelectFromReturnsACopy) {
	const nlohmann::json group = {{"list", nlohmann::json::array({1})}};
	nlohmann::json selected = SettingsKey{"list"}.selectFrom(group);
	selected.push_back(2);
	EXPECT_EQ(group.at("list").size(), 1u);
}

TEST(ShortcutTargetTest, DefaultsAndEquality) {
	const ShortcutTarget fresh;
	EXPECT_FALSE(fresh.currentSelection);
	EXPECT_TRUE(fresh.users);
	EXPECT_EQ(fresh.channel, -3);
	EXPECT_FALSE(fresh.includeLinks || fresh.includeChildren || fresh.ignorePositionalAudio);

	const QStringList names{QStringLiteral("alice"), QStringLiteral("bob")};
	// Sessions compare as ordered lists, so {1,2} differs from {2,1}. For user targets the name
	// list also counts.
	EXPECT_EQ(userTarget(names, {1, 2}), userTarget(names, {1, 2}));
	EXPECT_NE(userTarget(names, {1, 2}), userTarget(names, {2, 1}));
	EXPECT_NE(userTarget(names, {1}), userTarget(QStringList{QStringLiteral("alice")}, {1}));

	// Channel targets ignore the user fields.
	ShortcutTarget a = channelTarget(5, QStringLiteral("admin"), true, false);
	ShortcutTarget b = a;
	// The names differ, but a still equals b because users is false.
	b.userNames = names;
	EXPECT_EQ(a, b);
	b.group = QStringLiteral("mods");
	EXPECT_NE(a, b);
	b = a;
	b.includeChildren = true;
	EXPECT_NE(a, b);
	b = a;
	b.ignorePositionalAudio = true;
	EXPECT_NE(a, b);
}

// The expected values are spelled out so that any change to the hash formula shows up here. For
// the user target the expected value contains only a constant and the two sessions. So neither the
// user names nor ignorePositionalAudio enter that hash.
TEST(ShortcutTargetTest, Hash) {
	const ShortcutTarget channel = channelTarget(5, QStringLiteral("admin"), true, false);
	EXPECT_EQ(qHash(channel), ~(0xAAAAAAAAu ^ 5u ^ 0x80000000u ^ qHash(QStringLiteral("admin"), 0)));

	ShortcutTarget users = userTarget({QStringLiteral("x")}, {0x10, 0x01});
	users.ignorePositionalAudio = true;
	EXPECT_EQ(qHash(users), 0x55555555u ^ 0x10u ^ 0x01u);

	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.sessions = {};
	EXPECT_EQ(qHash(selection), 0x8AAAAAAAu);
}

// Streaming never writes sessions, so they read back empty. The names and flags survive, and a
// channel target reads back fully equal.
TEST(ShortcutTargetTest, StreamRoundTripDropsOnlySessions) {
	ShortcutTarget users = userTarget({QStringLiteral("alice"), QStringLiteral("zoë")}, {7, 9});
	users.ignorePositionalAudio = true;
	const ShortcutTarget readUsers = readBack< ShortcutTarget >(streamed(users));
	EXPECT_EQ(readUsers.userNames, users.userNames);
	EXPECT_TRUE(readUsers.sessions.isEmpty());
	EXPECT_TRUE(readUsers.users);
	EXPECT_TRUE(readUsers.ignorePositionalAudio);
	EXPECT_FALSE(readUsers.currentSelection);

	const ShortcutTarget channel = channelTarget(42, QStringLiteral("admin"), true, true);
	const ShortcutTarget readChannel = readBack< ShortcutTarget >(streamed(channel));
	EXPECT_EQ(readChannel, channel);
	EXPECT_EQ(readChannel.channel, 42);

	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.includeLinks = true;
	const ShortcutTarget readSelection = readBack< ShortcutTarget >(streamed(selection));
	EXPECT_TRUE(readSelection.currentSelection);
	EXPECT_TRUE(readSelection.includeLinks);
	EXPECT_FALSE(readSelection.includeChildren);
}

TEST(ShortcutTargetTest, WrittenFormStartsWithTheVersionTag) {
	// The fixed first eight bytes are the version tag the reader peeks for. The next three single
	// bytes are the three flags, in the order the comment gives.
	const QByteArray bytes = streamed(channelTarget(1, QString(), false, true));
	// "v2" as a QString, then currentSelection, users, ignorePositionalAudio.
	EXPECT_EQ(bytes.left(8), QByteArray::fromHex("0000000400760032"));
	EXPECT_EQ(bytes.mid(8, 3), QByteArray::fromHex("000000"));
	// channel, empty group (null string), links, children.
	EXPECT_EQ(bytes.mid(11),
	          QByteArray::fromHex("00000001") + QByteArray::fromHex("ffffffff") + QByteArray::fromHex("0001"));
}

// The untagged layout has no currentSelection. It starts with users, then ignorePositionalAudio,
// then either the names or channel, group, links and children. Tracing the second block: false,
// true, 12, "ops", false, true reads as users=false, ignore=true, channel=12, group "ops",
// links=false, children=true.
TEST(ShortcutTargetTest, ReadsTheUntaggedFormOfOlderClients) {
	{
		QByteArray bytes;
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out.setVersion(settingsStreamVersion);
		out << true << false << QStringList{QStringLiteral("carol")};
		const ShortcutTarget read = readBack< ShortcutTarget >(bytes);
		EXPECT_FALSE(read.currentSelection);
		EXPECT_TRUE(read.users);
		EXPECT_EQ(read.userNames, QStringList{QStringLiteral("carol")});
	}
	{
		QByteArray bytes;
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out.setVersion(settingsStreamVersion);
		out << false << true << qint32(12) << QStringLiteral("ops") << false << true;
		const ShortcutTarget read = readBack< ShortcutTarget >(bytes);
		EXPECT_FALSE(read.currentSelection);
		EXPECT_FALSE(read.users);
		EXPECT_TRUE(read.ignorePositionalAudio);
		EXPECT_EQ(read.channel, 12);
		EXPECT_EQ(read.group, QStringLiteral("ops"));
		EXPECT_FALSE(read.includeLinks);
		EXPECT_TRUE(read.includeChildren);
	}
}

namespace {
// Holds warnings caught by captureWarning. It is cleared at the test's start because the message
// handler is process-wide.
QStringList capturedWarnings;
void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &message) {
	if (type == QtWarningMsg) {
		capturedWarnings << message;
	}
}
} // namespace

// A default QDataStream has no device, so the reader cannot peek for the tag. It logs a warning
// and reads the untagged layout. The old handler is restored right after the read so later output
// goes to its usual place.
TEST(ShortcutTargetTest, AStreamWithoutDeviceIsReadAsUntagged) {
	capturedWarnings.clear();
	const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
	QDataStream stream; // no device: nothing can be peeked
	ShortcutTarget target;
	target.currentSelection = true;
	stream >> target;
	qInstallMessageHandler(previous);

	EXPECT_TRUE(capturedWarnings.contains(
	    QStringLiteral("Settings: Unable to determine version of setting for ShortcutTarget")))
	    << capturedWarnings.join(QLatin1Char('|')).toStdString();
	// Without a tag the current-selection flag is not read and keeps its value.
	EXPECT_TRUE(target.currentSelection);
}

// ChannelTarget streams exactly one big-endian int32. -2 is written as fffffffe, and 00000102
// reads back as 258.
TEST(ChannelTargetTest, StreamsOneInt32) {
	EXPECT_EQ(ChannelTarget().channel, 0);
	EXPECT_EQ(streamed(ChannelTarget(-2)), QByteArray::fromHex("fffffffe"));
	EXPECT_EQ(readBack< ChannelTarget >(QByteArray::fromHex("00000102")).channel, 258);
}

// Only the three flags are streamed, one byte each. Reading into a target whose path is preset
// keeps that path. Equality compares the path as well as the flags.
TEST(PluginSettingTest, StreamsTheFlagsAndKeepsThePath) {
	const PluginSetting setting{QStringLiteral("/plugins/a.so"), true, false, true};
	const QByteArray bytes = streamed(setting);
	EXPECT_EQ(bytes, QByteArray::fromHex("010001"));

	PluginSetting target;
	target.path = QStringLiteral("/kept/path.so");
	const PluginSetting read = readBack(bytes, target);
	EXPECT_EQ(read.path, QStringLiteral("/kept/path.so"));
	EXPECT_TRUE(read.enabled);
	EXPECT_FALSE(read.positionalDataEnabled);
	EXPECT_TRUE(read.keyboardMonitoringAllowed);

	PluginSetting other = setting;
	EXPECT_EQ(other, setting);
	other.path = QStringLiteral("/plugins/b.so");
	EXPECT_NE(other, setting);
	other = setting;
	other.positionalDataEnabled = true;
	EXPECT_NE(other, setting);
}

// In these cases isServerSpecific is true for ShortcutTarget channel targets with channel 0 or
// above, and for a ChannelTarget even with -5. It is false for no data, user lists, a
// current-selection target (even one holding channel 3), channel -1 and a plain int.
TEST(ShortcutTest, DefaultsAndServerSpecificTest) {
	registerTypes();
	const Shortcut fresh;
	EXPECT_EQ(fresh.index, 0);
	EXPECT_TRUE(fresh.buttons.isEmpty());
	EXPECT_FALSE(fresh.data.isValid());
	EXPECT_FALSE(fresh.suppress);

	struct Case {
		const char *what;
		QVariant data;
		bool serverSpecific;
	};
	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.users = false;
	selection.channel = 3;
	const Case cases[] = {
	    {"no data", QVariant(), false},
	    {"user list", QVariant::fromValue(userTarget({QStringLiteral("a")}, {})), false},
	    {"current selection", QVariant::fromValue(selection), false},
	    {"channel -1", QVariant::fromValue(channelTarget(-1, QString(), false, false)), false},
	    {"channel 0", QVariant::fromValue(channelTarget(0, QString(), false, false)), true},
	    {"channel 17", QVariant::fromValue(channelTarget(17, QString(), true, false)), true},
	    {"channel target", QVariant::fromValue(ChannelTarget(-5)), true},
	    {"other value", QVariant(17), false},
	};
	for (const Case &c : cases) {
		Shortcut shortcut;
		shortcut.data = c.data;
		EXPECT_EQ(shortcut.isServerSpecific(), c.serverSpecific) << c.what;
	}
}

// Checks registration by type name, including the shorter SearchDialog names. Those must resolve
// to the same ids as the Search::SearchActions types, and the user and channel ids must differ.
TEST(SettingsMetaTypesTest, ValueTypesAreRegisteredByName) {
	registerTypes();
	for (const char *name :
	     {"ShortcutTarget", "ChannelTarget", "PluginSetting", "InputHid", "InputKeyboard", "InputMouse", "InputXinput",
	      "QVariant", "Search::SearchDialog::UserAction", "Search::SearchDialog::ChannelAction"}) {
		EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
	}
	EXPECT_EQ(QMetaType::type("SearchDialog::UserAction"), qMetaTypeId< Search::SearchActions::UserAction >());
	EXPECT_EQ(QMetaType::type("SearchDialog::ChannelAction"), qMetaTypeId< Search::SearchActions::ChannelAction >());
	EXPECT_NE(qMetaTypeId< Search::SearchActions::UserAction >(),
	          qMetaTypeId< Search::SearchActions::ChannelAction >());
	// Repeated construction repeats the registrations harmlessly.
	registerTypes();
	EXPECT_EQ(QMetaType::type("ShortcutTarget"), qMetaTypeId< ShortcutTarget >());
}

// Each target and input type must come back from a variant round trip with the same user type id
// and an equal value. That needs both the name registration and the type's stream operators.
TEST(SettingsMetaTypesTest, VariantsSurviveTheSettingsStreamForm) {
	registerTypes();
	ShortcutTarget target = channelTarget(8, QStringLiteral("g"), false, true);
	const QVariant values[] = {
	    QVariant::fromValue(target),
	    QVariant::fromValue(ChannelTarget(31)),
	    QVariant::fromValue(InputKeyboard(false, 0x1D)),
	    QVariant::fromValue(InputMouse::Side1),
	    QVariant::fromValue(InputHid(3, QByteArrayLiteral("[1234:ABCD]Pad"), QByteArrayLiteral("[1234:ABCD]:"))),
	    QVariant::fromValue(InputXinput(1, 16)),
	};
	for (const QVariant &value : values) {
		const QVariant read = variantRoundTrip(value);
		EXPECT_EQ(read.userType(), value.userType()) << value.typeName();
		EXPECT_EQ(read, value) << value.typeName();
	}
	// Variants compare by value, not by memory.
	ShortcutTarget sameTarget = target;
	sameTarget.group = QString(QStringLiteral("g")); // another string instance
	EXPECT_EQ(QVariant::fromValue(sameTarget), QVariant::fromValue(target));
	sameTarget.group = QStringLiteral("h");
	EXPECT_NE(QVariant::fromValue(sameTarget), QVariant::fromValue(target));
}

// The expected bytes are built in pieces: a variant header, the type name, and the enum value. The
// name is passed with length 11 so that its terminating NUL for the ten letters is included.
TEST(SettingsMetaTypesTest, InputMouseVariantBytes) {
	registerTypes();
	const QByteArray expected = QByteArray::fromHex("00000400") + QByteArray::fromHex("00") +
	                            QByteArray::fromHex("0000000B") + QByteArray("InputMouse", 11) +
	                            QByteArray::fromHex("00000001");
	EXPECT_EQ(streamed(QVariant::fromValue(InputMouse::Left)), expected);
}

// InputKeyboard streams as three bytes and InputXinput as two. Reading a first byte of 05 gives
// extended true, since QDataStream reads any nonzero byte as a true bool.
TEST(InputTypesTest, EqualityAndStreamForms) {
	registerTypes();
	const InputKeyboard ctrl(false, 0x1D);
	EXPECT_EQ(streamed(ctrl), QByteArray::fromHex("00001D"));
	EXPECT_EQ(readBack< InputKeyboard >(streamed(ctrl)), ctrl);
	EXPECT_NE(readBack< InputKeyboard >(streamed(InputKeyboard(true, 0x1D))), ctrl);
	EXPECT_TRUE(readBack< InputKeyboard >(QByteArray::fromHex("05001D")).extended);

	EXPECT_EQ(streamed(InputXinput(2, 17)), QByteArray::fromHex("0211"));
	EXPECT_EQ(streamed(InputMouse::Middle), QByteArray::fromHex("00000003"));

	const InputHid hid(0, QByteArrayLiteral("[1234:ABCD]Acme Pad"), QByteArrayLiteral("[1234:ABCD]:"));
	EXPECT_EQ(readBack< InputHid >(streamed(hid)), hid);
	InputHid otherDevice = hid;
	otherDevice.deviceName = QByteArrayLiteral("[1234:ABCD]Other Pad");
	EXPECT_NE(otherDevice, hid);
	// Different types are never equal, even with matching numbers.
	EXPECT_NE(QVariant::fromValue(InputXinput(0, 1)), QVariant::fromValue(InputMouse::Left));
}
