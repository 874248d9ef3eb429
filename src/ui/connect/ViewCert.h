#ifndef DRENOT_UI_CONNECT_VIEWCERT_H_
#define DRENOT_UI_CONNECT_VIEWCERT_H_

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>
#include <QtWidgets/QDialog>

class QListWidget;

/// A modal dialog that lists a certificate chain and shows the details of the certificate selected
/// in the list.
class ViewCert : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ViewCert)

public:
	/// chain is leaf first; a certificate equal to an earlier one is listed once.
	ViewCert(const QList< QSslCertificate > &chain, QWidget *parent = nullptr);

	/// Upper-case hexadecimal digits with ":" between the byte pairs: "ab12cd" gives "AB:12:CD".
	static QString prettifyDigest(QString digest);

	/// The certificates the chain list shows, in chain order.
	const QList< QSslCertificate > &certificates() const { return m_certificates; }

public slots:
	void on_Chain_currentRowChanged(int row);

private:
	QList< QSslCertificate > m_certificates;
	QListWidget *m_chain;
	QListWidget *m_details;
};

#endif
