#include "identity/Identity.h"
#include "ui/connect/ViewCert.h"

#include <QtCore/QCryptographicHash>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

namespace {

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

	chain->setCurrentRow(1);
	QStringList lines;
	for (int i = 0; i < details->count(); ++i) {
		lines << details->item(i)->text();
	}
	EXPECT_EQ(lines.first(), QStringLiteral("Common Name: Second"));
	const QString sha1 = QString::fromLatin1(second.digest(QCryptographicHash::Sha1).toHex());
	EXPECT_TRUE(lines.contains(QStringLiteral("Digest (SHA-1): ") + ViewCert::prettifyDigest(sha1)));
	EXPECT_TRUE(lines.contains(QStringLiteral("Public Key: 2048 bits RSA")));
	const int issuedBy = lines.indexOf(QStringLiteral("Issued by:"));
	ASSERT_GT(issuedBy, 0);
	EXPECT_EQ(lines.at(issuedBy - 1), QString());
	EXPECT_EQ(lines.at(issuedBy + 1), QStringLiteral("Common Name: Second"));

	chain->setCurrentRow(-1);
	EXPECT_EQ(details->count(), 0);
}

} // namespace
