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

/// True when the e-mail address may go into a certificate: it holds no ",", CR or LF, each of
/// which would add further names to the certificate's alternative names.
bool isAcceptableEmail(const QString &email);

/// A new self-signed identity (RSA 2048, one certificate). An empty name gives the common name
/// "Drenot User". When generation fails, or the e-mail is not acceptable, the result does not
/// pass `validate`.
IdentityKeyPair generate(QString name = QString(), const QString &email = QString());

/// The identity inside a PKCS#12 blob, or the empty pair when the data is no PKCS#12 form, the
/// password is wrong, the key is missing, is no RSA key or does not match the certificate.
/// The password is tried only when the blob does not open without one.
IdentityKeyPair importPkcs12(const QByteArray &data, const QString &password = QString());

/// The identity as a PKCS#12 blob with an empty password (leaf, key, then the rest of the chain
/// as CA certificates), or empty bytes when the identity holds no certificate or cannot be
/// exported.
QByteArray exportPkcs12(const IdentityKeyPair &keyPair);

/// Why writing an identity file failed.
enum class WriteError {
	None,
	Open,        ///< the file could not be created in its folder
	Permissions, ///< the file could not be made owner-only
	Write,       ///< not all bytes reached the disk, or the file could not be put in place
};

/// Writes data to path, readable and writable by the owner only. The bytes go to a new file in the
/// same folder first, which then replaces path; on any failure path is left as it was.
WriteError writeFile(const QString &path, const QByteArray &data);

/// Like writeFile, but never replaces an existing file: when path exists, the data goes beside it
/// under the first free name "<base>-2.<suffix>", "<base>-3.<suffix>", ... Returns the path written,
/// or an empty string on failure.
QString writeFileBeside(const QString &path, const QByteArray &data);

} // namespace Identity

/// Builds a self-signed client certificate and its key. On success replaces certificate and key
/// and returns true; on failure returns false and leaves them unchanged.
bool generateSelfSignedCertificate(const QString &name, const QString &email, QSslCertificate &certificate,
                                   QSslKey &key);

#endif
