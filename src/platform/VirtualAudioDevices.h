#ifndef DRENOT_PLATFORM_VIRTUALAUDIODEVICES_H_
#define DRENOT_PLATFORM_VIRTUALAUDIODEVICES_H_

#include "platform/AudioDeviceApi.h"

#include <QtCore/QString>

#include <atomic>
#include <memory>

/// Another application's audio session on a virtual render device.
struct FakeSession {
	DWORD processId = 0;
	GUID grouping{};
	std::atomic< AudioSessionState > state{AudioSessionStateActive};
	std::atomic< float > volume{1.0f};
	std::atomic< bool > muted{false};
};

/// The virtual device set, for tests and machines without sound: one capture device
/// ("virtual-microphone") that plays DRENOT_AUDIO_CAPTURE_FILE (a WAV file, looped; silence when
/// unset) and one render device ("virtual-speakers", stereo 32-bit float at 48 kHz) that writes
/// what it plays to DRENOT_AUDIO_PLAYBACK_FILE (a WAV file whose header stays valid while it grows)
/// and to its loopback capture. Streams are paced by their own clock in real time. With
/// DRENOT_AUDIO_CLOCK_ALIGNED=1 both files keep to the machine's monotonic clock, so that two
/// processes can be compared: capture frame i sounds at a clock time of i frames modulo the file's
/// length, and playback frame n is played at a clock time of n frames modulo 10 s (a stream starts
/// with, and a device that ran dry adds, the silence that keeps that so); for a capture file whose
/// length divides 10 s, the delay from one to the other is the difference modulo the file's length.
/// The static
/// functions below change the set and fire the matching notifications, like the system would.
class VirtualAudioDevices {
public:
	static constexpr const char *kMicrophoneId = "virtual-microphone";
	static constexpr const char *kSpeakersId = "virtual-speakers";

	/// The process-wide enumerator of the set.
	static std::shared_ptr< IMMDeviceEnumerator > enumerator();

	/// Back to the two initial devices, both default; no sessions; no notification.
	static void reset();
	/// Adds an active endpoint and fires OnDeviceAdded.
	static void addDevice(EDataFlow flow, const QString &id, const QString &name);
	/// Sets an endpoint's state and fires OnDeviceStateChanged.
	static void setDeviceState(const QString &id, DWORD state);
	/// Makes id the default of every role of the flow and fires OnDefaultDeviceChanged for each
	/// role (console, multimedia, communications).
	static void setDefaultDevice(EDataFlow flow, const QString &id);
	/// Fires one notification without changing anything.
	static void fireDeviceAdded(const QString &id);
	static void fireDeviceRemoved(const QString &id);
	static void fireDefaultDeviceChanged(EDataFlow flow, ERole role, const QString &id);
	static void firePropertyValueChanged(const QString &id, const PROPERTYKEY &key);
	/// Adds a session to a render endpoint; returns null when there is no such endpoint.
	static std::shared_ptr< FakeSession > addSession(const QString &deviceId, DWORD processId, const GUID &grouping,
	                                                 float volume, bool muted = false);
	/// Whether the own session of the endpoint was opted out of ducking.
	static bool duckingOptedOut(const QString &deviceId);
};

#endif
