#ifndef DRENOT_UI_CONNECT_CONNECTDIALOGEDIT_H_
#define DRENOT_UI_CONNECT_CONNECTDIALOGEDIT_H_

#include <QtWidgets/QDialog>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ServerItem;

namespace Ui {

/// The widgets of the favourite editor.
class ConnectDialogEdit {
public:
	void setupUi(QDialog *dialog);

	QGridLayout *gridLayout = nullptr;
	QWidget *qwInlineNotice = nullptr;
	QLabel *qlPasteNotice = nullptr;
	QWidget *qwActions = nullptr;
	QPushButton *qbFill = nullptr;
	QPushButton *qbDiscard = nullptr;
	QLabel *qliServer = nullptr;
	QLineEdit *qleServer = nullptr;
	QLabel *qliPort = nullptr;
	QLineEdit *qlePort = nullptr;
	QLabel *qliUsername = nullptr;
	QLineEdit *qleUsername = nullptr;
	QLabel *qliPassword = nullptr;
	QLineEdit *qlePassword = nullptr;
	QLabel *qliName = nullptr;
	QLineEdit *qleName = nullptr;
	QCheckBox *qcbShowPassword = nullptr;
	QDialogButtonBox *qdbbButtonBox = nullptr;
};

} // namespace Ui

/// Adds or edits one favourite server: label, address, port, user name and password, validated
/// while the user types. After acceptance the results are in name, hostname, port, userName and
/// password.
class ConnectDialogEdit : public QDialog, public Ui::ConnectDialogEdit {
	Q_OBJECT
	Q_DISABLE_COPY(ConnectDialogEdit)

public:
	/// Add mode: offers a server link from the clipboard, or else the current connection.
	explicit ConnectDialogEdit(QWidget *parent);
	/// Edit mode for an existing favourite.
	ConnectDialogEdit(QWidget *parent, const QString &name, const QString &host, const QString &userName, quint16 port,
	                  const QString &password);
	~ConnectDialogEdit() override;

	bool ok = true;
	bool customLabel = false;
	/// The entry the inline notice offers; owned.
	ServerItem *pendingItem = nullptr;
	QString name;
	QString hostname;
	QString userName;
	QString password;
	/// 0 when the port text is not a number from 1 to 65535.
	quint16 port = 0;

public slots:
	void validate();
	void accept() override;
	void on_qbFill_clicked();
	void on_qbDiscard_clicked();
	void on_qcbShowPassword_toggled(bool checked);
	void on_qleName_textEdited(const QString &text);
	void on_qleServer_textEdited(const QString &text);
	void showNotice(const QString &text);
	bool updateFromClipboard();

private:
	void init();
	void hideNotice();
};

#endif
