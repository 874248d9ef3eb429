#ifndef DRENOT_AUDIO_SNDFILELIBRARY_H_
#define DRENOT_AUDIO_SNDFILELIBRARY_H_

#include <sndfile.h>

/// The functions of libsndfile that the engine calls, loaded the first time a sound file is read
/// or written instead of with the program: the library and its codecs (FLAC, Vorbis, MPEG) then
/// cost nothing at a start that plays no sound. Without the library every open fails and the error
/// text says why. Any thread.
struct SndfileLibrary {
	decltype(&::sf_open) open;
	decltype(&::sf_open_virtual) openVirtual;
	decltype(&::sf_close) close;
	decltype(&::sf_error) error;
	decltype(&::sf_strerror) strerror;
	decltype(&::sf_read_float) readFloat;
	decltype(&::sf_write_float) writeFloat;
	decltype(&::sf_seek) seek;
	decltype(&::sf_set_string) setString;
	decltype(&::sf_command) command;

	static const SndfileLibrary &get();
};

#endif
