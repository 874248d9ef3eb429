/*
 * Tests the QOS and certificate-chain calls declared in the platform headers on an ordinary
 * datagram socket and with certificates built on the fly with OpenSSL. QOS flows are judged by the
 * socket options they leave behind. Each certificate case is encoded as DER and passed to
 * CertCreateCertificateContext. chainErrors then requests a chain restricted to three usage
 * identifiers and returns the trust error bits.
 */
#include "platform/CertificateStore.h"
#include "platform/Qos.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns -1 when getsockopt fails, since value is written only on success.
int option(int socket, int level, int name) {
	int value = -1;
	socklen_t length = sizeof(value);
	getsockopt(socket, level, name, &value, &length);
	return value;
}

class QosTest : public ::testing::Test {
protected:
	void SetUp() override {
		m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
		ASSERT_GE(m_socket, 0);
		// Only version 1.0 is accepted, as the QosHandle test shows.
		const QOS_VERSION version{1, 0};
		ASSERT_TRUE(QOSCreateHandle(&version, &m_handle));
	}
	void TearDown() override {
		QOSCloseHandle(m_handle);
		::close(m_socket);
	}
	int m_socket = -1;
	QOS_HANDLE m_handle = nullptr;
};

} // namespace

TEST(QosHandle, OnlyVersionOneZeroIsOffered) {
	QOS_HANDLE handle = nullptr;
	const QOS_VERSION newer{2, 0};
	EXPECT_FALSE(QOSCreateHandle(&newer, &handle));
	// A refused version leaves the handle null.
	EXPECT_EQ(handle, nullptr);
	EXPECT_TRUE(QOSLoadLibrary());
}

TEST_F(QosTest, FlowsMarkTheSocketByTrafficTypeAndRemovalRestoresIt) {
	struct Case {
		QOS_TRAFFIC_TYPE type;
		int dscp;
		int priority;
	};
	// Voice must give DSCP 46 and priority 6, and audio-video must give DSCP 34 and priority 5.
	for (const Case &c : {Case{QOSTrafficTypeVoice, 46, 6}, Case{QOSTrafficTypeAudioVideo, 34, 5}}) {
		QOS_FLOWID flow = 0;
		ASSERT_TRUE(QOSAddSocketToFlow(m_handle, m_socket, nullptr, c.type, QOS_NON_ADAPTIVE_FLOW, &flow));
		EXPECT_NE(flow, 0u);
		// DSCP occupies the top six bits of the TOS byte, so 46 becomes 184 and 34 becomes 136.
		EXPECT_EQ(option(m_socket, IPPROTO_IP, IP_TOS), c.dscp << 2);
		EXPECT_EQ(option(m_socket, SOL_SOCKET, SO_PRIORITY), c.priority);
		ASSERT_TRUE(QOSRemoveSocketFromFlow(m_handle, m_socket, flow, 0));
		// Removing the flow resets both options to 0.
		EXPECT_EQ(option(m_socket, IPPROTO_IP, IP_TOS), 0);
		EXPECT_EQ(option(m_socket, SOL_SOCKET, SO_PRIORITY), 0);
		EXPECT_FALSE(QOSRemoveSocketFromFlow(m_handle, m_socket, flow, 0)) << "a flow ends once";
	}
	QOS_FLOWID flow = 0;
	// Adding an invalid descriptor must fail.
	EXPECT_FALSE(QOSAddSocketToFlow(m_handle, -1, nullptr, QOSTrafficTypeVoice, 0, &flow));
}

namespace {

struct X509Deleter {
	void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
	void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using CertificatePtr = std::unique_ptr< X509, X509Deleter >;
using KeyPtr = std::unique_ptr< EVP_PKEY, KeyDeleter >;

KeyPtr newKey() {
	return KeyPtr(EVP_EC_gen("P-256"));
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value) {
	X509V3_CTX context;
	// Issuer and subject go into the context so that extensions built from text can draw on them;
	// X509_add_ext keeps its own copy, so the local extension is freed.
	X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
	X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
	ASSERT_NE(extension, nullptr);
	X509_add_ext(certificate, extension, -1);
	X509_EXTENSION_free(extension);
}

/// A certificate for the key signed by the issuer (self-signed without one).
CertificatePtr makeCertificate(const char *commonName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, bool ca,
                               const char *extendedUsage, long validFromSeconds = -60) {
	CertificatePtr certificate(X509_new());
	// Value 2 selects X.509 version 3, which extensions require.
	X509_set_version(certificate.get(), 2);
	// A static counter gives every certificate in the process a distinct serial.
	static long serial = 1;
	ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
	// notBefore is offset from now by validFromSeconds, so -60 means a minute ago and 600 means
	// ten minutes ahead; notAfter is always an hour ahead.
	X509_gmtime_adj(X509_getm_notBefore(certificate.get()), validFromSeconds);
	X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
	X509_NAME *name = X509_get_subject_name(certificate.get());
	X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast< const unsigned char * >(commonName), -1, -1,
	                           0);
	// Without an issuer, the subject name doubles as the issuer name, which makes the certificate
	// self-signed.
	X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
	X509_set_pubkey(certificate.get(), key);
	addExtension(certificate.get(), issuer ? issuer : certificate.get(), NID_basic_constraints,
	             ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
	if (ca) {
		// CA certificates also get a critical keyCertSign and cRLSign key usage.
		addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
	}
	if (extendedUsage) {
		addExtension(certificate.get(), issuer ? issuer : certificate.get(), NID_ext_key_usage, extendedUsage);
	}
	// Signed with the issuer's key, or with the certificate's own key when it has no issuer.
	X509_sign(certificate.get(), issuer ? issuerKey : key, EVP_sha256());
	return certificate;
}

QByteArray der(X509 *certificate) {
	unsigned char *bytes = nullptr;
	// i2d_X509 allocates the buffer because bytes starts null, so the buffer is released with
	// OPENSSL_free after copying.
	const int length = i2d_X509(certificate, &bytes);
	QByteArray result(reinterpret_cast< const char * >(bytes), length);
	OPENSSL_free(bytes);
	return result;
}

/// The trust error bits of the chain of a certificate, as the server-certificate check asks.
std::uint32_t chainErrors(HCERTCHAINENGINE engine, const QByteArray &encoded) {
	PCCERT_CONTEXT context = CertCreateCertificateContext(
	    X509_ASN_ENCODING, reinterpret_cast< const std::uint8_t * >(encoded.constData()), encoded.size());
	EXPECT_NE(context, nullptr);
	if (!context) {
		// ~0u sets every bit, so a failed build never equals CERT_TRUST_NO_ERROR.
		return ~0u;
	}
	static const char *const usages[] = {"1.3.6.1.5.5.7.3.1", "1.3.6.1.4.1.311.10.3.3", "2.16.840.1.113730.4.1"};
	CERT_CHAIN_PARA parameters{};
	parameters.cbSize = sizeof(parameters);
	// OR matching lets a certificate pass when it carries any one of the three usages; a leaf with
	// no extended usage passes as well, as the "no usage restriction" row expects.
	parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
	parameters.RequestedUsage.Usage.cUsageIdentifier = 3;
	parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
	PCCERT_CHAIN_CONTEXT chain = nullptr;
	const bool built = CertGetCertificateChain(engine, context, nullptr, nullptr, &parameters, 0, nullptr, &chain);
	const std::uint32_t errors = built && chain ? chain->TrustStatus.dwErrorStatus : ~0u;
	CertFreeCertificateChain(chain);
	CertFreeCertificateContext(context);
	return errors;
}

} // namespace

TEST(CertificateStore, ChecksTheChainAndTheServerUsages) {
	const KeyPtr caKey = newKey();
	const CertificatePtr ca = makeCertificate("Test Root", caKey.get(), nullptr, nullptr, true, nullptr);
	const KeyPtr leafKey = newKey();
	const KeyPtr otherKey = newKey();
	const CertificatePtr other = makeCertificate("Other Root", otherKey.get(), nullptr, nullptr, true, nullptr);

	// The engine trusts only the DER roots it is given, here ca alone; other is left out, so its
	// leaves yield a partial chain.
	HCERTCHAINENGINE engine = CertCreateCertificateChainEngine({der(ca.get())});
	ASSERT_NE(engine, nullptr);

	struct Case {
		const char *name;
		X509 *issuer;
		EVP_PKEY *issuerKey;
		const char *usage;
		long validFrom;
		std::uint32_t expected;
	};
	const Case cases[] = {
	    {"server usage", ca.get(), caKey.get(), "serverAuth", -60, CERT_TRUST_NO_ERROR},
	    {"no usage restriction", ca.get(), caKey.get(), nullptr, -60, CERT_TRUST_NO_ERROR},
	    {"gated crypto usage", ca.get(), caKey.get(), "1.3.6.1.4.1.311.10.3.3", -60, CERT_TRUST_NO_ERROR},
	    {"client usage only", ca.get(), caKey.get(), "clientAuth", -60, CERT_TRUST_IS_NOT_VALID_FOR_USAGE},
	    {"not yet valid", ca.get(), caKey.get(), "serverAuth", 600, CERT_TRUST_IS_NOT_TIME_VALID},
	    {"unknown issuer", other.get(), otherKey.get(), "serverAuth", -60, CERT_TRUST_IS_PARTIAL_CHAIN},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Each leaf reuses leafKey but gets a fresh serial and its own issuer, usage and start
		// time.
		const CertificatePtr leaf =
		    makeCertificate("voice.test", leafKey.get(), c.issuer, c.issuerKey, false, c.usage, c.validFrom);
		const std::uint32_t errors = chainErrors(engine, der(leaf.get()));
		// Failing cases check only that the expected bit is set, because other bits may accompany
		// it.
		if (c.expected == CERT_TRUST_NO_ERROR) {
			EXPECT_EQ(errors, CERT_TRUST_NO_ERROR);
		} else {
			EXPECT_EQ(errors & c.expected, c.expected) << std::hex << errors;
		}
	}

	// A self-signed server certificate is not trusted by the system store.
	const CertificatePtr selfSigned =
	    makeCertificate("self.test", leafKey.get(), nullptr, nullptr, false, "serverAuth");
	// With no engine, the check runs without the test root.
	EXPECT_NE(chainErrors(nullptr, der(selfSigned.get())), CERT_TRUST_NO_ERROR);
	CertFreeCertificateChainEngine(engine);

	const QByteArray garbage("not a certificate");
	// Bytes that are not DER give a null context.
	EXPECT_EQ(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast< const std::uint8_t * >(garbage.data()),
	                                       garbage.size()),
	          nullptr);
}
