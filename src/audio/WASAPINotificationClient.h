#ifndef DRENOT_AUDIO_WASAPINOTIFICATIONCLIENT_H_
#define DRENOT_AUDIO_WASAPINOTIFICATIONCLIENT_H_

#include "platform/AudioDeviceApi.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <mutex>

/// Watches endpoint changes for the whole process and asks for an audio restart (doResetAudio,
/// delivered queued) when a device that the engine opened since the last restart changes. The
/// notifications arrive on a thread of the device layer; they touch only the two lists.
class WASAPINotificationClient : public QObject, public IMMNotificationClient {
	Q_OBJECT
	Q_DISABLE_COPY(WASAPINotificationClient)
public:
	/// The one instance, created on first use (safe from several threads at once).
	static WASAPINotificationClient &get();

	/// A separate instance over the given enumerator (tests); null registers nowhere.
	explicit WASAPINotificationClient(std::shared_ptr< IMMDeviceEnumerator > enumerator);
	~WASAPINotificationClient() override;

	/// Records an endpoint opened by its identifier.
	void addDeviceInUse(const QString &id);
	/// Records the default endpoint opened; returns whether it was new to the default list.
	void addDefaultDeviceInUse(const QString &id);

	QStringList devicesInUse() const;
	QStringList defaultDevicesInUse() const;

	// COM identity, kept for the shape of the interface: the object is never deleted by Release.
	HRESULT QueryInterface(const GUID &iid, void **object);
	unsigned long AddRef();
	unsigned long Release();

	HRESULT OnDeviceStateChanged(const QString &deviceId, DWORD newState) override;
	HRESULT OnDeviceAdded(const QString &deviceId) override;
	HRESULT OnDeviceRemoved(const QString &deviceId) override;
	HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &deviceId) override;
	HRESULT OnPropertyValueChanged(const QString &deviceId, const PROPERTYKEY &key) override;

	static const GUID IID_IUnknown;
	static const GUID IID_IMMNotificationClient;

signals:
	void doResetAudio();

private:
	/// listsMutex held.
	void resetAudioLocked();

	mutable std::mutex listsMutex;
	QStringList m_defaultDevicesInUse;
	QStringList m_devicesInUse;
	std::shared_ptr< IMMDeviceEnumerator > m_enumerator;
	std::atomic< unsigned long > m_refCount{1};
};

#endif
