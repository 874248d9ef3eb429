/*
 * Reads key presses and mouse buttons through XInput 2 raw events on a private X connection and
 * hands them to a RawInputSink in the raw-input form that bindings store. When the constructor
 * cannot set up the connection, m_display stays null and every method does nothing. The owner
 * watches fd() or hasQueuedEvents() and calls dispatch() to drain events. A hierarchy change marks
 * the device-node set stale, so readsDeviceNode() rebuilds it on the next query.
 */
#include "platform/X11RawInput.h"

#include "platform/KeyCodes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <QtCore/QSet>

#include <mutex>

namespace {

// Errors of requests on these connections (a device that went away between two calls) are
// expected and ignored; every other error goes to the handler that was installed before.
std::mutex g_displaysLock;
// An entry is added in the constructor and removed only after its connection is closed.
QSet< Display * > g_displays;
XErrorHandler g_previousHandler = nullptr;

// Returning 0 swallows the error; the lock is dropped before chaining, so the previous handler
// runs without it held.
int ignoreOwnErrors(Display *display, XErrorEvent *error) {
	{
		const std::lock_guard< std::mutex > lock(g_displaysLock);
		if (g_displays.contains(display)) {
			return 0;
		}
	}
	return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// The display leaves the set only after XCloseDisplay, so errors raised while closing are still
// swallowed.
void closeDisplay(Display *display) {
	XCloseDisplay(display);
	const std::lock_guard< std::mutex > lock(g_displaysLock);
	g_displays.remove(display);
}

// XSetErrorHandler returns the handler it replaced, which ignoreOwnErrors forwards to for every
// other display.
void installErrorHandler() {
	static std::once_flag installed;
	std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(ignoreOwnErrors); });
}

/// X button numbers 1 left, 2 middle, 3 right, 8 back and 9 forward as raw mouse flags.
quint16 mouseFlags(int button, bool down) {
	switch (button) {
	case 1:
		return down ? RI_MOUSE_BUTTON_1_DOWN : RI_MOUSE_BUTTON_1_UP;
	// X numbers the right button 3 and the middle 2, while raw flags number right 2 and middle 3,
	// so these cases cross.
	case 3:
		return down ? RI_MOUSE_BUTTON_2_DOWN : RI_MOUSE_BUTTON_2_UP;
	case 2:
		return down ? RI_MOUSE_BUTTON_3_DOWN : RI_MOUSE_BUTTON_3_UP;
	case 8:
		return down ? RI_MOUSE_BUTTON_4_DOWN : RI_MOUSE_BUTTON_4_UP;
	case 9:
		return down ? RI_MOUSE_BUTTON_5_DOWN : RI_MOUSE_BUTTON_5_UP;
	default:
		// Wheel steps (4 to 7) and buttons beyond are not buttons of a binding.
		return 0;
	}
}

} // namespace

X11RawInput::X11RawInput() {
	installErrorHandler();
	Display *display = XOpenDisplay(nullptr);
	if (!display) {
		return;
	}
	{
		const std::lock_guard< std::mutex > lock(g_displaysLock);
		g_displays.insert(display);
	}
	int event = 0;
	int error = 0;
	int major = 2;
	int minor = 0;
	// m_opcode is the extension's major opcode, which dispatch compares with each generic event to
	// keep only XInput events.
	if (!XQueryExtension(display, "XInputExtension", &m_opcode, &event, &error) ||
	    XIQueryVersion(display, &major, &minor) != Success) {
		qWarning("GlobalShortcutWin: the X server offers no XInput 2 raw events; keyboard and mouse shortcuts are off");
		closeDisplay(display);
		return;
	}
	unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
	XISetMask(rawBits, XI_RawKeyPress);
	XISetMask(rawBits, XI_RawKeyRelease);
	XISetMask(rawBits, XI_RawButtonPress);
	XISetMask(rawBits, XI_RawButtonRelease);
	unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
	XISetMask(hierarchyBits, XI_HierarchyChanged);
	// Raw events come only from master devices, while hierarchy changes come from every device.
	XIEventMask masks[2] = {{XIAllMasterDevices, sizeof(rawBits), rawBits},
	                        {XIAllDevices, sizeof(hierarchyBits), hierarchyBits}};
	if (XISelectEvents(display, DefaultRootWindow(display), masks, 2) != Success) {
		qWarning("GlobalShortcutWin: selecting raw input on the X display failed");
	}
	XFlush(display);
	m_display = display;
}

X11RawInput::~X11RawInput() {
	if (m_display) {
		closeDisplay(m_display);
	}
}

int X11RawInput::fd() const {
	return m_display ? ConnectionNumber(m_display) : -1;
}

// QueuedAlready counts events already in Xlib's queue without reading the socket, which poll() on
// fd() would not report.
bool X11RawInput::hasQueuedEvents() const {
	return m_display && XEventsQueued(m_display, QueuedAlready) > 0;
}

void X11RawInput::dispatch(RawInputSink &sink) {
	if (!m_display) {
		return;
	}
	// XPending also reads what the socket holds, so the loop returns only when both are empty.
	while (XPending(m_display) > 0) {
		XEvent event;
		XNextEvent(m_display, &event);
		XGenericEventCookie *cookie = &event.xcookie;
		// Data is freed below only when XGetEventData fetched it.
		if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_display, cookie)) {
			continue;
		}
		switch (cookie->evtype) {
		case XI_RawKeyPress:
		case XI_RawKeyRelease: {
			const auto *raw = static_cast< const XIRawEvent * >(cookie->data);
			// X keycodes are Linux input codes + 8; keys are handed on as the scan codes that
			// bindings store, as the input devices' keys are.
			if (raw->detail >= 8 && raw->detail < 8 + 0x300) {
				const ScanCode scanCode = scanCodeForInputKey(static_cast< quint16 >(raw->detail - 8));
				RawKeyboard keyboard;
				keyboard.makeCode = scanCode.code;
				keyboard.flags =
				    static_cast< quint16 >((cookie->evtype == XI_RawKeyRelease ? RI_KEY_BREAK : RI_KEY_MAKE) |
				                           (scanCode.extended ? RI_KEY_E0 : 0));
				sink.handleKeyboard(keyboard);
			}
			break;
		}
		case XI_RawButtonPress:
		case XI_RawButtonRelease: {
			const auto *raw = static_cast< const XIRawEvent * >(cookie->data);
			if (const quint16 flags = mouseFlags(raw->detail, cookie->evtype == XI_RawButtonPress)) {
				sink.handleMouse(flags);
			}
			break;
		}
		case XI_HierarchyChanged:
			m_nodesKnown = false;
			break;
		default:
			break;
		}
		XFreeEventData(m_display, cookie);
	}
}

// Answers from the cached set, rebuilding it first when it is stale.
bool X11RawInput::readsDeviceNode(const QString &path) {
	if (!m_display) {
		return false;
	}
	if (!m_nodesKnown) {
		refreshDeviceNodes();
	}
	return m_deviceNodes.contains(path);
}

void X11RawInput::refreshDeviceNodes() {
	m_nodesKnown = true;
	m_deviceNodes.clear();
	// With only_if_exists True, a missing atom leaves the set empty, and since m_nodesKnown is
	// already true, nothing is retried until a hierarchy change.
	const Atom nodeProperty = XInternAtom(m_display, "Device Node", True);
	if (nodeProperty == None) {
		return;
	}
	int count = 0;
	XIDeviceInfo *devices = XIQueryDevice(m_display, XIAllDevices, &count);
	for (int i = 0; i < count; ++i) {
		Atom type = None;
		int format = 0;
		unsigned long items = 0;
		unsigned long after = 0;
		unsigned char *data = nullptr;
		// The length is in 32-bit units, while items counts 8-bit characters, giving the path's
		// length without a terminator.
		if (XIGetProperty(m_display, devices[i].deviceid, nodeProperty, 0, 1024, False, XA_STRING, &type, &format,
		                  &items, &after, &data) == Success &&
		    data) {
			if (type == XA_STRING && format == 8) {
				m_deviceNodes.insert(
				    QString::fromLocal8Bit(reinterpret_cast< const char * >(data), static_cast< int >(items)));
			}
			XFree(data);
		}
	}
	if (devices) {
		XIFreeDeviceInfo(devices);
	}
}
