#ifndef DRENOT_PLATFORM_KEYCODES_H_
#define DRENOT_PLATFORM_KEYCODES_H_

#include <QtCore/QtGlobal>

// Keys are stored as PC scan codes with the "extended" (E0 prefix) flag, so that a stored binding
// names the same key on every system. An X keycode minus 8 is the Linux input code, which equals
// the scan code for most keys; the keys where the two differ go through one table.

/// A key as stored in a binding.
struct ScanCode {
	bool extended = false;
	quint16 code = 0;

	bool operator==(const ScanCode &other) const { return extended == other.extended && code == other.code; }
};

/// Scan codes from 0x200 on hold Linux input codes that have no PC scan code.
constexpr quint16 kUnmappedKeyBase = 0x200;

/// The scan code of a Linux input key code (KEY_*); codes without a PC scan code get
/// kUnmappedKeyBase + the code.
ScanCode scanCodeForInputKey(quint16 inputCode);

/// The Linux input key code of a stored key; 0 when no key has that scan code.
quint16 inputKeyForScanCode(ScanCode scanCode);

/// The X keycode of a Linux input key code.
constexpr quint32 xKeycodeForInputKey(quint16 inputCode) {
	return static_cast< quint32 >(inputCode) + 8;
}

#endif
