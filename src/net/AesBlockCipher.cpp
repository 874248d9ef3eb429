/*
 * Wraps one OpenSSL EVP context set to AES-128 in ECB mode with padding off. Each call to process
 * therefore maps whole 16-byte blocks to whole blocks and carries no data between calls. setKey
 * re-initialises the same context and keeps the direction chosen at construction.
 */
#include "net/AesBlockCipher.h"

#include <QtCore/QtGlobal>

#include <openssl/evp.h>

#include <limits>

AesBlockCipher::AesBlockCipher(Direction direction) : m_context(EVP_CIPHER_CTX_new()), m_direction(direction) {
	// A failed allocation ends the process through qFatal rather than leaving an object without a
	// context.
	if (!m_context) {
		qFatal("AesBlockCipher: unable to allocate a cipher context");
	}
	const std::uint8_t zeroKey[KeySize] = {};
	setKey(zeroKey);
}

AesBlockCipher::~AesBlockCipher() {
	EVP_CIPHER_CTX_free(m_context);
}

void AesBlockCipher::setKey(const std::uint8_t *key) {
	const int encrypting = m_direction == Direction::Encrypt ? 1 : 0;
	if (EVP_CipherInit_ex(m_context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypting) != 1) {
		qFatal("AesBlockCipher: unable to initialise AES-128");
	}
	EVP_CIPHER_CTX_set_padding(m_context, 0);
}

void AesBlockCipher::process(std::uint8_t *out, const std::uint8_t *in, std::size_t blocks) {
	// Callers hand over at most a few kilobytes at a time; split anyway so the int length of the
	// EVP interface cannot overflow.
	constexpr std::size_t maxBlocksPerCall = std::numeric_limits< int >::max() / BlockSize;
	while (blocks > 0) {
		const std::size_t now = blocks < maxBlocksPerCall ? blocks : maxBlocksPerCall;
		int produced = 0;
		EVP_CipherUpdate(m_context, out, &produced, in, static_cast< int >(now * BlockSize));
		out += now * BlockSize;
		in += now * BlockSize;
		blocks -= now;
	}
}
