#ifndef DRENOT_SETTINGS_INPUTTYPES_H_
#define DRENOT_SETTINGS_INPUTTYPES_H_

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

class QDataStream;

// The button values a binding stores. Their registered names and stream forms are part of the
// settings file and must not change.

/// A keyboard key by scan code; `extended` is set for keys that arrive with the E0 prefix.
struct InputKeyboard {
	bool extended = false;
	quint16 scanCode = 0;

	InputKeyboard() = default;
	InputKeyboard(bool isExtended, quint16 code) : extended(isExtended), scanCode(code) {}

	bool operator==(const InputKeyboard &other) const {
		return extended == other.extended && scanCode == other.scanCode;
	}
	bool operator!=(const InputKeyboard &other) const { return !(*this == other); }
};

/// A mouse button by number: 1 left, 2 right, 3 middle, 4 and 5 the side buttons.
enum class InputMouse : qint32 {
	Left = 1,
	Right = 2,
	Middle = 3,
	Side1 = 4,
	Side2 = 5,
};

/// A button of a HID device, by its position within the device.
struct InputHid {
	qint32 button = 0;
	/// UTF-8 name of the device, beginning with its prefix.
	QByteArray deviceName;
	/// UTF-8 prefix of the device, "[vendor:product]:".
	QByteArray devicePrefix;

	InputHid() = default;
	InputHid(qint32 index, QByteArray name, QByteArray prefix)
	    : button(index), deviceName(std::move(name)), devicePrefix(std::move(prefix)) {}

	bool operator==(const InputHid &other) const {
		return button == other.button && deviceName == other.deviceName && devicePrefix == other.devicePrefix;
	}
	bool operator!=(const InputHid &other) const { return !(*this == other); }
};

/// A game-pad button: pad 0-3; button 0-15 the bits of the button word, 16 left and 17 right trigger.
struct InputXinput {
	quint8 pad = 0;
	quint8 button = 0;

	InputXinput() = default;
	InputXinput(quint8 padIndex, quint8 buttonIndex) : pad(padIndex), button(buttonIndex) {}

	bool operator==(const InputXinput &other) const { return pad == other.pad && button == other.button; }
	bool operator!=(const InputXinput &other) const { return !(*this == other); }
};

QDataStream &operator<<(QDataStream &stream, const InputKeyboard &input);
QDataStream &operator>>(QDataStream &stream, InputKeyboard &input);
QDataStream &operator<<(QDataStream &stream, InputMouse input);
QDataStream &operator>>(QDataStream &stream, InputMouse &input);
QDataStream &operator<<(QDataStream &stream, const InputHid &input);
QDataStream &operator>>(QDataStream &stream, InputHid &input);
QDataStream &operator<<(QDataStream &stream, const InputXinput &input);
QDataStream &operator>>(QDataStream &stream, InputXinput &input);

/// Registers InputHid, InputKeyboard, InputMouse and InputXinput by name with their stream
/// operators and equality, so that stored bindings can be read and compared. Only the first call of
/// the process does anything; any thread may call it.
void registerInputMetaTypes();

Q_DECLARE_METATYPE(InputKeyboard)
Q_DECLARE_METATYPE(InputMouse)
Q_DECLARE_METATYPE(InputHid)
Q_DECLARE_METATYPE(InputXinput)

#endif
