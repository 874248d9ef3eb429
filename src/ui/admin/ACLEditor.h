#ifndef DRENOT_UI_ADMIN_ACLEDITOR_H_
#define DRENOT_UI_ADMIN_ACLEDITOR_H_

#include "net/ProtocolTypes.h"
#include "proto/Palvor.pb.h"
#include "ui/log/RichTextServices.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ChanACL;
class Database;
class EditorGroup;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class PVComboBox;
class RichTextEditor;

namespace google {
namespace protobuf {
class Message;
}
} // namespace google

namespace Ui {
/// The widgets of the access-control editor with their texts; `setupUi` builds and lays them out
/// and connects the slots named after them.
class ACLEditor {
public:
	QTabWidget *qtwTab = nullptr;
	QWidget *qwChannel = nullptr;
	QWidget *qwGroups = nullptr;
	QWidget *qwACL = nullptr;
	QDialogButtonBox *qdbbButtons = nullptr;

	QLabel *qlChannelName = nullptr;
	QLineEdit *qleChannelName = nullptr;
	QLabel *qlChannelID = nullptr;
	QLabel *qlChannelDescription = nullptr;
	::RichTextEditor *rteChannelDescription = nullptr;
	QLabel *qlChannelPassword = nullptr;
	QLineEdit *qleChannelPassword = nullptr;
	QLabel *qlChannelPosition = nullptr;
	QSpinBox *qsbChannelPosition = nullptr;
	QLabel *qlChannelMaxUsers = nullptr;
	QSpinBox *qsbChannelMaxUsers = nullptr;
	QCheckBox *qcbChannelTemporary = nullptr;

	QGroupBox *qgbGroups = nullptr;
	PVComboBox *qcbGroupList = nullptr;
	QPushButton *qpbGroupAdd = nullptr;
	QPushButton *qpbGroupRemove = nullptr;
	QCheckBox *qcbGroupInherit = nullptr;
	QCheckBox *qcbGroupInheritable = nullptr;
	QCheckBox *qcbGroupInherited = nullptr;
	QGroupBox *qgbGroupMembers = nullptr;
	QLabel *qliGroupAdd = nullptr;
	QListWidget *qlwGroupAdd = nullptr;
	PVComboBox *qcbGroupAdd = nullptr;
	QPushButton *qpbGroupAddAdd = nullptr;
	QPushButton *qpbGroupAddRemove = nullptr;
	QLabel *qliGroupRemove = nullptr;
	QListWidget *qlwGroupRemove = nullptr;
	PVComboBox *qcbGroupRemove = nullptr;
	QPushButton *qpbGroupRemoveAdd = nullptr;
	QPushButton *qpbGroupRemoveRemove = nullptr;
	QLabel *qliGroupInherit = nullptr;
	QListWidget *qlwGroupInherit = nullptr;
	QPushButton *qpbGroupInheritRemove = nullptr;

	QGroupBox *qgbACLs = nullptr;
	QListWidget *qlwACLs = nullptr;
	QCheckBox *qcbACLInherit = nullptr;
	QPushButton *qpbACLUp = nullptr;
	QPushButton *qpbACLDown = nullptr;
	QPushButton *qpbACLAdd = nullptr;
	QPushButton *qpbACLRemove = nullptr;
	QGroupBox *qgbACLapply = nullptr;
	QCheckBox *qcbACLApplyHere = nullptr;
	QCheckBox *qcbACLApplySubs = nullptr;
	QGroupBox *qgbACLugroup = nullptr;
	QLabel *qliACLGroup = nullptr;
	PVComboBox *qcbACLGroup = nullptr;
	QLabel *qliACLUser = nullptr;
	PVComboBox *qcbACLUser = nullptr;
	QGroupBox *qgbACLpermissions = nullptr;

	void setupUi(QDialog *dialog);

private:
	void setupChannelTab();
	void setupGroupsTab();
	void setupACLTab();
};
} // namespace Ui

/// What the editor takes from the connection and the program; the main window fills it in.
struct ACLEditorServices {
	/// Sends one control message to the server; empty: nothing is sent.
	std::function< void(const ::google::protobuf::Message &, Palvor::Protocol::TCPMessageType) > send;
	/// The server's version (major << 48 | minor << 32 | patch << 16), 0 while unknown.
	std::uint64_t serverVersion = 0;
	/// Keeps a sent channel description under its digest; may be null.
	Database *database = nullptr;
	/// Shows a warning in the log.
	std::function< void(const QString &) > warn;
	/// For the description editor.
	RichTextServices richText;
};

/// The dialog in which a user with the rights to do so creates a channel (add-channel mode: the
/// Properties tab only) or edits a channel's properties, its groups and its access-control list
/// from the ACL message the server sent (edit mode). Every change stays in the editor's own
/// records until OK sends the changed properties and the complete new list; the channel model is
/// never changed here. GUI thread only.
class ACLEditor : public QDialog, public Ui::ACLEditor {
	Q_OBJECT
	Q_DISABLE_COPY(ACLEditor)

public:
	/// Add-channel mode: a new sub-channel of parentId.
	ACLEditor(int parentId, const ACLEditorServices &services, QWidget *parent);
	/// Edit mode: channelId is the message's own `channel_id`.
	ACLEditor(int channelId, const PalvorProto::ACL &message, const ACLEditorServices &services, QWidget *parent);
	~ACLEditor() override;

	/// Takes the server's answer to a name query: names and ids into the caches, temporary ids of
	/// answered names replaced everywhere. An answer whose lists differ in length is ignored.
	void applyQueryUsersReply(const PalvorProto::QueryUsers &reply);

	bool addsChannel() const { return addChannelMode; }
	int editedChannelId() const { return static_cast< int >(channelId); }

	/// The display name of a user id: the known name, or "#<id>".
	QString nameForId(int id) const;
	/// The user id for a typed name; an unknown name is asked for once and stands for a temporary
	/// id meanwhile.
	int idForName(const QString &name);

	/// The entry of the current row of the entry list, or null.
	ChanACL *selectedEntry() const;
	/// The group named by the group list's text, or null.
	EditorGroup *selectedGroup() const;

	/// The permission bit of each row of the grid, top to bottom.
	const QList< std::uint32_t > &permissionRows() const { return rowPermissions; }
	QList< QCheckBox * > denyBoxes;
	QList< QCheckBox * > allowBoxes;

public slots:
	void accept() override;
	void refillACL();
	void refillGroupNames();
	void refillGroupAdd();
	void refillGroupRemove();
	void refillGroupInherit();
	void refillComboBoxes();
	void groupEnableCheck();
	void ACLEnableCheck();
	void on_qtwTab_currentChanged(int index);
	void on_qlwACLs_currentRowChanged();
	void on_qpbACLAdd_clicked();
	void on_qpbACLRemove_clicked();
	void on_qpbACLUp_clicked();
	void on_qpbACLDown_clicked();
	void on_qcbACLInherit_clicked(bool checked);
	void on_qcbACLApplyHere_clicked(bool checked);
	void on_qcbACLApplySubs_clicked(bool checked);
	void on_qcbACLGroup_activated(const QString &text);
	void on_qcbACLUser_activated(const QString &text);
	void ACLPermissions_clicked();
	void qcbACLGroup_focusLost();
	void qcbACLUser_focusLost();
	void qcbACLGroup_spacePressed();
	void qcbACLUser_spacePressed();
	void on_qcbGroupList_activated(const QString &text);
	void on_qcbGroupList_editTextChanged(const QString &text);
	void on_qpbGroupAdd_clicked();
	void on_qpbGroupRemove_clicked();
	void on_qcbGroupInherit_clicked(bool checked);
	void on_qcbGroupInheritable_clicked(bool checked);
	void on_qpbGroupAddAdd_clicked();
	void on_qpbGroupAddRemove_clicked();
	void on_qpbGroupRemoveAdd_clicked();
	void on_qpbGroupRemoveRemove_clicked();
	void on_qpbGroupInheritRemove_clicked();

protected:
	void showEvent(QShowEvent *event) override;

private:
	void setUpMaxUsers(std::uint32_t value);
	void buildPermissionGrid();
	void installComboObservers();
	void fillKnownUsers();
	void fillMemberList(QListWidget *list, const QSet< int > &ids) const;
	void loadPasswordField();
	void storePasswordEntries();
	void removeEntry(ChanACL *entry);
	int entryIndex(const ChanACL *entry) const;
	int rowOfIndex(int index) const;
	bool editableSelection() const;
	void sendChannelState(const class Channel &channel);
	void sendACL();
	void send(const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type) const;
	void warn(const QString &text) const;

	const ACLEditorServices services;
	bool addChannelMode = false;
	std::uint32_t channelId = 0;
	PalvorProto::ACL aclMessage;
	std::vector< std::unique_ptr< ChanACL > > aclEntries;
	int inheritedEntryCount = 0;
	bool inheritACLs = true;
	std::vector< std::unique_ptr< EditorGroup > > aclGroups;
	ChanACL *passwordEntry = nullptr;
	QHash< int, QString > nameById;
	QHash< QString, int > idByName;
	QHash< QString, int > pendingNames;
	int lastTemporaryId = -2;
	QList< std::uint32_t > rowPermissions;
	/// The description as the description editor gave it back right after loading it.
	QString loadedDescription;
};

#endif
