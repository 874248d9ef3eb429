#ifndef DRENOT_AUDIO_AUDIOINPUT_H_
#define DRENOT_AUDIO_AUDIOINPUT_H_

#include <QtCore/QThread>

#include <atomic>
#include <cstdint>

/// Sample format of a capture stream.
enum class InputSampleFormat { Int16 = 0, Float32 = 1 };

/// The capture side of the audio engine: a thread of a backend that opens the microphone (and,
/// with echo cancellation, the speakers' loopback) and hands their samples to the capture
/// pipeline through addMic and addEcho. The backend sets the stream fields below before it calls
/// initializeMixer; they are read on the capture thread only.
class AudioInput : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(AudioInput)
public:
	AudioInput();
	~AudioInput() override;

	/// Clears the running flag; the thread ends at its next wait.
	void requestStop() { bRunning.store(false); }
	bool isRunning() const { return bRunning.load(); }

	/// Microphone and echo frames handed over since the start (capture thread; any thread may read).
	std::uint64_t micFramesReceived() const { return m_micFrames.load(); }
	std::uint64_t echoFramesReceived() const { return m_echoFrames.load(); }

	// The server's bandwidth limit.
	/// GUI thread: takes the server's maximum bandwidth in bits per second (-1 lifts the limit).
	static void applyBandwidthLimit(int limit);

signals:
	/// The captured block before encoding; its receivers run on the capture thread.
	void audioInputEncountered(short *samples, unsigned int sampleCount, unsigned int channelCount,
	                           unsigned int sampleRate, bool isSpeech);

protected:
	/// Sizes the pipeline for the stream fields (capture thread, before the first addMic).
	virtual void initializeMixer();
	/// Frames of the microphone stream in micFormat with micChannels interleaved channels.
	virtual void addMic(const void *data, unsigned int frames);
	/// Frames of the echo stream in echoFormat with echoChannels interleaved channels.
	virtual void addEcho(const void *data, unsigned int frames);

	InputSampleFormat micFormat = InputSampleFormat::Float32;
	InputSampleFormat echoFormat = InputSampleFormat::Float32;
	unsigned int micChannels = 0;
	unsigned int micFrequency = 0;
	/// 0 means that there is no echo stream.
	unsigned int echoChannels = 0;
	unsigned int echoFrequency = 0;
	/// Samples per 10 ms at the microphone's rate.
	unsigned int micLength = 480;
	std::atomic< bool > bRunning{true};

private:
	std::atomic< std::uint64_t > m_micFrames{0};
	std::atomic< std::uint64_t > m_echoFrames{0};
};

#endif
