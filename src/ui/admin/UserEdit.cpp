#include "ui/admin/UserEdit.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

UserEdit::UserEdit(const PalvorProto::UserList &users, QWidget *parent) : QDialog(parent), m_users(users) {
	setObjectName(QStringLiteral("UserEdit"));
	setWindowTitle(tr("Registered users"));
	QLabel *summary = new QLabel(tr("%n registered user(s)", nullptr, m_users.users_size()), this);
	summary->setTextFormat(Qt::PlainText);
	QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
	connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
	QVBoxLayout *layout = new QVBoxLayout(this);
	layout->addWidget(summary);
	layout->addWidget(buttons);
}

UserEdit::~UserEdit() = default;

#include "moc_UserEdit.cpp"
