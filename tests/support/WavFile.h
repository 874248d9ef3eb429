/*
 * Fills a zeroed 44-byte RIFF header field by field in little-endian order, then writes the header
 * and the body to one file. Both sizes come from body.size(), so a 1000-byte body gives a RIFF
 * size of 1036 and a data size of 1000.
 */
#ifndef DRENOT_TESTS_SUPPORT_WAVFILE_H_
#define DRENOT_TESTS_SUPPORT_WAVFILE_H_

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>

/// Writes a canonical 44-byte-header WAV file: format 1 (PCM) or 3 (IEEE float), interleaved
/// samples in body. False when the file cannot be written whole.
inline bool writeWavFile(const QString &path, std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bitsPerSample, const QByteArray &body) {
	unsigned char header[44] = {};
	// Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz the byte rate written below
	// is 176400.
	const std::uint16_t blockAlign = static_cast< std::uint16_t >(channels * bitsPerSample / 8);
	std::memcpy(header, "RIFF", 4);
	qToLittleEndian< std::uint32_t >(static_cast< std::uint32_t >(36 + body.size()), header + 4);
	std::memcpy(header + 8, "WAVEfmt ", 8);
	qToLittleEndian< std::uint32_t >(16, header + 16);
	qToLittleEndian< std::uint16_t >(format, header + 20);
	qToLittleEndian< std::uint16_t >(channels, header + 22);
	qToLittleEndian< std::uint32_t >(rate, header + 24);
	qToLittleEndian< std::uint32_t >(rate * blockAlign, header + 28);
	qToLittleEndian< std::uint16_t >(blockAlign, header + 32);
	qToLittleEndian< std::uint16_t >(bitsPerSample, header + 34);
	std::memcpy(header + 36, "data", 4);
	qToLittleEndian< std::uint32_t >(static_cast< std::uint32_t >(body.size()), header + 40);
	QFile file(path);
	// A failed open skips both writes, and a short write of either part returns false.
	return file.open(QIODevice::WriteOnly) &&
	       file.write(reinterpret_cast< const char * >(header), sizeof(header)) == sizeof(header) &&
	       file.write(body) == body.size();
}

#endif
