#ifndef DRENOT_PLUGINS_PLUGIN_H_
#define DRENOT_PLUGINS_PLUGIN_H_

#include "plugins/PluginError.h"
#include "plugins/api/PalvorPlugin.h"

#include <QtCore/QLibrary>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>

class QWidget;

bool operator==(const palvor_version_t &a, const palvor_version_t &b);
bool operator!=(const palvor_version_t &a, const palvor_version_t &b);
bool operator<(const palvor_version_t &a, const palvor_version_t &b);
bool operator<=(const palvor_version_t &a, const palvor_version_t &b);
bool operator>(const palvor_version_t &a, const palvor_version_t &b);
bool operator>=(const palvor_version_t &a, const palvor_version_t &b);

/// One plugin library. It loads the library, resolves its `palvor_*` entry points, hands the
/// plugin the client's version and function table, starts and stops it, and offers one member
/// for every entry point, each with a fixed default when the library does not export it.
///
/// Created through `create`, which throws `PluginError` for a library that cannot be loaded or
/// is no plugin. The owner calls `init` to start the plugin and `shutdown` to stop it (the
/// destructor stops a plugin that is still loaded). The getters and the event members may be
/// called from any thread; no entry point is called while the plugin's own lock is held, except
/// `palvor_getPluginFunctionsVersion` during the resolution. Event, positional and dialog members
/// called while the plugin is not loaded write a developer warning and do not reach the library.
class Plugin : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Plugin)

public:
	/// The client version, the interface version this client implements and the oldest one it
	/// still serves, as `init` tells them to the plugin.
	static constexpr palvor_version_t clientVersion = {1, 5, 3};
	static constexpr palvor_version_t apiVersion = {1, 2, 0};
	static constexpr palvor_version_t minimumAPIVersion = {1, 0, 0};

	/// Loads the library at path and resolves its entry points. Throws `PluginError` with "Unable
	/// to load the specified library (…)" or "Failed to initialize plugin"; an exception of any
	/// other kind raised while the library is asked is turned into a `PluginError` too.
	static std::unique_ptr< Plugin > create(const QString &path);

	~Plugin() override;

	virtual void enablePositionalData(bool enable = true);
	virtual void allowKeyboardMonitoring(bool allow);

	/// Hands over the client's versions and function table, then calls `palvor_init`; the plugin
	/// is loaded when that returned 0. 0 at once when already loaded; 12 (without calling the
	/// plugin further) for an interface version this client does not serve.
	virtual palvor_error_t init();
	/// Stops positional data when active, calls `palvor_shutdown` and marks the plugin not loaded.
	virtual void shutdown();

	virtual void registerAPIFunctions(void *api) const;
	virtual void releaseResource(const void *pointer) const;
	virtual void setPalvorInfo(palvor_version_t client, palvor_version_t api, palvor_version_t minimumAPI) const;
	/// The features that could not be deactivated.
	virtual std::uint32_t deactivateFeatures(std::uint32_t features) const;
	virtual bool showAboutDialog(QWidget *parent) const;
	virtual bool showConfigDialog(QWidget *parent) const;

	/// 0 linked (positional data becomes active), 2 never, anything else not now.
	virtual std::uint8_t initPositionalData(const char **programNames, const std::uint64_t *programPIDs,
	                                        std::size_t programCount);
	/// Each vector is a caller buffer of three floats.
	virtual bool fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos,
	                                 float *cameraDir, float *cameraAxis, QString &context, QString &identity) const;
	virtual void shutdownPositionalData();
	virtual QString getPositionalDataContextPrefix() const;

	virtual void onServerConnected(palvor_connection_t connection) const;
	virtual void onServerDisconnected(palvor_connection_t connection) const;
	virtual void onChannelEntered(palvor_connection_t connection, palvor_userid_t userID,
	                              palvor_channelid_t previousChannelID, palvor_channelid_t newChannelID) const;
	virtual void onChannelExited(palvor_connection_t connection, palvor_userid_t userID,
	                             palvor_channelid_t channelID) const;
	virtual void onUserTalkingStateChanged(palvor_connection_t connection, palvor_userid_t userID,
	                                       palvor_talking_state_t talkingState) const;
	virtual bool onReceiveData(palvor_connection_t connection, palvor_userid_t sender, const std::uint8_t *data,
	                           std::size_t dataLength, const char *dataID) const;
	virtual bool onAudioInput(short *inputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
	                          std::uint32_t sampleRate, bool isSpeech) const;
	virtual bool onAudioSourceFetched(float *outputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
	                                  std::uint32_t sampleRate, bool isSpeech, palvor_userid_t userID) const;
	virtual bool onAudioOutputAboutToPlay(float *outputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
	                                      std::uint32_t sampleRate) const;
	virtual void onServerSynchronized(palvor_connection_t connection) const;
	virtual void onUserAdded(palvor_connection_t connection, palvor_userid_t userID) const;
	virtual void onUserRemoved(palvor_connection_t connection, palvor_userid_t userID) const;
	virtual void onChannelAdded(palvor_connection_t connection, palvor_channelid_t channelID) const;
	virtual void onChannelRemoved(palvor_connection_t connection, palvor_channelid_t channelID) const;
	virtual void onChannelRenamed(palvor_connection_t connection, palvor_channelid_t channelID) const;
	/// Reaches the plugin only while keyboard monitoring is allowed.
	virtual void onKeyEvent(std::uint32_t keyCode, bool wasPress) const;

	virtual bool isValid() const;
	virtual bool isLoaded() const;
	virtual palvor_plugin_id_t getID() const;
	virtual QString getFilePath() const;
	virtual bool isPositionalDataEnabled() const;
	virtual bool isPositionalDataActive() const;
	virtual bool isKeyboardMonitoringAllowed() const;

	virtual bool providesAboutDialog() const;
	virtual bool providesConfigDialog() const;
	virtual QString getName() const;
	virtual palvor_version_t getAPIVersion() const;
	virtual palvor_version_t getPluginFunctionsVersion() const;
	virtual palvor_version_t getVersion() const;
	virtual QString getAuthor() const;
	virtual QString getDescription() const;
	virtual std::uint32_t getFeatures() const;
	virtual bool hasUpdate() const;
	virtual QUrl getUpdateDownloadURL() const;

protected:
	/// Loads the library and takes an id; throws `PluginError` when the library cannot be loaded
	/// (no id is taken then).
	explicit Plugin(const QString &path);

	/// Resolves the entry points; the plugin is usable when this returns true.
	virtual bool doInitialize();
	virtual void resolveFunctionPointers();

	/// Runs the construction and `doInitialize` of T; throws `PluginError` for every failure.
	template < typename T > static std::unique_ptr< T > createAndInitialize(const QString &path);

	/// False (after the developer warning) when the plugin is not loaded.
	bool checkLoaded() const;

	/// Guards the flags below. Non-recursive: never held while the plugin is called, except while
	/// the entry points are resolved.
	mutable std::shared_mutex m_pluginLock;
	bool m_pluginIsValid = false;
	bool m_pluginIsLoaded = false;
	bool m_positionalDataIsEnabled = true;
	bool m_positionalDataIsActive = false;
	bool m_mayMonitorKeyboard = false;

	QLibrary m_lib;

private:
	/// Copies a string the plugin returned and gives it back when it asks for that; fallback when
	/// the string is malformed (a negative size other than -1, longer than the limit, or without
	/// a NUL within the limit).
	QString takeString(const palvor_string_t &string, const QString &fallback) const;

	/// The entry points; written only while the plugin is resolved, before anyone else holds it.
	struct EntryPoints {
		decltype(&palvor_init) init = nullptr;
		decltype(&palvor_shutdown) shutdown = nullptr;
		decltype(&palvor_getName) getName = nullptr;
		decltype(&palvor_getAPIVersion) getAPIVersion = nullptr;
		decltype(&palvor_registerAPIFunctions) registerAPIFunctions = nullptr;
		decltype(&palvor_releaseResource) releaseResource = nullptr;
		decltype(&palvor_getPluginFunctionsVersion) getPluginFunctionsVersion = nullptr;
		decltype(&palvor_setPalvorInfo) setPalvorInfo = nullptr;
		decltype(&palvor_getVersion) getVersion = nullptr;
		decltype(&palvor_getAuthor) getAuthor = nullptr;
		decltype(&palvor_getDescription) getDescription = nullptr;
		decltype(&palvor_getFeatures) getFeatures = nullptr;
		decltype(&palvor_deactivateFeatures) deactivateFeatures = nullptr;
		decltype(&palvor_initPositionalData) initPositionalData = nullptr;
		decltype(&palvor_fetchPositionalData) fetchPositionalData = nullptr;
		decltype(&palvor_shutdownPositionalData) shutdownPositionalData = nullptr;
		decltype(&palvor_getPositionalDataContextPrefix) getPositionalDataContextPrefix = nullptr;
		decltype(&palvor_onServerConnected) onServerConnected = nullptr;
		decltype(&palvor_onServerDisconnected) onServerDisconnected = nullptr;
		decltype(&palvor_onChannelEntered) onChannelEntered = nullptr;
		decltype(&palvor_onChannelExited) onChannelExited = nullptr;
		decltype(&palvor_onUserTalkingStateChanged) onUserTalkingStateChanged = nullptr;
		decltype(&palvor_onReceiveData) onReceiveData = nullptr;
		decltype(&palvor_onAudioInput) onAudioInput = nullptr;
		decltype(&palvor_onAudioSourceFetched) onAudioSourceFetched = nullptr;
		decltype(&palvor_onAudioOutputAboutToPlay) onAudioOutputAboutToPlay = nullptr;
		decltype(&palvor_onServerSynchronized) onServerSynchronized = nullptr;
		decltype(&palvor_onUserAdded) onUserAdded = nullptr;
		decltype(&palvor_onUserRemoved) onUserRemoved = nullptr;
		decltype(&palvor_onChannelAdded) onChannelAdded = nullptr;
		decltype(&palvor_onChannelRemoved) onChannelRemoved = nullptr;
		decltype(&palvor_onChannelRenamed) onChannelRenamed = nullptr;
		decltype(&palvor_onKeyEvent) onKeyEvent = nullptr;
		decltype(&palvor_hasUpdate) hasUpdate = nullptr;
		decltype(&palvor_getUpdateDownloadURL) getUpdateDownloadURL = nullptr;
	};

	template < typename Function > void resolve(Function &target, const char *name);

	const QString m_pluginPath;
	palvor_plugin_id_t m_pluginID = 0;
	EntryPoints m_entry;
};

template < typename T > std::unique_ptr< T > Plugin::createAndInitialize(const QString &path) {
	std::unique_ptr< T > plugin;
	try {
		plugin.reset(new T(path));
		if (plugin->doInitialize()) {
			return plugin;
		}
	} catch (const PluginError &) {
		throw;
	} catch (...) {
		// Whatever the library threw while it was loaded or asked: it is no usable plugin.
	}
	throw PluginError("Failed to initialize plugin");
}

#endif
