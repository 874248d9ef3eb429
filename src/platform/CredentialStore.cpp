/*
 * Keeps secrets through one of three back ends, picked on each call by backend(): the desktop
 * keychain, an in-process map, or one that always refuses. store, read and remove turn the back
 * end's Status into their result and record in m_held the entries this process has seen. Every
 * Unavailable answer goes through reportUnavailable, which warns and emits storeUnavailable once
 * per process. The keychain back end makes its asynchronous jobs synchronous by waiting in a
 * nested event loop, and stops asking after a time-out or a missing keychain service.
 */
#include "platform/CredentialStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtCore/QtDebug>

#include <qt5keychain/keychain.h>

#include <functional>

namespace {

using Status = CredentialStore::Backend::Status;

/// The service name the desktop keychain files our entries under.
const QString keychainService = QStringLiteral("Drenot");

/// How long a keychain that does not answer is waited for.
constexpr int keychainTimeoutMsec = 10000;

/// The desktop keychain. Its jobs are asynchronous; each call waits for its job in a local event
/// loop. After a keychain failed to answer once, it is not asked again in this process, so that
/// a desktop without one costs a single time-out.
class KeychainBackend : public CredentialStore::Backend {
public:
	Status write(const QString &entry, const QString &secret) override {
		auto *job = new QKeychain::WritePasswordJob(keychainService);
		job->setKey(entry);
		job->setTextData(secret);
		return run(job);
	}

	Status read(const QString &entry, QString &secret) override {
		auto *job = new QKeychain::ReadPasswordJob(keychainService);
		job->setKey(entry);
		return run(job, [&secret](QKeychain::Job *finished) {
			secret = static_cast< QKeychain::ReadPasswordJob * >(finished)->textData();
		});
	}

	Status erase(const QString &entry) override {
		auto *job = new QKeychain::DeletePasswordJob(keychainService);
		job->setKey(entry);
		const Status status = run(job);
		// Deleting an absent entry counts as success, so remove() reports the entry as gone.
		return status == Status::NotFound ? Status::Ok : status;
	}

private:
	/// Runs job and waits for it; onSuccess sees the finished job before it is deleted.
	Status run(QKeychain::Job *job, const std::function< void(QKeychain::Job *) > &onSuccess = {}) {
		// After a failure the job is never started; it would otherwise leak, so it is deleted
		// here.
		if (m_failed) {
			delete job;
			return Status::Unavailable;
		}
		// Never fall back to a clear-text file.
		job->setInsecureFallback(false);
		// The job frees itself after it has finished, which is why onSuccess reads its data inside
		// the finished handler.
		job->setAutoDelete(true);

		QEventLoop loop;
		// done covers a job that finishes inside start(): nothing would then wake the loop, so it
		// is not entered.
		bool done = false;
		QKeychain::Error error = QKeychain::OtherError;
		QString errorText;
		// The lambda's context is the local loop, so the connection ends with it and a job
		// finishing after a time-out cannot touch the dead locals.
		QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
			done = true;
			error = finished->error();
			errorText = finished->errorString();
			if (error == QKeychain::NoError && onSuccess) {
				onSuccess(finished);
			}
			loop.quit();
		});
		// Tied to the loop as context, the timer ends the wait after ten seconds and is cancelled
		// with the loop if the job answers first.
		QTimer::singleShot(keychainTimeoutMsec, &loop, &QEventLoop::quit);
		job->start();
		if (!done) {
			// User input is held back while waiting; other events still run.
			loop.exec(QEventLoop::ExcludeUserInputEvents);
		}

		// Still not done means the timer ended the loop; m_failed then makes every later call
		// return Unavailable at once, so a silent keychain costs one wait.
		if (!done) {
			qWarning("CredentialStore: the keychain did not answer in time");
			m_failed = true;
			return Status::Unavailable;
		}
		switch (error) {
		case QKeychain::NoError:
			return Status::Ok;
		case QKeychain::EntryNotFound:
			return Status::NotFound;
		// A desktop without a keychain service is remembered like a time-out; other errors fail
		// only this call.
		case QKeychain::NoBackendAvailable:
		case QKeychain::NotImplemented:
			m_failed = true;
			break;
		default:
			break;
		}
		qWarning("CredentialStore: keychain error %d: %s", static_cast< int >(error), qUtf8Printable(errorText));
		return Status::Unavailable;
	}

	bool m_failed = false;
};

/// Secrets held in the process only; for tests.
class MemoryBackend : public CredentialStore::Backend {
public:
	Status write(const QString &entry, const QString &secret) override {
		// insert replaces any earlier secret under the same entry.
		m_secrets.insert(entry, secret);
		return Status::Ok;
	}

	Status read(const QString &entry, QString &secret) override {
		const auto it = m_secrets.constFind(entry);
		if (it == m_secrets.constEnd()) {
			return Status::NotFound;
		}
		secret = it.value();
		return Status::Ok;
	}

	Status erase(const QString &entry) override {
		// An absent entry is still Ok, the same answer the keychain back end gives.
		m_secrets.remove(entry);
		return Status::Ok;
	}

private:
	QHash< QString, QString > m_secrets;
};

/// A desktop without any keychain; for tests.
class NoBackend : public CredentialStore::Backend {
public:
	Status write(const QString &, const QString &) override { return Status::Unavailable; }
	Status read(const QString &, QString &) override { return Status::Unavailable; }
	Status erase(const QString &) override { return Status::Unavailable; }
};

} // namespace

CredentialStore::CredentialStore()
    : m_keychain(std::make_unique< KeychainBackend >()), m_memory(std::make_unique< MemoryBackend >()),
      m_none(std::make_unique< NoBackend >()) {}

CredentialStore::~CredentialStore() = default;

CredentialStore &CredentialStore::instance() {
	// Built on first use, once, and destroyed at process exit.
	static CredentialStore store;
	return store;
}

CredentialStore::Backend &CredentialStore::backend() {
#ifdef DRENOT_DEVELOPMENT_BUILD
	// The variable is read on every call; release builds always use the keychain.
	const QByteArray choice = qgetenv("DRENOT_TEST_CREDENTIAL_STORE");
	if (choice == "memory") {
		return *m_memory;
	}
	if (choice == "unavailable") {
		return *m_none;
	}
#endif
	return *m_keychain;
}

QString CredentialStore::unavailableMessage() {
	return QCoreApplication::translate("CredentialStore",
	                                   "No credential store is available on this desktop, so passwords are not saved.");
}

void CredentialStore::reportUnavailable() {
	// m_reported limits the warning and the signal to the first failure in the process, whichever
	// call meets it.
	if (m_reported) {
		return;
	}
	m_reported = true;
	qWarning("CredentialStore: no credential store answered; secrets are not kept");
	emit storeUnavailable(unavailableMessage());
}

bool CredentialStore::store(const QString &entry, const QString &secret) {
	if (backend().write(entry, secret) == Backend::Status::Ok) {
		// Marked as held, so knownToHold answers without asking the store again.
		m_held.insert(entry);
		return true;
	}
	reportUnavailable();
	return false;
}

std::optional< QString > CredentialStore::read(const QString &entry) {
	QString secret;
	switch (backend().read(entry, secret)) {
	case Backend::Status::Ok:
		m_held.insert(entry);
		return secret;
	// NotFound is a definite answer, not a failure: the entry leaves m_held and nothing is
	// reported.
	case Backend::Status::NotFound:
		m_held.remove(entry);
		return std::nullopt;
	case Backend::Status::Unavailable:
		break;
	}
	// Unavailable returns nothing, like NotFound, but also reports the failure.
	reportUnavailable();
	return std::nullopt;
}

bool CredentialStore::remove(const QString &entry) {
	if (backend().erase(entry) == Backend::Status::Ok) {
		m_held.remove(entry);
		return true;
	}
	// Any answer other than Ok counts as unavailable.
	reportUnavailable();
	return false;
}

#include "moc_CredentialStore.cpp"
