#ifndef DRENOT_AUDIO_AUDIOOUTPUT_H_
#define DRENOT_AUDIO_AUDIOOUTPUT_H_

#include <QtCore/QThread>

#include <atomic>
#include <vector>

class ClientUser;

namespace Palvor {
namespace Protocol {
struct AudioPacketData;
}
} // namespace Palvor

/// Sample format of the playback device.
enum class OutputSampleFormat { Int16 = 0, Float32 = 1 };

/// The playback side of the audio engine: a thread of a backend that opens the speakers and asks
/// the mixer for one block per device period. The backend sets sampleFormat, mixerFrequency and
/// channelCount, then calls initializeMixer with one speaker mask per channel.
class AudioOutput : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(AudioOutput)
public:
	AudioOutput();
	~AudioOutput() override;

	void requestStop() { bRunning.store(false); }
	bool isRunning() const { return bRunning.load(); }

	/// Speaker masks given to the mixer, one per device channel (any thread after start-up).
	std::vector< unsigned int > channelMasks() const;

	// Speech intake used by the loopback and recording users.
	/// Files a voice packet of the user in the user's speech stream (any thread).
	virtual void addSpeechPacket(const ClientUser *user, const Palvor::Protocol::AudioPacketData &packet);
	/// Drops the speech buffer of the user, if there is one (GUI thread).
	virtual void removeUserBuffer(const ClientUser *user);
	/// The device rate in Hz; 0 until the device is open (any thread).
	unsigned int currentMixerFrequency() const { return mixerFrequency; }

signals:
	/// One source's block before mixing; receivers run on the playback thread.
	void audioSourceFetched(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                        unsigned int sampleRate, bool isSpeech, const ClientUser *user);
	/// The mixed block before it is played; receivers run on the playback thread and may change it.
	void audioOutputAboutToPlay(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                            unsigned int sampleRate, bool *modified);

protected:
	/// Prepares the mixer for the device (playback thread, before the first mix).
	virtual void initializeMixer(const unsigned int *channelMasks, int count);
	/// Writes frameCount frames in sampleFormat with channelCount channels into out; returns
	/// whether any source played (false: the block is silence).
	virtual bool mix(void *out, unsigned int frameCount);

	OutputSampleFormat sampleFormat = OutputSampleFormat::Float32;
	unsigned int mixerFrequency = 0;
	unsigned int channelCount = 0;
	std::atomic< bool > bRunning{true};

private:
	std::vector< unsigned int > m_masks;
	std::atomic< bool > m_masksReady{false};
};

#endif
