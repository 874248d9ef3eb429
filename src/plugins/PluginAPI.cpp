/*
 * Carries out the main-thread side of plugin calls: the promise that brings a call's code back to
 * a waiting thread, the single PalvorAPI object bound to the application's thread, text hand-out
 * with allocation tracking, connection checks, Qt key translation, and process-wide
 * microphone-override and services state. A waiting caller may cancel its promise while the main
 * thread fulfils it; both take the promise's lock, so only one code is stored. Blocks handed to
 * plugins stay in m_allocations until freed or until the object is destroyed at exit.
 */
#include "plugins/PluginAPI.h"

#include "net/ServerHandler.h"
#include "plugins/PluginClientServices.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace API {

void api_promise_t::cancel() {
	std::lock_guard< std::recursive_mutex > lock(m_lock);
	m_cancelled = true;
	// When fulfil already stored the operation's code, a second set_value would throw from
	// std::promise; this check keeps that code.
	if (!m_resultStored) {
		setResultLocked(PAPI_REQUEST_TIMEOUT);
	}
}

bool api_promise_t::isCancelled() const {
	std::lock_guard< std::recursive_mutex > lock(m_lock);
	return m_cancelled;
}

void api_promise_t::setResultLocked(palvor_error_t result) {
	m_promise.set_value(result);
	m_resultStored = true;
}

PalvorAPI &PalvorAPI::get() {
	static PalvorAPI api;
	return api;
}

// Without an application the object stays on the constructing thread and m_mainThread stays null,
// so serve answers every call with the internal failure code.
PalvorAPI::PalvorAPI() : m_mainThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr) {
	if (m_mainThread) {
		moveToThread(m_mainThread);
	}
}

PalvorAPI::~PalvorAPI() {
	// Each block a plugin never freed is released through its stored deleter, then reported.
	for (auto entry = m_allocations.begin(); entry != m_allocations.end(); ++entry) {
		entry->release(const_cast< void * >(entry.key()));
		std::printf("[ERROR]: Plugin with ID %d leaked memory from a call to API function \"%s\"\n",
		            static_cast< int >(entry->pluginID), entry->operationName.c_str());
	}
	std::fflush(stdout);
	m_allocations.clear();
}

void PalvorAPI::registerAllocation(void *block, palvor_plugin_id_t pluginID, const char *operationName) {
	m_allocations.insert(block, Allocation{[](void *pointer) { std::free(pointer); }, pluginID, operationName});
}

const char *PalvorAPI::handOutText(const QString &text, palvor_plugin_id_t callerID, const char *operationName) {
	const QByteArray utf8 = text.toUtf8();
	// strlen stops at the first NUL, so text with an embedded NUL is cut there: "ab\0c" yields the
	// 3-byte block "ab" plus terminator.
	const std::size_t length = std::strlen(utf8.constData());
	char *block = static_cast< char * >(std::malloc(length + 1));
	if (!block) {
		return nullptr;
	}
	std::memcpy(block, utf8.constData(), length);
	block[length] = '\0';
	// Registered under the caller's id so a later free can find it and the destructor can report
	// it if it never is.
	registerAllocation(block, callerID, operationName);
	return block;
}

bool PalvorAPI::callerKnown(palvor_plugin_id_t callerID) const {
	return g_globalState && g_globalState->pluginManager && g_globalState->pluginManager->pluginExists(callerID);
}

palvor_error_t PalvorAPI::checkConnection(palvor_connection_t connection, bool synchronized) const {
	const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
	if (!handler || handler->iConnectionId != connection) {
		return PAPI_CONNECTION_NOT_FOUND;
	}
	if (synchronized && g_globalState->sessionId == 0) {
		return PAPI_CONNECTION_NOT_SYNCHRONIZED;
	}
	return PAPI_OK;
}

std::int32_t keyCodeFromQtKey(int qtKey) {
	// Printable Qt keys in these ranges already equal their ASCII codes and pass through
	// unchanged.
	if ((qtKey >= Qt::Key_Space && qtKey <= Qt::Key_Underscore) ||
	    (qtKey >= Qt::Key_BraceLeft && qtKey <= Qt::Key_AsciiTilde) || qtKey == Qt::Key_degree) {
		return qtKey;
	}
	if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F19) {
		// Maps by offset: Key_F5 becomes PALVOR_KEY_F1 + 4.
		return PALVOR_KEY_F1 + (qtKey - Qt::Key_F1);
	}
	switch (qtKey) {
	case Qt::Key_Escape:
		return PALVOR_KEY_ESCAPE;
	case Qt::Key_Tab:
		return PALVOR_KEY_TAB;
	case Qt::Key_Backspace:
		return PALVOR_KEY_BACKSPACE;
	case Qt::Key_Return:
	case Qt::Key_Enter:
		return PALVOR_KEY_ENTER;
	case Qt::Key_Delete:
		return PALVOR_KEY_DELETE;
	case Qt::Key_Print:
		return PALVOR_KEY_PRINT;
	case Qt::Key_Home:
		return PALVOR_KEY_HOME;
	case Qt::Key_End:
		return PALVOR_KEY_END;
	case Qt::Key_Left:
		return PALVOR_KEY_LEFT;
	case Qt::Key_Up:
		return PALVOR_KEY_UP;
	case Qt::Key_Right:
		return PALVOR_KEY_RIGHT;
	case Qt::Key_Down:
		return PALVOR_KEY_DOWN;
	case Qt::Key_PageUp:
		return PALVOR_KEY_PAGE_UP;
	case Qt::Key_PageDown:
		return PALVOR_KEY_PAGE_DOWN;
	case Qt::Key_Shift:
		return PALVOR_KEY_SHIFT;
	case Qt::Key_Control:
		return PALVOR_KEY_CONTROL;
	case Qt::Key_Meta:
		return PALVOR_KEY_META;
	case Qt::Key_Alt:
		return PALVOR_KEY_ALT;
	case Qt::Key_AltGr:
		return PALVOR_KEY_ALT_GR;
	case Qt::Key_CapsLock:
		return PALVOR_KEY_CAPSLOCK;
	case Qt::Key_NumLock:
		return PALVOR_KEY_NUMLOCK;
	case Qt::Key_Super_L:
	case Qt::Key_Super_R:
		return PALVOR_KEY_SUPER;
	case Qt::Key_ScrollLock:
		return PALVOR_KEY_SCROLLLOCK;
	default:
		return PALVOR_KEY_INVALID;
	}
}

std::atomic< bool > &microphoneOverrideFlag() {
	static std::atomic< bool > flag{false};
	return flag;
}

namespace {

/// The plugin whose request turned the microphone override on; -1 while it is off. Any thread.
std::atomic< std::int64_t > &microphoneOverrideOwner() {
	static std::atomic< std::int64_t > owner{-1};
	return owner;
}

std::mutex &servicesLock() {
	static std::mutex lock;
	return lock;
}

std::shared_ptr< PluginClientServices > &installedServices() {
	static std::shared_ptr< PluginClientServices > services;
	return services;
}

} // namespace

void setMicrophoneOverride(palvor_plugin_id_t pluginID, bool active) {
	// Turning off stores -1, so afterwards no plugin owns the override.
	microphoneOverrideOwner().store(active ? static_cast< std::int64_t >(pluginID) : -1);
	microphoneOverrideFlag().exchange(active);
}

void clearMicrophoneOverrideOf(palvor_plugin_id_t pluginID) {
	std::int64_t owner = pluginID;
	// Clears only when this plugin is the stored owner: with owner 3, unloading plugin 5 leaves
	// owner 3 and the flag set.
	if (microphoneOverrideOwner().compare_exchange_strong(owner, -1)) {
		microphoneOverrideFlag().store(false);
	}
}

void clearMicrophoneOverride() {
	microphoneOverrideOwner().store(-1);
	microphoneOverrideFlag().store(false);
}

void registerPluginServices(std::shared_ptr< PluginClientServices > services) {
	// Replaced under the lock so pluginServices never reads a half-assigned pointer.
	const std::lock_guard< std::mutex > lock(servicesLock());
	installedServices() = std::move(services);
}

std::shared_ptr< PluginClientServices > pluginServices() {
	const std::lock_guard< std::mutex > lock(servicesLock());
	// Returns a copy, so the caller keeps these services alive even if they are replaced
	// meanwhile.
	return installedServices();
}

} // namespace API

#include "moc_PluginAPI.cpp"
