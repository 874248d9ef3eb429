#ifndef DRENOT_AUDIO_SOUNDFILE_H_
#define DRENOT_AUDIO_SOUNDFILE_H_

#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <sndfile.h>

/// One sound file read with libsndfile, every byte going through a QFile, so that files compiled
/// into the program's resources (":/on.ogg") play like files on disk.
class SoundFile : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(SoundFile)
public:
	/// Opens the file read-only and the sound stream on it; see `isOpen`.
	explicit SoundFile(const QString &fileName);
	~SoundFile() override;

	/// Makes the sounds built into the program available under ":/"; safe to call more than once.
	static void registerBuiltInSounds();

	bool isOpen() const;
	int errorNumber() const;
	QString errorString() const;
	int channels() const { return info.channels; }
	int sampleRate() const { return info.samplerate; }
	/// Reads up to count floats; returns the number read.
	sf_count_t read(float *buffer, sf_count_t count);
	sf_count_t seek(sf_count_t frames, int whence);

private:
	static sf_count_t vioGetFileLength(void *user);
	static sf_count_t vioSeek(sf_count_t offset, int whence, void *user);
	static sf_count_t vioRead(void *buffer, sf_count_t count, void *user);
	static sf_count_t vioWrite(const void *buffer, sf_count_t count, void *user);
	static sf_count_t vioTell(void *user);

	SNDFILE *handle = nullptr;
	SF_INFO info{};
	QFile file;
};

#endif
