// Prints Opus packets of a sine tone, one hex line per packet, for scripted voice in the tests.
// Usage: drenot_opus_tone FREQUENCY_HZ LEVEL PACKET_MS COUNT

#include "support/OpusTone.h"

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
	const std::vector< std::vector< unsigned char > > packets = encodeOpusTone(frequency, level, frame, count);
	if (count > 0 && packets.empty()) {
		return 1;
	}
	for (const std::vector< unsigned char > &packet : packets) {
		for (unsigned char byte : packet) {
			std::printf("%02x", byte);
		}
		std::printf("\n");
	}
	return 0;
}
