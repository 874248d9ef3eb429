/*
 * Exercises PalvorSSL's cipher-string parsing, its protocol naming, and the CA certificate filter,
 * which acts on Qt's process-wide default SSL configuration. WarningCollector swaps in a Qt
 * message handler for its lifetime, so tests can assert on the exact warnings the code logs. Test
 * certificates come from running the openssl command-line tool, and the filter test stops if that
 * tool yields none.
 */
#include "net/PalvorSSL.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <gtest/gtest.h>

namespace {

/// Collects the developer warnings written while it lives.
class WarningCollector {
public:
	// Clears the shared list first, so a collector sees only messages from its own lifetime; the
	// list is static because the handler is a plain function with no object.
	WarningCollector() {
		s_messages.clear();
		m_previous = qInstallMessageHandler(&WarningCollector::handle);
	}
	// The previous handler has to be restored because Qt keeps one handler for the whole process.
	~WarningCollector() { qInstallMessageHandler(m_previous); }

	static QStringList messages() { return s_messages; }

private:
	static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_messages << message; }

	static QStringList s_messages;
	QtMessageHandler m_previous;
};

// Shared by every collector, so nested collectors would clear and share one list.
QStringList WarningCollector::s_messages;

const QString kDefaultCiphers =
    QStringLiteral("EECDH+AESGCM:EDH+aRSA+AESGCM:DHE-RSA-AES256-SHA:DHE-RSA-AES128-SHA:AES256-SHA:AES128-SHA");

TEST(PalvorSSL, DefaultCipherStringPrefersForwardSecretAesGcm) {
	const QList< QSslCipher > ciphers = PalvorSSL::ciphersFromOpenSSLCipherString(kDefaultCiphers);
	QStringList names;
	for (const QSslCipher &cipher : ciphers) {
		names << cipher.name();
	}
	// The exact list depends on the TLS backend, so only its ordering and a minimum size are
	// asserted.
	ASSERT_GE(names.size(), 6) << names.join(' ').toStdString();
	// Forward-secret AES-GCM first (ECDHE before DHE), the plain RSA suites last.
	int index = 0;
	// Walks the leading ECDHE run, and every suite in it must be GCM.
	while (index < names.size() && names.at(index).startsWith(QLatin1String("ECDHE-"))) {
		EXPECT_TRUE(names.at(index).contains(QLatin1String("GCM"))) << names.at(index).toStdString();
		++index;
	}
	EXPECT_GE(index, 2) << names.join(' ').toStdString();
	ASSERT_LT(index, names.size());
	EXPECT_TRUE(names.at(index).startsWith(QLatin1String("DHE-RSA-AES")) && names.at(index).contains("GCM"))
	    << names.join(' ').toStdString();
	// The last two entries must be the plain RSA suites, in string order.
	EXPECT_EQ(names.mid(names.size() - 2), QStringList({QStringLiteral("AES256-SHA"), QStringLiteral("AES128-SHA")}));
}

TEST(PalvorSSL, CipherStringFailures) {
	{
		WarningCollector warnings;
		// Unknown names make the whole string fail to parse, which gives an empty list and the
		// logged error.
		EXPECT_TRUE(PalvorSSL::ciphersFromOpenSSLCipherString(QStringLiteral("NO-SUCH-CIPHER:ALSO-NONE")).isEmpty());
		EXPECT_TRUE(warnings.messages().contains(
		    QStringLiteral("PalvorSSL: error parsing OpenSSL cipher string in ciphersFromOpenSSLCipherString")));
	}
	{
		// Parses, but selects only suites without encryption, which the TLS layer does not offer.
		WarningCollector warnings;
		const auto ciphers = PalvorSSL::ciphersFromOpenSSLCipherString(QStringLiteral("eNULL"));
		EXPECT_TRUE(ciphers.isEmpty());
		// Here the empty result must arrive without the parse error, which tells "nothing usable"
		// apart from "unparseable".
		EXPECT_FALSE(warnings.messages().join('\n').contains(QLatin1String("error parsing")));
	}
}

TEST(PalvorSSL, ProtocolNames) {
	// Several enum values in the table are deprecated in Qt, so the warning is silenced only
	// around it.
	QT_WARNING_PUSH
	QT_WARNING_DISABLE_DEPRECATED
	const std::pair< QSsl::SslProtocol, const char * > cases[] = {
	    {QSsl::SslV3, "SSL 3"},
	    {QSsl::SslV2, "SSL 2"},
	    {QSsl::TlsV1_0, "TLS 1.0"},
	    {QSsl::TlsV1_1, "TLS 1.1"},
	    {QSsl::TlsV1_2, "TLS 1.2"},
	    {QSsl::TlsV1_3, "TLS 1.3"},
	    {QSsl::AnyProtocol, "AnyProtocol"},
	    {QSsl::TlsV1SslV3, "TlsV1SslV3"},
	    {QSsl::SecureProtocols, "SecureProtocols"},
	    {QSsl::TlsV1_2OrLater, "UnknownProtocol"},
	    {QSsl::DtlsV1_2, "UnknownProtocol"},
	    {QSsl::UnknownProtocol, "UnknownProtocol"},
	};
	QT_WARNING_POP
	for (const auto &c : cases) {
		// Values without a name of their own, such as TlsV1_2OrLater and DtlsV1_2, fall through to
		// "UnknownProtocol".
		EXPECT_EQ(PalvorSSL::protocolToString(c.first).toStdString(), c.second);
	}
}

// Creates a self-signed EC certificate whose subject organization is the argument; it returns a
// null certificate if openssl fails to start, exits non-zero or runs past 20 seconds.
QSslCertificate makeCertificate(const QString &organization) {
	QTemporaryDir dir;
	const QString keyFile = dir.filePath(QStringLiteral("key.pem"));
	const QString certFile = dir.filePath(QStringLiteral("cert.pem"));
	QProcess openssl;
	openssl.start(QStringLiteral("openssl"),
	              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
	               QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
	               QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile, QStringLiteral("-days"),
	               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/O=%1/CN=test").arg(organization)});
	if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
		return QSslCertificate();
	}
	// The file is read here, before dir goes out of scope and deletes it.
	const auto certificates = QSslCertificate::fromPath(certFile);
	return certificates.isEmpty() ? QSslCertificate() : certificates.first();
}

TEST(PalvorSSL, CaFilterDropsSkypeCertificatesOnce) {
	// The two certificates differ only in organization, and only one of them contains "skype".
	const QSslCertificate skype = makeCertificate(QStringLiteral("Example skype Ltd"));
	const QSslCertificate other = makeCertificate(QStringLiteral("Example Ltd"));
	ASSERT_FALSE(skype.isNull());
	ASSERT_FALSE(other.isNull());

	QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
	configuration.addCaCertificate(skype);
	configuration.addCaCertificate(other);
	// The filter reads and writes the global default, so the test seeds both certificates there.
	QSslConfiguration::setDefaultConfiguration(configuration);

	int keptFirst = 0;
	{
		WarningCollector warnings;
		PalvorSSL::applyCaCertificateFilter();
		const QList< QSslCertificate > ca = QSslConfiguration::defaultConfiguration().caCertificates();
		EXPECT_FALSE(ca.contains(skype));
		EXPECT_TRUE(ca.contains(other));
		keptFirst = ca.size();
		ASSERT_EQ(warnings.messages().size(), 1);
		// One certificate was removed, so the original size is the kept size plus one.
		EXPECT_EQ(warnings.messages().first(),
		          QStringLiteral("SSL: CA certificate filter applied. Filtered size: %1, original size: %2")
		              .arg(keptFirst)
		              .arg(keptFirst + 1));
	}

	// A second handler runs the filter again; the list does not grow.
	WarningCollector warnings;
	// Running again over the already filtered list must change nothing, and other must not be
	// added twice.
	PalvorSSL::applyCaCertificateFilter();
	EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates().size(), keptFirst);
	EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates().count(other), 1);
}

} // namespace
