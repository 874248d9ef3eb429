#ifndef DRENOT_NET_AESBLOCKCIPHER_H_
#define DRENOT_NET_AESBLOCKCIPHER_H_

#include <cstddef>
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

/// AES-128 block operations (ECB, no padding) through one OpenSSL EVP context that lives as long
/// as the object, so that running blocks never allocates.
class AesBlockCipher {
public:
	enum class Direction { Encrypt, Decrypt };

	static constexpr std::size_t BlockSize = 16;
	static constexpr std::size_t KeySize = 16;

	/// Starts with the all-zero key.
	explicit AesBlockCipher(Direction direction);
	~AesBlockCipher();

	AesBlockCipher(const AesBlockCipher &) = delete;
	AesBlockCipher &operator=(const AesBlockCipher &) = delete;

	void setKey(const std::uint8_t *key);
	/// Encrypts or decrypts whole blocks; in and out may be the same memory.
	void process(std::uint8_t *out, const std::uint8_t *in, std::size_t blocks);

private:
	EVP_CIPHER_CTX *m_context;
	Direction m_direction;
};

#endif // DRENOT_NET_AESBLOCKCIPHER_H_
