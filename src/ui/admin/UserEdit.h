/*
 * Declares the registered-users dialog. Its widgets are public members created by buildForm, and
 * the model and filter proxy are reachable through accessors. The slots named on_<object>_<signal>
 * are wired by name when construction ends.
 */
#ifndef DRENOT_UI_ADMIN_USEREDIT_H_
#define DRENOT_UI_ADMIN_USEREDIT_H_

#include "ui/admin/AdminSend.h"
#include "ui/admin/UserListModel.h"

#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

class PVComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;

/// The accounts registered on the server: filter them by name and inactivity, rename them and
/// remove registrations. Accepting sends only the changed accounts, in one message.
class UserEdit : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(UserEdit)

public:
	// The clock is handed to the UserListModel; a default-constructed one is used when none is
	// given.
	UserEdit(const PalvorProto::UserList &msg, AdminSend send, QWidget *parent = nullptr,
	         UserListModel::Clock clock = UserListModel::Clock());
	~UserEdit() override;

	// Return the dialog-owned model and proxy; both are children of the dialog and live as long as
	// it does.
	UserListModel *userModel() const { return model; }
	UserListFilterProxyModel *filterModel() const { return filter; }

	QGroupBox *qgbUserList = nullptr;
	QTreeView *qtvUserList = nullptr;
	QLineEdit *qlSearch = nullptr;
	QLabel *qlInactive = nullptr;
	QSpinBox *qsbInactive = nullptr;
	PVComboBox *qcbInactive = nullptr;
	QPushButton *qpbRename = nullptr;
	QPushButton *qpbRemove = nullptr;
	QDialogButtonBox *qbbButtons = nullptr;

public slots:
	void accept() override;
	void on_qlSearch_textChanged(const QString &text);
	void on_qpbRemove_clicked();
	void on_qpbRename_clicked();
	void on_qtvUserList_customContextMenuRequested(const QPoint &point);
	void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
	void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
	void on_qsbInactive_valueChanged(int value);
	void on_qcbInactive_currentIndexChanged(int index);

private:
	void buildForm();
	void applyInactivityFilter();

	// Set in the constructor's initializer list and never null afterwards.
	UserListModel *model;
	UserListFilterProxyModel *filter;
	AdminSend m_send;
};

#endif
