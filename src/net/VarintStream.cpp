/*
 * Implements the legacy varint and float coding. The leading one-bits of the first byte pick a
 * length of one to five or nine bytes, big-endian after the prefix, and small negative numbers use
 * complement forms. Writer and reader each track a position and an ok flag, and neither touches
 * memory outside its range.
 */
#include "net/VarintStream.h"

#include <cstring>

namespace {
constexpr std::uint64_t kTwoTo32 = std::uint64_t(1) << 32;
// A complement prefix may follow another; deeper chains are refused.
constexpr int kMaxComplementPrefixes = 8;
} // namespace

void VarintStreamWriter::writeByte(std::uint8_t byte) {
	if (m_offset < m_capacity) {
		m_data[m_offset] = byte;
		++m_offset;
	} else {
		// Bytes past capacity are dropped but counted, so the caller can tell how many more were
		// needed.
		++m_overshoot;
		m_ok = false;
	}
}

void VarintStreamWriter::writeInteger(std::uint64_t value) {
	// A value that is negative as signed, and whose complement fits 32 bits, is written as that
	// complement. Example: -1 has complement 0 and becomes 0xFC; -10 has complement 9 and becomes
	// 0xF8 0x09. Larger negative values fall through to the nine-byte form.
	if (static_cast< std::int64_t >(value) < 0 && ~value < kTwoTo32) {
		const std::uint64_t complement = ~value;
		if (complement <= 3) {
			writeByte(static_cast< std::uint8_t >(0xFC | complement));
			return;
		}
		writeByte(0xF8);
		value = complement;
	}

	if (value < 0x80) {
		writeByte(static_cast< std::uint8_t >(value));
	} else if (value < 0x4000) {
		// Two bytes carry 14 bits: 0x80 plus the high six bits, then the low byte. Example: 300
		// gives 0x81 0x2C.
		writeByte(static_cast< std::uint8_t >(0x80 | (value >> 8)));
		writeByte(static_cast< std::uint8_t >(value));
	} else if (value < 0x200000) {
		writeByte(static_cast< std::uint8_t >(0xC0 | (value >> 16)));
		writeByte(static_cast< std::uint8_t >(value >> 8));
		writeByte(static_cast< std::uint8_t >(value));
	} else if (value < 0x10000000) {
		writeByte(static_cast< std::uint8_t >(0xE0 | (value >> 24)));
		writeByte(static_cast< std::uint8_t >(value >> 16));
		writeByte(static_cast< std::uint8_t >(value >> 8));
		writeByte(static_cast< std::uint8_t >(value));
	} else if (value < kTwoTo32) {
		writeByte(0xF0);
		for (int shift = 24; shift >= 0; shift -= 8) {
			writeByte(static_cast< std::uint8_t >(value >> shift));
		}
	} else {
		writeByte(0xF4);
		for (int shift = 56; shift >= 0; shift -= 8) {
			writeByte(static_cast< std::uint8_t >(value >> shift));
		}
	}
}

void VarintStreamWriter::writeFloat(float value) {
	std::uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	for (int shift = 0; shift < 32; shift += 8) {
		writeByte(static_cast< std::uint8_t >(bits >> shift));
	}
}

std::uint8_t VarintStreamReader::readByte() {
	if (m_position < m_size) {
		return m_data[m_position++];
	}
	m_ok = false;
	return 0;
}

const std::uint8_t *VarintStreamReader::skip(std::uint32_t count) {
	if (count > left()) {
		m_ok = false;
		return nullptr;
	}
	const std::uint8_t *start = m_data + m_position;
	m_position += count;
	return start;
}

std::uint64_t VarintStreamReader::readInteger() {
	bool complement = false;
	int prefixes = 0;
	for (;;) {
		// Checked here so that empty input, or a prefix at the very end, fails instead of taking a
		// 0 byte as a value.
		if (m_position >= m_size) {
			m_ok = false;
			return 0;
		}
		const std::uint64_t first = readByte();
		std::uint64_t value = 0;
		if ((first & 0x80) == 0x00) {
			value = first;
		} else if ((first & 0xC0) == 0x80) {
			value = ((first & 0x3F) << 8);
			value |= readByte();
		} else if ((first & 0xE0) == 0xC0) {
			value = ((first & 0x1F) << 16);
			value |= std::uint64_t(readByte()) << 8;
			value |= readByte();
		} else if ((first & 0xF0) == 0xE0) {
			value = ((first & 0x0F) << 24);
			value |= std::uint64_t(readByte()) << 16;
			value |= std::uint64_t(readByte()) << 8;
			value |= readByte();
		} else if ((first & 0xFC) == 0xF0) {
			for (int shift = 24; shift >= 0; shift -= 8) {
				value |= std::uint64_t(readByte()) << shift;
			}
		} else if ((first & 0xFC) == 0xF4) {
			for (int shift = 56; shift >= 0; shift -= 8) {
				value |= std::uint64_t(readByte()) << shift;
			}
		} else if ((first & 0xFC) == 0xF8) {
			if (++prefixes > kMaxComplementPrefixes) {
				m_ok = false;
				return 0;
			}
			complement = !complement;
			continue;
		} else {
			// First bytes 0xFC to 0xFF stand for -1 to -4, the complement of their two low bits.
			value = ~(first & 0x03);
		}
		return complement ? ~value : value;
	}
}

float VarintStreamReader::readFloat() {
	if (left() < 4) {
		m_ok = false;
		// Moving to the end makes later reads fail too.
		m_position = m_size;
		return 0.0f;
	}
	std::uint32_t bits = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		bits |= std::uint32_t(m_data[m_position++]) << shift;
	}
	float value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}
