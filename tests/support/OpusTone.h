#ifndef DRENOT_TESTS_SUPPORT_OPUSTONE_H_
#define DRENOT_TESTS_SUPPORT_OPUSTONE_H_

#include <opus/opus.h>

#include <cmath>
#include <vector>

/// Opus packets (48 kHz mono, 40 kbit/s) of a sine tone at level (0 to 1), frameSamples samples
/// each; empty when the encoder cannot be made or a packet fails to encode.
inline std::vector< std::vector< unsigned char > > encodeOpusTone(double frequency, double level, int frameSamples,
                                                                  int count) {
	int error = 0;
	OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
	if (!encoder) {
		return {};
	}
	if (frameSamples <= 0) {
		opus_encoder_destroy(encoder);
		return {};
	}
	opus_encoder_ctl(encoder, OPUS_SET_BITRATE(40000));
	std::vector< std::vector< unsigned char > > packets;
	std::vector< float > pcm(static_cast< std::size_t >(frameSamples));
	std::vector< unsigned char > out(4000);
	long long t = 0;
	for (int p = 0; p < count; ++p) {
		for (int i = 0; i < frameSamples; ++i, ++t) {
			pcm[static_cast< std::size_t >(i)] =
			    static_cast< float >(level * std::sin(2.0 * M_PI * frequency * static_cast< double >(t) / 48000.0));
		}
		const int bytes =
		    opus_encode_float(encoder, pcm.data(), frameSamples, out.data(), static_cast< int >(out.size()));
		if (bytes < 0) {
			packets.clear();
			break;
		}
		packets.emplace_back(out.begin(), out.begin() + bytes);
	}
	opus_encoder_destroy(encoder);
	return packets;
}

#endif
