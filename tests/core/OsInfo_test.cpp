/*
 * Tests the operating-system reporting functions on Linux. These cover the name and architecture,
 * the display version built from an os-release file's PRETTY_NAME plus the kernel release, the
 * machine hash chosen from network interface facts, the XML elements appended by fillOsInfoXml,
 * and two text helpers. Each display-version case writes its own os-release file into a
 * TempEnvironment. Interface facts are built by hand, so machineHash is tested without real
 * interfaces. Expected values are derived independently, with the kernel release read through
 * uname and hashes computed as SHA-1 of the hardware address.
 */
#include "core/OsInfo.h"

#include "support/TempEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/utsname.h>

namespace {

QString kernelRelease() {
	// Zero-initialized, so the release reads as empty if uname fills nothing in.
	utsname names{};
	uname(&names);
	return QString::fromLocal8Bit(names.release);
}

// Writes the content to an os-release file in the environment's folder, replacing any earlier
// content, and returns its path for osDisplayVersion and osVersionText.
QString writeOsRelease(TempEnvironment &env, const QByteArray &content) {
	const QString path = env.path(QStringLiteral("os-release"));
	QFile file(path);
	file.open(QIODevice::WriteOnly | QIODevice::Truncate);
	file.write(content);
	return path;
}

TEST(OsInfo, NameIsLinuxAndNoWindowsServer) {
	EXPECT_EQ(osName(), "Linux");
	EXPECT_FALSE(isWindowsServer());
}

#if defined(__x86_64__)
TEST(OsInfo, ArchitectureOfThisBuildAndSystemIsX64) {
	EXPECT_EQ(architectureName(true), "x64");
	EXPECT_EQ(architectureName(false), "x64");
}
#endif

struct OsReleaseCase {
	const char *content;
	const char *prettyName; // null: the details cannot be read
};

// gtest calls this to print a case in failure output, showing the expected pretty name or marking
// the case unreadable.
void PrintTo(const OsReleaseCase &c, std::ostream *os) {
	*os << (c.prettyName ? c.prettyName : "(unreadable)");
}

class OsDisplayVersionTest : public ::testing::TestWithParam< OsReleaseCase > {};

TEST_P(OsDisplayVersionTest, ReportsPrettyNameAndKernel) {
	TempEnvironment env;
	const QString path = writeOsRelease(env, GetParam().content);
	// An unreadable file gives plain Linux whichever architecture flag is passed, and its version
	// text is a null QString.
	if (!GetParam().prettyName) {
		EXPECT_EQ(osDisplayVersion(true, path), "Linux");
		EXPECT_EQ(osDisplayVersion(false, path), "Linux");
		EXPECT_TRUE(osVersionText(path).isNull());
		return;
	}
	// For example "Arch Linux" plus a space plus the uname release; with the flag set, the system
	// architecture is appended in brackets, such as " [x64]".
	const QString expected = QString::fromUtf8(GetParam().prettyName) + QLatin1Char(' ') + kernelRelease();
	EXPECT_EQ(osDisplayVersion(false, path), expected);
	EXPECT_EQ(osDisplayVersion(true, path), expected + QStringLiteral(" [%1]").arg(architectureName(false)));
}

// Covers double quotes, single quotes, no quotes and escaped inner quotes. A file without
// PRETTY_NAME and one with an empty PRETTY_NAME both count as unreadable.
INSTANTIATE_TEST_SUITE_P(
    Files, OsDisplayVersionTest,
    ::testing::Values(
        OsReleaseCase{"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
                      "Debian GNU/Linux 12 (bookworm)"},
        OsReleaseCase{"PRETTY_NAME='Arch Linux'\n", "Arch Linux"}, OsReleaseCase{"PRETTY_NAME=Gentoo\n", "Gentoo"},
        OsReleaseCase{"PRETTY_NAME=\"Say \\\"hi\\\" OS\"\n", "Say \"hi\" OS"},
        OsReleaseCase{"NAME=Something\n", nullptr}, OsReleaseCase{"PRETTY_NAME=\"\"\n", nullptr}));

// A missing file gives no architecture suffix even when one is asked for.
TEST(OsDisplayVersion, MissingFileAnswersLinuxWithoutArchitecture) {
	EXPECT_EQ(osDisplayVersion(true, QStringLiteral("/no/such/os-release")), "Linux");
}

// Lower-case hex SHA-1 of the text, the form machineHash returns.
QString sha1(const char *text) {
	return QString::fromLatin1(QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha1).toHex());
}

// Builds facts for a valid interface. Loopback defaults to off and addresses to none, so each call
// states only what it varies.
NetworkInterfaceFacts facts(const char *hardware, bool active, QList< QHostAddress > addresses = {},
                            bool loopback = false) {
	NetworkInterfaceFacts f;
	f.valid = true;
	f.loopback = loopback;
	f.upOrRunning = active;
	f.hardwareAddress = QString::fromLatin1(hardware);
	f.addresses = std::move(addresses);
	return f;
}

TEST(MachineHash, PrefersActiveInterfacesWithAddressesThenActiveThenAny) {
	const QHostAddress a(QStringLiteral("192.168.1.5"));
	const QHostAddress b(QStringLiteral("10.0.0.7"));
	// Hashes sort as: 2 < 3 < 1 < 4 ? The test picks by comparing the real digests.
	const char *macs[] = {"00:11:22:33:44:01", "00:11:22:33:44:02", "00:11:22:33:44:03", "00:11:22:33:44:04"};
	// Expected results take std::min over the real digests, so the test does not depend on how the
	// four hashes happen to sort.
	QStringList hashes;
	for (const char *mac : macs) {
		hashes << sha1(mac);
	}

	// An inactive interface counts only when no interface is active.
	EXPECT_EQ(machineHash({}, {facts(macs[0], false), facts(macs[1], false)}), std::min(hashes[0], hashes[1]));
	// One active interface beats an inactive one even without addresses.
	EXPECT_EQ(machineHash({}, {facts(macs[0], false), facts(macs[1], true)}), hashes[1]);
	// Among active interfaces those with an address win.
	EXPECT_EQ(machineHash({}, {facts(macs[2], true), facts(macs[3], true, {a})}), hashes[3]);
	// With two active interfaces that both have addresses, the lexically smaller hash wins.
	EXPECT_EQ(machineHash({}, {facts(macs[2], true, {a}), facts(macs[3], true, {b})}), std::min(hashes[2], hashes[3]));
	// Bind addresses select the interface that carries one of them.
	EXPECT_EQ(machineHash({b}, {facts(macs[2], true, {a}), facts(macs[3], true, {b})}), hashes[3]);
	// When no interface carries the bind address, both active interfaces count whether or not they
	// have an address, and the smaller hash wins.
	EXPECT_EQ(machineHash({b}, {facts(macs[2], true, {a}), facts(macs[3], true)}), std::min(hashes[2], hashes[3]));
}

TEST(MachineHash, LoopbackInvalidAndAddresslessInterfacesDoNotCount) {
	NetworkInterfaceFacts invalid = facts("00:11:22:33:44:05", true);
	invalid.valid = false;
	// Loopback, invalid and empty-hardware-address interfaces are all excluded, which leaves none,
	// so the result is an empty QString.
	EXPECT_EQ(machineHash({}, {facts("00:00:00:00:00:00", true, {QHostAddress::LocalHost}, true), invalid,
	                           facts("", true, {QHostAddress(QStringLiteral("10.1.1.1"))})}),
	          QString());
}

TEST(MachineHash, SystemHashIsEmptyOrFortyHexDigits) {
	const QString hash = machineHash({});
	// On the real system the hash is empty when no interface qualifies, and otherwise 40
	// lower-case hex digits.
	EXPECT_TRUE(hash.isEmpty() || QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(hash).hasMatch())
	    << hash.toStdString();
}

TEST(FillOsInfoXml, AppendsTheTwelveElementsInOrder) {
	QDomDocument document;
	QDomElement root = document.createElement(QStringLiteral("usage"));
	document.appendChild(root);
	// An empty bind-address list, so machash must equal machineHash({}).
	fillOsInfoXml(document, root, {});

	QStringList names;
	QMap< QString, QString > texts;
	for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
		names << child.tagName();
		texts.insert(child.tagName(), child.text());
		// Each element holds at most its text node.
		EXPECT_LE(child.childNodes().size(), 1);
	}
	EXPECT_EQ(names, QStringList({"machash", "arch", "version", "release", "os", "osarch", "osver", "osverbose", "qt",
	                              "cpu_id", "cpu_extid", "cpu_sse2"}));
	EXPECT_EQ(texts.value("machash"), machineHash({}));
	EXPECT_EQ(texts.value("arch"), architectureName(true));
	EXPECT_EQ(texts.value("version"), "1.5.3");
	EXPECT_EQ(texts.value("release"), "1.5.3");
	EXPECT_EQ(texts.value("os"), "Linux");
	EXPECT_EQ(texts.value("osarch"), architectureName(false));
	EXPECT_EQ(texts.value("osver"), QSysInfo::productVersion());
	EXPECT_EQ(texts.value("osverbose"), osDisplayVersion(false));
	EXPECT_EQ(texts.value("qt"), QString::fromLatin1(qVersion()));
#if defined(__x86_64__)
	// On x86-64 the CPUID vendor string is 12 characters and SSE2 is always present. The brand
	// string must come out trimmed and cut at the first NUL.
	EXPECT_EQ(texts.value("cpu_id").size(), 12);
	EXPECT_EQ(texts.value("cpu_sse2"), "1");
	EXPECT_FALSE(texts.value("cpu_extid").startsWith(QLatin1Char(' ')));
	EXPECT_FALSE(texts.value("cpu_extid").contains(QChar(0)));
#endif
}

struct TextCase {
	QString input;
	QString expected;
};

void PrintTo(const TextCase &c, std::ostream *os) {
	*os << c.expected.toStdString();
}

class CleanCpuTextTest : public ::testing::TestWithParam< TextCase > {};

// Leading and trailing spaces are removed and everything from the first NUL on is dropped; for
// example two spaces, A, NUL, B, two spaces becomes A.
TEST_P(CleanCpuTextTest, TrimsAndCutsAtNul) {
	EXPECT_EQ(cleanCpuText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, CleanCpuTextTest,
                         ::testing::Values(TextCase{QStringLiteral("   Intel(R) CPU"), QStringLiteral("Intel(R) CPU")},
                                           TextCase{QString::fromLatin1("AMD Ryzen\0\0\0", 12),
                                                    QStringLiteral("AMD Ryzen")},
                                           TextCase{QString::fromLatin1("  A\0B  ", 7), QStringLiteral("A")},
                                           TextCase{QStringLiteral("GenuineIntel"), QStringLiteral("GenuineIntel")}));

class UnescapeHexTest : public ::testing::TestWithParam< TextCase > {};

TEST_P(UnescapeHexTest, DecodesEscapedUtf8) {
	// Consecutive lower-case \x escapes form one UTF-8 sequence, so \xC3\xA9 becomes é. Non-ASCII
	// characters already in the text pass through unchanged.
	EXPECT_EQ(unescapeHexSequences(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnescapeHexTest,
                         ::testing::Values(TextCase{QStringLiteral("\\xC3\\xA9"), QStringLiteral("\u00e9")},
                                           TextCase{QStringLiteral("Caf\\xc3\\xa9 CA"), QStringLiteral("Caf\u00e9 CA")},
                                           // Upper-case X is no escape.
                                           TextCase{QStringLiteral("\\XC3"), QStringLiteral("\\XC3")},
                                           // Percent escapes already in the text are decoded too.
                                           TextCase{QStringLiteral("100%25 sure"), QStringLiteral("100% sure")},
                                           TextCase{QStringLiteral("plain name"), QStringLiteral("plain name")},
                                           // Characters that are no escapes are kept, Latin-1 or not.
                                           TextCase{QStringLiteral("Ünal"), QStringLiteral("\u00dcnal")},
                                           TextCase{QStringLiteral("Şule \\xC3\\xA9"),
                                                    QStringLiteral("\u015eule \u00e9")}));

} // namespace
