// The output mixer against its reference: 50 people talking at once.
//
// One iteration is one 10 ms block: every speaker's next Opus packet is handed to the mixer and
// the mixer produces the stereo block (jitter buffers, decoding, volumes, summing, clamping). The
// reference decodes the same 50 packets with 50 plain Opus decoders and adds them into one block,
// the least any mixer of received voice has to do. The output is the ratio of the two times.

#include "audio/AudioOutput.h"
#include "model/ClientUser.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <QtCore/QByteArray>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSpeakers = 50;
constexpr int kFrame = 480;
constexpr int kPackets = 100;

class BenchMixer : public AudioOutput {
public:
	BenchMixer() {
		const unsigned int masks[] = {0x1, 0x2};
		mixerFrequency = 48000;
		channelCount = 2;
		initializeMixer(masks, 2);
	}
	~BenchMixer() override { requestStop(); }
	void run() override {}
	bool mixBlock(float *out) { return mix(out, kFrame); }
};

class Speaker : public ClientUser {
public:
	~Speaker() override = default;
};

/// 10 ms packets of a voice-like sound: a few harmonics with a slow vibrato.
std::vector< QByteArray > voicePackets() {
	int error = 0;
	OpusEncoder *encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
	opus_encoder_ctl(encoder, OPUS_SET_BITRATE(40000));
	std::vector< QByteArray > packets;
	std::vector< float > pcm(kFrame);
	std::vector< unsigned char > out(1500);
	long long t = 0;
	for (int p = 0; p < kPackets; ++p) {
		for (int i = 0; i < kFrame; ++i, ++t) {
			const double s = static_cast< double >(t) / 48000.0;
			const double f = 180.0 * (1.0 + 0.05 * std::sin(2.0 * M_PI * 3.0 * s));
			pcm[static_cast< std::size_t >(i)] =
			    static_cast< float >(0.2 * std::sin(2.0 * M_PI * f * s) + 0.1 * std::sin(4.0 * M_PI * f * s) +
			                         0.05 * std::sin(6.0 * M_PI * f * s));
		}
		const int bytes = opus_encode_float(encoder, pcm.data(), kFrame, out.data(), static_cast< int >(out.size()));
		packets.emplace_back(reinterpret_cast< const char * >(out.data()), bytes);
	}
	opus_encoder_destroy(encoder);
	return packets;
}

Palvor::Protocol::AudioPacketData packetOf(const QByteArray &bytes, std::uint64_t frame) {
	Palvor::Protocol::AudioPacketData packet;
	packet.frameNumber = frame;
	packet.payload = Palvor::Protocol::ByteSpan(reinterpret_cast< const std::uint8_t * >(bytes.constData()),
	                                            static_cast< std::size_t >(bytes.size()));
	return packet;
}

/// Nanoseconds per block of 50 raw stereo decodes of the same packets plus a plain sum; nothing
/// when a decoder cannot be made or a packet does not decode to a whole block (the figure would
/// time a failure).
std::optional< double > referenceNanoseconds(const std::vector< QByteArray > &packets, std::int64_t blocks) {
	std::vector< OpusDecoder * > decoders;
	for (int i = 0; i < kSpeakers; ++i) {
		int error = 0;
		OpusDecoder *decoder = opus_decoder_create(48000, 2, &error);
		if (!decoder) {
			for (OpusDecoder *made : decoders) {
				opus_decoder_destroy(made);
			}
			return std::nullopt;
		}
		decoders.push_back(decoder);
	}
	bool decodedAll = true;
	std::vector< float > decoded(kFrame * 2);
	std::vector< float > sum(kFrame * 2);
	const auto start = Clock::now();
	for (std::int64_t b = 0; b < blocks; ++b) {
		const QByteArray &packet = packets[static_cast< std::size_t >(b % kPackets)];
		std::fill(sum.begin(), sum.end(), 0.0f);
		for (OpusDecoder *decoder : decoders) {
			const int samples =
			    opus_decode_float(decoder, reinterpret_cast< const unsigned char * >(packet.constData()), packet.size(),
			                      decoded.data(), kFrame, 0);
			decodedAll = decodedAll && samples == kFrame;
			for (std::size_t i = 0; i < sum.size(); ++i) {
				sum[i] += decoded[i];
			}
		}
		benchmark::DoNotOptimize(sum.data());
	}
	const auto elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();
	for (OpusDecoder *decoder : decoders) {
		opus_decoder_destroy(decoder);
	}
	if (!decodedAll) {
		return std::nullopt;
	}
	return elapsed / static_cast< double >(blocks);
}

void BM_MixFiftySpeakers(benchmark::State &state) {
	const std::vector< QByteArray > packets = voicePackets();
	std::vector< std::unique_ptr< Speaker > > speakers;
	for (int i = 0; i < kSpeakers; ++i) {
		speakers.push_back(std::make_unique< Speaker >());
	}
	auto mixer = std::make_unique< BenchMixer >();
	std::vector< float > out(kFrame * 2);
	std::uint64_t frame = 0;
	// Let every stream start and its jitter buffer settle before measuring.
	auto step = [&]() {
		const QByteArray &packet = packets[frame % kPackets];
		for (const auto &speaker : speakers) {
			mixer->addSpeechPacket(speaker.get(), packetOf(packet, frame));
		}
		++frame;
		return mixer->mixBlock(out.data());
	};
	for (int i = 0; i < 50; ++i) {
		step();
	}
	if (mixer->bufferCount() != kSpeakers) {
		state.SkipWithError("not every speaker has a stream");
		return;
	}

	const auto start = Clock::now();
	for (auto _ : state) {
		if (!step()) {
			state.SkipWithError("a block was silent");
			return;
		}
		benchmark::DoNotOptimize(out.data());
	}
	const auto elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();
	const double mixing = elapsed / static_cast< double >(state.iterations());
	const std::optional< double > reference = referenceNanoseconds(packets, state.iterations());
	if (!reference) {
		state.SkipWithError("the reference decoders failed on the packets");
		return;
	}
	state.counters["ratio_vs_raw_decode_and_sum"] = mixing / *reference;
	mixer.reset();
}

BENCHMARK(BM_MixFiftySpeakers);

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter("Mixing 50 speakers for one 10 ms block (packet intake, jitter buffers, decoding,\n"
	                       "volumes, summing), as a ratio of 50 raw Opus decodes of the same packets plus a\n"
	                       "plain sum (aim: under 1.3):\n",
	                       {{"ratio_vs_raw_decode_and_sum", "vs raw decode and sum"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
