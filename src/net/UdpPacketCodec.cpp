/*
 * Encodes outgoing voice packets and pings, and decodes incoming ones, in two wire formats chosen
 * per object by the peer version in PeerVersionHolder. In the legacy format the first byte packs a
 * 3-bit type over a 5-bit target, followed by VarintStream fields. In the other format the first
 * byte is a UDPMessageType followed by a protobuf message. Voice encoding runs in steps that share
 * m_buffer, m_fixedLength and m_fullLength: fixed part, optional position, then target. The
 * decoder keeps the last decoded packet, and its payload spans point into the input bytes or into
 * its parsed message.
 */
#include "net/UdpPacketCodec.h"

#include "net/VarintStream.h"

#include <QtCore/QtGlobal>

#include <cmath>
#include <cstring>

namespace Palvor {
namespace Protocol {

namespace {
constexpr std::uint8_t kLegacyPingType = 1;
constexpr std::uint32_t kLegacyTerminatorBit = 0x2000;
constexpr std::uint32_t kLegacyLengthMask = 0x1FFF;
// Three little-endian floats of four bytes each, as writeFloat writes them.
constexpr std::size_t kLegacyPositionSize = 3 * sizeof(float);
constexpr std::size_t kExtendedPingReplySize = 24;
constexpr std::size_t kExtendedPingRequestSize = 12;
// The longest varint form is 0xF4 plus eight bytes, so nine bytes always hold a timestamp.
constexpr std::size_t kMaxPlainPingVarint = 9;
// The target must fit the five low bits of the legacy header byte.
constexpr std::uint32_t kMaxTarget = 31;

// Legacy 3-bit type number of a codec; Opus gives 4. decode() maps these same numbers back to
// codecs.
std::uint8_t legacyTypeOf(AudioCodec codec) {
	switch (codec) {
	case AudioCodec::CELT_Alpha:
		return 0;
	case AudioCodec::Speex:
		return 2;
	case AudioCodec::CELT_Beta:
		return 3;
	case AudioCodec::Opus:
		break;
	}
	return 4;
}

std::uint32_t readBigEndian32(const std::uint8_t *bytes) {
	return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
	       std::uint32_t(bytes[3]);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// VoicePacketEncoder

VoicePacketEncoder::VoicePacketEncoder() : m_buffer(MaxUdpPacketSize) {}

// The protobuf path checks m_fixedLength because encodeProtobufFixedPart reports failure only by
// zeroing it.
ByteSpan VoicePacketEncoder::encodeAudioPacket(const AudioPacketData &data) {
	if (usesProtobuf()) {
		encodeProtobufFixedPart(data);
		if (m_fixedLength == 0) {
			return {};
		}
		appendPositionalData(data);
	} else {
		if (!encodeLegacyFixedPart(data)) {
			return {};
		}
		appendPositionalData(data);
	}
	return updateAudioPacketTarget(data);
}

bool VoicePacketEncoder::encodeLegacyFixedPart(const AudioPacketData &data) {
	m_buffer.resize(MaxUdpPacketSize);
	// Only the type goes in the top three bits here; updateAudioPacketTarget fills in the low five
	// bits, the target. Example: Speex gives 2 << 5 = 0x40.
	m_buffer[0] = static_cast< std::uint8_t >(legacyTypeOf(data.codec) << 5);

	VarintStreamWriter writer(m_buffer.data() + 1, static_cast< std::uint32_t >(MaxUdpPacketSize - 1));
	// The legacy format carries the frame number as a signed 32-bit value.
	writer.writeInteger(static_cast< std::uint64_t >(
	    static_cast< std::int64_t >(static_cast< std::int32_t >(static_cast< std::uint32_t >(data.frameNumber)))));
	if (data.codec == AudioCodec::Opus) {
		// Opus header: payload length with 0x2000 set on the last frame. Example: 100 bytes with
		// the terminator give 0x2064, written as the two bytes 0xA0 0x64.
		std::uint32_t header = static_cast< std::uint32_t >(data.payload.size);
		if (data.terminator) {
			header |= kLegacyTerminatorBit;
		}
		writer.writeInteger(
		    static_cast< std::uint64_t >(static_cast< std::int64_t >(static_cast< std::int32_t >(header))));
	}

	bool fits = writer.ok();
	if (fits) {
		// The payload follows the type byte and the varints; room is what the maximum packet size
		// leaves after them.
		const std::size_t start = 1 + writer.offset();
		const std::size_t room = MaxUdpPacketSize - start;
		if (data.payload.size <= room) {
			if (data.payload.size > 0) {
				std::memcpy(m_buffer.data() + start, data.payload.data, data.payload.size);
			}
			m_fixedLength = m_fullLength = start + data.payload.size;
		} else {
			// On overflow the unused tail is zeroed and both lengths drop to 0, so the later steps
			// produce nothing.
			std::memset(m_buffer.data() + start, 0, room);
			fits = false;
		}
	}
	if (!fits) {
		qWarning("PalvorProtocol: Encoding legacy packet (fixed part) overflowed buffer size");
		m_fixedLength = m_fullLength = 0;
		return false;
	}
	return true;
}

void VoicePacketEncoder::encodeProtobufFixedPart(const AudioPacketData &data) {
	// Cleared because the same message object is reused for the position and target parts.
	m_audioMessage.Clear();
	m_audioMessage.set_frame_number(data.frameNumber);
	m_audioMessage.set_opus_data(data.payload.data, data.payload.size);
	m_audioMessage.set_is_terminator(data.terminator);

	// Serialized from offset 1 to leave room for the type byte. The pair gives success and the
	// byte count, and the type byte is set only after serialization succeeds.
	const auto result = serializeIntoBuffer(m_audioMessage, m_buffer, 1, MaxUdpPacketSize);
	if (!result.first) {
		qWarning("PalvorProtocol: Failed to encode fixed part of audio packet");
		m_fixedLength = m_fullLength = 0;
		return;
	}
	m_buffer[0] = static_cast< std::uint8_t >(UDPMessageType::Audio);
	m_fixedLength = m_fullLength = 1 + result.second;
}

void VoicePacketEncoder::appendPositionalData(const AudioPacketData &data) {
	if (!data.hasPosition) {
		return;
	}
	if (usesProtobuf()) {
		// The position is a second message serialized right after the fixed part. Protobuf parses
		// concatenated messages as one merged message, so the receiver sees a single Audio.
		m_audioMessage.Clear();
		for (float coordinate : data.position) {
			m_audioMessage.add_positional_data(coordinate);
		}
		const auto result = serializeIntoBuffer(m_audioMessage, m_buffer, m_fixedLength, MaxUdpPacketSize);
		// A position that does not fit is left out, and the packet goes without it.
		m_fullLength = result.first ? m_fixedLength + result.second : m_fixedLength;
		return;
	}

	// Resized to full size before the writer gets its raw pointer, so the writer's capacity
	// matches real storage.
	m_buffer.resize(MaxUdpPacketSize);
	VarintStreamWriter writer(m_buffer.data() + m_fixedLength,
	                          static_cast< std::uint32_t >(MaxUdpPacketSize - m_fixedLength));
	for (float coordinate : data.position) {
		writer.writeFloat(coordinate);
	}
	if (writer.ok()) {
		// Three floats at four bytes each add 12 bytes.
		m_fullLength = m_fixedLength + kLegacyPositionSize;
	} else {
		qWarning("PalvorProtocol: Adding positional data to legacy packet overflowed buffer size");
		m_fullLength = m_fixedLength;
	}
}

ByteSpan VoicePacketEncoder::updateAudioPacketTarget(const AudioPacketData &data) {
	const std::size_t end = data.hasPosition ? m_fullLength : m_fixedLength;
	if (end == 0) {
		return {};
	}
	// Neither length is changed here, so this step can run again with another target on the same
	// encoded frame. A protobuf target part is written over the previous one at end.
	if (!usesProtobuf()) {
		if (data.target > kMaxTarget) {
			return {};
		}
		// Keeps the type in the top three bits and puts the target in the low five. Example: 0x40
		// with target 3 gives 0x43.
		m_buffer[0] = static_cast< std::uint8_t >((m_buffer[0] & 0xE0) | data.target);
		return ByteSpan(m_buffer.data(), end);
	}

	m_audioMessage.Clear();
	m_audioMessage.set_target(data.target);
	const auto result = serializeIntoBuffer(m_audioMessage, m_buffer, end, MaxUdpPacketSize);
	if (!result.first) {
		qWarning("PalvorProtocol: Failed to encode Client audio message");
		return {};
	}
	return ByteSpan(m_buffer.data(), end + result.second);
}

// ---------------------------------------------------------------------------------------------
// PingPacketEncoder

PingPacketEncoder::PingPacketEncoder() {
	m_buffer.reserve(32);
}

ByteSpan PingPacketEncoder::encodePingPacket(const PingPacketData &data) {
	if (usesProtobuf()) {
		// A request takes precedence: when both flags are set, only the request flag is sent.
		m_pingMessage.Clear();
		m_pingMessage.set_timestamp(data.timestamp);
		if (data.requestExtendedInformation) {
			m_pingMessage.set_request_extended_information(true);
		} else if (data.containsExtendedInformation) {
			m_pingMessage.set_server_version_v2(data.serverVersion);
			m_pingMessage.set_user_count(data.userCount);
			m_pingMessage.set_max_user_count(data.maxUserCount);
			m_pingMessage.set_max_bandwidth_per_user(data.maxBandwidthPerUser);
		}
		const auto result = serializeIntoBuffer(m_pingMessage, m_buffer, 1, MaxUdpPacketSize);
		if (!result.first) {
			qWarning("Failed to encode ping message");
			return {};
		}
		m_buffer[0] = static_cast< std::uint8_t >(UDPMessageType::Ping);
		return ByteSpan(m_buffer.data(), 1 + result.second);
	}

	// Legacy extended form: 12 bytes, the first four zero and the timestamp little-endian in bytes
	// 4 to 11.
	if (data.requestExtendedInformation || data.containsExtendedInformation) {
		m_buffer.assign(kExtendedPingRequestSize, 0);
		for (int i = 0; i < 8; ++i) {
			m_buffer[4 + i] = static_cast< std::uint8_t >(data.timestamp >> (8 * i));
		}
		return ByteSpan(m_buffer.data(), m_buffer.size());
	}

	// Plain legacy ping: type 1 in the top three bits (0x20), then the timestamp varint. Example:
	// 300 is written as 0x81 0x2C, so the buffer is cut to the three bytes 0x20 0x81 0x2C.
	m_buffer.resize(1 + kMaxPlainPingVarint);
	m_buffer[0] = static_cast< std::uint8_t >(kLegacyPingType << 5);
	VarintStreamWriter writer(m_buffer.data() + 1, kMaxPlainPingVarint);
	writer.writeInteger(data.timestamp);
	m_buffer.resize(1 + writer.offset());
	return ByteSpan(m_buffer.data(), m_buffer.size());
}

// ---------------------------------------------------------------------------------------------
// UdpPacketDecoder

UdpPacketDecoder::UdpPacketDecoder() = default;

void UdpPacketDecoder::resetAudio() {
	m_decodedType = UDPMessageType::Audio;
	m_audio = AudioPacketData();
}

void UdpPacketDecoder::resetPing() {
	m_decodedType = UDPMessageType::Ping;
	m_ping = PingPacketData();
}

bool UdpPacketDecoder::decode(ByteSpan packet) {
	// Every accepted packet has a type byte and at least one byte of content.
	if (packet.size < 2) {
		return false;
	}
	const ByteSpan rest(packet.data + 1, packet.size - 1);
	if (usesProtobuf()) {
		switch (packet.data[0]) {
		case static_cast< std::uint8_t >(UDPMessageType::Audio):
			return decodeAudio(rest);
		case static_cast< std::uint8_t >(UDPMessageType::Ping):
			return decodePing(rest);
		default:
			return false;
		}
	}

	// Checked before the legacy type bits, so a first byte of 0x01 is never read as legacy audio.
	if (packet.data[0] == 0x01) {
		// Only a peer that speaks the protobuf format sends this byte first; answer in kind from
		// now on.
		setPeerVersion(ProtobufIntroductionVersion);
		return decodePing(rest);
	}
	// The extended reply is recognized by size alone and decoded from the whole packet, byte 0
	// included, before the type bits are looked at.
	if (packet.size == kExtendedPingReplySize) {
		return decodeLegacyPing(packet);
	}
	// The top three bits select the kind, matching legacyTypeOf; types 5 to 7 are refused.
	switch (packet.data[0] >> 5) {
	case 0:
		return decodeLegacyAudio(packet, AudioCodec::CELT_Alpha);
	case 1:
		return decodeLegacyPing(rest);
	case 2:
		return decodeLegacyAudio(packet, AudioCodec::Speex);
	case 3:
		return decodeLegacyAudio(packet, AudioCodec::CELT_Beta);
	case 4:
		return decodeLegacyAudio(packet, AudioCodec::Opus);
	default:
		return false;
	}
}

bool UdpPacketDecoder::decodeLegacyAudio(ByteSpan packet, AudioCodec codec) {
	// Reset first, so a failed decode leaves no data from an earlier packet.
	resetAudio();
	// A type byte plus at least a one-byte session and a one-byte frame number.
	if (packet.size < 3) {
		return false;
	}
	m_audio.target = packet.data[0] & 0x1F;
	m_audio.codec = codec;

	// After the type byte come the sender session and the frame number as varints.
	VarintStreamReader reader(packet.data + 1, static_cast< std::uint32_t >(packet.size - 1));
	m_audio.senderSession = static_cast< std::uint32_t >(reader.readInteger());
	m_audio.frameNumber = reader.readInteger();
	if (!reader.ok()) {
		return false;
	}

	if (codec == AudioCodec::Opus) {
		const std::uint64_t header = reader.readInteger();
		if (!reader.ok()) {
			return false;
		}
		// Bit 0x2000 flags the last frame, and the low 13 bits give the payload length, at most
		// 8191 bytes.
		m_audio.terminator = (header & kLegacyTerminatorBit) != 0;
		const std::uint32_t size = static_cast< std::uint32_t >(header & kLegacyLengthMask);
		const std::uint8_t *data = reader.skip(size);
		if (!data) {
			return false;
		}
		m_audio.payload = ByteSpan(data, size);
	} else {
		// Other codecs send a chain of frames. Each frame sits behind a header byte whose low
		// seven bits give its length and whose top bit says another frame follows; a zero length
		// marks the end of speech. The payload spans the headers too. Example: 0x85, five bytes,
		// 0x03, three bytes give a 10-byte payload.
		const std::uint8_t *framesStart = reader.current();
		std::uint8_t header = 0;
		do {
			header = reader.readByte();
			const std::uint32_t size = header & 0x7F;
			if (!reader.ok()) {
				return false;
			}
			if (size == 0) {
				m_audio.terminator = true;
			}
			if (!reader.skip(size)) {
				return false;
			}
		} while (header & 0x80);
		m_audio.payload = ByteSpan(framesStart, static_cast< std::size_t >(reader.current() - framesStart));
	}

	// What follows the frames must be exactly a 12-byte position or nothing; any other remainder
	// rejects the packet.
	if (reader.left() == kLegacyPositionSize) {
		m_audio.hasPosition = true;
		for (float &coordinate : m_audio.position) {
			coordinate = reader.readFloat();
		}
		// Non-finite coordinates would poison the positional mixer.
		return reader.ok() && allFinite(m_audio.position);
	}
	return reader.ok() && reader.left() == 0;
}

bool UdpPacketDecoder::decodeAudio(ByteSpan message) {
	resetAudio();
	if (!m_audioMessage.ParseFromArray(message.data, static_cast< int >(message.size))) {
		return false;
	}
	// Only a context header gives a target; any other header case leaves target 0.
	m_audio.target = m_audioMessage.Header_case() == PalvorUDP::Audio::kContext ? m_audioMessage.context() : 0;
	m_audio.codec = AudioCodec::Opus;
	m_audio.senderSession = m_audioMessage.sender_session();
	m_audio.frameNumber = m_audioMessage.frame_number();

	const std::string &opusData = m_audioMessage.opus_data();
	// A packet without audio data is refused.
	if (opusData.empty()) {
		return false;
	}
	// The span points into m_audioMessage's string, so it stays valid only until that message is
	// parsed again.
	m_audio.payload = ByteSpan(reinterpret_cast< const std::uint8_t * >(opusData.data()), opusData.size());
	m_audio.terminator = m_audioMessage.is_terminator();

	const int coordinates = m_audioMessage.positional_data_size();
	// The position needs exactly three coordinates or none.
	if (coordinates == 3) {
		m_audio.hasPosition = true;
		for (int i = 0; i < 3; ++i) {
			m_audio.position[static_cast< std::size_t >(i)] = m_audioMessage.positional_data(i);
		}
		if (!allFinite(m_audio.position)) {
			return false;
		}
	} else if (coordinates != 0) {
		return false;
	}

	// A non-finite factor rejects the whole packet instead of being mapped to no adjustment.
	const float volume = m_audioMessage.volume_adjustment();
	if (!std::isfinite(volume)) {
		return false;
	}
	// An absent field reads as 0, which means "no adjustment"; so does a negative factor. A factor
	// beyond what the client's own controls can set would only clip.
	m_audio.volumeAdjustment = VolumeAdjustment::fromOutsideFactor(volume);
	return true;
}

bool UdpPacketDecoder::decodeLegacyPing(ByteSpan bytes) {
	resetPing();
	if (bytes.empty()) {
		return false;
	}
	// Content shorter than 10 bytes is taken as a plain timestamp varint, whose longest form is
	// nine bytes.
	if (bytes.size < 10) {
		VarintStreamReader reader(bytes.data, static_cast< std::uint32_t >(bytes.size));
		m_ping.timestamp = reader.readInteger();
		return true;
	}
	if (bytes.size == kExtendedPingReplySize) {
		const std::uint8_t *b = bytes.data;
		m_ping.serverVersion = (std::uint64_t(b[0]) << 56) | (std::uint64_t(b[1]) << 48) | (std::uint64_t(b[2]) << 32) |
		                       (std::uint64_t(b[3]) << 16);
		// The timestamp comes back little-endian in bytes 4 to 11, where encodePingPacket put it
		// in the request.
		std::uint64_t timestamp = 0;
		for (int i = 0; i < 8; ++i) {
			timestamp |= std::uint64_t(b[4 + i]) << (8 * i);
		}
		m_ping.timestamp = timestamp;
		// The user counts and the bandwidth are big-endian 32-bit words at offsets 12, 16 and 20.
		m_ping.userCount = readBigEndian32(b + 12);
		m_ping.maxUserCount = readBigEndian32(b + 16);
		m_ping.maxBandwidthPerUser = readBigEndian32(b + 20);
		m_ping.containsExtendedInformation = true;
		return true;
	}
	// Lengths from 10 to 23, and lengths above 24, fit neither form.
	return false;
}

bool UdpPacketDecoder::decodePing(ByteSpan message) {
	resetPing();
	if (message.empty() || !m_pingMessage.ParseFromArray(message.data, static_cast< int >(message.size))) {
		return false;
	}
	m_ping.timestamp = m_pingMessage.timestamp();
	m_ping.serverVersion = m_pingMessage.server_version_v2();
	// A zero server version is taken as a reply without extended information, so the counts keep
	// their defaults.
	m_ping.containsExtendedInformation = m_ping.serverVersion != 0;
	if (m_ping.containsExtendedInformation) {
		m_ping.userCount = m_pingMessage.user_count();
		m_ping.maxUserCount = m_pingMessage.max_user_count();
		m_ping.maxBandwidthPerUser = m_pingMessage.max_bandwidth_per_user();
	}
	m_ping.requestExtendedInformation = m_pingMessage.request_extended_information();
	return true;
}

} // namespace Protocol
} // namespace Palvor
