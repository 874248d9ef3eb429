#ifndef DRENOT_AUDIO_AUDIOOUTPUTSAMPLE_H_
#define DRENOT_AUDIO_AUDIOOUTPUTSAMPLE_H_

#include "audio/AudioOutputBuffer.h"

#include <QtCore/QString>

class SoundFile;
struct SpeexResamplerState_;

/// Plays one sound file through the output mixer: converts its rate to the mixer's, delivers it
/// block by block, loops or ends, and emits `playbackFinished` once when it ends.
///
/// Thread rules: constructed under the mixer's write lock on the caller's thread;
/// `prepareSampleBuffer` runs on the playback thread, which also emits `playbackFinished`.
class AudioOutputSample : public AudioOutputBuffer {
	Q_OBJECT
	Q_DISABLE_COPY(AudioOutputSample)
public:
	/// Takes ownership of soundFile. A file with other than 1 or 2 channels, or whose rate cannot be
	/// converted, leaves the sample unusable: it holds no file and finishes at its first fill.
	AudioOutputSample(SoundFile *soundFile, float volume, bool loop, unsigned int outputSampleRate,
	                  unsigned int capacity);
	~AudioOutputSample() override;

	bool prepareSampleBuffer(unsigned int frameCount) override;

	/// Opens and checks a sound file; null (with a warning) when it cannot be played. The caller owns
	/// the result.
	static SoundFile *loadSoundFile(const QString &fileName);
	/// Lets the user pick a sound file, starting at currentFile; the chosen name, or an empty text
	/// when the choice was cancelled or the file cannot be played (GUI thread).
	static QString chooseSoundFile(const QString &currentFile = QString());

	/// Whether the sample could be set up.
	bool isUsable() const { return soundFile != nullptr; }

	unsigned int consumed = 0;
	unsigned int filled = 0;
	unsigned int outputSampleRate = 0;
	SpeexResamplerState_ *resampler = nullptr;
	SoundFile *soundFile = nullptr;
	bool loop = false;
	bool finished = false;
	/// Gain the mixer applies to this sample.
	float sampleVolume = 1.0f;

signals:
	void playbackFinished();

private:
	/// Reads (and converts) until one block plus the headroom is available.
	void fill(unsigned int frameCount);
	/// Emits `playbackFinished` the first time; returns false.
	bool finish();

	/// The file has ended; `m_soundEnd` floats of `samples` still hold its sound.
	bool m_endOfFile = false;
	unsigned int m_soundEnd = 0;
};

#endif
