// Feeds one datagram to a legacy-mode and a protobuf-mode decoder, the way the connection thread
// does: copied into the decoder's receive buffer, at most its size.

#include "net/UdpPacketCodec.h"

#include <QtCore/QtGlobal>

#include <cstring>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void touch(const Palvor::Protocol::UdpPacketDecoder &decoder) {
	if (decoder.decodedType() != Palvor::Protocol::UDPMessageType::Audio) {
		return;
	}
	// Reading every payload byte lets the sanitizer catch a span that leaves its buffer.
	const Palvor::Protocol::ByteSpan payload = decoder.decodedAudio().payload;
	volatile std::uint8_t sum = 0;
	for (std::uint8_t byte : payload) {
		sum = static_cast< std::uint8_t >(sum + byte);
	}
	(void)sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	static const bool installed = (qInstallMessageHandler(quiet), true);
	(void)installed;

	using namespace Palvor::Protocol;
	static UdpPacketDecoder legacy;
	static UdpPacketDecoder protobuf;
	legacy.setPeerVersion(0);
	protobuf.setPeerVersion(ProtobufIntroductionVersion);

	const std::size_t length =
	    size < UdpPacketDecoder::receiveBufferSize() ? size : UdpPacketDecoder::receiveBufferSize();
	for (UdpPacketDecoder *decoder : {&legacy, &protobuf}) {
		if (length > 0) {
			std::memcpy(decoder->receiveBuffer(), data, length);
		}
		if (decoder->decode(ByteSpan(decoder->receiveBuffer(), length))) {
			touch(*decoder);
		}
	}
	// The exact input too, so that a read one past its end is caught.
	if (legacy.setPeerVersion(0), legacy.decode(ByteSpan(data, size))) {
		touch(legacy);
	}
	return 0;
}
