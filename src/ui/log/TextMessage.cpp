/*
 * Builds the message dialog's form and ties its controls to the dialog. OK and Cancel close it
 * with accept or reject, the editor's accept signal also accepts it, and the subchannel check box
 * feeds treeMessage through a slot connected by its object name.
 */
#include "ui/log/TextMessage.h"

#include "ui/log/RichTextEditor.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QVBoxLayout>

void Ui::TextMessage::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("TextMessage"));
	dialog->resize(397, 297);
	vboxLayout = new QVBoxLayout(dialog);
	vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
	verticalLayout = new QVBoxLayout();
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	rteMessage = new ::RichTextEditor(dialog);
	rteMessage->setObjectName(QStringLiteral("rteMessage"));
	rteMessage->setAccessibleName(QObject::tr("Message"));
	verticalLayout->addWidget(rteMessage);
	vboxLayout->addLayout(verticalLayout);
	qcbTreeMessage = new QCheckBox(QObject::tr("Send recursively to subchannels"), dialog);
	qcbTreeMessage->setObjectName(QStringLiteral("qcbTreeMessage"));
	qcbTreeMessage->setToolTip(QObject::tr("If checked the message is recursively sent to all subchannels"));
	vboxLayout->addWidget(qcbTreeMessage);
	qbbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
	qbbButtons->setObjectName(QStringLiteral("qbbButtons"));
	vboxLayout->addWidget(qbbButtons);
	QObject::connect(qbbButtons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
	QObject::connect(qbbButtons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	// Connects on_qcbTreeMessage_stateChanged to the check box's stateChanged signal by matching
	// the object name set above.
	QMetaObject::connectSlotsByName(dialog);
}

TextMessage::TextMessage(QWidget *parent, const QString &title, bool channel) : QDialog(parent) {
	setupUi(this);
	// For a message that is not to a channel, the option is hidden, and treeMessage stays false
	// because nothing else sets it.
	if (!channel) {
		qcbTreeMessage->hide();
	}
	setWindowTitle(title);
	treeMessage = false;
	connect(rteMessage, &RichTextEditor::accept, this, &QDialog::accept);
}

void TextMessage::on_qcbTreeMessage_stateChanged(int state) {
	// Only the fully checked state counts; a partially checked state reads as false.
	treeMessage = state == Qt::Checked;
}

#include "moc_TextMessage.cpp"
