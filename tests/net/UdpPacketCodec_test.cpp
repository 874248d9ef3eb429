/*
 * Tests the UDP voice and ping codecs against byte-exact tables for two wire formats. The legacy
 * format uses varint headers, and the protobuf format starts with a message-type byte. Each table
 * row drives one parameterized test. An encoder is set to a peer version and returns a span.
 * UdpPacketDecoder::decode reports whether a packet was accepted, then exposes decodedType,
 * decodedAudio or decodedPing. Further tests cover round trips, a decoder switching format on a
 * protobuf ping, allocation-free decoding after warm-up, volume-factor conversion, and protoc
 * --decode_raw reading the protobuf frames.
 */
#include "AllocationCounter.h"
#include "Hex.h"

#include "net/UdpPacketCodec.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Palvor::Protocol;

namespace {

// These two peer versions pick the wire format in every encode and decode table below.
constexpr std::uint64_t kLegacyPeer = 0x0001000400000000ULL;              // 1.4.0
constexpr std::uint64_t kProtobufPeer = 0x0001000500000000ULL;            // 1.5.0
// These bytes end a legacy packet that carries a position, and they are the content of protobuf
// field 6.
const char *const kPositionBytes = "00 00 80 3F 00 00 20 C0 00 00 00 3F"; // 1.0, -2.5, 0.5

// Copies a span into a vector so it can be compared and printed as hex text.
std::vector< std::uint8_t > spanBytes(ByteSpan span) {
	return std::vector< std::uint8_t >(span.begin(), span.end());
}

// ---------------------------------------------------------------------------------------------
// Voice packet encoding

struct EncodeCase {
	const char *name;
	std::uint64_t peerVersion;
	// Legacy packets hold the target in the low five bits of the first byte, so 0x80 | 31 gives 9F
	// and 32 is refused. Protobuf writes the target as field 1, even when it is 0.
	std::uint32_t target;
	// Speex payloads are copied as given with no length varint (42 07 then the 3 bytes), while
	// Opus gets a length varint first.
	AudioCodec codec;
	// Legacy frame numbers are cut to signed 32 bits. 0x100000005 is written as 05. 0x80000000
	// becomes -2^31, written as F8 (complement) followed by F0 7F FF FF FF, the form of
	// 0x7FFFFFFF.
	std::uint64_t frameNumber;
	// Length of the counting payload. In legacy, 1020 exactly fills 1024 bytes behind the 4-byte
	// header 80 01 83 FC (83 FC is 1020), and 1021 makes encoding fail.
	std::size_t payloadLength;
	// Legacy ORs 0x2000 into the length varint, so 60 becomes A0 3C. Protobuf writes field 16 as
	// 80 01 01 just before the target.
	bool terminator;
	// A legacy position is appended only if its 12 bytes still fit. With a 1015-byte payload the
	// packet is already 1019 bytes, and 12 more would pass 1024, so they are dropped.
	bool hasPosition;
	// The packet is prefix, the counting payload, suffix; both empty means no packet.
	const char *prefix;
	const char *suffix;
	// Expected total size, checked against prefix + payload + suffix so that a mistyped hex string
	// fails the assertion. 0 means the encoder must return an empty span.
	std::size_t length;
};

// Protobuf rows start with type byte 00, then field 4 with the frame (20 AC 02 for 300, left out
// for frame 0). Field 5 carries the payload, followed by the optional terminator and position
// fields, and the target comes last. A 1020-byte payload plus this framing passes the 1024-byte
// limit, so no packet is produced.
const EncodeCase kEncodeCases[] = {
    {"LegacyPlain", kLegacyPeer, 0, AudioCodec::Opus, 300, 60, false, false, "80 81 2C 3C", "", 64},
    {"LegacyTerminator", kLegacyPeer, 0, AudioCodec::Opus, 300, 60, true, false, "80 81 2C A0 3C", "", 65},
    {"LegacyPosition", kLegacyPeer, 0, AudioCodec::Opus, 300, 60, false, true, "80 81 2C 3C", kPositionBytes, 76},
    {"LegacyTarget31", kLegacyPeer, 31, AudioCodec::Opus, 300, 60, false, false, "9F 81 2C 3C", "", 64},
    {"LegacyTarget32", kLegacyPeer, 32, AudioCodec::Opus, 300, 60, false, false, "", "", 0},
    // Frame numbers travel as signed 32-bit values.
    {"LegacyFrameAboveInt32", kLegacyPeer, 0, AudioCodec::Opus, 0x80000000ULL, 1, false, false,
     "80 F8 F0 7F FF FF FF 01", "", 9},
    {"LegacyFrameLow32Bits", kLegacyPeer, 0, AudioCodec::Opus, 0x100000005ULL, 1, false, false, "80 05 01", "", 4},
    {"LegacySpeexPayloadAsGiven", kLegacyPeer, 2, AudioCodec::Speex, 7, 3, false, false, "42 07", "", 5},
    {"LegacyPayloadFillsBuffer", kLegacyPeer, 0, AudioCodec::Opus, 1, 1020, false, false, "80 01 83 FC", "", 1024},
    {"LegacyPayloadOverflows", kLegacyPeer, 0, AudioCodec::Opus, 1, 1021, false, false, "", "", 0},
    // Position bytes that no longer fit are left off.
    {"LegacyPositionOverflows", kLegacyPeer, 0, AudioCodec::Opus, 1, 1015, false, true, "80 01 83 F7", "", 1019},
    {"ProtobufPlain", kProtobufPeer, 0, AudioCodec::Opus, 300, 60, false, false, "00 20 AC 02 2A 3C", "08 00", 68},
    {"ProtobufTerminator", kProtobufPeer, 0, AudioCodec::Opus, 300, 60, true, false, "00 20 AC 02 2A 3C",
     "80 01 01 08 00", 71},
    {"ProtobufPosition", kProtobufPeer, 0, AudioCodec::Opus, 300, 60, false, true, "00 20 AC 02 2A 3C",
     "32 0C 00 00 80 3F 00 00 20 C0 00 00 00 3F 08 00", 82},
    {"ProtobufTarget31", kProtobufPeer, 31, AudioCodec::Opus, 300, 60, false, false, "00 20 AC 02 2A 3C", "08 1F", 68},
    {"ProtobufFrameZero", kProtobufPeer, 5, AudioCodec::Opus, 0, 2, false, false, "00 2A 02", "08 05", 7},
    {"ProtobufPayloadOverflows", kProtobufPeer, 0, AudioCodec::Opus, 1, 1020, false, false, "", "", 0},
};

class VoiceEncodeTest : public ::testing::TestWithParam< EncodeCase > {};

// Fills AudioPacketData from one row, encodes it and compares the hex text with prefix + payload +
// suffix. The position is always set, but the encoder writes it only when hasPosition is true.
TEST_P(VoiceEncodeTest, BuildsThePacket) {
	const EncodeCase &c = GetParam();
	const auto payload = testhex::counting(c.payloadLength);
	VoicePacketEncoder encoder;
	encoder.setPeerVersion(c.peerVersion);

	AudioPacketData data;
	data.target = c.target;
	data.codec = c.codec;
	data.frameNumber = c.frameNumber;
	data.payload = ByteSpan(payload.data(), payload.size());
	data.terminator = c.terminator;
	data.hasPosition = c.hasPosition;
	data.position = {{1.0f, -2.5f, 0.5f}};

	const ByteSpan packet = encoder.encodeAudioPacket(data);
	if (c.length == 0) {
		EXPECT_TRUE(packet.empty());
		return;
	}
	const auto expected = testhex::concat({testhex::bytes(c.prefix), payload, testhex::bytes(c.suffix)});
	ASSERT_EQ(expected.size(), c.length);
	EXPECT_EQ(testhex::text(spanBytes(packet)), testhex::text(expected));
}

// The lambda turns each row's name into the test name, so a failure reads as
// Table/VoiceEncodeTest.BuildsThePacket/LegacyTarget31.
INSTANTIATE_TEST_SUITE_P(Table, VoiceEncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo< EncodeCase > &info) {
	                         return std::string(info.param.name);
                         });

// One encoder switched between formats must produce the full size each time. That is 82 bytes for
// protobuf with position, 76 for legacy with position (64 + 12), and 64 without, so no length from
// an earlier packet carries over.
TEST(VoicePacketEncoder, ReusesItsBufferAcrossFormats) {
	const auto payload = testhex::counting(60);
	VoicePacketEncoder encoder;
	AudioPacketData data;
	data.frameNumber = 300;
	data.payload = ByteSpan(payload.data(), payload.size());
	data.hasPosition = true;
	encoder.setPeerVersion(kProtobufPeer);
	EXPECT_EQ(encoder.encodeAudioPacket(data).size, 82u);
	encoder.setPeerVersion(kLegacyPeer);
	EXPECT_EQ(encoder.encodeAudioPacket(data).size, 76u);
	data.hasPosition = false;
	EXPECT_EQ(encoder.encodeAudioPacket(data).size, 64u);
}

// ---------------------------------------------------------------------------------------------
// Ping encoding

struct PingEncodeCase {
	const char *name;
	std::uint64_t peerVersion;
	PingPacketData data;
	const char *packet;
};

// Builds a ping with fixed extended fields. serverVersion equals kProtobufPeer, which protoc later
// prints as 281496451547136 (2^48 + 5 * 2^32).
PingPacketData ping(std::uint64_t timestamp, bool request = false, bool contains = false) {
	PingPacketData data;
	data.timestamp = timestamp;
	data.requestExtendedInformation = request;
	data.containsExtendedInformation = contains;
	data.serverVersion = 0x0001000500000000ULL;
	data.userCount = 3;
	data.maxUserCount = 100;
	data.maxBandwidthPerUser = 72000;
	return data;
}

// Protobuf pings are type byte 01 then field 1 with the timestamp. Field 2 marks a request and,
// when set, suppresses the extended fields 3 to 6 that containsExtendedInformation adds; a default
// ping is the lone byte 01. Legacy plain pings are 20 plus the timestamp varint. A legacy request
// or reply is 12 bytes: four zero bytes, then the timestamp in little-endian order, with no
// extended data.
const PingEncodeCase kPingEncodeCases[] = {
    {"ProtobufAllZero", kProtobufPeer, PingPacketData(), "01"},
    {"ProtobufTimestamp", kProtobufPeer, ping(5), "01 08 05"},
    {"ProtobufRequest", kProtobufPeer, ping(5, true), "01 08 05 10 01"},
    {"ProtobufRequestWinsOverContents", kProtobufPeer, ping(5, true, true), "01 08 05 10 01"},
    {"ProtobufContents", kProtobufPeer, ping(5, false, true),
     "01 08 05 18 80 80 80 80 D0 80 40 20 03 28 64 30 C0 B2 04"},
    {"LegacyPlain", kLegacyPeer, ping(300), "20 81 2C"},
    {"LegacyLargeTimestamp", kLegacyPeer, ping(std::uint64_t(1) << 40), "20 F4 00 00 01 00 00 00 00 00"},
    {"LegacyRequest", kLegacyPeer, ping(0x0102030405060708ULL, true), "00 00 00 00 08 07 06 05 04 03 02 01"},
    {"LegacyContents", kLegacyPeer, ping(9, false, true), "00 00 00 00 09 00 00 00 00 00 00 00"},
};

class PingEncodeTest : public ::testing::TestWithParam< PingEncodeCase > {};

// Compares the hex text of the encoder's output with the row's expected string.
TEST_P(PingEncodeTest, BuildsThePacket) {
	const PingEncodeCase &c = GetParam();
	PingPacketEncoder encoder;
	encoder.setPeerVersion(c.peerVersion);
	EXPECT_EQ(testhex::text(spanBytes(encoder.encodePingPacket(c.data))), c.packet);
}

INSTANTIATE_TEST_SUITE_P(Table, PingEncodeTest, ::testing::ValuesIn(kPingEncodeCases),
                         [](const ::testing::TestParamInfo< PingEncodeCase > &info) {
	                         return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Decoding

struct DecodeCase {
	const char *name;
	std::uint64_t peerVersion;
	// The packet is prefix, a counting payload of payloadLength bytes, suffix.
	const char *prefix;
	std::size_t payloadLength;
	const char *suffix;
	// Expected result of decode. When it is false nothing else is checked, so rejected rows leave
	// the other fields zero.
	bool accepted;
	UDPMessageType type;
	// Audio expectations.
	AudioCodec codec;
	// For protobuf the target comes from field 2 (10 03 gives 3). Field 1 (08 04) leaves the
	// target at 0.
	std::uint32_t target;
	// Legacy puts the session in the varint right after the first byte; protobuf uses field 3.
	std::uint32_t session;
	std::uint64_t frame;
	// Size of the payload span the decoder reports. For Speex and CELT it includes the frame
	// header bytes, so 83 AA BB CC 02 DD EE gives 1 + 3 + 1 + 2 = 7.
	std::size_t decodedPayload;
	bool terminator;
	bool hasPosition;
	// A factor of 1 with 0 dB means no adjustment.
	float volume;
	// The protobuf volume is field 7, a float with tag 3D, and 2.0 gives 6 dB. Negative factors
	// give no adjustment. Large ones are held at 32 (30 dB) and tiny ones at 1/32 (-30 dB). An
	// infinite factor rejects the packet.
	std::int32_t decibels;
	// Ping expectations.
	std::uint64_t timestamp;
};

constexpr auto A = UDPMessageType::Audio;
constexpr auto P = UDPMessageType::Ping;
constexpr auto Opus = AudioCodec::Opus;
// Decibel value reported when a factor has no whole-dB match.
constexpr std::int32_t NoDb = VolumeAdjustment::InvalidDecibels;

// Legacy audio reads the first byte, the session varint (05), the frame number, then the codec
// data. Exactly 12 trailing bytes are a position; 11 or 13, a non-finite coordinate or a length
// beyond the data reject the packet. Speex and CELT frames each have a header byte whose 0x80 bit
// says another frame follows. A zero-length frame marks the terminator, and a set 0x80 bit with no
// bytes left is refused, as are types 5 to 7.
const DecodeCase kDecodeCases[] = {
    {"LegacyOpus", kLegacyPeer, "80 05 81 2C 3C", 60, "", true, A, Opus, 0, 5, 300, 60, false, false, 1, 0, 0},
    {"LegacyOpusContextAndTerminator", kLegacyPeer, "82 05 81 2C A0 3C", 60, "", true, A, Opus, 2, 5, 300, 60, true,
     false, 1, 0, 0},
    {"LegacyOpusPosition", kLegacyPeer, "80 05 81 2C 3C", 60, kPositionBytes, true, A, Opus, 0, 5, 300, 60, false, true,
     1, 0, 0},
    {"LegacyOpusThirteenTrailingBytes", kLegacyPeer, "80 05 81 2C 3C", 60, "00 00 80 3F 00 00 20 C0 00 00 00 3F 00",
     false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyOpusElevenTrailingBytes", kLegacyPeer, "80 05 81 2C 3C", 60, "00 00 80 3F 00 00 20 C0 00 00 00", false, A,
     Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyOpusNonFinitePosition", kLegacyPeer, "80 05 81 2C 3C", 60, "00 00 C0 7F 00 00 20 C0 00 00 00 3F", false, A,
     Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyOpusPayloadTooShort", kLegacyPeer, "80 05 81 2C 3D", 60, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0,
     0},
    {"LegacyOpusTruncatedHeader", kLegacyPeer, "80 05 81", 0, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacySpeexFrames", kLegacyPeer, "41 05 07 83 AA BB CC 02 DD EE", 0, "", true, A, AudioCodec::Speex, 1, 5, 7, 7,
     false, false, 1, 0, 0},
    {"LegacyCeltTerminatorFrame", kLegacyPeer, "60 05 07 82 AA BB 00", 0, "", true, A, AudioCodec::CELT_Beta, 0, 5, 7,
     4, true, false, 1, 0, 0},
    {"LegacyCeltFramesRunOut", kLegacyPeer, "00 05 07 83 AA BB", 0, "", false, A, AudioCodec::CELT_Alpha, 0, 0, 0, 0,
     false, false, 1, 0, 0},
    {"LegacyType5", kLegacyPeer, "A0 05 81 2C 3C", 60, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyType6", kLegacyPeer, "C0 05 81 2C 3C", 60, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyType7", kLegacyPeer, "E0 05 81 2C 3C", 60, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"TooShort", kLegacyPeer, "80", 0, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"LegacyPlainPing", kLegacyPeer, "20 81 2C", 0, "", true, P, Opus, 0, 0, 0, 0, false, false, 1, 0, 300},
    {"LegacyTruncatedPing", kLegacyPeer, "20 C0 40", 0, "", true, P, Opus, 0, 0, 0, 0, false, false, 1, 0, 0x4000},
    {"LegacyPingTooLong", kLegacyPeer, "20 00 00 00 00 00 00 00 00 00 00", 0, "", false, P, Opus, 0, 0, 0, 0, false,
     false, 1, 0, 0},
    // Any 24-byte packet is an extended ping reply, whatever its first byte.
    {"Legacy24BytesIsPing", kLegacyPeer, "80 01 04 07 08 07 06 05 04 03 02 01 00 00 00 03 00 00 00 64 00 01 19 40", 0,
     "", true, P, Opus, 0, 0, 0, 0, false, false, 1, 0, 0x0102030405060708ULL},
    // 12 bytes are never a ping: here a CELT packet with bytes left over.
    {"Legacy12BytesIsNoPing", kLegacyPeer, "00 00 00 00 08 07 06 05 04 03 02 01", 0, "", false, A,
     AudioCodec::CELT_Alpha, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"ProtobufAudioContext", kProtobufPeer, "00 10 03 18 07 20 AC 02 2A 3C", 60, "", true, A, Opus, 3, 7, 300, 60,
     false, false, 1, 0, 0},
    {"ProtobufAudioTargetReadsAsNoContext", kProtobufPeer, "00 08 04 18 07 2A 3C", 60, "", true, A, Opus, 0, 7, 0, 60,
     false, false, 1, 0, 0},
    {"ProtobufAudioTerminatorAndPosition", kProtobufPeer, "00 2A 3C", 60,
     "32 0C 00 00 80 3F 00 00 20 C0 00 00 00 3F 80 01 01", true, A, Opus, 0, 0, 0, 60, true, true, 1, 0, 0},
    {"ProtobufAudioTwoCoordinates", kProtobufPeer, "00 2A 3C", 60, "32 08 00 00 80 3F 00 00 20 C0", false, A, Opus, 0,
     0, 0, 0, false, false, 1, 0, 0},
    {"ProtobufAudioNonFinitePosition", kProtobufPeer, "00 2A 3C", 60, "32 0C 00 00 80 7F 00 00 20 C0 00 00 00 3F",
     false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"ProtobufAudioWithoutOpusData", kProtobufPeer, "00 18 07 20 AC 02", 0, "", false, A, Opus, 0, 0, 0, 0, false,
     false, 1, 0, 0},
    {"ProtobufAudioVolume", kProtobufPeer, "00 2A 3C", 60, "3D 00 00 00 40", true, A, Opus, 0, 0, 0, 60, false, false,
     2, 6, 0},
    // A factor from outside is bounded to the range of the client's own controls (-30 to +30 dB);
    // a negative one means no adjustment.
    {"ProtobufAudioNegativeVolume", kProtobufPeer, "00 2A 3C", 60, "3D 00 00 80 BF", true, A, Opus, 0, 0, 0, 60, false,
     false, 1, 0, 0},
    {"ProtobufAudioHugeNegativeVolume", kProtobufPeer, "00 2A 3C", 60, "3D CA F2 49 F1", true, A, Opus, 0, 0, 0, 60,
     false, false, 1, 0, 0},
    {"ProtobufAudioHugeVolume", kProtobufPeer, "00 2A 3C", 60, "3D 00 24 74 49", true, A, Opus, 0, 0, 0, 60, false,
     false, 32, 30, 0},
    {"ProtobufAudioEnormousVolume", kProtobufPeer, "00 2A 3C", 60, "3D CA F2 49 71", true, A, Opus, 0, 0, 0, 60, false,
     false, 32, 30, 0},
    {"ProtobufAudioTinyVolume", kProtobufPeer, "00 2A 3C", 60, "3D BD 37 86 35", true, A, Opus, 0, 0, 0, 60, false,
     false, 1.0f / 32.0f, -30, 0},
    {"ProtobufAudioInfiniteVolume", kProtobufPeer, "00 2A 3C", 60, "3D 00 00 80 7F", false, A, Opus, 0, 0, 0, 0, false,
     false, 1, 0, 0},
    {"ProtobufAudioGarbage", kProtobufPeer, "00 2A 7F", 3, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"ProtobufPing", kProtobufPeer, "01 08 AC 02", 0, "", true, P, Opus, 0, 0, 0, 0, false, false, 1, 0, 300},
    {"ProtobufAllZeroPing", kProtobufPeer, "01", 0, "", false, P, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    {"ProtobufUnknownType", kProtobufPeer, "02 08 01", 0, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0, 0},
    // In the protobuf format a legacy Opus header byte is no message type.
    {"ProtobufRejectsLegacy", kProtobufPeer, "80 05 81 2C 3C", 60, "", false, A, Opus, 0, 0, 0, 0, false, false, 1, 0,
     0},
};

// A legacy ping is 20 then a timestamp varint. It is accepted even when the varint is cut short
// (20 C0 40 yields 0x4000), but an 11-byte one is refused. A 24-byte packet is read as an extended
// reply and a 12-byte one never as a ping. A protobuf ping with no fields (lone 01), type 02 and a
// legacy 0x80 header byte are refused.
class DecodeTest : public ::testing::TestWithParam< DecodeCase > {};

// Builds prefix + counting payload + suffix, decodes it and checks only what applies. A refused
// packet is checked no further, a ping only for its timestamp, and audio for every field.
TEST_P(DecodeTest, Decodes) {
	const DecodeCase &c = GetParam();
	const auto packet =
	    testhex::concat({testhex::bytes(c.prefix), testhex::counting(c.payloadLength), testhex::bytes(c.suffix)});
	UdpPacketDecoder decoder;
	decoder.setPeerVersion(c.peerVersion);
	ASSERT_EQ(decoder.decode(ByteSpan(packet.data(), packet.size())), c.accepted);
	if (!c.accepted) {
		return;
	}
	ASSERT_EQ(decoder.decodedType(), c.type);
	if (c.type == UDPMessageType::Ping) {
		EXPECT_EQ(decoder.decodedPing().timestamp, c.timestamp);
		return;
	}
	const AudioPacketData &audio = decoder.decodedAudio();
	EXPECT_EQ(audio.codec, c.codec);
	EXPECT_EQ(audio.target, c.target);
	EXPECT_EQ(audio.senderSession, c.session);
	EXPECT_EQ(audio.frameNumber, c.frame);
	EXPECT_EQ(audio.payload.size, c.decodedPayload);
	EXPECT_EQ(audio.terminator, c.terminator);
	EXPECT_EQ(audio.hasPosition, c.hasPosition);
	EXPECT_EQ(audio.volumeAdjustment.factor, c.volume);
	EXPECT_EQ(audio.volumeAdjustment.decibels, c.decibels);
	// Payload bytes are compared only for Opus rows whose counting payload came through whole;
	// Speex and CELT rows have no counting payload.
	if (c.codec == AudioCodec::Opus && c.decodedPayload == c.payloadLength) {
		EXPECT_EQ(testhex::text(spanBytes(audio.payload)), testhex::text(testhex::counting(c.payloadLength)));
	}
	// Every row with a position uses the coordinates of kPositionBytes.
	if (c.hasPosition) {
		EXPECT_EQ(audio.position[0], 1.0f);
		EXPECT_EQ(audio.position[1], -2.5f);
		EXPECT_EQ(audio.position[2], 0.5f);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo< DecodeCase > &info) {
	                         return std::string(info.param.name);
                         });

// A default-constructed decoder reads the legacy format. When the packet sits in receiveBuffer(),
// the payload span points into that buffer at offset 5, right after 80 05 81 2C 3C.
TEST(UdpPacketDecoder, LegacyPayloadPointsIntoTheInput) {
	const auto packet = testhex::concat({testhex::bytes("80 05 81 2C 3C"), testhex::counting(60)});
	UdpPacketDecoder decoder;
	std::copy(packet.begin(), packet.end(), decoder.receiveBuffer());
	ASSERT_TRUE(decoder.decode(ByteSpan(decoder.receiveBuffer(), packet.size())));
	EXPECT_EQ(decoder.decodedAudio().payload.data, decoder.receiveBuffer() + 5);
}

// Reads the 24-byte reply in order: four version bytes, the timestamp in little-endian order, then
// users, maximum users and bandwidth as big-endian 32-bit values (00 01 19 40 is 72000). Unlike a
// protobuf ping, this reply leaves the decoder's peer version at 0.
TEST(UdpPacketDecoder, ReadsTheExtendedPingReply) {
	const auto packet = testhex::bytes("00 01 04 07 08 07 06 05 04 03 02 01 00 00 00 03 00 00 00 64 00 01 19 40");
	UdpPacketDecoder decoder;
	ASSERT_TRUE(decoder.decode(ByteSpan(packet.data(), packet.size())));
	const PingPacketData &ping = decoder.decodedPing();
	EXPECT_EQ(ping.serverVersion, 0x0001000400070000ULL);
	EXPECT_EQ(ping.timestamp, 0x0102030405060708ULL);
	EXPECT_EQ(ping.userCount, 3u);
	EXPECT_EQ(ping.maxUserCount, 100u);
	EXPECT_EQ(ping.maxBandwidthPerUser, 72000u);
	EXPECT_TRUE(ping.containsExtendedInformation);
	EXPECT_EQ(decoder.peerVersion(), 0u);
}

// A protobuf ping reaching a decoder still in its default format is accepted and switches the
// decoder to kProtobufPeer.
TEST(UdpPacketDecoder, SwitchesToProtobufForGoodOnAProtobufPing) {
	UdpPacketDecoder decoder;
	const auto protobufPing = testhex::bytes("01 08 05 18 80 80 80 80 D0 80 40 20 03 28 64 30 C0 B2 04");
	ASSERT_TRUE(decoder.decode(ByteSpan(protobufPing.data(), protobufPing.size())));
	EXPECT_EQ(decoder.peerVersion(), kProtobufPeer);
	const PingPacketData &ping = decoder.decodedPing();
	EXPECT_EQ(ping.timestamp, 5u);
	EXPECT_TRUE(ping.containsExtendedInformation);
	EXPECT_EQ(ping.serverVersion, kProtobufPeer);
	EXPECT_EQ(ping.userCount, 3u);
	EXPECT_EQ(ping.maxUserCount, 100u);
	EXPECT_EQ(ping.maxBandwidthPerUser, 72000u);

	// From now on a legacy voice packet is no longer understood.
	const auto legacy = testhex::concat({testhex::bytes("80 05 81 2C 3C"), testhex::counting(60)});
	EXPECT_FALSE(decoder.decode(ByteSpan(legacy.data(), legacy.size())));
}

// Round trip in both formats with frame 123456, a 100-byte payload, terminator and position;
// encoder and decoder share the version on each pass.
TEST(UdpPacketDecoder, DecodesWhatTheEncodersBuild) {
	const auto payload = testhex::counting(100);
	for (std::uint64_t version : {kLegacyPeer, kProtobufPeer}) {
		VoicePacketEncoder encoder;
		UdpPacketDecoder decoder;
		encoder.setPeerVersion(version);
		decoder.setPeerVersion(version);
		AudioPacketData data;
		data.frameNumber = 123456;
		data.payload = ByteSpan(payload.data(), payload.size());
		data.terminator = true;
		data.hasPosition = true;
		data.position = {{3.0f, 4.0f, -5.0f}};
		data.target = 0;
		const ByteSpan packet = encoder.encodeAudioPacket(data);
		ASSERT_FALSE(packet.empty());
		// The legacy format carries the session from the server only; the decoder then reads the
		// frame number in its place. Prepend a session as the server would.
		std::vector< std::uint8_t > received = spanBytes(packet);
		if (version == kLegacyPeer) {
			received.insert(received.begin() + 1, 0x09);
		}
		ASSERT_TRUE(decoder.decode(ByteSpan(received.data(), received.size()))) << version;
		const AudioPacketData &audio = decoder.decodedAudio();
		EXPECT_EQ(audio.frameNumber, 123456u);
		EXPECT_EQ(testhex::text(spanBytes(audio.payload)), testhex::text(payload));
		EXPECT_TRUE(audio.terminator);
		EXPECT_TRUE(audio.hasPosition);
		EXPECT_EQ(audio.position[2], -5.0f);
	}

	// A single encoder and decoder serve both versions here, so the ping path also covers a change
	// of format on the same objects.
	PingPacketEncoder pingEncoder;
	UdpPacketDecoder pingDecoder;
	for (std::uint64_t version : {kLegacyPeer, kProtobufPeer}) {
		pingEncoder.setPeerVersion(version);
		pingDecoder.setPeerVersion(version);
		// ping() leaves request and contents false, so the legacy form is 20 plus the timestamp
		// varint.
		const ByteSpan packet = pingEncoder.encodePingPacket(ping(987654321));
		ASSERT_TRUE(pingDecoder.decode(packet));
		EXPECT_EQ(pingDecoder.decodedType(), UDPMessageType::Ping);
		EXPECT_EQ(pingDecoder.decodedPing().timestamp, 987654321u);
	}
}

// AllocationCounter counts heap allocations while it is in scope, and ten decodes of each packet
// must make none. The protobuf packet carries context, session, frame, position and a volume of 2.
TEST(UdpPacketDecoder, DecodingAVoicePacketAllocatesNothing) {
	const auto legacy =
	    testhex::concat({testhex::bytes("80 05 81 2C 3C"), testhex::counting(60), testhex::bytes(kPositionBytes)});
	const auto protobuf = testhex::concat({testhex::bytes("00 10 03 18 07 20 AC 02 2A 3C"), testhex::counting(60),
	                                       testhex::bytes("32 0C 00 00 80 3F 00 00 20 C0 00 00 00 3F 3D 00 00 00 40")});

	UdpPacketDecoder legacyDecoder;
	{
		AllocationCounter counter;
		for (int i = 0; i < 10; ++i) {
			ASSERT_TRUE(legacyDecoder.decode(ByteSpan(legacy.data(), legacy.size())));
		}
		EXPECT_EQ(counter.count(), 0u);
	}

	UdpPacketDecoder protobufDecoder;
	protobufDecoder.setPeerVersion(kProtobufPeer);
	// The first packet sizes the decoder's message; later ones of the same size reuse it.
	ASSERT_TRUE(protobufDecoder.decode(ByteSpan(protobuf.data(), protobuf.size())));
	{
		AllocationCounter counter;
		for (int i = 0; i < 10; ++i) {
			ASSERT_TRUE(protobufDecoder.decode(ByteSpan(protobuf.data(), protobuf.size())));
		}
		EXPECT_EQ(counter.count(), 0u);
	}
}

// ---------------------------------------------------------------------------------------------
// Volume adjustments

struct VolumeCase {
	float factor;
	std::int32_t decibels;
};

// Decibels follow 6 dB per doubling, so 2 gives 6 and 0.25 gives -12. Factors with no whole-dB
// match, and zero, negative, NaN or infinite factors, give InvalidDecibels; the factor itself is
// kept as given.
const VolumeCase kVolumeCases[] = {
    {1.0f, 0},
    {2.0f, 6},
    {0.5f, -6},
    {4.0f, 12},
    {0.25f, -12},
    {0.0f, NoDb},
    {-1.0f, NoDb},
    {1.5f, NoDb},
    // 6.05 dB counts as 6, 5.97 dB as no whole value: the test truncates toward zero.
    {static_cast< float >(std::pow(2.0, 6.05 / 6.0)), 6},
    {static_cast< float >(std::pow(2.0, 5.97 / 6.0)), NoDb},
    {static_cast< float >(std::pow(2.0, -6.05 / 6.0)), -6},
    {static_cast< float >(std::pow(2.0, -5.97 / 6.0)), NoDb},
    {std::numeric_limits< float >::quiet_NaN(), NoDb},
    {std::numeric_limits< float >::infinity(), NoDb},
};

class VolumeAdjustmentTest : public ::testing::TestWithParam< VolumeCase > {};

// NaN never compares equal to itself, so the factor is checked for every other row only.
TEST_P(VolumeAdjustmentTest, FromFactor) {
	const VolumeCase &c = GetParam();
	const VolumeAdjustment adjustment = VolumeAdjustment::fromFactor(c.factor);
	EXPECT_EQ(adjustment.decibels, c.decibels) << c.factor;
	if (!std::isnan(c.factor)) {
		EXPECT_EQ(adjustment.factor, c.factor);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeAdjustmentTest, ::testing::ValuesIn(kVolumeCases));

// These are the values the decode table expects for packets without a volume field.
TEST(VolumeAdjustment, DefaultsToUnchanged) {
	const VolumeAdjustment adjustment;
	EXPECT_EQ(adjustment.factor, 1.0f);
	EXPECT_EQ(adjustment.decibels, 0);
}

// ---------------------------------------------------------------------------------------------
// An independent decoder reads the protobuf frames

QString decodeRaw(const std::vector< std::uint8_t > &message) {
	// Runs protoc --decode_raw on the message bytes and returns its text output. If protoc is not
	// on the path, it returns a marker string that then fails the comparison.
	const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
	if (protoc.isEmpty()) {
		return QStringLiteral("<no protoc>");
	}
	QProcess process;
	process.start(protoc, {QStringLiteral("--decode_raw")});
	process.write(reinterpret_cast< const char * >(message.data()), static_cast< qint64 >(message.size()));
	// Closing the write channel gives protoc end of input so it can finish.
	process.closeWriteChannel();
	// Waits up to 10 seconds, then returns whatever protoc printed by then.
	process.waitForFinished(10000);
	return QString::fromUtf8(process.readAllStandardOutput());
}

// Strips the leading type byte (0 for audio, 1 for ping) so that protoc gets the bare message. The
// expected text lists fields in written order: 4 frame, 5 payload, 16 terminator, 6 position, 1
// target.
TEST(UdpPacketCodec, ProtocReadsTheProtobufFrames) {
	const auto payload = testhex::bytes("41 42 43");
	VoicePacketEncoder voice;
	voice.setPeerVersion(kProtobufPeer);
	AudioPacketData data;
	data.frameNumber = 300;
	data.payload = ByteSpan(payload.data(), payload.size());
	data.terminator = true;
	data.hasPosition = true;
	data.position = {{1.0f, -2.5f, 0.5f}};
	data.target = 7;
	auto packet = spanBytes(voice.encodeAudioPacket(data));
	ASSERT_EQ(packet.at(0), 0);
	packet.erase(packet.begin());
	// protoc shows a packed float field as its raw bytes.
	EXPECT_EQ(decodeRaw(packet).toStdString(),
	          "4: 300\n5: \"ABC\"\n16: 1\n6: \"\\000\\000\\200?\\000\\000 \\300\\000\\000\\000?\"\n1: 7\n");

	PingPacketEncoder pingEncoder;
	pingEncoder.setPeerVersion(kProtobufPeer);
	auto pingPacket = spanBytes(pingEncoder.encodePingPacket(ping(5, false, true)));
	ASSERT_EQ(pingPacket.at(0), 1);
	pingPacket.erase(pingPacket.begin());
	// Field 3 is the server version from ping(); fields 4 to 6 are users, maximum users and
	// bandwidth.
	EXPECT_EQ(decodeRaw(pingPacket).toStdString(), "1: 5\n3: 281496451547136\n4: 3\n5: 100\n6: 72000\n");
}

} // namespace
