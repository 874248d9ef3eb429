/*
 * Shows a certificate chain in a dialog: the constructor drops repeated certificates, fills the
 * upper list with one line per certificate and lays out an empty details list under it. Selecting
 * a row in the chain list calls on_Chain_currentRowChanged, which connectSlotsByName wires through
 * the list's object name "Chain". That slot rebuilds the details list from the subject names,
 * validity dates, serial, public key, SHA-1 and SHA-256 digests, email and DNS alternative names
 * and issuer names. Name values pass through unescapeHexSequences before they are shown.
 */
#include "ui/connect/ViewCert.h"

#include "core/OsInfo.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtNetwork/QSslKey>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// A certificate without common name and organization gets a chain row of just the separating
// space.
QString firstOf(const QStringList &values) {
	return values.isEmpty() ? QString() : unescapeHexSequences(values.first());
}

/// "Label: value" for each value of a name field; nothing for a field without value.
void addNameLines(QStringList &lines, const QString &label, const QStringList &values) {
	// A field with several values gives one line per value, each repeating the label.
	for (const QString &value : unescapeHexSequencesList(values)) {
		lines << QStringLiteral("%1: %2").arg(label, value);
	}
}

// Any algorithm other than RSA and EC falls to the DSA label.
QString keyAlgorithmName(QSsl::KeyAlgorithm algorithm) {
	switch (algorithm) {
	case QSsl::Rsa:
		return ViewCert::tr("RSA");
	case QSsl::Ec:
		return ViewCert::tr("EC");
	default:
		return ViewCert::tr("DSA");
	}
}

} // namespace

ViewCert::ViewCert(const QList< QSslCertificate > &chain, QWidget *parent) : QDialog(parent) {
	// Keeps the order in which certificates are first seen while dropping any equal to an earlier
	// one; each check scans the list kept so far.
	for (const QSslCertificate &certificate : chain) {
		if (!m_certificates.contains(certificate)) {
			m_certificates << certificate;
		}
	}
	setWindowTitle(tr("Certificate Chain Details"));

	QGroupBox *chainBox = new QGroupBox(tr("Certificate chain"), this);
	m_chain = new QListWidget(chainBox);
	// The object name must stay "Chain": connectSlotsByName below binds on_Chain_currentRowChanged
	// by it.
	m_chain->setObjectName(QStringLiteral("Chain"));
	QHBoxLayout *chainLayout = new QHBoxLayout(chainBox);
	chainLayout->addWidget(m_chain);

	QGroupBox *detailsBox = new QGroupBox(tr("Certificate details"), this);
	m_details = new QListWidget(detailsBox);
	m_details->setObjectName(QStringLiteral("Details"));
	QHBoxLayout *detailsLayout = new QHBoxLayout(detailsBox);
	detailsLayout->addWidget(m_details);

	QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
	connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

	QVBoxLayout *layout = new QVBoxLayout(this);
	layout->addWidget(chainBox);
	layout->addWidget(detailsBox);
	layout->addWidget(buttons);

	// Chain rows follow m_certificates one to one, so a row index selects the certificate at that
	// index.
	for (const QSslCertificate &certificate : m_certificates) {
		m_chain->addItem(QStringLiteral("%1 %2").arg(firstOf(certificate.subjectInfo(QSslCertificate::CommonName)),
		                                             firstOf(certificate.subjectInfo(QSslCertificate::Organization))));
	}
	// Called after m_chain exists and has its name; the selection slot is wired only here, as the
	// constructor makes no connect call for it.
	QMetaObject::connectSlotsByName(this);
	resize(510, 300);
}

QString ViewCert::prettifyDigest(QString digest) {
	// Upper case first, so the result has upper-case digits whatever case the input has.
	digest = digest.toUpper();
	// Each insertion adds one character, so stepping by 3 lands after the next pair: "AB12CD"
	// becomes "AB:12CD", then "AB:12:CD", and at 8 the loop stops with no colon at the end.
	for (int position = 2; position < digest.length(); position += 3) {
		digest.insert(position, QLatin1Char(':'));
	}
	return digest;
}

void ViewCert::on_Chain_currentRowChanged(int row) {
	// Cleared first, so a row of -1, as with no selection, or one out of range leaves the details
	// empty.
	m_details->clear();
	if (row < 0 || row >= m_certificates.size()) {
		return;
	}
	const QSslCertificate &certificate = m_certificates.at(row);
	QStringList lines;
	addNameLines(lines, tr("Common Name"), certificate.subjectInfo(QSslCertificate::CommonName));
	addNameLines(lines, tr("Organization"), certificate.subjectInfo(QSslCertificate::Organization));
	addNameLines(lines, tr("Subunit"), certificate.subjectInfo(QSslCertificate::OrganizationalUnitName));
	addNameLines(lines, tr("Country"), certificate.subjectInfo(QSslCertificate::CountryName));
	addNameLines(lines, tr("Locality"), certificate.subjectInfo(QSslCertificate::LocalityName));
	addNameLines(lines, tr("State"), certificate.subjectInfo(QSslCertificate::StateOrProvinceName));
	lines << tr("Valid from: %1").arg(certificate.effectiveDate().toString(Qt::TextDate));
	lines << tr("Valid to: %1").arg(certificate.expiryDate().toString(Qt::TextDate));
	// Colons are stripped and the hex round trip gives lower-case hex: "0A:1B" becomes "0a1b".
	lines << tr("Serial: %1")
	             .arg(QString::fromLatin1(QByteArray::fromHex(certificate.serialNumber().replace(':', "")).toHex()));
	const QSslKey key = certificate.publicKey();
	lines << tr("Public Key: %1 bits %2").arg(key.length()).arg(keyAlgorithmName(key.algorithm()));
	lines << tr("Digest (SHA-1): %1")
	             .arg(prettifyDigest(QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex())));
	lines << tr("Digest (SHA-256): %1")
	             .arg(prettifyDigest(QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex())));
	// Only email and DNS alternative names are listed; other entry types are left out.
	const QMultiMap< QSsl::AlternativeNameEntryType, QString > alternatives = certificate.subjectAlternativeNames();
	for (const QString &mail : alternatives.values(QSsl::EmailEntry)) {
		lines << tr("Email: %1").arg(mail);
	}
	for (const QString &dns : alternatives.values(QSsl::DnsEntry)) {
		lines << tr("DNS: %1").arg(dns);
	}
	// An empty line separates the subject block from the issuer block.
	lines << QString() << tr("Issued by:");
	addNameLines(lines, tr("Common Name"), certificate.issuerInfo(QSslCertificate::CommonName));
	addNameLines(lines, tr("Organization"), certificate.issuerInfo(QSslCertificate::Organization));
	addNameLines(lines, tr("Unit Name"), certificate.issuerInfo(QSslCertificate::OrganizationalUnitName));
	addNameLines(lines, tr("Country"), certificate.issuerInfo(QSslCertificate::CountryName));
	addNameLines(lines, tr("Locality"), certificate.issuerInfo(QSslCertificate::LocalityName));
	addNameLines(lines, tr("State"), certificate.issuerInfo(QSslCertificate::StateOrProvinceName));
	m_details->addItems(lines);
}

#include "moc_ViewCert.cpp"
