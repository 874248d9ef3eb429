/*
 * Builds the certificate wizard's six pages in code and gives every control its translated,
 * branded texts. setupUi creates the widgets with small factory helpers that set object names and
 * parents, registers each page under its PageId, and then calls retranslateUi once. retranslateUi
 * sets every text from scratch, so calling it again replaces them all. A HeightForWidthKeeper is
 * installed as an event filter on all six pages. It grows a page, and the wizard window if needed,
 * whenever a resize or layout request changes how tall the page's wrapped labels must be.
 */
#include "ui/connect/CertificatesForm.h"

#include "branding/Branding.h"
#include "ui/connect/CertView.h"
#include "ui/widgets/CompletablePage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWizard>

#include <algorithm>
#include <initializer_list>

namespace {

/// A form text, translated and branded.
QString text(const char *source) {
	// Strings marked with QT_TRANSLATE_NOOP are only recorded for extraction. The lookup happens
	// here, in the "Certificates" context, so a marker that names another context would never find
	// its translation.
	return Drenot::brand(QCoreApplication::translate("Certificates", source));
}

// Each source is translated and wrapped in its own paragraph element, in argument order. For
// example, two sources give "<p>A</p><p>B</p>". An empty list gives an empty string.
QString paragraphs(std::initializer_list< const char * > sources) {
	QString html;
	for (const char *source : sources) {
		html += QStringLiteral("<p>%1</p>").arg(text(source));
	}
	return html;
}

// Returns the same pointer it was given, so creation, naming and assignment fit into one
// expression. The object name is what the widget can be looked up by later.
template < typename Widget > Widget *named(Widget *widget, const char *name) {
	widget->setObjectName(QLatin1String(name));
	return widget;
}

// Word wrap gives the label a height-for-width layout. That is exactly what HeightForWidthKeeper
// measures.
QLabel *wrappingLabel(QWidget *parent, const char *name) {
	QLabel *label = named(new QLabel(parent), name);
	label->setWordWrap(true);
	return label;
}

// The icon comes from the resource path given, shown at 32 by 32 pixels. The radio buttons on the
// welcome page therefore share one size whatever their source images are.
QRadioButton *choice(QWidget *parent, const char *name, const char *icon) {
	QRadioButton *button = named(new QRadioButton(parent), name);
	button->setIcon(QIcon(QLatin1String(icon)));
	button->setIconSize(QSize(32, 32));
	return button;
}

/// Keeps a wizard page as tall as its layout needs at the page's width, and the wizard tall enough
/// to show it. The wizard sizes itself from its pages' minimum sizes, which leave out the height
/// wrapped texts need at a given width, and it does not follow later changes of them: a page with
/// long texts and a certificate box would squeeze its texts and cut them off.
class HeightForWidthKeeper : public QObject {
public:
	using QObject::QObject;

	// Only resize and layout-request events trigger a refit. The cast assumes the filter is
	// installed on widgets only, as setupUi does. The event is always passed on, never swallowed.
	bool eventFilter(QObject *watched, QEvent *event) override {
		if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
			fit(static_cast< QWidget * >(watched));
		}
		return QObject::eventFilter(watched, event);
	}

private:
	static void fit(QWidget *page) {
		// A page without a layout, or whose layout has no height-for-width items, is left as it
		// is.
		QLayout *layout = page->layout();
		if (!layout || !layout->hasHeightForWidth()) {
			return;
		}
		// This is the height the whole layout needs when squeezed to the page's current width,
		// wrapped labels included.
		const int needed = layout->totalHeightForWidth(page->width());
		// Setting the minimum only when it differs keeps this from looping. The layout request
		// that update() posts brings the page back here, finds the same height, and stops.
		if (needed != page->minimumHeight()) {
			page->setMinimumHeight(needed);
			// The page may have grown while its layout was not active: lay it out again at its size.
			layout->update();
		}
		// Only a visible page inside a parent can overflow the wizard's page area. Hidden pages
		// just keep their new minimum until they are shown.
		QWidget *frame = page->parentWidget();
		if (!page->isVisible() || !frame) {
			return;
		}
		// The part of the page below the area the wizard gives it; the window grows by that much.
		const int overflow = page->geometry().top() + needed - 1 - frame->contentsRect().bottom();
		if (overflow > 0) {
			QWidget *window = page->window();
			// Taking the maximum means the window's minimum height only ever grows here. Texts
			// that later need less room never shrink the window.
			window->setMinimumHeight(std::max(window->minimumHeight(), window->height() + overflow));
		}
	}
};

// Sets the four texts a certificate box shows or announces: title, tooltip, What's This help and
// accessible name. Each is translated and branded through text().
void describeBox(CertView *box, const char *title, const char *toolTip, const char *whatsThis,
                 const char *accessibleName) {
	box->setTitle(text(title));
	box->setToolTip(text(toolTip));
	box->setWhatsThis(text(whatsThis));
	box->setAccessibleName(text(accessibleName));
}

/// A caption and its field in one row of a grid; the caption is the field's buddy.
QLineEdit *addFieldRow(QGridLayout *grid, int row, QLabel *&caption, const char *captionName, const char *fieldName) {
	// The grid must already be installed on its page, since the caption and field take the grid's
	// parent widget as theirs. The caption goes out through the reference parameter, the field is
	// returned, and they fill columns 0 and 1 of the row.
	QWidget *page = grid->parentWidget();
	caption = named(new QLabel(page), captionName);
	QLineEdit *field = named(new QLineEdit(page), fieldName);
	caption->setBuddy(field);
	grid->addWidget(caption, row, 0);
	grid->addWidget(field, row, 1);
	return field;
}

/// A file row: caption, field and the button that opens a file dialog.
QLineEdit *addFileRow(QGridLayout *grid, int row, QLabel *&caption, const char *captionName, const char *fieldName,
                      QPushButton *&button, const char *buttonName, const char *icon) {
	// This adds a third column with the file button. That is why the rows around file rows span
	// three columns.
	QLineEdit *field = addFieldRow(grid, row, caption, captionName, fieldName);
	button = named(new QPushButton(grid->parentWidget()), buttonName);
	button->setIcon(QIcon(QLatin1String(icon)));
	grid->addWidget(button, row, 2);
	return field;
}

// Inserted into the email field's tooltip and accessible description through a %1 placeholder
// after translation, so translators never see or change it.
const char kExampleEmail[] = "john.doe@example.com";
const char kDocumentationLink[] = "https://drenot.org/documentation/user/certificates/";

} // namespace

namespace Ui {

void Certificates::setupUi(QWizard *wizard) {
	// A name set by the caller before setup is kept. Only an unnamed wizard gets the default.
	if (wizard->objectName().isEmpty()) {
		wizard->setObjectName(QStringLiteral("Certificates"));
	}
	// This is only the starting size. HeightForWidthKeeper raises the minimum height later when
	// texts need more room.
	wizard->resize(669, 606);
	wizard->setWizardStyle(QWizard::ClassicStyle);

	// The welcome page stacks the intro text, the current certificate and the four choices, in
	// that order, in one column.
	qwpWelcome = named(new QWizardPage(wizard), "qwpWelcome");
	QVBoxLayout *welcome = new QVBoxLayout(qwpWelcome);
	qlIntroText = wrappingLabel(qwpWelcome, "qlIntroText");
	qlIntroText->setTextFormat(Qt::RichText);
	cvWelcome = named(new CertView(qwpWelcome), "cvWelcome");
	qrbQuick = choice(qwpWelcome, "qrbQuick", "skin:actions/bookmark-new.svg");
	qrbCreate = choice(qwpWelcome, "qrbCreate", "skin:actions/document-new.svg");
	// Creating a new certificate is the preselected choice. Export starts disabled and stays so
	// unless code outside this form enables it.
	qrbCreate->setChecked(true);
	qrbImport = choice(qwpWelcome, "qrbImport", "skin:actions/document-open.svg");
	qrbExport = choice(qwpWelcome, "qrbExport", "skin:actions/document-save-as.svg");
	qrbExport->setEnabled(false);
	for (QWidget *widget : {static_cast< QWidget * >(qlIntroText), static_cast< QWidget * >(cvWelcome),
	                        static_cast< QWidget * >(qrbQuick), static_cast< QWidget * >(qrbCreate),
	                        static_cast< QWidget * >(qrbImport), static_cast< QWidget * >(qrbExport)}) {
		welcome->addWidget(widget);
	}
	// The stretch takes up spare height below the choices, so they stay packed under the text
	// instead of spreading apart.
	welcome->addStretch(1);
	wizard->setPage(Welcome, qwpWelcome);

	// The new, import and export pages are CompletablePage instances. The welcome, replace and
	// finish pages are plain wizard pages.
	qwpNew = named(new CompletablePage(wizard), "qwpNew");
	QGridLayout *newGrid = new QGridLayout(qwpNew);
	qlNewText = wrappingLabel(qwpNew, "qlNewText");
	// The intro text spans both columns of the name and email rows. The error label sits under the
	// fields only, in column 1.
	newGrid->addWidget(qlNewText, 0, 0, 1, 2);
	qleName = addFieldRow(newGrid, 1, qlName, "qlName", "qleName");
	qleEmail = addFieldRow(newGrid, 2, qlEmail, "qlEmail", "qleEmail");
	qlError = wrappingLabel(qwpNew, "qlError");
	newGrid->addWidget(qlError, 3, 1);
	// The stretch in the first empty row keeps the rows above at their natural height, in the same
	// way as on the other grid pages.
	newGrid->setRowStretch(4, 1);
	wizard->setPage(New, qwpNew);

	qwpImport = named(new CompletablePage(wizard), "qwpImport");
	QGridLayout *importGrid = new QGridLayout(qwpImport);
	qlImportText = wrappingLabel(qwpImport, "qlImportText");
	// Import and export texts span three columns because their file rows have a caption, a field
	// and a button.
	importGrid->addWidget(qlImportText, 0, 0, 1, 3);
	qleImportFile = addFileRow(importGrid, 1, qlImportFile, "qlImportFile", "qleImportFile", qpbImportFile,
	                           "qpbImportFile", "skin:actions/document-open.svg");
	qlePassword = addFieldRow(importGrid, 2, qlPassword, "qlPassword", "qlePassword");
	// Password mode hides the typed characters of the PKCS#12 password.
	qlePassword->setEchoMode(QLineEdit::Password);
	qlPasswordNotice = wrappingLabel(qwpImport, "qlPasswordNotice");
	QFont bold = qlPasswordNotice->font();
	bold.setBold(true);
	qlPasswordNotice->setFont(bold);
	// A style sheet colour overrides the palette, so the notice stays red whatever the theme.
	qlPasswordNotice->setStyleSheet(QStringLiteral("color:#ff0000;"));
	importGrid->addWidget(qlPasswordNotice, 3, 0, 1, 3);
	cvImport = named(new CertView(qwpImport), "cvImport");
	importGrid->addWidget(cvImport, 4, 0, 1, 3);
	importGrid->setRowStretch(5, 1);
	wizard->setPage(Import, qwpImport);

	qwpExport = named(new CompletablePage(wizard), "qwpExport");
	QGridLayout *exportGrid = new QGridLayout(qwpExport);
	qlExport = wrappingLabel(qwpExport, "qlExport");
	exportGrid->addWidget(qlExport, 0, 0, 1, 3);
	qleExportFile = addFileRow(exportGrid, 1, qlExportFile, "qlExportFile", "qleExportFile", qpbExportFile,
	                           "qpbExportFile", "skin:actions/document-save-as.svg");
	cvExport = named(new CertView(qwpExport), "cvExport");
	exportGrid->addWidget(cvExport, 2, 0, 1, 3);
	exportGrid->setRowStretch(3, 1);
	wizard->setPage(Export, qwpExport);

	qwpReplace = named(new QWizardPage(wizard), "qwpReplace");
	QGridLayout *replaceGrid = new QGridLayout(qwpReplace);
	qlReplace = wrappingLabel(qwpReplace, "qlReplace");
	replaceGrid->addWidget(qlReplace, 0, 0, 1, 2);
	cvCurrent = named(new CertView(qwpReplace), "cvCurrent");
	cvNew = named(new CertView(qwpReplace), "cvNew");
	replaceGrid->addWidget(cvCurrent, 1, 0);
	replaceGrid->addWidget(cvNew, 1, 1);
	// Equal stretch factors split the width evenly between the current and the new certificate, so
	// the two boxes can be compared side by side.
	replaceGrid->setColumnStretch(0, 1);
	replaceGrid->setColumnStretch(1, 1);
	wizard->setPage(Replace, qwpReplace);

	qwpFinish = named(new QWizardPage(wizard), "qwpFinish");
	QVBoxLayout *finish = new QVBoxLayout(qwpFinish);
	qlFinishText = wrappingLabel(qwpFinish, "qlFinishText");
	finish->addWidget(qlFinishText);
	finish->addStretch(1);
	wizard->setPage(Finish, qwpFinish);

	// The wizard is the keeper's parent and deletes it along with the pages. One keeper serves all
	// six pages, because fit works only on the page it is given.
	auto *keeper = new HeightForWidthKeeper(wizard);
	for (QWidget *page : {static_cast< QWidget * >(qwpWelcome), static_cast< QWidget * >(qwpNew),
	                      static_cast< QWidget * >(qwpImport), static_cast< QWidget * >(qwpExport),
	                      static_cast< QWidget * >(qwpReplace), static_cast< QWidget * >(qwpFinish)}) {
		page->installEventFilter(keeper);
	}

	// Tab order runs through controls on every page, but only the visible page's controls take
	// focus. The chain therefore moves through the choices, then the import, export and
	// new-certificate fields.
	QWidget::setTabOrder(qrbQuick, qrbCreate);
	QWidget::setTabOrder(qrbCreate, qrbImport);
	QWidget::setTabOrder(qrbImport, qrbExport);
	QWidget::setTabOrder(qrbExport, qleImportFile);
	QWidget::setTabOrder(qleImportFile, qpbImportFile);
	QWidget::setTabOrder(qpbImportFile, qlePassword);
	QWidget::setTabOrder(qlePassword, qleExportFile);
	QWidget::setTabOrder(qleExportFile, qpbExportFile);
	QWidget::setTabOrder(qpbExportFile, qleName);
	QWidget::setTabOrder(qleName, qleEmail);

	// Texts are set only after every widget exists, since retranslateUi dereferences each field
	// without checking.
	retranslateUi(wizard);
}

// Every visible string is set here and none in setupUi. Calling this again, for example after a
// language change, updates the whole form.
void Certificates::retranslateUi(QWizard *wizard) {
	wizard->setWindowTitle(text(QT_TRANSLATE_NOOP("Certificates", "Certificate Management")));

	qwpWelcome->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "Certificate Authentication")));
	qwpWelcome->setSubTitle(
	    text(QT_TRANSLATE_NOOP("Certificates", "Authenticating to servers without using passwords")));
	// The intro is two paragraphs plus a third built from a template. %1 is the translated
	// sentence, %2 the documentation link and %3 the translated link text. Only this label forces
	// rich text, so the link is always rendered as a link.
	qlIntroText->setText(
	    paragraphs({QT_TRANSLATE_NOOP("Certificates",
	                                  "Palvor can use certificates to authenticate with servers. Using certificates "
	                                  "avoids passwords, meaning you don't need to disclose any password to the "
	                                  "remote site. It also enables very easy user registration and a client side "
	                                  "friends list independent of servers."),
	                QT_TRANSLATE_NOOP("Certificates", "While Palvor can work without certificates, the majority of "
	                                                  "servers will expect you to have one.")}) +
	    QStringLiteral("<p>%1<a href=\"%2\">%3</a>.</p>")
	        .arg(text(QT_TRANSLATE_NOOP(
	                 "Certificates",
	                 "Creating a new certificate automatically is sufficient for most use cases. But Palvor also "
	                 "supports certificates representing trust in the users ownership of an email address. These "
	                 "certificates are issued by third parties. For more information see our ")),
	             QLatin1String(kDocumentationLink),
	             text(QT_TRANSLATE_NOOP("Certificates", "user certificate documentation"))));
	describeBox(cvWelcome, QT_TRANSLATE_NOOP("Certificates", "Current Certificate"),
	            QT_TRANSLATE_NOOP("Certificates", "Current certificate"),
	            QT_TRANSLATE_NOOP("Certificates", "This is the certificate Palvor currently uses."),
	            QT_TRANSLATE_NOOP("Certificates", "Displays current certificate"));
	qrbQuick->setText(text(QT_TRANSLATE_NOOP("Certificates", "Automatic certificate creation")));
	qrbCreate->setText(text(QT_TRANSLATE_NOOP("Certificates", "Create a new certificate")));
	qrbCreate->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Create a new certificate")));
	qrbCreate->setWhatsThis(text(QT_TRANSLATE_NOOP("Certificates", "This will create a new certificate.")));
	qrbImport->setText(text(QT_TRANSLATE_NOOP("Certificates", "Import a certificate")));
	qrbImport->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Import certificate from file")));
	qrbImport->setWhatsThis(text(QT_TRANSLATE_NOOP("Certificates", "This will import a certificate from file.")));
	qrbExport->setText(text(QT_TRANSLATE_NOOP("Certificates", "Export current certificate")));
	qrbExport->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Export Certificate")));
	qrbExport->setWhatsThis(text(QT_TRANSLATE_NOOP("Certificates", "This will export a certificate to file.")));

	qwpImport->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "Import Certificate")));
	qwpImport->setSubTitle(text(QT_TRANSLATE_NOOP("Certificates", "PKCS #12 Certificate import")));
	qlImportText->setText(paragraphs(
	    {QT_TRANSLATE_NOOP("Certificates",
	                       "Palvor can import certificates stored in PKCS #12 format. This is the format used when "
	                       "exporting a key from Palvor, and also when exporting keys from Firefox, Internet "
	                       "Explorer, Opera etc."),
	     QT_TRANSLATE_NOOP("Certificates", "If the file is password protected, you will need the password to import "
	                                       "the certificate.")}));
	qlImportFile->setText(text(QT_TRANSLATE_NOOP("Certificates", "Import from")));
	qleImportFile->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Filename to import from")));
	qleImportFile->setWhatsThis(
	    text(QT_TRANSLATE_NOOP("Certificates", "This is the filename you wish to import a certificate from.")));
	qleImportFile->setAccessibleName(text(QT_TRANSLATE_NOOP("Certificates", "Certificate file to import")));
	qleImportFile->setAccessibleDescription(
	    text(QT_TRANSLATE_NOOP("Certificates", "Use the \"open\" button to select a file using a dialog.")));
	qpbImportFile->setText(text(QT_TRANSLATE_NOOP("Certificates", "Open...")));
	qpbImportFile->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Select file to import from")));
	qlPassword->setText(text(QT_TRANSLATE_NOOP("Certificates", "Password")));
	qlePassword->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Password for PKCS#12 file")));
	qlePassword->setWhatsThis(text(
	    QT_TRANSLATE_NOOP("Certificates", "This is the password for the PKCS#12 file containing your certificate.")));
	qlePassword->setAccessibleName(text(QT_TRANSLATE_NOOP("Certificates", "Certificate password")));
	describeBox(cvImport, QT_TRANSLATE_NOOP("Certificates", "Certificate Details"),
	            QT_TRANSLATE_NOOP("Certificates", "Certificate to import"),
	            QT_TRANSLATE_NOOP("Certificates", "This is the certificate you are importing."),
	            QT_TRANSLATE_NOOP("Certificates", "Displays imported certificate"));

	qwpReplace->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "Replace Certificate")));
	qwpReplace->setSubTitle(
	    text(QT_TRANSLATE_NOOP("Certificates", "Replace existing certificate with new certificate?")));
	qlReplace->setText(paragraphs(
	    {QT_TRANSLATE_NOOP("Certificates",
	                       "You already have a certificate stored in Palvor, and you are about to replace it."),
	     QT_TRANSLATE_NOOP("Certificates",
	                       "If you are upgrading to a certificate issued to you by a trusted CA and the email "
	                       "addresses match your current certificate, this is completely safe, and servers you "
	                       "connect to will automatically recognize the strong certificate for your email address."),
	     QT_TRANSLATE_NOOP("Certificates",
	                       "If this is not the case, you will no longer be recognized by any server you previously "
	                       "have authenticated with. If you haven't been registered on any server yet, this is "
	                       "nothing to worry about."),
	     QT_TRANSLATE_NOOP("Certificates", "Are you sure you wish to replace your certificate?")}));
	describeBox(
	    cvCurrent, QT_TRANSLATE_NOOP("Certificates", "Current Certificate"),
	    QT_TRANSLATE_NOOP("Certificates", "Current certificate"),
	    QT_TRANSLATE_NOOP("Certificates", "This is the certificate Palvor currently uses. It will be replaced."),
	    QT_TRANSLATE_NOOP("Certificates", "Displays current certificate"));
	describeBox(cvNew, QT_TRANSLATE_NOOP("Certificates", "New Certificate"),
	            QT_TRANSLATE_NOOP("Certificates", "New certificate"),
	            QT_TRANSLATE_NOOP("Certificates", "This is the new certificate that will replace the old one."),
	            QT_TRANSLATE_NOOP("Certificates", "Displays new certificate"));

	qwpExport->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "Export Certificate")));
	qwpExport->setSubTitle(text(QT_TRANSLATE_NOOP("Certificates", "Make a backup of your certificate")));
	qlExport->setText(paragraphs(
	    {QT_TRANSLATE_NOOP("Certificates",
	                       "If you ever lose your current certificate, which will happen if your computer suffers a "
	                       "hardware failure or you reinstall your machine, you will no longer be able to "
	                       "authenticate to any server you are registered on. It is therefore <b>mandatory</b> that "
	                       "you make a backup of your certificate. We strongly recommend you store this backup on "
	                       "removable storage, such as a USB flash drive."),
	     QT_TRANSLATE_NOOP("Certificates",
	                       "Note that this file will not be encrypted, and if anyone gains access to it, they will be "
	                       "able to impersonate you, so take good care of it.")}));
	qlExportFile->setText(text(QT_TRANSLATE_NOOP("Certificates", "Export to")));
	qleExportFile->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Filename to export to")));
	qleExportFile->setWhatsThis(
	    text(QT_TRANSLATE_NOOP("Certificates", "This is the filename you wish to export a certificate to.")));
	qleExportFile->setAccessibleName(text(QT_TRANSLATE_NOOP("Certificates", "File to export certificate to")));
	qleExportFile->setAccessibleDescription(
	    text(QT_TRANSLATE_NOOP("Certificates", "Use the \"save as\" button to select a file using a dialog.")));
	qpbExportFile->setText(text(QT_TRANSLATE_NOOP("Certificates", "Save As...")));
	describeBox(
	    cvExport, QT_TRANSLATE_NOOP("Certificates", "Certificate Details"),
	    QT_TRANSLATE_NOOP("Certificates", "Current certificate"),
	    QT_TRANSLATE_NOOP("Certificates", "This is the certificate Palvor currently uses. It will be exported."),
	    QT_TRANSLATE_NOOP("Certificates", "Displays current certificate"));

	qwpNew->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "New Certificate")));
	qwpNew->setSubTitle(
	    text(QT_TRANSLATE_NOOP("Certificates", "Generate a new certificate for strong authentication")));
	qlNewText->setText(paragraphs(
	    {QT_TRANSLATE_NOOP("Certificates",
	                       "Palvor will now generate a strong certificate for authentication to servers."),
	     QT_TRANSLATE_NOOP("Certificates",
	                       "If you wish, you may provide some additional information to be stored in the "
	                       "certificate, which will be presented to servers when you connect. If you provide a valid "
	                       "email address, you can upgrade to a CA issued email certificate later on, which provides "
	                       "strong identification.")}));
	qlName->setText(text(QT_TRANSLATE_NOOP("Certificates", "Name")));
	qleName->setToolTip(text(QT_TRANSLATE_NOOP("Certificates", "Your name (e.g. John Doe)")));
	qleName->setWhatsThis(text(QT_TRANSLATE_NOOP(
	    "Certificates",
	    "This is your name, and will be filled out in the certificate. This field is entirely optional.")));
	qleName->setAccessibleDescription(text(QT_TRANSLATE_NOOP("Certificates", "Your name. For example: John Doe")));
	qlEmail->setText(text(QT_TRANSLATE_NOOP("Certificates", "Email")));
	// The example address is substituted after translation and branding. A translation must keep
	// the %1 placeholder, or no example appears.
	qleEmail->setToolTip(
	    text(QT_TRANSLATE_NOOP("Certificates", "Your email address (e.g. %1)")).arg(QLatin1String(kExampleEmail)));
	qleEmail->setWhatsThis(text(QT_TRANSLATE_NOOP(
	    "Certificates", "This is your email address. It is strongly recommended to provide a valid email "
	                    "address, as this will allow you to upgrade to a strong certificate without "
	                    "authentication problems.")));
	qleEmail->setAccessibleDescription(text(QT_TRANSLATE_NOOP("Certificates", "Your email address. For example: %1"))
	                                       .arg(QLatin1String(kExampleEmail)));

	qwpFinish->setTitle(text(QT_TRANSLATE_NOOP("Certificates", "Finish")));
	qwpFinish->setSubTitle(
	    text(QT_TRANSLATE_NOOP("Certificates", "Certificate-based authentication is ready for use")));
	qlFinishText->setText(text(QT_TRANSLATE_NOOP("Certificates", "Enjoy using Palvor with strong authentication.")));
}

} // namespace Ui
