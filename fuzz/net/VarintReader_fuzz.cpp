// Reads integers and floats from arbitrary bytes until the stream reports a failure.

#include "net/VarintStream.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	// An exact copy, so that the sanitizer sees any read past the end.
	const std::vector< std::uint8_t > input(data, data + size);
	const std::uint32_t length = static_cast< std::uint32_t >(input.size());
	for (int pattern = 0; pattern < 2; ++pattern) {
		VarintStreamReader reader(input.data(), length);
		int step = 0;
		while (reader.ok() && reader.left() > 0) {
			if (pattern == 1 && step++ % 3 == 2) {
				volatile float value = reader.readFloat();
				(void)value;
			} else {
				volatile std::uint64_t value = reader.readInteger();
				(void)value;
			}
			if (reader.position() > length) {
				__builtin_trap();
			}
		}
	}

	// What the writer makes of the values must read back the same.
	VarintStreamReader reader(input.data(), length);
	while (reader.left() > 0) {
		const std::uint64_t value = reader.readInteger();
		if (!reader.ok()) {
			break;
		}
		std::uint8_t buffer[16];
		VarintStreamWriter writer(buffer, sizeof(buffer));
		writer.writeInteger(value);
		VarintStreamReader again(buffer, writer.offset());
		if (!writer.ok() || again.readInteger() != value || !again.ok()) {
			__builtin_trap();
		}
	}
	return 0;
}
