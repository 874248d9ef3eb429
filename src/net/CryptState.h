#ifndef DRENOT_NET_CRYPTSTATE_H_
#define DRENOT_NET_CRYPTSTATE_H_

#include <cstdint>
#include <string>

/// A datagram cipher with the delivery statistics both ends report to each other.
///
/// Encryption and decryption share no state, so one thread may encrypt while another decrypts;
/// the setters replace state both paths read and must be serialised with them by the owner.
class CryptState {
public:
	CryptState();
	virtual ~CryptState() = default;

	CryptState(const CryptState &) = delete;
	CryptState &operator=(const CryptState &) = delete;

	/// This side's reception counters. resync is raised by the owner when the peer resynchronises
	/// the decrypt nonce, never by the cipher.
	std::uint32_t good = 0;
	std::uint32_t late = 0;
	std::uint32_t lost = 0;
	std::uint32_t resync = 0;

	/// The peer's counters as its pings report them.
	std::uint32_t remoteGood = 0;
	std::uint32_t remoteLate = 0;
	std::uint32_t remoteLost = 0;
	std::uint32_t remoteResync = 0;

	/// Monotonic microseconds of the last successful decryption and of the last
	/// resynchronisation request.
	std::int64_t lastGoodTime = 0;
	std::int64_t lastRequestTime = 0;

	virtual bool isValid() const = 0;
	virtual void generateKey() = 0;
	virtual bool setKey(const std::string &rawKey, const std::string &encryptNonce,
	                    const std::string &decryptNonce) = 0;
	virtual bool setRawKey(const std::string &rawKey) = 0;
	virtual bool setEncryptNonce(const std::string &nonce) = 0;
	virtual bool setDecryptNonce(const std::string &nonce) = 0;
	virtual std::string rawKey() const = 0;
	virtual std::string encryptNonce() const = 0;
	virtual std::string decryptNonce() const = 0;
	/// Decrypts an encrypted datagram of encryptedLength bytes; destination takes
	/// encryptedLength - 4 bytes. False for a datagram that is malformed, replayed, too late or
	/// not authentic; the counters and the nonce are then as before.
	virtual bool decrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t encryptedLength) = 0;
	/// Encrypts plainLength bytes; destination takes plainLength + 4 bytes.
	virtual bool encrypt(const std::uint8_t *source, std::uint8_t *destination, std::uint32_t plainLength) = 0;

protected:
	/// Monotonic microseconds.
	static std::int64_t now();

	bool valid = false;
};

#endif // DRENOT_NET_CRYPTSTATE_H_
