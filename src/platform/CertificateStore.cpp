/*
 * Maps CryptoAPI-shaped certificate and chain calls onto OpenSSL. A certificate context owns one
 * X509 and a chain engine owns one X509_STORE, and each Create call has its matching Free.
 * CertGetCertificateChain verifies a leaf against the engine's store or a lazily built
 * process-wide default store. It turns OpenSSL's verify error into one trust bit, then adds the
 * usage bit when any certificate of the built chain lacks the requested extended key usages. The
 * returned chain context holds only that status and the chain length.
 */
#include "platform/CertificateStore.h"

#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct CERT_CONTEXT {
	X509 *certificate = nullptr;
};

struct CertChainEngine {
	X509_STORE *store = nullptr;
};

namespace {

constexpr const char *kAnyExtendedKeyUsage = "2.5.29.37.0";

// Built once under call_once, never freed, and shared by every call made with a null engine. If
// X509_STORE_new fails it stays null, and chain building then fails with ENOMEM.
X509_STORE *defaultStore() {
	static X509_STORE *store = nullptr;
	static std::once_flag once;
	std::call_once(once, [] {
		store = X509_STORE_new();
		if (store) {
			X509_STORE_set_default_paths(store);
		}
	});
	return store;
}

// Tries PEM first and falls back to DER on the same bytes; the BIO reads them in place and is
// freed before returning.
X509 *readCertificate(const QByteArray &bytes) {
	BIO *bio = BIO_new_mem_buf(bytes.constData(), bytes.size());
	if (!bio) {
		return nullptr;
	}
	X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
	if (!certificate) {
		const auto *data = reinterpret_cast< const unsigned char * >(bytes.constData());
		certificate = d2i_X509(nullptr, &data, bytes.size());
	}
	BIO_free(bio);
	return certificate;
}

// Only the single error OpenSSL reports is mapped; any code not listed counts as an untrusted
// root.
std::uint32_t trustErrorOf(int verifyError) {
	switch (verifyError) {
	case X509_V_OK:
		return CERT_TRUST_NO_ERROR;
	case X509_V_ERR_CERT_NOT_YET_VALID:
	case X509_V_ERR_CERT_HAS_EXPIRED:
	case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
	case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
		return CERT_TRUST_IS_NOT_TIME_VALID;
	case X509_V_ERR_CERT_REVOKED:
		return CERT_TRUST_IS_REVOKED;
	case X509_V_ERR_CERT_SIGNATURE_FAILURE:
	case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
	case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
		return CERT_TRUST_IS_NOT_SIGNATURE_VALID;
	case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
	case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
	case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
		return CERT_TRUST_IS_PARTIAL_CHAIN;
	case X509_V_ERR_INVALID_CA:
	case X509_V_ERR_PATH_LENGTH_EXCEEDED:
		return CERT_TRUST_INVALID_BASIC_CONSTRAINTS;
	case X509_V_ERR_INVALID_PURPOSE:
		return CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
	default:
		return CERT_TRUST_IS_UNTRUSTED_ROOT;
	}
}

/// The dotted object identifiers of a certificate's extended key usages; false when it has none,
/// which makes it valid for every usage.
bool extendedKeyUsages(X509 *certificate, std::vector< std::string > &usages) {
	// Null both when the extension is absent and when it cannot be decoded, and both cases count
	// as valid for every usage.
	auto *eku = static_cast< EXTENDED_KEY_USAGE * >(X509_get_ext_d2i(certificate, NID_ext_key_usage, nullptr, nullptr));
	if (!eku) {
		return false;
	}
	for (int i = 0; i < sk_ASN1_OBJECT_num(eku); ++i) {
		char text[128] = {};
		if (OBJ_obj2txt(text, sizeof(text), sk_ASN1_OBJECT_value(eku, i), 1) > 0) {
			usages.emplace_back(text);
		}
	}
	sk_ASN1_OBJECT_pop_free(eku, ASN1_OBJECT_free);
	return true;
}

// Example: requested {A, B}; a certificate listing only A fails an AND match (B missing) and
// passes an OR match at A. The wildcard usage satisfies every requested identifier, and an empty
// request always passes.
bool validForUsage(X509 *certificate, const CERT_USAGE_MATCH &requested) {
	if (requested.Usage.cUsageIdentifier == 0) {
		return true;
	}
	std::vector< std::string > usages;
	if (!extendedKeyUsages(certificate, usages)) {
		return true;
	}
	auto has = [&usages](const char *oid) {
		for (const std::string &usage : usages) {
			if (usage == oid || usage == kAnyExtendedKeyUsage) {
				return true;
			}
		}
		return false;
	};
	const bool matchAny = requested.dwType == USAGE_MATCH_TYPE_OR;
	for (std::uint32_t i = 0; i < requested.Usage.cUsageIdentifier; ++i) {
		const bool present = has(requested.Usage.rgpszUsageIdentifier[i]);
		if (matchAny && present) {
			return true;
		}
		if (!matchAny && !present) {
			return false;
		}
	}
	return !matchAny;
}

} // namespace

PCCERT_CONTEXT CertCreateCertificateContext(std::uint32_t encodingType, const std::uint8_t *encoded,
                                            std::uint32_t length) {
	// Only the X509_ASN_ENCODING bit is needed, so PKCS_7_ASN_ENCODING alone is rejected; d2i_X509
	// parses the first certificate and ignores any trailing bytes.
	if (!(encodingType & X509_ASN_ENCODING) || !encoded || length == 0) {
		errno = EINVAL;
		return nullptr;
	}
	const unsigned char *data = encoded;
	X509 *certificate = d2i_X509(nullptr, &data, static_cast< long >(length));
	if (!certificate) {
		errno = EINVAL;
		return nullptr;
	}
	auto *context = new CERT_CONTEXT();
	context->certificate = certificate;
	return context;
}

// Accepts null and always returns true.
bool CertFreeCertificateContext(PCCERT_CONTEXT context) {
	if (context) {
		X509_free(context->certificate);
		delete context;
	}
	return true;
}

bool CertGetCertificateChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT certificate, const void *time,
                             HCERTSTORE additionalStore, const CERT_CHAIN_PARA *chainPara, std::uint32_t,
                             void *reserved, PCCERT_CHAIN_CONTEXT *chainContext) {
	if (chainContext) {
		*chainContext = nullptr;
	}
	// Time, extra store and reserved must all be null; the flags argument is ignored.
	if (!certificate || !chainPara || !chainContext || time || additionalStore || reserved) {
		errno = EINVAL;
		return false;
	}
	X509_STORE *store = engine ? engine->store : defaultStore();
	X509_STORE_CTX *context = store ? X509_STORE_CTX_new() : nullptr;
	if (!context || X509_STORE_CTX_init(context, store, certificate->certificate, nullptr) != 1) {
		X509_STORE_CTX_free(context);
		errno = ENOMEM;
		return false;
	}

	// Value-initialised, so cElements and dwInfoStatus start at zero.
	auto *chain = new CERT_CHAIN_CONTEXT();
	chain->cbSize = sizeof(CERT_CHAIN_CONTEXT);
	chain->TrustStatus = {CERT_TRUST_NO_ERROR, 0};
	const bool verified = X509_verify_cert(context) == 1;
	chain->TrustStatus.dwErrorStatus = verified ? CERT_TRUST_NO_ERROR : trustErrorOf(X509_STORE_CTX_get_error(context));
	if (chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR && !verified) {
		chain->TrustStatus.dwErrorStatus = CERT_TRUST_IS_UNTRUSTED_ROOT;
	}

	// The chain holds its own references, so it is freed with X509_free without touching the
	// context's certificates; it may be partial when verification failed.
	STACK_OF(X509) *built = X509_STORE_CTX_get1_chain(context);
	if (built) {
		chain->cElements = static_cast< std::uint32_t >(sk_X509_num(built));
		for (int i = 0; i < sk_X509_num(built); ++i) {
			if (!validForUsage(sk_X509_value(built, i), chainPara->RequestedUsage)) {
				chain->TrustStatus.dwErrorStatus |= CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
			}
		}
		sk_X509_pop_free(built, X509_free);
	} else if (!validForUsage(certificate->certificate, chainPara->RequestedUsage)) {
		chain->cElements = 1;
		chain->TrustStatus.dwErrorStatus |= CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
	}
	X509_STORE_CTX_free(context);
	*chainContext = chain;
	return true;
}

void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chainContext) {
	delete chainContext;
}

// X509_STORE_add_cert takes its own reference, so the parsed copy is freed at once. One root that
// cannot be read or added discards the whole store. Default paths are not loaded, so an empty list
// gives an engine that trusts nothing.
HCERTCHAINENGINE CertCreateCertificateChainEngine(const QList< QByteArray > &trustedRoots) {
	X509_STORE *store = X509_STORE_new();
	if (!store) {
		return nullptr;
	}
	for (const QByteArray &root : trustedRoots) {
		X509 *certificate = readCertificate(root);
		const bool added = certificate && X509_STORE_add_cert(store, certificate) == 1;
		X509_free(certificate);
		if (!added) {
			X509_STORE_free(store);
			return nullptr;
		}
	}
	auto *engine = new CertChainEngine();
	engine->store = store;
	return engine;
}

// Accepts null.
void CertFreeCertificateChainEngine(HCERTCHAINENGINE engine) {
	if (engine) {
		X509_STORE_free(engine->store);
		delete engine;
	}
}
