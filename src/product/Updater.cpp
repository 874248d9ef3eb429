/*
 * Checks an update manifest in the background and walks the user through any newer version.
 * install attaches an Updater to the main window and adds a Help menu action that calls
 * check(true). The Updater checks five seconds after construction and then on a repeating timer. A
 * reply goes from check to finished, which applies the size limit and parses, then to
 * handleResult, which compares versions and queues offer. m_reply, m_manual, m_offerRunning and
 * the pending fields are shared, and they keep at most one request in flight and one offer dialog
 * open.
 */
#include "product/Updater.h"

#include "branding/Branding.h"
#include "platform/MessageBox.h"
#include "product/UpdateDownload.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowForm.h"
#include "ui/widgets/ModalDialog.h"

#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace Drenot {
namespace UpdateCheck {

namespace {

// One day in milliseconds, used as the period of automatic checks unless the test interval hook
// replaces it.
constexpr int kDefaultIntervalMs = 86400000;
constexpr int kFirstCheckDelayMs = 5000;
// Bounds for DRENOT_TEST_CHECK_INTERVAL, in seconds. A value outside them falls back to the
// default.
constexpr int kShortestTestIntervalSeconds = 5;
constexpr int kLongestTestIntervalSeconds = 86400;
constexpr int kOfferRetryMs = 60000;

// Returns the timer period in milliseconds. With test hooks honoured,
// DRENOT_TEST_CHECK_INTERVAL=60 gives 60000. A value of 3 or 90000, or one that is not a number,
// gives the one-day default.
int checkInterval() {
	if (testHooksHonoured()) {
		bool numeric = false;
		const int seconds = qEnvironmentVariableIntValue("DRENOT_TEST_CHECK_INTERVAL", &numeric);
		if (numeric && seconds >= kShortestTestIntervalSeconds && seconds <= kLongestTestIntervalSeconds) {
			return seconds * 1000;
		}
	}
	return kDefaultIntervalMs;
}

/// A development build checks only when the check is forced on.
bool checksDisabled() {
	return isDevelopmentBuild() && !testHooksHonoured();
}

} // namespace

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
	MessageBoxSpec box;
	box.icon = icon;
	box.title = QStringLiteral("Drenot");
	box.text = text;
	box.textFormat = Qt::PlainText;
	box.parent = parent;
	MessageBox::show(box);
}

// Nothing is installed when no manifest URL is configured. An address that isAllowedUrl rejects is
// logged, and the window then has neither an updater nor the menu action.
void install(MainWindow &window) {
	const QUrl url = manifestUrl();
	if (url.isEmpty()) {
		return;
	}
	if (!isAllowedUrl(url)) {
		qWarning("Drenot update: ignoring the update URL %s (https only)", qUtf8Printable(url.toString()));
		return;
	}
	// Parented to the window, so it is destroyed with it. The action's connection uses the updater
	// as its context and ends when the updater goes.
	auto *updater = new Updater(&window, url);
	auto *action =
	    new QAction(bilingual(QStringLiteral("Güncellemeleri denetle"), QStringLiteral("Check for updates")), &window);
	action->setObjectName(QStringLiteral("qaDrenotCheckForUpdates"));
	window.qmHelp->addAction(action);
	QObject::connect(action, &QAction::triggered, updater, [updater] { updater->check(true); });
}

// The interval timer is connected here but started only by the delayed first check. A development
// build without forced checks therefore never polls, and check answers its manual requests with
// the development-build message.
Updater::Updater(QWidget *window, const QUrl &manifestUrl)
    : QObject(window), m_window(window), m_manifestUrl(manifestUrl) {
	m_intervalTimer.setInterval(checkInterval());
	connect(&m_intervalTimer, &QTimer::timeout, this, [this] { check(false); });
	if (checksDisabled()) {
		qInfo("Drenot update: development build, no automatic update check (set %s=1 to enable it)",
		      "DRENOT_FORCE_UPDATE_CHECK");
		return;
	}
	QTimer::singleShot(kFirstCheckDelayMs, Qt::CoarseTimer, this, [this] {
		check(false);
		m_intervalTimer.start();
	});
}

Updater::~Updater() = default;

QNetworkAccessManager &Updater::network() {
	if (!m_network) {
		m_network = std::make_unique< QNetworkAccessManager >();
	}
	return *m_network;
}

// A check during an open offer is dropped without a message. While a request is in flight, a
// further call starts nothing, but a manual call turns the outstanding result into a manual one,
// so the user still gets an answer.
void Updater::check(bool manual) {
	if (m_offerRunning) {
		return;
	}
	if (checksDisabled()) {
		if (manual) {
			showMessage(m_window, QMessageBox::Information,
			            bilingual(QStringLiteral("Bu, Drenot'in bir geliştirme sürümü. Güncellemeleri denetlemez."),
			                      QStringLiteral("This is a development build of Drenot. It does not check for "
			                                     "updates.")));
		}
		return;
	}
	if (m_reply) {
		m_manual = m_manual || manual;
		return;
	}
	m_manual = manual;
	qInfo("Drenot update: checking %s", qUtf8Printable(m_manifestUrl.toString()));
	QNetworkReply *reply = network().get(makeRequest(m_manifestUrl));
	m_reply = reply;
	// Shared by the two handlers; it lives as long as either connection.
	auto buffer = std::make_shared< QByteArray >();
	// Each chunk is appended as it arrives. Once the total passes kMaximumManifestBytes the reply
	// is aborted, and QNetworkReply still emits finished after an abort.
	connect(reply, &QNetworkReply::readyRead, this, [reply, buffer] {
		buffer->append(reply->readAll());
		if (buffer->size() > kMaximumManifestBytes) {
			reply->abort();
		}
	});
	// deleteLater defers the deletion to the event loop, so reply stays usable for the rest of
	// this handler. Clearing m_reply first lets a check started during the result handling go
	// ahead. The last readAll is skipped after an overflow, and the size test below still reports
	// it.
	connect(reply, &QNetworkReply::finished, this, [this, reply, buffer] {
		reply->deleteLater();
		m_reply.clear();
		if (buffer->size() <= kMaximumManifestBytes) {
			buffer->append(reply->readAll());
		}
		finished(reply, *buffer, buffer->size() > kMaximumManifestBytes);
	});
}

// The manual flag is read and reset first, so the next check starts fresh. An oversized body
// counts as a failure without the reply being examined. Otherwise the reply goes through
// checkReply, and only a good reply is parsed.
void Updater::finished(QNetworkReply *reply, const QByteArray &data, bool tooLarge) {
	const bool manual = m_manual;
	m_manual = false;
	Manifest manifest;
	QString error;
	bool ok = false;
	if (tooLarge) {
		error = QStringLiteral("latest.json is too large");
	} else if (checkReply(*reply, m_manifestUrl, error)) {
		ok = parseManifest(data, m_manifestUrl, manifest, error);
	}
	handleResult(ok, manifest, error, manual);
}

// A failure is logged and shown to the user only for a manual check. A version no newer than the
// running one ends here, with a message only when manual. An automatic check skips a version the
// user postponed during this run, while a manual check offers it again.
void Updater::handleResult(bool ok, const Manifest &manifest, const QString &error, bool manual) {
	if (!ok) {
		qWarning("Drenot update: check failed: %s", qUtf8Printable(error));
		if (manual) {
			showMessage(m_window, QMessageBox::Warning,
			            bilingual(QStringLiteral("Güncellemeler denetlenemedi. İnternet bağlantını kontrol edip daha "
			                                     "sonra yeniden dene."),
			                      QStringLiteral("Drenot could not check for updates. Check your internet connection "
			                                     "and try again later.")));
		}
		return;
	}
	const QString current = currentVersionText();
	Version currentVersion;
	parseVersion(current, currentVersion);
	if (!isNewer(manifest.version, currentVersion)) {
		qInfo("Drenot update: up to date (%s, offered %s)", qUtf8Printable(current),
		      qUtf8Printable(manifest.versionText));
		if (manual) {
			showMessage(m_window, QMessageBox::Information,
			            bilingual(QStringLiteral("Drenot güncel (sürüm %1)."),
			                      QStringLiteral("Drenot is up to date (version %1)."))
			                .arg(QLatin1String(version)));
		}
		return;
	}
	if (!manual && manifest.versionText == m_postponedVersion) {
		qInfo("Drenot update: %s postponed until the next start", qUtf8Printable(manifest.versionText));
		return;
	}
	qInfo("Drenot update: %s is available", qUtf8Printable(manifest.versionText));
	// The offer runs from the event loop after this handler returns. Results that arrive before it
	// runs collapse into one offer of the latest manifest, since each later offer call returns
	// once m_pending is cleared.
	m_pendingManifest = manifest;
	m_pending = true;
	m_pendingManual = manual;
	QTimer::singleShot(0, this, [this] { offer(); });
}

// The pending manifest is taken before the dialogs open, and m_offerRunning makes check drop
// anything that finishes meanwhile. Declining stores the version in m_postponedVersion, which
// lives only in memory, so the postponement lasts until the next start.
void Updater::offer() {
	if (!m_pending || m_offerRunning) {
		return;
	}
	if (!m_pendingManual && QApplication::activeModalWidget()) {
		// An automatic offer does not break into a dialog the user is busy with.
		QTimer::singleShot(kOfferRetryMs, Qt::CoarseTimer, this, [this] { offer(); });
		return;
	}
	const Manifest manifest = m_pendingManifest;
	m_pending = false;
	m_offerRunning = true;
	OfferDialog offerDialog(m_window, manifest);
	// The download starts only after the offer is accepted, and it reuses the updater's network
	// manager.
	if (runModalDialog(offerDialog) == QDialog::Accepted) {
		DownloadDialog download(m_window, network(), manifest);
		if (runModalDialog(download) == QDialog::Accepted) {
			// Nothing downloaded is ever started here: every file, installers too, goes to Downloads.
			saveToDownloads(m_window, download.filePath(), manifest);
		}
	} else {
		m_postponedVersion = manifest.versionText;
		qInfo("Drenot update: user postponed %s", qUtf8Printable(manifest.versionText));
	}
	m_offerRunning = false;
}

} // namespace UpdateCheck
} // namespace Drenot
