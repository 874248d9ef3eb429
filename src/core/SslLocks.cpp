/*
 * Starts TLS through Qt and OpenSSL, then creates one mutex for each lock slot the library
 * reports.
 */
#include "core/SslLocks.h"

#include <QtCore/QtGlobal>
#include <QtNetwork/QSslSocket>

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <new>

SslLocks::SslLocks() {
	// Called only for its side effect of setting up Qt's TLS support; the result is ignored.
	QSslSocket::supportsSsl();
	OPENSSL_init_ssl(0, nullptr);
	OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);

	try {
		const int count = CRYPTO_num_locks();
		m_locks.reserve(static_cast< std::size_t >(count));
		for (int i = 0; i < count; ++i) {
			m_locks.push_back(std::make_unique< std::mutex >());
		}
	} catch (const std::bad_alloc &) {
		// qFatal ends the process, so a constructed object always holds the full set of locks.
		qFatal("SSLLocks: unable to allocate locks array");
	}
}

SslLocks::~SslLocks() {
	release();
}

// After this count() is 0; the destructor calling it again does no harm.
void SslLocks::release() {
	m_locks.clear();
	m_locks.shrink_to_fit();
}
