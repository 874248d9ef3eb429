#ifndef DRENOT_UI_CONNECT_CERTWIZARD_H_
#define DRENOT_UI_CONNECT_CERTWIZARD_H_

#include "settings/Settings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtWidgets/QWizard>

/// The certificate wizard. Its static functions are the client identity operations (see
/// identity/Identity.h, which they forward to).
class CertWizard : public QWizard {
	Q_OBJECT
	Q_DISABLE_COPY(CertWizard)

public:
	/// The certificate wizard; run modally, it stores the identity it creates in the live settings
	/// when it is finished (ui/connect/CertWizardDialog.cpp).
	explicit CertWizard(QWidget *parent = nullptr);
	~CertWizard() override;
	void accept() override;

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
};

#endif
