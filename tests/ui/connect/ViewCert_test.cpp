/*
 * Tests for the certificate dialogs. ViewCert lists a chain without repeats and fills a details
 * list for the current row; CertView sums up a chain in named labels. Simple cases use identities
 * from Identity::generate. ChainFixture drives the openssl command line through OpensslTool to
 * make a root, an intermediate, a leaf with repeated name fields and alternative names, and a
 * separate EC certificate. Shown fields and digests are compared against what openssl itself
 * reports.
 */
#include "identity/Identity.h"
#include "ui/connect/CertView.h"
#include "ui/connect/ViewCert.h"

#include "OpensslTool.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Hex digits are taken in pairs, upper-cased and joined with colons, and an odd last digit stands
// alone: abc gives AB:C. A 40-digit digest gives 20 pairs and so 19 colons.
TEST(ViewCertTest, DigestsBecomeUpperCaseBytePairs) {
	const struct {
		const char *digest;
		const char *expected;
	} cases[] = {{"ab12cd", "AB:12:CD"}, {"abc", "AB:C"}, {"", ""}, {"a", "A"}, {"ab", "AB"}};
	for (const auto &c : cases) {
		EXPECT_EQ(ViewCert::prettifyDigest(QString::fromLatin1(c.digest)), QString::fromLatin1(c.expected)) << c.digest;
	}
	EXPECT_EQ(ViewCert::prettifyDigest(QString(40, QLatin1Char('f'))).count(QLatin1Char(':')), 19);
}

// Passing first, second, first keeps two rows in first-seen order.
TEST(ViewCertTest, ARepeatedCertificateIsListedOnceAndItsRowShowsItsDetails) {
	const QSslCertificate first = Identity::generate(QStringLiteral("First")).certificates.first();
	const QSslCertificate second = Identity::generate(QStringLiteral("Second")).certificates.first();
	ViewCert view({first, second, first});
	ASSERT_EQ(view.certificates().size(), 2);
	QListWidget *chain = view.findChild< QListWidget * >(QStringLiteral("Chain"));
	QListWidget *details = view.findChild< QListWidget * >(QStringLiteral("Details"));
	ASSERT_TRUE(chain && details);
	ASSERT_EQ(chain->count(), 2);
	EXPECT_TRUE(chain->item(1)->text().startsWith(QStringLiteral("Second")));
	EXPECT_EQ(details->count(), 0) << "no row is current at first";

	// Selecting a row fills the details list. Clearing the selection with -1 empties it again.
	chain->setCurrentRow(1);
	QStringList lines;
	for (int i = 0; i < details->count(); ++i) {
		lines << details->item(i)->text();
	}
	EXPECT_EQ(lines.first(), QStringLiteral("Common Name: Second"));
	const QString sha1 = QString::fromLatin1(second.digest(QCryptographicHash::Sha1).toHex());
	EXPECT_TRUE(lines.contains(QStringLiteral("Digest (SHA-1): ") + ViewCert::prettifyDigest(sha1)));
	// Generated identities are expected to carry a 2048-bit RSA key.
	EXPECT_TRUE(lines.contains(QStringLiteral("Public Key: 2048 bits RSA")));
	// The subject block ends with a blank line before Issued by:. The generated certificate is
	// self-signed, so the issuer block repeats its own common name.
	const int issuedBy = lines.indexOf(QStringLiteral("Issued by:"));
	ASSERT_GT(issuedBy, 0);
	EXPECT_EQ(lines.at(issuedBy - 1), QString());
	EXPECT_EQ(lines.at(issuedBy + 1), QStringLiteral("Common Name: Second"));

	chain->setCurrentRow(-1);
	EXPECT_EQ(details->count(), 0);
}

// Collects the details list's rows as strings, top to bottom.
QStringList detailLines(const QListWidget *details) {
	QStringList lines;
	for (int i = 0; i < details->count(); ++i) {
		lines << details->item(i)->text();
	}
	return lines;
}

/// "AB:CD:..." as `openssl x509 -fingerprint` prints it.
QString opensslFingerprint(const OpensslTool &tool, const QString &file, const char *digest) {
	// Only the part after the first = is kept, dropping openssl's label, and trimming removes the
	// trailing newline.
	const QString out = QString::fromLatin1(tool.must({"x509", "-in", file, "-noout", "-fingerprint", digest}));
	return out.trimmed().section(QLatin1Char('='), 1);
}

/// A root, an intermediate and a leaf with every name field and alternative names, and a leaf
/// with an EC key, made by the openssl command line.
class ChainFixture : public ::testing::Test {
protected:
	// Order matters, since each signing step needs the key and certificate made before it. The
	// leaf has two OU values and mixes two emails with a DNS name, so repeated fields show up. Its
	// serial 0x0a1b2c and 3072-bit key differ from the intermediate's serial 1 and 2048-bit key,
	// so the rows can be told apart.
	void SetUp() override {
		tool.makeSelfSigned("root", "-addext basicConstraints=critical,CA:TRUE");
		tool.must({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "inter.key", "-out", "inter.csr", "-subj",
		           "/CN=Inter/O=Drenot Test/OU=Signing/C=TR/L=Izmir/ST=Ege"});
		// CA:TRUE lets the intermediate sign the leaf.
		tool.write("ca.ext", "basicConstraints=critical,CA:TRUE\n");
		tool.must({"x509", "-req", "-in", "inter.csr", "-CA", "root.crt", "-CAkey", "root.key", "-set_serial", "1",
		           "-days", "30", "-extfile", "ca.ext", "-out", "inter.crt"});
		tool.must({"req", "-new", "-newkey", "rsa:3072", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr", "-subj",
		           "/CN=Leaf/O=Drenot Test/OU=People/OU=Voice/C=TR/L=Ankara/ST=Anadolu"});
		tool.write("leaf.ext",
		           "subjectAltName=email:leaf@example.org,DNS:voice.example.org,email:second@example.org\n");
		tool.must({"x509", "-req", "-in", "leaf.csr", "-CA", "inter.crt", "-CAkey", "inter.key", "-set_serial",
		           "0x0a1b2c", "-days", "30", "-extfile", "leaf.ext", "-out", "leaf.crt"});
		// A self-signed certificate with a prime256v1 key, for the EC row.
		tool.must({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
		           "ec.key", "-out", "ec.crt", "-subj", "/CN=Curve", "-days", "30"});
	}

	OpensslTool tool;
};

// The view is shown for real so that clicks and key presses go through the list. A row label joins
// common name and organization with a space, so the root, with no organization, ends in a space.
TEST_F(ChainFixture, EveryRowShowsEveryFieldOfItsCertificate) {
	const QList< QSslCertificate > chain{tool.certificate("leaf"), tool.certificate("inter"), tool.certificate("root")};
	ViewCert view(chain);
	view.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
	QListWidget *list = view.findChild< QListWidget * >(QStringLiteral("Chain"));
	QListWidget *details = view.findChild< QListWidget * >(QStringLiteral("Details"));
	ASSERT_TRUE(list && details);
	ASSERT_EQ(list->count(), 3);
	EXPECT_EQ(list->item(0)->text(), QStringLiteral("Leaf Drenot Test"));
	EXPECT_EQ(list->item(2)->text(), QStringLiteral("root "));

	// Clicking the centre of the first row's rectangle makes that row current, just as a user
	// would.
	QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
	ASSERT_EQ(list->currentRow(), 0);
	const QSslCertificate &leaf = chain.first();
	const QStringList expected{
	    "Common Name: Leaf",
	    "Organization: Drenot Test",
	    "Subunit: People",
	    "Subunit: Voice",
	    "Country: TR",
	    "Locality: Ankara",
	    "State: Anadolu",
	    "Valid from: " + leaf.effectiveDate().toString(Qt::TextDate),
	    "Valid to: " + leaf.expiryDate().toString(Qt::TextDate),
	    "Serial: 0a1b2c",
	    "Public Key: 3072 bits RSA",
	    "Digest (SHA-1): " + opensslFingerprint(tool, "leaf.crt", "-sha1"),
	    "Digest (SHA-256): " + opensslFingerprint(tool, "leaf.crt", "-sha256"),
	    "Email: leaf@example.org",
	    "Email: second@example.org",
	    "DNS: voice.example.org",
	    "",
	    "Issued by:",
	    "Common Name: Inter",
	    "Organization: Drenot Test",
	    "Unit Name: Signing",
	    "Country: TR",
	    "Locality: Izmir",
	    "State: Ege",
	};
	QStringList shown = detailLines(details);
	// Qt lists several values of one field in an order of its own.
	ASSERT_EQ(shown.size(), expected.size());
	// Indexes 2 and 3 hold the two subunits, and 13 and 14 the two emails. Sorting them makes the
	// comparison independent of the order Qt gives.
	std::sort(shown.begin() + 2, shown.begin() + 4);
	std::sort(shown.begin() + 13, shown.begin() + 15);
	EXPECT_EQ(shown.join('\n').toStdString(), expected.join('\n').toStdString());

	// Moving down shows the intermediate, whose issuer block holds only the root's common name.
	QTest::keyClick(list, Qt::Key_Down);
	ASSERT_EQ(list->currentRow(), 1);
	shown = detailLines(details);
	EXPECT_TRUE(shown.contains("Digest (SHA-256): " + opensslFingerprint(tool, "inter.crt", "-sha256")));
	EXPECT_TRUE(shown.contains(QStringLiteral("Serial: 01")));
	EXPECT_EQ(shown.mid(shown.indexOf(QStringLiteral("Issued by:")) + 1), QStringList{"Common Name: root"});

	// Screenshots go to the folder in DRENOT_TEST_OUTPUT_DIR, or to the compile-time default when
	// that is unset or empty.
	const QByteArray configured = qgetenv("DRENOT_TEST_OUTPUT_DIR");
	const QDir folder(configured.isEmpty() ? QStringLiteral(DRENOT_TEST_OUTPUT_DEFAULT)
	                                       : QString::fromLocal8Bit(configured));
	ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("certificates"))));
	// All group boxes must be visible and the first details row must have height before the
	// screenshot is taken. The file name carries the platform name, so runs on different platforms
	// write different files.
	for (QGroupBox *box : view.findChildren< QGroupBox * >()) {
		EXPECT_TRUE(box->isVisible()) << qPrintable(box->title());
	}
	EXPECT_GT(details->visualItemRect(details->item(0)).height(), 0);
	const QString path =
	    folder.filePath(QStringLiteral("certificates/chain-view-%1.png").arg(QGuiApplication::platformName()));
	ASSERT_TRUE(view.grab().toImage().save(path));
	std::cout << "screenshot: " << qPrintable(path) << std::endl;
}

TEST_F(ChainFixture, AnEcKeyIsShownAsEc) {
	ViewCert view({tool.certificate("ec")});
	view.findChild< QListWidget * >(QStringLiteral("Chain"))->setCurrentRow(0);
	EXPECT_TRUE(detailLines(view.findChild< QListWidget * >(QStringLiteral("Details")))
	                .contains(QStringLiteral("Public Key: 256 bits EC")));
}

// Returns the named label's text, or a marker naming the missing label so a failed comparison says
// which one was absent.
QString labelText(const CertView &view, const char *name) {
	const QLabel *label = view.findChild< QLabel * >(QLatin1String(name));
	return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// One view is reused through setChain for every case. The name comes from the first certificate's
// common name, with escaped UTF-8 bytes decoded, as in René. The issuer is the last certificate's
// common name or Self-signed, and an expired date is shown in red and bold.
TEST_F(ChainFixture, TheSummaryBoxShowsNameEmailIssuerAndExpiry) {
	// Valid from 2001 to 2002.
	tool.write("ca.cnf", "[ca]\ndefault_ca=d\n[d]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
	                     "default_md=sha256\npolicy=p\n[p]\ncommonName=supplied\n");
	tool.write("index.txt", "");
	tool.write("serial", "01\n");
	// openssl ca is used because it takes explicit -startdate and -enddate values.
	tool.must(
	    {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "old.key", "-out", "old.csr", "-subj", "/CN=Old"});
	tool.must({"ca", "-batch", "-config", "ca.cnf", "-selfsign", "-keyfile", "old.key", "-in", "old.csr", "-startdate",
	           "20010101000000Z", "-enddate", "20020101000000Z", "-out", "old.crt"});
	const QByteArray oldPem = tool.read("old.crt");
	// Anything before the BEGIN line is dropped before the PEM is parsed.
	const QSslCertificate expired(oldPem.mid(oldPem.indexOf("-----BEGIN")), QSsl::Pem);
	ASSERT_FALSE(expired.isNull());
	const QSslCertificate leaf = tool.certificate("leaf");
	const QSslCertificate generated = Identity::generate().certificates.first();
	const auto shortDate = [](const QSslCertificate &c) {
		// Expiry is compared as local time in the system locale's short format.
		return QLocale::system().toString(c.expiryDate().toLocalTime(), QLocale::ShortFormat);
	};

	const struct {
		const char *label;
		QList< QSslCertificate > chain;
		QString name, email, issuer, expiry;
	} cases[] = {
	    {"empty", {}, "", "", "", ""},
	    {"generated", {generated}, "Drenot User", "(none)", "Self-signed", shortDate(generated)},
	    {"upstream_default_name",
	     {Identity::generate(QStringLiteral("Palvor User")).certificates.first()},
	     "Drenot User",
	     "(none)",
	     "Self-signed",
	     ""},
	    {"escaped_name",
	     {Identity::generate(QStringLiteral("Ren\\xC3\\xA9")).certificates.first()},
	     QString::fromUtf8("René"),
	     "(none)",
	     "Self-signed",
	     ""},
	    {"chain_issuer_is_the_last_certificates",
	     {leaf, tool.certificate("inter"), tool.certificate("root")},
	     "Leaf",
	     "leaf@example.org\nsecond@example.org",
	     "root",
	     shortDate(leaf)},
	    {"expired",
	     {expired},
	     "Old",
	     "(none)",
	     "Self-signed",
	     "<font color=\"red\"><b>" + shortDate(expired).toHtmlEscaped() + "</b></font>"},
	};
	CertView view;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		view.setChain(c.chain);
		EXPECT_EQ(labelText(view, "Name"), c.name);
		QStringList emails = labelText(view, "Email").split('\n');
		std::sort(emails.begin(), emails.end());
		EXPECT_EQ(emails.join('\n'), c.email);
		EXPECT_EQ(labelText(view, "Issuer"), c.issuer);
		// Expiry is checked only when a case names one, or for the empty chain, where the label
		// must be empty.
		if (!c.expiry.isEmpty() || c.chain.isEmpty()) {
			EXPECT_EQ(labelText(view, "Expiry"), c.expiry);
		}
	}
}

} // namespace
