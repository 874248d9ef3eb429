#ifndef DRENOT_SETTINGS_SETTINGSVALUE_H_
#define DRENOT_SETTINGS_SETTINGSVALUE_H_

#include "settings/SettingsEnums.h"
#include "settings/SettingsKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/Qt>
#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <type_traits>

// The JSON form of every value the settings documents hold.
//
// Readers accept exactly the JSON kinds listed for their type and raise the JSON library's own
// exceptions (type error 302 and the like) for any other kind or for a number the type cannot
// hold, so a caller that handles errors of reading a settings file sees one family of errors.
// Readers never change their target when they raise. A JSON null never reaches a reader: the callers below treat it
// like an absent member.

namespace SettingsValue {

/// Raises the JSON library's type error 302 "type must be <expected>, but is <kind of value>".
[[noreturn]] void throwTypeMismatch(const char *expected, const nlohmann::json &value);

nlohmann::json encode(bool value);
nlohmann::json encode(qint32 value);
nlohmann::json encode(quint32 value);
nlohmann::json encode(quint16 value);
nlohmann::json encode(quint8 value);
nlohmann::json encode(quint64 value);
/// Widened to double before it is stored.
nlohmann::json encode(float value);
nlohmann::json encode(double value);
nlohmann::json encode(const QString &value);
/// Standard base64 with padding, no line breaks.
nlohmann::json encode(const QByteArray &value);
nlohmann::json encode(const QPoint &value);
nlohmann::json encode(const QColor &value);
nlohmann::json encode(const QRectF &value);
/// The font's Qt description text.
nlohmann::json encode(const QFont &value);
nlohmann::json encode(Qt::Alignment value);
nlohmann::json encode(const QStringList &value);
/// Base64 of the Qt data-stream form (stream version Qt 5.0).
nlohmann::json encode(const QVariant &value);
nlohmann::json encode(const QList< QVariant > &value);
nlohmann::json encode(const std::array< QColor, 5 > &value);
nlohmann::json encode(const std::array< double, 5 > &value);

template < typename Enum,
           typename = std::enable_if_t< std::is_enum_v< Enum > && !std::is_same_v< Enum, Qt::AlignmentFlag > > >
nlohmann::json encode(Enum value) {
	return enumToString(value);
}

/// Booleans only.
void decode(const nlohmann::json &value, bool &out);
/// Booleans (0 or 1), integers and floating point (truncated toward zero). A number outside the
/// type's range is out-of-range error 406.
void decode(const nlohmann::json &value, qint32 &out);
void decode(const nlohmann::json &value, quint32 &out);
void decode(const nlohmann::json &value, quint16 &out);
void decode(const nlohmann::json &value, quint8 &out);
/// Integers and floating point as for the narrower types; no booleans.
void decode(const nlohmann::json &value, quint64 &out);
/// Booleans, integers and floating point, rounded to the nearest float; a number beyond the
/// float range is out-of-range error 406.
void decode(const nlohmann::json &value, float &out);
/// Integers and floating point; no booleans.
void decode(const nlohmann::json &value, double &out);
void decode(const nlohmann::json &value, QString &out);
/// Base64; characters outside the standard alphabet are skipped.
void decode(const nlohmann::json &value, QByteArray &out);
/// An object with "x" and "y".
void decode(const nlohmann::json &value, QPoint &out);
/// An object with "red", "green", "blue" and "alpha", read in this order.
void decode(const nlohmann::json &value, QColor &out);
/// An object with "x", "y", "width" and "height".
void decode(const nlohmann::json &value, QRectF &out);
/// A Qt font description, applied over the font already held.
void decode(const nlohmann::json &value, QFont &out);
void decode(const nlohmann::json &value, Qt::Alignment &out);
/// An array of strings; the strings become the whole list.
void decode(const nlohmann::json &value, QStringList &out);
/// A string holding a variant's stream form; any other content gives an invalid variant.
void decode(const nlohmann::json &value, QVariant &out);
/// An array gives its elements, an object its member values, any other value one element; each
/// is a variant string. The elements read become the whole list.
void decode(const nlohmann::json &value, QList< QVariant > &out);
/// Elements 0 to 4 of an array; later ones are ignored.
void decode(const nlohmann::json &value, std::array< QColor, 5 > &out);
/// Elements 0 to 4 of an array; later ones are ignored.
void decode(const nlohmann::json &value, std::array< double, 5 > &out);

template < typename Enum,
           typename = std::enable_if_t< std::is_enum_v< Enum > && !std::is_same_v< Enum, Qt::AlignmentFlag > > >
void decode(const nlohmann::json &value, Enum &out) {
	if (!value.is_string()) {
		throwTypeMismatch("string", value);
	}
	out = enumFromString< Enum >(value.get_ref< const std::string & >());
}

/// The variant held by the data-stream bytes; invalid when they hold no variant of a type the
/// settings may carry.
QVariant variantFromBytes(const QByteArray &bytes);
QByteArray variantToBytes(const QVariant &value);

} // namespace SettingsValue

/// document[group][key] = the value's form; creates the group object when needed.
template < typename T >
void saveSetting(nlohmann::json &document, const char *group, const SettingsKey &key, const T &value) {
	nlohmann::json &groupObject = document[group];
	if (!groupObject.is_object()) {
		groupObject = nlohmann::json::object();
	}
	groupObject[key.name()] = SettingsValue::encode(value);
}

/// field = the value under document[group][key], or fallback when the document has no such group,
/// the group is no object, it lacks the key or the value is null.
template < typename T >
void loadSetting(const nlohmann::json &document, const char *group, const SettingsKey &key, T &field,
                 const T &fallback) {
	if (!document.is_object()) {
		field = fallback;
		return;
	}
	const auto groupIt = document.find(group);
	if (groupIt == document.end()) {
		field = fallback;
		return;
	}
	const nlohmann::json value = key.selectFrom(*groupIt);
	if (value.is_null()) {
		field = fallback;
		return;
	}
	T read = field;
	SettingsValue::decode(value, read);
	field = std::move(read);
}

/// object[key] = the value's form.
template < typename T > void saveEntry(nlohmann::json &object, const SettingsKey &key, const T &value) {
	object[key.name()] = SettingsValue::encode(value);
}

/// field = the value under object[key], or fallback when it is absent or null.
template < typename T >
void loadEntry(const nlohmann::json &object, const SettingsKey &key, T &field, const T &fallback) {
	const nlohmann::json value = key.selectFrom(object);
	if (value.is_null()) {
		field = fallback;
		return;
	}
	T read = field;
	SettingsValue::decode(value, read);
	field = std::move(read);
}

#endif
