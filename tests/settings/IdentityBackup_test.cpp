/*
 * Tests how readIdentityBackup chooses among automatic certificate backups in one folder. The
 * newest file that parses as a valid identity wins, and among equal times the highest number wins.
 * Names other than the plain one or a -N suffix with the .p12 extension are ignored. The fixture
 * generates three key pairs once for the whole suite and shares them. Each case writes its files
 * into its own sub-folder with chosen modification times, then reads them back.
 */
#include "identity/Identity.h"
#include "settings/DefaultServer.h"

#include "TempEnvironment.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

class IdentityBackupTest : public ::testing::Test {
protected:
	// Runs once before the suite's first test. The identities live on the heap behind a static
	// pointer, so every test reads the same three key pairs.
	static void SetUpTestSuite() {
		s_identities = new std::vector< IdentityKeyPair >;
		for (const char *name : {"First", "Second", "Third"}) {
			s_identities->push_back(Identity::generate(QLatin1String(name)));
		}
	}
	// Frees the shared identities after the suite's last test.
	static void TearDownTestSuite() {
		delete s_identities;
		s_identities = nullptr;
	}

	static std::vector< IdentityKeyPair > *s_identities;
	// Each test gets its own temporary environment.
	TempEnvironment env;
};

std::vector< IdentityKeyPair > *IdentityBackupTest::s_identities = nullptr;

TEST_F(IdentityBackupTest, TheNewestValidBackupComesBack) {
	struct File {
		const char *name;
		int identity; // index into the identities; -1: a file that is no identity
		int age;      // seconds before now
	};
	const struct {
		const char *label;
		std::vector< File > files;
		const char *expected; // empty: nothing valid
	} cases[] = {
	    {"only the plain one",
	     {{"PalvorAutomaticCertificateBackup.p12", 0, 10}},
	     "PalvorAutomaticCertificateBackup.p12"},
	    {"one written beside a spoiled one",
	     {{"PalvorAutomaticCertificateBackup.p12", -1, 20}, {"PalvorAutomaticCertificateBackup-2.p12", 1, 10}},
	     "PalvorAutomaticCertificateBackup-2.p12"},
	    {"the newest of two valid ones",
	     {{"PalvorAutomaticCertificateBackup.p12", 0, 20}, {"PalvorAutomaticCertificateBackup-2.p12", 1, 10}},
	     "PalvorAutomaticCertificateBackup-2.p12"},
	    {"a plain one copied back later",
	     {{"PalvorAutomaticCertificateBackup.p12", 0, 5}, {"PalvorAutomaticCertificateBackup-2.p12", 1, 10}},
	     "PalvorAutomaticCertificateBackup.p12"},
	    {"equal times: the highest number",
	     {{"PalvorAutomaticCertificateBackup.p12", 0, 10},
	      {"PalvorAutomaticCertificateBackup-3.p12", 2, 10},
	      {"PalvorAutomaticCertificateBackup-2.p12", 1, 10}},
	     "PalvorAutomaticCertificateBackup-3.p12"},
	    {"a spoiled newest one is passed over",
	     {{"PalvorAutomaticCertificateBackup-3.p12", -1, 5}, {"PalvorAutomaticCertificateBackup-2.p12", 1, 10}},
	     "PalvorAutomaticCertificateBackup-2.p12"},
	    {"other names are not backups",
	     {{"PalvorAutomaticCertificateBackup.p12", 0, 30},
	      {"PalvorAutomaticCertificateBackup-old.p12", 1, 5},
	      {"PalvorAutomaticCertificateBackup-02.p12", 1, 5},
	      {"PalvorAutomaticCertificateBackup-2.pfx", 2, 5}},
	     "PalvorAutomaticCertificateBackup.p12"},
	    {"nothing valid",
	     {{"PalvorAutomaticCertificateBackup.p12", -1, 10}, {"PalvorAutomaticCertificateBackup-2.p12", -1, 5}},
	     ""},
	    {"no file", {}, ""},
	};
	// One reference time for every case, so each age is an offset in seconds from a common now.
	const QDateTime now = QDateTime::currentDateTimeUtc();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		// The label doubles as the folder name, which keeps each case's files apart.
		QDir folder(env.path(QString::fromLatin1(c.label)));
		ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
		for (const File &file : c.files) {
			QFile out(folder.filePath(QLatin1String(file.name)));
			ASSERT_TRUE(out.open(QIODevice::WriteOnly));
			// A negative index writes bytes that cannot parse as an identity. Otherwise the
			// PKCS#12 export of that key pair is written.
			out.write(file.identity < 0 ? QByteArray("not an identity")
			                            : Identity::exportPkcs12(s_identities->at(size_t(file.identity))));
			// Flushes before setting the time, so buffered data written later cannot change the
			// modification time.
			ASSERT_TRUE(out.flush());
			// For example, age 20 gives now minus 20 seconds, which is older than a file of age
			// 10.
			ASSERT_TRUE(out.setFileTime(now.addSecs(-file.age), QFileDevice::FileModificationTime));
			out.close();
		}
		// A sentinel value: when nothing valid is found, the out path must be left as it was.
		QString path = QStringLiteral("untouched");
		const IdentityKeyPair restored = Drenot::readIdentityBackup(folder.path(), &path);
		// An empty expected name means no valid backup, and the result must fail validation.
		if (!*c.expected) {
			EXPECT_FALSE(Identity::validate(restored));
			EXPECT_EQ(path, QStringLiteral("untouched"));
			continue;
		}
		// On success, the reported path is the absolute path of the chosen file.
		EXPECT_EQ(path, folder.absoluteFilePath(QLatin1String(c.expected)));
		int expectedIdentity = -1;
		// Finds which identity was written under the expected name. For the plain file copied back
		// later, this gives identity 0 from the file of age 5.
		for (const File &file : c.files) {
			if (qstrcmp(file.name, c.expected) == 0) {
				expectedIdentity = file.identity;
			}
		}
		// Guards against a case whose expected file was written as a spoiled one.
		ASSERT_GE(expectedIdentity, 0);
		EXPECT_EQ(restored, s_identities->at(size_t(expectedIdentity)));
	}
}

} // namespace
