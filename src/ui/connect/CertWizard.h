#ifndef DRENOT_UI_CONNECT_CERTWIZARD_H_
#define DRENOT_UI_CONNECT_CERTWIZARD_H_

#include "settings/Settings.h"
#include "ui/connect/CertificatesForm.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtWidgets/QWizard>

class OverrideTabOrderFilter;

/// The certificate wizard: create, import, export or replace the client identity, or leave its
/// creation to the program. Run modally; the identity in the live settings changes only when the
/// user presses Finish on the finish page. Export and import read and write their files on their
/// own pages.
///
/// Its static functions are the client identity operations (see identity/Identity.h, which they
/// forward to).
class CertWizard : public QWizard, public Ui::Certificates {
	Q_OBJECT
	Q_DISABLE_COPY(CertWizard)

public:
	explicit CertWizard(QWidget *parent = nullptr);
	~CertWizard() override;

	bool validateCurrentPage() override;
	int nextId() const override;
	void initializePage(int id) override;

	/// True when the identity is usable: it has a private key, a non-empty chain and no null
	/// certificate in it. Validity dates are not looked at.
	static bool validateCert(const Settings::KeyPair &keyPair);

	/// A new self-signed identity (RSA 2048, one certificate). An empty name gives the common name
	/// "Drenot User". When generation fails the result does not pass `validateCert`.
	static Settings::KeyPair generateNewCert(QString name = QString(), const QString &email = QString());

	/// The identity inside a PKCS#12 blob, or the empty pair when the data is no PKCS#12 form, the
	/// password is wrong, the key is missing, is no RSA key or does not match the certificate.
	/// The password is tried only when the blob does not open without one.
	static Settings::KeyPair importCert(const QByteArray &data, const QString &password = QString());

	/// The identity as a PKCS#12 blob with an empty password (leaf, key, then the rest of the chain
	/// as CA certificates), or empty bytes when the identity holds no certificate or cannot be
	/// exported.
	static QByteArray exportCert(const Settings::KeyPair &keyPair);

public slots:
	void on_qleEmail_textChanged(const QString &text);
	void on_qpbExportFile_clicked();
	void on_qleExportFile_textChanged(const QString &text);
	void on_qpbImportFile_clicked();
	void on_qleImportFile_textChanged(const QString &text);
	void on_qlePassword_textChanged(const QString &text);
	void on_qlIntroText_linkActivated(const QString &link);
	void showPage(int id);

private:
	bool validateNewPage();
	bool validateExportPage();
	bool validateImportPage();
	void resetImportControls();
	/// Shows an error of a file page as a tool tip at the top left corner of the file field.
	void showFileError(QWidget *field, const QString &message);
	void setPageComplete(CompletablePage *page, bool complete);

	Settings::KeyPair currentIdentity;
	Settings::KeyPair newIdentity;
	OverrideTabOrderFilter *tabOrderFilter = nullptr;
};

#endif
