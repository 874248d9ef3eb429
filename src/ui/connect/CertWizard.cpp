/*
 * Runs the certificate wizard: `nextId` routes from the Welcome page's radio choice through the
 * New, Import, Export and Replace pages to Finish. `initializePage` reads the stored identity into
 * `currentIdentity` on Welcome and seeds `newIdentity` with it. The New and Import pages and the
 * quick choice replace `newIdentity`, and the Export page writes it to a file. Only validating the
 * Finish page stores `newIdentity` in the live settings. The live text handlers decide whether
 * Next is enabled through `setPageComplete`, and the static certificate functions forward to
 * `Identity`.
 */
#include "ui/connect/CertWizard.h"

#include "identity/Identity.h"
#include "settings/GlobalState.h"
#include "ui/connect/CertView.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CompletablePage.h"
#include "ui/widgets/FocusFilters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolTip>

namespace {

// Marked in the "CertWizard" context and translated by `tr` wherever a file dialog uses it.
const char kFileFilter[] = QT_TRANSLATE_NOOP("CertWizard", "PKCS12 (*.p12 *.pfx *.pkcs12);;All (*)");

/// The identity the live settings hold; none where there are no settings.
Settings::KeyPair storedIdentity() {
	return g_globalState ? g_globalState->settings.certificate : Settings::KeyPair();
}

} // namespace

CertWizard::CertWizard(QWidget *parent) : QWizard(parent) {
	setupUi(this);
	Accessibility::fixWizardButtonLabels(this);
	setOption(QWizard::NoCancelButton, false);

	// Makes the export a commit page, so the wizard cannot go back past it, and keeps Next off
	// until the export path has been checked.
	qwpExport->setCommitPage(true);
	qwpExport->setComplete(false);
	qlPasswordNotice->hide();
	resetImportControls();

	// Where Tab lands first is set for each page in `showPage`.
	tabOrderFilter = new OverrideTabOrderFilter(this, this);
	installEventFilter(tabOrderFilter);

	QMetaObject::connectSlotsByName(this);
	connect(this, &QWizard::currentIdChanged, this, &CertWizard::showPage);
	// Deferred to the event loop so that it runs after the wizard has been shown and label
	// visibility is settled.
	QTimer::singleShot(0, this, [this] {
		showPage(currentId());
		// Only shown labels enter the boxes' accessible descriptions.
		for (CertView *box : {cvWelcome, cvImport, cvExport, cvCurrent, cvNew}) {
			box->updateAccessibleText();
		}
	});
}

CertWizard::~CertWizard() = default;

// The Welcome page rereads the stored identity each time it is entered. Starting `newIdentity`
// from it lets the export-only path export the current identity.
void CertWizard::initializePage(int id) {
	switch (id) {
	case Welcome:
		currentIdentity = storedIdentity();
		newIdentity = currentIdentity;
		if (validateCert(currentIdentity)) {
			qrbQuick->setEnabled(false);
			qrbExport->setEnabled(true);
			cvWelcome->setChain(currentIdentity.certificates);
			cvWelcome->setVisible(true);
		} else {
			qrbQuick->setEnabled(true);
			qrbQuick->setChecked(true);
			qrbExport->setEnabled(false);
			cvWelcome->setVisible(false);
		}
		break;
	case Import:
		// Reruns the live file check so that the page's completeness matches whatever path is
		// already in the field.
		on_qleImportFile_textChanged(qleImportFile->text());
		break;
	case Export:
		cvExport->setChain(newIdentity.certificates);
		break;
	case Replace:
		cvNew->setChain(newIdentity.certificates);
		cvCurrent->setChain(currentIdentity.certificates);
		break;
	default:
		break;
	}
	QWizard::initializePage(id);
}

// Example: creating an identity while a valid one exists goes Welcome → New → Replace → Export →
// Finish; without one it goes Welcome → New → Export → Finish. The export-only path ends on
// Export, because there `qrbCreate` is not checked.
int CertWizard::nextId() const {
	switch (currentId()) {
	case Welcome:
		if (qrbQuick->isChecked()) {
			return Finish;
		}
		if (qrbCreate->isChecked()) {
			return New;
		}
		if (qrbImport->isChecked()) {
			return Import;
		}
		if (qrbExport->isChecked()) {
			return Export;
		}
		return -1;
	case New:
		return validateCert(currentIdentity) ? Replace : Export;
	case Import:
		return validateCert(currentIdentity) ? Replace : Finish;
	case Export:
		return qrbCreate->isChecked() ? Finish : -1;
	case Replace:
		if (qrbCreate->isChecked()) {
			return Export;
		}
		return qrbImport->isChecked() ? Finish : -1;
	default:
		return -1;
	}
}

bool CertWizard::validateCurrentPage() {
	switch (currentId()) {
	case New:
		if (!validateNewPage()) {
			return false;
		}
		break;
	case Export:
		if (!validateExportPage()) {
			return false;
		}
		break;
	case Import:
		if (!validateImportPage()) {
			return false;
		}
		break;
	// If quick generation fails, `newIdentity` keeps the identity read on Welcome, and that
	// identity is what gets stored.
	case Finish:
		if (qrbQuick->isChecked()) {
			// The automatic choice means: make the identity now.
			const Settings::KeyPair generated = generateNewCert();
			if (validateCert(generated)) {
				newIdentity = generated;
			}
		}
		if (g_globalState) {
			g_globalState->settings.certificate = newIdentity;
		}
		break;
	default:
		break;
	}
	return QWizard::validateCurrentPage();
}

bool CertWizard::validateNewPage() {
	// Accepts an empty address or any text with at least one character on each side of an "@":
	// "a@b" passes, "ab" fails.
	static const QRegularExpression emailPattern(QStringLiteral("^((^$)|((.+)@(.+)))$"),
	                                             QRegularExpression::CaseInsensitiveOption);
	const QString email = qleEmail->text();
	if (!emailPattern.match(email).hasMatch()) {
		qlError->setText(tr("Unable to validate email.<br />Enter a valid (or blank) email to continue."));
		// Next stays off until the address is edited again (see `on_qleEmail_textChanged`).
		setPageComplete(qwpNew, false);
		return false;
	}
	if (!Identity::isAcceptableEmail(email)) {
		// A comma or a line break would add further names to the certificate.
		qlError->setText(tr("Unable to use this email.<br />An email address may not contain commas or line "
		                    "breaks."));
		setPageComplete(qwpNew, false);
		return false;
	}
	newIdentity = generateNewCert(qleName->text(), email);
	if (!validateCert(newIdentity)) {
		// The page stays complete here, so pressing Next again retries the generation.
		qlError->setText(tr("There was an error generating your certificate.<br />Please try again."));
		return false;
	}
	return true;
}

bool CertWizard::validateExportPage() {
	const QByteArray blob = exportCert(newIdentity);
	if (blob.isEmpty()) {
		showFileError(qleExportFile, tr("Your certificate and key could not be exported to PKCS#12 format. There "
		                                "might be an error in your certificate."));
		return false;
	}
	// The blob goes to a new owner-only file that replaces the target only once it is written whole.
	switch (Identity::writeFile(QDir::fromNativeSeparators(qleExportFile->text()), blob)) {
	case Identity::WriteError::None:
		return true;
	case Identity::WriteError::Open:
		showFileError(qleExportFile, tr("The file could not be opened for writing. Please use another file."));
		return false;
	case Identity::WriteError::Permissions:
		showFileError(qleExportFile, tr("The file's permissions could not be set. No certificate and key has been "
		                                "written. Please use another file."));
		return false;
	case Identity::WriteError::Write:
		// A write failure leaves the switch and reaches the general message below.
		break;
	}
	showFileError(qleExportFile, tr("The file could not be written successfully. Please use another file."));
	return false;
}

bool CertWizard::validateImportPage() {
	// The file is read again at validation rather than relying on the earlier live check.
	QFile file(QDir::fromNativeSeparators(qleImportFile->text()));
	if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
		showFileError(qleImportFile, tr("The file could not be opened for reading. Please use another file."));
		return false;
	}
	const QByteArray data = file.readAll();
	file.close();
	if (data.isEmpty()) {
		showFileError(qleImportFile, tr("The file is empty or could not be read. Please use another file."));
		return false;
	}
	const Settings::KeyPair imported = importCert(data, qlePassword->text());
	if (!validateCert(imported)) {
		showFileError(qleImportFile,
		              tr("The file did not contain a valid certificate and key. Please use another file."));
		return false;
	}
	newIdentity = imported;
	return true;
}

void CertWizard::on_qleEmail_textChanged(const QString &) {
	setPageComplete(qwpNew, true);
}

void CertWizard::on_qpbExportFile_clicked() {
	QString name = QFileDialog::getSaveFileName(this, tr("Select file to export certificate to"), qleExportFile->text(),
	                                            tr(kFileFilter));
	if (name.isEmpty()) {
		return;
	}
	// Adds an extension only when there is none: "backup" becomes "backup.p12", while "backup.pfx"
	// is kept.
	if (QFileInfo(name).suffix().isEmpty()) {
		name += QLatin1String(".p12");
	}
	qleExportFile->setText(QDir::toNativeSeparators(name));
}

// Probes whether the path can be written without changing anything. An existing file is opened for
// appending so it is not truncated. A missing file is created and then removed, and it counts as
// usable only if the removal succeeds.
void CertWizard::on_qleExportFile_textChanged(const QString &text) {
	if (text.isEmpty()) {
		setPageComplete(qwpExport, false);
		return;
	}
	const QString path = QDir::fromNativeSeparators(text);
	QFile file(path);
	bool usable = false;
	if (file.exists()) {
		// Appending leaves the content as it is.
		usable = QFileInfo(path).isWritable() && file.open(QIODevice::WriteOnly | QIODevice::Append);
		file.close();
	} else if (file.open(QIODevice::WriteOnly)) {
		file.close();
		usable = file.remove();
	}
	setPageComplete(qwpExport, usable);
}

void CertWizard::on_qpbImportFile_clicked() {
	const QString name = QFileDialog::getOpenFileName(this, tr("Select file to import certificate from"),
	                                                  qleImportFile->text(), tr(kFileFilter));
	if (!name.isEmpty()) {
		qleImportFile->setText(QDir::toNativeSeparators(name));
	}
}

// Checks the file on every edit of the path or the password. A valid identity hides the password
// controls and shows its chain. A readable file that fails to import enables the password field
// with a notice. An unreadable file clears and disables the password. Every failure clears the
// chain view and turns Next off.
void CertWizard::on_qleImportFile_textChanged(const QString &text) {
	if (text.isEmpty()) {
		qlePassword->clear();
		resetImportControls();
		setPageComplete(qwpImport, false);
		return;
	}
	QFile file(QDir::fromNativeSeparators(text));
	if (file.open(QIODevice::ReadOnly)) {
		const Settings::KeyPair imported = importCert(file.readAll(), qlePassword->text());
		if (validateCert(imported)) {
			resetImportControls();
			cvImport->setChain(imported.certificates);
			setPageComplete(qwpImport, true);
			return;
		}
		qlePassword->setEnabled(true);
		qlPassword->setEnabled(true);
		qlPasswordNotice->setText(tr("Unable to import. Missing password or incompatible file type."));
		qlPasswordNotice->show();
	} else {
		qlePassword->clear();
		resetImportControls();
	}
	cvImport->setChain({});
	setPageComplete(qwpImport, false);
}

void CertWizard::on_qlePassword_textChanged(const QString &) {
	on_qleImportFile_textChanged(qleImportFile->text());
}

void CertWizard::on_qlIntroText_linkActivated(const QString &link) {
	QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
}

void CertWizard::showPage(int id) {
	if (id == -1) {
		return;
	}
	// Focus moves to the wizard itself, and the filter then sends the first Tab to the page's
	// first focusable child, or to Next when the page has none.
	setFocus(Qt::ActiveWindowFocusReason);
	QWidget *first = Accessibility::findFirstFocusableChild(currentPage());
	tabOrderFilter->setTarget(first ? first : button(QWizard::NextButton));
}

void CertWizard::resetImportControls() {
	qlePassword->setEnabled(false);
	qlPassword->setEnabled(false);
	qlPasswordNotice->clear();
	qlPasswordNotice->hide();
}

void CertWizard::showFileError(QWidget *field, const QString &message) {
	QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), message, field);
}

void CertWizard::setPageComplete(CompletablePage *page, bool complete) {
	page->setComplete(complete);
	// Emitting `completeChanged` makes the wizard ask the page again and enable or disable Next
	// and Finish to match.
	emit page->completeChanged();
}

bool CertWizard::validateCert(const Settings::KeyPair &keyPair) {
	return Identity::validate(keyPair);
}

Settings::KeyPair CertWizard::generateNewCert(QString name, const QString &email) {
	return Identity::generate(std::move(name), email);
}

Settings::KeyPair CertWizard::importCert(const QByteArray &data, const QString &password) {
	return Identity::importPkcs12(data, password);
}

QByteArray CertWizard::exportCert(const Settings::KeyPair &keyPair) {
	return Identity::exportPkcs12(keyPair);
}

#include "moc_CertWizard.cpp"
