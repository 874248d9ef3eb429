// Positional audio from plugins: choosing the linked plugin, refreshing its data, telling the
// server the context and identity, and reporting links in the log.

#include "plugins/PluginManager.h"

#include "core/LogDispatch.h"
#include "core/ProcessResolver.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "plugins/Plugin.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// All 18 coordinates of the six vectors are checked; a single NaN or infinity makes the result
// false.
bool allFinite(const PositionalData &data) {
	for (const std::array< float, 3 > *vector : {&data.playerPosition, &data.playerDirection, &data.playerAxis,
	                                             &data.cameraPosition, &data.cameraDirection, &data.cameraAxis}) {
		for (const float value : *vector) {
			if (!std::isfinite(value)) {
				return false;
			}
		}
	}
	return true;
}

/// A position of exactly the origin is moved off it: the origin means "no position" elsewhere.
void offTheOrigin(std::array< float, 3 > &position) {
	// For example (0, 0, 0) becomes (0, 0, FLT_MIN); a position with any non-zero coordinate is
	// left as it is.
	if (position[0] == 0.0f && position[1] == 0.0f && position[2] == 0.0f) {
		position[2] = FLT_MIN;
	}
}

} // namespace

// The collection lock is taken before the active-plugin lock. Callers must not hold
// m_activePluginLock, because it is taken exclusively here.
bool PluginManager::selectActivePositionalDataPlugin() {
	std::shared_lock< std::shared_mutex > collection(m_pluginCollectionLock);
	std::unique_lock< std::shared_mutex > active(m_activePluginLock);
	// With position transmission off, no plugin is offered the processes and any link is dropped.
	if (!g_globalState || !g_globalState->settings.transmit_position) {
		m_activePositionalPlugin.reset();
		return false;
	}
	// names and ids are parallel arrays, each entry at the same index. The name pointers point
	// into the map that processes owns, so they are only used while processes is in scope.
	const ProcessResolver processes;
	std::vector< const char * > names;
	std::vector< std::uint64_t > ids;
	for (const auto &entry : processes.getProcessMap()) {
		ids.push_back(entry.first);
		names.push_back(entry.second.get());
	}
	// The first plugin to answer PALVOR_PDEC_OK wins, and later plugins are not asked. Any other
	// result except a permanent error just moves on to the next plugin.
	for (const std::shared_ptr< Plugin > &plugin : m_pluginHashMap) {
		if (!plugin->isPositionalDataEnabled() || !plugin->isLoaded()) {
			continue;
		}
		const std::uint8_t result = plugin->initPositionalData(names.data(), ids.data(), names.size());
		if (result == PALVOR_PDEC_OK) {
			m_activePositionalPlugin = plugin;
			emit pluginLinked(plugin->getID());
			return true;
		}
		if (result == PALVOR_PDEC_ERROR_PERM) {
			emit pluginEncounteredPermanentError(plugin->getID());
			// For this run only: the stored choice stays as it is.
			plugin->enablePositionalData(false);
		}
	}
	m_activePositionalPlugin.reset();
	return false;
}

void PluginManager::checkForAvailablePositionalDataPlugin() {
	bool linked = false;
	{
		// The shared lock is released before selecting, since the selection locks
		// m_activePluginLock exclusively.
		std::shared_lock< std::shared_mutex > lock(m_activePluginLock);
		linked = m_activePositionalPlugin != nullptr;
	}
	if (!linked) {
		selectActivePositionalDataPlugin();
	}
}

bool PluginManager::fetchPositionalData() {
	// The audio wizard's demo supplies fixed data without a plugin: both positions at the origin,
	// facing (0, 0, 1) with up (0, 1, 0), and an empty context and identity.
	if (g_globalState && g_globalState->audioWizardPositionalDemo) {
		std::unique_lock< std::shared_mutex > lock(m_positionalDataLock);
		m_positionalData = PositionalData();
		m_positionalData.playerDirection = m_positionalData.cameraDirection = {{0.0f, 0.0f, 1.0f}};
		m_positionalData.playerAxis = m_positionalData.cameraAxis = {{0.0f, 1.0f, 0.0f}};
		return true;
	}

	// The shared lock is held through the fetch, so unlinkPositionalData cannot shut the plugin
	// down midway. The local shared_ptr keeps the plugin alive as well.
	std::shared_lock< std::shared_mutex > active(m_activePluginLock);
	const std::shared_ptr< Plugin > plugin = m_activePositionalPlugin;
	if (!plugin) {
		std::unique_lock< std::shared_mutex > lock(m_positionalDataLock);
		m_positionalData = PositionalData();
		return false;
	}
	bool valid = false;
	{
		std::unique_lock< std::shared_mutex > lock(m_positionalDataLock);
		PositionalData &data = m_positionalData;
		// The plugin writes straight into the stored vectors while the data lock is held
		// exclusively, so getPositionalData never sees a half-written set.
		valid = plugin->fetchPositionalData(
		    data.playerPosition.data(), data.playerDirection.data(), data.playerAxis.data(), data.cameraPosition.data(),
		    data.cameraDirection.data(), data.cameraAxis.data(), data.context, data.identity);
		if (!data.context.isEmpty()) {
			// For example, a prefix "abc" and a context "x" give "abc", U+0000, "x". This happens
			// even when the fetch is not valid.
			data.context = plugin->getPositionalDataContextPrefix() + QChar(0) + data.context;
		}
		if (valid) {
			// Values the mixer and the server could not use are not used at all.
			if (!allFinite(data)) {
				// The plugin stays linked here, and the stored data keeps the values it wrote.
				return false;
			}
			offTheOrigin(data.playerPosition);
			offTheOrigin(data.cameraPosition);
			return true;
		}
	}
	// The plugin lost its game: it is shut down and another one may link at once.
	plugin->shutdownPositionalData();
	emit pluginLostLink(plugin->getID());
	// Released first because the reselection takes this lock exclusively; keeping the shared side
	// would deadlock.
	active.unlock();
	selectActivePositionalDataPlugin();
	return false;
}

PositionalData PluginManager::getPositionalData() const {
	std::shared_lock< std::shared_mutex > lock(m_positionalDataLock);
	return m_positionalData;
}

void PluginManager::unlinkPositionalData() {
	// Nothing happens when no plugin is linked. Otherwise the plugin is shut down and the signal
	// emitted before the pointer is cleared, all under the exclusive lock.
	std::unique_lock< std::shared_mutex > lock(m_activePluginLock);
	if (m_activePositionalPlugin) {
		m_activePositionalPlugin->shutdownPositionalData();
		emit pluginLostLink(m_activePositionalPlugin->getID());
		m_activePositionalPlugin.reset();
	}
}

void PluginManager::on_syncPositionalData() {
	sendPositionalIdentity(fetchPositionalData());
}

void PluginManager::sendPositionalIdentity(bool valid) {
	const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : nullptr;
	const unsigned int session = g_globalState ? g_globalState->sessionId.load() : 0u;
	// Without a session id the last-sent values are forgotten, so everything is sent again once a
	// session exists.
	if (valid && session == 0) {
		m_lastSentContext.clear();
		m_lastSentIdentity.clear();
		return;
	}
	PalvorProto::UserState message;
	if (valid) {
		const PositionalData data = getPositionalData();
		// An unchanged context and identity send nothing.
		if (data.context == m_lastSentContext && data.identity == m_lastSentIdentity) {
			return;
		}
		message.set_session(session);
		if (data.context != m_lastSentContext) {
			m_lastSentContext = data.context;
			// As many bytes as the context has UTF-16 units; the U+0000 after the prefix is kept.
			const QByteArray bytes = data.context.toUtf8().left(data.context.size());
			// The explicit length keeps the embedded U+0000; a C-string copy would end at the
			// prefix. "abc", U+0000, "x" is 5 UTF-16 units and 5 bytes, all of them sent.
			message.set_plugin_context(std::string(bytes.constData(), static_cast< std::size_t >(bytes.size())));
		}
		if (data.identity != m_lastSentIdentity) {
			m_lastSentIdentity = data.identity;
			// Passed as a C string, so the identity is sent only up to its first U+0000.
			message.set_plugin_identity(data.identity.toUtf8().constData());
		}
	} else {
		// When empty values were already sent, there is nothing to clear. This message carries no
		// session.
		if (m_lastSentContext.isEmpty() && m_lastSentIdentity.isEmpty()) {
			return;
		}
		message.set_plugin_context(std::string());
		message.set_plugin_identity(std::string());
		m_lastSentContext.clear();
		m_lastSentIdentity.clear();
	}
	// Without a handler nothing is sent, but the last-sent values above are already updated.
	if (handler) {
		handler->sendMessage(message, Palvor::Protocol::TCPMessageType::UserState);
	}
}

void PluginManager::reportLostLink(palvor_plugin_id_t id) {
	// An id that no longer names a plugin logs nothing.
	if (const std::shared_ptr< Plugin > plugin = getPlugin(id)) {
		LogDispatch::logOrDefer(LogDispatch::Information, tr("%1 lost link").arg(plugin->getName().toHtmlEscaped()));
	}
}

void PluginManager::reportPluginLinked(palvor_plugin_id_t id) {
	if (const std::shared_ptr< Plugin > plugin = getPlugin(id)) {
		LogDispatch::logOrDefer(LogDispatch::Information, tr("%1 linked").arg(plugin->getName().toHtmlEscaped()));
	}
}

void PluginManager::reportPermanentError(palvor_plugin_id_t id) {
	if (const std::shared_ptr< Plugin > plugin = getPlugin(id)) {
		// The name is escaped as well: a plugin's name is no markup of ours.
		LogDispatch::logOrDefer(LogDispatch::Warning,
		                        tr("Plugin \"%1\" encountered a permanent error in positional data gathering")
		                            .arg(plugin->getName().toHtmlEscaped()));
	}
}
