/*
 * Tests AesBlockCipher against one known block, and CryptStateOCB2 end to end. For CryptStateOCB2
 * it checks agreement with a Python reference script, round trips at block-boundary lengths, the
 * alteration of the block before a final part, rejection of a final block that reproduces its
 * offset, the replay window with its good, late and lost counters, rejection of damaged datagrams,
 * the nonce byte in the header, the length checks of the setters, and that encrypting and
 * decrypting make no heap allocation. encryptWith and decryptWith size the buffers around the
 * 4-byte header the tests expect. datagramUnder builds a sender whose next datagram goes out under
 * a chosen nonce, and a table drives the parameterised window test.
 */
#include "AllocationCounter.h"
#include "Hex.h"

#include "net/AesBlockCipher.h"
#include "net/CryptStateOCB2.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Block = CryptStateOCB2::Block;

std::string str(const std::vector< std::uint8_t > &bytes) {
	return std::string(bytes.begin(), bytes.end());
}

std::string hexOf(const std::string &bytes) {
	return testhex::text(reinterpret_cast< const std::uint8_t * >(bytes.data()), bytes.size());
}

// The fixed 16-byte key shared by the tests that do not generate one.
const std::string kKey = str(testhex::bytes("000102030405060708090A0B0C0D0E0F"));

TEST(AesBlockCipher, MatchesTheFips197Example) {
	const auto key = testhex::bytes("000102030405060708090a0b0c0d0e0f");
	const auto plain = testhex::bytes("00112233445566778899aabbccddeeff");
	const std::string cipher = "69 C4 E0 D8 6A 7B 04 30 D8 CD B7 80 70 B4 C5 5A";

	AesBlockCipher encryption(AesBlockCipher::Direction::Encrypt);
	encryption.setKey(key.data());
	// Sized for two blocks, because the buffer is reused below for a two-block call.
	std::uint8_t out[32];
	encryption.process(out, plain.data(), 1);
	EXPECT_EQ(testhex::text(out, 16), cipher);

	// Several blocks in one call, in place.
	std::memcpy(out, plain.data(), 16);
	std::memcpy(out + 16, plain.data(), 16);
	// Input and output are the same buffer here. Both blocks hold the same plain block, so the
	// second ciphertext block must equal the first.
	encryption.process(out, out, 2);
	EXPECT_EQ(testhex::text(out + 16, 16), cipher);

	AesBlockCipher decryption(AesBlockCipher::Direction::Decrypt);
	decryption.setKey(key.data());
	// After the two-block call, out[0..15] holds ciphertext, so decrypting it in place must give
	// back the plain block.
	decryption.process(out, out, 1);
	EXPECT_EQ(testhex::text(out, 16), testhex::text(plain));
}

std::vector< std::uint8_t > encryptWith(CryptStateOCB2 &state, const std::vector< std::uint8_t > &plain) {
	// The packet is plaintext plus header. A failed encrypt is recorded as a test failure, but the
	// packet is still returned.
	std::vector< std::uint8_t > packet(plain.size() + CryptStateOCB2::HeaderSize);
	EXPECT_TRUE(state.encrypt(plain.data(), packet.data(), static_cast< std::uint32_t >(plain.size())));
	return packet;
}

bool decryptWith(CryptStateOCB2 &state, const std::vector< std::uint8_t > &packet, std::vector< std::uint8_t > &plain) {
	// Shorter packets are clamped to an empty buffer so the size never wraps. For example, a
	// 3-byte packet gets an empty buffer and decrypt is given length 3.
	plain.assign(packet.size() >= 4 ? packet.size() - 4 : 0, 0);
	return state.decrypt(packet.data(), plain.data(), static_cast< std::uint32_t >(packet.size()));
}

TEST(CryptStateOCB2, MatchesAnIndependentImplementation) {
	const QString script = QStringLiteral(DRENOT_NET_SOURCE_DIR) + "/tests/net/ocb2_reference.py";
	QProcess python;
	// The script must exit within 15 s with code 0, or its stderr is shown.
	python.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("20261215"), QStringLiteral("300")});
	ASSERT_TRUE(python.waitForFinished(15000));
	ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

	const QList< QByteArray > lines = python.readAllStandardOutput().split('\n');
	int checked = 0;
	int lengthsOver1000 = 0;
	for (const QByteArray &line : lines) {
		const QList< QByteArray > fields = line.split(' ');
		// Lines that do not have exactly five space-separated fields are skipped, such as the
		// empty string after the final newline. A field of "-" stands for empty bytes.
		if (fields.size() != 5) {
			continue;
		}
		auto field = [&](int index) {
			return fields[index] == "-" ? std::vector< std::uint8_t >() : testhex::bytes(fields[index].toStdString());
		};
		const std::string key = str(field(0));
		const std::string nonce = str(field(1));
		const auto plain = field(2);
		const auto expected = field(3);
		const auto received = field(4);

		CryptStateOCB2 sender;
		// The sender uses the line's nonce as its encrypt nonce, and the receiver takes it as its
		// decrypt nonce, so one datagram passes between them in order.
		ASSERT_TRUE(sender.setKey(key, nonce, std::string(16, '\0')));
		const auto packet = encryptWith(sender, plain);
		ASSERT_EQ(testhex::text(packet), testhex::text(expected)) << "length " << plain.size();

		CryptStateOCB2 receiver;
		ASSERT_TRUE(receiver.setKey(key, std::string(16, '\0'), nonce));
		std::vector< std::uint8_t > decrypted;
		ASSERT_TRUE(decryptWith(receiver, packet, decrypted)) << "length " << plain.size();
		EXPECT_EQ(testhex::text(decrypted), testhex::text(received));
		// After one datagram, the receiver's decrypt nonce has moved to the nonce the sender used.
		EXPECT_EQ(receiver.decryptNonce(), sender.encryptNonce());
		++checked;
		lengthsOver1000 += plain.size() > 1000 ? 1 : 0;
	}
	// Exactly 300 lines must have been checked, and at least one of them must be longer than 1000
	// bytes.
	EXPECT_EQ(checked, 300);
	EXPECT_GE(lengthsOver1000, 1);
}

TEST(CryptStateOCB2, RoundTripsTheBlockBoundaries) {
	// Lengths cover empty input, one byte, both sides of one block (15, 16, 17), two blocks (32,
	// 33) and larger sizes with partial final parts.
	for (std::size_t length : {0, 1, 15, 16, 17, 32, 33, 60, 513, 1020}) {
		CryptStateOCB2 sender;
		CryptStateOCB2 receiver;
		sender.generateKey();
		// The receiver takes the sender's nonces swapped, so the sender's encrypt nonce becomes
		// the receiver's decrypt nonce.
		ASSERT_TRUE(receiver.setKey(sender.rawKey(), sender.decryptNonce(), sender.encryptNonce()));
		auto plain = testhex::counting(length);
		for (auto &byte : plain) {
			// Each byte is mapped through b*7+1, so the plaintext is not a plain counting
			// sequence.
			byte = static_cast< std::uint8_t >(byte * 7 + 1);
		}
		const auto packet = encryptWith(sender, plain);
		EXPECT_EQ(packet.size(), length + 4);
		std::vector< std::uint8_t > decrypted;
		ASSERT_TRUE(decryptWith(receiver, packet, decrypted)) << length;
		EXPECT_EQ(decrypted, plain) << length;
	}
}

// ---------------------------------------------------------------------------------------------
// The altered block and the guard against the forged final block

TEST(CryptStateOCB2, AltersTheBlockBeforeTheFinalPartOnly) {
	// Blocks are 16 bytes. For length 33 the blocks are [0,16) and [16,32), with a one-byte final
	// part at 32; the block before the final part is [16,32).
	struct Case {
		std::size_t length;
		std::size_t zeroFrom;
		std::size_t zeroTo; // bytes [zeroFrom, zeroTo) are zero, the others 0x55
		int flippedByte;    // -1: arrives unaltered
	};
	// Only the first case has the first 15 bytes of the block before the final part all zero, and
	// there byte 16 arrives with its low bit flipped. In {32,0,15,0} the final part is the whole
	// block [16,32), so block [0,16) is the one before it. In {16,...} there is no earlier block,
	// in {48,...} block 0 is two blocks before the final part, and in the last case byte 30 keeps
	// 0x55.
	const Case cases[] = {
	    {33, 16, 31, 16}, {32, 0, 15, 0}, {16, 0, 16, -1}, {48, 0, 15, -1}, // not the block before the final part
	    {33, 16, 30, -1},                                                   // byte 30 is not zero
	};
	for (const Case &c : cases) {
		std::vector< std::uint8_t > plain(c.length, 0x55);
		std::fill(plain.begin() + static_cast< long >(c.zeroFrom), plain.begin() + static_cast< long >(c.zeroTo), 0);
		CryptStateOCB2 sender;
		CryptStateOCB2 receiver;
		// Both states use the same key with mirrored nonces.
		ASSERT_TRUE(sender.setKey(kKey, std::string(16, '\x01'), std::string(16, '\x02')));
		ASSERT_TRUE(receiver.setKey(kKey, std::string(16, '\x02'), std::string(16, '\x01')));
		std::vector< std::uint8_t > decrypted;
		ASSERT_TRUE(decryptWith(receiver, encryptWith(sender, plain), decrypted)) << c.length;
		auto expected = plain;
		if (c.flippedByte >= 0) {
			expected[static_cast< std::size_t >(c.flippedByte)] ^= 1;
		}
		EXPECT_EQ(testhex::text(decrypted), testhex::text(expected)) << c.length;
	}
}

TEST(CryptStateOCB2, RejectsAFinalBlockThatReproducesItsOffset) {
	CryptStateOCB2 state;
	ASSERT_TRUE(state.setKey(kKey, std::string(16, '\0'), std::string(16, '\0')));
	Block nonce{};
	nonce[0] = 9;

	// Build, with the key, the one-block ciphertext whose final part decrypts to the offset itself:
	// the shape that the known forgery of plain OCB2 produces.
	AesBlockCipher aes(AesBlockCipher::Direction::Encrypt);
	aes.setKey(reinterpret_cast< const std::uint8_t * >(kKey.data()));
	std::uint8_t delta[16];
	// delta starts as the encryption of the nonce block.
	aes.process(delta, nonce.data(), 1);
	// Shifts the 16-byte block left by one bit across all bytes and folds the bit carried out of
	// byte 0 back into byte 15 as 0x87.
	const auto twice = [](std::uint8_t *b) {
		const int carry = b[0] >> 7;
		for (int i = 0; i < 15; ++i) {
			b[i] = static_cast< std::uint8_t >((b[i] << 1) | (b[i + 1] >> 7));
		}
		b[15] = static_cast< std::uint8_t >((b[15] << 1) ^ (carry ? 0x87 : 0));
	};
	twice(delta);
	std::uint8_t pad[16] = {};
	pad[15] = 128; // 16 bytes of final part, as a bit count
	for (int i = 0; i < 16; ++i) {
		pad[i] ^= delta[i];
	}
	// pad is the encryption of delta XOR the length block.
	aes.process(pad, pad, 1);
	std::uint8_t forged[16];
	for (int i = 0; i < 16; ++i) {
		// forged XOR pad equals delta, so the final part of this ciphertext decrypts to the offset
		// itself.
		forged[i] = pad[i] ^ delta[i];
	}

	std::uint8_t plain[16];
	Block tag;
	// Decryption flips the plaintext bit under each flipped ciphertext bit. Rejection must hold
	// whenever the first 15 decrypted bytes equal delta, whatever byte 15 is.
	EXPECT_FALSE(state.ocbDecrypt(forged, plain, 16, nonce, tag));
	// Byte 15 is outside the comparison; byte 14 is inside it.
	forged[15] ^= 0x40;
	EXPECT_FALSE(state.ocbDecrypt(forged, plain, 16, nonce, tag));
	forged[14] ^= 0x40;
	EXPECT_TRUE(state.ocbDecrypt(forged, plain, 16, nonce, tag));
}

// ---------------------------------------------------------------------------------------------
// Nonces, replay window and counters

Block nonceBlock(std::uint8_t byte0, std::uint8_t byte1) {
	Block nonce{};
	nonce[0] = byte0;
	nonce[1] = byte1;
	return nonce;
}

std::string toString(const Block &block) {
	return std::string(reinterpret_cast< const char * >(block.data()), block.size());
}

/// A datagram that goes out under the given full nonce.
std::vector< std::uint8_t > datagramUnder(const Block &nonce, const std::vector< std::uint8_t > &plain) {
	// Decrements the 16-byte little-endian nonce: byte 0 is lowered, and the borrow moves on only
	// past bytes that were zero. For example, 00 08 becomes FF 07. Encrypt increments before use,
	// so the datagram goes out under `nonce`.
	Block before = nonce;
	for (std::size_t i = 0; i < before.size(); ++i) {
		if (before[i]-- != 0) {
			break;
		}
	}
	CryptStateOCB2 sender;
	EXPECT_TRUE(sender.setKey(kKey, toString(before), std::string(16, '\0')));
	auto packet = encryptWith(sender, plain);
	EXPECT_EQ(sender.encryptNonce(), toString(nonce));
	return packet;
}

// One row of the window table; lostBefore presets the receiver's lost counter before decryption.
struct WindowCase {
	const char *name;
	std::uint8_t newest0, newest1; // the receiver's decrypt nonce
	std::uint32_t lostBefore;
	std::uint8_t sent0, sent1; // the nonce the datagram went out under
	bool accepted;
	std::uint32_t late, lost;
	std::uint8_t after0, after1; // the decrypt nonce afterwards
};

// Only byte 0 of the nonce travels, and the receiver infers the rest from its newest nonce.
// FiveAhead skips 0x11..0x14, giving 4 lost. AheadAcrossTheWrap skips 0xFB..0xFF and 0x00..0x04,
// giving 10. 0x00 to 0x80 is accepted with 127 lost, while 0xC8 to 0x48 of the next cycle, also
// 128 ahead, is rejected. 0x40-0x23 is 29 behind and accepted as late; 30 behind is rejected.
const WindowCase kWindowCases[] = {
    {"NextInOrder", 0x10, 0x07, 0, 0x11, 0x07, true, 0, 0, 0x11, 0x07},
    {"NextInOrderAcrossTheWrap", 0xFF, 0x07, 0, 0x00, 0x08, true, 0, 0, 0x00, 0x08},
    // In order skips the history, even with its all-zero start.
    {"NextInOrderWithZeroSecondByte", 0x10, 0x00, 0, 0x11, 0x00, true, 0, 0, 0x11, 0x00},
    {"FiveAhead", 0x10, 0x07, 0, 0x15, 0x07, true, 0, 4, 0x15, 0x07},
    {"AheadAcrossTheWrap", 0xFA, 0x07, 0, 0x05, 0x08, true, 0, 10, 0x05, 0x08},
    {"128AheadWithoutWrap", 0x00, 0x07, 0, 0x80, 0x07, true, 0, 127, 0x80, 0x07},
    {"128AheadAcrossTheWrap", 0xC8, 0x07, 0, 0x48, 0x08, false, 0, 0, 0xC8, 0x07},
    {"LateSameCycle", 0x20, 0x07, 3, 0x1F, 0x07, true, 1, 2, 0x20, 0x07},
    {"LatePreviousCycle", 0x02, 0x07, 3, 0xFE, 0x06, true, 1, 2, 0x02, 0x07},
    {"LateKeepsALostCountOfOne", 0x20, 0x07, 1, 0x1F, 0x07, true, 1, 1, 0x20, 0x07},
    {"LateLeavesZeroLost", 0x20, 0x07, 0, 0x1F, 0x07, true, 1, 0, 0x20, 0x07},
    {"29Behind", 0x40, 0x07, 0, 0x23, 0x07, true, 1, 0, 0x40, 0x07},
    {"30Behind", 0x40, 0x07, 0, 0x22, 0x07, false, 0, 0, 0x40, 0x07},
    {"SameAsNewest", 0x40, 0x07, 0, 0x40, 0x07, false, 0, 0, 0x40, 0x07},
    // The new connection's history holds zeros: out of order with byte 1 zero looks replayed.
    {"OutOfOrderWithZeroSecondByte", 0x10, 0x00, 0, 0x15, 0x00, false, 0, 0, 0x10, 0x00},
    // Byte 0 matches, but the nonce it stands for is not the one the datagram went out under.
    {"WrongCycle", 0x10, 0x07, 0, 0x15, 0x09, false, 0, 0, 0x10, 0x07},
};

class ReplayWindowTest : public ::testing::TestWithParam< WindowCase > {};

TEST_P(ReplayWindowTest, ClassifiesTheDatagram) {
	const WindowCase &c = GetParam();
	CryptStateOCB2 receiver;
	ASSERT_TRUE(receiver.setKey(kKey, std::string(16, '\0'), toString(nonceBlock(c.newest0, c.newest1))));
	// The lost counter is preset so the test can check how a late datagram changes it, and that a
	// rejected one leaves it untouched.
	receiver.lost = c.lostBefore;

	const auto plain = testhex::counting(40);
	const auto packet = datagramUnder(nonceBlock(c.sent0, c.sent1), plain);
	std::vector< std::uint8_t > decrypted;
	ASSERT_EQ(decryptWith(receiver, packet, decrypted), c.accepted);
	if (c.accepted) {
		EXPECT_EQ(decrypted, plain);
	}
	EXPECT_EQ(receiver.good, c.accepted ? 1u : 0u);
	EXPECT_EQ(receiver.late, c.late);
	EXPECT_EQ(receiver.lost, c.accepted ? c.lost : c.lostBefore);
	EXPECT_EQ(hexOf(receiver.decryptNonce()), hexOf(toString(nonceBlock(c.after0, c.after1))));
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayWindowTest, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo< WindowCase > &info) {
	                         // Each instantiated test is named after the row's name.
	                         return std::string(info.param.name);
                         });

TEST(CryptStateOCB2, RejectsReplays) {
	CryptStateOCB2 sender;
	CryptStateOCB2 receiver;
	// The sender's encrypt nonce equals the receiver's decrypt nonce, so packets 0..3 go out under
	// 0x01..0x04 and packet 0 is next in order.
	ASSERT_TRUE(sender.setKey(kKey, toString(nonceBlock(0x00, 0x05)), std::string(16, '\0')));
	ASSERT_TRUE(receiver.setKey(kKey, std::string(16, '\0'), toString(nonceBlock(0x00, 0x05))));
	const auto plain = testhex::counting(20);
	std::vector< std::vector< std::uint8_t > > packets;
	for (int i = 0; i < 4; ++i) {
		packets.push_back(encryptWith(sender, plain));
	}
	std::vector< std::uint8_t > out;
	EXPECT_TRUE(decryptWith(receiver, packets[0], out));
	// The newest once more.
	EXPECT_FALSE(decryptWith(receiver, packets[0], out));
	// Packet 2 skips packet 1, so one datagram counts as lost.
	EXPECT_TRUE(decryptWith(receiver, packets[2], out));
	EXPECT_TRUE(decryptWith(receiver, packets[1], out)); // late
	// An older one again, now caught by the history.
	EXPECT_FALSE(decryptWith(receiver, packets[1], out));
	EXPECT_FALSE(decryptWith(receiver, packets[0], out));
	EXPECT_TRUE(decryptWith(receiver, packets[3], out));
	EXPECT_EQ(receiver.good, 4u);
	EXPECT_EQ(receiver.late, 1u);
	EXPECT_EQ(receiver.lost, 1u); // one skipped when packet 2 came first; the late packet 1 keeps it at 1
}

TEST(CryptStateOCB2, RejectsDamagedDatagramsWithoutChangingState) {
	CryptStateOCB2 sender;
	CryptStateOCB2 receiver;
	ASSERT_TRUE(sender.setKey(kKey, toString(nonceBlock(0x10, 0x05)), std::string(16, '\0')));
	ASSERT_TRUE(receiver.setKey(kKey, std::string(16, '\0'), toString(nonceBlock(0x10, 0x05))));
	const auto plain = testhex::counting(60);
	const auto packet = encryptWith(sender, plain);
	const std::string nonceBefore = receiver.decryptNonce();

	// Bit flips in header bytes 1 and 3, in the first ciphertext byte, in the middle and in the
	// last byte must each be rejected.
	for (std::size_t position : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(40), packet.size() - 1}) {
		auto damaged = packet;
		damaged[position] ^= 0x01;
		std::vector< std::uint8_t > out;
		EXPECT_FALSE(decryptWith(receiver, damaged, out)) << position;
	}
	std::vector< std::uint8_t > out;
	const std::vector< std::uint8_t > tooShort(packet.begin(), packet.begin() + 3);
	// A 3-byte datagram must be refused before anything is written, since the output is null.
	EXPECT_FALSE(receiver.decrypt(tooShort.data(), nullptr, 3));
	// Neither the damaged datagrams nor the short one may move the nonce or count toward good,
	// late or lost.
	EXPECT_EQ(receiver.decryptNonce(), nonceBefore);
	EXPECT_EQ(receiver.good + receiver.late + receiver.lost, 0u);

	// The undamaged datagram is still accepted afterwards.
	EXPECT_TRUE(decryptWith(receiver, packet, out));
	EXPECT_EQ(out, plain);
}

TEST(CryptStateOCB2, EmptyPlaintextTravelsAsTheHeaderAlone) {
	CryptStateOCB2 sender;
	CryptStateOCB2 receiver;
	ASSERT_TRUE(sender.setKey(kKey, toString(nonceBlock(0x10, 0x05)), std::string(16, '\0')));
	ASSERT_TRUE(receiver.setKey(kKey, std::string(16, '\0'), toString(nonceBlock(0x10, 0x05))));
	const auto packet = encryptWith(sender, {});
	// Empty plaintext gives a packet of header only. Byte 0 is 0x11, the low byte of the nonce
	// after the increment from 0x10.
	ASSERT_EQ(packet.size(), 4u);
	EXPECT_EQ(packet[0], 0x11);
	std::uint8_t nothing = 0;
	EXPECT_TRUE(receiver.decrypt(packet.data(), &nothing, 4));
	EXPECT_EQ(receiver.good, 1u);
}

TEST(CryptStateOCB2, EncryptNonceCarriesLittleEndian) {
	CryptStateOCB2 sender;
	std::string nonce(16, '\0');
	nonce[0] = '\xff';
	nonce[1] = '\xff';
	ASSERT_TRUE(sender.setKey(kKey, nonce, std::string(16, '\0')));
	const auto packet = encryptWith(sender, testhex::counting(5));
	EXPECT_EQ(packet[0], 0x00);
	// ff ff plus one carries into byte 2. Byte 0 in the header becomes 0x00, and the stored nonce
	// reads 00 00 01 from the low end.
	EXPECT_EQ(hexOf(sender.encryptNonce()), "00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(CryptStateOCB2, SettersTakeOnlySixteenBytes) {
	CryptStateOCB2 state;
	EXPECT_FALSE(state.isValid());
	// A 15-byte nonce refuses the whole setKey call, leaving the state invalid and the raw key all
	// zero.
	EXPECT_FALSE(state.setKey(kKey, std::string(15, '\x01'), std::string(16, '\x02')));
	EXPECT_FALSE(state.isValid());
	EXPECT_EQ(state.rawKey(), std::string(16, '\0'));

	ASSERT_TRUE(state.setKey(kKey, std::string(16, '\x01'), std::string(16, '\x02')));
	EXPECT_TRUE(state.isValid());
	// Once keyed, any input of the wrong length to any setter is refused and changes neither the
	// key nor the nonces.
	EXPECT_FALSE(state.setKey(std::string(17, '\x09'), std::string(16, '\x03'), std::string(16, '\x04')));
	EXPECT_FALSE(state.setRawKey(std::string(15, '\x09')));
	EXPECT_FALSE(state.setEncryptNonce(std::string()));
	EXPECT_FALSE(state.setDecryptNonce(std::string(32, '\x05')));
	EXPECT_EQ(state.rawKey(), kKey);
	EXPECT_EQ(state.encryptNonce(), std::string(16, '\x01'));
	EXPECT_EQ(state.decryptNonce(), std::string(16, '\x02'));
	EXPECT_TRUE(state.isValid());

	EXPECT_TRUE(state.setDecryptNonce(std::string(16, '\x06')));
	EXPECT_EQ(state.decryptNonce(), std::string(16, '\x06'));

	CryptStateOCB2 generated;
	generated.generateKey();
	EXPECT_TRUE(generated.isValid());
	EXPECT_NE(generated.rawKey(), std::string(16, '\0'));
	EXPECT_NE(generated.encryptNonce(), generated.decryptNonce());
}

TEST(CryptStateOCB2, NeitherEncryptionNorDecryptionAllocates) {
	CryptStateOCB2 sender;
	CryptStateOCB2 receiver;
	sender.generateKey();
	ASSERT_TRUE(receiver.setKey(sender.rawKey(), sender.decryptNonce(), sender.encryptNonce()));
	std::uint8_t plain[1000] = {};
	std::uint8_t packet[1004];
	std::uint8_t out[1000];
	// The counter is created after keying, so only the encrypt and decrypt calls in the loop are
	// counted. It counts allocations of this thread only. The packet buffer holds 1000 bytes plus
	// the 4-byte header.
	AllocationCounter counter;
	for (std::uint32_t length : {0u, 40u, 80u, 400u, 1000u}) {
		ASSERT_TRUE(sender.encrypt(plain, packet, length));
		ASSERT_TRUE(receiver.decrypt(packet, out, length + 4));
	}
	EXPECT_EQ(counter.count(), 0u);
}

} // namespace
