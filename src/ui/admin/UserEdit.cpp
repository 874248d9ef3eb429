#include "ui/admin/UserEdit.h"

#include "ui/admin/SummaryLayout.h"

#include <QtWidgets/QLabel>

UserEdit::UserEdit(const PalvorProto::UserList &users, QWidget *parent) : QDialog(parent), m_users(users) {
	setObjectName(QStringLiteral("UserEdit"));
	setWindowTitle(tr("Registered users"));
	addSummaryLayout(this)->setText(tr("%n registered user(s)", nullptr, m_users.users_size()));
}

UserEdit::~UserEdit() = default;

#include "moc_UserEdit.cpp"
