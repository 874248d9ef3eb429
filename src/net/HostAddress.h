#ifndef DRENOT_NET_HOSTADDRESS_H_
#define DRENOT_NET_HOSTADDRESS_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <array>
#include <cstdint>

/// A network address in the 16-byte IPv6 form, network byte order. IPv4 addresses are kept
/// IPv4-mapped (::ffff:a.b.c.d). Every byte pattern is a valid value; all zero is the null address.
class HostAddress {
public:
	using Bytes = std::array< std::uint8_t, 16 >;

	HostAddress() = default;
	/// Takes exactly 16 bytes in order; any other length gives the null address.
	explicit HostAddress(const QByteArray &bytes);
	/// An IPv6 address gives its 16 bytes, any other the mapped form of its IPv4 value.
	explicit HostAddress(const QHostAddress &address);
	explicit HostAddress(const Bytes &bytes) : m_bytes(bytes) {}

	const Bytes &bytes() const { return m_bytes; }
	QByteArray toByteArray() const;

	bool isNull() const;
	bool isV4Mapped() const;

	/// A plain IPv4 address when mapped, else the IPv6 address.
	QHostAddress toAddress() const;
	/// Dotted decimal for mapped addresses (never bracketed); otherwise the eight hexadecimal
	/// groups with runs of zero groups after the first shortened to "::".
	QString toString(bool bracketed = false) const;

	bool operator==(const HostAddress &other) const { return m_bytes == other.m_bytes; }
	bool operator!=(const HostAddress &other) const { return !(*this == other); }
	/// Unsigned byte order from byte 0 on.
	bool operator<(const HostAddress &other) const { return m_bytes < other.m_bytes; }

private:
	Bytes m_bytes{};
};

/// An address with a port: the unit in which servers are tried.
struct ServerAddress {
	HostAddress host;
	std::uint16_t port = 0;

	ServerAddress() = default;
	ServerAddress(const HostAddress &address, std::uint16_t portNumber) : host(address), port(portNumber) {}

	bool operator==(const ServerAddress &other) const { return port == other.port && host == other.host; }
	bool operator!=(const ServerAddress &other) const { return !(*this == other); }
};

uint qHash(const ServerAddress &address, uint seed = 0);

#endif // DRENOT_NET_HOSTADDRESS_H_
