#ifndef DRENOT_AUDIO_AUDIOINPUTSERVICES_H_
#define DRENOT_AUDIO_AUDIOINPUTSERVICES_H_

#include "net/ProtocolTypes.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class AudioInput;
class AudioOutputSample;
class VoiceRecorder;

/// What the capture engine needs from the layers above it: the main window's actions, the
/// playback side's cue sounds, the recorder, the loopback user and the plugins. The composition
/// root registers one implementation (`Audio::setInputServices`); every new capture object gets
/// it before its thread starts. Each function has a harmless default, so a missing service only
/// leaves its feature out.
class AudioInputServices {
public:
	virtual ~AudioInputServices() = default;

	/// GUI thread, once per new capture object: connects doDeaf() and doMute() to the deafen and
	/// mute actions (queued) and doMuteCue() to the main window's mute-cue explanation.
	virtual void connectInput(AudioInput &input) {}

	/// Any thread. Shows text in the main window's log as an information message.
	virtual void postMessageBox(const QString &text) {}

	/// Capture thread. Plays a sound file once at volume; returns the playing sample, or null.
	virtual AudioOutputSample *playSample(const QString &file, float volume) { return nullptr; }
	/// Capture thread. Stops a sample returned by playSample.
	virtual void stopSample(AudioOutputSample *sample) {}

	/// Capture thread. Hands an own voice packet to the recorder of the connection.
	virtual void recordOwnVoice(const std::shared_ptr< VoiceRecorder > &recorder,
	                            const Palvor::Protocol::AudioPacketData &packet) {}
	/// Capture thread. Hands a packet to the loopback user (local loop mode).
	virtual void sendToLocalLoop(const Palvor::Protocol::AudioPacketData &packet) {}

	/// Capture thread. A plugin asks for the microphone to count as active.
	virtual bool microphoneActivationOverwrite() const { return false; }
	/// Capture thread. Refreshes the positional data; true and the avatar position when it is
	/// valid.
	virtual bool fetchAvatarPosition(std::array< float, 3 > &position) { return false; }
};

#endif
