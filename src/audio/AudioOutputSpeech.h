#ifndef DRENOT_AUDIO_AUDIOOUTPUTSPEECH_H_
#define DRENOT_AUDIO_AUDIOOUTPUTSPEECH_H_

#include "audio/AudioOutputBuffer.h"
#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"

#include <cstdint>
#include <mutex>
#include <vector>

struct JitterBuffer_;
struct OpusDecoder;
struct SpeexResamplerState_;

/// The playback of one speaking user: a jitter buffer that orders his voice packets and absorbs
/// network jitter, a stereo Opus decoder with loss concealment, a resampler to the device rate when
/// that is not 48000 Hz, fades at the start and end of a talk spurt, and the user's talk state.
///
/// The jitter buffer holds slot numbers of one process-wide table of payload copies, so steady
/// intake allocates nothing.
///
/// Thread rules: `addPacket` runs on the thread that received the packet (connection, loopback or
/// capture), with the mixer's table lock held; `prepareSampleBuffer` on the playback thread inside
/// the mix; the destructor on the GUI thread once the mixer's table no longer holds the stream.
/// Lock order: the mixer's table lock, then `jitterMutex`, then the slot table's mutex.
class AudioOutputSpeech : public AudioOutputBuffer {
	Q_OBJECT
	Q_DISABLE_COPY(AudioOutputSpeech)
public:
	/// jitterFrames is the jitter buffer's margin in 10 ms frames.
	AudioOutputSpeech(ClientUser *user, unsigned int mixerFrequency, Palvor::Protocol::AudioCodec codec,
	                  unsigned int extraBufferSize, int jitterFrames);
	/// Frees the decoder, resampler and jitter buffer (whose queued packets free their slots) and
	/// makes the user passive.
	~AudioOutputSpeech() override;

	/// Copies the packet's payload and voice fields into a free slot (or a new one at the end) and
	/// returns its index.
	static int storePacket(const Palvor::Protocol::AudioPacketData &packet);
	/// The jitter buffer's release callback: frees slot (data - 1).
	static void releasePacketSlot(void *data);
	/// Slots in use now (for tests and diagnostics).
	static int usedPacketSlots();

	/// Queues one received packet; a packet whose sample count is not a whole number of 10 ms
	/// frames is dropped with a warning, an empty one is ignored.
	void addPacket(const Palvor::Protocol::AudioPacketData &packet);

	bool prepareSampleBuffer(unsigned int frameCount) override;

	/// Floats one Opus call may decode (120 ms stereo at 48000 Hz).
	unsigned int audioBufferSize = 0;
	/// Floats of `samples` holding data not yet consumed.
	unsigned int bufferFilled = 0;
	/// The most floats one decode yields after resampling.
	unsigned int outputSize = 0;
	/// Floats handed to the mixer by the previous call.
	unsigned int lastConsume = 0;
	/// The jitter buffer's unit: 10 ms in floats (stereo).
	unsigned int frameSize = 480;
	unsigned int frameSizePerChannel = 480;
	unsigned int sampleRate = 48000;
	unsigned int mixerFrequency = 0;
	/// The value returned by the previous `prepareSampleBuffer`.
	bool lastAlive = true;
	/// Terminator flag of the packet most recently taken from the jitter buffer.
	bool hasTerminator = false;
	std::vector< float > fadeIn;
	std::vector< float > fadeOut;
	std::vector< float > resamplerBuffer;
	SpeexResamplerState_ *resampler = nullptr;
	/// Guards `jitterBuffer`.
	std::mutex jitterMutex;
	JitterBuffer_ *jitterBuffer = nullptr;
	/// Consecutive jitter-buffer misses or start-up waits.
	int missCount = 0;
	OpusDecoder *decoder = nullptr;
	/// The packet taken from the jitter buffer and not yet decoded, when `haveFrame`; its storage
	/// is kept from packet to packet, so that steady playback allocates nothing.
	std::vector< std::uint8_t > frame;
	bool haveFrame = false;
	/// Audio context of the last packet taken; 0xFF means none.
	std::uint8_t context = 0xFF;
	Palvor::Protocol::AudioCodec codec;
	/// The user this stream plays (not owned).
	ClientUser *const user;

private:
	/// jitterMutex held. Whether the jitter buffer has played past a packet of that timestamp and
	/// span, so that it would refuse it.
	bool isPlayedPast(std::uint32_t timestamp, std::uint32_t span);
	void zero(float *target, unsigned int count);
	/// Decodes the next frame (or conceals a missing one) into target; returns the floats written.
	unsigned int decodeFrame(float *target, bool &nextAlive, bool startOfSpurt);
	void updateTalkState(bool nextAlive);

	/// Keeps a registered user alive while the stream plays him.
	ClientUserPtr m_userRef;
};

#endif
