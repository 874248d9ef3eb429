#ifndef DRENOT_UI_ADMIN_TOKENS_H_
#define DRENOT_UI_ADMIN_TOKENS_H_

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>

class Database;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

/// The access tokens kept for one server (by its key digest). Accepting stores the edited list and
/// hands it to the server; Cancel changes nothing.
class Tokens : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(Tokens)

public:
	/// Hands the tokens to the server of the digest; it sends nothing when the current connection
	/// belongs to another server.
	using SendTokens = std::function< void(const QByteArray &digest, const QStringList &tokens) >;

	Tokens(Database &database, const QByteArray &digest, SendTokens send, QWidget *parent = nullptr);
	~Tokens() override;

	QListWidget *qlwTokens = nullptr;
	QPushButton *qpbAdd = nullptr;
	QPushButton *qpbRemove = nullptr;
	QDialogButtonBox *qbbButtons = nullptr;

	/// The tokens accepting would keep: trimmed, none empty, no untouched placeholder.
	QStringList editedTokens() const;

public slots:
	void accept() override;
	void on_qpbAdd_clicked();
	void on_qpbRemove_clicked();

private:
	void addItem(const QString &text, bool placeholder);

	Database &m_database;
	const QByteArray digest;
	SendTokens m_send;
};

#endif
