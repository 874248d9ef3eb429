// Feeds a control stream to the frame reader in pieces and checks that the frames come out the
// same as when the whole stream arrives at once. The first input byte chooses the piece size.

#include "net/FrameReader.h"

#include "net/ByteQueueDevice.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Frames = std::vector< std::pair< std::uint8_t, QByteArray > >;

bool readAll(const QByteArray &stream, int pieceSize, Frames &frames) {
	ByteQueueDevice device;
	FrameReader reader;
	const FrameReader::Deliver deliver = [&frames](std::uint8_t type, const QByteArray &payload) {
		if (payload.size() > static_cast< int >(FrameReader::MaxPayloadLength)) {
			std::abort();
		}
		frames.emplace_back(type, payload);
	};
	for (int offset = 0; offset < stream.size(); offset += pieceSize) {
		device.append(stream.mid(offset, pieceSize));
		if (reader.read(device, deliver) == FrameReader::Result::FrameTooLarge) {
			return false;
		}
	}
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	if (size < 1) {
		return 0;
	}
	const int pieceSize = data[0] % 23 + 1;
	const QByteArray stream(reinterpret_cast< const char * >(data + 1), static_cast< int >(size - 1));

	Frames whole;
	Frames pieces;
	const bool wholeOk = readAll(stream, stream.size() > 0 ? stream.size() : 1, whole);
	const bool piecesOk = readAll(stream, pieceSize, pieces);
	if (wholeOk != piecesOk || whole != pieces) {
		std::abort();
	}
	return 0;
}
