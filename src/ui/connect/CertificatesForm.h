/*
 * Declares the widget pointers the certificate form fills in and the ids its pages are registered
 * under. setupUi creates every page and control as children of the given wizard and stores them
 * here. retranslateUi then sets their texts, and code that drives the wizard reaches the controls
 * through these fields.
 */
#ifndef DRENOT_UI_CONNECT_CERTIFICATESFORM_H_
#define DRENOT_UI_CONNECT_CERTIFICATESFORM_H_

class CertView;
class CompletablePage;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWizard;
class QWizardPage;

namespace Ui {

/// The pages and controls of the certificate wizard, built in code. Page ids are the ones the
/// wizard's navigation uses (welcome 0, new 1, import 2, export 3, replace 4, finish 5).
class Certificates {
public:
	enum PageId { Welcome = 0, New = 1, Import = 2, Export = 3, Replace = 4, Finish = 5 };

	void setupUi(QWizard *wizard);
	void retranslateUi(QWizard *wizard);

	// Each pointer is null until setupUi runs. The wizard's widget hierarchy owns the widgets, and
	// this class never deletes them.
	QWizardPage *qwpWelcome = nullptr;
	QLabel *qlIntroText = nullptr;
	CertView *cvWelcome = nullptr;
	QRadioButton *qrbQuick = nullptr;
	QRadioButton *qrbCreate = nullptr;
	QRadioButton *qrbImport = nullptr;
	QRadioButton *qrbExport = nullptr;

	CompletablePage *qwpNew = nullptr;
	QLabel *qlNewText = nullptr;
	QLabel *qlName = nullptr;
	QLineEdit *qleName = nullptr;
	QLabel *qlEmail = nullptr;
	QLineEdit *qleEmail = nullptr;
	QLabel *qlError = nullptr;

	CompletablePage *qwpImport = nullptr;
	QLabel *qlImportText = nullptr;
	QLabel *qlImportFile = nullptr;
	QLineEdit *qleImportFile = nullptr;
	QPushButton *qpbImportFile = nullptr;
	QLabel *qlPassword = nullptr;
	QLineEdit *qlePassword = nullptr;
	QLabel *qlPasswordNotice = nullptr;
	CertView *cvImport = nullptr;

	CompletablePage *qwpExport = nullptr;
	QLabel *qlExport = nullptr;
	QLabel *qlExportFile = nullptr;
	QLineEdit *qleExportFile = nullptr;
	QPushButton *qpbExportFile = nullptr;
	CertView *cvExport = nullptr;

	QWizardPage *qwpReplace = nullptr;
	QLabel *qlReplace = nullptr;
	CertView *cvCurrent = nullptr;
	CertView *cvNew = nullptr;

	QWizardPage *qwpFinish = nullptr;
	QLabel *qlFinishText = nullptr;
};

} // namespace Ui

#endif
