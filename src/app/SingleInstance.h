#ifndef DRENOT_APP_SINGLEINSTANCE_H_
#define DRENOT_APP_SINGLEINSTANCE_H_

#include <QtCore/QString>
#include <QtCore/QUrl>

/// Hands this start over to the instance that already runs: "url" with the URL when one is given,
/// else "focus". True when that instance carried it out.
bool handOverToRunningInstance(const QUrl &launchUrl);

/// The single-instance lock: "palvor.lock" in the data folder, held exclusively while the instance
/// runs. The file stays on disk afterwards; the next instance takes it over.
class SingleInstanceLock {
public:
	enum class Result {
		Acquired,
		/// Another process holds the lock.
		HeldElsewhere,
		/// The file could not be created; the instance runs without a lock.
		Unavailable,
	};

	SingleInstanceLock() = default;
	~SingleInstanceLock();

	SingleInstanceLock(const SingleInstanceLock &) = delete;
	SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

	/// Creates (or empties) the file, owner-only, and locks it without waiting.
	Result acquire(const QString &path);
	/// Lets go of the lock and closes the file; the file stays.
	void release();
	bool isHeld() const { return m_fd >= 0; }

private:
	int m_fd = -1;
};

#endif
