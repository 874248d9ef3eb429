#ifndef DRENOT_PLATFORM_CERTIFICATESTORE_H_
#define DRENOT_PLATFORM_CERTIFICATESTORE_H_

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdint>

// The certificate-store chain check in the shape of the Windows CryptoAPI calls. The default chain
// engine trusts the system's CA store (OpenSSL's default paths); a chain is built for a leaf alone
// and checked for the requested extended key usages.

struct CERT_CONTEXT;
using PCCERT_CONTEXT = const CERT_CONTEXT *;

struct CertChainEngine;
using HCERTCHAINENGINE = CertChainEngine *;
using HCERTSTORE = void *;

constexpr std::uint32_t X509_ASN_ENCODING = 0x00000001u;
constexpr std::uint32_t PKCS_7_ASN_ENCODING = 0x00010000u;

constexpr std::uint32_t USAGE_MATCH_TYPE_AND = 0x00000000u;
constexpr std::uint32_t USAGE_MATCH_TYPE_OR = 0x00000001u;

// Error bits of a chain's trust status.
constexpr std::uint32_t CERT_TRUST_NO_ERROR = 0x00000000u;
constexpr std::uint32_t CERT_TRUST_IS_NOT_TIME_VALID = 0x00000001u;
constexpr std::uint32_t CERT_TRUST_IS_REVOKED = 0x00000004u;
constexpr std::uint32_t CERT_TRUST_IS_NOT_SIGNATURE_VALID = 0x00000008u;
constexpr std::uint32_t CERT_TRUST_IS_NOT_VALID_FOR_USAGE = 0x00000010u;
constexpr std::uint32_t CERT_TRUST_IS_UNTRUSTED_ROOT = 0x00000020u;
constexpr std::uint32_t CERT_TRUST_INVALID_BASIC_CONSTRAINTS = 0x00000400u;
constexpr std::uint32_t CERT_TRUST_IS_PARTIAL_CHAIN = 0x00010000u;

struct CERT_ENHKEY_USAGE {
	std::uint32_t cUsageIdentifier;
	const char *const *rgpszUsageIdentifier;
};

struct CERT_USAGE_MATCH {
	std::uint32_t dwType;
	CERT_ENHKEY_USAGE Usage;
};

struct CERT_CHAIN_PARA {
	std::uint32_t cbSize;
	CERT_USAGE_MATCH RequestedUsage;
};

struct CERT_TRUST_STATUS {
	std::uint32_t dwErrorStatus;
	std::uint32_t dwInfoStatus;
};

struct CERT_CHAIN_CONTEXT {
	std::uint32_t cbSize;
	CERT_TRUST_STATUS TrustStatus;
	/// Length of the chain that was built, leaf included.
	std::uint32_t cElements;
};
using PCCERT_CHAIN_CONTEXT = const CERT_CHAIN_CONTEXT *;

/// A certificate from its DER form; null (errno set) when the bytes are no certificate or the
/// encoding is not X.509.
PCCERT_CONTEXT CertCreateCertificateContext(std::uint32_t encodingType, const std::uint8_t *encoded,
                                            std::uint32_t length);
bool CertFreeCertificateContext(PCCERT_CONTEXT context);

/// Builds the chain of the certificate with the engine (null: the default engine over the system
/// store) at the current time (time must be null) and checks the requested usages. The additional
/// store must be null. False, with no chain, when nothing could be built.
bool CertGetCertificateChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, const void *time,
                             HCERTSTORE additionalStore, const CERT_CHAIN_PARA *chainPara, std::uint32_t flags,
                             void *reserved, PCCERT_CHAIN_CONTEXT *chainContext);
void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chainContext);

/// A chain engine that trusts exactly the given root certificates (PEM or DER each); null when one
/// of them cannot be read.
HCERTCHAINENGINE CertCreateCertificateChainEngine(const QList< QByteArray > &trustedRoots);
void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine);

#endif
