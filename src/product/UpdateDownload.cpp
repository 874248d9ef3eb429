/*
 * Turns an accepted manifest into a verified file in the user's Downloads folder by way of two
 * dialogs and a move. OfferDialog only shows the release and returns accept or reject.
 * DownloadDialog makes a fresh folder under the per-user private root, streams the reply into a
 * file while refusing more bytes than the manifest announces, then checks length and SHA-256
 * before it accepts; after any rejection filePath() is empty. Every failure or cancel goes through
 * discard(), which deletes the partial file and its folder. saveToDownloads takes the verified
 * path and moves it under a free name, then opens the folder.
 */
#include "product/UpdateDownload.h"

#include "branding/Branding.h"
#include "platform/PrivateFolder.h"
#include "product/Updater.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <unistd.h>

namespace Drenot {
namespace UpdateCheck {

namespace {

constexpr int kMinimumWidth = 380;
constexpr int kProgressSteps = 1000;
constexpr int kNotesHeight = 220;
constexpr int kMaximumNameNumber = 999;
const QString kFolderPrefix = QStringLiteral("drenot-update-");

// Dates and numbers follow the same Turkish flag as the texts, so month names and decimal commas
// match the language shown.
QLocale interfaceLocale() {
	return QLocale(turkishInterface.load() ? QLocale::Turkish : QLocale::English);
}

QLabel *plainLabel(const QString &text, QWidget *parent) {
	auto *label = new QLabel(text, parent);
	// Plain text keeps the version and notes from the manifest from being read as HTML or rich
	// text.
	label->setTextFormat(Qt::PlainText);
	label->setWordWrap(true);
	return label;
}

QString title() {
	return bilingual(QStringLiteral("Drenot güncellemesi"), QStringLiteral("Drenot update"));
}

QString diskText() {
	return bilingual(QStringLiteral("Güncelleme bu bilgisayara kaydedilemedi. Disk dolu olabilir mi?"),
	                 QStringLiteral("The update could not be saved on this computer. Is the disk full?"));
}

QString damagedText() {
	return bilingual(QStringLiteral("İndirilen dosya bozuk ya da eksik olduğu için silindi. Lütfen daha sonra "
	                                "yeniden dene."),
	                 QStringLiteral("The downloaded file is damaged or incomplete, so it has been deleted. Please "
	                                "try again later."));
}

void prepareWindow(QDialog &dialog) {
	dialog.setWindowTitle(title());
	// Clears the context-help hint from the title bar flags.
	dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
	dialog.setMinimumWidth(kMinimumWidth);
}

/// Removes the folders earlier downloads left in the private root (links are not followed).
void removeStaleFolders(const QString &root) {
	const QFileInfoList stale = QDir(root).entryInfoList({kFolderPrefix + QLatin1Char('*')},
	                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
	for (const QFileInfo &folder : stale) {
		QDir(folder.absoluteFilePath()).removeRecursively();
	}
}

} // namespace

OfferDialog::OfferDialog(QWidget *parent, const Manifest &manifest) : QDialog(parent) {
	setObjectName(QStringLiteral("DrenotUpdateOffer"));
	prepareWindow(*this);
	auto *layout = new QVBoxLayout(this);
	layout->setSpacing(10);
	QLabel *headline =
	    plainLabel(bilingual(QStringLiteral("Drenot %1 yayınlandı"), QStringLiteral("Drenot %1 has been released"))
	                   .arg(manifest.versionText),
	               this);
	headline->setObjectName(QStringLiteral("headline"));
	QFont font = headline->font();
	font.setWeight(75);
	font.setPointSizeF(font.pointSizeF() * 1.3);
	headline->setFont(font);
	layout->addWidget(headline);
	// The release date is written with the month's name in the interface language, next to the
	// running version.
	QLabel *dateLine =
	    plainLabel(bilingual(QStringLiteral("%1 · Senin sürümün: %2"), QStringLiteral("%1 · Your version: %2"))
	                   .arg(interfaceLocale().toString(manifest.date, QStringLiteral("d MMMM yyyy")), displayVersion()),
	               this);
	dateLine->setObjectName(QStringLiteral("date"));
	// Disabled, so the line is drawn greyed.
	dateLine->setEnabled(false);
	layout->addWidget(dateLine);
	if (!manifest.notes.isEmpty()) {
		QLabel *notes = plainLabel(manifest.notes, this);
		notes->setObjectName(QStringLiteral("notes"));
		notes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
		notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
		// Long notes scroll within at most kNotesHeight pixels; the horizontal bar is off, so the
		// label wraps instead.
		auto *scroll = new QScrollArea(this);
		scroll->setFrameShape(QFrame::NoFrame);
		scroll->setWidgetResizable(true);
		scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		scroll->setMaximumHeight(kNotesHeight);
		scroll->setWidget(notes);
		layout->addWidget(scroll);
	}
	layout->addSpacing(4);
	auto *buttons = new QDialogButtonBox(this);
	QPushButton *now = buttons->addButton(bilingual(QStringLiteral("Şimdi güncelle"), QStringLiteral("Update now")),
	                                      QDialogButtonBox::AcceptRole);
	now->setObjectName(QStringLiteral("updateNow"));
	now->setDefault(true);
	buttons->addButton(bilingual(QStringLiteral("Sonra"), QStringLiteral("Later")), QDialogButtonBox::RejectRole)
	    ->setObjectName(QStringLiteral("later"));
	connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
	connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
	layout->addWidget(buttons);
}

QString privateUpdateRoot() {
	// The effective user id in the name gives each user a separate folder; unless the
	// private-folder check reports it usable, the refusal is logged and an empty path is returned.
	const QString root = QDir(QDir::tempPath()).filePath(QStringLiteral("drenot-updates-%1").arg(geteuid()));
	const PrivateFolderCheck check = ensurePrivateFolder(root);
	if (!check.usable) {
		qWarning("Drenot update: not using %s: %s", qUtf8Printable(QDir::toNativeSeparators(root)),
		         qUtf8Printable(check.problem));
		return QString();
	}
	return root;
}

DownloadDialog::DownloadDialog(QWidget *parent, QNetworkAccessManager &network, const Manifest &manifest)
    : QDialog(parent), m_network(network), m_manifest(manifest) {
	setObjectName(QStringLiteral("DrenotUpdateDownload"));
	prepareWindow(*this);
	auto *layout = new QVBoxLayout(this);
	layout->setSpacing(10);
	QLabel *heading =
	    plainLabel(bilingual(QStringLiteral("Drenot %1 indiriliyor…"), QStringLiteral("Downloading Drenot %1…"))
	                   .arg(manifest.versionText),
	               this);
	heading->setObjectName(QStringLiteral("heading"));
	layout->addWidget(heading);
	m_progress = new QProgressBar(this);
	m_progress->setObjectName(QStringLiteral("progress"));
	m_progress->setRange(0, kProgressSteps);
	m_progress->setValue(0);
	m_progress->setTextVisible(false);
	layout->addWidget(m_progress);
	m_status = plainLabel(QString(), this);
	m_status->setObjectName(QStringLiteral("status"));
	m_status->setEnabled(false);
	layout->addWidget(m_status);
	auto *buttons = new QDialogButtonBox(this);
	m_cancel =
	    buttons->addButton(bilingual(QStringLiteral("Vazgeç"), QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
	m_cancel->setObjectName(QStringLiteral("cancel"));
	connect(buttons, &QDialogButtonBox::rejected, this, &DownloadDialog::reject);
	layout->addWidget(buttons);
	showProgress();
	// start() runs from the event loop after the constructor returns, so an early failure calls
	// fail() and reject() on a finished dialog rather than on one still being built.
	QTimer::singleShot(0, this, [this] { start(); });
}

DownloadDialog::~DownloadDialog() {
	// Disconnecting first keeps the finished() handler from running for this object while it is
	// destroyed; abort stops the transfer, and discard removes whatever was written.
	if (m_reply) {
		m_reply->disconnect(this);
		m_reply->abort();
		m_reply->deleteLater();
	}
	discard();
}

void DownloadDialog::showProgress() {
	const QLocale locale = interfaceLocale();
	// Bytes are divided by 1048576 and shown with one decimal: 5242880 of 10485760 shows 5.0 /
	// 10.0 MB, or with a decimal comma in Turkish.
	m_status->setText(QStringLiteral("%1 / %2 MB")
	                      .arg(locale.toString(static_cast< double >(m_received) / 1048576.0, 'f', 1),
	                           locale.toString(static_cast< double >(m_manifest.size) / 1048576.0, 'f', 1)));
}

void DownloadDialog::start() {
	const QString root = privateUpdateRoot();
	if (root.isEmpty()) {
		fail(QStringLiteral("cannot create a temporary directory"), diskText());
		return;
	}
	removeStaleFolders(root);
	// QTemporaryDir replaces XXXXXX with random characters, so each download gets a new folder
	// after the stale ones are gone.
	QTemporaryDir folder(QDir(root).filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
	if (!folder.isValid()) {
		fail(QStringLiteral("cannot create a temporary directory"), diskText());
		return;
	}
	// Kept after this local object goes away; discard() or saveToDownloads removes it.
	folder.setAutoRemove(false);
	m_folder = folder.path();
	m_filePath = m_folder + QLatin1Char('/') + m_manifest.fileName;
	m_file.setFileName(m_filePath);
	// NewOnly fails rather than reuse an existing file; parseManifest checked the name, so the
	// path stays inside the new folder.
	if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
		fail(QStringLiteral("cannot create %1: %2").arg(m_filePath, m_file.errorString()), diskText());
		return;
	}
	qInfo("Drenot update: downloading %s to %s", qUtf8Printable(m_manifest.url.toString()),
	      qUtf8Printable(QDir::toNativeSeparators(m_filePath)));
	m_reply = m_network.get(makeRequest(m_manifest.url));
	connect(m_reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
	connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
}

void DownloadDialog::readAvailable() {
	if (!m_reply || m_failed) {
		return;
	}
	const QByteArray piece = m_reply->readAll();
	// Checked before writing, so the file never exceeds the announced size: with 1000 bytes
	// announced and 900 received, a 200-byte piece aborts. The abort leads to finished(), which
	// reports m_failure.
	if (m_received + piece.size() > m_manifest.size) {
		m_failed = true;
		m_failure = QStringLiteral("more data than the announced size");
		m_reply->abort();
		return;
	}
	if (m_file.write(piece) != piece.size()) {
		m_failed = true;
		m_diskError = true;
		m_failure = QStringLiteral("cannot write %1: %2").arg(m_filePath, m_file.errorString());
		m_reply->abort();
		return;
	}
	m_received += piece.size();
	// Scaled to 0..1000 in 64-bit arithmetic; parseManifest guarantees a size of at least 1, so
	// there is no division by zero, and 524288 of 1048576 gives 500.
	m_progress->setValue(static_cast< int >(m_received * kProgressSteps / m_manifest.size));
	showProgress();
}

void DownloadDialog::finished() {
	QNetworkReply *reply = m_reply;
	if (!reply) {
		return;
	}
	// Taken and scheduled for deletion first; the last readAvailable() still needs m_reply set, so
	// m_reply is cleared only after it.
	reply->deleteLater();
	if (!m_cancelled && !m_failed) {
		// Reads data that arrived along with the finished signal but had not been read yet.
		readAvailable();
	}
	m_reply.clear();
	if (m_cancelled) {
		qInfo("Drenot update: download cancelled");
		discard();
		QDialog::reject();
		return;
	}
	if (m_failed) {
		fail(m_failure, m_diskError ? diskText() : damagedText());
		return;
	}
	QString error;
	// Comparing with the manifest URL also rejects a body that ended up, after redirects, on
	// another origin.
	if (!checkReply(*reply, m_manifest.url, error)) {
		fail(QStringLiteral("download failed: %1").arg(error),
		     bilingual(
		         QStringLiteral("İndirme tamamlanamadı. İnternet bağlantını kontrol edip daha sonra yeniden dene."),
		         QStringLiteral("The download did not work. Check your internet connection and try again later.")));
		return;
	}
	// A write can succeed into the buffer and then fail on flush, for example on a full disk, so
	// the flush is checked before closing.
	if (!m_file.flush()) {
		fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, m_file.errorString()), diskText());
		return;
	}
	m_file.close();
	verify();
}

void DownloadDialog::verify() {
	m_busy = true;
	// From here reject() does nothing, because m_reply is gone and m_busy is set; hashing runs
	// synchronously, so repaint() shows the status before the loop is blocked.
	m_cancel->setEnabled(false);
	m_status->setText(
	    bilingual(QStringLiteral("İndirilen dosya denetleniyor…"), QStringLiteral("Checking the download…")));
	m_status->repaint();
	const qint64 onDisk = QFileInfo(m_filePath).size();
	// Both the counted bytes and the file's size on disk must equal the manifest's, which catches
	// a short reply that was reported as a success.
	if (m_received != m_manifest.size || onDisk != m_manifest.size) {
		fail(QStringLiteral("size mismatch: expected %1 bytes, got %2 (%3 on disk)")
		         .arg(m_manifest.size)
		         .arg(m_received)
		         .arg(onDisk),
		     damagedText());
		return;
	}
	QFile file(m_filePath);
	QCryptographicHash hash(QCryptographicHash::Sha256);
	// The digest is taken from the file as stored, not from the bytes received, and compared with
	// the lowercase hex that parseManifest stored.
	if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
		fail(QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString()), diskText());
		return;
	}
	const QByteArray digest = hash.result().toHex();
	if (digest != m_manifest.sha256) {
		fail(QStringLiteral("SHA-256 mismatch: expected %1, got %2")
		         .arg(QString::fromLatin1(m_manifest.sha256), QString::fromLatin1(digest)),
		     damagedText());
		return;
	}
	qInfo("Drenot update: %s verified (%lld bytes, SHA-256 %s)", qUtf8Printable(QDir::toNativeSeparators(m_filePath)),
	      static_cast< long long >(onDisk), digest.constData());
	m_busy = false;
	// The base accept is used; the file and its folder stay in place for saveToDownloads.
	QDialog::accept();
}

void DownloadDialog::fail(const QString &detail, const QString &userText) {
	qWarning("Drenot update: %s", qUtf8Printable(detail));
	// discard() clears m_filePath, so filePath() is empty after a failure; QDialog::reject skips
	// the override, which would abort the reply or ignore the call.
	discard();
	m_busy = false;
	showMessage(this, QMessageBox::Warning, userText);
	QDialog::reject();
}

void DownloadDialog::discard() {
	if (m_file.isOpen()) {
		m_file.close();
	}
	if (!m_filePath.isEmpty() && QFile::exists(m_filePath) && !QFile::remove(m_filePath)) {
		qWarning("Drenot update: cannot delete %s", qUtf8Printable(QDir::toNativeSeparators(m_filePath)));
	}
	if (!m_folder.isEmpty()) {
		// rmdir removes only an empty folder, so a file that could not be deleted also keeps its
		// folder.
		QDir().rmdir(m_folder);
	}
	m_folder.clear();
	m_filePath.clear();
}

void DownloadDialog::reject() {
	if (m_reply) {
		// Cancel only aborts; finished() then sees m_cancelled, cleans up and closes the dialog
		// without a message.
		m_cancelled = true;
		m_reply->abort();
		return;
	}
	// While the file is being verified, close and Escape are ignored.
	if (!m_busy) {
		QDialog::reject();
	}
}

bool saveToDownloads(QWidget *parent, const QString &path, const Manifest &manifest) {
	QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
	if (folder.isEmpty()) {
		folder = QDir::homePath();
	}
	const QFileInfo name(manifest.fileName);
	QString target = QDir(folder).filePath(manifest.fileName);
	// Tries update.zip, then update (2).zip up to update (999).zip; completeBaseName keeps inner
	// dots, so a.b.zip becomes a.b (2).zip.
	for (int number = 2; QFileInfo::exists(target) && number <= kMaximumNameNumber; ++number) {
		target = QDir(folder).filePath(
		    QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(number).arg(name.suffix()));
	}
	const QString source = QFileInfo(path).absolutePath();
	// A name still taken after 999 tries, a folder that cannot be made, or a failed rename all end
	// here; the file and its download folder are removed rather than left in the private root.
	if (!QDir().mkpath(folder) || QFileInfo::exists(target) || !QFile::rename(path, target)) {
		qWarning("Drenot update: cannot move %s to %s", qUtf8Printable(QDir::toNativeSeparators(path)),
		         qUtf8Printable(QDir::toNativeSeparators(target)));
		QFile::remove(path);
		QDir().rmdir(source);
		showMessage(parent, QMessageBox::Warning, diskText());
		return false;
	}
	QDir().rmdir(source);
	qInfo("Drenot update: saved %s", qUtf8Printable(QDir::toNativeSeparators(target)));
	showMessage(
	    parent, QMessageBox::Information,
	    bilingual(QStringLiteral("Drenot %1, İndirilenler klasörüne %2 adıyla kaydedildi. Drenot'i kapatıp yeni "
	                             "sürümü bu dosyadan kullan."),
	              QStringLiteral("Drenot %1 has been saved in your Downloads folder as %2. Close Drenot and "
	                             "use the new version from this file."))
	        .arg(manifest.versionText, QFileInfo(target).fileName()));
	// Opens the folder, not the file, so nothing is started.
	QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
	return true;
}

} // namespace UpdateCheck
} // namespace Drenot
