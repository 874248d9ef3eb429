#ifndef DRENOT_AUDIO_AUDIOOUTPUT_H_
#define DRENOT_AUDIO_AUDIOOUTPUT_H_

#include "net/ProtocolTypes.h"

#include <QtCore/QMultiHash>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <utility>
#include <vector>

class AudioOutputBuffer;
class AudioOutputSample;
class AudioOutputSpeech;
class ClientUser;
class PositionalDataSource;
class PublishedSettings;
class VoiceRoute;
struct Settings;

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
	/// Reads the settings the global state publishes (defaults while there is none).
	AudioOutput();
	/// Reads the settings published, which must outlive the object.
	explicit AudioOutput(const PublishedSettings &published);
	/// Stops the thread, then deletes every buffer still in the table.
	~AudioOutput() override;

	void requestStop() { bRunning.store(false); }
	bool isRunning() const { return bRunning.load(); }

	/// Speaker masks given to the mixer, one per device channel (any thread after start-up).
	std::vector< unsigned int > channelMasks() const;

	// -- the mixer and its sources ---------------------------------------------------------------

	/// Whether the playback thread runs.
	virtual bool isActive() const { return QThread::isRunning(); }
	/// Whether the backend has opened the device and initialised the mixer.
	bool isMixerReady() const { return m_mixerReady.load(); }

	/// Any thread that received voice (connection, loopback, capture). Files the packet in the
	/// speaker's stream, creating the stream on his first packet or replacing it when the codec
	/// changes. Dropped while the mixer is not ready, and when its position or volume is not finite.
	virtual void addSpeechPacket(ClientUser *user, const Palvor::Protocol::AudioPacketData &packet);
	/// Invalidates the user's stream, if he has one.
	virtual void removeUserBuffer(const ClientUser *user);
	/// Invalidates every buffer (the connection ended, or audio stops).
	void invalidateAllBuffers();
	/// Plays a sound file at volume, looping when asked; the new sample, or null when the file cannot
	/// be played or the device is not ready within one second. The caller may connect to the
	/// sample's `playbackFinished`; the mixer owns and deletes it.
	AudioOutputSample *playSample(const QString &fileName, float volume = 1.0f, bool loop = false);
	/// Any thread. Ends a sample playSample returned, if it is still playing; a sample that has
	/// already ended (and may be deleted) is not touched.
	void stopSample(AudioOutputSample *sample);

	/// Registers where positional data comes from (empty: positional audio never applies).
	void setPositionalDataSource(std::shared_ptr< PositionalDataSource > source);
	/// GUI thread, before the thread starts: the connection whose recorder and server version the
	/// mix reads (null: an empty route of its own).
	void setRoute(std::shared_ptr< const VoiceRoute > route);

	/// Buffers in the table now (any thread).
	int bufferCount() const;
	/// The device rate in Hz; 0 until the device is open (any thread).
	unsigned int currentMixerFrequency() const { return mixerFrequency; }
	/// Any thread: the direction of each device channel's speaker (x right, y up, z front; all 0
	/// for a speaker without a place), three values per channel; empty until the mixer is ready.
	std::vector< float > speakerLayout() const;

signals:
	/// One source's block before mixing; receivers run on the playback thread.
	void audioSourceFetched(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                        unsigned int sampleRate, bool isSpeech, const ClientUser *user);
	/// The mixed block before it is played; receivers run on the playback thread and may change it.
	void audioOutputAboutToPlay(float *samples, unsigned int sampleCount, unsigned int channelCount,
	                            unsigned int sampleRate, bool *modified);
	/// The buffer has ended or must go; handled on the object's own thread, which deletes it.
	void bufferInvalidated(AudioOutputBuffer *buffer);
	/// Places the buffer in the game's world.
	void bufferPositionChanged(AudioOutputBuffer *buffer, float x, float y, float z);

public slots:
	void handleInvalidatedBuffer(AudioOutputBuffer *buffer);
	void handlePositionedBuffer(AudioOutputBuffer *buffer, float x, float y, float z);

protected:
	/// Prepares the mixer for the device (playback thread, before the first mix).
	virtual void initializeMixer(const unsigned int *channelMasks, int count);
	/// Writes frameCount frames in sampleFormat with channelCount channels into out; returns
	/// whether any source played (false: the block is silence, and an Int16 block is not written).
	virtual bool mix(void *out, unsigned int frameCount);

	/// Files a buffer of another kind (owned by the table from now on) under user.
	void insertBuffer(const ClientUser *user, AudioOutputBuffer *buffer);
	/// The buffers filed under user now; they stay valid only while no invalidation is handled.
	QList< AudioOutputBuffer * > buffersOf(const ClientUser *user) const;

	OutputSampleFormat sampleFormat = OutputSampleFormat::Float32;
	std::atomic< unsigned int > mixerFrequency{0};
	unsigned int channelCount = 0;
	std::atomic< bool > bRunning{true};

	// -- mixer state (playback thread unless noted) ----------------------------------------------
	/// Unit-length speaker directions, 3 per channel (x right, y up, z front).
	std::vector< float > speakerPositions;
	/// 1 for a known speaker, 0 for an unknown one (and centred speakers in headphone mode).
	std::vector< float > speakerVolumes;
	std::vector< bool > speakerPositional;
	/// Weights of a stereo source's left and right sample, 2 per channel.
	std::vector< float > stereoPanning;
	unsigned int frameSize = 480;
	unsigned int sampleSize = 0;
	/// Extra sample capacity handed to each new buffer.
	unsigned int extraBufferSize = 0;

	/// The settings of the block mixed last (playback thread): the copy the GUI thread published,
	/// taken at the start of every block and of the mixer's set-up.
	const Settings &blockSettings() const { return *m_blockSettings; }
	/// The settings published last (any thread), for a backend that opens its device.
	std::shared_ptr< const Settings > publishedSettings() const;

private:
	using BufferTable = QMultiHash< const ClientUser *, AudioOutputBuffer * >;
	struct Listener;

	bool computeListener(Listener &listener);
	float speechVolume(const AudioOutputSpeech &speech, std::uint64_t serverVersion, bool prioritySpeakerActive) const;
	void mixPlain(const AudioOutputBuffer &buffer, float volume, float *target, unsigned int frameCount) const;
	void mixPositional(AudioOutputBuffer &buffer, float volume, const Listener &listener, float *target,
	                   unsigned int frameCount);
	/// Marks the buffer as announced for removal; false when an announcement is pending already.
	/// Called with the table lock held: once it is released, another thread may delete the buffer
	/// (a codec change replaces a user's stream at once, an announced one goes on the GUI thread), so
	/// only the announcement itself, which the receiver checks against the table, comes after.
	static bool markInvalidated(AudioOutputBuffer &buffer);

	std::vector< unsigned int > m_masks;
	std::atomic< bool > m_masksReady{false};

	std::atomic< bool > m_mixerReady{false};
	/// Over `m_buffers`. Not recursive: the mix fetches the loopback user's packets before taking it.
	mutable std::shared_mutex m_bufferLock;
	BufferTable m_buffers;
	std::shared_ptr< PositionalDataSource > m_positionalSource;
	std::shared_ptr< const VoiceRoute > m_route;
	/// Null: those of the global state.
	const PublishedSettings *m_published = nullptr;
	std::shared_ptr< const Settings > m_blockSettings;

	// Kept between blocks so that mixing allocates nothing.
	std::vector< float > m_mixBuffer;
	std::vector< float > m_speakerWorld;
	std::vector< float > m_speakerGain;
	std::vector< std::pair< const ClientUser *, AudioOutputBuffer * > > m_mixList;
	std::vector< AudioOutputBuffer * > m_removeList;
};

#endif
