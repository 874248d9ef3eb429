/*
 * Loads libsndfile at run time and resolves each function the engine calls into one process-wide
 * table, built on the first call to get. If the library or any symbol is missing, the table is
 * filled with stubs instead: they fail every open and report a fixed error text, so callers never
 * test the pointers for null.
 */
#include "audio/SndfileLibrary.h"

#include <QtCore/QLibrary>

namespace {

/// What stands in for the library when it cannot be loaded: nothing opens, and the error says so.
SndfileLibrary unavailable() {
	SndfileLibrary none;
	// Each stub returns what libsndfile returns on failure: null handles, zero counts and -1 from
	// a seek.
	none.open = [](const char *, int, SF_INFO *) -> SNDFILE * { return nullptr; };
	none.openVirtual = [](SF_VIRTUAL_IO *, int, SF_INFO *, void *) -> SNDFILE * { return nullptr; };
	none.close = [](SNDFILE *) { return 0; };
	none.error = [](SNDFILE *) { return static_cast< int >(SF_ERR_SYSTEM); };
	none.strerror = [](SNDFILE *) { return "the sound-file library (libsndfile) could not be loaded"; };
	none.readFloat = [](SNDFILE *, float *, sf_count_t) -> sf_count_t { return 0; };
	none.writeFloat = [](SNDFILE *, const float *, sf_count_t) -> sf_count_t { return 0; };
	none.seek = [](SNDFILE *, sf_count_t, int) -> sf_count_t { return -1; };
	none.setString = [](SNDFILE *, int, const char *) { return static_cast< int >(SF_ERR_SYSTEM); };
	none.command = [](SNDFILE *, int, void *, int) { return 0; };
	return none;
}

template < typename Function > bool resolve(QLibrary &library, const char *name, Function &function) {
	function = reinterpret_cast< Function >(library.resolve(name));
	return function != nullptr;
}

} // namespace

const SndfileLibrary &SndfileLibrary::get() {
	// A function-local static is initialised once even under concurrent first calls, so every
	// thread gets the same table.
	static const SndfileLibrary library = [] {
		// Stays loaded for the rest of the process: open files may live anywhere.
		QLibrary file(QStringLiteral("sndfile"), 1);
		SndfileLibrary loaded;
		// The && chain stops at the first missing symbol and leaves later members unset; that
		// partial table is then thrown away in favour of the stubs.
		const bool complete =
		    file.load() && resolve(file, "sf_open", loaded.open) &&
		    resolve(file, "sf_open_virtual", loaded.openVirtual) && resolve(file, "sf_close", loaded.close) &&
		    resolve(file, "sf_error", loaded.error) && resolve(file, "sf_strerror", loaded.strerror) &&
		    resolve(file, "sf_read_float", loaded.readFloat) && resolve(file, "sf_write_float", loaded.writeFloat) &&
		    resolve(file, "sf_seek", loaded.seek) && resolve(file, "sf_set_string", loaded.setString) &&
		    resolve(file, "sf_command", loaded.command);
		if (!complete) {
			qWarning("Sound files: %s", qUtf8Printable(file.errorString()));
			return unavailable();
		}
		return loaded;
	}();
	return library;
}
