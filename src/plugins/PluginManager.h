#ifndef DRENOT_PLUGINS_PLUGINMANAGER_H_
#define DRENOT_PLUGINS_PLUGINMANAGER_H_

#include "plugins/KeyEventSequence.h"
#include "plugins/api/PalvorPlugin.h"
#include "settings/PluginSetting.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVector>

#include <cstddef>
#include <cstdint>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

class Channel;
class ClientUser;
class Plugin;
class User;

/// Where the player's avatar and the game camera are, as the linked positional plugin last said:
/// vectors in the game's units, the context (prefix, U+0000, the plugin's context; empty without
/// one) and the identity.
struct PositionalData {
	std::array< float, 3 > playerPosition{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > playerDirection{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > playerAxis{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > cameraPosition{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > cameraDirection{{0.0f, 0.0f, 0.0f}};
	std::array< float, 3 > cameraAxis{{0.0f, 0.0f, 0.0f}};
	QString context;
	QString identity;
};

/// Finds the plugin libraries in the plugin folders and owns a `Plugin` for each, keyed by its id.
/// The look-ups may be called from any thread; the scan runs on the GUI thread.
class PluginManager : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(PluginManager)

public:
	explicit PluginManager(QObject *parent = nullptr);
	~PluginManager() override;

	/// The folders searched, those that exist, each once (canonical paths): the installation's
	/// plugin folder, "plugins" below the versioned resources folder, then "Plugins" in the data
	/// folder.
	QStringList pluginFolders() const;

	/// GUI thread. Shuts every loaded plugin down, forgets them all and wraps every library of the
	/// plugin folders as a plugin (or an older positional-audio library) with a new id. A library
	/// that is neither is reported in the log. No plugin is started.
	void rescanPlugins();

	/// The plugin with that id, or null.
	std::shared_ptr< Plugin > getPlugin(palvor_plugin_id_t id) const;
	/// Every plugin; sorted by name (ignoring case) when asked for.
	QVector< std::shared_ptr< Plugin > > getPlugins(bool sorted = false) const;
	/// Whether the id names one of the plugins, loaded or not.
	bool pluginExists(palvor_plugin_id_t id) const;
	/// GUI thread. Starts the plugin: true when it runs (also when it ran already), false for an
	/// unknown id or when its start failed.
	bool loadPlugin(palvor_plugin_id_t id) const;
	/// GUI thread. Stops the plugin when it runs; a microphone override it set is cleared.
	void unloadPlugin(palvor_plugin_id_t id);
	/// The key of a plugin's stored choice: the lower-case hexadecimal SHA-1 of its path's UTF-8.
	static QString settingKey(const QString &filePath);

	/// GUI thread. Plugin data that another user's plugin sent: data holds dataLength bytes and
	/// dataID is the NUL-terminated identifier the sending plugin chose. Passed on to
	/// every loaded plugin and as `dataReceived`. Data beyond the sending limits (1000 bytes, an id
	/// of 100 bytes or one that is not UTF-8) is dropped.
	void on_receiveData(const ClientUser *sender, const std::uint8_t *data, std::size_t dataLength, const char *dataID);

	// The server connection's start and end, reported on the connection thread.
	/// Whether a server connection is up, as the two slots below last heard.
	bool serverConnectionActive() const { return m_serverConnectionActive.load(); }

	// Positional audio.
	/// Any thread. Refreshes the positional data from the linked plugin; true when it is valid. A
	/// plugin that reports its link lost is shut down and another one is looked for.
	bool fetchPositionalData();
	/// Any thread. A copy of the positional data as the last fetch left it.
	PositionalData getPositionalData() const;
	/// Any thread. Ends the link of the active positional plugin, if any.
	void unlinkPositionalData();

	/// Installed on the application: forwards every key press and release once as `keyEvent`,
	/// except repeats and keys typed into a password field. Never consumes the event.
	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	/// A key went down (isPress) or up; connected to `on_keyEvent`.
	void keyEvent(unsigned int key, Qt::KeyboardModifiers modifiers, bool isPress);
	void pluginLinked(palvor_plugin_id_t id);
	void pluginLostLink(palvor_plugin_id_t id);
	void pluginEncounteredPermanentError(palvor_plugin_id_t id);
	void dataReceived(unsigned int senderSession, const QByteArray &data, const QString &dataID);

public slots:
	// Client events, each handed to every loaded plugin with the current connection's id.
	/// Connected directly to the connection's `connected`: runs on the connection thread.
	void on_serverConnected();
	/// Connected directly to the connection's `aboutToDisconnect`: runs on the connection thread
	/// before the window hears of the end.
	void on_serverDisconnected();
	/// GUI thread: the server's initial state has been applied.
	void on_serverSynchronized();
	/// GUI thread, from the user model.
	void on_userAdded(uint session);
	void on_userRemoved(uint session);
	void on_channelAdded(uint channel);
	void on_channelRemoved(uint channel);
	void on_channelRenamed(uint channel);
	/// GUI thread, connected directly to every channel: previousChannel is null for a user's first
	/// channel (handed over as -1).
	void on_channelEntered(const Channel *newChannel, const Channel *previousChannel, const User *user);
	void on_channelExited(const Channel *channel, const User *user);
	/// GUI thread; the sender is the user whose talk state changed. The registered users' talk
	/// states arrive through `ModelNotifier::userStateChanged` instead, one connection for all.
	void on_userTalkingStateChanged();
	/// Audio threads, connected directly: the plugins may change the samples in place.
	void on_audioInput(short *samples, unsigned int sampleCount, unsigned int channelCount, unsigned int sampleRate,
	                   bool isSpeech);
	void on_audioSourceFetched(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                           unsigned int sampleRate, bool isSpeech, const ClientUser *user);
	/// Sets *modified when a plugin says it changed the block.
	void on_audioOutputAboutToPlay(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                               unsigned int sampleRate, bool *modified);
	/// GUI thread: the key reaches the plugins allowed to monitor the keyboard, without modifiers.
	void on_keyEvent(unsigned int key, Qt::KeyboardModifiers modifiers, bool isPress);

	/// Every 500 ms: sends the context and identity to the server when they changed.
	void on_syncPositionalData();
	/// Every second: offers the running processes to the plugins while none is linked.
	void checkForAvailablePositionalDataPlugin();
	void reportLostLink(palvor_plugin_id_t id);
	void reportPluginLinked(palvor_plugin_id_t id);
	void reportPermanentError(palvor_plugin_id_t id);

private:
	/// Hands the user's talk state to the plugins; nothing for a null user or without a server
	/// connection. GUI thread.
	void reportTalkingState(const ClientUser *user);
	/// Shuts every loaded plugin down and empties the map.
	void clearPlugins();
	/// Calls call with every loaded plugin, under the read side of the collection lock.
	template < typename Call > void foreachPlugin(Call call) const;
	/// The current connection's id; false when the client has no server handler.
	static bool currentConnection(palvor_connection_t &connection);
	/// The id of the connection whose signal is being handled, else the current one.
	bool signallingConnection(palvor_connection_t &connection) const;
	/// Loads the plugins the stored choices enable and gives each its permissions.
	void applyStoredChoices(const QHash< QString, PluginSetting > &stored) const;
	/// Shuts a loaded plugin down, ending its positional link and clearing the microphone
	/// override it holds.
	void stopPlugin(Plugin &plugin);
	/// Offers the running processes to every loaded plugin allowed positional data, in map
	/// order, until one links; true when one did.
	bool selectActivePositionalDataPlugin();
	/// Sends what changed of the context and identity (both empty when the data is not valid).
	void sendPositionalIdentity(bool valid);
	static bool receivedDataAcceptable(std::size_t dataLength, const char *dataID);

	std::atomic< bool > m_serverConnectionActive{false};
	/// Numbers the key events the application filter sees, and the number of the last one handled
	/// (told to the plugins unless skipped). GUI thread.
	KeyEventSequence m_keyEvents;
	std::uint64_t m_lastHandledKey = 0;

	/// Guards the positional data; held while the active plugin writes it.
	mutable std::shared_mutex m_positionalDataLock;
	PositionalData m_positionalData;
	/// Guards the active positional plugin (empty while none is linked).
	mutable std::shared_mutex m_activePluginLock;
	std::shared_ptr< Plugin > m_activePositionalPlugin;
	/// The context and identity the server was last told. GUI thread.
	QString m_lastSentContext;
	QString m_lastSentIdentity;
	QTimer m_positionalCheckTimer;
	QTimer m_positionalSyncTimer;
	/// Guards the map; written only on the GUI thread, never held while a plugin is called.
	mutable std::shared_mutex m_pluginCollectionLock;
	QHash< palvor_plugin_id_t, std::shared_ptr< Plugin > > m_pluginHashMap;

public:
	// Used by the installer and the plugin settings page (PluginManagerRemoval.cpp).
	/// GUI thread. Stops the plugin and forgets it until the next scan, which frees its library
	/// once the last user lets go of it; false for an unknown id.
	bool removePlugin(palvor_plugin_id_t id);
};

#endif
