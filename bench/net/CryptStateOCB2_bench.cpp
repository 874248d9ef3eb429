// The voice cipher against its references, raw AES-128-ECB through the same EVP interface.
//
// For each voice-sized packet, one iteration encrypts the packet and decrypts it again; every
// decryption must succeed, or the run fails (a failing path would measure nothing). The references
// run as many AES blocks as that round trip needs (per direction: the nonce, the full blocks, the
// pad and the tag) through an EVP context of the same kind:
// - "per-block AES": each block one EVP update, as the mode defines its block operations;
// - "bulk AES", the floor: each direction's blocks in a single EVP update, which no chained mode
//   reaches, since the nonce, the pad and the tag depend on each other.
// The output is ratios only: the cipher's time per round trip divided by each reference's.

#include "net/CryptStateOCB2.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::size_t blocksPerDirection(std::size_t length) {
	const std::size_t fullBlocks = length > 16 ? (length - 1) / 16 : 0;
	return fullBlocks + 3;
}

/// Nanoseconds per round of raw AES-128-ECB over the given number of blocks per direction, in
/// updates of blocksPerCall blocks.
double rawAesNanoseconds(std::size_t blocks, std::size_t blocksPerCall, std::int64_t rounds) {
	const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	EVP_CIPHER_CTX *encryption = EVP_CIPHER_CTX_new();
	EVP_CIPHER_CTX *decryption = EVP_CIPHER_CTX_new();
	EVP_EncryptInit_ex(encryption, EVP_aes_128_ecb(), nullptr, key, nullptr);
	EVP_DecryptInit_ex(decryption, EVP_aes_128_ecb(), nullptr, key, nullptr);
	EVP_CIPHER_CTX_set_padding(encryption, 0);
	EVP_CIPHER_CTX_set_padding(decryption, 0);
	std::vector< std::uint8_t > data(blocks * 16, 0x5A);
	int produced = 0;
	const int length = static_cast< int >(blocksPerCall * 16);

	const auto start = Clock::now();
	for (std::int64_t i = 0; i < rounds; ++i) {
		for (std::size_t offset = 0; offset < data.size(); offset += blocksPerCall * 16) {
			EVP_EncryptUpdate(encryption, data.data() + offset, &produced, data.data() + offset, length);
		}
		for (std::size_t offset = 0; offset < data.size(); offset += blocksPerCall * 16) {
			EVP_DecryptUpdate(decryption, data.data() + offset, &produced, data.data() + offset, length);
		}
		benchmark::DoNotOptimize(data.data());
	}
	const auto elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();

	EVP_CIPHER_CTX_free(encryption);
	EVP_CIPHER_CTX_free(decryption);
	return elapsed / static_cast< double >(rounds);
}

void BM_VoiceCipherRoundTrip(benchmark::State &state) {
	const std::size_t length = static_cast< std::size_t >(state.range(0));
	CryptStateOCB2 sender;
	CryptStateOCB2 receiver;
	sender.generateKey();
	receiver.setKey(sender.rawKey(), sender.decryptNonce(), sender.encryptNonce());
	std::vector< std::uint8_t > plain(length, 0x33);
	std::vector< std::uint8_t > packet(length + 4);
	std::vector< std::uint8_t > decrypted(length);

	const auto start = Clock::now();
	for (auto _ : state) {
		sender.encrypt(plain.data(), packet.data(), static_cast< std::uint32_t >(length));
		if (!receiver.decrypt(packet.data(), decrypted.data(), static_cast< std::uint32_t >(length + 4))) {
			state.SkipWithError("a round trip failed to decrypt");
			return;
		}
		benchmark::DoNotOptimize(decrypted.data());
	}
	const auto elapsed = std::chrono::duration< double, std::nano >(Clock::now() - start).count();
	const double cipher = elapsed / static_cast< double >(state.iterations());
	const std::size_t blocks = blocksPerDirection(length);
	const double perBlock = rawAesNanoseconds(blocks, 1, state.iterations());
	const double bulk = rawAesNanoseconds(blocks, blocks, state.iterations());

	state.counters["ratio_vs_per_block_aes"] = cipher / perBlock;
	state.counters["ratio_vs_bulk_aes"] = cipher / bulk;
}

BENCHMARK(BM_VoiceCipherRoundTrip)->Arg(40)->Arg(80)->Arg(120)->Arg(400);

} // namespace

int main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	RatioReporter reporter(
	    "Voice cipher round trip (encrypt, then decrypt) per packet size, as a ratio of the\n"
	    "time raw AES-128 takes for the same blocks:\n"
	    "  vs per-block AES   each block one EVP update, as the mode runs its blocks\n"
	    "  vs bulk AES        each direction's blocks in one EVP update: the floor,\n"
	    "                     which no chained mode reaches\n",
	    {{"ratio_vs_per_block_aes", "vs per-block AES"}, {"ratio_vs_bulk_aes", "vs bulk AES (the floor)"}});
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.failed() ? 1 : 0;
}
