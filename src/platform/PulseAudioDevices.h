#ifndef DRENOT_PLATFORM_PULSEAUDIODEVICES_H_
#define DRENOT_PLATFORM_PULSEAUDIODEVICES_H_

#include "platform/AudioDeviceApi.h"

#include <memory>

/// The device layer over a PulseAudio server (also PipeWire's PulseAudio service), through one
/// connection with a threaded main loop: sources and sinks are the endpoints (identified by their
/// names; monitor sources are not offered as microphones), the server's default sink and source
/// are the default endpoints of every role, subscription events become the notification callbacks
/// (on the main loop's thread), record and playback streams with 10 ms fragments are the capture
/// and render clients, a sink's monitor source is its loopback capture and the other clients'
/// sink inputs are its sessions. Exclusive mode is always refused.
class PulseAudioDevices {
public:
	/// The enumerator of the current connection, connecting first when needed (never spawning a
	/// server); null when no server answers.
	static std::shared_ptr< IMMDeviceEnumerator > enumerator();
};

#endif
