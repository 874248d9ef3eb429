#ifndef DRENOT_NET_CRYPTSTATEOCB2_H_
#define DRENOT_NET_CRYPTSTATEOCB2_H_

#include "net/AesBlockCipher.h"
#include "net/CryptState.h"

#include <array>
#include <cstdint>
#include <string>

/// OCB2 over AES-128 with a 4-byte datagram header: byte 0 of the encrypt nonce, then the first
/// three bytes of the tag. The receiver rebuilds the full nonce from that byte, filters replays
/// with a 256-entry history and counts good, late and lost datagrams.
///
/// The AES contexts are created once and reused for every block, so no datagram allocates.
/// Encryption and decryption use separate contexts, as they run on different threads.
class CryptStateOCB2 : public CryptState {
public:
	static constexpr std::size_t BlockSize = 16;
	static constexpr std::size_t HeaderSize = 4;
	using Block = std::array< std::uint8_t, BlockSize >;

	CryptStateOCB2();
	~CryptStateOCB2() override;

	bool isValid() const override;
	void generateKey() override;
	bool setKey(const std::string &rawKey, const std::string &encryptNonce, const std::string &decryptNonce) override;
	bool setRawKey(const std::string &rawKey) override;
	bool setEncryptNonce(const std::string &nonce) override;
	bool setDecryptNonce(const std::string &nonce) override;
	std::string rawKey() const override;
	std::string encryptNonce() const override;
	std::string decryptNonce() const override;
	bool decrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t encryptedLength) override;
	bool encrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t plainLength) override;

	/// The OCB2 mode itself, with a full 16-byte tag. Decryption fails only through the guard
	/// against a forged final block; the caller compares the tag.
	bool ocbEncrypt(const std::uint8_t *plain, std::uint8_t *encrypted, std::uint32_t length, const Block &nonce,
	                Block &tag);
	bool ocbDecrypt(const std::uint8_t *encrypted, std::uint8_t *plain, std::uint32_t length, const Block &nonce,
	                Block &tag);

private:
	void applyKey();

	Block m_rawKey{};
	Block m_encryptNonce{};
	Block m_decryptNonce{};
	std::array< std::uint8_t, 256 > m_decryptHistory{};

	AesBlockCipher m_encryptPath{AesBlockCipher::Direction::Encrypt};
	AesBlockCipher m_decryptPathEncryption{AesBlockCipher::Direction::Encrypt};
	AesBlockCipher m_decryptPathDecryption{AesBlockCipher::Direction::Decrypt};
};

#endif // DRENOT_NET_CRYPTSTATEOCB2_H_
