#ifndef DRENOT_CORE_SSLLOCKS_H_
#define DRENOT_CORE_SSLLOCKS_H_

#include <memory>
#include <mutex>
#include <vector>

/// Starts the TLS library and holds the lock array that older TLS libraries asked of their users
/// (the current one needs a single lock and does its own locking).
class SslLocks {
public:
	/// Initialises TLS with its error strings and allocates the locks; a failed allocation is fatal.
	SslLocks();
	~SslLocks();

	SslLocks(const SslLocks &) = delete;
	SslLocks &operator=(const SslLocks &) = delete;

	/// Deletes the locks.
	void release();
	std::size_t count() const { return m_locks.size(); }

private:
	std::vector< std::unique_ptr< std::mutex > > m_locks;
};

#endif
