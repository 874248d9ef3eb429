/*
 * Provides the shared pieces of the audio device layer: the GUID and property-key constants with
 * their comparisons, task memory, extensible wave formats, an auto-reset event, the choice of back
 * end and real-time scheduling for audio threads. Memory from CoTaskMemAlloc, including every
 * format from allocateWaveFormat, is released with CoTaskMemFree. AvSetMmThreadCharacteristicsW
 * stores the calling thread's old scheduling in a heap handle. AvRevertMmThreadCharacteristics
 * restores it and deletes the handle, so each successful set needs one revert, made on the same
 * thread because both act on pthread_self.
 */
#include "platform/AudioDeviceApi.h"

#include "platform/PulseAudioDevices.h"
#include "platform/VirtualAudioDevices.h"

#include <QtCore/QByteArray>

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

const GUID KSDATAFORMAT_SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const PROPERTYKEY PKEY_Device_FriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
const PROPERTYKEY PKEY_AudioEngine_DeviceFormat = {
    {0xf19f064d, 0x082c, 0x4e27, {0xbc, 0x73, 0x68, 0x82, 0xa1, 0xbb, 0x8e, 0x4c}}, 0};
const PROPERTYKEY PKEY_AudioEndpoint_PhysicalSpeakers = {
    {0x1da5d803, 0xd492, 0x4edd, {0x8c, 0x23, 0xe0, 0xc0, 0xff, 0xee, 0x7f, 0x0e}}, 3};

bool operator==(const GUID &a, const GUID &b) {
	return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
	       std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// Orders lexicographically over Data1, Data2, Data3 and then the bytes of Data4, which agrees with
// operator== and lets GUID key ordered containers.
bool operator<(const GUID &a, const GUID &b) {
	if (a.Data1 != b.Data1) {
		return a.Data1 < b.Data1;
	}
	if (a.Data2 != b.Data2) {
		return a.Data2 < b.Data2;
	}
	if (a.Data3 != b.Data3) {
		return a.Data3 < b.Data3;
	}
	return std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) < 0;
}

// The first two bytes of Data4 form the fourth group and the remaining six the fifth, all
// zero-padded uppercase hex.
QString guidToString(const GUID &g) {
	return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
	                         g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
	                         g.Data4[7]);
}

bool operator==(const PROPERTYKEY &a, const PROPERTYKEY &b) {
	return a.fmtid == b.fmtid && a.pid == b.pid;
}

// calloc zero-fills the block, so any field a caller leaves unset reads as zero.
void *CoTaskMemAlloc(std::size_t bytes) {
	return std::calloc(1, bytes);
}

void CoTaskMemFree(void *memory) {
	std::free(memory);
}

// Returns the address of Format, which is also the start of the allocation, so CoTaskMemFree takes
// it directly; null when allocation fails.
WAVEFORMATEX *allocateWaveFormat(bool floatSamples, int channels, std::uint32_t rate, DWORD channelMask) {
	auto *ext = static_cast< WAVEFORMATEXTENSIBLE * >(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
	if (!ext) {
		return nullptr;
	}
	const std::uint16_t bits = floatSamples ? 32 : 16;
	ext->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
	ext->Format.nChannels = static_cast< std::uint16_t >(channels);
	ext->Format.nSamplesPerSec = rate;
	ext->Format.wBitsPerSample = bits;
	// Example: 2 float channels give 2 * 32 / 8 = 8 bytes per frame, and at 48000 Hz
	// nAvgBytesPerSec is 384000.
	ext->Format.nBlockAlign = static_cast< std::uint16_t >(channels * bits / 8);
	ext->Format.nAvgBytesPerSec = rate * ext->Format.nBlockAlign;
	// With the structs packed to 1 byte, this is the 22 bytes of Samples, dwChannelMask and
	// SubFormat that follow WAVEFORMATEX.
	ext->Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
	ext->Samples.wValidBitsPerSample = bits;
	ext->dwChannelMask = channelMask;
	ext->SubFormat = floatSamples ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
	return &ext->Format;
}

// The flag stays set until a Wait consumes it, so a Set with no thread waiting wakes the next Wait
// at once.
void AudioEvent::Set() {
	{
		std::lock_guard< std::mutex > lock(m_mutex);
		m_signalled = true;
	}
	m_cond.notify_one();
}

// The predicate returns at once if already signalled; the flag is cleared on every return, which
// makes the event auto-reset, and the result is the predicate's value, so a Set landing exactly at
// the time-out still counts.
bool AudioEvent::Wait(int milliseconds) {
	std::unique_lock< std::mutex > lock(m_mutex);
	const bool signalled =
	    m_cond.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; });
	m_signalled = false;
	return signalled;
}

HRESULT createDeviceEnumerator(std::shared_ptr< IMMDeviceEnumerator > *enumerator) {
	if (!enumerator) {
		return E_POINTER;
	}
	// Cleared first so every failing path leaves the caller holding null.
	enumerator->reset();
#ifdef DRENOT_DEVELOPMENT_BUILD
	// Trimmed and lower-cased, so " Virtual " also matches; any other value falls through to the
	// default back end.
	const QByteArray choice = qgetenv("DRENOT_AUDIO_DEVICES").trimmed().toLower();
	if (choice == "virtual") {
		*enumerator = VirtualAudioDevices::enumerator();
		return S_OK;
	}
	if (choice == "pulse") {
		*enumerator = PulseAudioDevices::enumerator();
		// An explicit request for PulseAudio reports a missing server as service-not-running
		// instead of class-not-registered.
		return *enumerator ? S_OK : AUDCLNT_E_SERVICE_NOT_RUNNING;
	}
#endif
	*enumerator = PulseAudioDevices::enumerator();
	return *enumerator ? S_OK : REGDB_E_CLASSNOTREG;
}

namespace {
// The scheduling in force before the switch, kept for the revert.
struct MmThreadHandle {
	int policy;
	sched_param param;
};
} // namespace

void *AvSetMmThreadCharacteristicsW(const wchar_t *taskName, DWORD *taskIndex) {
	Q_UNUSED(taskName);
	if (taskIndex) {
		*taskIndex = 0;
	}
	auto *handle = new MmThreadHandle();
	// Saved before anything changes; if it cannot be read the thread is untouched and null is
	// returned.
	if (pthread_getschedparam(pthread_self(), &handle->policy, &handle->param) != 0) {
		delete handle;
		return nullptr;
	}
	sched_param wanted{};
	// Below the top of the range, so that the system's own real-time tasks keep precedence.
	wanted.sched_priority = sched_get_priority_min(SCHED_FIFO) +
	                        (sched_get_priority_max(SCHED_FIFO) - sched_get_priority_min(SCHED_FIFO)) / 3;
	// pthread_setschedparam returns its error code instead of setting errno, hence the copy. With
	// a range of 1..99 the priority is 1 + 98 / 3 = 33.
	const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &wanted);
	if (error != 0) {
		delete handle;
		errno = error;
		return nullptr;
	}
	return handle;
}

// The handle is deleted whether or not the restore succeeds, so it must not be passed again.
bool AvRevertMmThreadCharacteristics(void *handle) {
	if (!handle) {
		return false;
	}
	auto *saved = static_cast< MmThreadHandle * >(handle);
	const bool ok = pthread_setschedparam(pthread_self(), saved->policy, &saved->param) == 0;
	delete saved;
	return ok;
}
