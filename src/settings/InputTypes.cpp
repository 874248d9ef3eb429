/*
 * Gives each binding button type a QDataStream form and registers the four types with Qt's
 * meta-type system, so that QVariant values holding them can be stored, read back and compared by
 * value. Each pair of operators writes and reads the same fields in the same order and widths.
 */
#include "settings/InputTypes.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>

#include <atomic>

QDataStream &operator<<(QDataStream &stream, const InputKeyboard &input) {
	// The flag goes out as one byte and the scan code as signed 16 bits; the cast back to quint16
	// on reading restores codes above 32767.
	return stream << static_cast< qint8 >(input.extended ? 1 : 0) << static_cast< qint16 >(input.scanCode);
}

QDataStream &operator>>(QDataStream &stream, InputKeyboard &input) {
	qint8 extended = 0;
	qint16 scanCode = 0;
	stream >> extended >> scanCode;
	input.extended = extended != 0;
	input.scanCode = static_cast< quint16 >(scanCode);
	return stream;
}

QDataStream &operator<<(QDataStream &stream, InputMouse input) {
	return stream << static_cast< qint32 >(input);
}

QDataStream &operator>>(QDataStream &stream, InputMouse &input) {
	qint32 button = 0;
	stream >> button;
	input = static_cast< InputMouse >(button);
	return stream;
}

QDataStream &operator<<(QDataStream &stream, const InputHid &input) {
	// The names travel as QString and are turned back into UTF-8 bytes on reading.
	return stream << input.button << QString::fromUtf8(input.deviceName) << QString::fromUtf8(input.devicePrefix);
}

QDataStream &operator>>(QDataStream &stream, InputHid &input) {
	qint32 button = 0;
	QString name;
	QString prefix;
	stream >> button >> name >> prefix;
	input.button = button;
	input.deviceName = name.toUtf8();
	input.devicePrefix = prefix.toUtf8();
	return stream;
}

QDataStream &operator<<(QDataStream &stream, const InputXinput &input) {
	return stream << static_cast< qint8 >(input.pad) << static_cast< qint8 >(input.button);
}

QDataStream &operator>>(QDataStream &stream, InputXinput &input) {
	qint8 pad = 0;
	qint8 button = 0;
	stream >> pad >> button;
	input.pad = static_cast< quint8 >(pad);
	input.button = static_cast< quint8 >(button);
	return stream;
}

namespace {
// Name, stream operators and == comparator together let bindings held in a QVariant round-trip and
// compare.
template < typename T > void registerInputType(const char *name) {
	qRegisterMetaType< T >(name);
	qRegisterMetaTypeStreamOperators< T >(name);
	QMetaType::registerEqualsComparator< T >();
}
} // namespace

void registerInputMetaTypes() {
	static std::atomic_bool registered{false};
	// exchange lets only the first caller through; every later call returns at once.
	if (registered.exchange(true)) {
		return;
	}
	registerInputType< InputHid >("InputHid");
	registerInputType< InputKeyboard >("InputKeyboard");
	registerInputType< InputMouse >("InputMouse");
	registerInputType< InputXinput >("InputXinput");
}
