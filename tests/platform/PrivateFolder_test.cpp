/*
 * Tests ensurePrivateFolder against paths prepared in a temporary environment. Each FolderCase
 * puts nothing, a folder, a link or a file at the path and names the expected problem text; an
 * empty reason means the folder must end up usable. The umask is set to 022 around the prepare
 * step and the check so every case starts from a known mask. The caller's mask is restored before
 * any skip. A last test checks the message given when the parent folder does not exist.
 */
#include "platform/PrivateFolder.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The owner that the root-only case gives the folder. The expected reason text names this same id.
constexpr uid_t kOtherUser = 65534;

struct FolderCase {
	const char *name;
	/// Puts something at the path; false when this machine cannot (the test is skipped then).
	bool (*prepare)(const QByteArray &path, const QString &home);
	/// Empty when the folder is usable.
	const char *reason;
};

void PrintTo(const FolderCase &c, std::ostream *os) {
	*os << c.name;
}

bool nothing(const QByteArray &, const QString &) {
	return true;
}

bool nothingUnderANarrowMask(const QByteArray &, const QString &) {
	// Restored by the test; a mask that takes the owner's write and search bits away.
	::umask(0377);
	return true;
}

bool ownPrivateFolder(const QByteArray &path, const QString &) {
	return ::mkdir(path.constData(), 0700) == 0;
}

bool ownOpenFolder(const QByteArray &path, const QString &) {
	return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), 0755) == 0;
}

bool linkToOwnPrivateFolder(const QByteArray &path, const QString &home) {
	const QByteArray target = QFile::encodeName(QDir(home).filePath(QStringLiteral("target")));
	return ::mkdir(target.constData(), 0700) == 0 && ::symlink(target.constData(), path.constData()) == 0;
}

bool plainFile(const QByteArray &path, const QString &) {
	QFile file(QFile::decodeName(path));
	return file.open(QIODevice::WriteOnly);
}

bool folderOfAnotherUser(const QByteArray &path, const QString &) {
	// Only root can give a folder to another owner, so elsewhere this returns false and the case
	// is skipped.
	return ::geteuid() == 0 && ::mkdir(path.constData(), 0700) == 0 &&
	       ::chown(path.constData(), kOtherUser, kOtherUser) == 0;
}

class PrivateFolderTest : public ::testing::TestWithParam< FolderCase > {};

TEST_P(PrivateFolderTest, OnlyARealFolderOfThisUserWithModeSevenHundredIsUsed) {
	TempEnvironment env;
	const QString path = env.path(QStringLiteral("Drenot-1"));
	const QByteArray native = QFile::encodeName(path);
	const mode_t mask = ::umask(022);
	const bool prepared = GetParam().prepare(native, env.home());
	// ensurePrivateFolder runs only for prepared cases, while the 022 mask or the narrow mask is
	// still in effect. A missing folder must therefore come out as 700 even when the mask would
	// strip the owner's bits.
	const PrivateFolderCheck check = prepared ? ensurePrivateFolder(path) : PrivateFolderCheck();
	::umask(mask);
	if (!prepared) {
		GTEST_SKIP() << "this case needs root";
	}

	const QString reason = QString::fromLatin1(GetParam().reason);
	if (reason.isEmpty()) {
		EXPECT_TRUE(check.usable) << qPrintable(check.problem);
		EXPECT_TRUE(check.problem.isEmpty());
		struct stat status {};
		ASSERT_EQ(::lstat(native.constData(), &status), 0);
		EXPECT_TRUE(S_ISDIR(status.st_mode));
		// The 07777 mask compares all permission bits, including setuid, setgid and sticky. lstat
		// does not follow links, so a link left at the path would fail S_ISDIR.
		EXPECT_EQ(status.st_mode & 07777, 0700u);
	} else {
		EXPECT_FALSE(check.usable);
		EXPECT_EQ(check.problem, QStringLiteral("%1 is not a private folder of this user: %2").arg(path, reason));
	}
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolderTest,
    ::testing::Values(FolderCase{"missing", nothing, ""},
                      FolderCase{"missing, narrow creation mask", nothingUnderANarrowMask, ""},
                      FolderCase{"own, mode 700", ownPrivateFolder, ""},
                      FolderCase{"own, mode 755", ownOpenFolder, "its mode is 755, not 700"},
                      FolderCase{"symbolic link to an own folder", linkToOwnPrivateFolder, "it is a symbolic link"},
                      FolderCase{"plain file", plainFile, "it is not a folder"},
                      FolderCase{"another user's", folderOfAnotherUser, "it belongs to user id 65534"}));

TEST(PrivateFolder, FolderThatCannotBeCreatedSaysWhy) {
	TempEnvironment env;
	const QString path = env.path(QStringLiteral("missing/Drenot-1"));
	const PrivateFolderCheck check = ensurePrivateFolder(path);
	EXPECT_FALSE(check.usable);
	EXPECT_EQ(
	    check.problem,
	    QStringLiteral("%1 is not a private folder of this user: it cannot be created (No such file or directory)")
	        .arg(path));
}

} // namespace
