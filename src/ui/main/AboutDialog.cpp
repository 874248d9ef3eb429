/*
 * Builds the about box: an icon beside a rich-text header, above a row with a flat licenses button
 * and the default OK button. It opens the license file on request. headerHtml is static, so the
 * header text can be built without a dialog.
 */
#include "ui/main/AboutDialog.h"

#include "branding/Branding.h"
#include "platform/MessageBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent, const QIcon &icon) : QDialog(parent) {
	setWindowTitle(Drenot::brand(tr("About Palvor")));

	auto *iconLabel = new QLabel(this);
	iconLabel->setObjectName(QStringLiteral("qlIcon"));
	iconLabel->setPixmap(icon.pixmap(128, 128));
	auto *textLabel = new QLabel(this);
	textLabel->setObjectName(QStringLiteral("qlAbout"));
	textLabel->setTextFormat(Qt::RichText);
	textLabel->setText(headerHtml());
	// Text can be selected and links followed by mouse or keyboard; setOpenExternalLinks hands a
	// clicked link to the desktop's handler instead of only emitting a signal.
	textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
	                                   Qt::LinksAccessibleByKeyboard);
	textLabel->setOpenExternalLinks(true);
	auto *firstRow = new QHBoxLayout();
	firstRow->addWidget(iconLabel);
	firstRow->addWidget(textLabel);

	auto *licenses = new QPushButton(Drenot::bilingual(QStringLiteral("Lisanslar"), QStringLiteral("Licenses")), this);
	licenses->setObjectName(QStringLiteral("qpbLicenses"));
	licenses->setFlat(true);
	// The button is not auto-default, so Enter goes to OK, the default button, rather than opening
	// the licenses.
	licenses->setAutoDefault(false);
	licenses->setCursor(Qt::PointingHandCursor);
	connect(licenses, &QPushButton::clicked, this, &AboutDialog::openLicenses);
	auto *ok = new QPushButton(tr("OK"), this);
	ok->setObjectName(QStringLiteral("qpbOK"));
	ok->setDefault(true);
	connect(ok, &QPushButton::clicked, this, &QDialog::accept);
	auto *secondRow = new QHBoxLayout();
	secondRow->addWidget(licenses);
	secondRow->addStretch();
	secondRow->addWidget(ok);

	auto *layout = new QVBoxLayout(this);
	layout->addLayout(firstRow);
	layout->addLayout(secondRow);
}

QString AboutDialog::headerHtml() {
	const QString tagLine = Drenot::bilingual(QStringLiteral("Düşük gecikmeli, yüksek kaliteli sesli sohbet"),
	                                          QStringLiteral("Low-latency, high quality voice chat"));
	const QString address = QString::fromLatin1(kWebAddress).toHtmlEscaped();
	// The address fills both the link target and its visible text, since %4 appears twice. All
	// four values are HTML-escaped, so characters such as < or & show as text and not as markup.
	return QStringLiteral("<h3>%1 (%2)</h3><p><b>%3</b></p><p><tt><a href='%4'>%4</a></tt></p>")
	    .arg(QStringLiteral("Drenot").toHtmlEscaped(), Drenot::displayVersion().toHtmlEscaped(),
	         tagLine.toHtmlEscaped(), address);
}

void AboutDialog::openLicenses() {
	const QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LICENSE.txt")));
	// The message box shows when the file is missing or when the desktop fails to open it.
	if (file.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) {
		return;
	}
	MessageBoxSpec box;
	box.icon = QMessageBox::Information;
	box.title = QStringLiteral("Drenot");
	box.text = Drenot::bilingual(QStringLiteral("Lisans dosyaları bu sürümde bulunamadı."),
	                             QStringLiteral("The license files are not available in this build."));
	box.buttons = QMessageBox::Ok;
	box.parent = this;
	MessageBox::show(box);
}

#include "moc_AboutDialog.cpp"
