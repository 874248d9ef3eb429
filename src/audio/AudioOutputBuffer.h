#ifndef DRENOT_AUDIO_AUDIOOUTPUTBUFFER_H_
#define DRENOT_AUDIO_AUDIOOUTPUTBUFFER_H_

#include <QtCore/QObject>

#include <array>
#include <atomic>
#include <vector>

/// One source the output mixer can hear: a speaking user's stream or a sound file. The mixer asks it
/// for one block per device period (playback thread) and sums what it delivers.
///
/// Thread rules: `prepareSampleBuffer` and the sample arrays belong to the playback thread; the
/// mixer's table lock keeps the object alive while it is used there. `position` is written under
/// the mixer's write lock (or by the buffer itself on the playback thread) and read by the mix.
class AudioOutputBuffer : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(AudioOutputBuffer)
public:
	AudioOutputBuffer();
	~AudioOutputBuffer() override;

	/// Makes at least frameCount frames (twice as many floats when stereo) plus 20 floats of delay
	/// headroom available at the start of `samples`, dropping what the previous call delivered.
	/// False when the source has finished and may be removed.
	virtual bool prepareSampleBuffer(unsigned int frameCount) = 0;

	/// Floats allocated in `samples`.
	unsigned int bufferCapacity = 0;
	/// Decoded samples at the mixer rate, interleaved when stereo.
	std::vector< float > samples;
	/// Gain per device channel used in the previous positional block; empty until the first one,
	/// then -1 for "none yet".
	std::vector< float > channelVolumes;
	/// The factor carried by the latest voice packet (1 for other sources).
	float volumeAdjustment = 1.0f;
	/// Inter-aural delay per device channel used in the previous positional block, in floats.
	std::vector< int > channelOffsets;
	/// Position in the game's world; (0, 0, 0) means not positioned.
	std::array< float, 3 > position{{0.0f, 0.0f, 0.0f}};
	/// `samples` holds two interleaved channels.
	bool stereo = false;

	/// Resizes `samples` to exactly count floats, keeping what fits.
	void resizeBuffer(unsigned int count);

private:
	friend class AudioOutput;
	/// Set once an invalidation of this buffer has been announced; only such a buffer is deleted
	/// when the announcement is handled, so a stale announcement never hits a newer buffer that
	/// happens to get the same address.
	std::atomic< bool > m_invalidationPending{false};
};

#endif
