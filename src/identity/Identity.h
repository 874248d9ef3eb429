#ifndef DRENOT_IDENTITY_IDENTITY_H_
#define DRENOT_IDENTITY_IDENTITY_H_

#include "identity/IdentityKeyPair.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

/// The client identity operations: validating, generating, importing and exporting the
/// certificate chain and private key that the client presents to servers.
///
/// The operations are stateless and reentrant; they never show, log or throw anything and report
/// every failure through their result alone.
namespace Identity {

/// True when the identity is usable: it has a private key, a non-empty chain and no null
/// certificate in it. Validity dates are not looked at.
bool validate(const IdentityKeyPair &keyPair);

/// A new self-signed identity (RSA 2048, one certificate). An empty name gives the common name
/// "Drenot User". When generation fails the result does not pass `validate`.
IdentityKeyPair generate(QString name = QString(), const QString &email = QString());

/// The identity inside a PKCS#12 blob, or the empty pair when the data is no PKCS#12 form, the
/// password is wrong, the key is missing, is no RSA key or does not match the certificate.
/// The password is tried only when the blob does not open without one.
IdentityKeyPair importPkcs12(const QByteArray &data, const QString &password = QString());

/// The identity as a PKCS#12 blob with an empty password (leaf, key, then the rest of the chain
/// as CA certificates), or empty bytes when the identity holds no certificate or cannot be
/// exported.
QByteArray exportPkcs12(const IdentityKeyPair &keyPair);

} // namespace Identity

/// Builds a self-signed client certificate and its key. On success replaces certificate and key
/// and returns true; on failure returns false and leaves them unchanged.
bool generateSelfSignedCertificate(const QString &name, const QString &email, QSslCertificate &certificate,
                                   QSslKey &key);

#endif
