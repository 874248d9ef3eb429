#ifndef DRENOT_IDENTITY_IDENTITYKEYPAIR_H_
#define DRENOT_IDENTITY_IDENTITYKEYPAIR_H_

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

/// The client identity: the certificate chain, leaf first, and its private key. Empty means
/// no identity.
struct IdentityKeyPair {
	QList< QSslCertificate > certificates;
	QSslKey privateKey;

	IdentityKeyPair() = default;
	IdentityKeyPair(QList< QSslCertificate > chain, QSslKey key)
	    : certificates(std::move(chain)), privateKey(std::move(key)) {}

	bool operator==(const IdentityKeyPair &other) const {
		return certificates == other.certificates && privateKey == other.privateKey;
	}
	bool operator!=(const IdentityKeyPair &other) const { return !(*this == other); }
};

#endif
