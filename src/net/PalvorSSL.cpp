/*
 * Sets up TLS for the whole process: it turns a cipher string into Qt ciphers through a temporary
 * OpenSSL context, rewrites the default CA list and names protocol versions. The CA filter changes
 * the shared default configuration, so every socket configured after it runs sees the result.
 */
#include "net/PalvorSSL.h"

#include <QtCore/QSet>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <openssl/ssl.h>

namespace PalvorSSL {

QList< QSslCipher > ciphersFromOpenSSLCipherString(const QString &cipherString) {
	QList< QSslCipher > ciphers;
	const QByteArray latin1 = cipherString.toLatin1();

	const SSL_METHOD *method = TLS_method();
	if (!method) {
		qWarning("PalvorSSL: unable to get SSL method");
		return ciphers;
	}
	SSL_CTX *context = SSL_CTX_new(method);
	if (!context) {
		qWarning("PalvorSSL: unable to allocate SSL_CTX");
		return ciphers;
	}
	// Starts null so the shared cleanup can free it whether or not SSL_new ran; SSL_free does
	// nothing with null.
	SSL *connection = nullptr;
	// The TLS 1.3 suites are configured apart from the cipher string and would always lead the
	// list; leave them out so that the list holds what the string selects.
	SSL_CTX_set_ciphersuites(context, "");
	if (SSL_CTX_set_cipher_list(context, latin1.constData()) != 1) {
		qWarning("PalvorSSL: error parsing OpenSSL cipher string in ciphersFromOpenSSLCipherString");
	} else if (!(connection = SSL_new(context))) {
		qWarning("PalvorSSL: unable to create SSL object in ciphersFromOpenSSLCipherString");
	} else {
		// SSL_get_cipher_list returns null past the last selected cipher, which ends the loop.
		for (int index = 0;; ++index) {
			const char *name = SSL_get_cipher_list(connection, index);
			if (!name) {
				break;
			}
			const QSslCipher cipher(QString::fromLatin1(name));
			// Names Qt does not recognise give a null cipher and are skipped.
			if (!cipher.isNull()) {
				ciphers << cipher;
			}
		}
	}
	// Reached on every path once the context exists, so each object is freed exactly once.
	SSL_free(connection);
	SSL_CTX_free(context);
	return ciphers;
}

void applyCaCertificateFilter() {
	// Every new handler runs the filter again: add only the system certificates that are not in
	// the list yet, so that it does not grow with each connection.
	QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
	QList< QSslCertificate > withSystem = configuration.caCertificates();
	QSet< QSslCertificate > present(withSystem.cbegin(), withSystem.cend());
	for (const QSslCertificate &certificate : QSslConfiguration::systemCaCertificates()) {
		if (!present.contains(certificate)) {
			present.insert(certificate);
			withSystem << certificate;
		}
	}
	configuration.setCaCertificates(withSystem);
	// The merged list is stored first, and the second pass reads it back from the default.
	QSslConfiguration::setDefaultConfiguration(configuration);

	configuration = QSslConfiguration::defaultConfiguration();
	const QList< QSslCertificate > before = configuration.caCertificates();
	QList< QSslCertificate > kept;
	for (const QSslCertificate &certificate : before) {
		bool excluded = false;
		for (const QString &organization : certificate.subjectInfo(QSslCertificate::Organization)) {
			// One matching organization entry, in any letter case, is enough to drop the
			// certificate.
			if (organization.contains(QLatin1String("Skype"), Qt::CaseInsensitive)) {
				excluded = true;
				break;
			}
		}
		if (!excluded) {
			kept << certificate;
		}
	}
	configuration.setCaCertificates(kept);
	QSslConfiguration::setDefaultConfiguration(configuration);

	qWarning("SSL: CA certificate filter applied. Filtered size: %i, original size: %i", kept.size(), before.size());
}

QString protocolToString(QSsl::SslProtocol protocol) {
	// Several enumerators are deprecated; the warning is silenced only around the switch.
	QT_WARNING_PUSH
	QT_WARNING_DISABLE_DEPRECATED
	switch (protocol) {
	case QSsl::SslV3:
		return QStringLiteral("SSL 3");
	case QSsl::SslV2:
		return QStringLiteral("SSL 2");
	case QSsl::TlsV1_0:
		return QStringLiteral("TLS 1.0");
	case QSsl::TlsV1_1:
		return QStringLiteral("TLS 1.1");
	case QSsl::TlsV1_2:
		return QStringLiteral("TLS 1.2");
	case QSsl::AnyProtocol:
		return QStringLiteral("AnyProtocol");
	case QSsl::TlsV1SslV3:
		return QStringLiteral("TlsV1SslV3");
	case QSsl::SecureProtocols:
		return QStringLiteral("SecureProtocols");
	case QSsl::TlsV1_3:
		return QStringLiteral("TLS 1.3");
	// Any value without a case gets the fixed unknown name.
	default:
		break;
	}
	QT_WARNING_POP
	return QStringLiteral("UnknownProtocol");
}

} // namespace PalvorSSL
