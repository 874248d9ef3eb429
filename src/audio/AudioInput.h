#ifndef DRENOT_AUDIO_AUDIOINPUT_H_
#define DRENOT_AUDIO_AUDIOINPUT_H_

#include "audio/AudioChunk.h"
#include "audio/InputDownMix.h"
#include "audio/InputSampleFormat.h"
#include "net/UdpPacketCodec.h"
#include "settings/PublishedSettings.h"
#include "settings/Settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QThread>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class AudioInputServices;
class AudioOutputSample;
class Denoiser;
class FrameResampler;
class Resynchronizer;
class VoiceRoute;
struct OpusEncoder;
struct SpeexEchoState_;
struct SpeexPreprocessState_;

/// The capture engine: the thread of a backend that opens the microphone (and, with echo
/// cancellation, the speakers' loopback) and hands their samples over through addMic and addEcho.
/// The base turns whatever the device delivers into mono 16-bit frames of 480 samples at 48 kHz,
/// pairs each with its speaker frame, cleans it (echo cancellation, noise suppression, automatic
/// gain, dereverberation), decides whether it is speech to send, encodes it with Opus and hands
/// the packets to the connection.
///
/// The backend sets the stream fields below and calls initializeMixer before the first addMic;
/// everything after that runs on the capture thread. Level statistics are atomics that other
/// threads read. The settings are the copy the GUI thread published last, taken at the start of
/// each frame and of the mixer's set-up; the global state's cross-thread fields are atomics.
class AudioInput : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(AudioInput)
public:
	/// Whether the user was away: the shortcut engine turns Idle into ReturnedFromIdle.
	enum class ActivityState { Idle = 0, ReturnedFromIdle = 1, Active = 2 };

	/// Reads the settings the global state publishes (defaults while there is none).
	AudioInput();
	/// Reads the settings published, which must outlive the object.
	explicit AudioInput(const PublishedSettings &published);
	/// Ends the thread (waiting without limit), then frees the processors.
	~AudioInput() override;

	/// Clears the running flag; the thread ends at its next wait.
	void requestStop() { bRunning.store(false); }
	bool isRunning() const { return bRunning.load(); }
	bool isActive() const { return QThread::isRunning(); }
	/// Any thread: the noise suppressor, the preprocessor and the echo canceller are built anew,
	/// from the settings of that moment, before the next frame.
	void requestProcessorReset() { m_resetProcessorRequested.store(true); }

	/// Sample frames handed over since the start (capture thread; any thread may read).
	std::uint64_t micFramesReceived() const { return m_micFrames.load(); }
	std::uint64_t echoFramesReceived() const { return m_echoFrames.load(); }

	/// GUI thread, before the thread starts: where cues, the recorder, the loopback user and the
	/// plugins are reached. Also connects the main window's actions.
	void setServices(std::shared_ptr< AudioInputServices > services);
	/// GUI thread, before the thread starts: the connection packets are sent to and the output
	/// whose cues play and whose recorder takes the own voice (null: an empty route of its own).
	void setRoute(std::shared_ptr< const VoiceRoute > route);

	/// Any thread (the shortcut engine, on every button press): ends the idle period.
	void noteActivity();

	// Bandwidth.

	/// Bits per second that voice at bitrate with frames per packet takes on the network.
	static int networkBandwidth(const Settings &settings, int bitrate, int frames);
	struct BandwidthFit {
		int bitrate = 0;
		int frames = 0;
		bool allowLowDelay = false;
	};
	/// The bitrate, frames per packet and low-delay permission that fit limit (-1 = no limit).
	static BandwidthFit fitToBandwidth(const Settings &settings, int limit);
	/// GUI thread: the server's maximum bandwidth (-1 when the connection ended). Tells the user
	/// when the quality had to be lowered and gives the running input the fitted values.
	static void applyBandwidthLimit(int limit);

	// Level statistics of the last frame (capture thread writes, others read).
	std::atomic< int > micPeak{1};
	std::atomic< float > micLevel{-96.0f};
	std::atomic< float > speakerLevel{0.0f};
	std::atomic< float > signalLevel{-96.0f};
	std::atomic< float > cleanMicLevel{-96.0f};
	std::atomic< float > speechProbability{0.0f};
	std::atomic< int > packetBitrate{0};

	/// The noise suppression in effect (after the fallback when the suppressor is missing).
	Settings::NoiseCancelMode activeNoiseCancelMode() const { return m_noiseCancelMode.load(); }
	/// Any thread: whether the processing is set up with an echo canceller.
	bool hasEchoCanceller() const;
	/// Any thread: whether the capture thread has set up its processing (there is a preprocessor).
	bool hasPreprocessor() const;
	/// Any thread: whether the last frame was transmitted.
	bool previousVoice() const { return m_previousVoice.load(); }

	/// Any thread, for displays: the preprocessor's power spectrum and noise estimate of the last
	/// frame and its automatic gain in whole decibels, read under the processing lock. False, with
	/// nothing changed, while there is no preprocessor.
	bool readPreprocessorFigures(std::vector< int > &powerSpectrum, std::vector< int > &noiseSpectrum, int &gain) const;
	/// Any thread, for displays: the echo canceller's filter taps, read under the processing lock.
	/// False, with nothing changed, while echo is not cancelled.
	bool readEchoImpulseResponse(std::vector< int > &response) const;

	std::atomic< ActivityState > activityState{ActivityState::Active};
	/// Monotonic microseconds of the last activity.
	std::atomic< std::uint64_t > idleTimerStart{0};

	// Written by applyBandwidthLimit (GUI thread), read at the next packet.
	std::atomic< int > bitrate{0};
	std::atomic< int > framesPerPacket{0};
	std::atomic< bool > allowLowDelay{false};

signals:
	/// Toggle the main window's deafen and mute actions (idle action and its undo).
	void doDeaf();
	void doMute();
	/// The mute cue played; the main window may explain it.
	void doMuteCue();
	/// A frame about to be encoded; receivers run on the capture thread and may change it.
	void audioInputEncountered(short *samples, unsigned int sampleCount, unsigned int channelCount,
	                           unsigned int sampleRate, bool isSpeech);

protected:
	/// Sizes the pipeline for the stream fields; called again whenever they change.
	virtual void initializeMixer();
	/// frames interleaved sample frames of the microphone in micFormat.
	virtual void addMic(const void *data, unsigned int frames);
	/// frames interleaved sample frames of the speakers in echoFormat; only with echoChannels > 0.
	virtual void addEcho(const void *data, unsigned int frames);
	/// Rebuilds the processors when a rebuild is due (at the start of each frame).
	void resetAudioProcessor();
	/// Processes one 10 ms frame: cleaning, the transmit decision, encoding and sending.
	void encodeAudioFrame(AudioChunk chunk);

	/// Monotonic microseconds; tests move the clock.
	virtual std::uint64_t nowMicroseconds() const;
	/// Hands a finished packet to its destination: the recorder, the loopback user or the server.
	virtual void dispatchPacket(Palvor::Protocol::AudioPacketData &packet);

	/// The settings of the current frame (capture thread; the constructor's on the GUI thread).
	const Settings &settings() const { return *m_frameSettings; }
	/// The settings published last (any thread), for a backend that opens its devices.
	std::shared_ptr< const Settings > publishedSettings() const { return m_published->current(); }

	// Stream description, written by the backend before initializeMixer.
	unsigned int micFrequency = 48000;
	unsigned int echoFrequency = 48000;
	unsigned int micChannels = 0;
	/// 0 means that there is no speaker signal and echo cancellation is off.
	unsigned int echoChannels = 0;
	InputSampleFormat micFormat = InputSampleFormat::Float32;
	InputSampleFormat echoFormat = InputSampleFormat::Float32;

	// Derived by initializeMixer.
	unsigned int micLength = 480;
	unsigned int echoLength = 480;
	unsigned int micSampleSize = 0;
	unsigned int echoSampleSize = 0;
	bool echoMultichannel = false;
	unsigned int echoFrameSize = 480;
	unsigned int echoResampleLength = 480;
	std::uint64_t micChannelMask = ~std::uint64_t(0);
	std::uint64_t echoChannelMask = ~std::uint64_t(0);

	std::atomic< bool > bRunning{true};

private:
	void deliverMicFrame(const float *samples);
	void deliverEchoFrame(const float *samples);
	void openDumpFiles();
	void dump(QFile &file, const short *samples, unsigned int count);
	void createEncoder();
	/// The transmit decision and what follows it, for the cleaned working frame.
	void decideAndSend(short *frame, int voiceTarget);
	void playCues(bool speech, bool pushToTalk);
	void handleSilence();
	void bufferFrame(const short *frame, bool speech, bool pushToTalk, int voiceTarget);
	/// Sends one encoded packet of the frames buffered so far.
	void sendAudioFrame(const unsigned char *data, int length, bool terminator, int voiceTarget);

	/// Guards the preprocessor, the echo canceller and the denoiser; held for the whole handling
	/// of a frame, encoding and sending included; displays take it to read the processors.
	mutable std::mutex processorLock;

	/// Takes the settings published last for the frame that starts.
	void takeSettings() { m_frameSettings = m_published->current(); }

	const PublishedSettings *m_published;
	std::shared_ptr< const Settings > m_frameSettings;
	std::shared_ptr< AudioInputServices > m_services;
	std::shared_ptr< const VoiceRoute > m_route;

	InputMixer m_micMixer = nullptr;
	InputMixer m_echoMixer = nullptr;
	std::unique_ptr< FrameResampler > m_micResampler;
	std::unique_ptr< FrameResampler > m_echoResampler;
	std::vector< float > m_micInput;
	std::vector< float > m_echoInput;
	unsigned int m_micFilled = 0;
	unsigned int m_echoFilled = 0;

	SpeexPreprocessState_ *m_preprocessor = nullptr;
	SpeexEchoState_ *m_echoCanceller = nullptr;
	std::unique_ptr< Denoiser > m_denoiser;
	std::atomic< Settings::NoiseCancelMode > m_noiseCancelMode{Settings::NoiseCancelMode::Off};
	std::atomic< bool > m_resetProcessorRequested{true};
	std::unique_ptr< Resynchronizer > m_resynchronizer;

	bool m_dumpStreams = false;
	QFile m_rawMicrophoneDump;
	QFile m_speakerDump;
	QFile m_processedMicrophoneDump;

	OpusEncoder *m_encoder = nullptr;
	bool m_resetEncoderRequested = true;
	std::vector< short > m_frameBuffer;
	int m_bufferedFrames = 0;
	Palvor::Protocol::AudioCodec m_codec = Palvor::Protocol::AudioCodec::Opus;
	int m_frameCounter = 0;
	Palvor::Protocol::VoicePacketEncoder m_packetEncoder;

	std::atomic< bool > m_previousVoice{false};
	bool m_previousPushToTalk = false;
	/// Frames since the level last qualified as voice. No voice has been heard before the first
	/// frame, so no hold is running then: a start transmits nothing until the level says so.
	int m_holdFrames = std::numeric_limits< int >::max();
	int m_silentFrames = 0;
	/// Monotonic microseconds at which the mute cue last played; 0 = never.
	std::uint64_t m_muteCuePlayed = 0;
	AudioOutputSample *m_cueSample = nullptr;

	std::atomic< std::uint64_t > m_micFrames{0};
	std::atomic< std::uint64_t > m_echoFrames{0};
};

#endif
