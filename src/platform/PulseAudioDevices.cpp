/*
 * Implements the Windows audio device interfaces over a PulseAudio server, with libpulse loaded at
 * run time: enumerator, device, audio client, session manager and sessions.
 * PulseAudioDevices::enumerator() keeps one shared PulseConnection. It owns the threaded main loop
 * and context, caches the sinks and sources, and turns the server's subscription events into
 * IMMNotificationClient calls. Every object made from an enumerator holds that connection by
 * shared pointer, so the connection outlives each device, client and session. libpulse is called
 * with the main loop lock held; each blocking request goes through waitFor, whose callbacks signal
 * the loop to wake the waiting thread.
 */
#include "platform/PulseAudioDevices.h"

#include "platform/AudioStreamClient.h"

#include <QtCore/QHash>
#include <QtCore/QLibrary>
#include <QtCore/QString>

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

/// The PulseAudio client library, loaded with the first connection instead of with the program:
/// the library and the ones it brings (D-Bus, systemd, the sound-file codecs) then cost nothing at
/// a start before any sound device is opened. Complete when every function was found.
#define DRENOT_PULSE_FUNCTIONS(X)                                                                                      \
	X(pa_channel_map_equal)                                                                                            \
	X(pa_channel_map_init_extend)                                                                                      \
	X(pa_context_connect)                                                                                              \
	X(pa_context_disconnect)                                                                                           \
	X(pa_context_get_server_info)                                                                                      \
	X(pa_context_get_sink_info_by_index)                                                                               \
	X(pa_context_get_sink_info_list)                                                                                   \
	X(pa_context_get_sink_input_info)                                                                                  \
	X(pa_context_get_sink_input_info_list)                                                                             \
	X(pa_context_get_source_info_by_index)                                                                             \
	X(pa_context_get_source_info_list)                                                                                 \
	X(pa_context_get_state)                                                                                            \
	X(pa_context_new_with_proplist)                                                                                    \
	X(pa_context_set_sink_input_volume)                                                                                \
	X(pa_context_set_state_callback)                                                                                   \
	X(pa_context_set_subscribe_callback)                                                                               \
	X(pa_context_subscribe)                                                                                            \
	X(pa_context_unref)                                                                                                \
	X(pa_cvolume_max)                                                                                                  \
	X(pa_cvolume_set)                                                                                                  \
	X(pa_frame_size)                                                                                                   \
	X(pa_operation_get_state)                                                                                          \
	X(pa_operation_unref)                                                                                              \
	X(pa_proplist_free)                                                                                                \
	X(pa_proplist_gets)                                                                                                \
	X(pa_proplist_new)                                                                                                 \
	X(pa_proplist_sets)                                                                                                \
	X(pa_sample_spec_equal)                                                                                            \
	X(pa_sample_spec_valid)                                                                                            \
	X(pa_stream_connect_playback)                                                                                      \
	X(pa_stream_connect_record)                                                                                        \
	X(pa_stream_cork)                                                                                                  \
	X(pa_stream_disconnect)                                                                                            \
	X(pa_stream_drop)                                                                                                  \
	X(pa_stream_get_buffer_attr)                                                                                       \
	X(pa_stream_get_state)                                                                                             \
	X(pa_stream_new)                                                                                                   \
	X(pa_stream_peek)                                                                                                  \
	X(pa_stream_set_read_callback)                                                                                     \
	X(pa_stream_set_state_callback)                                                                                    \
	X(pa_stream_set_write_callback)                                                                                    \
	X(pa_stream_unref)                                                                                                 \
	X(pa_stream_writable_size)                                                                                         \
	X(pa_stream_write)                                                                                                 \
	X(pa_sw_volume_from_linear)                                                                                        \
	X(pa_sw_volume_to_linear)                                                                                          \
	X(pa_threaded_mainloop_free)                                                                                       \
	X(pa_threaded_mainloop_get_api)                                                                                    \
	X(pa_threaded_mainloop_lock)                                                                                       \
	X(pa_threaded_mainloop_new)                                                                                        \
	X(pa_threaded_mainloop_signal)                                                                                     \
	X(pa_threaded_mainloop_start)                                                                                      \
	X(pa_threaded_mainloop_stop)                                                                                       \
	X(pa_threaded_mainloop_unlock)                                                                                     \
	X(pa_threaded_mainloop_wait)                                                                                       \
	X(pa_usec_to_bytes)

// One pointer per listed name, each typed after the libpulse declaration, so calls read like the
// library's own; all stay null when the library does not load.
struct PulseLibrary {
#define DRENOT_PULSE_POINTER(name) decltype(&::name) name = nullptr;
	DRENOT_PULSE_FUNCTIONS(DRENOT_PULSE_POINTER)
#undef DRENOT_PULSE_POINTER
	bool complete = false;
};

// The function-local static is initialised once, thread-safely, on first use; a failed load is not
// retried, so complete stays false for the rest of the process.
const PulseLibrary &pulse() {
	static const PulseLibrary library = [] {
		PulseLibrary functions;
		// Stays loaded for the rest of the process: its threads and callbacks may run at any time.
		QLibrary file(QStringLiteral("pulse"), 0);
		if (!file.load()) {
			qWarning("PulseAudio: %s", qUtf8Printable(file.errorString()));
			return functions;
		}
		bool complete = true;
#define DRENOT_PULSE_RESOLVE(name)                                                                                     \
	functions.name = reinterpret_cast< decltype(&::name) >(file.resolve(#name));                                       \
	complete = complete && functions.name != nullptr;
		// complete ends false if any single name is missing, even though the names that were found
		// keep their pointers.
		DRENOT_PULSE_FUNCTIONS(DRENOT_PULSE_RESOLVE)
#undef DRENOT_PULSE_RESOLVE
		functions.complete = complete;
		if (!complete) {
			qWarning("PulseAudio: %s", qUtf8Printable(file.errorString()));
		}
		return functions;
	}();
	return library;
}

// REFERENCE_TIME counts 100-nanosecond units, so 100000 of them make 10 ms.
constexpr REFERENCE_TIME kTenMilliseconds = 100000;

/// What the layer remembers of a sink or source.
struct EndpointInfo {
	QString name;
	QString description;
	EDataFlow flow = eRender;
	// A sink and a source may share an index, so every lookup pairs index with flow.
	std::uint32_t index = PA_INVALID_INDEX;
	// True for a source that monitors a sink; such endpoints are cached but never listed by
	// EnumAudioEndpoints nor announced to listeners.
	bool monitor = false;
	// For a sink, the name of its monitor source, which loopback capture records from; empty for
	// sources.
	QString monitorSource;
	pa_sample_spec spec{};
	pa_channel_map map{};
};

// Used to tell a format change apart from other changes of a sink or source.
bool sameFormat(const EndpointInfo &a, const EndpointInfo &b) {
	return pulse().pa_sample_spec_equal(&a.spec, &b.spec) && pulse().pa_channel_map_equal(&a.map, &b.map);
}

/// Windows speaker bits of a PulseAudio channel position, 0 when it has none.
DWORD speakerBit(pa_channel_position_t position) {
	switch (position) {
	case PA_CHANNEL_POSITION_FRONT_LEFT:
		return SPEAKER_FRONT_LEFT;
	case PA_CHANNEL_POSITION_FRONT_RIGHT:
		return SPEAKER_FRONT_RIGHT;
	case PA_CHANNEL_POSITION_MONO:
	// A mono channel takes the front-centre bit, as a one-speaker layout.
	case PA_CHANNEL_POSITION_FRONT_CENTER:
		return SPEAKER_FRONT_CENTER;
	case PA_CHANNEL_POSITION_LFE:
		return SPEAKER_LOW_FREQUENCY;
	case PA_CHANNEL_POSITION_REAR_LEFT:
		return SPEAKER_BACK_LEFT;
	case PA_CHANNEL_POSITION_REAR_RIGHT:
		return SPEAKER_BACK_RIGHT;
	case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
		return SPEAKER_FRONT_LEFT_OF_CENTER;
	case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
		return SPEAKER_FRONT_RIGHT_OF_CENTER;
	case PA_CHANNEL_POSITION_REAR_CENTER:
		return SPEAKER_BACK_CENTER;
	case PA_CHANNEL_POSITION_SIDE_LEFT:
		return SPEAKER_SIDE_LEFT;
	case PA_CHANNEL_POSITION_SIDE_RIGHT:
		return SPEAKER_SIDE_RIGHT;
	default:
		return 0;
	}
}

/// The channel mask of a map; channels without a speaker bit take the lowest free bits.
DWORD channelMask(const pa_channel_map &map) {
	// For example a map of mono, mono: the first takes front centre; the second is a duplicate and
	// later gets the lowest free bit, front left, giving two bits for two channels.
	DWORD mask = 0;
	int unmapped = 0;
	for (unsigned i = 0; i < map.channels; ++i) {
		const DWORD bit = speakerBit(map.map[i]);
		if (bit == 0 || (mask & bit)) {
			++unmapped;
		} else {
			mask |= bit;
		}
	}
	// The loop also ends once the bit shifts out at the top, so channels beyond the free bits stay
	// without one.
	for (DWORD bit = 1; unmapped > 0 && bit != 0; bit <<= 1) {
		if (!(mask & bit)) {
			mask |= bit;
			--unmapped;
		}
	}
	return mask;
}

struct Listener;

/// One connection to the server with its main loop thread. Every call into libpulse holds the
/// main loop's lock; blocking calls wait on it (which releases the lock meanwhile).
class PulseConnection : public std::enable_shared_from_this< PulseConnection > {
public:
	// The loop thread stops before the context is disconnected and released, so no callback runs
	// against a context being torn down. Either pointer may be null after a failed connect().
	~PulseConnection() {
		if (m_loop) {
			pulse().pa_threaded_mainloop_stop(m_loop);
		}
		if (m_context) {
			pulse().pa_context_disconnect(m_context);
			pulse().pa_context_unref(m_context);
		}
		if (m_loop) {
			pulse().pa_threaded_mainloop_free(m_loop);
		}
	}

	// Builds the loop and context, connects without spawning a server, and waits for the context
	// to become ready. It then reads the endpoints once and subscribes to sink, source and server
	// events. Any failure returns false and leaves cleanup to the destructor.
	bool connect() {
		m_loop = pulse().pa_threaded_mainloop_new();
		if (!m_loop) {
			return false;
		}
		pa_proplist *props = pulse().pa_proplist_new();
		pulse().pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Drenot");
		pulse().pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "phone");
		m_context = pulse().pa_context_new_with_proplist(pulse().pa_threaded_mainloop_get_api(m_loop), "Drenot", props);
		pulse().pa_proplist_free(props);
		if (!m_context) {
			return false;
		}
		pulse().pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
		// PA_CONTEXT_NOAUTOSPAWN: no server is started when none runs, and the context then ends
		// in a failed state.
		if (pulse().pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
			return false;
		}
		// The lock is taken before the loop thread starts, so the state callback cannot signal
		// before this thread is waiting.
		Lock lock(*this);
		if (pulse().pa_threaded_mainloop_start(m_loop) < 0) {
			return false;
		}
		for (;;) {
			const pa_context_state_t state = pulse().pa_context_get_state(m_context);
			if (state == PA_CONTEXT_READY) {
				break;
			}
			if (!PA_CONTEXT_IS_GOOD(state)) {
				return false;
			}
			// Each state change runs onState, which signals and ends this wait; the loop then
			// reads the state again.
			wait();
		}
		// The cache is filled before the subscription exists, so no event can reach an empty
		// cache.
		refreshEndpointsLocked();
		pulse().pa_context_set_subscribe_callback(m_context, &PulseConnection::onEvent, this);
		waitFor(pulse().pa_context_subscribe(m_context,
		                                     static_cast< pa_subscription_mask_t >(PA_SUBSCRIPTION_MASK_SINK |
		                                                                           PA_SUBSCRIPTION_MASK_SOURCE |
		                                                                           PA_SUBSCRIPTION_MASK_SERVER),
		                                     &PulseConnection::onSuccess, this));
		return true;
	}

	// enumerator() calls this to replace a connection that the server has dropped.
	bool alive() {
		Lock lock(*this);
		return pulse().pa_context_get_state(m_context) == PA_CONTEXT_READY;
	}

	/// Holds the main loop's lock for a scope.
	class Lock {
	public:
		explicit Lock(PulseConnection &c) : m_loop(c.m_loop) { pulse().pa_threaded_mainloop_lock(m_loop); }
		~Lock() { pulse().pa_threaded_mainloop_unlock(m_loop); }
		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;

	private:
		pa_threaded_mainloop *m_loop;
	};

	// Needs the lock held; it releases the lock while sleeping and takes it again before
	// returning.
	void wait() { pulse().pa_threaded_mainloop_wait(m_loop); }
	void signal() { pulse().pa_threaded_mainloop_signal(m_loop, 0); }
	/// Runs an operation to its end; lock held.
	void waitFor(pa_operation *op) {
		// A null operation means the request could not be issued; it returns at once and leaves
		// the caller's result as it was.
		if (!op) {
			return;
		}
		// The state is checked again after each wake, because callbacks signal more than once: a
		// list query signals once per entry and once more at its end.
		while (pulse().pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
			wait();
		}
		pulse().pa_operation_unref(op);
	}

	pa_context *context() { return m_context; }

	/// Every sink and source with the server's defaults, as one query read them.
	struct Endpoints {
		std::vector< EndpointInfo > list;
		QString defaultSink;
		QString defaultSource;

		QString defaultName(EDataFlow flow) const { return flow == eRender ? defaultSink : defaultSource; }
	};

	/// Lock held: reads every sink, source and the defaults again and returns them. Waiting for the
	/// answers releases the lock, so another thread may refresh meanwhile: each refresh collects into
	/// its own list, never into one the other is filling.
	Endpoints refreshEndpointsLocked() {
		// The collection lives on this stack frame, which waitFor keeps alive until all three
		// queries have answered.
		Collection collection{this, {}};
		waitFor(pulse().pa_context_get_sink_info_list(m_context, &PulseConnection::onSinkInfo, &collection));
		waitFor(pulse().pa_context_get_source_info_list(m_context, &PulseConnection::onSourceInfo, &collection));
		waitFor(pulse().pa_context_get_server_info(m_context, &PulseConnection::onServerInfo, &collection));
		// The cache is replaced whole, so it matches this read exactly.
		m_endpoints = collection.endpoints.list;
		m_defaultSink = collection.endpoints.defaultSink;
		m_defaultSource = collection.endpoints.defaultSource;
		return std::move(collection.endpoints);
	}

	// Listeners are raw pointers; the caller keeps each one alive until it is removed.
	void addListener(IMMNotificationClient *client) {
		std::lock_guard< std::mutex > lock(m_listenerMutex);
		m_listeners.push_back(client);
	}
	void removeListener(IMMNotificationClient *client) {
		std::lock_guard< std::mutex > lock(m_listenerMutex);
		// Removes every copy of the pointer, so a client registered twice is removed in one call.
		m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), client), m_listeners.end());
	}

private:
	template < typename Call > void notify(Call call) {
		// The listener mutex is held during each call, so a listener must not register or
		// unregister from inside its callback.
		std::lock_guard< std::mutex > lock(m_listenerMutex);
		for (IMMNotificationClient *client : m_listeners) {
			call(client);
		}
	}

	static EndpointInfo fromSink(const pa_sink_info *info) {
		EndpointInfo e;
		e.name = QString::fromUtf8(info->name);
		// A sink without a description uses its name as the friendly name.
		e.description = QString::fromUtf8(info->description ? info->description : info->name);
		e.flow = eRender;
		e.index = info->index;
		e.monitorSource = QString::fromUtf8(info->monitor_source_name ? info->monitor_source_name : "");
		e.spec = info->sample_spec;
		e.map = info->channel_map;
		return e;
	}
	static EndpointInfo fromSource(const pa_source_info *info) {
		EndpointInfo e;
		e.name = QString::fromUtf8(info->name);
		e.description = QString::fromUtf8(info->description ? info->description : info->name);
		e.flow = eCapture;
		e.index = info->index;
		// monitor_of_sink is PA_INVALID_INDEX for every source except a sink's monitor.
		e.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
		e.spec = info->sample_spec;
		e.map = info->channel_map;
		return e;
	}

	// Only wakes the waiting thread; that thread reads the state itself.
	static void onState(pa_context *, void *self) { static_cast< PulseConnection * >(self)->signal(); }
	static void onSuccess(pa_context *, int, void *self) { static_cast< PulseConnection * >(self)->signal(); }
	/// What one refresh collects; the query callbacks get it as their user data.
	struct Collection {
		PulseConnection *connection;
		Endpoints endpoints;
	};
	static void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *data) {
		auto *collection = static_cast< Collection * >(data);
		// Called once per sink and once more with eol set at the end; every call signals so
		// waitFor checks again.
		if (eol == 0 && info) {
			collection->endpoints.list.push_back(fromSink(info));
		}
		collection->connection->signal();
	}
	static void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *data) {
		auto *collection = static_cast< Collection * >(data);
		if (eol == 0 && info) {
			collection->endpoints.list.push_back(fromSource(info));
		}
		collection->connection->signal();
	}
	static void onServerInfo(pa_context *, const pa_server_info *info, void *data) {
		auto *collection = static_cast< Collection * >(data);
		if (info) {
			collection->endpoints.defaultSink =
			    QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
			collection->endpoints.defaultSource =
			    QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
		}
		collection->connection->signal();
	}

	// Events arrive on the main loop's thread with its lock held; follow-up queries are made
	// asynchronously, their answers turn into the notifications.
	static void onEvent(pa_context *ctx, pa_subscription_event_type_t type, std::uint32_t index, void *self) {
		auto *c = static_cast< PulseConnection * >(self);
		const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
		const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
		// A server event may carry new defaults; onServerChanged compares them with the cached
		// ones.
		if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
			if (auto *op = pulse().pa_context_get_server_info(ctx, &PulseConnection::onServerChanged, self)) {
				pulse().pa_operation_unref(op);
			}
			return;
		}
		// Computed before the facility check but used only for sink and source events.
		const EDataFlow flow = facility == PA_SUBSCRIPTION_EVENT_SINK ? eRender : eCapture;
		if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) {
			return;
		}
		// A removed endpoint can no longer be queried, so it leaves the cache here. Its name is
		// announced only if the endpoint was known and is not a monitor.
		if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
			for (auto it = c->m_endpoints.begin(); it != c->m_endpoints.end(); ++it) {
				if (it->flow == flow && it->index == index) {
					const EndpointInfo gone = *it;
					c->m_endpoints.erase(it);
					if (!gone.monitor) {
						c->notify([&](IMMNotificationClient *l) { l->OnDeviceRemoved(gone.name); });
					}
					break;
				}
			}
			return;
		}
		// New and changed endpoints are queried by index, and the answer goes to endpointSeen. The
		// operation is released at once because nothing waits on it; its callback still runs.
		pa_operation *op =
		    flow == eRender
		        ? pulse().pa_context_get_sink_info_by_index(ctx, index, &PulseConnection::onSinkChanged, self)
		        : pulse().pa_context_get_source_info_by_index(ctx, index, &PulseConnection::onSourceChanged, self);
		if (op) {
			pulse().pa_operation_unref(op);
		}
	}
	// Runs on the loop thread with the lock held. A known flow and index is updated in place and
	// announced only when its sample spec or channel map changed. An unknown one is appended and
	// announced as added.
	void endpointSeen(const EndpointInfo &info) {
		for (EndpointInfo &known : m_endpoints) {
			if (known.flow == info.flow && known.index == info.index) {
				const bool formatChanged = !sameFormat(known, info);
				known = info;
				if (formatChanged && !info.monitor) {
					notify([&](IMMNotificationClient *l) {
						l->OnPropertyValueChanged(info.name, PKEY_AudioEngine_DeviceFormat);
					});
				}
				return;
			}
		}
		m_endpoints.push_back(info);
		if (!info.monitor) {
			notify([&](IMMNotificationClient *l) { l->OnDeviceAdded(info.name); });
		}
	}
	static void onSinkChanged(pa_context *, const pa_sink_info *info, int eol, void *self) {
		if (eol == 0 && info) {
			static_cast< PulseConnection * >(self)->endpointSeen(fromSink(info));
		}
	}
	static void onSourceChanged(pa_context *, const pa_source_info *info, int eol, void *self) {
		if (eol == 0 && info) {
			static_cast< PulseConnection * >(self)->endpointSeen(fromSource(info));
		}
	}
	static void onServerChanged(pa_context *, const pa_server_info *info, void *self) {
		auto *c = static_cast< PulseConnection * >(self);
		if (!info) {
			return;
		}
		// An empty name stands for no default; a change to or from empty is announced like any
		// other.
		const QString sink = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
		const QString source = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
		const bool sinkChanged = sink != c->m_defaultSink;
		const bool sourceChanged = source != c->m_defaultSource;
		c->m_defaultSink = sink;
		c->m_defaultSource = source;
		// The server has one default per direction, so each change is announced once for each of
		// the three roles.
		for (ERole role : {eConsole, eMultimedia, eCommunications}) {
			if (sinkChanged) {
				c->notify([&](IMMNotificationClient *l) { l->OnDefaultDeviceChanged(eRender, role, sink); });
			}
			if (sourceChanged) {
				c->notify([&](IMMNotificationClient *l) { l->OnDefaultDeviceChanged(eCapture, role, source); });
			}
		}
	}

	pa_threaded_mainloop *m_loop = nullptr;
	pa_context *m_context = nullptr;
	/// The last list read, kept up to date by the server's events. Lock held.
	std::vector< EndpointInfo > m_endpoints;
	// The defaults last seen, compared on each server event; guarded by the main loop lock.
	QString m_defaultSink;
	QString m_defaultSource;
	// Guards only the listener list; the cache and defaults rely on the main loop lock.
	std::mutex m_listenerMutex;
	std::vector< IMMNotificationClient * > m_listeners;
};

using ConnectionPtr = std::shared_ptr< PulseConnection >;

/// The pa_stream of one audio client.
class PulseAudioClient final : public AudioStreamClient {
public:
	// The connection stays alive as long as the stream. The endpoint is a copy, so later cache
	// updates do not reach it.
	PulseAudioClient(ConnectionPtr connection, EndpointInfo endpoint)
	    : AudioStreamClient(endpoint.flow), m_connection(std::move(connection)), m_endpoint(std::move(endpoint)) {}
	// Callbacks are cleared before disconnecting, so none reaches this object while it is
	// destroyed.
	~PulseAudioClient() override {
		PulseConnection::Lock lock(*m_connection);
		if (m_stream) {
			pulse().pa_stream_set_state_callback(m_stream, nullptr, nullptr);
			pulse().pa_stream_set_read_callback(m_stream, nullptr, nullptr);
			pulse().pa_stream_set_write_callback(m_stream, nullptr, nullptr);
			pulse().pa_stream_disconnect(m_stream);
			pulse().pa_stream_unref(m_stream);
		}
	}
	// Checks the request and turns the format into a sample spec and a WAVEEX channel map. It then
	// creates a corked stream, connects it for recording or playback, and waits until the stream
	// is ready. The buffer size comes from what the server granted.
	HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME bufferDuration, REFERENCE_TIME,
	                   const WAVEFORMATEX *format) override {
		const HRESULT checked = checkInitialize(mode, flags, format);
		if (FAILED(checked)) {
			return checked;
		}
		pa_sample_spec spec;
		if (!toSpec(format, &spec)) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		pa_channel_map map;
		// PA_CHANNEL_MAP_WAVEEX lays the channels out in WAVEFORMATEXTENSIBLE speaker order.
		if (!pulse().pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX)) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		// For example, two channels of 16-bit PCM make 4-byte frames.
		m_frameBytes = pulse().pa_frame_size(&spec);
		m_rate = spec.rate;
		PulseConnection::Lock lock(*m_connection);
		m_stream = pulse().pa_stream_new(m_connection->context(), capturing() ? "Drenot capture" : "Drenot playback",
		                                 &spec, &map);
		if (!m_stream) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		pulse().pa_stream_set_state_callback(m_stream, &PulseAudioClient::onStreamState, this);
		pulse().pa_stream_set_read_callback(m_stream, &PulseAudioClient::onData, this);
		pulse().pa_stream_set_write_callback(m_stream, &PulseAudioClient::onData, this);
		pa_buffer_attr attr;
		// Filling every byte with 0xff sets each field to (uint32_t)-1, which leaves the server's
		// default in every field not set below.
		std::memset(&attr, 0xff, sizeof(attr));
		// The stream starts corked, so nothing moves until Start().
		const auto streamFlags = static_cast< pa_stream_flags_t >(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
		int result;
		if (capturing()) {
			// Capture asks for 10 ms fragments: at 48 kHz, stereo and 16 bits that is 480 frames,
			// or 1920 bytes.
			attr.fragsize = static_cast< std::uint32_t >(pulse().pa_usec_to_bytes(10000, &spec));
			// With m_loopback set, capture records the endpoint's monitor source instead of its
			// own name.
			const QByteArray device = (m_loopback ? m_endpoint.monitorSource : m_endpoint.name).toUtf8();
			result = pulse().pa_stream_connect_record(m_stream, device.constData(), &attr, streamFlags);
		} else {
			// The target length follows the requested duration, or 30 ms when none is given.
			// Dividing by 10 turns 100-ns units into microseconds, so 200000 becomes 20000 µs.
			const REFERENCE_TIME duration = bufferDuration > 0 ? bufferDuration : 3 * kTenMilliseconds;
			attr.tlength =
			    static_cast< std::uint32_t >(pulse().pa_usec_to_bytes(static_cast< pa_usec_t >(duration / 10), &spec));
			attr.minreq = static_cast< std::uint32_t >(pulse().pa_usec_to_bytes(10000, &spec));
			const QByteArray device = m_endpoint.name.toUtf8();
			result =
			    pulse().pa_stream_connect_playback(m_stream, device.constData(), &attr, streamFlags, nullptr, nullptr);
		}
		if (result < 0) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		for (;;) {
			const pa_stream_state_t state = pulse().pa_stream_get_state(m_stream);
			if (state == PA_STREAM_READY) {
				break;
			}
			if (!PA_STREAM_IS_GOOD(state)) {
				return AUDCLNT_E_DEVICE_INVALIDATED;
			}
			// Waiting releases the lock, so the stream state callback can run and signal.
			m_connection->wait();
		}
		const pa_buffer_attr *got = pulse().pa_stream_get_buffer_attr(m_stream);
		// Falls back to the requested values when the server returns no attributes.
		const std::uint32_t bytes =
		    capturing() ? (got ? got->fragsize : attr.fragsize) : (got ? got->tlength : attr.tlength);
		// At least 10 ms of frames: a granted 1920 bytes at 4-byte frames give 480 frames, and
		// m_rate / 100 at 48 kHz is also 480.
		m_bufferFrames = static_cast< UINT32 >(std::max< std::size_t >(bytes / m_frameBytes, m_rate / 100));
		// The render staging buffer, one buffer length long and zero-filled.
		m_buffer.assign(static_cast< std::size_t >(m_bufferFrames) * m_frameBytes, 0);
		return S_OK;
	}
	HRESULT GetBufferSize(UINT32 *frames) override {
		if (!m_stream) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		*frames = m_bufferFrames;
		return S_OK;
	}
	HRESULT GetStreamLatency(REFERENCE_TIME *latency) override {
		if (!m_stream) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		*latency = static_cast< REFERENCE_TIME >(m_bufferFrames) * 10000000 / std::max< std::uint32_t >(m_rate, 1);
		return S_OK;
	}
	HRESULT GetCurrentPadding(UINT32 *frames) override {
		if (!m_stream) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		PulseConnection::Lock lock(*m_connection);
		if (pulse().pa_stream_get_state(m_stream) != PA_STREAM_READY) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		const std::size_t writable = pulse().pa_stream_writable_size(m_stream);
		// (size_t)-1 is how libpulse reports failure here.
		if (writable == static_cast< std::size_t >(-1)) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		// Padding is what is still queued: with a 480-frame buffer and 320 frames writable it
		// reports 160. Writable space beyond the buffer is clamped, so padding never goes below
		// zero.
		const UINT32 free = static_cast< UINT32 >(std::min< std::size_t >(writable / m_frameBytes, m_bufferFrames));
		*frames = m_bufferFrames - free;
		return S_OK;
	}
	HRESULT IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX *format, WAVEFORMATEX **closest) override {
		if (closest) {
			*closest = nullptr;
		}
		if (!format) {
			return E_POINTER;
		}
		pa_sample_spec spec;
		// Exclusive mode is always refused. Any shared format that toSpec can express is accepted,
		// whatever the device's own format.
		if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE || !toSpec(format, &spec)) {
			return AUDCLNT_E_UNSUPPORTED_FORMAT;
		}
		// The server converts rates and channel layouts itself.
		return S_OK;
	}
	HRESULT GetMixFormat(WAVEFORMATEX **format) override {
		// Reports float at the device's channel count and rate, using one channel and 48000 Hz
		// where the server gave zero.
		const int channels = std::max< int >(1, m_endpoint.spec.channels);
		*format = allocateWaveFormat(true, channels, m_endpoint.spec.rate ? m_endpoint.spec.rate : 48000,
		                             channelMask(m_endpoint.map));
		return *format ? S_OK : E_FAIL;
	}
	HRESULT GetDevicePeriod(REFERENCE_TIME *defaultPeriod, REFERENCE_TIME *minimumPeriod) override {
		// A 10 ms default and a 3 ms minimum, both in 100-ns units.
		if (defaultPeriod) {
			*defaultPeriod = kTenMilliseconds;
		}
		if (minimumPeriod) {
			*minimumPeriod = 30000;
		}
		return S_OK;
	}
	// Start and Stop only uncork or cork the stream; data already queued is kept.
	HRESULT Start() override { return cork(false); }
	HRESULT Stop() override { return cork(true); }
	HRESULT SetEventHandle(AudioEvent *event) override {
		// Atomic because the loop thread reads it in the data and state callbacks.
		m_event.store(event);
		return S_OK;
	}

	// Capture client: one peeked fragment at a time.
	HRESULT GetNextPacketSize(UINT32 *frames) override {
		PulseConnection::Lock lock(*m_connection);
		// A fragment already peeked is reused until it is released, so this and GetBuffer report
		// the same packet.
		const HRESULT hr = peekLocked();
		*frames = FAILED(hr) ? 0 : static_cast< UINT32 >(m_peekBytes / m_frameBytes);
		return hr;
	}
	HRESULT GetBuffer(BYTE **data, UINT32 *frames, DWORD *flags, UINT64 *, UINT64 *) override {
		PulseConnection::Lock lock(*m_connection);
		const HRESULT hr = peekLocked();
		if (FAILED(hr)) {
			return hr;
		}
		if (m_peekBytes == 0) {
			*data = nullptr;
			*frames = 0;
			return AUDCLNT_S_BUFFER_EMPTY;
		}
		*data = static_cast< BYTE * >(const_cast< void * >(m_peekData));
		*frames = static_cast< UINT32 >(m_peekBytes / m_frameBytes);
		if (flags) {
			*flags = 0;
		}
		return S_OK;
	}
	HRESULT ReleaseBuffer(UINT32 frames) override {
		PulseConnection::Lock lock(*m_connection);
		// Releasing zero frames with nothing peeked does nothing. Otherwise the whole peeked
		// fragment must be released at once, and a partial release is refused.
		if (m_peekBytes == 0 && frames == 0) {
			return S_OK;
		}
		if (!m_peeked || frames * m_frameBytes != m_peekBytes) {
			return AUDCLNT_E_OUT_OF_ORDER;
		}
		pulse().pa_stream_drop(m_stream);
		m_peeked = false;
		m_peekBytes = 0;
		m_peekData = nullptr;
		return S_OK;
	}

	// Render client: the data goes through a buffer of the client's own, written on release.
	HRESULT GetBuffer(UINT32 frames, BYTE **data) override {
		// Every call hands out the same buffer from its start, so each GetBuffer must be followed
		// by its ReleaseBuffer before the next one.
		if (frames > m_bufferFrames) {
			return AUDCLNT_E_BUFFER_TOO_LARGE;
		}
		*data = m_buffer.data();
		return S_OK;
	}
	HRESULT ReleaseBuffer(UINT32 frames, DWORD flags) override {
		if (frames > m_bufferFrames) {
			return E_INVALIDARG;
		}
		const std::size_t bytes = frames * m_frameBytes;
		// The silent flag zeroes the released region before it is written: 480 frames of 4 bytes
		// clear 1920 bytes.
		if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
			std::memset(m_buffer.data(), 0, bytes);
		}
		if (bytes == 0) {
			return S_OK;
		}
		PulseConnection::Lock lock(*m_connection);
		// With no free callback libpulse copies the data, so m_buffer can be refilled at once.
		if (pulse().pa_stream_write(m_stream, m_buffer.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		return S_OK;
	}

private:
	bool initialized() const override { return m_stream != nullptr; }

	// Only 32-bit float and 16-bit PCM are accepted, both little-endian. An extensible format is
	// judged by its SubFormat, and any other SubFormat becomes tag 0 and fails.
	static bool toSpec(const WAVEFORMATEX *format, pa_sample_spec *spec) {
		std::uint16_t tag = format->wFormatTag;
		if (tag == WAVE_FORMAT_EXTENSIBLE) {
			const auto *ext = reinterpret_cast< const WAVEFORMATEXTENSIBLE * >(format);
			tag = ext->SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT
			          ? WAVE_FORMAT_IEEE_FLOAT
			          : (ext->SubFormat == KSDATAFORMAT_SUBTYPE_PCM ? WAVE_FORMAT_PCM : 0);
		}
		if (tag == WAVE_FORMAT_IEEE_FLOAT && format->wBitsPerSample == 32) {
			spec->format = PA_SAMPLE_FLOAT32LE;
		} else if (tag == WAVE_FORMAT_PCM && format->wBitsPerSample == 16) {
			spec->format = PA_SAMPLE_S16LE;
		} else {
			return false;
		}
		spec->rate = format->nSamplesPerSec;
		// The count is clamped into uint8_t, but the range check uses the original count, so 300
		// channels cannot wrap to 44 and pass.
		spec->channels = static_cast< std::uint8_t >(std::min< int >(format->nChannels, 255));
		return format->nChannels >= 1 && format->nChannels <= PA_CHANNELS_MAX && pulse().pa_sample_spec_valid(spec);
	}

	// Lock held. Peeks one fragment unless one is already held; holes are dropped and skipped. An
	// empty read buffer returns S_OK with nothing held.
	HRESULT peekLocked() {
		if (!m_stream) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		if (pulse().pa_stream_get_state(m_stream) != PA_STREAM_READY) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		while (!m_peeked) {
			const void *data = nullptr;
			std::size_t bytes = 0;
			if (pulse().pa_stream_peek(m_stream, &data, &bytes) < 0) {
				return AUDCLNT_E_DEVICE_INVALIDATED;
			}
			if (bytes == 0) {
				return S_OK;
			}
			if (!data) {
				// A hole in the recording: nothing to deliver.
				pulse().pa_stream_drop(m_stream);
				continue;
			}
			m_peeked = true;
			m_peekData = data;
			// A trailing partial frame is not reported: 1922 bytes at 4-byte frames give 1920.
			m_peekBytes = bytes - bytes % m_frameBytes;
		}
		return S_OK;
	}

	HRESULT cork(bool corked) {
		if (!m_stream) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		PulseConnection::Lock lock(*m_connection);
		m_connection->waitFor(
		    pulse().pa_stream_cork(m_stream, corked ? 1 : 0, &PulseAudioClient::onCorked, m_connection.get()));
		// A stream that failed meanwhile reports invalidated even if the cork request completed.
		return pulse().pa_stream_get_state(m_stream) == PA_STREAM_READY ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
	}

	static void onStreamState(pa_stream *stream, void *self) {
		auto *client = static_cast< PulseAudioClient * >(self);
		client->m_connection->signal();
		// A failed stream wakes its audio thread, which then sees the failure at once.
		if (!PA_STREAM_IS_GOOD(pulse().pa_stream_get_state(stream))) {
			if (AudioEvent *event = client->m_event.load()) {
				event->Set();
			}
		}
	}
	static void onCorked(pa_stream *, int, void *connection) { static_cast< PulseConnection * >(connection)->signal(); }
	// Registered for both reading and writing, so readable data or writable space both wake the
	// client's event.
	static void onData(pa_stream *, std::size_t, void *self) {
		if (AudioEvent *event = static_cast< PulseAudioClient * >(self)->m_event.load()) {
			event->Set();
		}
	}

	ConnectionPtr m_connection;
	EndpointInfo m_endpoint;
	pa_stream *m_stream = nullptr;
	std::size_t m_frameBytes = 4;
	std::uint32_t m_rate = 48000;
	UINT32 m_bufferFrames = 0;
	std::vector< BYTE > m_buffer;
	std::atomic< AudioEvent * > m_event{nullptr};
	bool m_peeked = false;
	const void *m_peekData = nullptr;
	std::size_t m_peekBytes = 0;
};

/// One sink input (another client's playback stream) as a session.
class PulseSession final : public IAudioSessionControl2, public ISimpleAudioVolume {
public:
	// What a session knows of its sink input; the own session fills only pid.
	struct Facts {
		std::uint32_t index = PA_INVALID_INDEX;
		DWORD pid = 0;
		GUID grouping{};
		bool corked = false;
		bool muted = false;
		pa_cvolume volume{};
	};
	PulseSession(ConnectionPtr connection, Facts facts, bool own)
	    : m_connection(std::move(connection)), m_facts(facts), m_own(own) {}
	// Set by the creator right after make_shared, so GetSimpleAudioVolume can share ownership of
	// the session.
	std::weak_ptr< PulseSession > m_self;

	HRESULT GetState(AudioSessionState *state) override {
		// The own session always reads as active and has no sink input to query.
		if (m_own) {
			*state = AudioSessionStateActive;
			return S_OK;
		}
		// A sink input that can no longer be found reads as expired, not as an error.
		if (!refresh()) {
			*state = AudioSessionStateExpired;
			return S_OK;
		}
		*state = m_facts.corked ? AudioSessionStateInactive : AudioSessionStateActive;
		return S_OK;
	}
	HRESULT GetProcessId(DWORD *pid) override {
		*pid = m_facts.pid;
		// A pid of 0 means the stream did not report one.
		return m_facts.pid != 0 ? S_OK : E_FAIL;
	}
	HRESULT GetGroupingParam(GUID *grouping) override {
		*grouping = m_facts.grouping;
		return S_OK;
	}
	HRESULT SetDuckingPreference(bool) override {
		// The server ducks nothing on its own behalf for this client.
		return S_OK;
	}
	HRESULT GetSimpleAudioVolume(std::shared_ptr< ISimpleAudioVolume > *volume) override {
		if (m_own) {
			return E_NOINTERFACE;
		}
		*volume = std::shared_ptr< ISimpleAudioVolume >(m_self.lock(), static_cast< ISimpleAudioVolume * >(this));
		return S_OK;
	}
	HRESULT SetMasterVolume(float level) override {
		// Written this way so that NaN fails too, since every comparison with NaN is false.
		if (!(level >= 0.0f && level <= 1.0f)) {
			return E_INVALIDARG;
		}
		pa_cvolume volume;
		// Every channel gets the same level; the channel count is that of the volume last read,
		// and at least 1.
		pulse().pa_cvolume_set(&volume, std::max< unsigned >(1, m_facts.volume.channels),
		                       pulse().pa_sw_volume_from_linear(level));
		PulseConnection::Lock lock(*m_connection);
		// Reset first, so a request that could not be issued reads as failure.
		m_ok = false;
		m_connection->waitFor(pulse().pa_context_set_sink_input_volume(m_connection->context(), m_facts.index, &volume,
		                                                               &PulseSession::onSuccess, this));
		return m_ok ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
	}
	HRESULT GetMasterVolume(float *level) override {
		if (!refresh()) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		*level = static_cast< float >(pulse().pa_sw_volume_to_linear(pulse().pa_cvolume_max(&m_facts.volume)));
		return S_OK;
	}
	HRESULT GetMute(bool *muted) override {
		if (!refresh()) {
			return AUDCLNT_E_DEVICE_INVALIDATED;
		}
		*muted = m_facts.muted;
		return S_OK;
	}

	static Facts factsOf(const pa_sink_input_info *info) {
		Facts f;
		f.index = info->index;
		f.corked = info->corked != 0;
		f.muted = info->mute != 0;
		f.volume = info->volume;
		const char *pid = pulse().pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
		f.pid = pid ? static_cast< DWORD >(QByteArray(pid).toUInt()) : 0;
		// Streams of one program (same process and binary) form one group.
		const char *binary = pulse().pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
		const uint h = qHash(QByteArray(binary ? binary : ""));
		// Data1 holds the pid or, without one, the sink input index, and Data2 tells which of the
		// two it holds. Data4 holds the hash of the binary name, so streams of one process and
		// binary compare equal.
		f.grouping.Data1 = f.pid ? f.pid : info->index;
		f.grouping.Data2 = static_cast< std::uint16_t >(f.pid ? 0 : 1);
		std::memcpy(f.grouping.Data4, &h, sizeof(h));
		return f;
	}

private:
	// Reads corked, mute and volume again by index; false when the sink input is gone.
	bool refresh() {
		PulseConnection::Lock lock(*m_connection);
		m_found = false;
		m_connection->waitFor(pulse().pa_context_get_sink_input_info(m_connection->context(), m_facts.index,
		                                                             &PulseSession::onInfo, this));
		return m_found;
	}
	static void onInfo(pa_context *, const pa_sink_input_info *info, int eol, void *self) {
		auto *s = static_cast< PulseSession * >(self);
		if (eol == 0 && info) {
			s->m_facts.corked = info->corked != 0;
			s->m_facts.muted = info->mute != 0;
			s->m_facts.volume = info->volume;
			s->m_found = true;
		}
		s->m_connection->signal();
	}
	static void onSuccess(pa_context *, int ok, void *self) {
		auto *s = static_cast< PulseSession * >(self);
		s->m_ok = ok != 0;
		s->m_connection->signal();
	}

	ConnectionPtr m_connection;
	Facts m_facts;
	bool m_own;
	bool m_found = false;
	bool m_ok = false;
};

class PulseSessionManager final : public IAudioSessionManager2 {
public:
	PulseSessionManager(ConnectionPtr connection, std::uint32_t sink)
	    : m_connection(std::move(connection)), m_sink(sink) {}
	// Lists the sink inputs that play to this manager's sink; m_facts is refilled on each call.
	HRESULT GetSessionEnumerator(std::vector< std::shared_ptr< IAudioSessionControl2 > > *sessions) override {
		sessions->clear();
		m_facts.clear();
		{
			PulseConnection::Lock lock(*m_connection);
			m_connection->waitFor(pulse().pa_context_get_sink_input_info_list(m_connection->context(),
			                                                                  &PulseSessionManager::onInfo, this));
		}
		// Sessions are built after the lock is released, each with its own copy of the facts.
		for (const PulseSession::Facts &facts : m_facts) {
			auto session = std::make_shared< PulseSession >(m_connection, facts, false);
			session->m_self = session;
			sessions->push_back(session);
		}
		return S_OK;
	}
	// The own process's session carries only its pid. It reports itself active and offers no
	// volume control.
	HRESULT GetAudioSessionControl(std::shared_ptr< IAudioSessionControl2 > *control) override {
		PulseSession::Facts own;
		own.pid = static_cast< DWORD >(::getpid());
		auto session = std::make_shared< PulseSession >(m_connection, own, true);
		session->m_self = session;
		*control = session;
		return S_OK;
	}

private:
	static void onInfo(pa_context *, const pa_sink_input_info *info, int eol, void *self) {
		auto *m = static_cast< PulseSessionManager * >(self);
		// Sink inputs that play to other sinks are skipped by comparing sink indices.
		if (eol == 0 && info && info->sink == m->m_sink) {
			m->m_facts.push_back(PulseSession::factsOf(info));
		}
		m->m_connection->signal();
	}
	ConnectionPtr m_connection;
	std::uint32_t m_sink;
	std::vector< PulseSession::Facts > m_facts;
};

class PulseDevice final : public IMMDevice, public IPropertyStore {
public:
	PulseDevice(ConnectionPtr connection, EndpointInfo endpoint)
	    : m_connection(std::move(connection)), m_endpoint(std::move(endpoint)) {}
	std::weak_ptr< PulseDevice > m_self;
	// The id is the server's sink or source name, which GetDevice accepts back.
	HRESULT GetId(QString *id) override {
		*id = m_endpoint.name;
		return S_OK;
	}
	HRESULT OpenPropertyStore(std::shared_ptr< IPropertyStore > *store) override {
		*store = std::shared_ptr< IPropertyStore >(m_self.lock(), static_cast< IPropertyStore * >(this));
		return S_OK;
	}
	HRESULT GetValue(const PROPERTYKEY &key, QVariant *value) override {
		*value = key == PKEY_Device_FriendlyName ? QVariant(m_endpoint.description) : QVariant();
		return S_OK;
	}
	HRESULT ActivateAudioClient(std::shared_ptr< IAudioClient > *client) override {
		auto made = std::make_shared< PulseAudioClient >(m_connection, m_endpoint);
		made->m_self = made;
		*client = made;
		return S_OK;
	}
	HRESULT ActivateSessionManager(std::shared_ptr< IAudioSessionManager2 > *manager) override {
		// Sessions exist only for sinks, as other programs' playback streams.
		if (m_endpoint.flow != eRender) {
			return E_NOINTERFACE;
		}
		*manager = std::make_shared< PulseSessionManager >(m_connection, m_endpoint.index);
		return S_OK;
	}

private:
	ConnectionPtr m_connection;
	EndpointInfo m_endpoint;
};

class PulseEnumerator final : public IMMDeviceEnumerator {
public:
	explicit PulseEnumerator(ConnectionPtr connection) : m_connection(std::move(connection)) {}
	HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
	                           std::vector< std::shared_ptr< IMMDevice > > *devices) override {
		devices->clear();
		// Every endpoint here counts as active, so a mask without DEVICE_STATE_ACTIVE yields an
		// empty list.
		if (!(stateMask & DEVICE_STATE_ACTIVE)) {
			return S_OK;
		}
		PulseConnection::Lock lock(*m_connection);
		// Each call reads the server again instead of using the cache; monitors are left out.
		for (const EndpointInfo &e : m_connection->refreshEndpointsLocked().list) {
			if (!e.monitor && (flow == eAll || e.flow == flow)) {
				devices->push_back(make(e));
			}
		}
		return S_OK;
	}
	// The role is ignored because the server keeps one default per direction.
	HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole, std::shared_ptr< IMMDevice > *device) override {
		device->reset();
		if (flow != eRender && flow != eCapture) {
			return E_INVALIDARG;
		}
		PulseConnection::Lock lock(*m_connection);
		// The defaults and the list come from the same read, so they agree with each other.
		const PulseConnection::Endpoints endpoints = m_connection->refreshEndpointsLocked();
		const QString name = endpoints.defaultName(flow);
		for (const EndpointInfo &e : endpoints.list) {
			if (e.flow == flow && e.name == name) {
				*device = make(e);
				return S_OK;
			}
		}
		// Also returned when the server has no default or names one that is not listed.
		return E_NOTFOUND;
	}
	HRESULT GetDevice(const QString &id, std::shared_ptr< IMMDevice > *device) override {
		device->reset();
		PulseConnection::Lock lock(*m_connection);
		for (const EndpointInfo &e : m_connection->refreshEndpointsLocked().list) {
			// Monitor sources open by name too: a server may name one as its default source.
			if (e.name == id) {
				*device = make(e);
				return S_OK;
			}
		}
		return E_NOTFOUND;
	}
	HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient *client) override {
		if (!client) {
			return E_POINTER;
		}
		m_connection->addListener(client);
		return S_OK;
	}
	HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient *client) override {
		m_connection->removeListener(client);
		return S_OK;
	}

private:
	// Sets m_self so the device can hand out its property store with shared ownership.
	std::shared_ptr< IMMDevice > make(const EndpointInfo &e) {
		auto device = std::make_shared< PulseDevice >(m_connection, e);
		device->m_self = device;
		return device;
	}
	ConnectionPtr m_connection;
};

} // namespace

std::shared_ptr< IMMDeviceEnumerator > PulseAudioDevices::enumerator() {
	// One connection serves every enumerator while the server keeps it; a lost one is replaced.
	static std::mutex mutex;
	static ConnectionPtr shared;
	std::lock_guard< std::mutex > lock(mutex);
	// No connection is tried without a complete library, so every call returns null.
	if (!pulse().complete) {
		return nullptr;
	}
	// A connection whose context is no longer ready is replaced. Objects still holding the old one
	// keep it until they are released.
	if (!shared || !shared->alive()) {
		auto connection = std::make_shared< PulseConnection >();
		if (!connection->connect()) {
			return nullptr;
		}
		shared = connection;
	}
	return std::make_shared< PulseEnumerator >(shared);
}
