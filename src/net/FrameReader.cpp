/*
 * Splits a byte stream into typed frames, keeping a pending frame's type and length in the member
 * fields between calls so a consumed header is never read again. Each pass reads a header when
 * none is pending, then the payload once all of it is buffered, resets the pending length and
 * delivers.
 */
#include "net/FrameReader.h"

#include <QtCore/QIODevice>

FrameReader::Result FrameReader::read(QIODevice &device, const Deliver &deliver) {
	while (true) {
		qint64 available = device.bytesAvailable();
		if (iFrameLength == -1) {
			if (available < HeaderSize) {
				return Result::NeedMoreData;
			}
			unsigned char header[HeaderSize];
			if (device.read(reinterpret_cast< char * >(header), HeaderSize) != HeaderSize) {
				return Result::NeedMoreData;
			}
			available -= HeaderSize;
			uiFrameType = header[1];
			// Bytes 2-5 give the length; for example 00 00 01 00 means 256.
			const std::uint32_t length = (static_cast< std::uint32_t >(header[2]) << 24) |
			                             (static_cast< std::uint32_t >(header[3]) << 16) |
			                             (static_cast< std::uint32_t >(header[4]) << 8) | header[5];
			if (length > MaxPayloadLength) {
				// The header is already consumed and the pending length stays -1.
				return Result::FrameTooLarge;
			}
			iFrameLength = static_cast< std::int32_t >(length);
		}
		if (available < iFrameLength) {
			return Result::NeedMoreData;
		}
		const QByteArray payload = device.read(iFrameLength);
		if (payload.size() != iFrameLength) {
			return Result::NeedMoreData;
		}
		iFrameLength = -1;
		deliver(uiFrameType, payload);
	}
}
