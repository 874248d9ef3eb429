#ifndef DRENOT_UI_ADMIN_BANEDITOR_H_
#define DRENOT_UI_ADMIN_BANEDITOR_H_

#include "ui/admin/AdminSend.h"
#include "ui/admin/Ban.h"

#include <QtCore/QVector>
#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

#include "proto/Palvor.pb.h"

class BanListFill;
class QDateTimeEdit;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class SliceBudget;

/// Puts bans in list order (`Ban::operator<`) with one collation key per name, so that long lists
/// sort without building a collator for every comparison.
void sortBans(QVector< Ban > &bans);

/// The editor of the server's ban list, opened with the list the server sent. Accepting sends the
/// whole edited list back; Cancel sends nothing. Entries the client cannot read (an address that
/// is not 16 bytes, a mask outside 8 to 128) are not shown and go back to the server unchanged.
///
/// A long list is read, sorted and listed a slice per pass of the event loop, so that the window
/// keeps answering while it fills. Until it is filled the search field works on the rows listed so
/// far and on every row that follows, while the list, the fields, the buttons that edit and OK
/// stay disabled: an edit or an accepted list would otherwise work on part of the bans.
class BanEditor : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(BanEditor)

public:
	BanEditor(const PalvorProto::BanList &msg, AdminSend send, QWidget *parent = nullptr);
	/// Takes the received list over without copying it.
	BanEditor(PalvorProto::BanList &&msg, AdminSend send, QWidget *parent = nullptr);
	~BanEditor() override;

	const QVector< Ban > &banList() const { return bans; }
	/// True until every ban is in the list.
	bool isFilling() const { return m_filling; }

	QGroupBox *qgbBanList = nullptr;
	QLineEdit *qleSearch = nullptr;
	QLabel *qlUser = nullptr;
	QLineEdit *qleUser = nullptr;
	QLabel *qlIP = nullptr;
	QLineEdit *qleIP = nullptr;
	QLabel *qlMask = nullptr;
	QSpinBox *qsbMask = nullptr;
	QLabel *qlReason = nullptr;
	QLineEdit *qleReason = nullptr;
	QLabel *qlStart = nullptr;
	QDateTimeEdit *qdteStart = nullptr;
	QLabel *qlEnd = nullptr;
	QDateTimeEdit *qdteEnd = nullptr;
	QLabel *qliHash = nullptr;
	QLineEdit *qleHash = nullptr;
	QListWidget *qlwBans = nullptr;
	QPushButton *qpbAdd = nullptr;
	QPushButton *qpbUpdate = nullptr;
	QPushButton *qpbRemove = nullptr;
	QPushButton *qpbClear = nullptr;
	QDialogButtonBox *qbbButtons = nullptr;

public slots:
	void accept() override;
	void on_qlwBans_currentRowChanged();
	void on_qpbAdd_clicked();
	void on_qpbUpdate_clicked();
	void on_qpbRemove_clicked();
	void refreshBanList();
	void on_qdteEnd_editingFinished();
	void on_qpbClear_clicked();
	void on_qleHash_textChanged(const QString &text);
	void on_qleSearch_textChanged(const QString &text);
	void on_qleReason_textChanged(const QString &text);
	void on_qleIP_textChanged(const QString &text);
	void on_qleUser_textChanged(const QString &text);

signals:
	/// Every ban received is in the list, and the editor takes edits.
	void filled();

private:
	/// Goes on filling the list until the budget is spent or the list is filled.
	void fill(SliceBudget &budget);
	/// Lists the bans that have no row yet, a bounded number per call, hiding those that do not
	/// contain `search`; true once every ban has its row.
	bool addRows(SliceBudget &budget, const QString &search);
	void setFilling(bool filling);
	/// Removes the ban at `removedRow` (when not -1) and puts `added` (when given) where sorting
	/// the list would put it, row and ban alike, without sorting and listing every ban again;
	/// then every row is shown, as after a refresh.
	void changeBans(int removedRow, const Ban *added);
	void showCount();
	void buildForm();
	Ban toBan(bool &ok);
	/// Refuses, with a message, an end the user chose that lies before the current minute: such a
	/// ban would otherwise end at once or, before its start, never.
	bool endIsAcceptable();
	void clearFields();
	void setEnd(const QDateTime &end);
	void selectBan(const Ban &ban);
	void updateOnEdit(const QLineEdit *field);

	QVector< Ban > bans;
	const int defaultMask = 32;
	/// Received entries the client could not read, sent back as they came.
	std::vector< PalvorProto::BanList_BanEntry > m_unreadable;
	/// The end last put into the field by the editor itself; any other value is the user's.
	QDateTime m_shownEnd;
	AdminSend m_send;
	/// The received list on its way into `bans`; gone once it is there.
	std::unique_ptr< BanListFill > m_fill;
	/// Fires on every pass of the event loop while the editor fills.
	QTimer *m_fillTimer = nullptr;
	bool m_filling = false;
	/// Whether a search may have hidden rows.
	bool m_rowsFiltered = false;
};

#endif
