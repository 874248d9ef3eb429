#ifndef DRENOT_PLATFORM_AUDIODEVICEAPI_H_
#define DRENOT_PLATFORM_AUDIODEVICEAPI_H_

// The audio device layer: endpoints, audio clients, capture and render clients, sessions and
// endpoint notifications, with the operation names, result codes and constant values of Windows
// Core Audio so that the engine's code reads like the native one. Objects are held by shared
// pointers instead of COM reference counts. Two back ends implement it: PulseAudio and a virtual
// device set (see createDeviceEnumerator).

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using BYTE = std::uint8_t;
using REFERENCE_TIME = std::int64_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast< HRESULT >(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast< HRESULT >(0x80004002u);
constexpr HRESULT E_POINTER = static_cast< HRESULT >(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast< HRESULT >(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = static_cast< HRESULT >(0x80070005u);
constexpr HRESULT E_NOTFOUND = static_cast< HRESULT >(0x80070490u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast< HRESULT >(0x80040154u);
constexpr HRESULT AUDCLNT_E_NOT_INITIALIZED = static_cast< HRESULT >(0x88890001u);
constexpr HRESULT AUDCLNT_E_ALREADY_INITIALIZED = static_cast< HRESULT >(0x88890002u);
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast< HRESULT >(0x88890004u);
constexpr HRESULT AUDCLNT_E_NOT_STOPPED = static_cast< HRESULT >(0x88890005u);
constexpr HRESULT AUDCLNT_E_BUFFER_TOO_LARGE = static_cast< HRESULT >(0x88890006u);
constexpr HRESULT AUDCLNT_E_UNSUPPORTED_FORMAT = static_cast< HRESULT >(0x88890008u);
constexpr HRESULT AUDCLNT_E_OUT_OF_ORDER = static_cast< HRESULT >(0x88890007u);
constexpr HRESULT AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED = static_cast< HRESULT >(0x8889000Eu);
constexpr HRESULT AUDCLNT_E_SERVICE_NOT_RUNNING = static_cast< HRESULT >(0x88890010u);
constexpr HRESULT AUDCLNT_S_BUFFER_EMPTY = static_cast< HRESULT >(0x08890001u);

inline bool SUCCEEDED(HRESULT hr) {
	return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
	return hr < 0;
}

enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2 };

constexpr DWORD DEVICE_STATE_ACTIVE = 0x1;
constexpr DWORD DEVICE_STATE_DISABLED = 0x2;
constexpr DWORD DEVICE_STATE_NOTPRESENT = 0x4;
constexpr DWORD DEVICE_STATE_UNPLUGGED = 0x8;

enum AUDCLNT_SHAREMODE { AUDCLNT_SHAREMODE_SHARED = 0, AUDCLNT_SHAREMODE_EXCLUSIVE = 1 };
constexpr DWORD AUDCLNT_STREAMFLAGS_LOOPBACK = 0x00020000;
constexpr DWORD AUDCLNT_STREAMFLAGS_EVENTCALLBACK = 0x00040000;
constexpr DWORD AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY = 0x1;
constexpr DWORD AUDCLNT_BUFFERFLAGS_SILENT = 0x2;

enum AudioSessionState { AudioSessionStateInactive = 0, AudioSessionStateActive = 1, AudioSessionStateExpired = 2 };

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

constexpr DWORD SPEAKER_FRONT_LEFT = 0x1;
constexpr DWORD SPEAKER_FRONT_RIGHT = 0x2;
constexpr DWORD SPEAKER_FRONT_CENTER = 0x4;
constexpr DWORD SPEAKER_LOW_FREQUENCY = 0x8;
constexpr DWORD SPEAKER_BACK_LEFT = 0x10;
constexpr DWORD SPEAKER_BACK_RIGHT = 0x20;
constexpr DWORD SPEAKER_FRONT_LEFT_OF_CENTER = 0x40;
constexpr DWORD SPEAKER_FRONT_RIGHT_OF_CENTER = 0x80;
constexpr DWORD SPEAKER_BACK_CENTER = 0x100;
constexpr DWORD SPEAKER_SIDE_LEFT = 0x200;
constexpr DWORD SPEAKER_SIDE_RIGHT = 0x400;

struct GUID {
	std::uint32_t Data1;
	std::uint16_t Data2;
	std::uint16_t Data3;
	std::uint8_t Data4[8];
};
bool operator==(const GUID &a, const GUID &b);
inline bool operator!=(const GUID &a, const GUID &b) {
	return !(a == b);
}
bool operator<(const GUID &a, const GUID &b);
/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString guidToString(const GUID &guid);

struct PROPERTYKEY {
	GUID fmtid;
	DWORD pid;
};
bool operator==(const PROPERTYKEY &a, const PROPERTYKEY &b);

extern const GUID KSDATAFORMAT_SUBTYPE_PCM;
extern const GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
extern const PROPERTYKEY PKEY_Device_FriendlyName;
extern const PROPERTYKEY PKEY_AudioEngine_DeviceFormat;
extern const PROPERTYKEY PKEY_AudioEndpoint_PhysicalSpeakers;

#pragma pack(push, 1)
struct WAVEFORMATEX {
	std::uint16_t wFormatTag;
	std::uint16_t nChannels;
	std::uint32_t nSamplesPerSec;
	std::uint32_t nAvgBytesPerSec;
	std::uint16_t nBlockAlign;
	std::uint16_t wBitsPerSample;
	std::uint16_t cbSize;
};
struct WAVEFORMATEXTENSIBLE {
	WAVEFORMATEX Format;
	union {
		std::uint16_t wValidBitsPerSample;
		std::uint16_t wSamplesPerBlock;
	} Samples;
	DWORD dwChannelMask;
	GUID SubFormat;
};
#pragma pack(pop)

/// Memory handed out by the layer (mix formats, identifiers of formats); freed with CoTaskMemFree.
void *CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void *memory);
/// A newly allocated extensible float or 16-bit PCM format.
WAVEFORMATEX *allocateWaveFormat(bool floatSamples, int channels, std::uint32_t rate, DWORD channelMask);

/// An auto-reset event: Set wakes one wait (or the next one), Wait returns false on time-out.
class AudioEvent {
public:
	void Set();
	bool Wait(int milliseconds);

private:
	std::mutex m_mutex;
	std::condition_variable m_cond;
	bool m_signalled = false;
};

class IPropertyStore {
public:
	virtual ~IPropertyStore() = default;
	virtual HRESULT GetValue(const PROPERTYKEY &key, QVariant *value) = 0;
};

class ISimpleAudioVolume {
public:
	virtual ~ISimpleAudioVolume() = default;
	virtual HRESULT SetMasterVolume(float level) = 0;
	virtual HRESULT GetMasterVolume(float *level) = 0;
	virtual HRESULT GetMute(bool *muted) = 0;
};

class IAudioSessionControl2 {
public:
	virtual ~IAudioSessionControl2() = default;
	virtual HRESULT GetState(AudioSessionState *state) = 0;
	virtual HRESULT GetProcessId(DWORD *pid) = 0;
	virtual HRESULT GetGroupingParam(GUID *grouping) = 0;
	virtual HRESULT SetDuckingPreference(bool optOut) = 0;
	/// QueryInterface for ISimpleAudioVolume.
	virtual HRESULT GetSimpleAudioVolume(std::shared_ptr< ISimpleAudioVolume > *volume) = 0;
};

class IAudioSessionManager2 {
public:
	virtual ~IAudioSessionManager2() = default;
	/// The sessions of the device (GetSessionEnumerator with its GetCount/GetSession folded in).
	virtual HRESULT GetSessionEnumerator(std::vector< std::shared_ptr< IAudioSessionControl2 > > *sessions) = 0;
	/// The own process's default session.
	virtual HRESULT GetAudioSessionControl(std::shared_ptr< IAudioSessionControl2 > *control) = 0;
};

class IAudioCaptureClient {
public:
	virtual ~IAudioCaptureClient() = default;
	virtual HRESULT GetBuffer(BYTE **data, UINT32 *frames, DWORD *flags, UINT64 *devicePosition,
	                          UINT64 *qpcPosition) = 0;
	virtual HRESULT ReleaseBuffer(UINT32 frames) = 0;
	virtual HRESULT GetNextPacketSize(UINT32 *frames) = 0;
};

class IAudioRenderClient {
public:
	virtual ~IAudioRenderClient() = default;
	virtual HRESULT GetBuffer(UINT32 frames, BYTE **data) = 0;
	virtual HRESULT ReleaseBuffer(UINT32 frames, DWORD flags) = 0;
};

class IAudioClient {
public:
	virtual ~IAudioClient() = default;
	virtual HRESULT Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME bufferDuration,
	                           REFERENCE_TIME periodicity, const WAVEFORMATEX *format) = 0;
	virtual HRESULT GetBufferSize(UINT32 *frames) = 0;
	virtual HRESULT GetStreamLatency(REFERENCE_TIME *latency) = 0;
	virtual HRESULT GetCurrentPadding(UINT32 *frames) = 0;
	/// closest receives a CoTaskMemAlloc'ed format with S_FALSE, else null.
	virtual HRESULT IsFormatSupported(AUDCLNT_SHAREMODE mode, const WAVEFORMATEX *format, WAVEFORMATEX **closest) = 0;
	virtual HRESULT GetMixFormat(WAVEFORMATEX **format) = 0;
	virtual HRESULT GetDevicePeriod(REFERENCE_TIME *defaultPeriod, REFERENCE_TIME *minimumPeriod) = 0;
	virtual HRESULT Start() = 0;
	virtual HRESULT Stop() = 0;
	virtual HRESULT SetEventHandle(AudioEvent *event) = 0;
	/// GetService for IAudioCaptureClient and IAudioRenderClient.
	virtual HRESULT GetCaptureClient(std::shared_ptr< IAudioCaptureClient > *client) = 0;
	virtual HRESULT GetRenderClient(std::shared_ptr< IAudioRenderClient > *client) = 0;
};

class IMMDevice {
public:
	virtual ~IMMDevice() = default;
	virtual HRESULT GetId(QString *id) = 0;
	virtual HRESULT OpenPropertyStore(std::shared_ptr< IPropertyStore > *store) = 0;
	/// Activate for IAudioClient and IAudioSessionManager2.
	virtual HRESULT ActivateAudioClient(std::shared_ptr< IAudioClient > *client) = 0;
	virtual HRESULT ActivateSessionManager(std::shared_ptr< IAudioSessionManager2 > *manager) = 0;
};

/// Receives endpoint changes on a thread of the device layer.
class IMMNotificationClient {
public:
	virtual ~IMMNotificationClient() = default;
	virtual HRESULT OnDeviceStateChanged(const QString &deviceId, DWORD newState) = 0;
	virtual HRESULT OnDeviceAdded(const QString &deviceId) = 0;
	virtual HRESULT OnDeviceRemoved(const QString &deviceId) = 0;
	virtual HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &deviceId) = 0;
	virtual HRESULT OnPropertyValueChanged(const QString &deviceId, const PROPERTYKEY &key) = 0;
};

class IMMDeviceEnumerator {
public:
	virtual ~IMMDeviceEnumerator() = default;
	/// The endpoints of a flow in the given states (EnumAudioEndpoints with its collection folded in).
	virtual HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
	                                   std::vector< std::shared_ptr< IMMDevice > > *devices) = 0;
	virtual HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, std::shared_ptr< IMMDevice > *device) = 0;
	virtual HRESULT GetDevice(const QString &id, std::shared_ptr< IMMDevice > *device) = 0;
	/// The client must stay alive until it is unregistered.
	virtual HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient *client) = 0;
	virtual HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient *client) = 0;
};

/// CoCreateInstance of the MMDeviceEnumerator. The back end: DRENOT_AUDIO_DEVICES "pulse" or
/// "virtual" in a development build; otherwise PulseAudio when a server answers. Without one the
/// call fails with REGDB_E_CLASSNOTREG, so callers take their "no device" paths.
HRESULT createDeviceEnumerator(std::shared_ptr< IMMDeviceEnumerator > *enumerator);

/// The multimedia class scheduler: asks for real-time scheduling (SCHED_FIFO) for the calling
/// thread. Returns a non-null handle on success, null (and errno set) when refused.
void *AvSetMmThreadCharacteristicsW(const wchar_t *taskName, DWORD *taskIndex);
/// Restores the scheduling the thread had before; accepts null.
bool AvRevertMmThreadCharacteristics(void *handle);

#endif
