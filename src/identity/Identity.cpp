/*
 * Creates, checks, imports and exports client identities by converting between Qt's certificate
 * and key types and OpenSSL objects, always through DER bytes. OpenSSL objects live in unique_ptrs
 * whose deleter picks the matching free function, so every early return releases them. Each
 * operation that calls OpenSSL opens an ErrorQueueScope that discards the errors it queued.
 * Identity files go through StagedFile, which writes and syncs an owner-only temporary file in the
 * target's folder, then renames it over the target or hard-links it to a free name.
 */
#include "identity/Identity.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Lifetime of 7300 days of 86400 seconds.
constexpr long kCertificateLifetimeSeconds = 630720000L;
constexpr int kKeyBits = 2048;

// One overload per OpenSSL type lets a single deleter serve every OpenSslPtr; overload resolution
// picks the free function from the pointer type.
struct OpenSslFree {
	void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
	void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
	void operator()(X509 *certificate) const { X509_free(certificate); }
	void operator()(X509_EXTENSION *extension) const { X509_EXTENSION_free(extension); }
	void operator()(PKCS12 *pkcs12) const { PKCS12_free(pkcs12); }
	void operator()(BIO *bio) const { BIO_free(bio); }
	// The stack owns its certificates: free them together with the container.
	void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

template < typename T > using OpenSslPtr = std::unique_ptr< T, OpenSslFree >;

/// Drops the errors an operation leaves in the thread's OpenSSL error queue, so that failures here
/// never surface in later TLS calls on the same thread. Errors queued before are kept.
class ErrorQueueScope {
public:
	ErrorQueueScope() { ERR_set_mark(); }
	~ErrorQueueScope() { ERR_pop_to_mark(); }
	ErrorQueueScope(const ErrorQueueScope &) = delete;
	ErrorQueueScope &operator=(const ErrorQueueScope &) = delete;
};

/// DER bytes of an OpenSSL object, or empty bytes when the encoder fails.
template < typename T, typename Encoder > QByteArray encodeDer(const T *object, Encoder encode) {
	// A null output pointer makes the encoder only report the length. The second call writes into
	// the buffer, advancing out, and must produce exactly that many bytes.
	const int length = encode(object, nullptr);
	if (length <= 0) {
		return QByteArray();
	}
	QByteArray der(length, Qt::Uninitialized);
	auto *out = reinterpret_cast< unsigned char * >(der.data());
	if (encode(object, &out) != length) {
		return QByteArray();
	}
	return der;
}

QSslCertificate certificateFromX509(const X509 *certificate) {
	return QSslCertificate(encodeDer(certificate, i2d_X509), QSsl::Der);
}

QSslKey rsaKeyFromEvp(const EVP_PKEY *key) {
	const QByteArray der = encodeDer(key, i2d_PrivateKey);
	if (der.isEmpty()) {
		return QSslKey();
	}
	return QSslKey(der, QSsl::Rsa, QSsl::Der, QSsl::PrivateKey);
}

/// Older PKCS#12 files protect their certificates with RC2, which OpenSSL 3 keeps in its legacy
/// provider. Loaded once, beside the default algorithms, so such files still import.
void loadLegacyAlgorithms() {
	// The function-local static runs the lambda only once, even with concurrent first calls. A
	// failed load is remembered and never retried, and the provider is never unloaded.
	static const bool loaded = [] {
		const ErrorQueueScope errorScope;
		return OSSL_PROVIDER_try_load(nullptr, "legacy", 1) != nullptr;
	}();
	(void)loaded;
}

OpenSslPtr< X509 > x509FromDer(const QByteArray &der) {
	const auto *in = reinterpret_cast< const unsigned char * >(der.constData());
	return OpenSslPtr< X509 >(d2i_X509(nullptr, &in, der.size()));
}

OpenSslPtr< EVP_PKEY > generateRsaKey() {
	OpenSslPtr< EVP_PKEY_CTX > context(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
	if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
	    EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), kKeyBits) <= 0) {
		return nullptr;
	}
	EVP_PKEY *key = nullptr;
	if (EVP_PKEY_keygen(context.get(), &key) <= 0) {
		return nullptr;
	}
	return OpenSslPtr< EVP_PKEY >(key);
}

} // namespace

/// Adds one X.509 v3 extension, given in OpenSSL's configuration syntax, to a self-signed
/// certificate whose public key is already set.
bool addX509Extension(X509 *certificate, int nid, const char *value) {
	// Without a configuration database, values cannot refer to configuration sections. The
	// certificate is passed as both issuer and subject, so the hash subject key identifier can
	// read its own public key.
	X509V3_CTX context;
	X509V3_set_ctx_nodb(&context);
	X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
	OpenSslPtr< X509_EXTENSION > extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
	if (!extension) {
		return false;
	}
	// The value -1 appends the extension. X509_add_ext stores a copy, so the local extension is
	// freed here on success and failure alike.
	return X509_add_ext(certificate, extension.get(), -1) != 0;
}

bool generateSelfSignedCertificate(const QString &name, const QString &email, QSslCertificate &certificate,
                                   QSslKey &key) {
	if (!Identity::isAcceptableEmail(email)) {
		return false;
	}
	const ErrorQueueScope errorScope;
	OpenSslPtr< EVP_PKEY > rsaKey = generateRsaKey();
	if (!rsaKey) {
		return false;
	}

	// Both dates come from one reading of the clock, so the lifetime is exact.
	time_t now = std::time(nullptr);
	OpenSslPtr< X509 > x509(X509_new());
	// Version value 2 means X.509 v3, which the extensions below require. The serial number is 1
	// for every certificate generated here, and notAfter lies 7300 days after notBefore.
	if (!x509 || !X509_set_version(x509.get(), 2) || !ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1) ||
	    !X509_time_adj_ex(X509_getm_notBefore(x509.get()), 0, 0, &now) ||
	    !X509_time_adj_ex(X509_getm_notAfter(x509.get()), 0, kCertificateLifetimeSeconds, &now) ||
	    !X509_set_pubkey(x509.get(), rsaKey.get())) {
		return false;
	}

	X509_NAME *subject = X509_get_subject_name(x509.get());
	const QByteArray commonName = (name.isEmpty() ? QStringLiteral("Drenot User") : name).toUtf8();
	// Length -1 lets OpenSSL measure the UTF-8 string, and loc -1 appends the entry. Copying the
	// subject into the issuer makes the certificate self-issued.
	if (!subject ||
	    !X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
	                                reinterpret_cast< const unsigned char * >(commonName.constData()), -1, -1, 0) ||
	    !X509_set_issuer_name(x509.get(), subject)) {
		return false;
	}

	// These run after X509_set_pubkey because the subject key identifier hashes the public key.
	// Together they mark a client-authentication certificate that may not sign others.
	if (!addX509Extension(x509.get(), NID_basic_constraints, "critical,CA:FALSE") ||
	    !addX509Extension(x509.get(), NID_ext_key_usage, "clientAuth") ||
	    !addX509Extension(x509.get(), NID_subject_key_identifier, "hash") ||
	    !addX509Extension(x509.get(), NID_netscape_comment, "Generated by Drenot")) {
		return false;
	}
	if (!email.trimmed().isEmpty()) {
		const QByteArray alternativeName = QStringLiteral("email:%1").arg(email).toUtf8();
		if (!addX509Extension(x509.get(), NID_subject_alt_name, alternativeName.constData())) {
			return false;
		}
	}

	if (X509_sign(x509.get(), rsaKey.get(), EVP_sha1()) == 0) {
		return false;
	}

	const QSslCertificate newCertificate = certificateFromX509(x509.get());
	if (newCertificate.isNull()) {
		return false;
	}
	certificate = newCertificate;

	const QSslKey newKey = rsaKeyFromEvp(rsaKey.get());
	if (newKey.isNull()) {
		return false;
	}
	key = newKey;
	return true;
}

bool Identity::validate(const IdentityKeyPair &keyPair) {
	if (keyPair.privateKey.isNull() || keyPair.certificates.isEmpty()) {
		return false;
	}
	for (const QSslCertificate &certificate : keyPair.certificates) {
		if (certificate.isNull()) {
			return false;
		}
	}
	return true;
}

bool Identity::isAcceptableEmail(const QString &email) {
	return !email.contains(QLatin1Char(',')) && !email.contains(QLatin1Char('\r')) &&
	       !email.contains(QLatin1Char('\n'));
}

IdentityKeyPair Identity::generate(QString name, const QString &email) {
	QSslCertificate certificate = QSslCertificate(QByteArray());
	QSslKey key;
	// A failed generation leaves a null certificate or key behind, which validate rejects.
	generateSelfSignedCertificate(name, email, certificate, key);
	// The chain always holds one certificate, which is null on failure. A failed generation
	// therefore gives a pair that validate rejects, rather than the empty pair.
	return IdentityKeyPair({certificate}, key);
}

IdentityKeyPair Identity::importPkcs12(const QByteArray &data, const QString &password) {
	loadLegacyAlgorithms();
	const ErrorQueueScope errorScope;
	// BIO_new_mem_buf takes an int length, so larger data is refused rather than truncated.
	if (data.size() > INT_MAX) {
		return IdentityKeyPair();
	}
	OpenSslPtr< BIO > bio(BIO_new_mem_buf(data.constData(), static_cast< int >(data.size())));
	if (!bio) {
		return IdentityKeyPair();
	}
	OpenSslPtr< PKCS12 > pkcs12(d2i_PKCS12_bio(bio.get(), nullptr));
	if (!pkcs12) {
		return IdentityKeyPair();
	}

	EVP_PKEY *rawKey = nullptr;
	X509 *rawLeaf = nullptr;
	STACK_OF(X509) *rawExtra = nullptr;
	// With a null password, OpenSSL accepts a file without a MAC or with a MAC over the empty
	// password, which is the form exportPkcs12 writes.
	PKCS12_parse(pkcs12.get(), nullptr, &rawKey, &rawLeaf, &rawExtra);
	OpenSslPtr< EVP_PKEY > key(rawKey);
	OpenSslPtr< X509 > leaf(rawLeaf);
	OpenSslPtr< STACK_OF(X509) > extra(rawExtra);

	if (!key) {
		// Only a blob that did not open at all is worth a second try with the password.
		if (leaf || password.isEmpty()) {
			// A leaf without a key means the file opened but holds no key. An empty password
			// offers nothing new to try.
			return IdentityKeyPair();
		}
		// The outputs of the first attempt are freed and reset, so the second parse starts from
		// nulls and adds no certificates to an old stack.
		extra.reset();
		rawKey = nullptr;
		rawLeaf = nullptr;
		rawExtra = nullptr;
		const QByteArray passwordBytes = password.toUtf8();
		PKCS12_parse(pkcs12.get(), passwordBytes.constData(), &rawKey, &rawLeaf, &rawExtra);
		key.reset(rawKey);
		leaf.reset(rawLeaf);
		extra.reset(rawExtra);
		if (!key) {
			return IdentityKeyPair();
		}
	}

	// X509_check_private_key returns 1 only on a match; 0 and error values both give the empty
	// pair.
	if (!leaf || X509_check_private_key(leaf.get(), key.get()) != 1) {
		return IdentityKeyPair();
	}

	// A key of another algorithm than RSA does not load and stays null.
	const QSslKey privateKey = rsaKeyFromEvp(key.get());
	QList< QSslCertificate > chain{certificateFromX509(leaf.get())};
	// sk_X509_num returns -1 for a null stack, so a missing stack is counted as 0 first.
	const int extraCount = extra ? sk_X509_num(extra.get()) : 0;
	for (int i = 0; i < extraCount; ++i) {
		chain << certificateFromX509(sk_X509_value(extra.get(), i));
	}

	IdentityKeyPair result(chain, privateKey);
	// Catches a null key, such as a non-RSA one, and any certificate whose conversion failed.
	if (!validate(result)) {
		return IdentityKeyPair();
	}
	return result;
}

QByteArray Identity::exportPkcs12(const IdentityKeyPair &keyPair) {
	if (keyPair.certificates.isEmpty()) {
		return QByteArray();
	}
	const ErrorQueueScope errorScope;

	const QByteArray keyDer = keyPair.privateKey.toDer();
	const auto *keyIn = reinterpret_cast< const unsigned char * >(keyDer.constData());
	// d2i_AutoPrivateKey works out the key type from the DER itself.
	OpenSslPtr< EVP_PKEY > key(d2i_AutoPrivateKey(nullptr, &keyIn, keyDer.size()));
	if (!key) {
		return QByteArray();
	}
	OpenSslPtr< X509 > leaf = x509FromDer(keyPair.certificates.first().toDer());
	if (!leaf || X509_check_private_key(leaf.get(), key.get()) != 1) {
		return QByteArray();
	}
	X509_keyid_set1(leaf.get(), nullptr, 0);
	X509_alias_set1(leaf.get(), nullptr, 0);

	OpenSslPtr< STACK_OF(X509) > chain(sk_X509_new_null());
	if (!chain) {
		return QByteArray();
	}
	for (int i = 1; i < keyPair.certificates.size(); ++i) {
		OpenSslPtr< X509 > certificate = x509FromDer(keyPair.certificates.at(i).toDer());
		if (!certificate) {
			continue;
		}
		// sk_X509_push returns the new count, or 0 on failure. Ownership passes to the stack
		// through release only after a successful push; otherwise certificate frees it.
		if (sk_X509_push(chain.get(), certificate.get()) == 0) {
			return QByteArray();
		}
		certificate.release();
	}

	// Kept password-less and unencrypted (a MAC over the empty password) for compatibility with
	// existing identity files; the files themselves are owner-only.
	OpenSslPtr< PKCS12 > pkcs12(
	    PKCS12_create("", "Drenot Identity", key.get(), leaf.get(), chain.get(), -1, -1, 0, 0, 0));
	if (!pkcs12) {
		return QByteArray();
	}

	OpenSslPtr< BIO > bio(BIO_new(BIO_s_mem()));
	if (!bio || i2d_PKCS12_bio(bio.get(), pkcs12.get()) != 1) {
		return QByteArray();
	}
	(void)BIO_flush(bio.get());
	char *bytes = nullptr;
	// bytes points into the BIO's own buffer, and the returned QByteArray copies it before bio is
	// freed.
	const long length = BIO_get_mem_data(bio.get(), &bytes);
	if (length <= 0 || !bytes) {
		return QByteArray();
	}
	return QByteArray(bytes, static_cast< int >(length));
}

namespace {

/// A new owner-only file in folder, written whole and flushed to disk; removed again when anything
/// fails. Holds its path until it is put in place.
class StagedFile {
public:
	StagedFile(const QString &folder, const QByteArray &data) {
		// mkstemp replaces the six X's in place, so pattern holds the real name afterwards. The
		// file is made in the target's own folder so that rename moves it within one file system.
		QByteArray pattern = QFile::encodeName(folder) + "/.drenot-identity-XXXXXX";
		// mkstemp creates the file with mode 0600.
		const int fd = ::mkstemp(pattern.data());
		if (fd < 0) {
			m_error = Identity::WriteError::Open;
			return;
		}
		m_path = pattern;
		// A permissions failure skips writing. fsync after writeAll puts the bytes on disk before
		// the file can take the target's place.
		if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
			m_error = Identity::WriteError::Permissions;
		} else if (!writeAll(fd, data) || ::fsync(fd) != 0) {
			m_error = Identity::WriteError::Write;
		}
		// close may report a delayed write error. It is recorded only when no earlier error was,
		// so the first failure is the one reported.
		if (::close(fd) != 0 && m_error == Identity::WriteError::None) {
			m_error = Identity::WriteError::Write;
		}
	}
	// A path still held means no rename took place, either after a failure or after placeNew
	// linked the file under another name. In both cases the temporary name is removed.
	~StagedFile() {
		if (!m_path.isEmpty()) {
			::unlink(m_path.constData());
		}
	}
	StagedFile(const StagedFile &) = delete;
	StagedFile &operator=(const StagedFile &) = delete;

	Identity::WriteError error() const { return m_error; }

	/// Moves the file over target.
	bool replace(const QByteArray &target) {
		// Within one folder, rename swaps the target atomically, so readers see either the old
		// file or the complete new one.
		if (::rename(m_path.constData(), target.constData()) != 0) {
			return false;
		}
		m_path.clear();
		return true;
	}

	/// Puts the file at target unless something exists there; errno is EEXIST when it does.
	bool placeNew(const QByteArray &target) { return ::link(m_path.constData(), target.constData()) == 0; }

private:
	static bool writeAll(int fd, const QByteArray &data) {
		qint64 written = 0;
		while (written < data.size()) {
			// write may take fewer bytes than asked, so the loop continues from the offset. EINTR
			// retries, and a 0 or any other error gives up.
			const ssize_t n = ::write(fd, data.constData() + written, static_cast< size_t >(data.size() - written));
			if (n < 0 && errno == EINTR) {
				continue;
			}
			if (n <= 0) {
				return false;
			}
			written += n;
		}
		return true;
	}

	QByteArray m_path;
	Identity::WriteError m_error = Identity::WriteError::None;
};

} // namespace

Identity::WriteError Identity::writeFile(const QString &path, const QByteArray &data) {
	const QFileInfo target(path);
	StagedFile staged(target.absolutePath(), data);
	if (staged.error() != WriteError::None) {
		return staged.error();
	}
	return staged.replace(QFile::encodeName(target.absoluteFilePath())) ? WriteError::None : WriteError::Write;
}

QString Identity::writeFileBeside(const QString &path, const QByteArray &data) {
	const QFileInfo target(path);
	StagedFile staged(target.absolutePath(), data);
	if (staged.error() != WriteError::None) {
		return QString();
	}
	// completeBaseName keeps all but the last suffix. For keys.backup.p12 the base is keys.backup
	// and the suffix .p12, so the second try is keys.backup-2.p12.
	const QString base = target.absoluteDir().filePath(target.completeBaseName());
	const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
	// The path itself is tried first, then -2 up to -999. When all of them are taken, the result
	// is an empty string.
	for (int number = 1; number < 1000; ++number) {
		const QString candidate =
		    number == 1 ? target.absoluteFilePath() : QStringLiteral("%1-%2%3").arg(base).arg(number).arg(suffix);
		// link never overwrites and fails with EEXIST instead, so checking for a free name and
		// taking it happen in one step.
		if (staged.placeNew(QFile::encodeName(candidate))) {
			return candidate;
		}
		if (errno != EEXIST) {
			return QString();
		}
	}
	return QString();
}
