/*
 * Checks HostAddress text formatting, byte form, IPv4 mapping and ordering, and ServerAddress
 * equality and hashing. Every address comes from text through QHostAddress, so each test compares
 * what the class stores against Qt's parse of the same text.
 */
#include "net/HostAddress.h"

#include <QtCore/QHash>

#include <gtest/gtest.h>

namespace {

HostAddress fromText(const char *text) {
	return HostAddress(QHostAddress(QString::fromLatin1(text)));
}

struct TextCase {
	const char *address;
	bool bracketed;
	const char *text;
};

// The expected strings are this formatter's own output, which for some rows, such as "0::1" and
// "1:", differs from Qt's compressed form; brackets are added only to IPv6.
const TextCase kTextCases[] = {
    {"127.0.0.1", false, "127.0.0.1"},
    {"127.0.0.1", true, "127.0.0.1"},
    {"2001:db8::1", false, "2001:db8::1"},
    {"2001:db8::1", true, "[2001:db8::1]"},
    {"2001:db8:0:1:0:0:0:1", false, "2001:db8::1::1"},
    {"::1", false, "0::1"},
    {"1::", false, "1:"},
    {"fe80::abcd:0:0:12", false, "fe80::abcd::12"},
    {"::", false, "::"},
    {"::", true, "[::]"},
};

class HostAddressTextTest : public ::testing::TestWithParam< TextCase > {};

TEST_P(HostAddressTextTest, FormatsAsPeersShowIt) {
	const TextCase &c = GetParam();
	EXPECT_EQ(fromText(c.address).toString(c.bracketed).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, HostAddressTextTest, ::testing::ValuesIn(kTextCases));

TEST(HostAddress, KeepsIpv4Mapped) {
	const HostAddress address = fromText("10.1.2.3");
	// The 16 stored bytes are ten zero bytes, then ffff, then the four IPv4 bytes.
	const QByteArray expected = QByteArray::fromHex("00000000000000000000ffff0a010203");
	EXPECT_EQ(address.toByteArray(), expected);
	EXPECT_TRUE(address.isV4Mapped());
	EXPECT_EQ(address.toAddress().protocol(), QAbstractSocket::IPv4Protocol);
	EXPECT_EQ(address.toAddress(), QHostAddress(QStringLiteral("10.1.2.3")));
	// A mapped address given in IPv6 form is the same value.
	EXPECT_EQ(fromText("::ffff:10.1.2.3"), address);
}

TEST(HostAddress, TakesOnlySixteenBytes) {
	const QByteArray sixteen = QByteArray::fromHex("20010db8000000000000000000000001");
	EXPECT_EQ(HostAddress(sixteen).toString().toStdString(), "2001:db8::1");
	EXPECT_EQ(HostAddress(sixteen).toAddress(), QHostAddress(QStringLiteral("2001:db8::1")));

	// Any length other than 16 yields the null address, which prints as "::".
	const HostAddress fifteen(sixteen.left(15));
	EXPECT_TRUE(fifteen.isNull());
	EXPECT_EQ(fifteen.toString().toStdString(), "::");
	EXPECT_TRUE(HostAddress(sixteen + 'x').isNull());
}

TEST(HostAddress, OrdersByUnsignedBytes) {
	EXPECT_LT(fromText("::1"), fromText("::2"));
	EXPECT_LT(fromText("::ff"), fromText("1::"));
	// 8000:: sorts after a mapped IPv4 address only because its first byte, 0x80, is compared
	// unsigned.
	EXPECT_LT(fromText("127.0.0.1"), fromText("8000::"));
	EXPECT_FALSE(fromText("::1") < fromText("::1"));
	EXPECT_FALSE(fromText("::2") < fromText("::1"));
}

TEST(ServerAddress, ComparesAddressAndPortAndHashesThem) {
	const ServerAddress a(fromText("127.0.0.1"), 64738);
	EXPECT_EQ(a, ServerAddress(fromText("127.0.0.1"), 64738));
	EXPECT_NE(a, ServerAddress(fromText("127.0.0.1"), 64739));
	EXPECT_NE(a, ServerAddress(fromText("127.0.0.2"), 64738));

	// Value computed independently from the hash's definition.
	EXPECT_EQ(qHash(a, 0), 3764032132u);
	// The seed is folded in by exclusive or on top of the hash computed with seed 0.
	EXPECT_EQ(qHash(a, 5), 3764032132u ^ 5u);

	QHash< ServerAddress, int > table;
	table.insert(a, 1);
	// An IPv6 key beside a mapped IPv4 key with the same port must stay a separate entry.
	table.insert(ServerAddress(fromText("::1"), 64738), 2);
	EXPECT_EQ(table.value(ServerAddress(fromText("127.0.0.1"), 64738)), 1);
	EXPECT_EQ(table.value(ServerAddress(fromText("::1"), 64738)), 2);
}

} // namespace
