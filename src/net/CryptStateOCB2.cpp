/*
 * Implements the datagram cipher. encrypt steps the encrypt nonce, runs OCB2 and writes a 4-byte
 * header. decrypt rebuilds the full decrypt nonce from header byte 0, refuses replays through the
 * history table, runs OCB2 and compares three tag bytes, and only then updates the counters, the
 * history and the nonce. Both OCB2 routines encrypt the nonce into an offset, double it for each
 * block, send full blocks through AES in chunks, pad the final part with an encrypted length block
 * and seal a checksum into the tag. Key setters reload all three AES contexts through applyKey;
 * nonce setters change only their block.
 */
#include "net/CryptStateOCB2.h"

#include <QtCore/QtGlobal>

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace {

using Block = CryptStateOCB2::Block;

constexpr std::size_t kBlockSize = CryptStateOCB2::BlockSize;
// Only these leading tag bytes follow the nonce byte, so 1 + 3 fills HeaderSize.
constexpr std::size_t kTagBytes = 3;
// A late datagram is accepted up to this many nonce steps behind the newest.
constexpr int kLateWindow = 30;
// Blocks handed to the AES context in one call; the scratch areas stay on the stack.
constexpr std::size_t kChunkBlocks = 32;

inline std::uint64_t loadBigEndian(const std::uint8_t *bytes) {
	std::uint64_t value;
	std::memcpy(&value, bytes, sizeof(value));
	return __builtin_bswap64(value);
}

inline void storeBigEndian(std::uint8_t *bytes, std::uint64_t value) {
	value = __builtin_bswap64(value);
	std::memcpy(bytes, &value, sizeof(value));
}

/// Doubling in GF(2^128), the block read as a big-endian number.
inline void timesTwo(Block &block) {
	const std::uint64_t high = loadBigEndian(block.data());
	const std::uint64_t low = loadBigEndian(block.data() + 8);
	// The bit shifted out of the top is folded back as 0x87 in the low byte, the reduction by
	// x^128 + x^7 + x^2 + x + 1.
	const std::uint64_t carry = high >> 63;
	storeBigEndian(block.data(), (high << 1) | (low >> 63));
	storeBigEndian(block.data() + 8, (low << 1) ^ (carry * 0x87));
}

inline void timesThree(Block &block) {
	Block doubled = block;
	timesTwo(doubled);
	// Three times a block is the block XOR its double, since addition in the field is XOR.
	for (std::size_t i = 0; i < kBlockSize; ++i) {
		block[i] ^= doubled[i];
	}
}

/// out = a XOR b over one block; any of them may be the same memory.
inline void xorBlock(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b) {
	// All loads happen before any store, which is what lets out alias a or b.
	std::uint64_t a0, a1, b0, b1;
	std::memcpy(&a0, a, 8);
	std::memcpy(&a1, a + 8, 8);
	std::memcpy(&b0, b, 8);
	std::memcpy(&b1, b + 8, 8);
	a0 ^= b0;
	a1 ^= b1;
	std::memcpy(out, &a0, 8);
	std::memcpy(out + 8, &a1, 8);
}

/// The block of a final part of r bytes: its bit count in bytes 12-15, big-endian.
inline Block lengthBlock(std::uint32_t r) {
	Block block{};
	// For example, a final part of 5 bytes gives 40 bits, so byte 15 is 0x28 and every other byte
	// is 0.
	const std::uint32_t bits = r * 8;
	block[12] = static_cast< std::uint8_t >(bits >> 24);
	block[13] = static_cast< std::uint8_t >(bits >> 16);
	block[14] = static_cast< std::uint8_t >(bits >> 8);
	block[15] = static_cast< std::uint8_t >(bits);
	return block;
}

inline bool firstFifteenZero(const std::uint8_t *block) {
	static const std::uint8_t zero[kBlockSize - 1] = {};
	// r is at most 16, so a length block is zero in bytes 0-14; this test spots a block shaped
	// like one.
	return std::memcmp(block, zero, kBlockSize - 1) == 0;
}

inline void incrementFrom(Block &nonce, std::size_t first) {
	// Byte 0 is least significant: the carry moves to higher indices and stops at the first byte
	// that does not wrap to 0.
	for (std::size_t i = first; i < kBlockSize; ++i) {
		if (++nonce[i] != 0) {
			break;
		}
	}
}

inline void decrementFrom(Block &nonce, std::size_t first) {
	for (std::size_t i = first; i < kBlockSize; ++i) {
		// The borrow moves on only while the byte was 0 before the decrement and so wraps to 255.
		if (nonce[i]-- != 0) {
			break;
		}
	}
}

void fillRandom(Block &block) {
	if (RAND_bytes(block.data(), static_cast< int >(block.size())) != 1) {
		qFatal("CryptographicRandom::fillBuffer(): internal error in OpenSSL's RAND_bytes or entropy pool not yet "
		       "filled.");
	}
}

bool toBlock(const std::string &bytes, Block &block) {
	// A wrong length leaves the block as it was and reports false.
	if (bytes.size() != block.size()) {
		return false;
	}
	std::memcpy(block.data(), bytes.data(), block.size());
	return true;
}

std::string fromBlock(const Block &block) {
	return std::string(reinterpret_cast< const char * >(block.data()), block.size());
}

} // namespace

CryptStateOCB2::CryptStateOCB2() = default;

CryptStateOCB2::~CryptStateOCB2() = default;

void CryptStateOCB2::applyKey() {
	m_encryptPath.setKey(m_rawKey.data());
	m_decryptPathEncryption.setKey(m_rawKey.data());
	m_decryptPathDecryption.setKey(m_rawKey.data());
}

bool CryptStateOCB2::isValid() const {
	return valid;
}

void CryptStateOCB2::generateKey() {
	fillRandom(m_rawKey);
	fillRandom(m_encryptNonce);
	fillRandom(m_decryptNonce);
	applyKey();
	// valid turns true only after the contexts hold the new key.
	valid = true;
}

bool CryptStateOCB2::setKey(const std::string &rawKey, const std::string &encryptNonce,
                            const std::string &decryptNonce) {
	// Every size is checked first, so no block changes unless all three fit.
	if (rawKey.size() != BlockSize || encryptNonce.size() != BlockSize || decryptNonce.size() != BlockSize) {
		return false;
	}
	toBlock(rawKey, m_rawKey);
	toBlock(encryptNonce, m_encryptNonce);
	toBlock(decryptNonce, m_decryptNonce);
	applyKey();
	valid = true;
	return true;
}

bool CryptStateOCB2::setRawKey(const std::string &rawKey) {
	// Unlike setKey, this leaves valid as it was.
	if (!toBlock(rawKey, m_rawKey)) {
		return false;
	}
	applyKey();
	return true;
}

bool CryptStateOCB2::setEncryptNonce(const std::string &nonce) {
	return toBlock(nonce, m_encryptNonce);
}

bool CryptStateOCB2::setDecryptNonce(const std::string &nonce) {
	// The replay history is not cleared, so its entries from the earlier nonce remain.
	return toBlock(nonce, m_decryptNonce);
}

std::string CryptStateOCB2::rawKey() const {
	return fromBlock(m_rawKey);
}

std::string CryptStateOCB2::encryptNonce() const {
	return fromBlock(m_encryptNonce);
}

std::string CryptStateOCB2::decryptNonce() const {
	return fromBlock(m_decryptNonce);
}

bool CryptStateOCB2::encrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t plainLength) {
	// The nonce advances before use, so the header byte is the value this datagram was encrypted
	// under.
	incrementFrom(m_encryptNonce, 0);

	Block tag;
	ocbEncrypt(source, destination + HeaderSize, plainLength, m_encryptNonce, tag);

	destination[0] = m_encryptNonce[0];
	std::memcpy(destination + 1, tag.data(), kTagBytes);
	return true;
}

bool CryptStateOCB2::decrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t encryptedLength) {
	// Too short to hold the nonce byte and tag; nothing changes.
	if (encryptedLength < HeaderSize) {
		return false;
	}

	// Every refusal below restores this copy, so a refused datagram never moves the nonce.
	const Block savedNonce = m_decryptNonce;
	const std::uint8_t ivByte = source[0];
	const std::uint8_t newest = m_decryptNonce[0];
	int lateStep = 0;
	int lostStep = 0;
	bool restore = false;

	if (static_cast< std::uint8_t >(newest + 1) == ivByte) {
		// The next datagram in order.
		m_decryptNonce[0] = ivByte;
		// A header byte below the newest here means byte 0 wrapped from 255 to 0, so the higher
		// bytes advance by one.
		if (ivByte < newest) {
			incrementFrom(m_decryptNonce, 1);
		}
	} else {
		// The signed step from newest to header byte, folded into -128..128; newest 250 and header
		// 3 give -247, folded to 9.
		int distance = int(ivByte) - int(newest);
		if (distance > 128) {
			distance -= 256;
		} else if (distance < -128) {
			distance += 256;
		}

		// Newest 10 and header 5 give -5: the datagram is decrypted under the older nonce, which
		// is afterwards replaced by the saved newest one.
		if (ivByte < newest && distance > -kLateWindow && distance < 0) {
			m_decryptNonce[0] = ivByte;
			lateStep = 1;
			lostStep = -1;
			restore = true;
		} else if (ivByte > newest && distance > -kLateWindow && distance < 0) {
			// Late, from before byte 0 last wrapped.
			m_decryptNonce[0] = ivByte;
			// Newest 3 and header 250 give -9; byte 0 has wrapped since then, so the higher bytes
			// step back one.
			decrementFrom(m_decryptNonce, 1);
			lateStep = 1;
			lostStep = -1;
			restore = true;
		} else if (ivByte > newest && distance > 0) {
			m_decryptNonce[0] = ivByte;
			// Newest 10 and header 14 give distance 4, so 3 datagrams count as lost.
			lostStep = distance - 1;
		} else if (ivByte < newest && distance > 0) {
			// Ahead, after byte 0 wrapped.
			m_decryptNonce[0] = ivByte;
			// Newest 250 and header 3 give distance 9: the higher bytes advance and 8 datagrams
			// count as lost.
			incrementFrom(m_decryptNonce, 1);
			lostStep = distance - 1;
		} else {
			// A repeat of the newest byte and lateness of 30 steps or more are refused.
			return false;
		}

		// The history maps each byte-0 value to byte 1 of the nonce last accepted with it, so a
		// match marks a replay; the in-order path skips this check.
		if (m_decryptHistory[m_decryptNonce[0]] == m_decryptNonce[1]) {
			m_decryptNonce = savedNonce;
			return false;
		}
	}

	Block tag;
	const bool accepted =
	    ocbDecrypt(source + HeaderSize, destination, encryptedLength - HeaderSize, m_decryptNonce, tag);
	// Either failure restores the nonce before any counter or history entry changes.
	if (!accepted || std::memcmp(tag.data(), source + 1, kTagBytes) != 0) {
		m_decryptNonce = savedNonce;
		return false;
	}

	m_decryptHistory[m_decryptNonce[0]] = m_decryptNonce[1];
	if (restore) {
		// A late datagram must not move the nonce backwards, so the newest nonce returns once its
		// history entry is written.
		m_decryptNonce = savedNonce;
	}

	++good;
	late += static_cast< std::uint32_t >(lateStep);
	// lostStep -1 marks a late arrival, which takes one back from lost; at 0 or 1 lost stays as it
	// is.
	if (lostStep > 0) {
		lost += static_cast< std::uint32_t >(lostStep);
	} else if (lostStep == -1 && static_cast< std::int32_t >(lost) > 1) {
		--lost;
	}
	lastGoodTime = now();
	return true;
}

bool CryptStateOCB2::ocbEncrypt(const std::uint8_t *plain, std::uint8_t *encrypted, std::uint32_t length,
                                const Block &nonce, Block &tag) {
	Block delta;
	// The first offset is the nonce encrypted under the key.
	m_encryptPath.process(delta.data(), nonce.data(), 1);
	Block checksum{};

	// The offsets of the full blocks are known in advance, so the blocks of a chunk and, with the
	// last chunk, the pad go through AES in one call.
	const std::uint32_t fullBlocks = length > kBlockSize ? (length - 1) / kBlockSize : 0;
	// The final part holds 1-16 bytes for any nonzero length: 32 bytes give 1 full block and 16
	// remaining, 33 give 2 and 1, 0 gives 0 and 0.
	const std::uint32_t remaining = length - fullBlocks * static_cast< std::uint32_t >(kBlockSize);
	// One block larger than a chunk, so the last chunk can carry the pad input beside its blocks.
	std::uint8_t scratch[(kChunkBlocks + 1) * kBlockSize];
	Block offsets[kChunkBlocks];
	Block pad;

	std::uint32_t done = 0;
	for (;;) {
		// With 40 full blocks the loop runs a chunk of 32, then 8 plus the pad; with none it runs
		// once for the pad alone.
		const std::uint32_t count = std::min< std::uint32_t >(fullBlocks - done, kChunkBlocks);
		const bool lastChunk = done + count == fullBlocks;
		for (std::uint32_t i = 0; i < count; ++i) {
			const std::uint8_t *block = plain + (done + i) * kBlockSize;
			std::uint8_t *t = scratch + i * kBlockSize;
			timesTwo(delta);
			offsets[i] = delta;
			xorBlock(t, delta.data(), block);
			xorBlock(checksum.data(), checksum.data(), block);
			// The block before the final part is altered when it looks like a length block, which
			// closes the known forgery of plain OCB2; the receiver gets the altered block.
			if (lastChunk && i + 1 == count && firstFifteenZero(block)) {
				t[0] ^= 1;
				checksum[0] ^= 1;
			}
		}
		std::uint32_t blocks = count;
		if (lastChunk) {
			// The pad takes one more doubling of the offset than the last full block, applied to
			// the length block of the final part.
			timesTwo(delta);
			const Block finalLength = lengthBlock(remaining);
			xorBlock(scratch + count * kBlockSize, finalLength.data(), delta.data());
			++blocks;
		}
		m_encryptPath.process(scratch, scratch, blocks);
		for (std::uint32_t i = 0; i < count; ++i) {
			xorBlock(encrypted + (done + i) * kBlockSize, scratch + i * kBlockSize, offsets[i].data());
		}
		done += count;
		if (lastChunk) {
			std::memcpy(pad.data(), scratch + count * kBlockSize, kBlockSize);
			break;
		}
	}

	// t starts as the pad, so after the final bytes are copied in its tail keeps pad bytes;
	// ocbDecrypt rebuilds this same block for the checksum.
	Block t = pad;
	if (remaining > 0) {
		std::memcpy(t.data(), plain + done * kBlockSize, remaining);
	}
	xorBlock(checksum.data(), checksum.data(), t.data());
	for (std::uint32_t i = 0; i < remaining; ++i) {
		encrypted[done * kBlockSize + i] = t[i] ^ pad[i];
	}

	// The tag is AES of the checksum XOR three times the final offset.
	timesThree(delta);
	xorBlock(t.data(), delta.data(), checksum.data());
	m_encryptPath.process(tag.data(), t.data(), 1);
	return true;
}

bool CryptStateOCB2::ocbDecrypt(const std::uint8_t *encrypted, std::uint8_t *plain, std::uint32_t length,
                                const Block &nonce, Block &tag) {
	Block delta;
	// Offsets, pad and tag use the encrypt-direction context, as in ocbEncrypt; only full blocks
	// go through AES decryption.
	m_decryptPathEncryption.process(delta.data(), nonce.data(), 1);
	Block checksum{};

	const std::uint32_t fullBlocks = length > kBlockSize ? (length - 1) / kBlockSize : 0;
	const std::uint32_t remaining = length - fullBlocks * static_cast< std::uint32_t >(kBlockSize);
	std::uint8_t scratch[kChunkBlocks * kBlockSize];
	Block offsets[kChunkBlocks];

	std::uint32_t done = 0;
	while (done < fullBlocks) {
		const std::uint32_t count = std::min< std::uint32_t >(fullBlocks - done, kChunkBlocks);
		for (std::uint32_t i = 0; i < count; ++i) {
			timesTwo(delta);
			offsets[i] = delta;
			xorBlock(scratch + i * kBlockSize, delta.data(), encrypted + (done + i) * kBlockSize);
		}
		m_decryptPathDecryption.process(scratch, scratch, count);
		for (std::uint32_t i = 0; i < count; ++i) {
			std::uint8_t *block = plain + (done + i) * kBlockSize;
			xorBlock(block, scratch + i * kBlockSize, offsets[i].data());
			// The checksum covers the recovered plaintext, including a block the sender altered.
			xorBlock(checksum.data(), checksum.data(), block);
		}
		done += count;
	}

	timesTwo(delta);
	Block pad = lengthBlock(remaining);
	xorBlock(pad.data(), pad.data(), delta.data());
	m_decryptPathEncryption.process(pad.data(), pad.data(), 1);

	Block t{};
	if (remaining > 0) {
		std::memcpy(t.data(), encrypted + done * kBlockSize, remaining);
	}
	// XOR with the pad recovers the final bytes and leaves pad bytes in the zero tail, the block
	// the sender summed.
	xorBlock(t.data(), t.data(), pad.data());
	xorBlock(checksum.data(), checksum.data(), t.data());
	if (remaining > 0) {
		std::memcpy(plain + done * kBlockSize, t.data(), remaining);
	}

	// A final block that reproduces the offset is the signature of the known forgery.
	const bool forged = std::memcmp(t.data(), delta.data(), kBlockSize - 1) == 0;

	timesThree(delta);
	xorBlock(t.data(), delta.data(), checksum.data());
	m_decryptPathEncryption.process(tag.data(), t.data(), 1);
	return !forged;
}
