#include "ui/connect/CertWizard.h"

#include "identity/Identity.h"
#include "settings/GlobalState.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizardPage>

CertWizard::CertWizard(QWidget *parent) : QWizard(parent) {
	setWindowTitle(tr("Certificate Management"));
	QWizardPage *page = new QWizardPage(this);
	page->setTitle(tr("Certificate Authentication"));
	QVBoxLayout *layout = new QVBoxLayout(page);
	QLabel *text = new QLabel(tr("A certificate identifies you to the servers you connect to. Finish this "
	                             "wizard to create a new certificate."),
	                          page);
	text->setWordWrap(true);
	layout->addWidget(text);
	addPage(page);
}

CertWizard::~CertWizard() = default;

void CertWizard::accept() {
	const Settings::KeyPair identity = generateNewCert();
	if (g_globalState && validateCert(identity)) {
		g_globalState->settings.certificate = identity;
	}
	QWizard::accept();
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
