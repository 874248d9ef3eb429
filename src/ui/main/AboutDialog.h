#ifndef DRENOT_UI_MAIN_ABOUTDIALOG_H_
#define DRENOT_UI_MAIN_ABOUTDIALOG_H_

#include <QtWidgets/QDialog>

class QIcon;

/// The product's about box.
class AboutDialog : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(AboutDialog)

public:
	/// The secure address of the product's home page.
	static constexpr const char kWebAddress[] = "https://drenot.org";

	/// `icon` is the application icon shown at 128 × 128 pixels.
	AboutDialog(QWidget *parent, const QIcon &icon);

	/// The rich text of the header: name, version, tag line and web address, each escaped.
	static QString headerHtml();

public slots:
	/// Opens LICENSE.txt beside the executable, or says that this build has no licence files.
	void openLicenses();
};

#endif
