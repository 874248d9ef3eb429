#ifndef DRENOT_AUDIO_HUSHVANELIBRARY_H_
#define DRENOT_AUDIO_HUSHVANELIBRARY_H_

#include <QtCore/QString>

#include <memory>

struct HushvaneState;

/// The noise suppressor library "libhushvane.so", loaded at run time by name: first from the
/// program's own folder, then through the system's library search. The process loads it once;
/// a missing library or a missing function leaves it unavailable.
class HushvaneLibrary {
public:
	using CreateFunction = HushvaneState *(*)(void *);
	using ProcessFunction = float (*)(HushvaneState *, short *, const float *);
	using DestroyFunction = void (*)(HushvaneState *);

	/// The process's library, loaded on first use (any thread).
	static const HushvaneLibrary &instance();

	/// Loads the library from path (for tests and the benchmark); unavailable when it fails.
	explicit HushvaneLibrary(const QString &path);

	bool available() const { return create && process && destroy; }
	/// Why loading failed; empty when it succeeded.
	const QString &errorString() const { return m_error; }

	/// The library's functions; all null while it is unavailable.
	CreateFunction create = nullptr;
	ProcessFunction process = nullptr;
	DestroyFunction destroy = nullptr;

private:
	HushvaneLibrary() = default;
	bool load(const QString &path);

	QString m_error;
};

/// One suppressor state of the library; empty when the library is unavailable or refused to
/// create a state.
class Denoiser {
public:
	Denoiser() = default;
	explicit Denoiser(const HushvaneLibrary &library);
	~Denoiser();
	Denoiser(const Denoiser &) = delete;
	Denoiser &operator=(const Denoiser &) = delete;

	explicit operator bool() const { return m_state != nullptr; }
	/// Writes the denoised, clamped samples of in (480 floats in the 16-bit range) to out.
	float processFrameClamped(short *out, const float *in) const;

private:
	const HushvaneLibrary *m_library = nullptr;
	HushvaneState *m_state = nullptr;
};

#endif
