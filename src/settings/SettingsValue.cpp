/*
 * Holds the encode and decode pairs that map each settings value type to its JSON form. The
 * integer readers share checkedInteger, which takes booleans, integers and floating point and
 * checks the result against the target type's range. Errors are built with the JSON library's own
 * exception factories, so callers catch a single family of exceptions. Compound readers decode
 * into locals and assign the target only after every part was read. Variants are stored as base64
 * of their Qt data stream at a fixed stream version, and reading checks the bytes with
 * VariantStreamCheck before Qt deserialises them.
 */
#include "settings/SettingsValue.h"

#include "settings/VariantStreamCheck.h"

#include <QtCore/QDataStream>

#include <cmath>
#include <limits>

namespace SettingsValue {

namespace {

using json = nlohmann::json;

/// The Qt data-stream format variants are stored in: Qt 5.0, big-endian.
constexpr QDataStream::Version variantStreamVersion = QDataStream::Qt_5_0;

std::string toUtf8String(const QString &text) {
	const QByteArray utf8 = text.toUtf8();
	// Built from pointer and length, so a U+0000 in the text is kept rather than ending the
	// string.
	return std::string(utf8.constData(), static_cast< std::size_t >(utf8.size()));
}

QByteArray bytesOf(const std::string &text) {
	return QByteArray(text.data(), static_cast< int >(text.size()));
}

/// The bytes of a JSON string; any other kind is type error 302.
QByteArray stringBytes(const json &value) {
	if (!value.is_string()) {
		throwTypeMismatch("string", value);
	}
	return bytesOf(value.get_ref< const std::string & >());
}

[[noreturn]] void throwOutOfRange(const json &value, const char *type) {
	// The message names the number and the target, for example "number 300 is out of range for an
	// 8-bit unsigned integer".
	throw json::out_of_range::create(406, "number " + value.dump() + " is out of range for " + type, &value);
}

/// A number as the integer type T: booleans count 0 or 1, floating point is truncated toward
/// zero. A number outside T's range is out-of-range error 406: keeping only some of its bits
/// would make another value of it.
template < typename T > T checkedInteger(const json &value, const char *type) {
	using Limits = std::numeric_limits< T >;
	switch (value.type()) {
	case json::value_t::boolean:
		return value.get< bool >() ? 1 : 0;
	case json::value_t::number_integer: {
		const json::number_integer_t number = value.get< json::number_integer_t >();
		if constexpr (Limits::is_signed) {
			// Both bounds are widened to the library's 64-bit signed type, so the comparison is
			// exact; 2147483648 fails for qint32.
			if (number < static_cast< json::number_integer_t >(Limits::min()) ||
			    number > static_cast< json::number_integer_t >(Limits::max())) {
				throwOutOfRange(value, type);
			}
		} else if (number < 0 || static_cast< quint64 >(number) > static_cast< quint64 >(Limits::max())) {
			throwOutOfRange(value, type);
		}
		return static_cast< T >(number);
	}
	case json::value_t::number_unsigned: {
		const json::number_unsigned_t number = value.get< json::number_unsigned_t >();
		// For example, 300 read as quint8 exceeds 255 and raises 406.
		if (number > static_cast< quint64 >(Limits::max())) {
			throwOutOfRange(value, type);
		}
		return static_cast< T >(number);
	}
	case json::value_t::number_float: {
		// Truncation comes first: 255.7 becomes 255 for quint8, and -0.9 becomes -0, which passes
		// for unsigned types and gives 0.
		const double number = std::trunc(value.get< json::number_float_t >());
		// Both bounds are exact in a double: the lowest is a power of two and the one past the
		// highest is too.
		const double pastHighest = 2.0 * static_cast< double >(Limits::max() / 2 + 1);
		// Written as a negated conjunction so that NaN, which fails every comparison, is refused
		// as well.
		if (!(number >= static_cast< double >(Limits::lowest()) && number < pastHighest)) {
			throwOutOfRange(value, type);
		}
		return static_cast< T >(number);
	}
	default:
		// throwTypeMismatch never returns, so no value is needed after it.
		throwTypeMismatch("number", value);
	}
}

} // namespace

void throwTypeMismatch(const char *expected, const json &value) {
	throw json::type_error::create(302, std::string("type must be ") + expected + ", but is " + value.type_name(),
	                               &value);
}

json encode(bool value) {
	return value;
}

json encode(qint32 value) {
	// Cast to the library's signed type so the number is stored as number_integer.
	return static_cast< json::number_integer_t >(value);
}

json encode(quint32 value) {
	return static_cast< json::number_unsigned_t >(value);
}

json encode(quint16 value) {
	return static_cast< json::number_unsigned_t >(value);
}

json encode(quint8 value) {
	return static_cast< json::number_unsigned_t >(value);
}

json encode(quint64 value) {
	return static_cast< json::number_unsigned_t >(value);
}

json encode(float value) {
	// Widening is exact, but it keeps the float's binary value: 0.1f is written as
	// 0.10000000149011612.
	return static_cast< double >(value);
}

json encode(double value) {
	return value;
}

json encode(const QString &value) {
	return toUtf8String(value);
}

json encode(const QByteArray &value) {
	const QByteArray base64 = value.toBase64();
	// Standard alphabet with padding; the bytes "ab" become "YWI=".
	return std::string(base64.constData(), static_cast< std::size_t >(base64.size()));
}

json encode(const QPoint &value) {
	return json{{"x", encode(static_cast< qint32 >(value.x()))}, {"y", encode(static_cast< qint32 >(value.y()))}};
}

json encode(const QColor &value) {
	return json{{"alpha", encode(static_cast< qint32 >(value.alpha()))},
	            {"blue", encode(static_cast< qint32 >(value.blue()))},
	            {"green", encode(static_cast< qint32 >(value.green()))},
	            {"red", encode(static_cast< qint32 >(value.red()))}};
}

json encode(const QRectF &value) {
	return json{{"height", value.height()}, {"width", value.width()}, {"x", value.x()}, {"y", value.y()}};
}

json encode(const QFont &value) {
	return encode(value.toString());
}

json encode(Qt::Alignment value) {
	// The flags are stored as their combined integer bits.
	return encode(static_cast< qint32 >(value));
}

json encode(const QStringList &value) {
	json array = json::array();
	for (const QString &text : value) {
		array.push_back(encode(text));
	}
	return array;
}

json encode(const QVariant &value) {
	return encode(variantToBytes(value));
}

json encode(const QList< QVariant > &value) {
	json array = json::array();
	for (const QVariant &element : value) {
		array.push_back(encode(element));
	}
	return array;
}

json encode(const std::array< QColor, 5 > &value) {
	json array = json::array();
	for (const QColor &colour : value) {
		array.push_back(encode(colour));
	}
	return array;
}

json encode(const std::array< double, 5 > &value) {
	json array = json::array();
	for (const double number : value) {
		array.push_back(number);
	}
	return array;
}

void decode(const json &value, bool &out) {
	if (!value.is_boolean()) {
		throwTypeMismatch("boolean", value);
	}
	out = value.get< bool >();
}

void decode(const json &value, qint32 &out) {
	out = checkedInteger< qint32 >(value, "a 32-bit signed integer");
}

void decode(const json &value, quint32 &out) {
	out = checkedInteger< quint32 >(value, "a 32-bit unsigned integer");
}

void decode(const json &value, quint16 &out) {
	out = checkedInteger< quint16 >(value, "a 16-bit unsigned integer");
}

void decode(const json &value, quint8 &out) {
	out = checkedInteger< quint8 >(value, "an 8-bit unsigned integer");
}

void decode(const json &value, quint64 &out) {
	// Booleans are refused here first, since checkedInteger would otherwise take them as 0 or 1.
	if (value.is_boolean()) {
		throwTypeMismatch("number", value);
	}
	out = checkedInteger< quint64 >(value, "a 64-bit unsigned integer");
}

void decode(const json &value, float &out) {
	switch (value.type()) {
	case json::value_t::boolean:
		out = value.get< bool >() ? 1.0f : 0.0f;
		return;
	case json::value_t::number_integer:
		// Large integers can round: 16777217 becomes 16777216.
		out = static_cast< float >(value.get< json::number_integer_t >());
		return;
	case json::value_t::number_unsigned:
		out = static_cast< float >(value.get< json::number_unsigned_t >());
		return;
	case json::value_t::number_float: {
		const double number = value.get< json::number_float_t >();
		// Only floating point is range-checked, because every 64-bit integer lies within the float
		// range; 1e39 is refused while 3e38 is taken.
		if (std::fabs(number) > static_cast< double >(std::numeric_limits< float >::max())) {
			throwOutOfRange(value, "a single-precision number");
		}
		out = static_cast< float >(number);
		return;
	}
	default:
		throwTypeMismatch("number", value);
	}
}

void decode(const json &value, double &out) {
	if (!value.is_number()) {
		throwTypeMismatch("number", value);
	}
	// get<double> also converts integers, which can round above 2^53.
	out = value.get< double >();
}

void decode(const json &value, QString &out) {
	// QString::fromUtf8 replaces invalid UTF-8 sequences with replacement characters instead of
	// failing.
	out = QString::fromUtf8(stringBytes(value));
}

void decode(const json &value, QByteArray &out) {
	out = QByteArray::fromBase64(stringBytes(value));
}

void decode(const json &value, QPoint &out) {
	qint32 x = 0;
	qint32 y = 0;
	// at() raises out-of-range error 403 for a missing member and a type error for a non-object;
	// out is left unchanged because it is assigned last.
	decode(value.at("x"), x);
	decode(value.at("y"), y);
	out = QPoint(x, y);
}

void decode(const json &value, QColor &out) {
	qint32 red = 0;
	qint32 green = 0;
	qint32 blue = 0;
	qint32 alpha = 0;
	decode(value.at("red"), red);
	decode(value.at("green"), green);
	decode(value.at("blue"), blue);
	decode(value.at("alpha"), alpha);
	// QColor refuses channels outside 0 to 255 by turning the whole colour invalid.
	out = QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255), qBound(0, alpha, 255));
}

void decode(const json &value, QRectF &out) {
	double x = 0.0;
	double y = 0.0;
	double width = 0.0;
	double height = 0.0;
	decode(value.at("x"), x);
	decode(value.at("y"), y);
	decode(value.at("width"), width);
	decode(value.at("height"), height);
	out = QRectF(x, y, width, height);
}

void decode(const json &value, QFont &out) {
	QString description;
	decode(value, description);
	// Works on a copy, so settings the description leaves out keep their current values, and out
	// changes only after the parse.
	QFont font = out;
	font.fromString(description);
	out = font;
}

void decode(const json &value, Qt::Alignment &out) {
	qint32 flags = 0;
	decode(value, flags);
	// Any bits pass through, including combinations that no named flag stands for.
	out = Qt::Alignment(flags);
}

void decode(const json &value, QStringList &out) {
	// Checked first, so a scalar is refused instead of being iterated as a single element.
	if (!value.is_array()) {
		throwTypeMismatch("array", value);
	}
	QStringList texts;
	texts.reserve(static_cast< int >(value.size()));
	for (const json &element : value) {
		QString text;
		decode(element, text);
		texts.append(text);
	}
	out = texts;
}

void decode(const json &value, QVariant &out) {
	// A non-string still raises 302, but a string whose content is no valid variant gives an
	// invalid QVariant and no error.
	out = variantFromBytes(QByteArray::fromBase64(stringBytes(value)));
}

void decode(const json &value, QList< QVariant > &out) {
	QList< QVariant > elements;
	const auto take = [&elements](const json &element) {
		QVariant variant;
		decode(element, variant);
		elements.append(variant);
	};
	// An object gives its member values in the library's key order, null gives an empty list, and
	// any other value is one element, which must still be a string.
	if (value.is_array() || value.is_object()) {
		for (const json &element : value) {
			take(element);
		}
	} else if (!value.is_null()) {
		take(value);
	}
	out = elements;
}

void decode(const json &value, std::array< QColor, 5 > &out) {
	// Works on a copy, so a failure at element 3 leaves out unchanged; a too-short array raises
	// out-of-range error 401 from at(index).
	std::array< QColor, 5 > colours = out;
	for (std::size_t index = 0; index < colours.size(); ++index) {
		decode(value.at(index), colours[index]);
	}
	out = colours;
}

void decode(const json &value, std::array< double, 5 > &out) {
	if (!value.is_array()) {
		throwTypeMismatch("array", value);
	}
	std::array< double, 5 > numbers = out;
	for (std::size_t index = 0; index < numbers.size(); ++index) {
		// A four-element array fails at index 4 with out-of-range error 401, and the stored
		// numbers stay as they were.
		decode(value.at(index), numbers[index]);
	}
	out = numbers;
}

QVariant variantFromBytes(const QByteArray &bytes) {
	// Qt sizes its containers from the counts in the data before it reads their elements, so the
	// data is checked first: a few bytes of a hand-edited file must not make it reserve gigabytes.
	if (!VariantStreamCheck::isWellFormed(bytes)) {
		// Malformed bytes give an invalid variant, the same result as a failed read below.
		return QVariant();
	}
	QDataStream stream(bytes);
	// This must equal the version variantToBytes writes with, or stored bytes would be read in the
	// wrong format.
	stream.setVersion(variantStreamVersion);
	QVariant value;
	stream >> value;
	// A truncated stream or corrupt data sets the status, and the partly read value is dropped.
	if (stream.status() != QDataStream::Ok) {
		return QVariant();
	}
	return value;
}

QByteArray variantToBytes(const QVariant &value) {
	QByteArray bytes;
	QDataStream stream(&bytes, QIODevice::WriteOnly);
	stream.setVersion(variantStreamVersion);
	stream << value;
	return bytes;
}

} // namespace SettingsValue
