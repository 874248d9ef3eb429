#ifndef DRENOT_UI_ADMIN_USEREDIT_H_
#define DRENOT_UI_ADMIN_USEREDIT_H_

#include <QtWidgets/QDialog>

#include "proto/Palvor.pb.h"

/// The list of the server's registered users, opened with the list the server sent. This version
/// keeps the list and shows how many users it holds; renaming and unregistering come with the
/// administration dialogs.
class UserEdit : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(UserEdit)

public:
	explicit UserEdit(const PalvorProto::UserList &users, QWidget *parent = nullptr);
	~UserEdit() override;

	const PalvorProto::UserList &userList() const { return m_users; }

private:
	const PalvorProto::UserList m_users;
};

#endif
