/*
 * Names keys by the keyboard layout. One keymap is taken on first use, from the X server's core
 * keyboard or else compiled from the system's default names, and kept in a function-local static
 * with a state that starts with no modifiers active. Every lookup reads the key's base symbol from
 * that state under a mutex.
 */
#include "platform/KeyNames.h"

#include "platform/KeyCodes.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <mutex>

namespace {

struct ContextDeleter {
	void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
	void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
	void operator()(xkb_state *state) const { xkb_state_unref(state); }
};

/// The X server's keymap of its core keyboard, or null without a display.
xkb_keymap *serverKeymap(xkb_context *context) {
	// xcb_connect with no name uses $DISPLAY; the connection is disconnected on every path, even
	// when it failed, and the compiled keymap stays usable afterwards.
	xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
	xkb_keymap *keymap = nullptr;
	if (!xcb_connection_has_error(connection) &&
	    xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
	                                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
		const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
		if (device >= 0) {
			keymap = xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
		}
	}
	xcb_disconnect(connection);
	return keymap;
}

class Layout {
public:
	Layout() : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
		// Without a context the keymap and state stay null, and name() returns empty strings.
		if (!m_context) {
			return;
		}
		xkb_keymap *keymap = serverKeymap(m_context.get());
		if (!keymap) {
			// Null names make xkbcommon use its default rules, model and layout.
			keymap = xkb_keymap_new_from_names(m_context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
		}
		m_keymap.reset(keymap);
		if (m_keymap) {
			m_state.reset(xkb_state_new(m_keymap.get()));
		}
	}

	QString name(quint16 inputCode) {
		const std::lock_guard< std::mutex > lock(m_lock);
		if (!m_state) {
			return QString();
		}
		const xkb_keysym_t symbol = xkb_state_key_get_one_sym(m_state.get(), xKeycodeForInputKey(inputCode));
		if (symbol == XKB_KEY_NoSymbol) {
			return QString();
		}
		// Letters are named by their upper-case character. Control characters, space, DEL and
		// symbols with no character (which give 0) fall through to the symbol's name. Example: the
		// A key gives "A" and the space bar gives "space".
		const uint32_t character = xkb_keysym_to_utf32(xkb_keysym_to_upper(symbol));
		if (character > 0x20 && character != 0x7F) {
			return QString::fromUcs4(&character, 1);
		}
		char text[64] = {};
		if (xkb_keysym_get_name(symbol, text, sizeof(text)) <= 0) {
			return QString();
		}
		return QString::fromLatin1(text);
	}

private:
	std::mutex m_lock;
	std::unique_ptr< xkb_context, ContextDeleter > m_context;
	std::unique_ptr< xkb_keymap, KeymapDeleter > m_keymap;
	std::unique_ptr< xkb_state, StateDeleter > m_state;
};

} // namespace

QString keyNameForInputKey(quint16 inputCode) {
	static Layout layout;
	return layout.name(inputCode);
}
