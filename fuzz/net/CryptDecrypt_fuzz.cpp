// Decrypts arbitrary datagrams with a fixed key: the first 16 bytes of the input set the decrypt
// nonce, the rest is cut into datagrams by a length byte each. Datagrams that the cipher accepts
// must decrypt to exactly their length.

#include "net/CryptStateOCB2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static const std::string key = "0123456789abcdef";
	if (size < 16) {
		return 0;
	}
	CryptStateOCB2 state;
	state.setKey(key, std::string(16, '\0'), std::string(reinterpret_cast< const char * >(data), 16));
	std::size_t position = 16;
	while (position < size) {
		// Length byte 0xFF means "the rest of the input", so long datagrams are reached too.
		const std::size_t wanted = data[position++];
		const std::size_t length = wanted == 0xFF ? size - position : std::min(wanted, size - position);
		// Exact-size copies so that any read or write outside them is caught.
		const std::vector< std::uint8_t > datagram(data + position, data + position + length);
		std::vector< std::uint8_t > plain(length >= 4 ? length - 4 : 0);
		const std::uint32_t good = state.good;
		const bool accepted =
		    state.decrypt(datagram.data(), plain.data(), static_cast< std::uint32_t >(datagram.size()));
		if (accepted != (state.good == good + 1) || (accepted && datagram.size() < 4)) {
			__builtin_trap();
		}
		position += length;
	}

	// A datagram the sender encrypts is accepted and decrypts to what was sent.
	CryptStateOCB2 sender;
	sender.setKey(key, state.decryptNonce(), std::string(16, '\0'));
	const std::size_t length = std::min< std::size_t >(size - 16, 1020);
	std::vector< std::uint8_t > packet(length + 4);
	sender.encrypt(data + 16, packet.data(), static_cast< std::uint32_t >(length));
	std::vector< std::uint8_t > plain(length);
	// The receiver gets the block before the final part altered when its bytes 0-14 are zero.
	std::vector< std::uint8_t > expected(data + 16, data + 16 + length);
	if (length > 16) {
		const std::size_t flipped = ((length - 1) / 16 - 1) * 16;
		static const std::uint8_t zero[15] = {};
		if (std::memcmp(expected.data() + flipped, zero, 15) == 0) {
			expected[flipped] ^= 1;
		}
	}
	if (state.decrypt(packet.data(), plain.data(), static_cast< std::uint32_t >(packet.size()))) {
		if (plain != expected) {
			__builtin_trap();
		}
	} else {
		// The only refusal of a genuine datagram: its final block reproduces the offset, which the
		// guard against forgeries rejects. (The fuzzer learns the offset from the comparison.)
		CryptStateOCB2::Block nonce;
		const std::string used = sender.encryptNonce();
		std::memcpy(nonce.data(), used.data(), nonce.size());
		CryptStateOCB2::Block tag;
		if (sender.ocbDecrypt(packet.data() + CryptStateOCB2::HeaderSize, plain.data(),
		                      static_cast< std::uint32_t >(length), nonce, tag)) {
			__builtin_trap();
		}
	}
	return 0;
}
