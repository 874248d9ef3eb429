#ifndef DRENOT_NET_FRAMEREADER_H_
#define DRENOT_NET_FRAMEREADER_H_

#include <QtCore/QByteArray>

#include <cstdint>
#include <functional>

class QIODevice;

/// Cuts a control stream into frames: a 6-byte header (big-endian 16-bit type, of which only the
/// low byte counts, and big-endian 32-bit payload length) followed by the payload. A header whose
/// length exceeds the limit is refused.
class FrameReader {
public:
	static constexpr std::uint32_t MaxPayloadLength = 0x7FFFFF;
	static constexpr int HeaderSize = 6;

	enum class Result { NeedMoreData, FrameTooLarge };

	using Deliver = std::function< void(std::uint8_t type, const QByteArray &payload) >;

	/// Reads every complete frame the device holds and delivers each in order. A header is
	/// consumed as soon as it is complete; its payload is read once all of it has arrived.
	Result read(QIODevice &device, const Deliver &deliver);

	/// Type of the frame whose payload is awaited.
	std::uint8_t uiFrameType = 0;
	/// Payload length of that frame; -1 while a header is awaited.
	std::int32_t iFrameLength = -1;
};

#endif
