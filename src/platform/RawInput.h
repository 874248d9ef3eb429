#ifndef DRENOT_PLATFORM_RAWINPUT_H_
#define DRENOT_PLATFORM_RAWINPUT_H_

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// Raw input as the shortcut engine receives it: keyboard records with the scan code and the
// break and E0 flags, mouse records with the button flags, and button reports of other devices
// (game pads, joysticks, pedals) with their device handle. On this system they come from the X
// server's raw events and from the input devices under /dev/input (InputReader).

constexpr quint16 RI_KEY_MAKE = 0;
constexpr quint16 RI_KEY_BREAK = 1;
constexpr quint16 RI_KEY_E0 = 2;

constexpr quint16 RI_MOUSE_BUTTON_1_DOWN = 0x0001;
constexpr quint16 RI_MOUSE_BUTTON_1_UP = 0x0002;
constexpr quint16 RI_MOUSE_BUTTON_2_DOWN = 0x0004;
constexpr quint16 RI_MOUSE_BUTTON_2_UP = 0x0008;
constexpr quint16 RI_MOUSE_BUTTON_3_DOWN = 0x0010;
constexpr quint16 RI_MOUSE_BUTTON_3_UP = 0x0020;
constexpr quint16 RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr quint16 RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr quint16 RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr quint16 RI_MOUSE_BUTTON_5_UP = 0x0200;

/// A raw keyboard record: the key's scan code (its make code) and RI_KEY_* flags.
struct RawKeyboard {
	quint16 flags = RI_KEY_MAKE;
	quint16 makeCode = 0;
};

/// Identifies one input device for as long as it is plugged in; never reused within a run.
using InputDeviceHandle = quint64;

/// What the engine learns about a button device when it first reports.
struct InputDeviceInfo {
	quint16 vendor = 0;
	quint16 product = 0;
	/// The device's own name (UTF-8), which names its maker as well.
	QByteArray productName;
	/// The number of buttons in its reports: bit i of a report is button i.
	quint32 buttonCount = 0;
	/// A game pad served by the pad states (XboxInput) as pad `pad` (0-3).
	bool isGamePad = false;
	int pad = -1;
};

/// Where raw input goes: the shortcut engine. Called on the input reader's thread.
class RawInputSink {
public:
	virtual ~RawInputSink() = default;

	virtual void handleKeyboard(const RawKeyboard &keyboard) = 0;
	/// One raw mouse record with its RI_MOUSE_BUTTON_* flags.
	virtual void handleMouse(quint16 buttonFlags) = 0;
	/// The state of every button of a device: bit i (of byte i / 8, lowest bit first) is button i.
	/// The array stays the caller's, who changes it for the next event: the sink copies what it
	/// keeps and holds no share of it when it returns.
	virtual void handleHid(InputDeviceHandle device, const QByteArray &report) = 0;
	/// The device is gone; no report of it follows.
	virtual void deviceRemoved(InputDeviceHandle device) = 0;
};

#endif
