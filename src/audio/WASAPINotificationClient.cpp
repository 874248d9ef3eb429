/*
 * Records which audio endpoints the engine opened since the last restart and turns notifications
 * about them into a doResetAudio signal. get() builds one process-wide instance that is never
 * deleted, so its callback registration lasts for the whole process. The engine adds devices
 * through the add methods while callbacks arrive on a device-layer thread; both lists are read and
 * written only under listsMutex. A reset clears both lists, so only devices opened after it can
 * trigger the next one.
 */
#include "audio/WASAPINotificationClient.h"

#include "audio/WASAPISystem.h"

#include <QtCore/QDebug>

const GUID WASAPINotificationClient::IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID WASAPINotificationClient::IID_IMMNotificationClient = {
    0x7991eec9, 0x7e89, 0x4d85, {0x83, 0x90, 0x6c, 0x70, 0x3c, 0xec, 0x60, 0xc0}};

// The function-local static is initialised once, even under concurrent first calls.
WASAPINotificationClient &WASAPINotificationClient::get() {
	static WASAPINotificationClient *instance = [] {
		std::shared_ptr< IMMDeviceEnumerator > enumerator;
		createDeviceEnumerator(&enumerator);
		auto *client = new WASAPINotificationClient(enumerator);
		WASAPISystem::connectResetHandler(client);
		return client;
	}();
	return *instance;
}

WASAPINotificationClient::WASAPINotificationClient(std::shared_ptr< IMMDeviceEnumerator > enumerator)
    : m_enumerator(std::move(enumerator)) {
	// On failure the enumerator is dropped, so the destructor does not unregister a callback that
	// was never registered.
	if (!m_enumerator || FAILED(m_enumerator->RegisterEndpointNotificationCallback(this))) {
		m_enumerator.reset();
		qWarning("WASAPINotificationClient: Failed to create enumerator, will not receive notifications");
	}
}

WASAPINotificationClient::~WASAPINotificationClient() {
	if (m_enumerator) {
		m_enumerator->UnregisterEndpointNotificationCallback(this);
	}
}

void WASAPINotificationClient::addDeviceInUse(const QString &id) {
	std::lock_guard< std::mutex > lock(listsMutex);
	if (!m_devicesInUse.contains(id)) {
		m_devicesInUse.append(id);
	}
}

void WASAPINotificationClient::addDefaultDeviceInUse(const QString &id) {
	std::lock_guard< std::mutex > lock(listsMutex);
	// Default devices also enter the general list, so property and arrival changes reset for them
	// too; both lists are cleared together, so the default list stays a subset of the general one.
	if (!m_defaultDevicesInUse.contains(id)) {
		m_defaultDevicesInUse.append(id);
		if (!m_devicesInUse.contains(id)) {
			m_devicesInUse.append(id);
		}
	}
}

QStringList WASAPINotificationClient::devicesInUse() const {
	std::lock_guard< std::mutex > lock(listsMutex);
	// Returns a copy taken under the lock: a snapshot that later notifications do not change.
	return m_devicesInUse;
}

QStringList WASAPINotificationClient::defaultDevicesInUse() const {
	std::lock_guard< std::mutex > lock(listsMutex);
	return m_defaultDevicesInUse;
}

HRESULT WASAPINotificationClient::QueryInterface(const GUID &iid, void **object) {
	if (!object) {
		return E_POINTER;
	}
	if (iid == IID_IUnknown || iid == IID_IMMNotificationClient) {
		AddRef();
		*object = static_cast< IMMNotificationClient * >(this);
		return S_OK;
	}
	*object = nullptr;
	return E_NOINTERFACE;
}

// An atomic count starting at 1; Release never deletes, matching the process-lifetime instance.
unsigned long WASAPINotificationClient::AddRef() {
	return ++m_refCount;
}

unsigned long WASAPINotificationClient::Release() {
	return --m_refCount;
}

void WASAPINotificationClient::resetAudioLocked() {
	qWarning("WASAPINotificationClient: Triggering audio reset");
	m_defaultDevicesInUse.clear();
	m_devicesInUse.clear();
	emit doResetAudio();
}

HRESULT WASAPINotificationClient::OnDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &deviceId) {
	qDebug() << "WASAPINotificationClient: Default device changed flow=" << flow << "role=" << role << "device"
	         << deviceId;
	std::lock_guard< std::mutex > lock(listsMutex);
	// Only communications-role changes count, and only while some default endpoint is open; with
	// only explicit devices open, a new default leaves audio alone.
	if (!m_defaultDevicesInUse.isEmpty() && role == eCommunications) {
		resetAudioLocked();
	}
	return S_OK;
}

HRESULT WASAPINotificationClient::OnPropertyValueChanged(const QString &deviceId, const PROPERTYKEY &key) {
	const bool formatChanged = key == PKEY_AudioEngine_DeviceFormat;
	const bool channelConfigChanged = key == PKEY_AudioEndpoint_PhysicalSpeakers;
	std::lock_guard< std::mutex > lock(listsMutex);
	// Only format or physical-speaker changes on an open device trigger a reset.
	if ((formatChanged || channelConfigChanged) && m_devicesInUse.contains(deviceId)) {
		qDebug() << "WASAPINotificationClient: Property changed device=" << deviceId
		         << "formatChanged=" << (formatChanged ? "true" : "false")
		         << "channelConfigChanged=" << (channelConfigChanged ? "true" : "false");
		resetAudioLocked();
	}
	return S_OK;
}

HRESULT WASAPINotificationClient::OnDeviceAdded(const QString &deviceId) {
	qDebug() << "WASAPINotificationClient: Device added=" << deviceId;
	std::lock_guard< std::mutex > lock(listsMutex);
	if (m_devicesInUse.contains(deviceId)) {
		resetAudioLocked();
	}
	return S_OK;
}

HRESULT WASAPINotificationClient::OnDeviceRemoved(const QString &deviceId) {
	qDebug() << "WASAPINotificationClient: Device removed=" << deviceId;
	return S_OK;
}

HRESULT WASAPINotificationClient::OnDeviceStateChanged(const QString &deviceId, DWORD newState) {
	qDebug() << "WASAPINotificationClient: Device state changed newState=" << newState << "device=" << deviceId;
	// Active takes the arrival path, the absent states only log, and any other state is ignored.
	switch (newState) {
	case DEVICE_STATE_ACTIVE:
		return OnDeviceAdded(deviceId);
	case DEVICE_STATE_DISABLED:
	case DEVICE_STATE_NOTPRESENT:
	case DEVICE_STATE_UNPLUGGED:
		return OnDeviceRemoved(deviceId);
	default:
		return S_OK;
	}
}

#include "moc_WASAPINotificationClient.cpp"
