/*
 * Converts the settings entries that hold whole collections, and the identity, between their
 * record types and JSON, with SettingsValue's encode and decode doing each field. Writers emit
 * fixed member names. Readers fetch members with at(), so a missing member raises the JSON
 * library's out-of-range error. Map readers go through mapFromJson, which turns member names back
 * into keys, using messageTypeFromName for the two message maps. Each reader fills a local
 * collection and hands it back only after the last element was read.
 */
#include "settings/SettingsStructuredEntries.h"

#include "identity/Identity.h"
#include "settings/SettingsValue.h"

#include <cctype>
#include <climits>

namespace SettingsStructuredEntries {

namespace {

using json = nlohmann::json;
using SettingsValue::decode;
using SettingsValue::encode;

// Value-initialised so that T has a defined start; decode either overwrites it or throws, and
// after a throw nothing is returned.
template < typename T > T decoded(const json &value) {
	T out{};
	decode(value, out);
	return out;
}

json shortcutToJson(const Shortcut &shortcut) {
	// The index is cast to qint32, so it is written as a signed integer, the type shortcutFromJson
	// reads it back as.
	return json{{"buttons", encode(shortcut.buttons)},
	            {"data", encode(shortcut.data)},
	            {"index", encode(static_cast< qint32 >(shortcut.index))},
	            {"suppress", encode(shortcut.suppress)}};
}

Shortcut shortcutFromJson(const json &value) {
	Shortcut shortcut;
	// The first missing or mistyped member throws, and the partly filled shortcut is dropped with
	// the list being built.
	shortcut.suppress = decoded< bool >(value.at("suppress"));
	shortcut.index = decoded< qint32 >(value.at("index"));
	shortcut.buttons = decoded< QList< QVariant > >(value.at("buttons"));
	shortcut.data = decoded< QVariant >(value.at("data"));
	return shortcut;
}

/// Walks the members of a map entry. Iterator keys are used on purpose: a value that is not an
/// object but holds elements raises the JSON library's invalid-iterator error 207, while null
/// and an empty array hold nothing and give an empty map.
template < typename Map, typename ReadMember > Map mapFromJson(const json &value, ReadMember readMember) {
	Map map;
	for (auto it = value.cbegin(); it != value.cend(); ++it) {
		readMember(map, it.key(), it.value());
	}
	return map;
}

} // namespace

json shortcutsToJson(const QList< Shortcut > &shortcuts, bool keepServerSpecific) {
	json array = json::array();
	for (const Shortcut &shortcut : shortcuts) {
		if (keepServerSpecific || !shortcut.isServerSpecific()) {
			array.push_back(shortcutToJson(shortcut));
		}
	}
	return array;
}

QList< Shortcut > shortcutsFromJson(const json &value) {
	QList< Shortcut > shortcuts;
	// Null gives an empty list, while an object's member values or a single scalar are each taken
	// as a shortcut, and a scalar then fails in at() with a type error.
	for (const json &element : value) {
		shortcuts.append(shortcutFromJson(element));
	}
	return shortcuts;
}

json messageFlagsToJson(const QMap< int, int > &flags) {
	json object = json::object();
	for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
		// Keys become decimal member names, so type 5 is written as "5", which messageTypeFromName
		// reads back as 5.
		object[std::to_string(it.key())] = encode(static_cast< quint32 >(it.value()));
	}
	return object;
}

QMap< int, int > messageFlagsFromJson(const json &value) {
	return mapFromJson< QMap< int, int > >(value,
	                                       [](QMap< int, int > &map, const std::string &name, const json &member) {
		                                       // insert replaces, and members are visited in sorted
		                                       // name order, so with both " 5" and "5" present the
		                                       // value of "5" is the one kept for type 5.
		                                       map.insert(messageTypeFromName(name), decoded< qint32 >(member));
	                                       });
}

json messageSoundsToJson(const QMap< int, QString > &sounds) {
	json object = json::object();
	for (auto it = sounds.cbegin(); it != sounds.cend(); ++it) {
		object[std::to_string(it.key())] = encode(it.value());
	}
	return object;
}

QMap< int, QString > messageSoundsFromJson(const json &value) {
	return mapFromJson< QMap< int, QString > >(
	    value, [](QMap< int, QString > &map, const std::string &name, const json &member) {
		    map.insert(messageTypeFromName(name), decoded< QString >(member));
	    });
}

json lcdDevicesToJson(const QMap< QString, bool > &devices) {
	json object = json::object();
	for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
		// encode gives a JSON string, and its UTF-8 text becomes the member name.
		object[encode(it.key()).get< std::string >()] = it.value();
	}
	return object;
}

QMap< QString, bool > lcdDevicesFromJson(const json &value) {
	return mapFromJson< QMap< QString, bool > >(
	    value, [](QMap< QString, bool > &map, const std::string &name, const json &member) {
		    // Member names are read as UTF-8, the form lcdDevicesToJson wrote them in.
		    map.insert(QString::fromStdString(name), decoded< bool >(member));
	    });
}

json pluginSettingsToJson(const QHash< QString, PluginSetting > &plugins) {
	json object = json::object();
	for (auto it = plugins.cbegin(); it != plugins.cend(); ++it) {
		const PluginSetting &plugin = it.value();
		object[encode(it.key()).get< std::string >()] =
		    json{{"enabled", plugin.enabled},
		         {"keyboard_monitoring_allowed", plugin.keyboardMonitoringAllowed},
		         {"path", encode(plugin.path)},
		         {"positional_data_enabled", plugin.positionalDataEnabled}};
	}
	return object;
}

QHash< QString, PluginSetting > pluginSettingsFromJson(const json &value) {
	return mapFromJson< QHash< QString, PluginSetting > >(
	    value, [](QHash< QString, PluginSetting > &map, const std::string &name, const json &member) {
		    PluginSetting plugin;
		    // All four members are required; the plugin is inserted only after each of them was
		    // read.
		    plugin.path = decoded< QString >(member.at("path"));
		    plugin.enabled = decoded< bool >(member.at("enabled"));
		    plugin.positionalDataEnabled = decoded< bool >(member.at("positional_data_enabled"));
		    plugin.keyboardMonitoringAllowed = decoded< bool >(member.at("keyboard_monitoring_allowed"));
		    map.insert(QString::fromStdString(name), plugin);
	    });
}

json certificateToJson(const Settings::KeyPair &identity) {
	// The export's bytes go through encode, so they are stored as base64 text.
	return encode(Identity::exportPkcs12(identity));
}

Settings::KeyPair certificateFromJson(const json &value) {
	return Identity::importPkcs12(decoded< QByteArray >(value), QString());
}

// Examples: " -12abc" gives -12, "abc" gives 0, and "99999999999" gives INT_MAX.
int messageTypeFromName(const std::string &name) {
	std::size_t pos = 0;
	// The cast to unsigned char is needed because std::isspace is undefined for negative char
	// values.
	while (pos < name.size() && std::isspace(static_cast< unsigned char >(name[pos]))) {
		++pos;
	}
	bool negative = false;
	if (pos < name.size() && (name[pos] == '+' || name[pos] == '-')) {
		negative = name[pos] == '-';
		++pos;
	}
	long long magnitude = 0;
	for (; pos < name.size() && name[pos] >= '0' && name[pos] <= '9'; ++pos) {
		magnitude = magnitude * 10 + (name[pos] - '0');
		// Capping at INT_MAX + 1 keeps the long long from overflowing on a long run of digits and
		// still lets "-2147483648" reach INT_MIN exactly.
		if (magnitude > static_cast< long long >(INT_MAX) + 1) {
			magnitude = static_cast< long long >(INT_MAX) + 1;
		}
	}
	const long long number = negative ? -magnitude : magnitude;
	// qBound trims only the positive side: "3000000000" becomes INT_MAX, while "-3000000000" was
	// capped to 2147483648 above and gives INT_MIN.
	return static_cast< int >(qBound(static_cast< long long >(INT_MIN), number, static_cast< long long >(INT_MAX)));
}

} // namespace SettingsStructuredEntries
