#ifndef DRENOT_PLATFORM_X11RAWINPUT_H_
#define DRENOT_PLATFORM_X11RAWINPUT_H_

#include "platform/RawInput.h"

#include <QtCore/QSet>
#include <QtCore/QString>

struct _XDisplay;

/// Keyboard and mouse input of the X display through XInput 2 raw events, which the server sends
/// whichever window has the focus. A connection of its own, used by one thread only.
class X11RawInput {
public:
	/// Connects to the display of $DISPLAY; isOpen() tells whether that worked.
	X11RawInput();
	~X11RawInput();
	X11RawInput(const X11RawInput &) = delete;
	X11RawInput &operator=(const X11RawInput &) = delete;

	bool isOpen() const { return m_display != nullptr; }
	/// The connection's socket, readable when events wait.
	int fd() const;
	/// Whether events were read from the socket but not yet dispatched.
	bool hasQueuedEvents() const;
	/// Hands every waiting key and button event to the sink.
	void dispatch(RawInputSink &sink);
	/// Whether the X server reads that device node itself (then its keys and buttons arrive here).
	bool readsDeviceNode(const QString &path);

private:
	void refreshDeviceNodes();

	_XDisplay *m_display = nullptr;
	int m_opcode = 0;
	bool m_nodesKnown = false;
	QSet< QString > m_deviceNodes;
};

#endif
