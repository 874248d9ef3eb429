#ifndef DRENOT_PLUGINS_PLUGINAPI_H_
#define DRENOT_PLUGINS_PLUGINAPI_H_

#include "plugins/api/PalvorPlugin.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// The plugin interface's side in the client: the function tables plugins call, the one object
/// that answers them on the main thread, and what belongs to it.
namespace API {

/// How long a plugin's call from another thread waits for the main thread.
constexpr std::chrono::milliseconds kCallTimeout{800};

/// The result of one plugin call, shared by the calling thread and the main thread. The result is
/// stored exactly once: by the operation, or as the timeout code once the caller stopped waiting.
class api_promise_t {
public:
	api_promise_t() = default;
	api_promise_t(const api_promise_t &) = delete;
	api_promise_t &operator=(const api_promise_t &) = delete;

	std::future< palvor_error_t > getFuture() { return m_promise.get_future(); }

	/// Main thread. Unless the call was cancelled, runs operation with the promise's lock held and
	/// stores what it returns (-1 when it throws).
	template < typename Operation > void fulfil(Operation &&operation);

	/// Caller, after its wait ran out: the operation will not run any more, and the result is 19
	/// unless the operation stored its own before.
	void cancel();
	bool isCancelled() const;

private:
	void setResultLocked(palvor_error_t result);

	mutable std::recursive_mutex m_lock;
	std::promise< palvor_error_t > m_promise;
	bool m_cancelled = false;
	bool m_resultStored = false;
};

/// The one object that carries out plugin calls. It lives on the main thread; a call that reaches
/// it on another thread is queued there. Created on first use (from any thread) and destroyed at
/// process exit, when every block a plugin did not free is released and reported on standard
/// output.
///
/// The operations are named after their table entries with the suffix of the interface version
/// that introduced them. Each runs on the main thread while its caller waits, returns the code the
/// plugin gets and writes the out-parameters only on success.
class PalvorAPI : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(PalvorAPI)

public:
	static PalvorAPI &get();
	~PalvorAPI() override;

	/// Runs operation (a callable taking this object and returning the code) on the main thread
	/// and stores its code in promise. On the main thread it runs at once; elsewhere it is queued
	/// and returns, and the queued call keeps promise alive until it has run.
	template < typename Operation > void serve(std::shared_ptr< api_promise_t > promise, Operation operation);

	/// Main thread. Remembers a block handed to a plugin, released with free.
	void registerAllocation(void *block, palvor_plugin_id_t pluginID, const char *operationName);
	/// Main thread. The UTF-8 text (up to its first NUL) in a new block registered for the caller;
	/// null when no memory was left.
	const char *handOutText(const QString &text, palvor_plugin_id_t callerID, const char *operationName);
	/// Main thread. handOutText into out; -1 when no memory was left.
	palvor_error_t handOutTextTo(const QString &text, palvor_plugin_id_t callerID, const char *operationName,
	                             const char **out);
	/// Main thread. The 32-bit ids in a new block registered for the caller, written to array and
	/// count (a block also for no ids); -1 when no memory was left.
	palvor_error_t handOutIDs(const std::vector< std::uint32_t > &ids, palvor_plugin_id_t callerID,
	                          const char *operationName, void **array, std::size_t *count);

	palvor_error_t freeMemory_v_1_0_x(palvor_plugin_id_t callerID, const void *pointer);
	palvor_error_t getActiveServerConnection_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t *connection);
	palvor_error_t isConnectionSynchronized_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                                bool *synchronized);
	palvor_error_t getLocalUserID_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                      palvor_userid_t *userID);
	palvor_error_t getUserName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                   palvor_userid_t userID, const char **userName);
	palvor_error_t getChannelName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                      palvor_channelid_t channelID, const char **channelName);
	palvor_error_t getAllUsers_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                   palvor_userid_t **users, std::size_t *userCount);
	palvor_error_t getAllChannels_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                      palvor_channelid_t **channels, std::size_t *channelCount);
	palvor_error_t getChannelOfUser_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                        palvor_userid_t userID, palvor_channelid_t *channelID);
	palvor_error_t getUsersInChannel_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                         palvor_channelid_t channelID, palvor_userid_t **userList,
	                                         std::size_t *userCount);
	palvor_error_t getLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
	                                                    palvor_transmission_mode_t *transmissionMode);
	palvor_error_t isUserLocallyMuted_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                          palvor_userid_t userID, bool *muted);
	palvor_error_t isLocalUserMuted_v_1_0_x(palvor_plugin_id_t callerID, bool *muted);
	palvor_error_t isLocalUserDeafened_v_1_0_x(palvor_plugin_id_t callerID, bool *deafened);
	palvor_error_t getUserHash_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                   palvor_userid_t userID, const char **hash);
	palvor_error_t getServerHash_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                     const char **hash);
	palvor_error_t requestLocalUserTransmissionMode_v_1_0_x(palvor_plugin_id_t callerID,
	                                                        palvor_transmission_mode_t transmissionMode);
	palvor_error_t getUserComment_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                      palvor_userid_t userID, const char **comment);
	palvor_error_t getChannelDescription_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                             palvor_channelid_t channelID, const char **description);
	palvor_error_t requestUserMove_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                       palvor_userid_t userID, palvor_channelid_t channelID, const char *password);
	palvor_error_t requestMicrophoneActivationOverwrite_v_1_0_x(palvor_plugin_id_t callerID, bool activate);
	palvor_error_t requestLocalMute_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                        palvor_userid_t userID, bool muted);
	palvor_error_t requestLocalUserMute_v_1_0_x(palvor_plugin_id_t callerID, bool muted);
	palvor_error_t requestLocalUserDeaf_v_1_0_x(palvor_plugin_id_t callerID, bool deafened);
	palvor_error_t requestSetLocalUserComment_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                                  const char *comment);
	palvor_error_t findUserByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                      const char *userName, palvor_userid_t *userID);
	palvor_error_t findChannelByName_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                         const char *channelName, palvor_channelid_t *channelID);
	palvor_error_t getPalvorSetting_bool_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                             bool *outValue);
	palvor_error_t getPalvorSetting_int_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                            std::int64_t *outValue);
	palvor_error_t getPalvorSetting_double_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                               double *outValue);
	palvor_error_t getPalvorSetting_string_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                               const char **outValue);
	palvor_error_t setPalvorSetting_bool_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key, bool value);
	palvor_error_t setPalvorSetting_int_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                            std::int64_t value);
	palvor_error_t setPalvorSetting_double_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                               double value);
	palvor_error_t setPalvorSetting_string_v_1_0_x(palvor_plugin_id_t callerID, palvor_settings_key_t key,
	                                               const char *value);
	palvor_error_t sendData_v_1_0_x(palvor_plugin_id_t callerID, palvor_connection_t connection,
	                                const palvor_userid_t *users, std::size_t userCount, const std::uint8_t *data,
	                                std::size_t dataLength, const char *dataID);
	palvor_error_t log_v_1_0_x(palvor_plugin_id_t callerID, const char *message);
	palvor_error_t playSample_v_1_0_x(palvor_plugin_id_t callerID, const char *samplePath);
	palvor_error_t playSample_v_1_2_x(palvor_plugin_id_t callerID, const char *samplePath, float volume);

private:
	PalvorAPI();

	/// Whether the plugin manager knows the caller (loaded or not).
	bool callerKnown(palvor_plugin_id_t callerID) const;
	/// 5 unless connection is the current connection's id; then, when synchronized is asked for,
	/// 11 while the connection has no own session; else 0.
	palvor_error_t checkConnection(palvor_connection_t connection, bool synchronized) const;
	/// The checks a connection's operation makes first, in this order: the caller, the out-pointers
	/// (a null one fails), then checkConnection. 0 when every check passes.
	template < typename... Pointers >
	palvor_error_t admitConnectionCall(palvor_plugin_id_t callerID, palvor_connection_t connection, bool synchronized,
	                                   const Pointers *...outs) const {
		if (!callerKnown(callerID)) {
			return PAPI_INVALID_PLUGIN_ID;
		}
		const bool anOutPointerIsNull = ((outs == nullptr) || ...);
		if (anOutPointerIsNull) {
			return PAPI_FAILURE;
		}
		return checkConnection(connection, synchronized);
	}

	struct Allocation {
		std::function< void(void *) > release;
		palvor_plugin_id_t pluginID;
		std::string operationName;
	};

	/// The main thread, where every operation runs; null when the process has no application.
	QThread *const m_mainThread;
	/// Blocks handed to plugins and not freed yet; main thread only.
	QHash< const void *, Allocation > m_allocations;
};

/// The function table of an interface version this client serves (static, read-only, for the
/// life of the process); null for every other version, also one with a negative component.
const void *functionTableFor(palvor_version_t apiVersion);
const PluginAPIFunctionTable_v_1_0_x &functionTable_v_1_0_x();
const PluginAPIFunctionTable_v_1_2_x &functionTable_v_1_2_x();

/// The interface's key code of a Qt key, -1 when it has none.
std::int32_t keyCodeFromQtKey(int qtKey);

/// Set by a plugin to make the microphone count as active; read by the capture thread per frame.
std::atomic< bool > &microphoneOverrideFlag();
/// Any thread. Sets or clears the override on a plugin's request; the plugin that set it owns it.
void setMicrophoneOverride(palvor_plugin_id_t pluginID, bool active);
/// Any thread. Clears the override when that plugin set it (the plugin is being unloaded).
void clearMicrophoneOverrideOf(palvor_plugin_id_t pluginID);
/// Any thread. Clears the override whoever set it (the connection ended).
void clearMicrophoneOverride();

template < typename Operation > void api_promise_t::fulfil(Operation &&operation) {
	std::lock_guard< std::recursive_mutex > lock(m_lock);
	if (m_cancelled) {
		return;
	}
	palvor_error_t result = PAPI_FAILURE;
	try {
		result = operation();
	} catch (...) {
		// Never across the C boundary: the plugin gets the generic failure.
	}
	setResultLocked(result);
}

template < typename Operation > void PalvorAPI::serve(std::shared_ptr< api_promise_t > promise, Operation operation) {
	if (!m_mainThread) {
		promise->fulfil([] { return palvor_error_t(PAPI_INTERNAL_FAILURE); });
		return;
	}
	if (QThread::currentThread() != m_mainThread) {
		QMetaObject::invokeMethod(
		    this, [this, promise, operation]() { serve(promise, operation); }, Qt::QueuedConnection);
		return;
	}
	promise->fulfil([&] { return operation(*this); });
}

} // namespace API

#endif
