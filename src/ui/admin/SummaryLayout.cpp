/*
 * Builds a dialog's layout: a plain-text label stacked above a Close button box whose rejected
 * signal calls the dialog's reject. The label is returned for the caller to fill.
 */
#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

QLabel *addSummaryLayout(QDialog *dialog) {
	QLabel *summary = new QLabel(dialog);
	summary->setTextFormat(Qt::PlainText);
	QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
	QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	QVBoxLayout *layout = new QVBoxLayout(dialog);
	layout->addWidget(summary);
	layout->addWidget(buttons);
	return summary;
}
