/*
 * Tests the variable-length integer and float stream, and serializeIntoBuffer for protobuf
 * messages. Each integer row is written with VarintStreamWriter, compared as hex and read back
 * with VarintStreamReader, and both report failure through ok(). Further rows check short, empty
 * and repeated-complement input, a writer stopping at its capacity, and a message refused when it
 * would pass the size limit.
 */
#include "Hex.h"

#include "net/ProtocolTypes.h"
#include "net/VarintStream.h"
#include "proto/PalvorUDP.pb.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct IntegerCase {
	std::int64_t value;
	const char *encoded;
};

// The leading bits of the first byte pick the size: below 0x80 one byte; 10 two bytes up to 0x3FFF
// (300 = 0x12C becomes 81 2C); 110 three bytes; 1110 four bytes. F0 adds 4 bytes and F4 adds 8.
// Negatives -1 to -4 are one byte, FC to FF. Other negatives are F8 followed by the form of their
// complement, so -5 is F8 04, since ~(-5) = 4.
const IntegerCase kIntegerCases[] = {
    {0, "00"},
    {0x7F, "7F"},
    {0x80, "80 80"},
    {300, "81 2C"},
    {0x3FFF, "BF FF"},
    {0x4000, "C0 40 00"},
    {0x1FFFFF, "DF FF FF"},
    {0x200000, "E0 20 00 00"},
    {0xFFFFFFF, "EF FF FF FF"},
    {0x10000000, "F0 10 00 00 00"},
    {0xFFFFFFFF, "F0 FF FF FF FF"},
    {std::int64_t(1) << 32, "F4 00 00 00 01 00 00 00 00"},
    {std::numeric_limits< std::int64_t >::max(), "F4 7F FF FF FF FF FF FF FF"},
    {-1, "FC"},
    {-4, "FF"},
    {-5, "F8 04"},
    {-301, "F8 81 2C"},
    {-(std::int64_t(1) << 32), "F8 F0 FF FF FF FF"},
    // The complement no longer fits 32 bits: plain 9-byte form of the unsigned value.
    {-(std::int64_t(1) << 32) - 1, "F4 FF FF FF FE FF FF FF FF"},
};

class VarintIntegerTest : public ::testing::TestWithParam< IntegerCase > {};

TEST_P(VarintIntegerTest, WritesAndReadsBack) {
	const IntegerCase &c = GetParam();
	// Room for the longest form, which is nine bytes.
	std::uint8_t buffer[16];
	VarintStreamWriter writer(buffer, sizeof(buffer));
	// Negative values go in as their unsigned 64-bit pattern and come back through the reverse
	// cast.
	writer.writeInteger(static_cast< std::uint64_t >(c.value));
	ASSERT_TRUE(writer.ok());
	EXPECT_EQ(testhex::text(buffer, writer.offset()), c.encoded);

	const auto encoded = testhex::bytes(c.encoded);
	VarintStreamReader reader(encoded.data(), static_cast< std::uint32_t >(encoded.size()));
	EXPECT_EQ(static_cast< std::int64_t >(reader.readInteger()), c.value);
	EXPECT_TRUE(reader.ok());
	EXPECT_EQ(reader.left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, VarintIntegerTest, ::testing::ValuesIn(kIntegerCases));

struct ReadCase {
	const char *name;
	const char *input;
	std::int64_t value;
	bool ok;
};

// Short input gives ok() false along with the bytes that were there: C0 40 gives 0x4000, and F4 01
// gives 1 << 56 with the missing bytes as zero. The low bits of F0 and F4 are ignored. Each F8
// complements what follows, up to eight in a row: eight cancel to 0, seven give -1, and nine are
// refused.
const ReadCase kReadCases[] = {
    {"OneByteShort", "C0 40", 0x4000, false},
    {"Empty", "", 0, false},
    {"IgnoredLowBitsOfF0", "F3 00 00 00 05", 5, true},
    {"IgnoredLowBitsOfF4", "F7 00 00 00 00 00 00 00 05", 5, true},
    {"ShortComplement", "FD", -2, true},
    {"ShortComplementOfThree", "FF", -4, true},
    {"ComplementWithoutValue", "F8", 0, false},
    {"EightComplementsInARow", "F8 F8 F8 F8 F8 F8 F8 F8 00", 0, true},
    {"SevenComplementsInARow", "F8 F8 F8 F8 F8 F8 F8 00", -1, true},
    {"NineComplementsInARow", "F8 F8 F8 F8 F8 F8 F8 F8 F8 00", 0, false},
    {"TruncatedNineByteForm", "F4 01", std::int64_t(1) << 56, false},
};

class VarintReadTest : public ::testing::TestWithParam< ReadCase > {};

TEST_P(VarintReadTest, Reads) {
	const ReadCase &c = GetParam();
	const auto input = testhex::bytes(c.input);
	VarintStreamReader reader(input.data(), static_cast< std::uint32_t >(input.size()));
	EXPECT_EQ(static_cast< std::int64_t >(reader.readInteger()), c.value);
	EXPECT_EQ(reader.ok(), c.ok);
	// Even on failure, the reader's position must not pass the end of its input.
	EXPECT_LE(reader.position(), input.size());
}

INSTANTIATE_TEST_SUITE_P(Table, VarintReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo< ReadCase > &info) { return std::string(info.param.name); });

// With room for 2 bytes, the 4-byte form E0 20 00 00 is cut after E0 20. offset stops at 2,
// overshoot counts the 2 bytes that did not fit, and bytes past the capacity stay untouched.
TEST(VarintStreamWriter, StopsAtCapacityAndCountsOvershoot) {
	std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
	VarintStreamWriter writer(buffer, 2);
	writer.writeInteger(0x200000);
	EXPECT_FALSE(writer.ok());
	EXPECT_EQ(writer.offset(), 2u);
	EXPECT_EQ(writer.overshoot(), 2u);
	EXPECT_EQ(testhex::text(buffer, 4), "E0 20 AA AA");
}

// A float is written as 4 little-endian IEEE bytes, and a reader holding only 3 bytes fails on the
// first float.
TEST(VarintStream, FloatsAreLittleEndianIeee) {
	std::uint8_t buffer[8];
	VarintStreamWriter writer(buffer, sizeof(buffer));
	writer.writeFloat(1.0f);
	writer.writeFloat(-2.5f);
	ASSERT_TRUE(writer.ok());
	EXPECT_EQ(testhex::text(buffer, writer.offset()), "00 00 80 3F 00 00 20 C0");

	VarintStreamReader reader(buffer, 8);
	EXPECT_EQ(reader.readFloat(), 1.0f);
	EXPECT_EQ(reader.readFloat(), -2.5f);
	EXPECT_TRUE(reader.ok());

	VarintStreamReader shortReader(buffer, 3);
	shortReader.readFloat();
	EXPECT_FALSE(shortReader.ok());
}

// serializeIntoBuffer(message, buffer, offset, limit) returns success and size. A message that
// would end past limit leaves the buffer as it was. Otherwise the buffer keeps its bytes before
// offset and is resized to offset + size, which here turns four bytes into 01 08 05.
TEST(SerializeIntoBuffer, RefusesMessagesBeyondTheLimitAndLeavesTheBuffer) {
	PalvorUDP::Audio message;
	// Tag, two length bytes and 1021 data bytes: 1024 bytes, which no longer fits behind offset 1.
	message.set_opus_data(std::string(1021, 'x'));
	ASSERT_EQ(message.ByteSizeLong(), 1024u);

	std::vector< std::uint8_t > buffer = {7, 8, 9};
	const auto refused = Palvor::Protocol::serializeIntoBuffer(message, buffer, 1, 1024);
	EXPECT_FALSE(refused.first);
	EXPECT_EQ(refused.second, 0u);
	EXPECT_EQ(testhex::text(buffer), "07 08 09");

	const auto written = Palvor::Protocol::serializeIntoBuffer(message, buffer, 0, 1024);
	EXPECT_TRUE(written.first);
	EXPECT_EQ(written.second, 1024u);
	EXPECT_EQ(buffer.size(), 1024u);

	PalvorUDP::Ping ping;
	ping.set_timestamp(5);
	buffer = {1, 2, 3, 4};
	const auto grown = Palvor::Protocol::serializeIntoBuffer(ping, buffer, 1, 1024);
	EXPECT_TRUE(grown.first);
	EXPECT_EQ(testhex::text(buffer), "01 08 05");
}

} // namespace
