/*
 * Drives FrameReader with bytes pushed into a ByteQueueDevice and records every frame its callback
 * delivers. It then checks Connection::messageToNetwork against the same wire layout, and
 * PingStatistics against hand-computed means and variances. The header helper builds the six-byte
 * prefix that both the reader and the writer tests pin. Each FrameReaderTest feed appends to the
 * same device and reader, so input left unfinished by one call is completed by the next.
 */
#include "ByteQueueDevice.h"

#include "net/Connection.h"
#include "net/FrameReader.h"
#include "net/PingStatistics.h"
#include "proto/Palvor.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Frame {
	std::uint8_t type;
	QByteArray payload;
};

// Six bytes: byte 0 is the high byte as given, byte 1 the type, and bytes 2 to 5 the length, most
// significant first; length 0x01020304 gives 01 02 03 04.
QByteArray header(std::uint8_t high, std::uint8_t type, std::uint32_t length) {
	QByteArray bytes(6, '\0');
	bytes[0] = static_cast< char >(high);
	bytes[1] = static_cast< char >(type);
	for (int i = 0; i < 4; ++i) {
		bytes[2 + i] = static_cast< char >((length >> (24 - 8 * i)) & 0xFF);
	}
	return bytes;
}

class FrameReaderTest : public ::testing::Test {
protected:
	// Returns the reader's result for everything queued so far; frames are appended to m_frames in
	// delivery order.
	FrameReader::Result feed(const QByteArray &bytes) {
		m_device.append(bytes);
		return m_reader.read(m_device, [this](std::uint8_t type, const QByteArray &payload) {
			m_frames.push_back({type, payload});
		});
	}

	ByteQueueDevice m_device;
	FrameReader m_reader;
	std::vector< Frame > m_frames;
};

} // namespace

TEST_F(FrameReaderTest, DeliversTwoFramesOfOneReadInOrder) {
	// Both frames are consumed and the queue is empty, so the result is NeedMoreData rather than a
	// frame count.
	EXPECT_EQ(feed(header(0, 9, 3) + "abc" + header(0, 11, 2) + "de"), FrameReader::Result::NeedMoreData);
	ASSERT_EQ(m_frames.size(), 2u);
	EXPECT_EQ(m_frames[0].type, 9);
	EXPECT_EQ(m_frames[0].payload, QByteArray("abc"));
	EXPECT_EQ(m_frames[1].type, 11);
	EXPECT_EQ(m_frames[1].payload, QByteArray("de"));
}

TEST_F(FrameReaderTest, AssemblesSplitHeadersAndPayloads) {
	const QByteArray frame = header(0, 7, 5) + "hello";
	// Offsets 0-2 and 3-5 split the six-byte header, and 6-7 and 8-10 split the five-byte payload.
	feed(frame.left(3));
	EXPECT_TRUE(m_frames.empty());
	feed(frame.mid(3, 3));
	EXPECT_TRUE(m_frames.empty());
	EXPECT_EQ(m_reader.iFrameLength, 5) << "the header is consumed once complete";
	feed(frame.mid(6, 2));
	EXPECT_TRUE(m_frames.empty());
	feed(frame.mid(8));
	ASSERT_EQ(m_frames.size(), 1u);
	EXPECT_EQ(m_frames[0].payload, QByteArray("hello"));
	// -1 marks that no header is pending, so the next bytes are read as a new header.
	EXPECT_EQ(m_reader.iFrameLength, -1);
}

TEST_F(FrameReaderTest, EmptyPayloadAndHighTypeByte) {
	feed(header(0x12, 5, 0) + header(0, 3, 1) + "x");
	ASSERT_EQ(m_frames.size(), 2u);
	EXPECT_EQ(m_frames[0].type, 5) << "only the low byte of the type counts";
	EXPECT_TRUE(m_frames[0].payload.isEmpty());
	EXPECT_EQ(m_frames[1].payload, QByteArray("x"));
}

TEST_F(FrameReaderTest, RefusesLengthsAboveTheLimit) {
	// 0x7FFFFF + 1 is the smallest refused length; the other values cover the top bit and
	// all-ones, so a signed reading of the length cannot slip past the check.
	for (const std::uint32_t length : {0x7FFFFFu + 1, 0xFFFFFFFFu, 0x80000000u, 0x80000001u}) {
		FrameReader reader;
		ByteQueueDevice device;
		device.append(header(0, 1, length));
		bool delivered = false;
		EXPECT_EQ(reader.read(device, [&](std::uint8_t, const QByteArray &) { delivered = true; }),
		          FrameReader::Result::FrameTooLarge)
		    << std::hex << length;
		EXPECT_FALSE(delivered);
	}
	// The limit itself is a valid length; the payload is awaited.
	EXPECT_EQ(feed(header(0, 1, 0x7FFFFF)), FrameReader::Result::NeedMoreData);
	EXPECT_EQ(m_reader.iFrameLength, 0x7FFFFF);
}

TEST(MessageToNetwork, FramesWithTypeAndBigEndianLength) {
	PalvorProto::Ping ping;
	ping.set_timestamp(300);
	QByteArray frame;
	ASSERT_TRUE(Connection::messageToNetwork(ping, Palvor::Protocol::TCPMessageType::Ping, frame));
	const std::string body = ping.SerializeAsString();
	// Exactly the serialized body plus the six header bytes, with type 3 for Ping.
	ASSERT_EQ(frame.size(), static_cast< int >(body.size()) + 6);
	EXPECT_EQ(frame.left(6), header(0, 3, static_cast< std::uint32_t >(body.size())));
	EXPECT_EQ(frame.mid(6), QByteArray::fromStdString(body));
}

TEST(MessageToNetwork, RefusesMessagesAboveTheLimitAndKeepsTheFrame) {
	PalvorProto::UDPTunnel tunnel;
	// A packet of exactly the limit already exceeds it once serialized, because the message adds
	// field tag and length bytes.
	tunnel.set_packet(std::string(0x7FFFFF, 'v'));
	QByteArray frame("kept");
	EXPECT_FALSE(Connection::messageToNetwork(tunnel, Palvor::Protocol::TCPMessageType::UDPTunnel, frame));
	// On refusal the output argument is left untouched.
	EXPECT_EQ(frame, QByteArray("kept"));
}

TEST(PingStatistics, KeepsCountMeanAndPopulationVariance) {
	struct Case {
		std::vector< double > values;
		double mean;
		double variance;
	};
	// For {1,2,3,4,10} the mean is 4, the squared deviations are 9+4+1+0+36 = 50, and dividing by
	// n = 5 gives 10; dividing by n - 1 would give 12.5, so the table pins the population form.
	const Case cases[] = {
	    {{}, 0.0, 0.0},
	    {{12.5}, 12.5, 0.0},
	    {{0.0, 2.0}, 1.0, 1.0},
	    {{0.0, 2.0, 4.0}, 2.0, 8.0 / 3.0},
	    {{10.0, 10.0, 10.0, 10.0}, 10.0, 0.0},
	    {{1.0, 2.0, 3.0, 4.0, 10.0}, 4.0, 10.0},
	};
	for (const Case &c : cases) {
		PingStatistics statistics;
		for (const double value : c.values) {
			statistics.add(value);
		}
		// An empty run must leave count at 0, with mean and variance both 0.
		EXPECT_EQ(statistics.count, c.values.size());
		EXPECT_NEAR(statistics.mean(), c.mean, 1e-9);
		EXPECT_NEAR(statistics.variance, c.variance, 1e-9);
	}
}
