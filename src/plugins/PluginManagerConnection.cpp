// The client's events, handed to every loaded plugin.

#include "plugins/PluginManager.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "plugins/Plugin.h"
#include "plugins/PluginAPI.h"
#include "settings/GlobalState.h"

#include <QtCore/QtGlobal>

#include <mutex>

// Each loaded plugin is passed by reference, and unloaded ones are skipped; plugins are visited in
// the hash map's order, which is not sorted. The callers pass lambdas that capture their arguments
// by value, so the callback needs nothing from the caller's frame beyond raw pointers it was
// handed.
template < typename Call > void PluginManager::foreachPlugin(Call call) const {
	// The read side is held for the whole dispatch: a rescan waits until it is over.
	std::shared_lock< std::shared_mutex > lock(m_pluginCollectionLock);
	for (const std::shared_ptr< Plugin > &plugin : m_pluginHashMap) {
		if (plugin->isLoaded()) {
			call(*plugin);
		}
	}
}

// The handler pointer is copied into a local ServerHandlerPtr before it is read. When the global
// state or its handler is missing, false is returned and connection is left untouched, so the
// callers' initial -1 is kept but never used.
bool PluginManager::currentConnection(palvor_connection_t &connection) {
	const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : nullptr;
	if (!handler) {
		return false;
	}
	connection = handler->iConnectionId;
	return true;
}

// sender() is the emitting object only while a slot runs for a signal. For a direct call, or a
// sender that is not a ServerHandler, qobject_cast yields null and the current connection is used
// instead.
bool PluginManager::signallingConnection(palvor_connection_t &connection) const {
	// On the connection thread the handler that signals is the one meant; the global state's
	// pointer belongs to the GUI thread.
	if (const auto *handler = qobject_cast< const ServerHandler * >(sender())) {
		connection = handler->iConnectionId;
		return true;
	}
	return currentConnection(connection);
}

void PluginManager::on_serverConnected() {
	// The flag is set before the lookup, so serverConnectionActive() reports true even when no
	// connection id can be found and no plugin is told.
	m_serverConnectionActive.store(true);
	palvor_connection_t connection = -1;
	if (signallingConnection(connection)) {
		foreachPlugin([connection](const Plugin &plugin) { plugin.onServerConnected(connection); });
	}
}

void PluginManager::on_serverDisconnected() {
	// The flag and the microphone override are both cleared before the plugins hear of the end, so
	// a plugin reacting to onServerDisconnected already sees the connection as down.
	m_serverConnectionActive.store(false);
	// The microphone a plugin forced on does not carry over into the next connection.
	API::clearMicrophoneOverride();
	palvor_connection_t connection = -1;
	if (signallingConnection(connection)) {
		foreachPlugin([connection](const Plugin &plugin) { plugin.onServerDisconnected(connection); });
	}
}

void PluginManager::on_serverSynchronized() {
	palvor_connection_t connection = -1;
	// This runs on the GUI thread, so the global state's current handler is the right source here
	// and sender() is not consulted.
	if (currentConnection(connection)) {
		foreachPlugin([connection](const Plugin &plugin) { plugin.onServerSynchronized(connection); });
	}
}

void PluginManager::on_userAdded(uint session) {
	palvor_connection_t connection = -1;
	if (currentConnection(connection)) {
		foreachPlugin([connection, session](const Plugin &plugin) { plugin.onUserAdded(connection, session); });
	}
}

void PluginManager::on_userRemoved(uint session) {
	palvor_connection_t connection = -1;
	if (currentConnection(connection)) {
		foreachPlugin([connection, session](const Plugin &plugin) { plugin.onUserRemoved(connection, session); });
	}
}

void PluginManager::on_channelAdded(uint channel) {
	palvor_connection_t connection = -1;
	// The session-model channel number is converted once, so every plugin receives the same
	// palvor_channelid_t value.
	const auto id = static_cast< palvor_channelid_t >(channel);
	if (currentConnection(connection)) {
		foreachPlugin([connection, id](const Plugin &plugin) { plugin.onChannelAdded(connection, id); });
	}
}

void PluginManager::on_channelRemoved(uint channel) {
	palvor_connection_t connection = -1;
	const auto id = static_cast< palvor_channelid_t >(channel);
	if (currentConnection(connection)) {
		foreachPlugin([connection, id](const Plugin &plugin) { plugin.onChannelRemoved(connection, id); });
	}
}

void PluginManager::on_channelRenamed(uint channel) {
	palvor_connection_t connection = -1;
	const auto id = static_cast< palvor_channelid_t >(channel);
	if (currentConnection(connection)) {
		foreachPlugin([connection, id](const Plugin &plugin) { plugin.onChannelRenamed(connection, id); });
	}
}

void PluginManager::on_channelEntered(const Channel *newChannel, const Channel *previousChannel, const User *user) {
	palvor_connection_t connection = -1;
	// A null channel or user, or no handler, means no plugin hears of the move at all.
	if (!newChannel || !user || !currentConnection(connection)) {
		return;
	}
	const palvor_userid_t session = user->session;
	// A user's first channel has no previous one; plugins then receive -1 as the previous channel.
	const palvor_channelid_t previous = previousChannel ? previousChannel->id : -1;
	const palvor_channelid_t entered = newChannel->id;
	foreachPlugin([=](const Plugin &plugin) { plugin.onChannelEntered(connection, session, previous, entered); });
}

void PluginManager::on_channelExited(const Channel *channel, const User *user) {
	palvor_connection_t connection = -1;
	if (!channel || !user || !currentConnection(connection)) {
		return;
	}
	const palvor_userid_t session = user->session;
	const palvor_channelid_t left = channel->id;
	foreachPlugin([=](const Plugin &plugin) { plugin.onChannelExited(connection, session, left); });
}

void PluginManager::on_userTalkingStateChanged() {
	// When the sender is not a ClientUser, qobject_cast gives null and reportTalkingState returns
	// without telling anyone.
	reportTalkingState(qobject_cast< const ClientUser * >(sender()));
}

void PluginManager::reportTalkingState(const ClientUser *user) {
	palvor_connection_t connection = -1;
	if (!user || !currentConnection(connection)) {
		return;
	}
	// The atomic talk state is read once, so the range check and the value handed over are the
	// same. Anything outside PALVOR_TS_PASSIVE..PALVOR_TS_TALKING_MUTED is logged as a warning and
	// not dispatched.
	const auto state = static_cast< qint32 >(user->talkState.load());
	if (state < PALVOR_TS_PASSIVE || state > PALVOR_TS_TALKING_MUTED) {
		qWarning("PluginManager: Invalid talking state encountered");
		return;
	}
	const palvor_userid_t session = user->session;
	foreachPlugin([=](const Plugin &plugin) {
		plugin.onUserTalkingStateChanged(connection, session, static_cast< palvor_talking_state_t >(state));
	});
}

void PluginManager::on_audioInput(short *samples, unsigned int sampleCount, unsigned int channelCount,
                                  unsigned int sampleRate, bool isSpeech) {
	// Every plugin gets the same buffer in turn, so a plugin sees the samples as earlier plugins
	// in map order left them.
	foreachPlugin(
	    [=](const Plugin &plugin) { plugin.onAudioInput(samples, sampleCount, channelCount, sampleRate, isSpeech); });
}

void PluginManager::on_audioSourceFetched(float *samples, unsigned int sampleCount, unsigned int channelCount,
                                          unsigned int sampleRate, bool isSpeech, const ClientUser *user) {
	// A sample block without a user is handed over with session 0xFFFFFFFF.
	const palvor_userid_t session = user ? user->session : 0xFFFFFFFFu;
	foreachPlugin([=](const Plugin &plugin) {
		plugin.onAudioSourceFetched(samples, sampleCount, channelCount, sampleRate, isSpeech, session);
	});
}

void PluginManager::on_audioOutputAboutToPlay(float *samples, unsigned int sampleCount, unsigned int channelCount,
                                              unsigned int sampleRate, bool *modified) {
	// *modified is only ever set, never reset, so the caller must start it at false. A null
	// modified still lets every plugin process the block.
	foreachPlugin([=](const Plugin &plugin) {
		if (plugin.onAudioOutputAboutToPlay(samples, sampleCount, channelCount, sampleRate) && modified) {
			*modified = true;
		}
	});
}

void PluginManager::on_receiveData(const ClientUser *sender, const std::uint8_t *data, std::size_t dataLength,
                                   const char *dataID) {
	// Input rejected here reaches neither the plugins nor the dataReceived signal.
	if (!sender || !dataID || !receivedDataAcceptable(dataLength, dataID)) {
		return;
	}
	palvor_connection_t connection = -1;
	if (currentConnection(connection)) {
		const palvor_userid_t session = sender->session;
		foreachPlugin(
		    [=](const Plugin &plugin) { plugin.onReceiveData(connection, session, data, dataLength, dataID); });
	}
	// dataReceived is emitted even without a handler, when no plugin was told. QByteArray copies
	// the bytes, so listeners do not depend on the caller's buffer.
	emit dataReceived(sender->session,
	                  QByteArray(reinterpret_cast< const char * >(data), static_cast< int >(dataLength)),
	                  QString::fromUtf8(dataID));
}

void PluginManager::on_keyEvent(unsigned int key, Qt::KeyboardModifiers, bool isPress) {
	// Keys without a code of the interface reach the plugins as -1.
	const auto code = static_cast< std::uint32_t >(API::keyCodeFromQtKey(static_cast< int >(key)));
	foreachPlugin([=](const Plugin &plugin) { plugin.onKeyEvent(code, isPress); });
}
