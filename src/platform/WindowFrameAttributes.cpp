/*
 * Fakes loading the window manager library. loadSystemLibrary hands out a marker object's address
 * for one library name, and findDwmSetWindowAttribute accepts only that marker and one entry name,
 * returning recordWindowAttribute. That function appends each call to a process-wide,
 * mutex-guarded list, which calls() copies out and clear() empties. failAttribute makes calls for
 * one attribute return an error until clear() resets it.
 */
#include "platform/WindowFrameAttributes.h"

#include <QtCore/QByteArray>

#include <cstring>
#include <mutex>

namespace {

// One marker object stands for the loaded library.
char dwmLibrary;

constexpr long accessDenied = -2147024891; // E_ACCESSDENIED

struct Recorder {
	std::mutex mutex;
	QList< WindowFrameRecorder::Call > calls;
	std::uint32_t failing = 0;
};

Recorder &recorder() {
	static Recorder instance;
	return instance;
}

// Only a value of exactly four bytes is kept; any other size or a null value is recorded as 0.
long recordWindowAttribute(WId window, std::uint32_t attribute, const void *value, std::uint32_t size) {
	std::uint32_t number = 0;
	if (value && size == sizeof(number)) {
		std::memcpy(&number, value, sizeof(number));
	}
	Recorder &state = recorder();
	std::lock_guard< std::mutex > lock(state.mutex);
	// A failing call returns before appending, so it leaves no record; failing 0 means none, so
	// attribute 0 can never fail.
	if (state.failing != 0 && attribute == state.failing) {
		return accessDenied;
	}
	state.calls.append({window, attribute, number});
	return 0;
}

} // namespace

void *loadSystemLibrary(const char *name) {
	return qstricmp(name, "dwmapi.dll") == 0 ? &dwmLibrary : nullptr;
}

DwmSetWindowAttributeFn findDwmSetWindowAttribute(void *library, const char *name) {
	if (library != &dwmLibrary || qstrcmp(name, "DwmSetWindowAttribute") != 0) {
		return nullptr;
	}
	return &recordWindowAttribute;
}

namespace WindowFrameRecorder {

QList< Call > calls() {
	Recorder &state = recorder();
	std::lock_guard< std::mutex > lock(state.mutex);
	return state.calls;
}

void clear() {
	Recorder &state = recorder();
	std::lock_guard< std::mutex > lock(state.mutex);
	state.calls.clear();
	state.failing = 0;
}

void failAttribute(std::uint32_t attribute) {
	Recorder &state = recorder();
	std::lock_guard< std::mutex > lock(state.mutex);
	state.failing = attribute;
}

} // namespace WindowFrameRecorder
