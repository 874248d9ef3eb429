#ifndef DRENOT_PLATFORM_AUDIOSTREAMCLIENT_H_
#define DRENOT_PLATFORM_AUDIOSTREAMCLIENT_H_

#include "platform/AudioDeviceApi.h"

#include <memory>

/// What the stream objects of the device back ends share: one object serves as the stream and as
/// its capture or render client, hands those out sharing its own lifetime, and checks the
/// arguments of Initialize that do not depend on the back end.
class AudioStreamClient : public IAudioClient, public IAudioCaptureClient, public IAudioRenderClient {
public:
	/// Set by whoever makes the stream, right after making it in a shared pointer.
	std::weak_ptr< AudioStreamClient > m_self;

	HRESULT GetCaptureClient(std::shared_ptr< IAudioCaptureClient > *client) final {
		if (!initialized()) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		if (!capturing()) {
			return E_NOINTERFACE;
		}
		*client = std::shared_ptr< IAudioCaptureClient >(m_self.lock(), static_cast< IAudioCaptureClient * >(this));
		return S_OK;
	}
	HRESULT GetRenderClient(std::shared_ptr< IAudioRenderClient > *client) final {
		if (!initialized()) {
			return AUDCLNT_E_NOT_INITIALIZED;
		}
		if (capturing()) {
			return E_NOINTERFACE;
		}
		*client = std::shared_ptr< IAudioRenderClient >(m_self.lock(), static_cast< IAudioRenderClient * >(this));
		return S_OK;
	}

protected:
	explicit AudioStreamClient(EDataFlow deviceFlow) : m_deviceFlow(deviceFlow) {}

	virtual bool initialized() const = 0;

	/// A loopback stream captures what a render device plays.
	bool capturing() const { return m_deviceFlow == eCapture || m_loopback; }

	/// The checks before a back end looks at the format: not yet initialised, a format given,
	/// shared mode, and loopback only on a render device. Takes the loopback flag on success.
	HRESULT checkInitialize(AUDCLNT_SHAREMODE mode, DWORD flags, const WAVEFORMATEX *format) {
		if (initialized()) {
			return AUDCLNT_E_ALREADY_INITIALIZED;
		}
		if (!format) {
			return E_POINTER;
		}
		if (mode == AUDCLNT_SHAREMODE_EXCLUSIVE) {
			return AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED;
		}
		const bool loopback = (flags & AUDCLNT_STREAMFLAGS_LOOPBACK) != 0;
		if (loopback && m_deviceFlow != eRender) {
			return E_INVALIDARG;
		}
		m_loopback = loopback;
		return S_OK;
	}

	const EDataFlow m_deviceFlow;
	bool m_loopback = false;
};

#endif
