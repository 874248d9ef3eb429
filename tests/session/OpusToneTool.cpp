// Prints Opus packets of a sine tone, one hex line per packet, for scripted voice in the tests.
// Usage: drenot_opus_tone FREQUENCY_HZ LEVEL PACKET_MS COUNT

#include <opus/opus.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
	if (argc != 5) {
		std::fprintf(stderr, "usage: %s FREQUENCY_HZ LEVEL PACKET_MS COUNT\n", argv[0]);
		return 2;
	}
	const double frequency = std::atof(argv[1]);
	const double level = std::atof(argv[2]);
	const int frame = 48 * std::atoi(argv[3]);
	const int count = std::atoi(argv[4]);
	int error = 0;
	OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
	if (!encoder || frame <= 0) {
		return 1;
	}
	opus_encoder_ctl(encoder, OPUS_SET_BITRATE(40000));
	std::vector< float > pcm(static_cast< std::size_t >(frame));
	std::vector< unsigned char > out(4000);
	long long t = 0;
	for (int p = 0; p < count; ++p) {
		for (int i = 0; i < frame; ++i, ++t) {
			pcm[static_cast< std::size_t >(i)] =
			    static_cast< float >(level * std::sin(2.0 * M_PI * frequency * static_cast< double >(t) / 48000.0));
		}
		const int bytes = opus_encode_float(encoder, pcm.data(), frame, out.data(), static_cast< int >(out.size()));
		if (bytes < 0) {
			return 1;
		}
		for (int i = 0; i < bytes; ++i) {
			std::printf("%02x", out[static_cast< std::size_t >(i)]);
		}
		std::printf("\n");
	}
	opus_encoder_destroy(encoder);
	return 0;
}
