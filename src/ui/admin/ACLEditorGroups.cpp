// The access-control editor's Groups tab and the resolution of user names.

#include "ui/admin/ACLEditor.h"

#include "model/ChanACL.h"
#include "model/ClientUser.h"
#include "model/Group.h"
#include "ui/widgets/PVComboBox.h"

#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <limits>
#include <utility>

// Seeds both lookup maps from every ClientUser whose user id is 0 or more, and skips any user with
// a negative id. idByName is keyed by the lowercased name, so later lookups ignore case, while
// nameById keeps the name as given.
void ACLEditor::fillKnownUsers() {
	for (const ClientUser *user : ClientUser::all()) {
		if (user->userId >= 0) {
			nameById.insert(user->userId, user->name);
			idByName.insert(user->name.toLower(), user->userId);
		}
	}
}

// An id with no known name falls back to "#" followed by the number, so 17 gives "#17".
QString ACLEditor::nameForId(int id) const {
	const auto found = nameById.constFind(id);
	return found != nameById.constEnd() ? *found : QStringLiteral("#%1").arg(id);
}

// Lookup ignores case. An unknown name gets a fresh id and triggers one QueryUsers request. A
// second call for the same name before the reply comes returns the same id and sends nothing.
int ACLEditor::idForName(const QString &name) {
	const QString lower = name.toLower();
	if (const auto known = idByName.constFind(lower); known != idByName.constEnd()) {
		return *known;
	}
	if (!pendingNames.contains(lower)) {
		PalvorProto::QueryUsers query;
		query.add_names(lower.toStdString());
		send(query, Palvor::Protocol::TCPMessageType::QueryUsers);
		// The id is decremented before it is used, so each pending name gets its own id.
		// applyQueryUsersReply later swaps it for the registered one.
		--lastTemporaryId;
		pendingNames.insert(lower, lastTemporaryId);
		// The lowercased name is shown in place of the real one until the reply brings the
		// server's spelling.
		nameById.insert(lastTemporaryId, lower);
	}
	return pendingNames.value(lower);
}

void ACLEditor::applyQueryUsersReply(const PalvorProto::QueryUsers &reply) {
	// Ids and names are paired by index, so a reply whose two lists differ in length is dropped
	// whole.
	if (reply.ids_size() != reply.names_size()) {
		return;
	}
	for (int i = 0; i < reply.ids_size(); ++i) {
		// Registered ids are below 2^31; a larger one would read as a temporary id.
		if (reply.ids(i) > static_cast< std::uint32_t >(std::numeric_limits< std::int32_t >::max())) {
			continue;
		}
		const int id = static_cast< int >(reply.ids(i));
		const QString name = QString::fromStdString(reply.names(i));
		const QString lower = name.toLower();
		// Every returned pair is recorded, even for a name that nobody asked about.
		idByName.insert(lower, id);
		nameById.insert(id, name);
		// Only a name that idForName is waiting on has a temporary id to replace.
		const auto pending = pendingNames.find(lower);
		if (pending == pendingNames.end()) {
			continue;
		}
		const int temporary = *pending;
		pendingNames.erase(pending);
		// Every ACL entry and every group's added and removed members that hold the temporary id
		// are moved to the real id.
		for (const auto &entry : aclEntries) {
			if (entry->userId == temporary) {
				entry->userId = id;
			}
		}
		for (const auto &group : aclGroups) {
			for (QSet< int > *members : {&group->addedMembers, &group->removedMembers}) {
				// QSet::remove reports whether the id was present, so the real id is added only to
				// a set that held the temporary one.
				if (members->remove(temporary)) {
					members->insert(id);
				}
			}
		}
		// Dropping the placeholder name stops the user pickers from listing it.
		nameById.remove(temporary);
	}
	// Lists and combo boxes are rebuilt once, after the whole reply, so they show the resolved
	// names and ids.
	refillGroupInherit();
	refillGroupRemove();
	refillGroupAdd();
	refillComboBoxes();
	refillACL();
}

// Every known name fills the three user pickers, including the placeholders of names still
// pending. Names are sorted by QString's case-sensitive order, and the edit text is cleared so no
// name is preselected.
void ACLEditor::refillComboBoxes() {
	QStringList names = nameById.values();
	std::sort(names.begin(), names.end());
	for (PVComboBox *combo : {qcbGroupAdd, qcbGroupRemove, qcbACLUser}) {
		combo->clear();
		combo->addItems(names);
		combo->clearEditText();
	}
}

// Looks the combo text up as typed, then lowercased, because groups created here are stored
// lowercased. Typing "Admin" finds a group named "admin". Returns null when neither form matches.
EditorGroup *ACLEditor::selectedGroup() const {
	const QString text = qcbGroupList->currentText();
	const auto named = [this](const QString &name) -> EditorGroup * {
		const auto found = std::find_if(aclGroups.begin(), aclGroups.end(),
		                                [&name](const auto &group) { return group->name == name; });
		return found == aclGroups.end() ? nullptr : found->get();
	};
	EditorGroup *group = named(text);
	return group ? group : named(text.toLower());
}

// Restores the previous choice by matching it, ignoring case, against the rebuilt and sorted
// names. Index -1 leaves nothing selected when the group is gone.
void ACLEditor::refillGroupNames() {
	const QString current = qcbGroupList->currentText().toLower();
	QStringList names;
	names.reserve(static_cast< int >(aclGroups.size()));
	for (const auto &group : aclGroups) {
		names << group->name;
	}
	std::sort(names.begin(), names.end());
	qcbGroupList->clear();
	qcbGroupList->addItems(names);
	int found = -1;
	for (int i = 0; i < names.size(); ++i) {
		if (names.at(i).toLower() == current) {
			found = i;
			break;
		}
	}
	qcbGroupList->setCurrentIndex(found);
}

// Each item shows a name and keeps its id under Qt::UserRole, which the remove buttons read back.
// Sorting the pairs orders by name, then by id when names are equal.
void ACLEditor::fillMemberList(QListWidget *list, const QSet< int > &ids) const {
	list->clear();
	std::vector< std::pair< QString, int > > members;
	members.reserve(static_cast< std::size_t >(ids.size()));
	for (const int id : ids) {
		members.emplace_back(nameForId(id), id);
	}
	std::sort(members.begin(), members.end());
	for (const auto &member : members) {
		auto *item = new QListWidgetItem(member.first, list);
		item->setData(Qt::UserRole, member.second);
		// Ids below zero are shown in italics.
		if (member.second < 0) {
			QFont font = item->font();
			font.setItalic(true);
			item->setFont(font);
		}
	}
}

void ACLEditor::refillGroupAdd() {
	// With no group selected, the list keeps its old rows.
	if (const EditorGroup *group = selectedGroup()) {
		fillMemberList(qlwGroupAdd, group->addedMembers);
	}
}

void ACLEditor::refillGroupRemove() {
	if (const EditorGroup *group = selectedGroup()) {
		fillMemberList(qlwGroupRemove, group->removedMembers);
	}
}

void ACLEditor::refillGroupInherit() {
	if (const EditorGroup *group = selectedGroup()) {
		fillMemberList(qlwGroupInherit, group->inheritedMembers);
	}
}

// The remove and inherited-member controls work only while the group inherits. The add controls
// and the flags need only a selected group. The Inherited box always just mirrors the group's flag
// and can never be edited.
void ACLEditor::groupEnableCheck() {
	const EditorGroup *group = selectedGroup();
	const bool inheriting = group && group->inherit;
	for (QWidget *widget :
	     std::initializer_list< QWidget * >{qlwGroupRemove, qlwGroupInherit, qcbGroupRemove, qpbGroupRemoveAdd,
	                                        qpbGroupRemoveRemove, qpbGroupInheritRemove}) {
		widget->setEnabled(inheriting);
	}
	for (QWidget *widget : std::initializer_list< QWidget * >{
	         qlwGroupAdd, qcbGroupAdd, qpbGroupAddAdd, qpbGroupAddRemove, qcbGroupInherit, qcbGroupInheritable}) {
		widget->setEnabled(group != nullptr);
	}
	if (group) {
		qcbGroupInherit->setChecked(group->inherit);
		qcbGroupInheritable->setChecked(group->inheritable);
		qcbGroupInherited->setChecked(group->inherited);
	}
	qcbGroupInherited->setEnabled(false);
}

void ACLEditor::on_qcbGroupList_activated(const QString &text) {
	if (text.isEmpty()) {
		return;
	}
	// A name that matches no existing group creates a new group, stored lowercased.
	if (!selectedGroup()) {
		aclGroups.push_back(std::make_unique< EditorGroup >(text.toLower()));
	}
	// Group names are rebuilt first, so the member lists and flags below use the group that is now
	// selected.
	refillGroupNames();
	refillGroupAdd();
	refillGroupRemove();
	refillGroupInherit();
	groupEnableCheck();
	// Stays disabled until the group text is edited again.
	qpbGroupAdd->setEnabled(false);
}

void ACLEditor::on_qcbGroupList_editTextChanged(const QString &text) {
	qpbGroupAdd->setEnabled(!text.isEmpty());
}

void ACLEditor::on_qpbGroupAdd_clicked() {
	on_qcbGroupList_activated(qcbGroupList->currentText());
}

void ACLEditor::on_qpbGroupRemove_clicked() {
	EditorGroup *group = selectedGroup();
	if (!group) {
		return;
	}
	// An inherited group is never erased here. Instead it is reset to inherit everything with no
	// local changes, which is the state ACLWire::isSent leaves out. A group that belongs to this
	// channel is erased outright.
	if (group->inherited) {
		group->inherit = true;
		group->inheritable = true;
		group->addedMembers.clear();
		group->removedMembers.clear();
	} else {
		aclGroups.erase(std::find_if(aclGroups.begin(), aclGroups.end(),
		                             [group](const auto &held) { return held.get() == group; }));
	}
	refillGroupNames();
	refillGroupAdd();
	refillGroupRemove();
	refillGroupInherit();
	groupEnableCheck();
}

void ACLEditor::on_qcbGroupInherit_clicked(bool checked) {
	if (EditorGroup *group = selectedGroup()) {
		// Turning inheritance on or off changes which controls can be used, so groupEnableCheck
		// runs again.
		group->inherit = checked;
		groupEnableCheck();
	}
}

void ACLEditor::on_qcbGroupInheritable_clicked(bool checked) {
	if (EditorGroup *group = selectedGroup()) {
		group->inheritable = checked;
	}
}

void ACLEditor::on_qpbGroupAddAdd_clicked() {
	EditorGroup *group = selectedGroup();
	const QString text = qcbGroupAdd->currentText();
	if (!group || text.isEmpty()) {
		return;
	}
	// An unknown name gets a temporary id and a server query, and is listed at once under its
	// placeholder.
	group->addedMembers.insert(idForName(text));
	refillGroupAdd();
	qcbGroupAdd->clearEditText();
}

void ACLEditor::on_qpbGroupAddRemove_clicked() {
	EditorGroup *group = selectedGroup();
	const QListWidgetItem *item = qlwGroupAdd->currentItem();
	if (!group || !item) {
		return;
	}
	// The member is found by the id stored in the item's UserRole, so members with the same
	// display name are still told apart.
	group->addedMembers.remove(item->data(Qt::UserRole).toInt());
	refillGroupAdd();
}

void ACLEditor::on_qpbGroupRemoveAdd_clicked() {
	EditorGroup *group = selectedGroup();
	const QString text = qcbGroupRemove->currentText();
	if (!group || text.isEmpty()) {
		return;
	}
	group->removedMembers.insert(idForName(text));
	refillGroupRemove();
	qcbGroupRemove->clearEditText();
}

void ACLEditor::on_qpbGroupRemoveRemove_clicked() {
	EditorGroup *group = selectedGroup();
	const QListWidgetItem *item = qlwGroupRemove->currentItem();
	if (!group || !item) {
		return;
	}
	group->removedMembers.remove(item->data(Qt::UserRole).toInt());
	refillGroupRemove();
}

void ACLEditor::on_qpbGroupInheritRemove_clicked() {
	EditorGroup *group = selectedGroup();
	const QListWidgetItem *item = qlwGroupInherit->currentItem();
	if (!group || !item) {
		return;
	}
	// An inherited member is removed by listing it in removedMembers. inheritedMembers is left
	// unchanged, so only the removal list is refreshed.
	group->removedMembers.insert(item->data(Qt::UserRole).toInt());
	refillGroupRemove();
}
