#ifndef DRENOT_CORE_OSINFO_H_
#define DRENOT_CORE_OSINFO_H_

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <vector>

class QDomDocument;
class QDomElement;

// Stateless descriptions of the machine the client runs on; every call asks the system again.

/// The operating system's name: "Linux".
QString osName();

/// Whether the system is a server edition of Windows; never here.
bool isWindowsServer();

/// The detailed version text: the PRETTY_NAME of the os-release file and the kernel release,
/// separated by a blank; null when either cannot be read.
QString osVersionText();
QString osVersionText(const QString &osReleaseFile);

/// The processor architecture of the build (true) or of the running system (false): Qt's name,
/// with "x86_64" given as "x64" and "i386" as "x86".
QString architectureName(bool ofBuild);

/// The detailed version text, with " [<architecture of the system>]" appended when asked; "Linux"
/// when the details cannot be read.
QString osDisplayVersion(bool appendArchitecture);
QString osDisplayVersion(bool appendArchitecture, const QString &osReleaseFile);

/// What the machine hash needs to know of one network interface.
struct NetworkInterfaceFacts {
	bool valid = false;
	bool loopback = false;
	bool upOrRunning = false;
	QString hardwareAddress;
	QList< QHostAddress > addresses;

	static NetworkInterfaceFacts of(const QNetworkInterface &networkInterface);
};

/// 40 lower-case hexadecimal digits: the smallest SHA-1 of a hardware-address text among the active
/// interfaces with an address in bindAddresses (any address when the list is empty), else among all
/// active interfaces, else among all interfaces with a hardware address; empty when none qualifies.
QString machineHash(const QList< QHostAddress > &bindAddresses);
QString machineHash(const QList< QHostAddress > &bindAddresses, const std::vector< NetworkInterfaceFacts > &interfaces);

/// Appends "machash", "arch", "version", "release", "os", "osarch", "osver", "osverbose", "qt",
/// "cpu_id", "cpu_extid" and "cpu_sse2" to root, each with one text node.
void fillOsInfoXml(QDomDocument &document, QDomElement &root, const QList< QHostAddress > &bindAddresses);

/// The processor's vendor text (12 characters), brand text and SSE2 support, from CPUID.
QString cpuVendor();
QString cpuBrand();
bool cpuHasSse2();

/// A processor text trimmed of white space at both ends and cut before its first NUL character.
QString cleanCpuText(const QString &text);

/// Decodes "\x"-escaped and percent-escaped UTF-8 sequences of certificate name texts.
QString unescapeHexSequences(const QString &text);
/// unescapeHexSequences of each text, in the same order.
QStringList unescapeHexSequencesList(const QStringList &texts);

/// Set by the platform set-up at start-up; true here, where the program behaves as on a current
/// Windows. The jump list is kept only when it is set.
extern bool isWindows7OrLater;

#endif
