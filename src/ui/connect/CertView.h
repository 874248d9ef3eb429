#ifndef DRENOT_UI_CONNECT_CERTVIEW_H_
#define DRENOT_UI_CONNECT_CERTVIEW_H_

#include "ui/widgets/AccessibleQGroupBox.h"

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>

class QLabel;

/// A group box that sums up a certificate chain in four lines: the leaf's name, its e-mail
/// addresses, the issuer and the expiry date (red and bold once expired). Whoever places it sets
/// its title, tool tip and accessible name.
class CertView : public AccessibleQGroupBox {
	Q_OBJECT
	Q_DISABLE_COPY(CertView)

public:
	explicit CertView(QWidget *parent = nullptr);

	/// Shows the chain, leaf first; an empty chain clears the four lines.
	void setChain(const QList< QSslCertificate > &chain);
	const QList< QSslCertificate > &chain() const { return m_chain; }

private:
	QList< QSslCertificate > m_chain;
	QLabel *m_name;
	QLabel *m_email;
	QLabel *m_issuer;
	QLabel *m_expiry;
};

#endif
