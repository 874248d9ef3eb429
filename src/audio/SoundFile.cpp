/*
 * Reads sound files through libsndfile's virtual I/O, with the QFile member doing every read, seek
 * and size query, so Qt resource paths work like disk paths. The static vio callbacks find the
 * SoundFile again through the user pointer passed to openVirtual, so the object must stay put
 * while the handle is open. The destructor closes the handle before the file.
 */
#include "audio/SoundFile.h"

#include "audio/SndfileLibrary.h"

#include <mutex>

// The resource file of the built-in sounds lives in this static library; nothing references its
// initialiser, so it is registered explicitly.
static void initBuiltInSoundResources() {
	Q_INIT_RESOURCE(drenot_sounds);
}

void SoundFile::registerBuiltInSounds() {
	// call_once registers the resources a single time even when files are constructed on several
	// threads at once.
	static std::once_flag once;
	std::call_once(once, initBuiltInSoundResources);
}

SoundFile::SoundFile(const QString &fileName) {
	registerBuiltInSounds();
	// Set before opening so that channels() gives 1 rather than 0 when the file cannot be opened.
	info.channels = 1;
	file.setFileName(fileName);
	if (!file.open(QIODevice::ReadOnly)) {
		return;
	}
	SF_VIRTUAL_IO io;
	io.get_filelen = &SoundFile::vioGetFileLength;
	io.seek = &SoundFile::vioSeek;
	io.read = &SoundFile::vioRead;
	io.write = &SoundFile::vioWrite;
	io.tell = &SoundFile::vioTell;
	handle = SndfileLibrary::get().openVirtual(&io, SFM_READ, &info, this);
	if (!handle) {
		// With a null handle, sf_strerror reports the most recent failure to open.
		qWarning("AudioOutputSample: Failed to open sound-file: %s", SndfileLibrary::get().strerror(nullptr));
	}
}

SoundFile::~SoundFile() {
	if (handle) {
		SndfileLibrary::get().close(handle);
	}
	file.close();
}

bool SoundFile::isOpen() const {
	return handle && file.isOpen();
}

int SoundFile::errorNumber() const {
	return SndfileLibrary::get().error(handle);
}

QString SoundFile::errorString() const {
	return QString::fromUtf8(SndfileLibrary::get().strerror(handle));
}

sf_count_t SoundFile::read(float *buffer, sf_count_t count) {
	// Without a handle, read reports 0 frames and seek reports -1, the same values as a failed
	// libsndfile call.
	return handle ? SndfileLibrary::get().readFloat(handle, buffer, count) : 0;
}

sf_count_t SoundFile::seek(sf_count_t frames, int whence) {
	return handle ? SndfileLibrary::get().seek(handle, frames, whence) : -1;
}

sf_count_t SoundFile::vioGetFileLength(void *user) {
	auto *self = static_cast< SoundFile * >(user);
	return self->file.isOpen() ? self->file.size() : -1;
}

sf_count_t SoundFile::vioSeek(sf_count_t offset, int whence, void *user) {
	auto *self = static_cast< SoundFile * >(user);
	if (!self->file.isOpen()) {
		return -1;
	}
	// SEEK_SET takes the offset as the position itself. For example, SEEK_END with -4 on a
	// 100-byte file targets byte 96.
	qint64 target = offset;
	if (whence == SEEK_CUR) {
		target = self->file.pos() + offset;
	} else if (whence == SEEK_END) {
		target = self->file.size() + offset;
	}
	// A seek before the start of the file is refused; the position stays where it was.
	if (target < 0 || !self->file.seek(target)) {
		return -1;
	}
	return self->file.pos();
}

sf_count_t SoundFile::vioRead(void *buffer, sf_count_t count, void *user) {
	auto *self = static_cast< SoundFile * >(user);
	if (!self->file.isOpen()) {
		return -1;
	}
	// QFile::read gives -1 on error and fewer bytes at the end of the file; both pass straight
	// back to libsndfile.
	return self->file.read(static_cast< char * >(buffer), count);
}

sf_count_t SoundFile::vioWrite(const void *buffer, sf_count_t count, void *user) {
	auto *self = static_cast< SoundFile * >(user);
	if (!self->file.isOpen()) {
		return -1;
	}
	return self->file.write(static_cast< const char * >(buffer), count);
}

sf_count_t SoundFile::vioTell(void *user) {
	auto *self = static_cast< SoundFile * >(user);
	return self->file.isOpen() ? self->file.pos() : -1;
}

#include "moc_SoundFile.cpp"
