// The widgets of the access-control editor, their texts and their layout.

#include "ui/admin/ACLEditor.h"

#include "ui/log/RichTextEditor.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Translates under the "ACLEditor" context, so these strings share one catalog with ACLEditor::tr
// and with the texts of buildPermissionGrid.
QString text(const char *source) {
	return QCoreApplication::translate("ACLEditor", source);
}

// Object names matter here. setupUi ends with connectSlotsByName, which attaches each
// on_<name>_<signal> slot of ACLEditor to the widget with that name. Renaming a widget without
// renaming its slot silently leaves the slot unconnected.
template < typename W > W *named(W *widget, const char *name) {
	widget->setObjectName(QString::fromLatin1(name));
	return widget;
}

// Gives the widget its name and, where they are given, a translated tooltip and What's This text.
// A null toolTip or whatsThis leaves that text unset.
template < typename W > W *described(W *widget, const char *name, const char *toolTip, const char *whatsThis) {
	named(widget, name);
	if (toolTip) {
		widget->setToolTip(text(toolTip));
	}
	if (whatsThis) {
		widget->setWhatsThis(text(whatsThis));
	}
	return widget;
}

// Plain text so a translated caption is shown literally. The buddy receives focus when the label's
// & shortcut is used.
QLabel *label(QWidget *parent, const char *name, const char *source, QWidget *buddy) {
	auto *result = named(new QLabel(text(source), parent), name);
	result->setTextFormat(Qt::PlainText);
	result->setBuddy(buddy);
	return result;
}

// Tooltip and What's This are optional, so plain buttons such as the member Add and Remove buttons
// pass only a caption.
QPushButton *button(QWidget *parent, const char *name, const char *source, const char *toolTip = nullptr,
                    const char *whatsThis = nullptr) {
	return described(new QPushButton(text(source), parent), name, toolTip, whatsThis);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *source, const char *toolTip, const char *whatsThis) {
	return described(new QCheckBox(text(source), parent), name, toolTip, whatsThis);
}

// Editable so that a user or group missing from the list can still be typed in. Every combo on the
// Groups and ACL tabs is made here.
PVComboBox *editableCombo(QWidget *parent, const char *name, const char *toolTip, const char *whatsThis) {
	auto *combo = described(new PVComboBox(parent), name, toolTip, whatsThis);
	combo->setEditable(true);
	return combo;
}

} // namespace

namespace Ui {

// Builds the three tabs and the OK/Cancel box into the dialog, wires the few connections that do
// not follow the on_<name>_<signal> pattern, and then connects the named slots. The Permissions
// box is left empty for ACLEditor::buildPermissionGrid to fill.
void ACLEditor::setupUi(QDialog *dialog) {
	dialog->setObjectName(QStringLiteral("ACLEditor"));
	dialog->resize(881, 503);
	auto *layout = new QVBoxLayout(dialog);
	qtwTab = named(new QTabWidget(dialog), "qtwTab");
	// The pages are created without a parent; addTab makes the tab widget their parent, and the
	// tab widget deletes them.
	qwChannel = named(new QWidget(), "qwChannel");
	qwGroups = named(new QWidget(), "qwGroups");
	qwACL = named(new QWidget(), "qwACL");
	qtwTab->addTab(qwChannel, text("&Properties"));
	qtwTab->addTab(qwGroups, text("&Groups"));
	qtwTab->addTab(qwACL, text("&ACL"));
	layout->addWidget(qtwTab);
	// OK and Cancel are the only buttons. ACLEditorEntries later clears their default flags.
	qdbbButtons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog), "qdbbButtons");
	layout->addWidget(qdbbButtons);

	// Each tab builder reads the page widgets created above, so they must run after the pages
	// exist.
	setupChannelTab();
	setupGroupsTab();
	setupACLTab();

	// Ui::ACLEditor is not a QObject, so the static QObject::connect is used, and the dialog is
	// the receiver.
	QObject::connect(qdbbButtons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
	QObject::connect(qdbbButtons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
	// Return in the name or password field accepts the dialog just like OK. This runs the dialog's
	// accept, which ACLEditor overrides to send the changes.
	QObject::connect(qleChannelName, &QLineEdit::returnPressed, dialog, &QDialog::accept);
	QObject::connect(qleChannelPassword, &QLineEdit::returnPressed, dialog, &QDialog::accept);
	// Double-clicking an inherited member presses Exclude, so on_qpbGroupInheritRemove_clicked
	// runs through the normal clicked signal. The button is the context object, so the connection
	// ends when the button is destroyed.
	QObject::connect(qlwGroupInherit, &QListWidget::itemDoubleClicked, qpbGroupInheritRemove,
	                 [this] { qpbGroupInheritRemove->animateClick(); });
	// Opens on the Groups tab. This happens before connectSlotsByName, so the tab change does not
	// reach on_qtwTab_currentChanged.
	qtwTab->setCurrentIndex(1);
	// Must come last: only widgets that already exist and are named at this point get their on_
	// slots connected.
	QMetaObject::connectSlotsByName(dialog);
}

// Properties tab: labels in column 0, fields spanning columns 1 and 2. The one exception is the
// name row, where the name field takes column 1 and the channel id label sits in column 2.
void ACLEditor::setupChannelTab() {
	auto *grid = new QGridLayout(qwChannel);
	qleChannelName = described(new QLineEdit(qwChannel), "qleChannelName", "Enter the channel name here.",
	                           "<b>Name</b><br />Enter the channel name in this field. The name has to comply with "
	                           "the restriction imposed by the server you are connected to.");
	qlChannelName = label(qwChannel, "qlChannelName", "Name", qleChannelName);
	// A plain label with a tooltip and no buddy, because no field belongs to it.
	qlChannelID = described(new QLabel(text("ChannelID"), qwChannel), "qlChannelID", "ID of the channel.", nullptr);
	qlChannelID->setTextFormat(Qt::PlainText);
	rteChannelDescription = named(new ::RichTextEditor(qwChannel), "rteChannelDescription");
	qlChannelDescription = label(qwChannel, "qlChannelDescription", "Description", rteChannelDescription);
	// The password field has no slot of its own here; Return in it accepts the dialog through
	// setupUi.
	qleChannelPassword = described(
	    new QLineEdit(qwChannel), "qleChannelPassword", "Enter the channel password here.",
	    "<b>Password</b><br />This field allows you to easily set and change the password of a channel. It uses "
	    "Palvor's access tokens feature in the background. Use ACLs and groups if you need more fine grained and "
	    "powerful access control.");
	qlChannelPassword = label(qwChannel, "qlChannelPassword", "Password", qleChannelPassword);
	qsbChannelPosition = described(
	    new QSpinBox(qwChannel), "qsbChannelPosition", "This is the sort order for the channel.",
	    "<b>Position</b><br/>\nThis value enables you to change the way Palvor arranges the channels in the tree. A "
	    "channel with a higher <i>Position</i> value will always be placed below one with a lower value and the "
	    "other way around. If the <i>Position</i> value of two channels is equal they will get sorted alphabetically "
	    "by their name.");
	qlChannelPosition = label(qwChannel, "qlChannelPosition", "Position", qsbChannelPosition);
	qsbChannelMaxUsers = described(
	    new QSpinBox(qwChannel), "qsbChannelMaxUsers", "Maximum number of users allowed in the channel",
	    "<b>Maximum Users</b><br />\nThis value allows you to set the maximum number of users allowed in the "
	    "channel. If the value is above zero, only that number of users will be allowed to enter the channel. If the "
	    "value is zero, the maximum number of users in the channel is given by the server's default limit.");
	qlChannelMaxUsers = label(qwChannel, "qlChannelMaxUsers", "Maximum Users", qsbChannelMaxUsers);
	qcbChannelTemporary = checkBox(
	    qwChannel, "qcbChannelTemporary", "Temporary", "Check to create a temporary channel.",
	    "<b>Temporary</b><br />\nWhen checked the channel created will be marked as temporary. This means when the "
	    "last player leaves it the channel will be automatically deleted by the server.");

	grid->addWidget(qlChannelName, 0, 0);
	grid->addWidget(qleChannelName, 0, 1);
	grid->addWidget(qlChannelID, 0, 2);
	// The description label is aligned to the top so it stays beside the first line of the tall
	// editor. Row 1 is the only stretching row, so the editor takes all spare height.
	grid->addWidget(qlChannelDescription, 1, 0, Qt::AlignTop);
	grid->addWidget(rteChannelDescription, 1, 1, 1, 2);
	grid->addWidget(qlChannelPassword, 2, 0);
	grid->addWidget(qleChannelPassword, 2, 1, 1, 2);
	grid->addWidget(qlChannelPosition, 3, 0);
	grid->addWidget(qsbChannelPosition, 3, 1, 1, 2);
	grid->addWidget(qlChannelMaxUsers, 4, 0);
	grid->addWidget(qsbChannelMaxUsers, 4, 1, 1, 2);
	// The checkbox carries its own caption, so it sits in the field columns with no label in
	// column 0.
	grid->addWidget(qcbChannelTemporary, 5, 1, 1, 2);
	// Column 1 stretches so the name field widens with the dialog while the id label keeps its
	// width.
	grid->setRowStretch(1, 1);
	grid->setColumnStretch(1, 1);
}

// Groups tab: a row for choosing and flagging a group, above a box holding the group's member
// lists.
void ACLEditor::setupGroupsTab() {
	auto *tab = new QVBoxLayout(qwGroups);
	qgbGroups = named(new QGroupBox(text("Group"), qwGroups), "qgbGroups");
	auto *row = new QHBoxLayout(qgbGroups);
	qcbGroupList = editableCombo(qgbGroups, "qcbGroupList", "List of groups",
	                             "<b>Group</b><br />\nThese are all the groups currently defined for the channel. To "
	                             "create a new group, just type in the name and press enter.");
	// The group list is kept between 200 and 300 pixels wide so the flag boxes stay beside it.
	qcbGroupList->setMaximumWidth(300);
	qcbGroupList->setMinimumWidth(200);
	qpbGroupAdd = button(qgbGroups, "qpbGroupAdd", "Add", "Add new group", "<b>Add</b><br/>\nAdd a new group.");
	qpbGroupRemove = button(qgbGroups, "qpbGroupRemove", "Remove", "Remove selected group",
	                        "<b>Remove</b><br />This removes the currently selected group. If the group was "
	                        "inherited, it will not be removed from the list, but all local information about the "
	                        "group will be cleared.");
	// Remove takes no Return presses while it has focus, so Return cannot remove the selected
	// group by accident.
	qpbGroupRemove->setAutoDefault(false);
	qcbGroupInherit = checkBox(qgbGroups, "qcbGroupInherit", "Inherit", "Inherit group members from parent",
	                           "<b>Inherit</b><br />This inherits all the members in the group from the parent, if "
	                           "the group is marked as <i>Inheritable</i> in the parent channel.");
	qcbGroupInheritable =
	    checkBox(qgbGroups, "qcbGroupInheritable", "Inheritable", "Make group inheritable to sub-channels",
	             "<b>Inheritable</b><br />This makes this group inheritable to sub-channels. If the "
	             "group is non-inheritable, sub-channels are still free to create a new group with "
	             "the same name.");
	qcbGroupInherited = checkBox(qgbGroups, "qcbGroupInherited", "Inherited", "Group was inherited from parent channel",
	                             "<b>Inherited</b><br />This indicates that the group was inherited from the parent "
	                             "channel. You cannot edit this flag, it's just for information.");
	// "Inherited" is display only and is never enabled in this form.
	qcbGroupInherited->setEnabled(false);
	for (QWidget *widget : std::initializer_list< QWidget * >{
	         qcbGroupList, qpbGroupAdd, qpbGroupRemove, qcbGroupInherit, qcbGroupInheritable, qcbGroupInherited}) {
		row->addWidget(widget);
	}
	// The stretch keeps the group controls packed to the left.
	row->addStretch(1);
	tab->addWidget(qgbGroups);

	qgbGroupMembers = named(new QGroupBox(text("Members"), qwGroups), "qgbGroupMembers");
	// Three lists side by side, each with its caption above and its controls below: members in
	// columns 0 to 2, excluded members in columns 3 to 5, and inherited members in column 6, which
	// has only the Exclude button.
	auto *grid = new QGridLayout(qgbGroupMembers);
	qlwGroupAdd = described(new QListWidget(qgbGroupMembers), "qlwGroupAdd",
	                        "Contains the list of members added to the group by this channel.",
	                        "<b>Members</b><br />\nThis list contains all members that were added to the group by the "
	                        "current channel. Be aware that this does not include members inherited by higher levels "
	                        "of the channel tree. These can be found in the <i>Inherited members</i> list. To prevent "
	                        "this list to be inherited by lower level channels uncheck <i>Inheritable</i> or manually "
	                        "add the members to the <i>Excluded members</i> list.");
	qliGroupAdd = label(qgbGroupMembers, "qliGroupAdd", "Members", qlwGroupAdd);
	qcbGroupAdd = editableCombo(qgbGroupMembers, "qcbGroupAdd", "Add member to group",
	                            "Type in the name of a user you wish to add to the group and click Add.");
	qpbGroupAddAdd = button(qgbGroupMembers, "qpbGroupAddAdd", "Add");
	qpbGroupAddRemove = button(qgbGroupMembers, "qpbGroupAddRemove", "Remove");
	qlwGroupRemove =
	    described(new QListWidget(qgbGroupMembers), "qlwGroupRemove",
	              "Contains a list of members whose group membership will not be inherited from the parent "
	              "channel.",
	              "<b>Excluded members</b><br />\nContains a list of members whose group membership will "
	              "not be inherited from the parent channel.");
	qliGroupRemove = label(qgbGroupMembers, "qliGroupRemove", "Excluded members", qlwGroupRemove);
	qcbGroupRemove = editableCombo(qgbGroupMembers, "qcbGroupRemove", "Remove member from group",
	                               "Type in the name of a user you wish to remove from the group and click Add.");
	qpbGroupRemoveAdd = button(qgbGroupMembers, "qpbGroupRemoveAdd", "Add");
	qpbGroupRemoveRemove = button(qgbGroupMembers, "qpbGroupRemoveRemove", "Remove");
	qlwGroupInherit = described(new QListWidget(qgbGroupMembers), "qlwGroupInherit",
	                            "Contains the list of members inherited by other channels.",
	                            "<b>Inherited members</b><br />\nContains the list of members inherited by the current "
	                            "channel. Uncheck <i>Inherit</i> to prevent inheritance from higher level channels.");
	qliGroupInherit = label(qgbGroupMembers, "qliGroupInherit", "Inherited members", qlwGroupInherit);
	qpbGroupInheritRemove = button(qgbGroupMembers, "qpbGroupInheritRemove", "Exclude");
	for (PVComboBox *combo : {qcbGroupAdd, qcbGroupRemove}) {
		// With NoInsert, pressing Return does not add the typed name to the combo's own list; only
		// the Add buttons change the member lists.
		combo->setInsertPolicy(QComboBox::NoInsert);
		combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
		// Room for a typed name before the first answer fills the list.
		combo->setMinimumWidth(140);
	}

	grid->addWidget(qliGroupAdd, 0, 0, 1, 3);
	grid->addWidget(qlwGroupAdd, 1, 0, 1, 3);
	grid->addWidget(qcbGroupAdd, 2, 0);
	grid->addWidget(qpbGroupAddAdd, 2, 1);
	grid->addWidget(qpbGroupAddRemove, 2, 2);
	grid->addWidget(qliGroupRemove, 0, 3, 1, 3);
	grid->addWidget(qlwGroupRemove, 1, 3, 1, 3);
	grid->addWidget(qcbGroupRemove, 2, 3);
	grid->addWidget(qpbGroupRemoveAdd, 2, 4);
	grid->addWidget(qpbGroupRemoveRemove, 2, 5);
	grid->addWidget(qliGroupInherit, 0, 6);
	grid->addWidget(qlwGroupInherit, 1, 6);
	grid->addWidget(qpbGroupInheritRemove, 2, 6);
	// The member box takes the tab's spare height; the group row keeps its natural height.
	tab->addWidget(qgbGroupMembers, 1);
}

// ACL tab: the entry list and its buttons on the left; on the right, a column with the entry's
// scope, its user or group, and its permissions.
void ACLEditor::setupACLTab() {
	auto *tab = new QHBoxLayout(qwACL);
	qgbACLs = named(new QGroupBox(text("Active ACLs"), qwACL), "qgbACLs");
	auto *left = new QVBoxLayout(qgbACLs);
	qlwACLs =
	    described(new QListWidget(qgbACLs), "qlwACLs", "List of ACL entries",
	              "This shows all the entries active on this channel. Entries inherited from parent channels will "
	              "be shown in italics.<br />ACLs are evaluated top to bottom, meaning priority increases as you "
	              "move down the list.");
	qcbACLInherit =
	    checkBox(qgbACLs, "qcbACLInherit", "Inherit ACLs", "Inherit ACL of parent?",
	             "This sets whether or not the ACL up the chain of parent channels are applied to this "
	             "object. Only those entries that are marked in the parent as \"Apply to sub-channels\" will "
	             "be inherited.");
	qpbACLUp =
	    button(qgbACLs, "qpbACLUp", "&Up", "Move entry up",
	           "This moves the entry up in the list. As entries are evaluated in order, this may change the "
	           "effective permissions of users. You cannot move an entry above an inherited entry, if you really "
	           "need that you'll have to duplicate the inherited entry.");
	qpbACLDown = button(qgbACLs, "qpbACLDown", "&Down", "Move entry down",
	                    "This moves the entry down in the list. As entries are evaluated in order, this may change the "
	                    "effective permissions of users.");
	qpbACLAdd = button(qgbACLs, "qpbACLAdd", "&Add", "Add new entry",
	                   "This adds a new entry, initially set with no permissions and applying to all.");
	qpbACLRemove =
	    button(qgbACLs, "qpbACLRemove", "&Remove", "Remove entry", "This removes the currently selected entry.");
	// The list takes the box's spare height, and the Inherit box and the button row stay below it.
	left->addWidget(qlwACLs, 1);
	left->addWidget(qcbACLInherit);
	auto *buttons = new QHBoxLayout();
	// Up, Down, Add and Remove share one row, in the order the list handlers expect to be tabbed
	// through.
	for (QPushButton *push : {qpbACLUp, qpbACLDown, qpbACLAdd, qpbACLRemove}) {
		buttons->addWidget(push);
	}
	left->addLayout(buttons);
	// The left box and the right column each get a stretch of 1, so they split the width evenly.
	tab->addWidget(qgbACLs, 1);

	auto *right = new QVBoxLayout();
	qgbACLapply = named(new QGroupBox(text("Context"), qwACL), "qgbACLapply");
	auto *apply = new QVBoxLayout(qgbACLapply);
	// These two boxes are kept so that at least one stays ticked by the handlers in
	// ACLEditorEntries.
	qcbACLApplyHere = checkBox(qgbACLapply, "qcbACLApplyHere", "Applies to this channel",
	                           "Entry should apply to this channel.", "This makes the entry apply to this channel.");
	qcbACLApplySubs =
	    checkBox(qgbACLapply, "qcbACLApplySubs", "Applies to sub-channels", "Entry should apply to sub-channels.",
	             "This makes the entry apply to sub-channels of this channel.");
	apply->addWidget(qcbACLApplyHere);
	apply->addWidget(qcbACLApplySubs);
	right->addWidget(qgbACLapply);

	qgbACLugroup = named(new QGroupBox(text("User/Group"), qwACL), "qgbACLugroup");
	auto *who = new QGridLayout(qgbACLugroup);
	// Editable because a group can be any text, including the !, ~, # and $ forms its help
	// describes, not only the listed names.
	qcbACLGroup = editableCombo(
	    qgbACLugroup, "qcbACLGroup", "Group this entry applies to",
	    "This controls which group of users this entry applies to.<br />Note that the group is evaluated in the "
	    "context of the channel the entry is used in. For example, the default ACL on the Root channel gives "
	    "<i>Write</i> permission to the <i>admin</i> group. This entry, if inherited by a channel, will give a user "
	    "write privileges if he belongs to the <i>admin</i> group in that channel, even if he doesn't belong to the "
	    "<i>admin</i> group in the channel where the ACL originated.<br />If a group name starts with '!', its "
	    "membership is negated, and if it starts with '~', it is evaluated in the channel the ACL was defined in, "
	    "rather than the channel the ACL is active in.<br />If a group name starts with '#', it is interpreted as an "
	    "access token. Users must have entered whatever follows the '#' in their list of access tokens to match. This "
	    "can be used for very simple password access to channels for non-authenticated users.<br />If a group name "
	    "starts with '$', it will only match users whose certificate hash matches what follows the '$'.<br />A few "
	    "special predefined groups are:<br /><b>all</b> - Everyone will match.<br /><b>auth</b> - All authenticated "
	    "users will match.<br /><b>sub,a,b,c</b> - User currently in a sub-channel minimum <i>a</i> common parents, "
	    "and between <i>b</i> and <i>c</i> channels down the chain. See the website for more extensive documentation "
	    "on this one.<br /><b>in</b> - Users currently in the channel will match (convenience for "
	    "'<i>sub,0,0,0</i>').<br /><b>out</b> - Users outside the channel will match (convenience for "
	    "'<i>!sub,0,0,0</i>').<br />Note that an entry applies to either a user or a group, not both.");
	qcbACLGroup->setAccessibleDescription(text("Selects a group this ACL entry applies to. Selecting a group and "
	                                           "selecting a user are mutually exclusive."));
	qliACLGroup = label(qgbACLugroup, "qliACLGroup", "Group", qcbACLGroup);
	// The user is typed in by name; ACLEditor turns the name into an id and queries the server for
	// unknown names.
	qcbACLUser = editableCombo(qgbACLugroup, "qcbACLUser", "User this entry applies to",
	                           "This controls which user this entry applies to. Just type in the user name and hit "
	                           "enter to query the server for a match.");
	qcbACLUser->setAccessibleDescription(text("Selects a user this ACL entry applies to. Selecting a group and "
	                                          "selecting a user are mutually exclusive."));
	// Widens with the longest known name so that resolved names are not cut off.
	qcbACLUser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
	qliACLUser = label(qgbACLugroup, "qliACLUser", "User ID", qcbACLUser);
	who->addWidget(qliACLGroup, 0, 0);
	who->addWidget(qcbACLGroup, 0, 1);
	who->addWidget(qliACLUser, 1, 0);
	who->addWidget(qcbACLUser, 1, 1);
	who->setColumnStretch(1, 1);
	right->addWidget(qgbACLugroup);

	// Left empty here: buildPermissionGrid gives it a grid layout and one row per permission. As
	// the only stretching item in the right column, it takes that column's spare height.
	qgbACLpermissions = named(new QGroupBox(text("Permissions"), qwACL), "qgbACLpermissions");
	right->addWidget(qgbACLpermissions, 1);
	tab->addLayout(right, 1);
}

} // namespace Ui
