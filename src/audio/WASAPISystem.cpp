/*
 * Holds the backend's shared endpoint functions and registration. A mutex-guarded, process-wide
 * hook store lets any thread post a message or wire the notification client's reset signal. Around
 * it sit device enumeration and opening, and validation of the mix format the capture and playback
 * threads use. The registrars create WASAPIInput and WASAPIOutput from the global published
 * settings and notification client, and map device choices to wasapi_input and wasapi_output.
 * WASAPIInit builds them in initialize and drops them in destroy, and setEngineHooks must run
 * before connectResetHandler for the reset to be wired.
 */
#include "audio/WASAPISystem.h"

#include "audio/WASAPIInput.h"
#include "audio/WASAPINotificationClient.h"
#include "audio/WASAPIOutput.h"
#include "settings/GlobalState.h"
#include "settings/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <mutex>

namespace {

// Reinterprets the HRESULT's bits as an unsigned value so %08lx prints failure codes as eight hex
// digits.
unsigned long hex(HRESULT hr) {
	return static_cast< unsigned long >(static_cast< std::uint32_t >(hr));
}

struct HookStore {
	std::mutex mutex;
	// QPointer turns null when the context object is destroyed. After that postMessage falls back
	// to logging and connectResetHandler does nothing.
	QPointer< QObject > context;
	AudioEngineHooks hooks;
};

HookStore &hookStore() {
	// A function-local static is initialised once, thread-safely, on first use.
	static HookStore store;
	return store;
}

} // namespace

void WASAPISystem::setEngineHooks(AudioEngineHooks hooks) {
	HookStore &store = hookStore();
	std::lock_guard< std::mutex > lock(store.mutex);
	// The context is read before hooks is moved from.
	store.context = hooks.context;
	store.hooks = std::move(hooks);
}

void WASAPISystem::postMessage(const QString &text) {
	HookStore &store = hookStore();
	std::lock_guard< std::mutex > lock(store.mutex);
	if (!store.context || !store.hooks.showMessage) {
		qWarning("WASAPI: %s", qUtf8Printable(text));
		return;
	}
	// The function and text are copied into the queued lambda. It therefore runs on the context's
	// thread after the lock is released, unaffected by later setEngineHooks calls.
	auto show = store.hooks.showMessage;
	QMetaObject::invokeMethod(
	    store.context, [show, text] { show(text); }, Qt::QueuedConnection);
}

void WASAPISystem::connectResetHandler(WASAPINotificationClient *client) {
	HookStore &store = hookStore();
	std::lock_guard< std::mutex > lock(store.mutex);
	// A client connected before hooks are registered gets no reset connection, and none is added
	// later.
	if (!store.context || !store.hooks.resetAudio) {
		return;
	}
	QObject::connect(client, &WASAPINotificationClient::doResetAudio, store.context, store.hooks.resetAudio,
	                 Qt::QueuedConnection);
}

QHash< QString, QString > WASAPISystem::deviceList(EDataFlow flow) {
	QHash< QString, QString > devices;
	std::shared_ptr< IMMDeviceEnumerator > enumerator;
	HRESULT hr = createDeviceEnumerator(&enumerator);
	if (FAILED(hr) || !enumerator) {
		qWarning("WASAPI: Failed to instantiate enumerator: hr=0x%08lx", hex(hr));
		return devices;
	}
	std::vector< std::shared_ptr< IMMDevice > > collection;
	hr = enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, &collection);
	if (FAILED(hr)) {
		qWarning("WASAPI: Failed to enumerate: hr=0x%08lx", hex(hr));
		return devices;
	}
	// The empty identifier stands for the default device. It is added only after enumeration
	// succeeds, so a failure returns an empty hash.
	devices.insert(QString(), QCoreApplication::translate("WASAPISystem", "Default Device"));
	for (const auto &device : collection) {
		std::shared_ptr< IPropertyStore > store;
		QString id;
		QVariant name;
		// A device whose property store, id or friendly name cannot be read is left out.
		if (SUCCEEDED(device->OpenPropertyStore(&store)) && SUCCEEDED(device->GetId(&id)) &&
		    SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &name))) {
			devices.insert(id, name.toString());
		}
	}
	return devices;
}

QList< AudioDeviceChoice > WASAPISystem::deviceChoices(EDataFlow flow) {
	const QHash< QString, QString > devices = deviceList(flow);
	QStringList ids = devices.keys();
	// Sorting identifiers puts the empty default-device key first.
	std::sort(ids.begin(), ids.end());
	QList< AudioDeviceChoice > choices;
	for (const QString &id : ids) {
		choices.append(AudioDeviceChoice{devices.value(id), QVariant(id)});
	}
	return choices;
}

ERole WASAPISystem::roleFromSettings(const Settings &settings) {
	// E.g. " Console " and "MULTIMEDIA" match. Anything else, including an empty string, selects
	// communications.
	const QString role = settings.wasapi_role.toLower().trimmed();
	if (role == QLatin1String("console")) {
		return eConsole;
	}
	if (role == QLatin1String("multimedia")) {
		return eMultimedia;
	}
	return eCommunications;
}

std::shared_ptr< IMMDevice > WASAPISystem::openDevice(const QString &setting, EDataFlow flow, ERole role,
                                                      WASAPINotificationClient &notifications) {
	std::shared_ptr< IMMDeviceEnumerator > enumerator;
	HRESULT hr = createDeviceEnumerator(&enumerator);
	if (FAILED(hr) || !enumerator) {
		qWarning("WASAPI: Failed to instantiate enumerator: hr=0x%08lx", hex(hr));
		return nullptr;
	}
	std::shared_ptr< IMMDevice > device;
	// An empty setting goes straight to the default endpoint. A named device that fails to open
	// logs and falls through to the default.
	if (!setting.isEmpty()) {
		hr = enumerator->GetDevice(setting, &device);
		if (FAILED(hr) || !device) {
			qWarning("WASAPI: Failed to open selected device %s %ls (df=%d, e=%d, hr=0x%08lx), falling back to default",
			         qPrintable(setting), qUtf16Printable(setting), flow, role, hex(hr));
		} else {
			notifications.addDeviceInUse(setting);
			return device;
		}
	}
	hr = enumerator->GetDefaultAudioEndpoint(flow, role, &device);
	if (FAILED(hr) || !device) {
		qWarning("WASAPI: Failed to open device: df=%d, e=%d, hr=0x%08lx", flow, role, hex(hr));
		return nullptr;
	}
	QString id;
	// The default endpoint is reopened by its identifier, and that identifier is what gets
	// recorded as the default in use.
	hr = device->GetId(&id);
	if (FAILED(hr)) {
		qWarning("WASAPI: Failed to query device: df=%d, e=%d, hr=0x%08lx", flow, role, hex(hr));
		return nullptr;
	}
	device.reset();
	hr = enumerator->GetDevice(id, &device);
	if (FAILED(hr) || !device) {
		qWarning("WASAPI: Failed to reopen default device: df=%d, e=%d, hr=0x%08lx", flow, role, hex(hr));
		return nullptr;
	}
	notifications.addDefaultDeviceInUse(id);
	return device;
}

bool WASAPISystem::checkMixFormat(const char *clientName, const char *streamName, IAudioClient *client,
                                  WAVEFORMATEX **format, WAVEFORMATEXTENSIBLE **extensible, int *sampleFormat) {
	*format = nullptr;
	*extensible = nullptr;
	// Both outputs start null, so a failed read leaves nothing to free. After a successful read,
	// every false return still leaves *format allocated for the caller.
	const HRESULT hr = client->GetMixFormat(format);
	if (FAILED(hr) || !*format) {
		qWarning("%s: %s GetMixFormat failed: hr=0x%08lx", clientName, streamName, hex(hr));
		return false;
	}
	WAVEFORMATEX *pwfx = *format;
	if (pwfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
		*extensible = reinterpret_cast< WAVEFORMATEXTENSIBLE * >(pwfx);
		if ((*extensible)->SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
			*sampleFormat = 1;
		} else if ((*extensible)->SubFormat == KSDATAFORMAT_SUBTYPE_PCM) {
			*sampleFormat = 0;
		} else {
			qWarning() << clientName << ":" << streamName
			           << "Subformat is not IEEE Float or PCM but:" << guidToString((*extensible)->SubFormat);
			return false;
		}
	} else if (pwfx->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
		*sampleFormat = 1;
	} else if (pwfx->wFormatTag == WAVE_FORMAT_PCM) {
		*sampleFormat = 0;
	} else {
		qWarning() << clientName << ":" << streamName << "format tag is not IEEE Float or PCM but:" << pwfx->wFormatTag;
		return false;
	}
	// Float must be 32-bit and PCM 16-bit; e.g. 24-bit PCM is rejected here.
	if (*sampleFormat == 1 && pwfx->wBitsPerSample != 32) {
		qWarning() << clientName << ":" << streamName
		           << "unexpected number of bits per sample for IEEE Float:" << pwfx->wBitsPerSample;
		return false;
	}
	if (*sampleFormat == 0 && pwfx->wBitsPerSample != 16) {
		qWarning() << clientName << ":" << streamName
		           << "unexpected number of bits per sample for PCM:" << pwfx->wBitsPerSample;
		return false;
	}
	return true;
}

std::atomic< bool > &WASAPISystem::microphoneAccessDenied() {
	// A static local, so every caller shares one flag that starts false.
	static std::atomic< bool > denied{false};
	return denied;
}

WASAPIInputRegistrar::WASAPIInputRegistrar() : AudioInputRegistrar(QStringLiteral("WASAPI"), 10) {
	echoOptions = {EchoCancelMode::SpeexMixedChannel, EchoCancelMode::SpeexMultichannel};
}

AudioInput *WASAPIInputRegistrar::create() {
	return new WASAPIInput(g_globalState->publishedSettings, WASAPINotificationClient::get());
}

QVariant WASAPIInputRegistrar::currentDevice() {
	return QVariant(g_globalState->settings.wasapi_input);
}

QList< AudioDeviceChoice > WASAPIInputRegistrar::deviceChoices() {
	return WASAPISystem::deviceChoices(eCapture);
}

void WASAPIInputRegistrar::storeDeviceChoice(const QVariant &choice, Settings &settings) {
	settings.wasapi_input = choice.toString();
}

bool WASAPIInputRegistrar::supportsEchoCancel(EchoCancelMode mode, const QString &outputSystem) const {
	// Echo cancellation is offered only for the two Speex modes, and only when output also runs
	// through this backend (outputSystem equals this registrar's name).
	return (mode == EchoCancelMode::SpeexMixedChannel || mode == EchoCancelMode::SpeexMultichannel) &&
	       outputSystem == name;
}

bool WASAPIInputRegistrar::microphoneAccessDenied() {
	return WASAPISystem::microphoneAccessDenied().load();
}

WASAPIOutputRegistrar::WASAPIOutputRegistrar() : AudioOutputRegistrar(QStringLiteral("WASAPI"), 10) {}

AudioOutput *WASAPIOutputRegistrar::create() {
	return new WASAPIOutput(g_globalState->publishedSettings, g_globalState->attenuateOthers,
	                        WASAPINotificationClient::get());
}

QVariant WASAPIOutputRegistrar::currentDevice() {
	return QVariant(g_globalState->settings.wasapi_output);
}

QList< AudioDeviceChoice > WASAPIOutputRegistrar::deviceChoices() {
	return WASAPISystem::deviceChoices(eRender);
}

void WASAPIOutputRegistrar::storeDeviceChoice(const QVariant &choice, Settings &settings) {
	settings.wasapi_output = choice.toString();
}

void WASAPIInit::initialize() {
	// The version test and the scheduler library check always pass on the systems built for:
	// the scheduler stand-in is part of the program.
	m_input = std::make_unique< WASAPIInputRegistrar >();
	// The registrars exist only between initialize and destroy.
	m_output = std::make_unique< WASAPIOutputRegistrar >();
}

void WASAPIInit::destroy() {
	m_input.reset();
	m_output.reset();
}

void registerWasapiBackend() {
	// The static is constructed on the first call only; later calls create nothing.
	static WASAPIInit init;
	Q_UNUSED(init);
}
