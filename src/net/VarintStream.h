#ifndef DRENOT_NET_VARINTSTREAM_H_
#define DRENOT_NET_VARINTSTREAM_H_

#include <cstddef>
#include <cstdint>

/// Writes the prefix-coded integers and little-endian floats of the legacy UDP format into a
/// caller's byte area. Never writes past the capacity: bytes that do not fit are counted in
/// overshoot() and clear ok().
class VarintStreamWriter {
public:
	VarintStreamWriter(std::uint8_t *data, std::uint32_t capacity) : m_data(data), m_capacity(capacity) {}

	/// Appends the varint of a 64-bit value; negative values (as signed) use the complement forms.
	void writeInteger(std::uint64_t value);
	/// Appends the float's IEEE bits, lowest byte first.
	void writeFloat(float value);
	/// Appends one raw byte under the same room rule.
	void writeByte(std::uint8_t byte);

	std::uint32_t offset() const { return m_offset; }
	std::uint32_t overshoot() const { return m_overshoot; }
	bool ok() const { return m_ok; }

private:
	std::uint8_t *m_data;
	std::uint32_t m_capacity;
	std::uint32_t m_offset = 0;
	std::uint32_t m_overshoot = 0;
	bool m_ok = true;
};

/// Reads what VarintStreamWriter writes. Never reads past the end: a read that runs out of bytes
/// clears ok() and yields the bits read so far.
class VarintStreamReader {
public:
	VarintStreamReader(const std::uint8_t *data, std::uint32_t size) : m_data(data), m_size(size) {}

	std::uint64_t readInteger();
	/// Fewer than 4 bytes left clears ok(); the value is then not to be used.
	float readFloat();
	/// The next raw byte, or 0 with ok() cleared when none is left.
	std::uint8_t readByte();
	/// Skips count bytes; returns where they start, or nullptr (ok() cleared) when fewer are left.
	const std::uint8_t *skip(std::uint32_t count);

	const std::uint8_t *current() const { return m_data + m_position; }
	std::uint32_t position() const { return m_position; }
	std::uint32_t left() const { return m_size - m_position; }
	bool ok() const { return m_ok; }

private:
	const std::uint8_t *m_data;
	std::uint32_t m_size;
	std::uint32_t m_position = 0;
	bool m_ok = true;
};

#endif // DRENOT_NET_VARINTSTREAM_H_
