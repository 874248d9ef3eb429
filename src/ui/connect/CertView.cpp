/*
 * Shows a summary of a certificate chain in a four-row grid of caption and value labels, with the
 * values taken from the chain's first certificate and, for the issuer, its last one. `setChain`
 * stores the chain, fills or clears the labels, and refreshes the accessible text of the group
 * box.
 */
#include "ui/connect/CertView.h"

#include "core/OsInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {

// Yields the first entry, or an empty string when the certificate has no such field.
QString firstOf(const QStringList &values) {
	return values.isEmpty() ? QString() : values.first();
}

} // namespace

CertView::CertView(QWidget *parent) : AccessibleQGroupBox(parent) {
	QGridLayout *grid = new QGridLayout(this);
	// The captions are only marked for translation here and translated by `tr` in the loop, so the
	// rows follow the current language.
	const char *captions[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Email"), QT_TR_NOOP("Issuer"), QT_TR_NOOP("Expiry Date")};
	// Pointers to the member pointers let the loop store each new value label in its member, row
	// by row in the order of the captions.
	QLabel **values[] = {&m_name, &m_email, &m_issuer, &m_expiry};
	for (int row = 0; row < 4; ++row) {
		QLabel *caption = new QLabel(tr(captions[row]), this);
		grid->addWidget(caption, row, 0, Qt::AlignLeft);
		QLabel *value = new QLabel(this);
		value->setWordWrap(true);
		// The expiry date keeps the automatic format for its red form; the names are shown as typed.
		value->setTextFormat(row == 3 ? Qt::AutoText : Qt::PlainText);
		grid->addWidget(value, row, 1);
		*values[row] = value;
	}
	m_name->setObjectName(QStringLiteral("Name"));
	m_email->setObjectName(QStringLiteral("Email"));
	m_issuer->setObjectName(QStringLiteral("Issuer"));
	m_expiry->setObjectName(QStringLiteral("Expiry"));
	grid->setColumnStretch(1, 1);
}

void CertView::setChain(const QList< QSslCertificate > &chain) {
	m_chain = chain;
	if (chain.isEmpty()) {
		for (QLabel *label : {m_name, m_email, m_issuer, m_expiry}) {
			label->clear();
		}
		updateAccessibleText();
		return;
	}

	const QSslCertificate &leaf = chain.first();
	const QString name = firstOf(leaf.subjectInfo(QSslCertificate::CommonName));
	const QString shownName = unescapeHexSequences(name);
	// One fixed default common name is replaced by the translated default user name; any other
	// name is shown after its hex escapes are decoded.
	m_name->setText(shownName == QLatin1String("Palvor User") ? tr("Drenot User") : shownName);

	const QStringList emails = leaf.subjectAlternativeNames().values(QSsl::EmailEntry);
	m_email->setText(emails.isEmpty() ? tr("(none)") : emails.join(QLatin1Char('\n')));

	const QDateTime expiry = leaf.expiryDate();
	const QString expiryText = QLocale::system().toString(expiry.toLocalTime(), QLocale::ShortFormat);
	// A certificate that expires exactly now already counts as expired; the date is HTML-escaped
	// before it is wrapped in the red markup.
	if (expiry <= QDateTime::currentDateTime()) {
		m_expiry->setText(QStringLiteral("<font color=\"red\"><b>%1</b></font>").arg(expiryText.toHtmlEscaped()));
	} else {
		m_expiry->setText(expiryText);
	}

	// With a chain of more than one certificate the issuer is read from the last one; a lone
	// certificate names its own issuer.
	const QSslCertificate &issuerCertificate = chain.size() > 1 ? chain.last() : leaf;
	const QString issuer = firstOf(issuerCertificate.issuerInfo(QSslCertificate::CommonName));
	// The issuer is compared with the leaf's raw name before decoding, so a lone certificate named
	// "alice" and issued by "alice" shows "Self-signed".
	m_issuer->setText(issuer == name ? tr("Self-signed") : unescapeHexSequences(issuer));

	updateAccessibleText();
}

#include "moc_CertView.cpp"
