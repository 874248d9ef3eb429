#ifndef DRENOT_NET_PALVORSSL_H_
#define DRENOT_NET_PALVORSSL_H_

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QSsl>
#include <QtNetwork/QSslCipher>

/// Process-wide TLS defaults of the control connections.
namespace PalvorSSL {

/// The ciphers an OpenSSL cipher string selects, in the library's preference order, restricted to
/// those the TLS layer knows. Empty (after a warning) when the string cannot be used.
QList< QSslCipher > ciphersFromOpenSSLCipherString(const QString &cipherString);

/// Adds the system's CA certificates to the default TLS configuration and drops those whose
/// subject organization contains "Skype".
void applyCaCertificateFilter();

/// Display name of a TLS protocol version.
QString protocolToString(QSsl::SslProtocol protocol);

} // namespace PalvorSSL

#endif // DRENOT_NET_PALVORSSL_H_
