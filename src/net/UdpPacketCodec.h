#ifndef DRENOT_NET_UDPPACKETCODEC_H_
#define DRENOT_NET_UDPPACKETCODEC_H_

#include "net/ProtocolTypes.h"
#include "proto/PalvorUDP.pb.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Palvor {
namespace Protocol {

/// The protocol version of the peer, in the 64-bit version form; it chooses the packet format.
/// Written by the GUI thread while the codec's own thread may read it.
class PeerVersionHolder {
public:
	std::uint64_t peerVersion() const { return m_peerVersion.load(std::memory_order_relaxed); }
	void setPeerVersion(std::uint64_t version) { m_peerVersion.store(version, std::memory_order_relaxed); }

protected:
	bool usesProtobuf() const { return peerVersion() >= ProtobufIntroductionVersion; }

private:
	std::atomic< std::uint64_t > m_peerVersion{0};
};

/// Builds outgoing voice packets in its own buffer.
class VoicePacketEncoder : public PeerVersionHolder {
public:
	VoicePacketEncoder();

	/// The complete packet, valid until the next call; empty when encoding failed.
	ByteSpan encodeAudioPacket(const AudioPacketData &data);

	/// Steps of encodeAudioPacket.
	bool encodeLegacyFixedPart(const AudioPacketData &data);
	void appendPositionalData(const AudioPacketData &data);
	ByteSpan updateAudioPacketTarget(const AudioPacketData &data);

private:
	void encodeProtobufFixedPart(const AudioPacketData &data);

	std::vector< std::uint8_t > m_buffer;
	PalvorUDP::Audio m_audioMessage;
	std::size_t m_fixedLength = 0;
	std::size_t m_fullLength = 0;
};

/// Builds outgoing pings in its own buffer.
class PingPacketEncoder : public PeerVersionHolder {
public:
	PingPacketEncoder();

	/// The complete packet, valid until the next call; empty when encoding failed.
	ByteSpan encodePingPacket(const PingPacketData &data);

private:
	std::vector< std::uint8_t > m_buffer;
	PalvorUDP::Ping m_pingMessage;
};

/// Decodes incoming voice packets and pings of either format. A decoded payload points into
/// the decoded bytes or into the decoder's own message and stays valid until the next decode.
class UdpPacketDecoder : public PeerVersionHolder {
public:
	UdpPacketDecoder();

	/// The buffer that datagrams are decrypted or read into.
	std::uint8_t *receiveBuffer() { return m_receiveBuffer.data(); }
	static constexpr std::size_t receiveBufferSize() { return MaxUdpPacketSize; }

	bool decode(ByteSpan packet);

	UDPMessageType decodedType() const { return m_decodedType; }
	const AudioPacketData &decodedAudio() const { return m_audio; }
	const PingPacketData &decodedPing() const { return m_ping; }

	/// Protobuf ping message (without the type byte).
	bool decodePing(ByteSpan message);
	/// Legacy ping content: a timestamp varint, or the 24-byte extended reply.
	bool decodeLegacyPing(ByteSpan bytes);

private:
	bool decodeAudio(ByteSpan message);
	bool decodeLegacyAudio(ByteSpan packet, AudioCodec codec);
	void resetAudio();
	void resetPing();

	std::array< std::uint8_t, MaxUdpPacketSize > m_receiveBuffer{};
	PalvorUDP::Audio m_audioMessage;
	PalvorUDP::Ping m_pingMessage;
	UDPMessageType m_decodedType = UDPMessageType::Audio;
	AudioPacketData m_audio;
	PingPacketData m_ping;
};

} // namespace Protocol
} // namespace Palvor

#endif // DRENOT_NET_UDPPACKETCODEC_H_
