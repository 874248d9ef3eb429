#include "ui/admin/BanEditor.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

BanEditor::BanEditor(const PalvorProto::BanList &bans, QWidget *parent) : QDialog(parent), m_bans(bans) {
	setObjectName(QStringLiteral("BanEditor"));
	setWindowTitle(tr("Ban List"));
	QLabel *summary = new QLabel(tr("%n ban(s)", nullptr, m_bans.bans_size()), this);
	summary->setTextFormat(Qt::PlainText);
	QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
	connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
	QVBoxLayout *layout = new QVBoxLayout(this);
	layout->addWidget(summary);
	layout->addWidget(buttons);
}

BanEditor::~BanEditor() = default;

#include "moc_BanEditor.cpp"
