#ifndef DRENOT_PLATFORM_RAWINPUT_H_
#define DRENOT_PLATFORM_RAWINPUT_H_

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

// Raw keyboard, mouse and HID input arrives on Windows as native window messages, which the
// application object hands to the shortcut engine. The window systems here send no such messages,
// so the path stays in place but is never taken by a real event.

/// A native window message.
struct MSG {
	void *hwnd;
	unsigned int message;
	quintptr wParam;
	qintptr lParam;
};

constexpr unsigned int WM_INPUT_DEVICE_CHANGE = 0x00FE;
constexpr unsigned int WM_INPUT = 0x00FF;
constexpr quintptr GIDC_ARRIVAL = 1;
constexpr quintptr GIDC_REMOVAL = 2;

/// The event type under which a native Windows message is delivered to native event filters.
constexpr const char *kWindowsMessageEventType = "windows_generic_MSG";

/// The message behind a native event, or null when the event is not a Windows message (as every
/// event of the X11 and Wayland platforms).
const MSG *windowsMessage(const QByteArray &eventType, void *message);

/// Where raw input goes: the shortcut engine while it exists.
class RawInputSink {
public:
	virtual ~RawInputSink() = default;

	/// A WM_INPUT message with its raw-input handle.
	virtual void handleRawInput(qintptr rawInput) = 0;
	/// A device-removal notification with the device handle.
	virtual void deviceRemoved(qintptr device) = 0;

	/// The current sink, null while no engine exists. Set and read on the GUI thread.
	static RawInputSink *current();
	static void setCurrent(RawInputSink *sink);
};

#endif
