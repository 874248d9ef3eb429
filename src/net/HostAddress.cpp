/*
 * Converts between the 16-byte address form, raw bytes and Qt addresses, and formats and hashes
 * it. IPv4 values sit in bytes 12-15 behind 0xFF 0xFF in bytes 10-11; toAddress and toString check
 * that marker to give plain IPv4 back.
 */
#include "net/HostAddress.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

HostAddress::HostAddress(const QByteArray &bytes) {
	// Any other length leaves every byte zero, the null address.
	if (bytes.size() == static_cast< int >(m_bytes.size())) {
		std::copy(bytes.constBegin(), bytes.constEnd(), m_bytes.begin());
	}
}

HostAddress::HostAddress(const QHostAddress &address) {
	if (address.protocol() == QAbstractSocket::IPv6Protocol) {
		const Q_IPV6ADDR ipv6 = address.toIPv6Address();
		std::copy(std::begin(ipv6.c), std::end(ipv6.c), m_bytes.begin());
	} else {
		const quint32 ipv4 = address.toIPv4Address();
		// Bytes 0-9 stay zero from the member initializer, completing the mapped prefix.
		m_bytes[10] = 0xFF;
		m_bytes[11] = 0xFF;
		m_bytes[12] = static_cast< std::uint8_t >(ipv4 >> 24);
		m_bytes[13] = static_cast< std::uint8_t >(ipv4 >> 16);
		m_bytes[14] = static_cast< std::uint8_t >(ipv4 >> 8);
		m_bytes[15] = static_cast< std::uint8_t >(ipv4);
	}
}

QByteArray HostAddress::toByteArray() const {
	return QByteArray(reinterpret_cast< const char * >(m_bytes.data()), static_cast< int >(m_bytes.size()));
}

bool HostAddress::isNull() const {
	return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

bool HostAddress::isV4Mapped() const {
	return std::all_of(m_bytes.begin(), m_bytes.begin() + 10, [](std::uint8_t byte) { return byte == 0; }) &&
	       m_bytes[10] == 0xFF && m_bytes[11] == 0xFF;
}

QHostAddress HostAddress::toAddress() const {
	if (isV4Mapped()) {
		const quint32 ipv4 = (quint32(m_bytes[12]) << 24) | (quint32(m_bytes[13]) << 16) | (quint32(m_bytes[14]) << 8) |
		                     quint32(m_bytes[15]);
		return QHostAddress(ipv4);
	}
	Q_IPV6ADDR ipv6;
	std::copy(m_bytes.begin(), m_bytes.end(), std::begin(ipv6.c));
	return QHostAddress(ipv6);
}

QString HostAddress::toString(bool bracketed) const {
	if (isV4Mapped()) {
		return QStringLiteral("%1.%2.%3.%4").arg(m_bytes[12]).arg(m_bytes[13]).arg(m_bytes[14]).arg(m_bytes[15]);
	}
	if (isNull()) {
		return bracketed ? QStringLiteral("[::]") : QStringLiteral("::");
	}
	QString text;
	if (bracketed) {
		text += QLatin1Char('[');
	}
	for (int group = 0; group < 8; ++group) {
		if (group > 0) {
			text += QLatin1Char(':');
		}
		const unsigned value = (unsigned(m_bytes[group * 2]) << 8) | m_bytes[group * 2 + 1];
		text += QString::number(value, 16);
	}
	if (bracketed) {
		text += QLatin1Char(']');
	}
	// Each run of zero groups after the first group collapses on its own, so an address may
	// show "::" more than once. Peers and logs know addresses in this form.
	static const QRegularExpression zeroRun(QStringLiteral("(:0)+"));
	// For example, 2001:db8:0:0:0:0:0:1 becomes 2001:db8::1, while a zero first group stays, as in
	// 0::1.
	text.replace(zeroRun, QStringLiteral(":"));
	return text;
}

uint qHash(const ServerAddress &address, uint seed) {
	quint32 hash = 0;
	for (std::uint8_t byte : address.host.bytes()) {
		// Each byte is mixed into the running value with shifts and the golden-ratio constant, so
		// byte order changes the result.
		hash ^= hash * 64u + hash / 4u + byte + 0x9E3779B9u;
	}
	// Port and seed are XORed in without mixing.
	return (hash ^ address.port) ^ seed;
}
