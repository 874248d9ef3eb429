#include "platform/DisplayAccess.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <unistd.h>

bool displayAvailable() {
	const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
	const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
	// "name:option=value": only the name chooses the platform.
	const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(':').first().trimmed();
	if (platform.isEmpty()) {
		return x11 || wayland;
	}
	if (platform == "xcb") {
		return x11;
	}
	if (platform.startsWith("wayland")) {
		return wayland;
	}
	// offscreen and minimal draw into memory; the framebuffer and VNC platforms need no display
	// variable either.
	return true;
}

bool standardOutputIsTerminal() {
	return ::isatty(STDOUT_FILENO) == 1;
}
