#ifndef DRENOT_UI_ADMIN_USERLOCALNICKNAMEDIALOG_H_
#define DRENOT_UI_ADMIN_USERLOCALNICKNAMEDIALOG_H_

#include <QtCore/QHash>
#include <QtWidgets/QDialog>

#include <functional>

class ClientUser;
class Database;
class QAbstractButton;
class QDialogButtonBox;
class QLineEdit;
class UserLocalNicknameDialog;

/// The open nickname dialogs by session. Whoever holds the map deletes the dialogs left in it when
/// it goes; a dialog that closes takes itself out and is deleted later.
using NicknameDialogs = QHash< unsigned int, UserLocalNicknameDialog * >;

/// Edits the local nickname of one connected user: each keystroke shows at once in the tree, OK
/// keeps it in the local database under the user's certificate hash, Cancel and Reset return to
/// the nickname the dialog started with. The nickname never reaches the server.
class UserLocalNicknameDialog : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(UserLocalNicknameDialog)

public:
	/// Told when OK could not keep the nickname because the user has no certificate.
	using NotPermanent = std::function< void(ClientUser *user) >;

	/// Raises the session's open dialog, or opens a new one and files it in the map.
	static void present(unsigned int session, NicknameDialogs &open, Database &database, NotPermanent notPermanent);

	UserLocalNicknameDialog(unsigned int session, NicknameDialogs &open, Database &database, NotPermanent notPermanent);

	QLineEdit *qleUserLocalNickname = nullptr;
	QDialogButtonBox *qbbUserLocalNickname = nullptr;

public slots:
	void on_qleUserLocalNickname_textChanged(const QString &text);
	void on_qbbUserLocalNickname_clicked(QAbstractButton *button);
	void reject() override;

protected:
	void closeEvent(QCloseEvent *event) override;

private:
	/// Leaves the map and is deleted later.
	void forget();

	const unsigned int m_session;
	QString m_initialNickname;
	NicknameDialogs &m_open;
	Database &m_database;
	NotPermanent m_notPermanent;
	bool m_forgotten = false;
};

#endif
