#include "audio/HushvaneLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

namespace {

constexpr const char *kLibraryName = "libhushvane.so";

/// The folder of the running program, also when no application object exists.
QString programFolder() {
	const QFileInfo exe(QStringLiteral("/proc/self/exe"));
	return exe.exists() ? QFileInfo(exe.canonicalFilePath()).absolutePath() : QString();
}

} // namespace

const HushvaneLibrary &HushvaneLibrary::instance() {
	static const HushvaneLibrary library = [] {
		HushvaneLibrary loaded;
#ifdef DRENOT_DEVELOPMENT_BUILD
		// Tests point the program at another file, or at one that does not exist.
		const QString testPath = qEnvironmentVariable("DRENOT_TEST_HUSHVANE_LIBRARY");
		if (!testPath.isEmpty()) {
			loaded.load(testPath);
			return loaded;
		}
#endif
		const QString beside = QDir(programFolder()).filePath(QLatin1String(kLibraryName));
		if (!(QFileInfo::exists(beside) && loaded.load(beside))) {
			loaded.load(QLatin1String(kLibraryName));
		}
		return loaded;
	}();
	return library;
}

HushvaneLibrary::HushvaneLibrary(const QString &path) {
	load(path);
}

bool HushvaneLibrary::load(const QString &path) {
	// The library stays loaded for the rest of the process: states made by it may live anywhere.
	QLibrary library(path);
	library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
	if (!library.load()) {
		m_error = library.errorString();
		return false;
	}
	create = reinterpret_cast< CreateFunction >(library.resolve("hushvane_create"));
	process = reinterpret_cast< ProcessFunction >(library.resolve("hushvane_process_frame_clamped"));
	destroy = reinterpret_cast< DestroyFunction >(library.resolve("hushvane_destroy"));
	if (!available()) {
		m_error = library.errorString();
		create = nullptr;
		process = nullptr;
		destroy = nullptr;
		return false;
	}
	m_error.clear();
	return true;
}

Denoiser::Denoiser(const HushvaneLibrary &library) {
	if (library.available()) {
		m_library = &library;
		m_state = library.create(nullptr);
	}
}

Denoiser::~Denoiser() {
	if (m_state) {
		m_library->destroy(m_state);
	}
}

float Denoiser::processFrameClamped(short *out, const float *in) const {
	return m_state ? m_library->process(m_state, out, in) : 0.0f;
}
