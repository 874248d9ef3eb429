/*
 * Converts between Linux input key codes and stored PC scan codes in both directions. Each
 * direction first searches the one table of keys whose codes differ, then falls back to rules:
 * forward, codes up to KEY_F12 keep their value and higher codes are offset by kUnmappedKeyBase;
 * backward, that offset is undone, and plain codes are accepted only if mapping them forward gives
 * them back.
 */
#include "platform/KeyCodes.h"

#include <linux/input-event-codes.h>

namespace {

// One row of the table: a Linux input code and the scan code it is stored as.
struct KeyMapping {
	quint16 inputCode;
	ScanCode scanCode;
};

// Input codes up to KEY_F12 equal their scan codes, except these; above it, only these have one.
constexpr KeyMapping kDifferingKeys[] = {
    {KEY_NUMLOCK, {false, 0x145}}, // the scan code of Pause, told apart as the keyboard layout does
    {KEY_RO, {false, 0x73}},        {KEY_KATAKANAHIRAGANA, {false, 0x70}},
    {KEY_HENKAN, {false, 0x79}},    {KEY_MUHENKAN, {false, 0x7B}},
    {KEY_KPENTER, {true, 0x1C}},    {KEY_RIGHTCTRL, {true, 0x1D}},
    {KEY_KPSLASH, {true, 0x35}},    {KEY_SYSRQ, {true, 0x37}},
    {KEY_RIGHTALT, {true, 0x38}},   {KEY_HOME, {true, 0x47}},
    {KEY_UP, {true, 0x48}},         {KEY_PAGEUP, {true, 0x49}},
    {KEY_LEFT, {true, 0x4B}},       {KEY_RIGHT, {true, 0x4D}},
    {KEY_END, {true, 0x4F}},        {KEY_DOWN, {true, 0x50}},
    {KEY_PAGEDOWN, {true, 0x51}},   {KEY_INSERT, {true, 0x52}},
    {KEY_DELETE, {true, 0x53}},     {KEY_MUTE, {true, 0x20}},
    {KEY_VOLUMEDOWN, {true, 0x2E}}, {KEY_VOLUMEUP, {true, 0x30}},
    {KEY_POWER, {true, 0x5E}},      {KEY_KPEQUAL, {false, 0x59}},
    {KEY_PAUSE, {false, 0x45}},     {KEY_KPCOMMA, {false, 0x7E}},
    {KEY_HANGEUL, {false, 0x72}},   {KEY_HANJA, {false, 0x71}},
    {KEY_YEN, {false, 0x7D}},       {KEY_LEFTMETA, {true, 0x5B}},
    {KEY_RIGHTMETA, {true, 0x5C}},  {KEY_COMPOSE, {true, 0x5D}},
    {KEY_STOP, {true, 0x68}},       {KEY_CALC, {true, 0x21}},
    {KEY_SLEEP, {true, 0x5F}},      {KEY_WAKEUP, {true, 0x63}},
    {KEY_MAIL, {true, 0x6C}},       {KEY_BOOKMARKS, {true, 0x66}},
    {KEY_COMPUTER, {true, 0x6B}},   {KEY_BACK, {true, 0x6A}},
    {KEY_FORWARD, {true, 0x69}},    {KEY_NEXTSONG, {true, 0x19}},
    {KEY_PLAYPAUSE, {true, 0x22}},  {KEY_PREVIOUSSONG, {true, 0x10}},
    {KEY_STOPCD, {true, 0x24}},     {KEY_HOMEPAGE, {true, 0x32}},
    {KEY_REFRESH, {true, 0x67}},    {KEY_F13, {false, 0x64}},
    {KEY_F14, {false, 0x65}},       {KEY_F15, {false, 0x66}},
    {KEY_SEARCH, {true, 0x65}},     {KEY_MEDIA, {true, 0x6D}},
    {KEY_F24, {false, 0x76}},
};

} // namespace

// Table rows win over the rules, so KEY_NUMLOCK is never stored as its own code. Example: KEY_A,
// absent from the table and not above KEY_F12, stays {false, KEY_A}; KEY_F16, absent and above it,
// becomes {false, 0x200 + KEY_F16}.
ScanCode scanCodeForInputKey(quint16 inputCode) {
	for (const KeyMapping &mapping : kDifferingKeys) {
		if (mapping.inputCode == inputCode) {
			return mapping.scanCode;
		}
	}
	if (inputCode <= KEY_F12) {
		return {false, inputCode};
	}
	return {false, static_cast< quint16 >(kUnmappedKeyBase + inputCode)};
}

// Returns 0 for extended codes the table lacks, for scan code 0, and for plain codes above KEY_F12
// and below kUnmappedKeyBase that no row names.
quint16 inputKeyForScanCode(ScanCode scanCode) {
	for (const KeyMapping &mapping : kDifferingKeys) {
		if (mapping.scanCode == scanCode) {
			return mapping.inputCode;
		}
	}
	if (scanCode.extended) {
		return 0;
	}
	if (scanCode.code >= kUnmappedKeyBase) {
		return static_cast< quint16 >(scanCode.code - kUnmappedKeyBase);
	}
	if (scanCode.code > 0 && scanCode.code <= KEY_F12) {
		// A scan code that the table gives to another input code names no key of its own.
		const ScanCode own = scanCodeForInputKey(scanCode.code);
		return own == scanCode ? scanCode.code : 0;
	}
	return 0;
}
