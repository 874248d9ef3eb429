#ifndef DRENOT_PLATFORM_CREDENTIALSTORE_H_
#define DRENOT_PLATFORM_CREDENTIALSTORE_H_

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

/// Per-user store of secrets (proxy password, passwords of favourite servers) kept outside the
/// settings file and the database. Each secret lives under an entry name.
///
/// The real back end is the desktop's keychain (Secret Service or KWallet). When no keychain
/// answers, secrets are not kept at all, never written in clear text anywhere, and
/// `storeUnavailable` is emitted once per process so that the user can be told.
///
/// Development builds select other back ends through DRENOT_TEST_CREDENTIAL_STORE: "memory" keeps
/// secrets in the process only, "unavailable" behaves like a desktop without a keychain.
class CredentialStore : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(CredentialStore)

public:
	~CredentialStore() override;

	/// The store of the process.
	static CredentialStore &instance();

	/// Keeps secret under entry, replacing what was there. False when it could not be kept.
	bool store(const QString &entry, const QString &secret);
	/// The secret kept under entry; nothing when there is none or no store answers.
	std::optional< QString > read(const QString &entry);
	/// Forgets the secret under entry. True when it is gone (also when there was none).
	bool remove(const QString &entry);
	/// True when this process has kept or read a secret under entry and not removed it since: the
	/// store then holds it without being asked again.
	bool knownToHold(const QString &entry) const { return m_held.contains(entry); }

	/// True once no store answered in this process (and storeUnavailable was emitted).
	bool hasReportedUnavailable() const { return m_reported; }

	/// The text the user is shown when no store answers.
	static QString unavailableMessage();

signals:
	/// Emitted once, the first time no store answers. That may happen before anyone listens (the
	/// settings load reads the proxy password), so whoever connects it to the log first checks
	/// hasReportedUnavailable().
	void storeUnavailable(const QString &message);

public:
	/// One way of keeping secrets. Results are synchronous.
	class Backend {
	public:
		enum class Status { Ok, NotFound, Unavailable };

		virtual ~Backend() = default;
		virtual Status write(const QString &entry, const QString &secret) = 0;
		virtual Status read(const QString &entry, QString &secret) = 0;
		virtual Status erase(const QString &entry) = 0;
	};

private:
	CredentialStore();

	Backend &backend();
	void reportUnavailable();

	std::unique_ptr< Backend > m_keychain;
	std::unique_ptr< Backend > m_memory;
	std::unique_ptr< Backend > m_none;
	bool m_reported = false;
	/// Entries this process has seen in the store.
	QSet< QString > m_held;
};

#endif
