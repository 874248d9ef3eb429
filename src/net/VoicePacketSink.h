#ifndef DRENOT_NET_VOICEPACKETSINK_H_
#define DRENOT_NET_VOICEPACKETSINK_H_

#include "net/ProtocolTypes.h"

#include <QtCore/QString>

/// The audio engine's side of a connection: where decoded voice goes. Called on the connection's
/// thread.
class VoicePacketSink {
public:
	virtual ~VoicePacketSink() = default;

	/// An Opus packet from the server; its payload is valid only during the call. The sink looks
	/// the speaker up and hands the packet to the output mixer, applying `acceptsVoice`.
	virtual void addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) = 0;
	/// The connection ended: the playback buffers of its speakers are invalid.
	virtual void invalidateBuffers() = 0;

	/// Whisper filter: a whisper (context 2) from a speaker who is no friend is dropped while
	/// whispers are restricted to friends.
	static bool acceptsVoice(const Palvor::Protocol::AudioPacketData &packet, bool restrictWhispersToFriends,
	                         const QString &speakerFriendName) {
		return !(packet.target == 2 && restrictWhispersToFriends && speakerFriendName.isEmpty());
	}
};

#endif
