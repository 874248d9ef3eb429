// The access-control editor as a whole: its two modes, the Properties tab, the channel password
// and what OK sends.

#include "ui/admin/ACLEditor.h"

#include "model/ChanACL.h"
#include "model/Channel.h"
#include "model/Group.h"
#include "platform/MessageBox.h"
#include "storage/Database.h"
#include "ui/admin/ACLWire.h"
#include "ui/log/RichTextEditor.h"
#include "ui/widgets/EventObservers.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <limits>

namespace {

// Servers reporting a version at or above this value get the maximum-users field; for older ones
// it is hidden and never sent.
constexpr std::uint64_t kVersionWithMaxUsers = 0x1000300000000ULL;

QByteArray utf8(const QString &text) {
	return text.toUtf8();
}

} // namespace

// Add mode: parentId names the channel the new one goes under, and OK sends a single ChannelState
// with that parent instead of an edit.
ACLEditor::ACLEditor(int parentId, const ACLEditorServices &editorServices, QWidget *parent)
    : QDialog(parent), services(editorServices), addChannelMode(true),
      channelId(static_cast< std::uint32_t >(parentId)) {
	setupUi(this);
	rteChannelDescription->setServices(services.richText);
	// The full int range lets any position the server uses be shown and sent back.
	qsbChannelPosition->setRange(std::numeric_limits< int >::min(), std::numeric_limits< int >::max());
	setWindowTitle(tr("Palvor - Add channel"));
	// Tab 2 is removed before tab 1 so that the first removal does not shift the index of the
	// second; only the Properties tab remains.
	qtwTab->removeTab(2);
	qtwTab->removeTab(1);
	qleChannelPassword->hide();
	qlChannelPassword->hide();
	setUpMaxUsers(0);
	qlChannelID->hide();
	qleChannelName->setFocus();
	adjustSize();
}

// Edit mode: fills the form from the live channel and copies the server's ACL message into owned
// entries and groups that the tabs then work on.
ACLEditor::ACLEditor(int id, const PalvorProto::ACL &message, const ACLEditorServices &editorServices, QWidget *parent)
    : QDialog(parent), services(editorServices), channelId(static_cast< std::uint32_t >(id)) {
	// The form comes first, so that every later call finds its widgets even when the channel is gone.
	setupUi(this);
	const Channel *channel = Channel::get(id);
	if (!channel) {
		warn(tr("Failed: Invalid channel"));
		QDialog::reject();
		return;
	}
	// The message is kept only for a channel that exists; sendACL later reuses its other fields.
	aclMessage = message;
	rteChannelDescription->setServices(services.richText);
	qcbChannelTemporary->hide();
	setWindowTitle(tr("Palvor - Edit %1").arg(channel->name));
	qlChannelID->setText(tr("ID: %1").arg(id));
	qleChannelName->setText(channel->name);
	// The name of channel 0 cannot be edited here.
	qleChannelName->setEnabled(id != 0);
	rteChannelDescription->setText(channel->description, false);
	{
		// The editor hands back its own form of any text: the loaded one is taken in that form, so
		// that an edit changed back compares equal. That is no edit of the user's.
		const QSignalBlocker quiet(rteChannelDescription->qptePlainText);
		rteChannelDescription->syncSourceFromRichText();
	}
	// sendChannelState compares against this text, so a description that is only reformatted or
	// edited back is not resent.
	loadedDescription = rteChannelDescription->text();
	qsbChannelPosition->setRange(std::numeric_limits< int >::min(), std::numeric_limits< int >::max());
	qsbChannelPosition->setValue(channel->position);
	setUpMaxUsers(channel->maxUsers);
	buildPermissionGrid();

	// Return in a combo's line edit clicks the matching Add button; the button is the context, so
	// the connection ends with it.
	connect(qcbGroupAdd->lineEdit(), &QLineEdit::returnPressed, qpbGroupAddAdd,
	        [this] { qpbGroupAddAdd->animateClick(); });
	connect(qcbGroupRemove->lineEdit(), &QLineEdit::returnPressed, qpbGroupRemoveAdd,
	        [this] { qpbGroupRemoveAdd->animateClick(); });
	installComboObservers();
	fillKnownUsers();

	// Slot 0 holds a default entry that the partition below skips. inherited starts at 1 to count
	// it and is stored minus one: two inherited and three own entries give inherited 3 and
	// inheritedEntryCount 2.
	aclEntries.push_back(ACLWire::defaultEntry());
	int inherited = 1;
	for (const auto &wire : message.acls()) {
		// Wire entries that cannot be converted come back null and are dropped.
		if (std::unique_ptr< ChanACL > entry = ACLWire::entryFromWire(wire)) {
			inherited += entry->inherited ? 1 : 0;
			aclEntries.push_back(std::move(entry));
		}
	}
	// Own entries never stand before inherited ones: a message that mixes them is put in that order,
	// keeping the order within each block.
	std::stable_partition(aclEntries.begin() + 1, aclEntries.end(), [](const auto &entry) { return entry->inherited; });
	for (const auto &wire : message.groups()) {
		aclGroups.push_back(ACLWire::groupFromWire(wire));
	}
	// Ids below -1 are the ones sendACL reports as names with no registered user.
	lastTemporaryId = -2;
	inheritedEntryCount = inherited - 1;
	inheritACLs = message.inherit_acls();
	qcbACLInherit->setChecked(inheritACLs);

	refillGroupAdd();
	refillGroupRemove();
	refillGroupInherit();
	refillACL();
	refillGroupNames();
	ACLEnableCheck();
	groupEnableCheck();
	loadPasswordField();
	// Adding a group is possible only while the group combo holds text.
	qpbGroupAdd->setEnabled(!qcbGroupList->currentText().isEmpty());
	qleChannelName->setFocus();
	adjustSize();
}

ACLEditor::~ACLEditor() = default;

// The spin box holds an int, so a larger stored value is clamped: 4294967295 shows as 2147483647.
// Zero shows as the server-default text.
void ACLEditor::setUpMaxUsers(std::uint32_t value) {
	if (services.serverVersion >= kVersionWithMaxUsers) {
		qsbChannelMaxUsers->setRange(0, std::numeric_limits< int >::max());
		qsbChannelMaxUsers->setValue(
		    static_cast< int >(std::min< std::uint32_t >(value, std::numeric_limits< int >::max())));
		qsbChannelMaxUsers->setSpecialValueText(tr("Default server value"));
	} else {
		qlChannelMaxUsers->hide();
		qsbChannelMaxUsers->hide();
	}
}

// Installs a focus-out observer and a Space key observer as event filters on each of the two
// combos, routing each signal to that combo's own member slot.
void ACLEditor::installComboObservers() {
	const auto observe = [this](PVComboBox *combo, void (ACLEditor::*focusLost)(), void (ACLEditor::*space)()) {
		auto *focus = new FocusEventObserver(combo, false);
		combo->installEventFilter(focus);
		connect(focus, &FocusEventObserver::focusOutObserved, this, focusLost);
		auto *keys = new KeyEventObserver(combo, QEvent::KeyPress, false, {Qt::Key_Space});
		combo->installEventFilter(keys);
		connect(keys, &KeyEventObserver::keyEventObserved, this, space);
	};
	observe(qcbACLGroup, &ACLEditor::qcbACLGroup_focusLost, &ACLEditor::qcbACLGroup_spacePressed);
	observe(qcbACLUser, &ACLEditor::qcbACLUser_focusLost, &ACLEditor::qcbACLUser_spacePressed);
}

// Enablement is recomputed every time the dialog is shown, before the base class shows it.
void ACLEditor::showEvent(QShowEvent *event) {
	ACLEnableCheck();
	QDialog::showEvent(event);
}

// Going to tab 0 reloads the password field from the entries, which may have been edited on the
// ACL tab. Going to tab 2 first writes the field into the entries, so the list shows it.
void ACLEditor::on_qtwTab_currentChanged(int index) {
	if (index == 0) {
		loadPasswordField();
	} else if (index == 2) {
		storePasswordEntries();
		refillACL();
	}
}

// When several password entries exist, the last one wins. Its group is the password behind a
// one-character prefix, which mid(1) drops; storePasswordEntries writes that prefix as '#'.
void ACLEditor::loadPasswordField() {
	passwordEntry = nullptr;
	for (const auto &entry : aclEntries) {
		if (ACLWire::isPasswordEntry(*entry)) {
			passwordEntry = entry.get();
		}
	}
	if (passwordEntry) {
		qleChannelPassword->setText(passwordEntry->group.mid(1));
	} else {
		qleChannelPassword->clear();
	}
}

// -1 when the pointer is not held, such as after its entry was erased.
int ACLEditor::entryIndex(const ChanACL *entry) const {
	const auto found =
	    std::find_if(aclEntries.begin(), aclEntries.end(), [entry](const auto &held) { return held.get() == entry; });
	return found == aclEntries.end() ? -1 : static_cast< int >(found - aclEntries.begin());
}

// A pointer that is not held, including null, does nothing. passwordEntry is cleared when its own
// entry goes, so it never points into an erased element.
void ACLEditor::removeEntry(ChanACL *entry) {
	const int index = entryIndex(entry);
	if (index < 0) {
		return;
	}
	if (entry == passwordEntry) {
		passwordEntry = nullptr;
	}
	aclEntries.erase(aclEntries.begin() + index);
}

void ACLEditor::storePasswordEntries() {
	const QString password = qleChannelPassword->text();
	// held also checks that the pointer is still in the list, not merely set.
	const bool held = passwordEntry && entryIndex(passwordEntry) >= 0;
	const auto lastDenyEntry = [this]() -> ChanACL * {
		ChanACL *found = nullptr;
		for (const auto &entry : aclEntries) {
			if (ACLWire::isPasswordDenyEntry(*entry)) {
				found = entry.get();
			}
		}
		return found;
	};
	// Empty text removes the password entry together with the last deny entry. Text with a held
	// entry only rewrites its group. Otherwise a new password entry is appended and becomes
	// passwordEntry.
	if (password.isEmpty()) {
		if (held) {
			removeEntry(passwordEntry);
			removeEntry(lastDenyEntry());
		}
		return;
	}
	if (held) {
		passwordEntry->group = QLatin1Char('#') + password;
		return;
	}
	// A deny entry left behind (the password entry was removed on the ACL tab) serves again, so
	// that the list never holds two of them.
	if (!lastDenyEntry()) {
		aclEntries.push_back(ACLWire::newPasswordDenyEntry());
	}
	aclEntries.push_back(ACLWire::newPasswordEntry(password));
	passwordEntry = aclEntries.back().get();
}

void ACLEditor::accept() {
	// The channel is looked up again because it may have gone while the dialog was open. In add
	// mode channelId is the parent.
	const Channel *channel = Channel::get(static_cast< int >(channelId));
	if (!channel) {
		warn(tr("Failed: Invalid channel"));
		QDialog::reject();
		return;
	}
	// An empty name keeps the dialog open and puts focus back on the field.
	if (qleChannelName->text().isEmpty()) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.title = QStringLiteral("Drenot");
		box.text = tr("Channel must have a name");
		box.textFormat = Qt::PlainText;
		box.parent = this;
		MessageBox::show(box);
		qleChannelName->setFocus();
		return;
	}
	if (addChannelMode) {
		PalvorProto::ChannelState state;
		state.set_parent(channelId);
		state.set_name(utf8(qleChannelName->text()).toStdString());
		state.set_description(utf8(rteChannelDescription->text()).toStdString());
		state.set_position(qsbChannelPosition->value());
		state.set_temporary(qcbChannelTemporary->isChecked());
		// Zero when the field is hidden, that is, for a server below the max-users version.
		state.set_max_users(qsbChannelMaxUsers->isHidden() ? 0u
		                                                   : static_cast< std::uint32_t >(qsbChannelMaxUsers->value()));
		send(state, Palvor::Protocol::TCPMessageType::ChannelState);
	} else {
		// The password field is stored first, so the sent ACL includes it even when tab 2 was
		// never opened.
		storePasswordEntries();
		sendChannelState(*channel);
		sendACL();
	}
	QDialog::accept();
}

// Only changed fields are set, and nothing is sent when no field changed; channel_id alone
// identifies the channel.
void ACLEditor::sendChannelState(const Channel &channel) {
	PalvorProto::ChannelState state;
	state.set_channel_id(channelId);
	bool changed = false;
	if (qleChannelName->text() != channel.name) {
		state.set_name(utf8(qleChannelName->text()).toStdString());
		changed = true;
	}
	if (rteChannelDescription->isModified()) {
		const QString description = rteChannelDescription->text();
		// Sent only when the editor reports a change and the text differs from both the channel's
		// description and the editor's normalised form of it.
		if (description != channel.description && description != loadedDescription) {
			const QByteArray bytes = utf8(description);
			state.set_description(bytes.toStdString());
			if (services.database) {
				// The sent text is cached under the SHA-1 of its UTF-8 bytes, the same bytes that
				// go into the message.
				services.database->setBlob(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1), bytes);
			}
			changed = true;
		}
	}
	if (qsbChannelPosition->value() != channel.position) {
		state.set_position(qsbChannelPosition->value());
		changed = true;
	}
	// A hidden field is no choice of the user's: the stored maximum stays as the server has it.
	if (!qsbChannelMaxUsers->isHidden() &&
	    static_cast< std::uint32_t >(qsbChannelMaxUsers->value()) != channel.maxUsers) {
		state.set_max_users(static_cast< std::uint32_t >(qsbChannelMaxUsers->value()));
		changed = true;
	}
	if (changed) {
		send(state, Palvor::Protocol::TCPMessageType::ChannelState);
	}
}

// Rebuilds the entry and group lists of the server's message from the held objects, keeping the
// message's other fields as received.
void ACLEditor::sendACL() {
	QStringList unresolved;
	const auto noteUnresolved = [&](int id) {
		if (id < -1 && !unresolved.contains(nameForId(id))) {
			unresolved << nameForId(id);
		}
	};
	aclMessage.set_inherit_acls(inheritACLs);
	aclMessage.clear_acls();
	aclMessage.clear_groups();
	for (const auto &entry : aclEntries) {
		// An own entry that is not sent and has an id below -1 is listed as unresolved; an
		// inherited entry that is not sent is skipped without a warning.
		if (ACLWire::isSent(*entry)) {
			ACLWire::entryToWire(*entry, aclMessage.add_acls());
		} else if (!entry->inherited) {
			noteUnresolved(entry->userId);
		}
	}
	for (const auto &group : aclGroups) {
		// Added and removed group members with such ids are listed whether or not their group is
		// sent.
		for (const QSet< int > *members : {&group->addedMembers, &group->removedMembers}) {
			for (const int id : *members) {
				noteUnresolved(id);
			}
		}
		if (ACLWire::isSent(*group)) {
			ACLWire::groupToWire(*group, aclMessage.add_groups());
		}
	}
	send(aclMessage, Palvor::Protocol::TCPMessageType::ACL);
	if (!unresolved.isEmpty()) {
		// Names are sorted for a stable list and HTML-escaped before going into the warning.
		std::sort(unresolved.begin(), unresolved.end());
		QStringList escaped;
		for (const QString &name : qAsConst(unresolved)) {
			escaped << name.toHtmlEscaped();
		}
		warn(tr("The server knows no registered user named %1; the access entries and group members for them "
		        "were not sent.")
		         .arg(escaped.join(QStringLiteral(", "))));
	}
}

// When no send callback is set, nothing is sent; warn below behaves the same way for warnings.
void ACLEditor::send(const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type) const {
	if (services.send) {
		services.send(message, type);
	}
}

void ACLEditor::warn(const QString &text) const {
	if (services.warn) {
		services.warn(text);
	}
}

#include "moc_ACLEditor.cpp"
