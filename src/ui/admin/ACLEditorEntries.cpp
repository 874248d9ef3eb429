// The access-control editor's ACL tab: the entry list and the permission grid.

#include "ui/admin/ACLEditor.h"

#include "model/ChanACL.h"
#include "model/Group.h"
#include "ui/widgets/PVComboBox.h"

#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

namespace {

// Packed as ACLEditorServices::serverVersion describes: 1 << 48 | 4 << 32, which is major 1, minor
// 4, patch 0. Any lower version hides the Listen and ResetUserContent rows, and so does a version
// of 0, which means the server's version is still unknown.
constexpr std::uint64_t kVersionWithListen = 0x1000400000000ULL;

// These are offered in the group combo after its blank first item and before the channel's own
// groups. "all" comes first, so it lands at index 1, and the group and user handlers below rely on
// that index.
const char *const kBuiltInGroups[] = {"all", "auth", "in", "sub", "out", "~in", "~sub", "~out"};

} // namespace

// Fills the Permissions box, which setupACLTab leaves empty, with one row per named permission
// bit: a label, a Deny box and an Allow box. It must run after setupUi and before any
// ACLEnableCheck, because that method reads the three lists built here.
void ACLEditor::buildPermissionGrid() {
	auto *grid = new QGridLayout(qgbACLpermissions);
	auto *deny = new QLabel(tr("Deny"), qgbACLpermissions);
	auto *allow = new QLabel(tr("Allow"), qgbACLpermissions);
	grid->addWidget(deny, 0, 1);
	grid->addWidget(allow, 0, 2);
	// Channel 0 gets bits 0 to 29 and every other channel bits 0 to 15. A bit whose permName is
	// empty gets no row.
	const int bits = channelId == 0 ? 30 : 16;
	const bool oldServer = services.serverVersion < kVersionWithListen;
	int row = 1;
	for (int i = 0; i < bits; ++i) {
		const auto perm = static_cast< ChanACL::Perm >(1U << i);
		const QString name = ChanACL::permName(perm);
		if (name.isEmpty() || (oldServer && (perm == ChanACL::Listen || perm == ChanACL::ResetUserContent))) {
			continue;
		}
		auto *label = new QLabel(name, qgbACLpermissions);
		label->setTextFormat(Qt::PlainText);
		auto *denyBox = new QCheckBox(qgbACLpermissions);
		// The name carries the bit in hex. For example, bit 3 (value 8) gives "qcbDeny8" and
		// "qcbAllow8".
		denyBox->setObjectName(QStringLiteral("qcbDeny%1").arg(perm, 0, 16));
		denyBox->setToolTip(tr("Deny %1").arg(name));
		denyBox->setWhatsThis(
		    tr("This revokes the %1 privilege. If a privilege is both allowed and denied, it is denied.<br />%2")
		        .arg(name, ChanACL::whatsThis(perm)));
		auto *allowBox = new QCheckBox(qgbACLpermissions);
		allowBox->setObjectName(QStringLiteral("qcbAllow%1").arg(perm, 0, 16));
		allowBox->setToolTip(tr("Allow %1").arg(name));
		allowBox->setWhatsThis(
		    tr("This grants the %1 privilege. If a privilege is both allowed and denied, it is denied.<br />%2")
		        .arg(name, ChanACL::whatsThis(perm)));
		connect(denyBox, &QCheckBox::clicked, this, &ACLEditor::ACLPermissions_clicked);
		connect(allowBox, &QCheckBox::clicked, this, &ACLEditor::ACLPermissions_clicked);
		grid->addWidget(label, row, 0);
		grid->addWidget(denyBox, row, 1);
		grid->addWidget(allowBox, row, 2);
		denyBoxes << denyBox;
		allowBoxes << allowBox;
		// Once bits are skipped, row numbers no longer match bit numbers. So rowPermissions,
		// denyBoxes and allowBoxes are kept index for index, and every loop over the grid walks
		// all three together.
		rowPermissions << perm;
		++row;
	}
	grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
	// Tab goes from the user field through the grid row by row, Deny before Allow, then on to the
	// buttons, as the tab shows them.
	QWidget *previous = qcbACLUser;
	// Chains focus from the user combo into the grid, so Tab does not jump from the user field
	// straight past the permissions.
	for (int i = 0; i < rowPermissions.size(); ++i) {
		setTabOrder(previous, denyBoxes.at(i));
		setTabOrder(denyBoxes.at(i), allowBoxes.at(i));
		previous = allowBoxes.at(i);
	}
}

// Maps an index in aclEntries to a list row. While inherited entries are hidden, every row except
// row 0 moves up by inheritedEntryCount. For example, with a count of 2, index 4 becomes row 2.
int ACLEditor::rowOfIndex(int index) const {
	return inheritACLs || index == 0 ? index : index - inheritedEntryCount;
}

ChanACL *ACLEditor::selectedEntry() const {
	const int row = qlwACLs->currentRow();
	if (row < 0) {
		return nullptr;
	}
	// The reverse of rowOfIndex. Row 0 is always entry 0, because refillACL always shows the first
	// entry. With a count of 2 and inherited entries hidden, row 1 is entry 3. A row past the end
	// gives null.
	const int index = inheritACLs || row == 0 ? row : row + inheritedEntryCount;
	return index < static_cast< int >(aclEntries.size()) ? aclEntries[static_cast< std::size_t >(index)].get()
	                                                     : nullptr;
}

bool ACLEditor::editableSelection() const {
	const ChanACL *entry = selectedEntry();
	return entry && !entry->inherited;
}

// Rebuilds the entry list from aclEntries and the Inherit box. Where hiding or showing rows shifts
// the selected entry, it moves the selection with it, then updates the controls.
void ACLEditor::refillACL() {
	int row = qlwACLs->currentRow();
	const bool wasInheriting = inheritACLs;
	inheritACLs = qcbACLInherit->isChecked();
	{
		// Blocked so that clearing and refilling the list does not fire currentRowChanged, which
		// would load the controls from a half-built list.
		const QSignalBlocker quiet(qlwACLs);
		qlwACLs->clear();
		QFont italic = qlwACLs->font();
		italic.setItalic(true);
		bool first = true;
		for (const auto &entry : aclEntries) {
			// The first entry is listed even when it is inherited and inherited entries are
			// hidden. This matches the row mapping in selectedEntry.
			if (!first && !inheritACLs && entry->inherited) {
				continue;
			}
			first = false;
			// A group entry reads "@group"; a user entry reads the user's name, or "#<id>" while
			// the name is unknown.
			auto *item = new QListWidgetItem(
			    entry->userId == -1 ? QStringLiteral("@%1").arg(entry->group) : nameForId(entry->userId), qlwACLs);
			if (entry->inherited) {
				item->setFont(italic);
			}
		}
	}
	// Turning Inherit off moves the selected row up by the hidden count; turning it on moves it
	// back down, except for row 0. For example, with a count of 2, row 4 becomes row 2. A row that
	// ends up out of range clears the selection.
	if (!inheritACLs && wasInheriting) {
		row -= inheritedEntryCount;
	} else if (inheritACLs && !wasInheriting && row != 0) {
		row += inheritedEntryCount;
	}
	{
		const QSignalBlocker quiet(qlwACLs);
		qlwACLs->setCurrentRow(row >= 0 && row < qlwACLs->count() ? row : -1);
	}
	// The row may keep its number with another entry in it: the controls follow in any case.
	ACLEnableCheck();
}

// Enables the entry controls only when the selected entry is not inherited, then loads that
// entry's flags, bits and user or group into them. An inherited entry is loaded the same way, with
// its controls disabled.
void ACLEditor::ACLEnableCheck() {
	const ChanACL *entry = selectedEntry();
	const bool editable = entry && !entry->inherited;
	for (QWidget *widget : std::initializer_list< QWidget * >{qpbACLRemove, qpbACLUp, qpbACLDown, qcbACLApplyHere,
	                                                          qcbACLApplySubs, qcbACLGroup, qcbACLUser}) {
		widget->setEnabled(editable);
	}
	for (int i = 0; i < rowPermissions.size(); ++i) {
		const std::uint32_t perm = rowPermissions.at(i);
		// When an entry allows WriteACL, only the WriteACL row and the Speak row stay editable.
		const bool enabled =
		    editable && (perm == ChanACL::WriteACL || !(entry->allow & ChanACL::WriteACL) || perm == ChanACL::Speak);
		denyBoxes.at(i)->setEnabled(enabled);
		allowBoxes.at(i)->setEnabled(enabled);
	}
	if (entry) {
		qcbACLApplyHere->setChecked(entry->applyHere);
		qcbACLApplySubs->setChecked(entry->applySubs);
		for (int i = 0; i < rowPermissions.size(); ++i) {
			allowBoxes.at(i)->setChecked((entry->allow & rowPermissions.at(i)) != 0);
			denyBoxes.at(i)->setChecked((entry->deny & rowPermissions.at(i)) != 0);
		}
		// Blocked so that rebuilding the items fires no activated handler, which would write back
		// into the entry.
		const QSignalBlocker quiet(qcbACLGroup);
		qcbACLGroup->clear();
		qcbACLGroup->addItem(QString());
		for (const char *name : kBuiltInGroups) {
			qcbACLGroup->addItem(QString::fromLatin1(name));
		}
		for (const auto &group : aclGroups) {
			qcbACLGroup->addItem(group->name);
		}
		if (entry->userId == -1) {
			qcbACLUser->clearEditText();
			int index = qcbACLGroup->findText(entry->group, Qt::MatchFixedString | Qt::MatchCaseSensitive);
			// A group that is neither built in nor one of the channel's groups is appended so it
			// can be shown. Examples are a token or a negated name.
			if (index < 0) {
				qcbACLGroup->addItem(entry->group);
				index = qcbACLGroup->count() - 1;
			}
			qcbACLGroup->setCurrentIndex(index);
		} else {
			qcbACLUser->setEditText(nameForId(entry->userId));
		}
	}
	// With no default or auto-default button, Return pressed inside the dialog's fields does not
	// press OK or Cancel.
	for (QAbstractButton *button : qdbbButtons->buttons()) {
		if (auto *push = qobject_cast< QPushButton * >(button)) {
			push->setDefault(false);
			push->setAutoDefault(false);
		}
	}
}

// Reads the whole grid back into the selected entry's allow and deny masks, correcting the boxes
// row by row along the way.
void ACLEditor::ACLPermissions_clicked() {
	ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	const QObject *clicked = sender();
	std::uint32_t allowed = 0;
	std::uint32_t denied = 0;
	bool writeNotAllowed = true;
	bool enterTicked = false;
	for (int i = 0; i < rowPermissions.size(); ++i) {
		const std::uint32_t perm = rowPermissions.at(i);
		QCheckBox *allow = allowBoxes.at(i);
		QCheckBox *deny = denyBoxes.at(i);
		// A bit cannot be both allowed and denied: the box that was not just clicked loses its
		// tick.
		if (allow->isChecked() && deny->isChecked()) {
			(clicked == allow ? deny : allow)->setChecked(false);
		}
		// enterTicked records whether the click landed on the Enter row and ticked a box there.
		if (perm == ChanACL::Enter && (clicked == allow || clicked == deny)) {
			enterTicked = static_cast< const QCheckBox * >(clicked)->isChecked();
		}
		// After a click on the Enter row, the Listen row follows Enter: it is denied when Enter is
		// denied, and allowed otherwise. This depends on the Enter row coming before the Listen
		// row, because denied holds only the rows already read.
		if (perm == ChanACL::Listen && enterTicked) {
			const bool enterDenied = (denied & ChanACL::Enter) != 0;
			allow->setChecked(!enterDenied);
			deny->setChecked(enterDenied);
		}
		// Once a row with WriteACL allowed has been passed, the later rows are disabled, except
		// Speak. The flag changes only after that row's own boxes are set, so the WriteACL row
		// itself stays editable.
		allow->setEnabled(writeNotAllowed || perm == ChanACL::Speak);
		deny->setEnabled(writeNotAllowed || perm == ChanACL::Speak);
		if (perm == ChanACL::WriteACL && allow->isChecked()) {
			writeNotAllowed = false;
		}
		if (allow->isChecked()) {
			allowed |= perm;
		}
		if (deny->isChecked()) {
			denied |= perm;
		}
	}
	entry->allow = allowed;
	entry->deny = denied;
}

void ACLEditor::on_qlwACLs_currentRowChanged() {
	ACLEnableCheck();
}

// Appends an editable entry for group "all" that applies here and to sub-channels. Because it is
// last in aclEntries, it is also the last row whether or not inherited entries are shown, and that
// row is selected.
void ACLEditor::on_qpbACLAdd_clicked() {
	auto entry = std::make_unique< ChanACL >();
	entry->applyHere = true;
	entry->applySubs = true;
	entry->inherited = false;
	entry->userId = -1;
	entry->group = QStringLiteral("all");
	aclEntries.push_back(std::move(entry));
	refillACL();
	qlwACLs->setCurrentRow(qlwACLs->count() - 1);
}

void ACLEditor::on_qpbACLRemove_clicked() {
	if (!editableSelection()) {
		return;
	}
	removeEntry(selectedEntry());
	refillACL();
}

void ACLEditor::on_qpbACLUp_clicked() {
	if (!editableSelection()) {
		return;
	}
	const int index = entryIndex(selectedEntry());
	// The first entry and the block of inherited entries cannot be passed. For example, with a
	// count of 2, an entry at index 3 does not move up.
	if (index <= inheritedEntryCount + 1) {
		return;
	}
	std::swap(aclEntries[static_cast< std::size_t >(index)], aclEntries[static_cast< std::size_t >(index - 1)]);
	{
		const QSignalBlocker quiet(qlwACLs);
		// The selection is moved first, with signals blocked, so that refillACL keeps it on the
		// entry that moved.
		qlwACLs->setCurrentRow(qlwACLs->currentRow() - 1);
	}
	refillACL();
}

void ACLEditor::on_qpbACLDown_clicked() {
	if (!editableSelection()) {
		return;
	}
	const int index = entryIndex(selectedEntry());
	// The last entry cannot move down.
	if (index + 1 >= static_cast< int >(aclEntries.size())) {
		return;
	}
	std::swap(aclEntries[static_cast< std::size_t >(index)], aclEntries[static_cast< std::size_t >(index + 1)]);
	{
		const QSignalBlocker quiet(qlwACLs);
		qlwACLs->setCurrentRow(qlwACLs->currentRow() + 1);
	}
	refillACL();
}

void ACLEditor::on_qcbACLInherit_clicked(bool) {
	refillACL();
}

void ACLEditor::on_qcbACLApplyHere_clicked(bool checked) {
	ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	// Keeps at least one scope ticked: clearing "here" while "sub-channels" is already clear ticks
	// "sub-channels" again.
	entry->applyHere = checked;
	if (!checked && !qcbACLApplySubs->isChecked()) {
		qcbACLApplySubs->setChecked(true);
		entry->applySubs = true;
	}
}

void ACLEditor::on_qcbACLApplySubs_clicked(bool checked) {
	ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	// The same rule from the other side: clearing "sub-channels" while "here" is clear ticks
	// "here" again.
	entry->applySubs = checked;
	if (!checked && !qcbACLApplyHere->isChecked()) {
		qcbACLApplyHere->setChecked(true);
		entry->applyHere = true;
	}
}

void ACLEditor::on_qcbACLGroup_activated(const QString &text) {
	ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	// Choosing a group turns the entry into a group entry. A blank choice falls back to "all",
	// which is item 1 of the group combo.
	entry->userId = -1;
	if (!text.isEmpty()) {
		qcbACLUser->clearEditText();
		entry->group = text;
	} else {
		qcbACLGroup->setCurrentIndex(1);
		entry->group = QStringLiteral("all");
	}
	refillACL();
}

void ACLEditor::on_qcbACLUser_activated(const QString &text) {
	ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	// Typing a name turns the entry into a user entry and blanks the group combo. idForName may
	// return a temporary id until the server answers the name query. Clearing the name makes the
	// entry a group entry again; it keeps its group unless the group combo is blank.
	if (!text.isEmpty()) {
		qcbACLGroup->setCurrentIndex(0);
		entry->userId = idForName(text);
	} else {
		entry->userId = -1;
		if (qcbACLGroup->currentIndex() == 0) {
			qcbACLGroup->setCurrentIndex(1);
			entry->group = QStringLiteral("all");
		}
	}
	refillACL();
}

// When focus leaves the group combo, typed text is applied as if it had been chosen, but only if
// it differs from the entry's group.
void ACLEditor::qcbACLGroup_focusLost() {
	const ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	const QString text = qcbACLGroup->currentText();
	if (!text.isEmpty() && text != entry->group) {
		on_qcbACLGroup_activated(text);
	}
}

void ACLEditor::qcbACLUser_focusLost() {
	const ChanACL *entry = selectedEntry();
	if (!entry || entry->inherited) {
		return;
	}
	const QString text = qcbACLUser->currentText();
	if (text.isEmpty()) {
		return;
	}
	// idForName may send a name query for an unknown name. An id of -1 is never applied.
	const int id = idForName(text);
	if (id != -1 && id != entry->userId) {
		on_qcbACLUser_activated(text);
	}
}

// Space in an empty combo opens its list instead of typing a blank.
void ACLEditor::qcbACLGroup_spacePressed() {
	if (qcbACLGroup->currentText().isEmpty()) {
		qcbACLGroup->showPopup();
	}
}

void ACLEditor::qcbACLUser_spacePressed() {
	if (qcbACLUser->currentText().isEmpty()) {
		qcbACLUser->showPopup();
	}
}
