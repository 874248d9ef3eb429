#ifndef DRENOT_AUDIO_VOICERECORDER_H_
#define DRENOT_AUDIO_VOICERECORDER_H_

#include "model/ClientUser.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

struct sf_private_tag;
class VoiceRoute;

/// The user under which the own voice reaches the mixer while recording: never registered, no
/// parent, session 0, the name "Recorder". The mixer records its stream but does not play it.
///
/// Held by counted references: the recorder's and that of the stream playing it, which may outlive
/// the recorder on another thread. The last reference deletes it on the thread it lives on.
class RecordUser : public ClientUser {
	Q_OBJECT
	Q_DISABLE_COPY(RecordUser)
public:
	static std::shared_ptr< RecordUser > create();
	~RecordUser() override;

private:
	RecordUser();
};

/// Writes the speech of a connection's users to mono sound files on a thread of its own.
///
/// The output thread hands in one block of samples per mixing period (`markBlockStart`, then
/// `addBuffer` per speaking user, or once with the sum in mix-down mode); the recorder thread
/// encodes the blocks with libsndfile, one file per user (or one summed file), each aligned to the
/// start of the recording by inserted silence. The object is owned through shared pointers (the
/// connection's `recorder` member and short-lived copies); it has no parent.
///
/// Threads: construction, `start`, `stop` and usually destruction on the GUI thread;
/// `markBlockStart` and `addBuffer` on the output thread; `getRecordUser` from the capture thread.
/// The signals are emitted on the recorder thread.
class VoiceRecorder : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(VoiceRecorder)
public:
	/// Index of the output format, as stored in recording_format; any other value writes WAV.
	enum RecordingFormat { Wav = 0, Vorbis, Au, Flac, Opus, Mp3, kFormatCount };

	struct Config {
		/// Hz; never 0.
		int sampleRate = 48000;
		/// Absolute path with "/" separators; may hold the variables %user, %date, %time, %host.
		QString fileName;
		bool mixDownMode = true;
		int recordingFormat = Wav;
		/// The connection recorded (its server version and host) and the output that plays the own
		/// voice under the recorder's user; null records without either. Read from the route on
		/// whichever thread needs them, never from the global state.
		std::shared_ptr< const VoiceRoute > route;
	};

	/// One queued block.
	struct RecordBuffer {
		int recordInfoIndex = 0;
		std::shared_ptr< float[] > samples;
		int sampleCount = 0;
		std::uint64_t absoluteStartSample = 0;
	};

	/// One output file; destroying it closes the file.
	struct RecordInfo {
		explicit RecordInfo(const QString &name) : userName(name) {}
		~RecordInfo();
		RecordInfo(const RecordInfo &) = delete;
		RecordInfo &operator=(const RecordInfo &) = delete;

		const QString userName;
		sf_private_tag *soundFile = nullptr;
		std::uint64_t lastWrittenAbsoluteSample = 0;
	};

	explicit VoiceRecorder(const Config &config);
	/// Stops without force, waits for the thread, closes every file still open and ends the
	/// own-voice stream.
	~VoiceRecorder() override;

	/// Output thread, once per mixed block before its addBuffer calls: the block starts at the
	/// sample position of the time since construction.
	void markBlockStart();
	/// The same for a given time since construction, in microseconds.
	void markBlockStartAt(std::uint64_t elapsedMicroseconds);
	/// Output thread. user is null in mix-down mode. Blocks arriving while not recording are
	/// dropped.
	void addBuffer(const ClientUser *user, std::shared_ptr< float[] > samples, int sampleCount);
	/// Ends the recording. Without force the blocks already queued are still written; with force
	/// the thread leaves its writing loop after the block in hand.
	void stop(bool force = false);

	RecordUser *getRecordUser() const { return m_recordUser.get(); }
	/// Monotonic microseconds at construction: the origin of sample positions and of the dialog's
	/// elapsed-time display.
	std::uint64_t clockStart() const { return m_clockStart; }
	bool isRecording() const { return m_recording.load(); }
	const Config &config() const { return m_config; }

	/// The path with every variable of components replaced; components in which a variable was
	/// replaced are sanitised. host is the value of %host.
	static QString expandFileNameTemplate(const QString &path, const QString &userName, const QDateTime &start,
	                                      const QString &host);
	/// The path expanded with this recording's start time and the current connection's host.
	QString expandFileNameTemplate(const QString &path, const QString &userName) const;
	/// One path component made safe as a file name on every common file system.
	static QString sanitizeFileNameComponent(const QString &component);
	/// candidate, or the first of "dir/base (1).suffix", "dir/base (2).suffix", ... that does not
	/// exist yet.
	static QString firstUnusedFileName(const QString &name);

	/// The translated description of a format in the format list.
	static QString formatDescription(int format);
	/// "wav", "ogg", "au", "flac", "opus" or "mp3".
	static QString formatDefaultExtension(int format);
	/// The libsndfile format word of a format (WAV for any unknown index).
	static int soundFileFormat(int format);

signals:
	void error(int code, const QString &text);
	void recording_started();
	void recording_stopped();

protected:
	void run() override;

private:
	using RecordInfoPtr = std::shared_ptr< RecordInfo >;

	/// Writes what is queued; false when the thread must end at once (the failure is reported).
	bool writePending();
	bool openFileFor(RecordInfo &info);
	/// Writes count samples; false (after reporting) when the file took fewer.
	bool writeSamples(RecordInfo &info, const float *samples, std::int64_t count);
	/// Reports a failure that ends the recording.
	void fail(int code, const QString &text);
	/// Closes every file and empties the queue; reports a file that could not be completed.
	void finish();
	bool serverTooOld() const;
	/// The host the route's connection was opened with once its session is synchronised, else
	/// "Unknown".
	QString currentHost() const;

	QHash< int, RecordInfoPtr > m_recordInfos;
	/// Held by value: queuing a block costs no allocation of its own.
	std::deque< RecordBuffer > m_pendingBuffers;
	const std::shared_ptr< RecordUser > m_recordUser;
	const std::uint64_t m_clockStart;
	std::mutex m_queueLock;
	std::mutex m_sleepLock;
	std::condition_variable m_wakeCondition;
	const Config m_config;
	std::atomic< bool > m_recording{false};
	std::atomic< bool > m_abortRequested{false};
	/// A stop or the destructor came; guarded by m_sleepLock, so a stop before the thread set
	/// `m_recording` is not overwritten by it.
	bool m_stopRequested = false;
	const QDateTime m_startDateTime;
	std::uint64_t m_blockStartSample = 0;
};

#endif
