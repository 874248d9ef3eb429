#ifndef DRENOT_PLATFORM_WINDOWFRAMEATTRIBUTES_H_
#define DRENOT_PLATFORM_WINDOWFRAMEATTRIBUTES_H_

#include <QtCore/QList>
#include <QtGui/qwindowdefs.h>

#include <cstdint>

// The Windows desktop window manager's frame attributes (dark title bar, caption and border
// colours). The desktops here draw frames themselves; the entry point keeps its shape, succeeds
// and records each call, so that tests can read which window got which attribute.

/// A window manager attribute call: window, attribute, value and size of the value in bytes.
using DwmSetWindowAttributeFn = long (*)(WId window, std::uint32_t attribute, const void *value, std::uint32_t size);

/// Loads a system library by name; null when it does not exist. Only "dwmapi.dll" exists here.
void *loadSystemLibrary(const char *name);

/// An entry point of a loaded library by name; null when it has none. "DwmSetWindowAttribute" of
/// "dwmapi.dll" gives the recording stand-in.
DwmSetWindowAttributeFn findDwmSetWindowAttribute(void *library, const char *name);

/// What the window manager was asked for.
namespace WindowFrameRecorder {

struct Call {
	WId window;
	std::uint32_t attribute;
	std::uint32_t value;
};

QList< Call > calls();
void clear();
/// Tests only: the next calls setting this attribute fail with a negative result (0: none fails).
void failAttribute(std::uint32_t attribute);

} // namespace WindowFrameRecorder

#endif
