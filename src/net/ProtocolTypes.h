#ifndef DRENOT_NET_PROTOCOLTYPES_H_
#define DRENOT_NET_PROTOCOLTYPES_H_

#include "net/VolumeAdjustment.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace google {
namespace protobuf {
class MessageLite;
}
} // namespace google

namespace Palvor {
namespace Protocol {

/// Largest packet the UDP codec builds or accepts.
constexpr std::size_t MaxUdpPacketSize = 1024;
/// Peers from 1.5.0 on speak the protobuf UDP format.
constexpr std::uint64_t ProtobufIntroductionVersion = 0x0001000500000000ULL;

/// Type number of a control message: its position in the control schema.
enum class TCPMessageType : std::uint16_t {
	Version = 0,
	UDPTunnel = 1,
	Authenticate = 2,
	Ping = 3,
	Reject = 4,
	ServerSync = 5,
	ChannelRemove = 6,
	ChannelState = 7,
	UserRemove = 8,
	UserState = 9,
	BanList = 10,
	TextMessage = 11,
	PermissionDenied = 12,
	ACL = 13,
	QueryUsers = 14,
	CryptSetup = 15,
	ContextActionModify = 16,
	ContextAction = 17,
	UserList = 18,
	VoiceTarget = 19,
	PermissionQuery = 20,
	CodecVersion = 21,
	UserStats = 22,
	RequestBlob = 23,
	ServerConfig = 24,
	SuggestConfig = 25,
	PluginDataTransmission = 26,
};

/// First byte of a protobuf-format UDP packet.
enum class UDPMessageType : std::uint8_t { Audio = 0, Ping = 1 };

enum class AudioCodec : std::uint8_t { Opus = 0, CELT_Alpha = 1, CELT_Beta = 2, Speex = 3 };

/// A view of bytes owned elsewhere.
struct ByteSpan {
	const std::uint8_t *data = nullptr;
	std::size_t size = 0;

	ByteSpan() = default;
	ByteSpan(const std::uint8_t *bytes, std::size_t length) : data(bytes), size(length) {}

	bool empty() const { return size == 0; }
	const std::uint8_t *begin() const { return data; }
	const std::uint8_t *end() const { return data + size; }
};

/// A position or direction whose three coordinates are all finite numbers.
inline bool allFinite(const std::array< float, 3 > &values) {
	return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
}

/// One voice packet.
struct AudioPacketData {
	/// Voice target (0-31) when sending; the context the server set when receiving.
	std::uint32_t target = 0;
	AudioCodec codec = AudioCodec::Opus;
	std::uint32_t senderSession = 0;
	std::uint64_t frameNumber = 0;
	ByteSpan payload;
	bool terminator = false;
	bool hasPosition = false;
	std::array< float, 3 > position{{0.0f, 0.0f, 0.0f}};
	VolumeAdjustment volumeAdjustment;
};

/// One UDP ping.
struct PingPacketData {
	std::uint64_t timestamp = 0;
	bool requestExtendedInformation = false;
	bool containsExtendedInformation = false;
	std::uint64_t serverVersion = 0;
	std::uint32_t userCount = 0;
	std::uint32_t maxUserCount = 0;
	std::uint32_t maxBandwidthPerUser = 0;
};

/// Serialises message into buffer at offset, resizing the buffer to offset + its size (bytes
/// before offset are kept). Refuses, leaving the buffer untouched, when the result would not
/// fit within limit bytes. Returns (ok, bytes written).
std::pair< bool, std::size_t > serializeIntoBuffer(const google::protobuf::MessageLite &message,
                                                   std::vector< std::uint8_t > &buffer, std::size_t offset,
                                                   std::size_t limit);

} // namespace Protocol
} // namespace Palvor

#endif // DRENOT_NET_PROTOCOLTYPES_H_
