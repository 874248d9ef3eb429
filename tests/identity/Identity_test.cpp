/*
 * Tests identity handling: generating a self-signed RSA certificate with its key, validating a
 * certificate chain and key pair, importing and exporting PKCS#12 blobs, and writing identity
 * files. Results are checked against the openssl command line through OpensslTool, whose write and
 * read move files and whose must and run invoke the tool; run's result carries an exit code and
 * output. ImportFixture builds a root, intermediate and leaf once per suite and shares that tool
 * through a static pointer. IdentityFileTest seeds a temporary folder with an existing file so
 * writeFile and writeFileBeside can be checked for keeping it intact.
 */
#include "identity/Identity.h"

#include "OpensslTool.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

/// The names of the extensions in `openssl x509 -text` output, in certificate order, with
/// ": critical" kept where it is set.
QStringList extensionNames(const QString &text) {
	QStringList names;
	// The extension block starts at this header and ends at the signature algorithm that follows
	// it; text without the header yields an empty list.
	const int start = text.indexOf(QStringLiteral("X509v3 extensions:"));
	if (start < 0) {
		return names;
	}
	const int end = text.indexOf(QStringLiteral("Signature Algorithm"), start);
	const QStringList lines = text.mid(start, end - start).split('\n');
	// Names sit at exactly twelve spaces of indent while their values are indented further, so
	// only name lines match; trailing blanks are trimmed off the capture.
	static const QRegularExpression nameLine(QStringLiteral("^ {12}(\\S.*?)\\s*$"));
	// The first line is the "X509v3 extensions:" header itself, so it is skipped.
	for (const QString &line : lines.mid(1)) {
		const QRegularExpressionMatch match = nameLine.match(line);
		if (match.hasMatch()) {
			names << match.captured(1);
		}
	}
	return names;
}

QDateTime opensslDate(const QByteArray &line, const char *prefix) {
	// The prefix, such as "notBefore=", is cut by its length after trimming the line's ends.
	const QString value = QString::fromLatin1(line).trimmed().mid(int(qstrlen(prefix)));
	// "Dec 15 19:40:00 2026 GMT", the day padded with a blank.
	QDateTime date = QDateTime::fromString(value.simplified(), QStringLiteral("MMM d HH:mm:ss yyyy 'GMT'"));
	// openssl prints the time in GMT, so the parsed time is relabelled UTC rather than converted
	// from local time.
	date.setTimeSpec(Qt::UTC);
	return date;
}

QString commonNameOf(const OpensslTool &tool, const QString &certificateFile, const char *which) {
	// The multiline name layout puts one attribute per line, and utf8 with -esc_msb prints
	// non-ASCII characters raw so they compare directly with the expected QString.
	const QString out = QString::fromUtf8(
	    tool.must({"x509", "-in", certificateFile, "-noout", which, "-nameopt", "multiline,utf8,-esc_msb"}));
	static const QRegularExpression entry(QStringLiteral("^\\s+commonName\\s+= (.*)$"),
	                                      QRegularExpression::MultilineOption);
	const QRegularExpressionMatch match = entry.match(out);
	// With no commonName line, the whole output comes back inside a marker text, so the failing
	// EXPECT_EQ shows what openssl printed.
	return match.hasMatch() ? match.captured(1) : QStringLiteral("<no common name in %1>").arg(out);
}

// label becomes the test-name suffix, so it may hold only letters, digits and underscores.
struct GenerationCase {
	const char *label;
	QString name;
	QString email;
	QString expectedCommonName;
	QString expectedAltName; // empty: no subjectAltName
};

class GeneratedIdentity : public ::testing::TestWithParam< GenerationCase > {};

TEST_P(GeneratedIdentity, HasExactlyTheIdentityFields) {
	const GenerationCase &c = GetParam();
	OpensslTool tool;

	// Widening the window by one second on each side allows for the certificate start time being
	// cut to whole seconds.
	const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
	const IdentityKeyPair identity = Identity::generate(c.name, c.email);
	const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

	ASSERT_TRUE(Identity::validate(identity));
	ASSERT_EQ(identity.certificates.size(), 1);
	EXPECT_EQ(identity.privateKey.algorithm(), QSsl::Rsa);
	EXPECT_EQ(identity.privateKey.type(), QSsl::PrivateKey);

	tool.write("leaf.pem", identity.certificates.first().toPem());
	tool.write("leaf.key", identity.privateKey.toPem());
	const QString text = QString::fromUtf8(tool.must({"x509", "-in", "leaf.pem", "-noout", "-text"}));

	EXPECT_TRUE(text.contains("Version: 3 (0x2)")) << text.toStdString();
	// The serial number is the same 01 on every generated certificate, not a random value.
	EXPECT_EQ(tool.must({"x509", "-in", "leaf.pem", "-noout", "-serial"}).trimmed(), QByteArray("serial=01"));
	EXPECT_TRUE(text.contains("Signature Algorithm: sha1WithRSAEncryption"));
	EXPECT_TRUE(text.contains("Public-Key: (2048 bit)"));
	EXPECT_TRUE(text.contains("Exponent: 65537"));

	EXPECT_EQ(commonNameOf(tool, "leaf.pem", "-subject"), c.expectedCommonName);
	EXPECT_EQ(commonNameOf(tool, "leaf.pem", "-issuer"), c.expectedCommonName);
	// Exactly one entry in the subject.
	EXPECT_EQ(tool.must({"x509", "-in", "leaf.pem", "-noout", "-subject", "-nameopt", "multiline"}).count('='), 2);
	// asn1parse shows the commonName value's string type, which must be UTF8STRING so names such
	// as the Turkish one keep their characters.
	EXPECT_TRUE(QString::fromLatin1(tool.must({"asn1parse", "-in", "leaf.pem"}))
	                .contains(QRegularExpression(":commonName\\s*\\n.*prim: UTF8STRING ")));

	const QList< QByteArray > dates =
	    tool.must({"x509", "-in", "leaf.pem", "-noout", "-startdate", "-enddate"}).trimmed().split('\n');
	ASSERT_EQ(dates.size(), 2);
	const QDateTime notBefore = opensslDate(dates.at(0), "notBefore=");
	const QDateTime notAfter = opensslDate(dates.at(1), "notAfter=");
	ASSERT_TRUE(notBefore.isValid() && notAfter.isValid()) << dates.at(0).toStdString();
	// Milliseconds are removed from the lower bound because the certificate only stores whole
	// seconds.
	EXPECT_GE(notBefore, before.addMSecs(-before.time().msec()));
	EXPECT_LE(notBefore, after);
	// 630720000 seconds is 7300 days, twenty years of 365 days.
	EXPECT_EQ(notBefore.secsTo(notAfter), 630720000);

	// The expected list also fixes the order; subjectAltName comes last and only when an email was
	// given.
	QStringList expectedExtensions{"X509v3 Basic Constraints: critical",
	                               "X509v3 Extended Key Usage:", "X509v3 Subject Key Identifier:", "Netscape Comment:"};
	if (!c.expectedAltName.isEmpty()) {
		expectedExtensions << "X509v3 Subject Alternative Name:";
	}
	EXPECT_EQ(extensionNames(text), expectedExtensions) << text.toStdString();
	EXPECT_TRUE(text.contains(QRegularExpression("Basic Constraints: critical\\s+CA:FALSE")));
	EXPECT_TRUE(text.contains(QRegularExpression("Extended Key Usage:\\s+TLS Web Client Authentication\\n")));
	EXPECT_TRUE(text.contains(QRegularExpression("Netscape Comment:\\s+Generated by Drenot\\n")));
	if (!c.expectedAltName.isEmpty()) {
		EXPECT_TRUE(text.contains(QRegularExpression("Subject Alternative Name:\\s+" +
		                                             QRegularExpression::escape(c.expectedAltName) + "\\n")))
		    << text.toStdString();
	}

	// The key identifier is the SHA-1 of the public key bits.
	tool.must({"x509", "-in", "leaf.pem", "-noout", "-pubkey", "-out", "public.pem"});
	// The PKCS#1 RSAPublicKey DER written here is the content of the certificate's public-key bit
	// string, which is what the identifier's SHA-1 covers.
	tool.must({"rsa", "-pubin", "-in", "public.pem", "-RSAPublicKey_out", "-outform", "DER", "-out", "public.der"});
	// toHex(':') then toUpper() gives the "AB:CD:..." layout openssl prints for the identifier.
	const QByteArray keyHash = QCryptographicHash::hash(tool.read("public.der"), QCryptographicHash::Sha1);
	EXPECT_TRUE(text.contains(
	    QRegularExpression("Subject Key Identifier:\\s+" + QString::fromLatin1(keyHash.toHex(':').toUpper()) + "\\n")));

	// The key is the certificate's own, 2048 bits.
	EXPECT_TRUE(tool.must({"rsa", "-in", "leaf.key", "-noout", "-text"}).contains("Private-Key: (2048 bit"));
	// Equal moduli show the private key belongs to this certificate.
	EXPECT_EQ(tool.must({"x509", "-in", "leaf.pem", "-noout", "-modulus"}),
	          tool.must({"rsa", "-in", "leaf.key", "-noout", "-modulus"}));
	// Passing the leaf as its own CA file lets a self-signed certificate verify, and the sslclient
	// purpose checks that its key usage allows client authentication.
	EXPECT_EQ(tool.run({"verify", "-CAfile", "leaf.pem", "-purpose", "sslclient", "leaf.pem"}).exitCode, 0);
}

// An empty name falls back to a default common name, a blank-only name and email are kept as given
// without adding an alternative name, and a padded email is trimmed before it goes into the
// alternative name.
INSTANTIATE_TEST_SUITE_P(
    Names, GeneratedIdentity,
    ::testing::Values(GenerationCase{"empty", "", "", "Drenot User", ""},
                      GenerationCase{"given", "Alice Example", "alice@example.org", "Alice Example",
                                     "email:alice@example.org"},
                      GenerationCase{"blanks", "   ", "  \t ", "   ", ""},
                      GenerationCase{"padded_email", QString::fromUtf8("Çağrı Öztürk"), "  bob@example.org ",
                                     QString::fromUtf8("Çağrı Öztürk"), "email:bob@example.org"}),
    [](const ::testing::TestParamInfo< GenerationCase > &info) { return std::string(info.param.label); });

struct ImportCase {
	const char *label;
	// Each case reuses the fixture's leaf, intermediate and root, varying only the protection
	// options passed to openssl.
	QStringList exportArguments; // added to "pkcs12 -export -inkey leaf.key -in leaf.crt -certfile chain.pem"
	QString password;
	bool imports;
};

/// A leaf signed by an intermediate signed by a root, and PKCS#12 files made of them. The keys are
/// made once for all tests of the suite.
class ImportFixture : public ::testing::Test {
protected:
	// Builds the three-level chain once; chain.pem lists the intermediate before the root, so the
	// exported blob carries all three certificates.
	static void SetUpTestSuite() {
		s_tool = new OpensslTool;
		s_tool->makeSelfSigned("root", "-addext basicConstraints=critical,CA:TRUE");
		s_tool->makeSignedBy("inter", "root");
		s_tool->makeSignedBy("leaf", "inter");
		s_tool->write("chain.pem", s_tool->read("inter.crt") + s_tool->read("root.crt"));
	}
	// Runs after the last test of the suite, so the shared tool and its files live as long as
	// every test needs them.
	static void TearDownTestSuite() {
		delete s_tool;
		s_tool = nullptr;
	}

	// Every call overwrites out.p12 in the shared folder and returns the fresh bytes.
	QByteArray exportWithOpenssl(const QStringList &extra) const {
		QStringList arguments{"pkcs12",   "-export",   "-inkey",    "leaf.key", "-in",
		                      "leaf.crt", "-certfile", "chain.pem", "-out",     "out.p12"};
		tool.must(arguments + extra);
		return tool.read("out.p12");
	}

	// Leaf first, then its issuer, then the root: the order an imported identity must keep.
	QList< QSslCertificate > expectedChain() const {
		return {tool.certificate("leaf"), tool.certificate("inter"), tool.certificate("root")};
	}

	static OpensslTool *s_tool;
	// Bound when each test object is built, which gtest does only after SetUpTestSuite has set
	// s_tool.
	const OpensslTool &tool = *s_tool;
};

OpensslTool *ImportFixture::s_tool = nullptr;

class ImportFromOpenssl : public ImportFixture, public ::testing::WithParamInterface< ImportCase > {};

TEST_P(ImportFromOpenssl, ImportsOnlyWithTheRightPassword) {
	const ImportCase &c = GetParam();
	const IdentityKeyPair identity = Identity::importPkcs12(exportWithOpenssl(c.exportArguments), c.password);
	// A rejected import must leave both the chain and the key empty, never half an identity.
	if (!c.imports) {
		EXPECT_TRUE(identity.certificates.isEmpty());
		EXPECT_TRUE(identity.privateKey.isNull());
		return;
	}
	ASSERT_TRUE(Identity::validate(identity));
	EXPECT_EQ(identity.certificates, expectedChain());
	EXPECT_EQ(identity.privateKey, tool.key("leaf"));
}

// Both empty-password cases import, so a blob protected by an empty password opens even when a
// different password is given. Legacy RC2/3DES and 3DES encryption, unencrypted bags with or
// without a MAC are all read. A blob without a key or without certificates never imports, whatever
// the password.
INSTANTIATE_TEST_SUITE_P(
    Blobs, ImportFromOpenssl,
    ::testing::Values(
        ImportCase{"password_given", {"-passout", "pass:geheim"}, "geheim", true},
        ImportCase{"password_not_given", {"-passout", "pass:geheim"}, "", false},
        ImportCase{"password_wrong", {"-passout", "pass:geheim"}, "falsch", false},
        ImportCase{"password_utf8", {"-passout", QString::fromUtf8("pass:şifre")}, QString::fromUtf8("şifre"), true},
        ImportCase{"empty_password_encrypted", {"-passout", "pass:"}, "", true},
        ImportCase{"empty_password_ignores_argument", {"-passout", "pass:"}, "unused", true},
        ImportCase{"unencrypted_sha1_mac",
                   {"-passout", "pass:", "-keypbe", "NONE", "-certpbe", "NONE", "-macalg", "sha1"},
                   "",
                   true},
        ImportCase{"old_style_rc2_3des", {"-legacy", "-passout", "pass:alt"}, "alt", true},
        ImportCase{"old_style_3des",
                   {"-keypbe", "PBE-SHA1-3DES", "-certpbe", "PBE-SHA1-3DES", "-passout", "pass:alt"},
                   "alt",
                   true},
        ImportCase{"no_mac", {"-passout", "pass:", "-keypbe", "NONE", "-certpbe", "NONE", "-nomac"}, "", true},
        ImportCase{"certificates_only", {"-passout", "pass:", "-nokeys"}, "", false},
        ImportCase{"certificates_only_with_password", {"-passout", "pass:pw", "-nokeys"}, "pw", false},
        ImportCase{"key_only", {"-passout", "pass:", "-nocerts"}, "", false}),
    [](const ::testing::TestParamInfo< ImportCase > &info) { return std::string(info.param.label); });

TEST_F(ImportFixture, RejectsBlobsThatHoldNoUsableIdentity) {
	const QByteArray good = exportWithOpenssl({"-passout", "pass:"});
	// The same export opens cleanly first, so each failure below comes from the blob itself.
	ASSERT_TRUE(Identity::validate(Identity::importPkcs12(good)));

	// A well-formed blob holding an EC key is built to show that a key that is not RSA is
	// rejected.
	tool.must({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
	           "ec.key", "-out", "ec.crt", "-subj", "/CN=ec"});
	tool.must({"pkcs12", "-export", "-inkey", "ec.key", "-in", "ec.crt", "-passout", "pass:", "-out", "ec.p12"});

	const QList< QPair< const char *, QByteArray > > blobs{
	    {"empty", QByteArray()},
	    {"garbage", QByteArray("this is not a PKCS#12 file at all")},
	    {"pem_certificate", tool.read("leaf.crt")},
	    {"truncated", good.left(good.size() / 2)},
	    {"ec_key", tool.read("ec.p12")},
	};
	// Each bad blob is tried both without a password and with one, so neither path lets it
	// through.
	for (const auto &blob : blobs) {
		for (const QString &password : {QString(), QStringLiteral("pw")}) {
			const IdentityKeyPair identity = Identity::importPkcs12(blob.second, password);
			EXPECT_TRUE(identity.certificates.isEmpty()) << blob.first;
			EXPECT_TRUE(identity.privateKey.isNull()) << blob.first;
		}
	}
}

/// A PKCS#12 blob whose key bag holds a key that belongs to none of its certificates (the openssl
/// command line refuses to write one).
QByteArray mismatchedBlob(const QByteArray &certificatePem, const QByteArray &otherKeyPem) {
	// Both PEM texts are read through memory BIOs; the unique_ptr deleters free every OpenSSL
	// object on every return path.
	std::unique_ptr< BIO, decltype(&BIO_free) > certBio(
	    BIO_new_mem_buf(certificatePem.constData(), certificatePem.size()), BIO_free);
	std::unique_ptr< BIO, decltype(&BIO_free) > keyBio(BIO_new_mem_buf(otherKeyPem.constData(), otherKeyPem.size()),
	                                                   BIO_free);
	std::unique_ptr< X509, decltype(&X509_free) > cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr),
	                                                   X509_free);
	std::unique_ptr< EVP_PKEY, decltype(&EVP_PKEY_free) > key(
	    PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
	if (!cert || !key) {
		return QByteArray();
	}
	STACK_OF(PKCS12_SAFEBAG) *bags = nullptr;
	STACK_OF(PKCS7) *safes = nullptr;
	PKCS12_add_cert(&bags, cert.get());
	// A key encryption NID of -1 stores the key in a plain key bag, and the zero arguments leave
	// out friendly name and local key ID.
	PKCS12_add_key(&bags, key.get(), 0, 0, -1, nullptr);
	// -1 for the safe's NID keeps the bags unencrypted; the bags are encoded into the safe here,
	// so their stack is freed right after.
	PKCS12_add_safe(&safes, bags, -1, 0, nullptr);
	sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
	PKCS12 *p12 = PKCS12_add_safes(safes, 0);
	sk_PKCS7_pop_free(safes, PKCS7_free);
	if (!p12) {
		return QByteArray();
	}
	// The MAC is keyed with the empty password, which the tests later give as "pass:" to openssl.
	PKCS12_set_mac(p12, "", -1, nullptr, 0, 1, nullptr);
	unsigned char *der = nullptr;
	// i2d_PKCS12 allocates der and returns its length, which must be freed with OPENSSL_free after
	// being copied.
	const int length = i2d_PKCS12(p12, &der);
	QByteArray result(reinterpret_cast< const char * >(der), length);
	OPENSSL_free(der);
	PKCS12_free(p12);
	return result;
}

TEST_F(ImportFixture, RejectsKeyThatDoesNotMatchItsCertificate) {
	// The intermediate's key sits beside the leaf certificate, so nothing in the blob pairs them.
	const QByteArray blob = mismatchedBlob(tool.read("leaf.crt"), tool.read("inter.key"));
	ASSERT_FALSE(blob.isEmpty());
	// The blob itself is well-formed.
	tool.write("mismatch.p12", blob);
	// openssl reads the blob, so the importer's refusal must come from the key not matching the
	// certificate.
	EXPECT_EQ(tool.run({"pkcs12", "-in", "mismatch.p12", "-passin", "pass:", "-noout"}).exitCode, 0);

	const IdentityKeyPair identity = Identity::importPkcs12(blob);
	EXPECT_TRUE(identity.certificates.isEmpty());
	EXPECT_TRUE(identity.privateKey.isNull());
}

TEST_F(ImportFixture, ExportImportRoundTripKeepsChainAndKey) {
	// One identity with the full imported chain and one freshly generated, so both multi- and
	// single-certificate blobs round-trip.
	const IdentityKeyPair chained{expectedChain(), tool.key("leaf")};
	const IdentityKeyPair generated = Identity::generate("Round Trip");
	for (const IdentityKeyPair &identity : {chained, generated}) {
		const QByteArray blob = Identity::exportPkcs12(identity);
		ASSERT_FALSE(blob.isEmpty());
		EXPECT_EQ(Identity::importPkcs12(blob), identity);
		// An exported blob opens without a password, so a password given is never needed.
		EXPECT_EQ(Identity::importPkcs12(blob, "anything"), identity);
	}
}

TEST_F(ImportFixture, ExportWritesAPasswordlessUnencryptedBlob) {
	const QByteArray blob = Identity::exportPkcs12({expectedChain(), tool.key("leaf")});
	tool.write("mine.p12", blob);

	// -info prints the bag structure to stderr, so the report joins stderr and stdout before
	// searching.
	const OpensslResult info = tool.run({"pkcs12", "-in", "mine.p12", "-passin", "pass:", "-info", "-nodes"});
	ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
	const QString report = QString::fromUtf8(info.err + info.out);
	// A MAC is present, while no encrypted-data section and no shrouded (encrypted) key bag show
	// that nothing inside is encrypted.
	EXPECT_TRUE(report.contains("MAC: ")) << report.toStdString();
	EXPECT_FALSE(report.contains("Encrypted data")) << report.toStdString();
	EXPECT_FALSE(report.contains("Shrouded Keybag"));
	EXPECT_TRUE(report.contains("Key bag"));
	EXPECT_EQ(report.count("Certificate bag"), 3);
	// The friendly name is on the key and the leaf only.
	EXPECT_EQ(report.count("friendlyName: Drenot Identity"), 2) << report.toStdString();

	// The certificates follow in chain order.
	const QByteArray certificates = tool.must({"pkcs12", "-in", "mine.p12", "-passin", "pass:", "-nokeys"});
	// fromData returns the PEM certificates in file order, so equality also checks the chain
	// order.
	const QList< QSslCertificate > read = QSslCertificate::fromData(certificates, QSsl::Pem);
	EXPECT_EQ(read, expectedChain());
	// The key is not protected by a pass phrase.
	const QByteArray key = tool.must({"pkcs12", "-in", "mine.p12", "-passin", "pass:", "-nocerts", "-nodes"});
	// -nodes would still pass an encrypted key through decrypted, so this check pairs with the
	// "Shrouded Keybag" one above it.
	EXPECT_EQ(QSslKey(key, QSsl::Rsa, QSsl::Pem), tool.key("leaf"));
}

TEST_F(ImportFixture, ExportRefusesIdentitiesWithoutMatchingKey) {
	// Export yields an empty blob for no identity, a null key, a key of the intermediate instead
	// of the leaf, a null leaf and an empty chain.
	EXPECT_TRUE(Identity::exportPkcs12(IdentityKeyPair()).isEmpty());
	EXPECT_TRUE(Identity::exportPkcs12({expectedChain(), QSslKey()}).isEmpty());
	EXPECT_TRUE(Identity::exportPkcs12({expectedChain(), tool.key("inter")}).isEmpty());
	EXPECT_TRUE(Identity::exportPkcs12({{QSslCertificate()}, tool.key("leaf")}).isEmpty());
	EXPECT_TRUE(Identity::exportPkcs12({{}, tool.key("leaf")}).isEmpty());
}

TEST(ValidateCert, Table) {
	OpensslTool tool;
	tool.makeSelfSigned("fresh");
	// Valid from 2001 to 2002.
	tool.must(
	    {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "old.key", "-out", "old.csr", "-subj", "/CN=old"});
	// A minimal CA setup: an empty index, serial 01 and a policy needing only a commonName, enough
	// for the ca command to self-sign with fixed past dates.
	tool.write("ca.cnf", "[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
	                     "default_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n");
	tool.write("index.txt", "");
	tool.write("serial", "01\n");
	tool.must({"ca", "-batch", "-config", "ca.cnf", "-selfsign", "-keyfile", "old.key", "-in", "old.csr", "-startdate",
	           "20010101000000Z", "-enddate", "20020101000000Z", "-out", "old.crt"});

	const QSslCertificate fresh = tool.certificate("fresh");
	// The ca command writes a text dump before the PEM block, so the certificate is cut out from
	// its BEGIN line.
	const QSslCertificate expired(tool.read("old.crt").mid(tool.read("old.crt").indexOf("-----BEGIN")), QSsl::Pem);
	ASSERT_FALSE(fresh.isNull());
	ASSERT_FALSE(expired.isNull());
	// Guards the table below: the expired cases only mean something if the date really lies in the
	// past.
	ASSERT_LT(expired.expiryDate(), QDateTime::currentDateTimeUtc());
	const QSslKey key = tool.key("fresh");

	// Validation needs a non-null key and a chain whose every entry is non-null; extra
	// certificates after the leaf and expiry dates do not make it fail.
	const struct {
		const char *label;
		IdentityKeyPair pair;
		bool valid;
	} cases[] = {
	    {"empty", IdentityKeyPair(), false},
	    {"key_without_chain", {{}, key}, false},
	    {"chain_without_key", {{fresh}, QSslKey()}, false},
	    {"null_leaf", {{QSslCertificate()}, key}, false},
	    {"null_later_certificate", {{fresh, QSslCertificate()}, key}, false},
	    {"usable", {{fresh}, key}, true},
	    {"longer_chain", {{fresh, expired}, key}, true},
	    {"expired_leaf", {{expired}, tool.key("old")}, true},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Identity::validate(c.pair), c.valid) << c.label;
	}

	// Identities past their validity dates import and export like any other.
	const IdentityKeyPair old{{expired}, tool.key("old")};
	EXPECT_EQ(Identity::importPkcs12(Identity::exportPkcs12(old)), old);
}

// Each call makes a new key, while the serial stays 01, so serials cannot tell generated
// identities apart.
TEST(GenerateNewCert, EveryIdentityIsNewButSerialStaysOne) {
	const IdentityKeyPair first = Identity::generate();
	const IdentityKeyPair second = Identity::generate();
	ASSERT_TRUE(Identity::validate(first));
	ASSERT_TRUE(Identity::validate(second));
	EXPECT_NE(first.privateKey, second.privateKey);
	EXPECT_EQ(first.certificates.first().serialNumber(), second.certificates.first().serialNumber());
	EXPECT_EQ(first.certificates.first().serialNumber(), QByteArray("01"));
}

// A comma, newline or carriage return in the email is refused; a refused email makes generate
// return an identity that fails validation, and an accepted one becomes the only alternative name,
// or none when empty.
TEST(GenerateNewCert, RefusesAnEmailThatWouldAddFurtherNames) {
	const struct {
		const char *email;
		bool accepted;
	} cases[] = {
	    {"alice@example.org", true},
	    {"", true},
	    {"alice@example.org,DNS:evil.example", false},
	    {"alice@example.org\nDNS:evil.example", false},
	    {"alice@example.org\r", false},
	};
	for (const auto &c : cases) {
		const QString email = QString::fromLatin1(c.email);
		EXPECT_EQ(Identity::isAcceptableEmail(email), c.accepted) << c.email;
		const IdentityKeyPair identity = Identity::generate(QStringLiteral("Alice"), email);
		ASSERT_EQ(Identity::validate(identity), c.accepted) << c.email;
		if (c.accepted) {
			const QStringList names = identity.certificates.first().subjectAlternativeNames().values();
			EXPECT_EQ(names, email.isEmpty() ? QStringList() : QStringList{email});
		}
	}
}

/// A folder with an identity file already in it.
class IdentityFileTest : public ::testing::Test {
protected:
	// The seeded file lets each test check that a write replaces it only when complete; QFile
	// flushes and closes it when old goes out of scope.
	void SetUp() override {
		ASSERT_TRUE(dir.isValid());
		QFile old(target());
		ASSERT_TRUE(old.open(QIODevice::WriteOnly));
		old.write(oldContent);
	}
	QString target() const { return dir.filePath(QStringLiteral("identity.p12")); }
	static QByteArray contentOf(const QString &path) {
		QFile file(path);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
	}
	// Keeps only the permission and special bits; a path that cannot be stat'ed reads as 0.
	static mode_t modeOf(const QString &path) {
		struct stat info {};
		return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
	}
	// Hidden files are listed too, so a left-over dot-named staging file would show up.
	QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

	QTemporaryDir dir;
	const QByteArray oldContent = QByteArray("the only copy of an earlier identity");
};

TEST_F(IdentityFileTest, ReplacesTheFileWholeAndOwnerOnly) {
	const QByteArray blob(5000, 'x');
	ASSERT_EQ(Identity::writeFile(target(), blob), Identity::WriteError::None);
	EXPECT_EQ(contentOf(target()), blob);
	EXPECT_EQ(modeOf(target()), mode_t(0600));
	EXPECT_EQ(entries(), QStringList{"identity.p12"}) << "no staging file is left";
}

TEST_F(IdentityFileTest, AFailedWriteLeavesTheExistingFileAsItWas) {
	// A file size limit makes the write itself fail, as a full disk would.
	struct rlimit saved {};
	ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
	// Over the limit the kernel raises SIGXFSZ, which would end the process; ignored, the write
	// just fails with an error.
	const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
	struct rlimit small = saved;
	small.rlim_cur = 1024;
	// 1024 bytes is below the 8192 written, so the write must fail partway through.
	ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
	const Identity::WriteError error = Identity::writeFile(target(), QByteArray(8192, 'x'));
	::setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, previousHandler);

	EXPECT_EQ(error, Identity::WriteError::Write);
	EXPECT_EQ(contentOf(target()), oldContent);
	EXPECT_EQ(entries(), QStringList{"identity.p12"});

	// A missing folder fails at opening, reported apart from a failed write.
	EXPECT_EQ(Identity::writeFile(dir.filePath(QStringLiteral("missing/identity.p12")), "x"),
	          Identity::WriteError::Open);
}

// writeFileBeside leaves an existing target alone and picks the next free name, inserting -2, -3
// and so on before the extension; a free target is used as is, and failure gives an empty path.
TEST_F(IdentityFileTest, ABackupBesideNeverReplacesAnExistingFile) {
	const QString second = Identity::writeFileBeside(target(), "second");
	const QString third = Identity::writeFileBeside(target(), "third");
	EXPECT_EQ(second, dir.filePath(QStringLiteral("identity-2.p12")));
	EXPECT_EQ(third, dir.filePath(QStringLiteral("identity-3.p12")));
	EXPECT_EQ(contentOf(target()), oldContent);
	EXPECT_EQ(contentOf(second), QByteArray("second"));
	EXPECT_EQ(contentOf(third), QByteArray("third"));
	EXPECT_EQ(modeOf(third), mode_t(0600));
	// Sorted by name, "identity-2.p12" comes before "identity.p12" because '-' sorts before '.'.
	EXPECT_EQ(entries(), (QStringList{"identity-2.p12", "identity-3.p12", "identity.p12"}));

	const QString fresh = dir.filePath(QStringLiteral("fresh.p12"));
	EXPECT_EQ(Identity::writeFileBeside(fresh, "new"), fresh);
	EXPECT_EQ(Identity::writeFileBeside(dir.filePath(QStringLiteral("missing/x.p12")), "x"), QString());
}

} // namespace
