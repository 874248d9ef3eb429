/*
 * Describes the running Linux machine for reports and the XML that fillOsInfoXml fills: the name
 * and version text from the os-release file and kernel release, architecture names, processor
 * facts read through CPUID, and a machine hash picked from the hardware addresses of the network
 * interfaces. Nothing is cached, so each call asks the system again. The overloads that take an
 * os-release path or a list of interface facts do the work; the others feed them the real system's
 * values. The two unescape helpers turn "\x" escapes in certificate names into text.
 */
#include "core/OsInfo.h"

#include "core/Version.h"
#include "platform/Cpuid.h"
#include "platform/SystemVersion.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

// Starts false, so TaskList::addToRecentList does nothing until start-up sets it.
bool isWindows7OrLater = false;

namespace {

// Reads the register's four bytes lowest first as Latin-1 characters; for example 0x64636261 gives
// "abcd".
QString registerText(std::uint32_t value) {
	QString text;
	for (int byte = 0; byte < 4; ++byte) {
		text.append(QChar::fromLatin1(static_cast< char >((value >> (8 * byte)) & 0xFF)));
	}
	return text;
}

// Each element gets exactly one text node, even when the text is empty.
void appendElement(QDomDocument &document, QDomElement &root, const QString &name, const QString &text) {
	QDomElement element = document.createElement(name);
	element.appendChild(document.createTextNode(text));
	root.appendChild(element);
}

} // namespace

QString osName() {
	return QStringLiteral("Linux");
}

bool isWindowsServer() {
	return false;
}

QString osVersionText() {
	return osVersionText(SystemVersion::osReleasePath());
}

// Returns null when either part is missing, which makes osDisplayVersion fall back to the bare
// name.
QString osVersionText(const QString &osReleaseFile) {
	const QString prettyName = SystemVersion::prettyName(osReleaseFile);
	const QString kernel = SystemVersion::kernelRelease();
	if (prettyName.isEmpty() || kernel.isEmpty()) {
		return QString();
	}
	return QStringLiteral("%1 %2").arg(prettyName, kernel);
}

// Only these two names are shortened; any other Qt name is returned as Qt gives it.
QString architectureName(bool ofBuild) {
	const QString architecture = ofBuild ? QSysInfo::buildCpuArchitecture() : QSysInfo::currentCpuArchitecture();
	if (architecture == QLatin1String("x86_64")) {
		return QStringLiteral("x64");
	}
	if (architecture == QLatin1String("i386")) {
		return QStringLiteral("x86");
	}
	return architecture;
}

QString osDisplayVersion(bool appendArchitecture) {
	return osDisplayVersion(appendArchitecture, SystemVersion::osReleasePath());
}

// The architecture is always the running system's, never the build's.
QString osDisplayVersion(bool appendArchitecture, const QString &osReleaseFile) {
	const QString version = osVersionText(osReleaseFile);
	if (version.isEmpty()) {
		return osName();
	}
	if (appendArchitecture) {
		return version + QStringLiteral(" [%1]").arg(architectureName(false));
	}
	return version;
}

// An interface counts as active when it is either up or running.
NetworkInterfaceFacts NetworkInterfaceFacts::of(const QNetworkInterface &networkInterface) {
	NetworkInterfaceFacts facts;
	const QNetworkInterface::InterfaceFlags flags = networkInterface.flags();
	facts.valid = networkInterface.isValid();
	facts.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
	facts.upOrRunning = flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsRunning);
	facts.hardwareAddress = networkInterface.hardwareAddress();
	for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
		facts.addresses.append(entry.ip());
	}
	return facts;
}

QString machineHash(const QList< QHostAddress > &bindAddresses) {
	std::vector< NetworkInterfaceFacts > interfaces;
	for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
		interfaces.push_back(NetworkInterfaceFacts::of(networkInterface));
	}
	return machineHash(bindAddresses, interfaces);
}

// Keeps three tiers of candidates in one pass, and in each tier the smallest hash wins, so the
// order of the interfaces does not matter. For example, with interface A down (hash "3f…") and B
// up (hash "a1…") whose address is in bindAddresses, the fallback is "3f…" and the active and
// address candidates are "a1…", so "a1…" is returned.
QString machineHash(const QList< QHostAddress > &bindAddresses,
                    const std::vector< NetworkInterfaceFacts > &interfaces) {
	QString addressCandidate;
	QString activeCandidate;
	QString fallbackCandidate;
	// An empty candidate means none yet; otherwise the smaller text wins, and since toHex gives
	// lower-case digits of equal length, text order matches numeric order.
	const auto better = [](const QString &candidate, const QString &hash) {
		return candidate.isEmpty() || hash < candidate;
	};

	for (const NetworkInterfaceFacts &facts : interfaces) {
		// Such interfaces take no part in any tier, not even the fallback.
		if (!facts.valid || facts.loopback || facts.hardwareAddress.isEmpty()) {
			continue;
		}
		// Hashes the UTF-8 bytes of the address text as Qt prints it, not the raw address bytes.
		const QString hash = QString::fromLatin1(
		    QCryptographicHash::hash(facts.hardwareAddress.toUtf8(), QCryptographicHash::Sha1).toHex());
		if (better(fallbackCandidate, hash)) {
			fallbackCandidate = hash;
		}
		// An interface that is neither up nor running can only become the fallback.
		if (!facts.upOrRunning) {
			continue;
		}
		if (better(activeCandidate, hash)) {
			activeCandidate = hash;
		}
		for (const QHostAddress &address : facts.addresses) {
			// An empty bind list admits every address, but an interface without any address never
			// becomes an address candidate.
			if ((bindAddresses.isEmpty() || bindAddresses.contains(address)) && better(addressCandidate, hash)) {
				addressCandidate = hash;
			}
		}
	}
	if (!addressCandidate.isEmpty()) {
		return addressCandidate;
	}
	// The order is: address tier, then active tier, then fallback; empty when all three are empty.
	return !activeCandidate.isEmpty() ? activeCandidate : fallbackCandidate;
}

// "version" and "release" both carry the same release text; "osver" comes from Qt, while
// "osverbose" is the detailed text without an architecture.
void fillOsInfoXml(QDomDocument &document, QDomElement &root, const QList< QHostAddress > &bindAddresses) {
	const QString release = QLatin1String(kReleaseVersion);
	appendElement(document, root, QStringLiteral("machash"), machineHash(bindAddresses));
	appendElement(document, root, QStringLiteral("arch"), architectureName(true));
	appendElement(document, root, QStringLiteral("version"), release);
	appendElement(document, root, QStringLiteral("release"), release);
	appendElement(document, root, QStringLiteral("os"), osName());
	appendElement(document, root, QStringLiteral("osarch"), architectureName(false));
	appendElement(document, root, QStringLiteral("osver"), QSysInfo::productVersion());
	appendElement(document, root, QStringLiteral("osverbose"), osDisplayVersion(false));
	appendElement(document, root, QStringLiteral("qt"), QString::fromLatin1(qVersion()));
	appendElement(document, root, QStringLiteral("cpu_id"), cpuVendor());
	appendElement(document, root, QStringLiteral("cpu_extid"), cpuBrand());
	appendElement(document, root, QStringLiteral("cpu_sse2"), cpuHasSse2() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Trims first and then cuts at the first NUL, so the NUL padding that register text carries is
// removed by the cut.
QString cleanCpuText(const QString &text) {
	QString result = text.trimmed();
	const int firstZero = result.indexOf(QChar(0));
	if (firstZero >= 0) {
		result.truncate(firstZero);
	}
	return result;
}

// Leaf 0 spells the vendor across the second, fourth and third register, in that order.
QString cpuVendor() {
	std::uint32_t r[4];
	cpuid(0, 0, r);
	return cleanCpuText(registerText(r[1]) + registerText(r[3]) + registerText(r[2]));
}

// Leaves 0x80000002 to 0x80000004 give 16 bytes each, 48 characters in all, before cleaning.
QString cpuBrand() {
	QString brand;
	for (std::uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
		std::uint32_t r[4];
		cpuid(leaf, 0, r);
		for (std::uint32_t value : r) {
			brand += registerText(value);
		}
	}
	return cleanCpuText(brand);
}

// Leaf 1 reports SSE2 in bit 26 of the fourth register.
bool cpuHasSse2() {
	std::uint32_t r[4];
	cpuid(1, 0, r);
	return (r[3] & (1u << 26)) != 0;
}

// Turns each "\x" into "%" and then percent-decodes the UTF-8 bytes, so "\x41" becomes "%41" and
// decodes to "A"; percent escapes that were already there are decoded the same way.
QString unescapeHexSequences(const QString &text) {
	QString percent = text;
	percent.replace(QLatin1String("\\x"), QLatin1String("%"));
	// The characters that are not escapes keep their own UTF-8 form, so that a name that already holds
	// "Ü" (or any character beyond Latin-1) is shown as it is.
	return QString::fromUtf8(QByteArray::fromPercentEncoding(percent.toUtf8()));
}

// Gives one result per input text, in the input's order.
QStringList unescapeHexSequencesList(const QStringList &texts) {
	QStringList unescaped;
	unescaped.reserve(texts.size());
	for (const QString &text : texts) {
		unescaped << unescapeHexSequences(text);
	}
	return unescaped;
}
