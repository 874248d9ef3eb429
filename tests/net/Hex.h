/*
 * Converts between byte vectors and spaced upper-case hex text, and builds test payloads, so
 * byte-level tests can state their expected wire data as readable hex.
 */
#ifndef DRENOT_TESTS_NET_HEX_H_
#define DRENOT_TESTS_NET_HEX_H_

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace testhex {

/// Bytes from hexadecimal text; spaces are ignored ("80 81 2C").
inline std::vector< std::uint8_t > bytes(const std::string &text) {
	std::vector< std::uint8_t > result;
	// Holds the first digit of a pair, or -1 when none is pending; an odd trailing digit is never
	// emitted.
	int high = -1;
	for (char c : text) {
		if (std::isspace(static_cast< unsigned char >(c))) {
			continue;
		}
		const int digit = std::isdigit(static_cast< unsigned char >(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
		if (high < 0) {
			high = digit;
		} else {
			// "80 81 2C" yields 0x80, 0x81 and 0x2C.
			result.push_back(static_cast< std::uint8_t >(high * 16 + digit));
			high = -1;
		}
	}
	return result;
}

/// Upper-case hexadecimal text with a space between bytes.
inline std::string text(const std::uint8_t *data, std::size_t size) {
	static const char digits[] = "0123456789ABCDEF";
	std::string result;
	for (std::size_t i = 0; i < size; ++i) {
		if (i > 0) {
			result += ' ';
		}
		// High nibble first, then low, so 0x2C gives "2C".
		result += digits[data[i] >> 4];
		result += digits[data[i] & 0xF];
	}
	return result;
}

inline std::string text(const std::vector< std::uint8_t > &data) {
	return text(data.data(), data.size());
}

/// n bytes counting up from 0: a recognisable payload.
inline std::vector< std::uint8_t > counting(std::size_t n) {
	std::vector< std::uint8_t > result(n);
	for (std::size_t i = 0; i < n; ++i) {
		// Values wrap after 255, so element 256 is 0 again.
		result[i] = static_cast< std::uint8_t >(i);
	}
	return result;
}

inline std::vector< std::uint8_t > concat(std::initializer_list< std::vector< std::uint8_t > > parts) {
	std::vector< std::uint8_t > result;
	for (const auto &part : parts) {
		result.insert(result.end(), part.begin(), part.end());
	}
	return result;
}

} // namespace testhex

#endif // DRENOT_TESTS_NET_HEX_H_
