/*
 * Runs the per-session dialog for a local nickname. present reuses the dialog already open for a
 * session, or creates one and files it in the shared map. Each edit is applied to the client user
 * at once through the textChanged slot. OK stores the nickname by certificate hash or calls the
 * NotPermanent callback; Cancel, Reset and Escape set the text back to the starting nickname,
 * which the same slot then applies. Every way of closing goes through forget, which takes the
 * dialog out of the map and schedules its deletion.
 */
#include "ui/admin/UserLocalNicknameDialog.h"

#include "core/DisplayText.h"
#include "model/ClientUser.h"
#include "storage/Database.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>

void UserLocalNicknameDialog::present(unsigned int session, NicknameDialogs &open, Database &database,
                                      NotPermanent notPermanent) {
	if (UserLocalNicknameDialog *dialog = open.value(session)) {
		dialog->show();
		dialog->raise();
		return;
	}
	// The new dialog is filed only after show, under its session, so the next present for that
	// session raises it instead.
	auto *dialog = new UserLocalNicknameDialog(session, open, database, std::move(notPermanent));
	dialog->show();
	open.insert(session, dialog);
}

// Created without a parent so it is its own window; its lifetime rests on forget and on whoever
// holds the map.
UserLocalNicknameDialog::UserLocalNicknameDialog(unsigned int session, NicknameDialogs &open, Database &database,
                                                 NotPermanent notPermanent)
    : QDialog(nullptr), m_session(session), m_open(open), m_database(database),
      m_notPermanent(std::move(notPermanent)) {
	setObjectName(QStringLiteral("UserLocalNicknameDialog"));
	resize(500, 80);
	setMinimumSize(500, 80);
	setMaximumHeight(224);
	auto *layout = new QGridLayout(this);
	qleUserLocalNickname = new QLineEdit(this);
	qleUserLocalNickname->setObjectName(QStringLiteral("qleUserLocalNickname"));
	qleUserLocalNickname->setToolTip(tr("Local nickname for other users"));
	qleUserLocalNickname->setWhatsThis(tr("<b>Adjust the nickname of other users locally</b><br />"));
	qleUserLocalNickname->setAccessibleName(tr("User nickname"));
	qbbUserLocalNickname = new QDialogButtonBox(
	    QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, Qt::Horizontal, this);
	qbbUserLocalNickname->setObjectName(QStringLiteral("qbbUserLocalNickname"));
	layout->addWidget(qleUserLocalNickname, 0, 0);
	layout->addWidget(qbbUserLocalNickname, 1, 0);
	qleUserLocalNickname->setFocus();

	if (const ClientUser *user = ClientUser::get(session)) {
		setWindowTitle(tr("Adjusting local nickname for %1").arg(DisplayText::cut(user->name)));
		qleUserLocalNickname->setText(user->localNickname);
	}
	// Captured after the current nickname is loaded, so Cancel and Reset return to it; it is empty
	// when the session has no user.
	m_initialNickname = qleUserLocalNickname->text();
	// Takes on the stay-on-top flag of a main window kept on top, otherwise the dialog could open
	// behind it.
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (window->inherits("QMainWindow") && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
			setWindowFlag(Qt::WindowStaysOnTopHint, true);
			break;
		}
	}
	QMetaObject::connectSlotsByName(this);
}

void UserLocalNicknameDialog::on_qleUserLocalNickname_textChanged(const QString &text) {
	if (ClientUser *user = ClientUser::get(m_session)) {
		user->setLocalNickname(text);
	}
}

void UserLocalNicknameDialog::on_qbbUserLocalNickname_clicked(QAbstractButton *button) {
	switch (qbbUserLocalNickname->standardButton(button)) {
	case QDialogButtonBox::Reset:
		qleUserLocalNickname->setText(m_initialNickname);
		break;
	case QDialogButtonBox::Ok:
		if (ClientUser *user = ClientUser::get(m_session)) {
			// A user with a certificate hash gets the nickname saved; without one it lasts only
			// for this run, and the callback is told when it is set.
			if (!user->hash.isEmpty()) {
				m_database.setUserLocalNickname(user->hash, user->localNickname);
			} else if (m_notPermanent) {
				m_notPermanent(user);
			}
		}
		close();
		break;
	case QDialogButtonBox::Cancel:
		qleUserLocalNickname->setText(m_initialNickname);
		close();
		break;
	default:
		break;
	}
}

void UserLocalNicknameDialog::reject() {
	// Escape is Cancel: the nickname typed so far is taken back.
	qleUserLocalNickname->setText(m_initialNickname);
	forget();
	close();
}

void UserLocalNicknameDialog::closeEvent(QCloseEvent *event) {
	forget();
	event->accept();
}

// Guarded because reject calls forget and then close, whose closeEvent calls it again. The map
// entry is removed only while it still points at this dialog.
void UserLocalNicknameDialog::forget() {
	if (m_forgotten) {
		return;
	}
	m_forgotten = true;
	if (m_open.value(m_session) == this) {
		m_open.remove(m_session);
	}
	deleteLater();
}
