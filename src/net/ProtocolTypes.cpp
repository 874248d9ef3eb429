#include "net/ProtocolTypes.h"

#include <QtCore/QtGlobal>

#include <google/protobuf/message_lite.h>

#include <cstring>

namespace Palvor {
namespace Protocol {

std::pair< bool, std::size_t > serializeIntoBuffer(const google::protobuf::MessageLite &message,
                                                   std::vector< std::uint8_t > &buffer, std::size_t offset,
                                                   std::size_t limit) {
	const std::size_t size = message.ByteSizeLong();
	if (offset + size > limit) {
		qWarning("Protobuf package size (%zu) would exceed UDP packet size limit (%zu)", size, limit);
		return {false, 0};
	}

	// Serialise into a scratch area first so that a failure leaves the buffer as it was. Packets
	// stay within the UDP limit, which the stack area covers without an allocation.
	std::array< std::uint8_t, MaxUdpPacketSize > stackArea;
	std::vector< std::uint8_t > heapArea;
	std::uint8_t *scratch = stackArea.data();
	if (size > stackArea.size()) {
		heapArea.resize(size);
		scratch = heapArea.data();
	}
	if (!message.SerializeToArray(scratch, static_cast< int >(size))) {
		qWarning("Failed to serialize protobuf message");
		return {false, 0};
	}

	buffer.resize(offset + size);
	if (size > 0) {
		std::memcpy(buffer.data() + offset, scratch, size);
	}
	return {true, size};
}

} // namespace Protocol
} // namespace Palvor
