/*
 * Builds a one-page certificate wizard with an explanatory text. Finishing it generates a new key
 * pair and stores it in the global settings.
 */
#include "ui/connect/CertWizard.h"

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
	// A missing global state or an identity that fails validation leaves the stored certificate
	// unchanged. The wizard still closes as accepted.
	if (g_globalState && validateCert(identity)) {
		g_globalState->settings.certificate = identity;
	}
	QWizard::accept();
}
