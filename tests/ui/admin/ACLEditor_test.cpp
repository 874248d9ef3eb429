// The access-control editor over a recorded ACL message and a small channel and user model: what
// the user does in the dialog, and what OK then sends to the server, field by field.

#include "ACLEditorFixture.h"
#include "WidgetInput.h"

#include "model/ChanACL.h"
#include "model/Group.h"
#include "platform/MessageBox.h"
#include "ui/admin/ACLWire.h"
#include "ui/log/RichTextEditor.h"
#include "ui/widgets/PVComboBox.h"

#include <google/protobuf/text_format.h>

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <functional>

namespace {

using Palvor::Protocol::TCPMessageType;

// Parses protobuf text format into a message. A parse failure fails the current test with the text
// shown, but the message is still returned, so the test goes on.
template < typename M > M parsed(const char *text) {
	M message;
	EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
	return message;
}

/// The Lobby's list as a server reports it: two entries inherited from the root, two of its own
/// (one for a user id nobody knows), an inherited group and an own one.
const char *const kLobbyACL = R"(
channel_id: 1
inherit_acls: true
acls { inherited: true group: "admin" grant: 1 }
acls { inherited: true user_id: 5 grant: 8 }
acls { inherited: false apply_subs: false group: "all" deny: 8 }
acls { inherited: false user_id: 77 grant: 512 }
groups { name: "admin" inherited: true inherited_members: [5, 9] }
groups { name: "friends" inherited: false add: [5, 77] }
)";

/// What OK sends for the Lobby when nothing was changed: the own entries and the own group.
const char *const kUnchangedEntries = R"(
acls { apply_here: true apply_subs: false group: "all" grant: 0 deny: 8 }
acls { apply_here: true apply_subs: true user_id: 77 grant: 512 deny: 0 }
)";
// The own group as OK sends it back: inherit and inheritable are set and there is no inherited
// field, unlike the group as received in kLobbyACL.
const char *const kFriends = R"(groups { name: "friends" inherit: true inheritable: true add: [5, 77] })";

// Pastes entries and groups verbatim after the inherit flag. lobbyACL(kUnchangedEntries, kFriends)
// is what OK sends when nothing changed, and inherit=false gives inherit_acls: false.
std::string lobbyACL(const std::string &entries, const std::string &groups, bool inherit = true) {
	return "channel_id: 1 inherit_acls: " + std::string(inherit ? "true " : "false ") + entries + groups;
}

void click(QAbstractButton *button) {
	clickLikeAPerson(button);
}

// selectAll first makes the typed text replace the old value, so Lobby becomes Hall rather than
// LobbyHall.
void replace(QLineEdit *edit, const QString &text) {
	edit->selectAll();
	QTest::keyClicks(edit, text);
}

// Finds a permission's grid row through its index in permissionRows. A permission without a row
// adds a failure, and value() then yields a null pointer instead of reading out of range.
QCheckBox *box(ACLEditor &editor, bool allow, std::uint32_t perm) {
	const int row = editor.permissionRows().indexOf(perm);
	EXPECT_GE(row, 0) << "no grid row for " << perm;
	return (allow ? editor.allowBoxes : editor.denyBoxes).value(row);
}

QStringList rows(const QListWidget *list) {
	return rowTexts(list);
}

void pressOk(ACLEditor &editor) {
	click(editor.qdbbButtons->button(QDialogButtonBox::Ok));
}

// One scenario of the table test: a label for SCOPED_TRACE, the actions on a freshly opened
// editor, and the expected messages in text format.
struct OkCase {
	const char *what;
	std::function< void(ACLEditor &) > act;
	/// The ChannelState OK sends, empty when it sends none.
	std::string channelState;
	// The ACL message OK must send; every case expects exactly one.
	std::string acl;
	// The server version the editor is opened with; it defaults to the same value as kServer150.
	std::uint64_t serverVersion = 0x1000500000000ULL;
};

} // namespace

// Each case opens a new editor over kLobbyACL, acts, presses OK and compares the sent messages
// through DebugString. Comparing the whole text also catches fields that are sent but should be
// absent.
TEST_F(ACLEditorTest, OkSendsExactlyWhatTheUserChanged) {
	const std::vector< OkCase > cases = {
	    {"nothing changed: no channel state, the own entries and groups unchanged", [](ACLEditor &) {}, "",
	     lobbyACL(kUnchangedEntries, kFriends)},
	    {"name, position and limit",
	     [](ACLEditor &e) {
		     // Tab 0 holds the channel properties. Name, position and limit appear in the
		     // ChannelState only because each of them was changed.
		     e.qtwTab->setCurrentIndex(0);
		     replace(e.qleChannelName, QStringLiteral("Hall"));
		     e.qsbChannelPosition->setValue(7);
		     e.qsbChannelMaxUsers->setValue(25);
	     },
	     "channel_id: 1 name: \"Hall\" position: 7 max_users: 25", lobbyACL(kUnchangedEntries, kFriends)},
	    {"a server without the limit: the hidden field is not sent",
	     [](ACLEditor &e) { e.qsbChannelPosition->setValue(4); }, "channel_id: 1 position: 4",
	     lobbyACL(kUnchangedEntries, kFriends), 0x1000200000000ULL},
	    {"the description edited and changed back is not sent",
	     [](ACLEditor &e) {
		     e.qtwTab->setCurrentIndex(0);
		     // Index 1 of the rich text editor exposes its plain text field. Typing a character
		     // and deleting it leaves the original text, and the expected empty ChannelState shows
		     // that the comparison is by content, not by whether an edit happened.
		     e.rteChannelDescription->setCurrentIndex(1);
		     QTest::keyClick(e.rteChannelDescription->qptePlainText, Qt::Key_End, Qt::ControlModifier);
		     QTest::keyClicks(e.rteChannelDescription->qptePlainText, QStringLiteral("!"));
		     QTest::keyClick(e.rteChannelDescription->qptePlainText, Qt::Key_Backspace);
	     },
	     "", lobbyACL(kUnchangedEntries, kFriends)},
	    {"a typed password adds the deny entry and the token entry",
	     [](ACLEditor &e) {
		     // The password alone adds two own entries with the same mask: a deny for group all
		     // and a grant for the group named # plus the password. No ChannelState is sent.
		     e.qtwTab->setCurrentIndex(0);
		     QTest::keyClicks(e.qleChannelPassword, QStringLiteral("secret"));
	     },
	     "",
	     lobbyACL(std::string(kUnchangedEntries) +
	                  R"(acls { apply_here: true apply_subs: false group: "all" grant: 0 deny: 910 }
	                       acls { apply_here: true apply_subs: false group: "#secret" grant: 910 deny: 0 })",
	              kFriends)},
	    {"a new group with a connected user, a resolved name and an excluded inherited member",
	     [this](ACLEditor &e) {
		     // A name typed into the group list creates a group, which is sent in lower case as
		     // mods. EDA matches the connected user Eda at once and is shown with her spelling.
		     typeAndReturn(e.qcbGroupList, QStringLiteral("Mods"));
		     QTest::keyClicks(e.qcbGroupAdd, QStringLiteral("EDA"));
		     click(e.qpbGroupAddAdd);
		     // An unknown name sends one QueryUsers with the lower-cased name, and its row stays
		     // italic until a reply resolves it.
		     QTest::keyClicks(e.qcbGroupAdd, QStringLiteral("Zeynep"));
		     click(e.qpbGroupAddAdd);
		     EXPECT_EQ(rows(e.qlwGroupAdd), (QStringList{"Eda", "zeynep"}));
		     EXPECT_TRUE(e.qlwGroupAdd->item(1)->font().italic());
		     const auto queries = sentOf< PalvorProto::QueryUsers >(TCPMessageType::QueryUsers);
		     ASSERT_EQ(queries.size(), 1u);
		     EXPECT_EQ(queries[0].DebugString(), parsed< PalvorProto::QueryUsers >("names: \"zeynep\"").DebugString());
		     // The reply is handed to the editor directly. Afterwards the row shows the reply's
		     // spelling, and id 17 joins the group's add list beside Eda's 5.
		     e.applyQueryUsersReply(parsed< PalvorProto::QueryUsers >("ids: 17 names: \"Zeynep\""));
		     EXPECT_EQ(rows(e.qlwGroupAdd), (QStringList{"Eda", "Zeynep"}));
		     EXPECT_FALSE(e.qlwGroupAdd->item(1)->font().italic());

		     // The inherited admin group lists its inherited members, with the unknown id 9 shown
		     // as #9. Removing Eda keeps her listed as inherited and puts her on the remove list,
		     // which is sent as remove: 5.
		     typeAndReturn(e.qcbGroupList, QStringLiteral("ADMIN"));
		     EXPECT_EQ(rows(e.qlwGroupInherit), (QStringList{"#9", "Eda"}));
		     e.qlwGroupInherit->setCurrentRow(1);
		     click(e.qpbGroupInheritRemove);
		     EXPECT_EQ(rows(e.qlwGroupInherit), (QStringList{"#9", "Eda"}));
		     EXPECT_EQ(rows(e.qlwGroupRemove), (QStringList{"Eda"}));
	     },
	     "",
	     lobbyACL(kUnchangedEntries, R"(groups { name: "admin" inherit: true inheritable: true remove: 5 })" +
	                                     std::string(kFriends) +
	                                     R"(groups { name: "mods" inherit: true inheritable: true add: [5, 17] })")},
	    {"a new entry for a group with Write ACL, and one whose Enter deny carries Listen",
	     [](ACLEditor &e) {
		     // Tab 2 holds the entry list. A new entry starts for group all. Checking Write ACL is
		     // expected to disable the Enter allow box but leave Speak enabled.
		     e.qtwTab->setCurrentIndex(2);
		     click(e.qpbACLAdd);
		     EXPECT_EQ(e.qlwACLs->currentItem()->text(), QStringLiteral("@all"));
		     click(box(e, true, ChanACL::WriteACL));
		     EXPECT_FALSE(box(e, true, ChanACL::Enter)->isEnabled());
		     EXPECT_TRUE(box(e, true, ChanACL::Speak)->isEnabled());
		     // Typing friends retargets the first new entry, and the second new entry stays on
		     // all. Denying Enter is expected to check Listen deny as well and to clear the Listen
		     // allow just clicked, which gives the expected grant 0 and deny 2052.
		     typeAndReturn(e.qcbACLGroup, QStringLiteral("friends"));
		     click(e.qpbACLAdd);
		     click(box(e, true, ChanACL::Listen));
		     click(box(e, false, ChanACL::Enter));
		     EXPECT_TRUE(box(e, false, ChanACL::Listen)->isChecked());
		     EXPECT_FALSE(box(e, true, ChanACL::Listen)->isChecked());
		     // Unchecking apply here leaves apply subs checked, so the entry is sent with
		     // apply_here false and apply_subs true.
		     click(e.qcbACLApplyHere);
		     EXPECT_TRUE(e.qcbACLApplySubs->isChecked());
	     },
	     "",
	     lobbyACL(std::string(kUnchangedEntries) +
	                  R"(acls { apply_here: true apply_subs: true group: "friends" grant: 1 deny: 0 }
	                       acls { apply_here: false apply_subs: true group: "all" grant: 0 deny: 2052 })",
	              kFriends)},
	    {"moving and removing own entries; the inherited list switched off",
	     [](ACLEditor &e) {
		     // Row 4 holds the own #77 entry. One Up moves it above the own @all to row 3. A
		     // second Up is refused because row 2 is inherited.
		     e.qtwTab->setCurrentIndex(2);
		     e.qlwACLs->setCurrentRow(4);
		     click(e.qpbACLUp);
		     EXPECT_EQ(e.qlwACLs->currentRow(), 3);
		     click(e.qpbACLUp);
		     EXPECT_EQ(e.qlwACLs->currentRow(), 3) << "an own entry never moves above an inherited one";
		     EXPECT_EQ(rows(e.qlwACLs), (QStringList{"@all", "@admin", "Eda", "#77", "@all"}));
		     // Unchecking inherit hides the two inherited rows and keeps #77 selected, now at row
		     // 1. Removing the own @all at row 2 leaves #77 as the only sent entry, with
		     // inherit_acls false.
		     click(e.qcbACLInherit);
		     EXPECT_EQ(rows(e.qlwACLs), (QStringList{"@all", "#77", "@all"}));
		     EXPECT_EQ(e.qlwACLs->currentRow(), 1);
		     e.qlwACLs->setCurrentRow(2);
		     click(e.qpbACLRemove);
	     },
	     "", lobbyACL(R"(acls { apply_here: true apply_subs: true user_id: 77 grant: 512 deny: 0 })", kFriends, false)},
	};
	// sent is cleared for each case, but warnings is not, so a warning raised in one case also
	// fails every later case.
	for (const OkCase &c : cases) {
		SCOPED_TRACE(c.what);
		sent.clear();
		ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL), c.serverVersion);
		c.act(e);
		pressOk(e);
		EXPECT_EQ(e.result(), QDialog::Accepted);
		const auto states = sentOf< PalvorProto::ChannelState >(TCPMessageType::ChannelState);
		// An empty channelState means OK must send no ChannelState at all, not an empty one.
		if (c.channelState.empty()) {
			EXPECT_TRUE(states.empty());
		} else {
			ASSERT_EQ(states.size(), 1u);
			EXPECT_EQ(states[0].DebugString(),
			          parsed< PalvorProto::ChannelState >(c.channelState.c_str()).DebugString());
		}
		const auto acls = sentOf< PalvorProto::ACL >(TCPMessageType::ACL);
		ASSERT_EQ(acls.size(), 1u);
		EXPECT_EQ(acls[0].DebugString(), parsed< PalvorProto::ACL >(c.acl.c_str()).DebugString());
		// The channel state, when sent, comes first.
		EXPECT_EQ(sent.back().first, TCPMessageType::ACL);
		EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
	}
}

// For a name nobody resolves, the row shows it lower-cased and with its markup as typed. A second
// spelling that differs only in case sends no second query. OK leaves the entry out of the sent
// ACL, and the single warning carries the name HTML-escaped.
TEST_F(ACLEditorTest, AnEntryForAnUnresolvedNameIsLeftOutAndNamedInAWarning) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	e.qtwTab->setCurrentIndex(2);
	click(e.qpbACLAdd);
	typeAndReturn(e.qcbACLUser, QStringLiteral("<b>Nobody</b>"));
	EXPECT_EQ(e.qlwACLs->currentItem()->text(), QStringLiteral("<b>nobody</b>"));
	// The same name again, in another case, asks nothing more.
	typeAndReturn(e.qcbACLUser, QStringLiteral("<B>NOBODY</B>"));
	EXPECT_EQ(sentOf< PalvorProto::QueryUsers >(TCPMessageType::QueryUsers).size(), 1u);
	pressOk(e);
	const auto acls = sentOf< PalvorProto::ACL >(TCPMessageType::ACL);
	ASSERT_EQ(acls.size(), 1u);
	EXPECT_EQ(acls[0].DebugString(),
	          parsed< PalvorProto::ACL >(lobbyACL(kUnchangedEntries, kFriends).c_str()).DebugString());
	ASSERT_EQ(warnings.size(), 1);
	EXPECT_TRUE(warnings[0].contains(QStringLiteral("&lt;b&gt;nobody&lt;/b&gt;"))) << warnings[0].toStdString();
}

// The password pair as received: a deny for all and a grant for a # group. The password field is
// filled from that group's name.
TEST_F(ACLEditorTest, ARemovedPasswordEntryComesBackWithoutASecondDenyEntry) {
	const std::string withPassword = lobbyACL(
	    R"(acls { inherited: false apply_subs: false group: "all" deny: 910 }
	       acls { inherited: false apply_subs: false group: "#pw" grant: 908 })",
	    "");
	ACLEditor &e = open(parsed< PalvorProto::ACL >(withPassword.c_str()));
	EXPECT_EQ(e.qleChannelPassword->text(), QStringLiteral("pw"));
	e.qtwTab->setCurrentIndex(2);
	// Removing the grant row still sends the pair again, now built from the password field. The
	// grant is sent as 910 instead of the received 908, and the deny appears only once.
	ASSERT_EQ(rows(e.qlwACLs), (QStringList{"@all", "@all", "@#pw"}));
	e.qlwACLs->setCurrentRow(2);
	click(e.qpbACLRemove);
	EXPECT_EQ(rows(e.qlwACLs), (QStringList{"@all", "@all"}));
	pressOk(e);
	const auto acls = sentOf< PalvorProto::ACL >(TCPMessageType::ACL);
	ASSERT_EQ(acls.size(), 1u);
	EXPECT_EQ(acls[0].DebugString(),
	          parsed< PalvorProto::ACL >(
	              lobbyACL(R"(acls { apply_here: true apply_subs: false group: "all" grant: 0 deny: 910 }
	                          acls { apply_here: true apply_subs: false group: "#pw" grant: 910 deny: 0 })",
	                       "")
	                  .c_str())
	              .DebugString());

	// Clearing the field of a channel with the pair takes both away.
	sent.clear();
	// open replaces the first editor. With the password field cleared, the sent ACL holds no
	// entries at all.
	ACLEditor &again = open(parsed< PalvorProto::ACL >(withPassword.c_str()));
	again.qtwTab->setCurrentIndex(0);
	again.qleChannelPassword->clear();
	pressOk(again);
	EXPECT_EQ(sentOf< PalvorProto::ACL >(TCPMessageType::ACL).at(0).acls_size(), 0);
}

// Toggling inherit maps the current row between the full list and the list of own entries only:
// own row 3 becomes row 1 and goes back to 3.
TEST_F(ACLEditorTest, ClearingInheritKeepsTheSelectionOnItsEntry) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	e.qtwTab->setCurrentIndex(2);
	EXPECT_TRUE(e.qlwACLs->item(1)->font().italic());
	EXPECT_FALSE(e.qlwACLs->item(3)->font().italic());
	e.qlwACLs->setCurrentRow(3);
	click(e.qcbACLInherit);
	EXPECT_EQ(e.qlwACLs->currentRow(), 1);
	click(e.qcbACLInherit);
	EXPECT_EQ(e.qlwACLs->currentRow(), 3);
	// An inherited row that would map before the list leaves no selection; row 0 stays row 0 on the
	// way back.
	e.qlwACLs->setCurrentRow(1);
	// An inherited row cannot be removed, so the Remove button is disabled.
	EXPECT_FALSE(e.qpbACLRemove->isEnabled());
	click(e.qcbACLInherit);
	EXPECT_EQ(e.qlwACLs->currentRow(), -1);
	e.qlwACLs->setCurrentRow(0);
	click(e.qcbACLInherit);
	EXPECT_EQ(e.qlwACLs->currentRow(), 0);
	// Down on the last entry does nothing.
	e.qlwACLs->setCurrentRow(4);
	click(e.qpbACLDown);
	EXPECT_EQ(e.qlwACLs->currentRow(), 4);
	EXPECT_EQ(rows(e.qlwACLs).last(), QStringLiteral("#77"));
}

// Root (channel 0) gets more grid rows than a sub-channel, and the other server version gets fewer
// than kServer150: 17, 15, 12 and 11. The name field is disabled only for the root.
TEST_F(ACLEditorTest, ThePermissionGridFitsTheChannelAndTheServer) {
	struct Grid {
		unsigned int channel;
		std::uint64_t version;
		int rows;
	};
	for (const Grid &g : {Grid{0, kServer150, 17}, Grid{0, 0x1000300000000ULL, 15}, Grid{1, kServer150, 12},
	                      Grid{1, 0x1000300000000ULL, 11}}) {
		PalvorProto::ACL message;
		message.set_channel_id(g.channel);
		ACLEditor &e = open(message, g.version);
		EXPECT_EQ(e.permissionRows().size(), g.rows) << g.channel << " " << g.version;
		EXPECT_EQ(e.qleChannelName->isEnabled(), g.channel != 0);
	}
}

// On the inherited admin group, unchecking inherit disables the controls for inherited members.
// Remove then resets the group to inherit and inherited instead of deleting it. Remove deletes the
// own group friends, so one group stays listed and the sent ACL has no groups.
TEST_F(ACLEditorTest, RemovingGroupsResetsInheritedOnesAndDeletesOwnOnes) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	typeAndReturn(e.qcbGroupList, QStringLiteral("admin"));
	click(e.qcbGroupInherit);
	EXPECT_FALSE(e.qpbGroupInheritRemove->isEnabled());
	EXPECT_FALSE(e.qcbGroupRemove->isEnabled());
	click(e.qpbGroupRemove);
	EXPECT_TRUE(e.qcbGroupInherit->isChecked());
	EXPECT_TRUE(e.qcbGroupInherited->isChecked());
	typeAndReturn(e.qcbGroupList, QStringLiteral("friends"));
	click(e.qpbGroupRemove);
	EXPECT_EQ(e.qcbGroupList->count(), 1);
	pressOk(e);
	EXPECT_EQ(sentOf< PalvorProto::ACL >(TCPMessageType::ACL).at(0).groups_size(), 0);
}

// Ten thousand entries and groups, with markup in their names and large user ids, plus one entry
// for id 0xFFFFFFFF. Every row must show its text literally.
TEST_F(ACLEditorTest, HostileListsOpenWithEveryRowAsPlainText) {
	PalvorProto::ACL message;
	message.set_channel_id(1);
	for (int i = 0; i < 10000; ++i) {
		auto *entry = message.add_acls();
		entry->set_inherited(i % 2 == 0);
		if (i % 3 == 0) {
			entry->set_user_id(100000 + static_cast< unsigned int >(i));
		} else {
			entry->set_group("<img src=x>" + std::to_string(i));
		}
		auto *group = message.add_groups();
		group->set_name("<b>g" + std::to_string(i) + "</b>");
		group->set_inherit(i % 2 == 0);
		group->set_inherited(i % 2 != 0);
		group->add_add(0xFFFFFFFDu);
		group->add_inherited_members(static_cast< unsigned int >(i));
	}
	message.add_acls()->set_user_id(0xFFFFFFFFu);
	ACLEditor &e = open(message);
	e.qtwTab->setCurrentIndex(2);
	// Odd i gives own entries, so 5000 entries are sent, and all 10000 groups go out.
	EXPECT_EQ(e.qlwACLs->count(), 10001);
	EXPECT_EQ(e.qlwACLs->item(1)->text(), QStringLiteral("#100000"));
	EXPECT_EQ(e.qlwACLs->item(2)->text(), QStringLiteral("@<img src=x>2"));
	EXPECT_EQ(e.qcbGroupList->count(), 10000);
	// g1 has an odd i, so it is inherited. Its added id 0xFFFFFFFD is not listed as a member, and
	// its one inherited member is id 1.
	typeAndReturn(e.qcbGroupList, QStringLiteral("<b>g1</b>"));
	EXPECT_EQ(rows(e.qlwGroupAdd), QStringList()) << "an id above 2^31 - 1 is no user";
	EXPECT_EQ(rows(e.qlwGroupInherit), (QStringList{"#1"}));
	pressOk(e);
	const auto acls = sentOf< PalvorProto::ACL >(TCPMessageType::ACL);
	ASSERT_EQ(acls.size(), 1u);
	EXPECT_EQ(acls[0].acls_size(), 5000);
	EXPECT_EQ(acls[0].groups_size(), 10000);
}

// groupFromWire keeps each repeated id once in the sets and leaves channel null.
TEST(ACLWire, GroupsKeepOneOfEachIdAndSendOnlyResolvedMembers) {
	const auto wire = parsed< PalvorProto::ACL_ChanGroup >(
	    R"(name: "crew" inherited: true add: [3, 3] remove: [4, 4] inherited_members: [6, 6])");
	const std::unique_ptr< EditorGroup > group = ACLWire::groupFromWire(wire);
	EXPECT_TRUE(group->inherited);
	EXPECT_EQ(group->addedMembers, QSet< int >({3}));
	EXPECT_EQ(group->removedMembers, QSet< int >({4}));
	EXPECT_EQ(group->inheritedMembers, QSet< int >({6}));
	EXPECT_EQ(group->channel, nullptr);

	// groupToWire leaves out negative ids, which the test name calls unresolved, and sets no
	// inherited field or inherited members.
	EditorGroup made(QStringLiteral("new"));
	EXPECT_FALSE(made.inherited);
	made.addedMembers = {-3, -4};
	PalvorProto::ACL_ChanGroup out;
	ACLWire::groupToWire(made, &out);
	EXPECT_EQ(out.add_size(), 0);
	EXPECT_FALSE(out.has_inherited());
	EXPECT_EQ(out.inherited_members_size(), 0);
}

namespace {

/// Whether the widget is shown whole inside the dialog and at least as wide as its text needs.
void expectReadable(const QWidget *dialog, const QWidget *widget) {
	// Maps the widget's top-left corner into dialog coordinates to check that the whole widget
	// lies inside the dialog. Comparing its size with minimumSizeHint fails a control that is
	// squeezed.
	SCOPED_TRACE(widget->objectName().toStdString());
	EXPECT_TRUE(widget->isVisible());
	const QRect inDialog(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
	EXPECT_TRUE(dialog->rect().contains(inDialog)) << inDialog.x() << "," << inDialog.y();
	EXPECT_GE(widget->width(), widget->minimumSizeHint().width());
	EXPECT_GE(widget->height(), widget->minimumSizeHint().height());
}

} // namespace

// Resizes the dialog to at least 881 by 503 and prepares the admin group with Eda removed, then
// checks each tab's controls. With DRENOT_TEST_OUTPUT_DIR set, a screenshot of each tab is also
// saved there.
TEST_F(ACLEditorTest, EachTabShowsItsControlsWithTheChannelsContent) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	e.resize(e.sizeHint().expandedTo(QSize(881, 503)));
	typeAndReturn(e.qcbGroupList, QStringLiteral("admin"));
	e.qlwGroupInherit->setCurrentRow(1);
	click(e.qpbGroupInheritRemove);
	const QString folder = qEnvironmentVariable("DRENOT_TEST_OUTPUT_DIR");
	const struct {
		int tab;
		const char *file;
		std::vector< QWidget * > shown;
	} tabs[] = {
	    {0,
	     "acl-editor-properties.png",
	     {e.qleChannelName, e.qlChannelID, e.rteChannelDescription, e.qleChannelPassword, e.qsbChannelPosition,
	      e.qsbChannelMaxUsers}},
	    {1,
	     "acl-editor-groups.png",
	     {e.qcbGroupList, e.qpbGroupAdd, e.qpbGroupRemove, e.qcbGroupInherit, e.qcbGroupInheritable,
	      e.qcbGroupInherited, e.qlwGroupAdd, e.qlwGroupRemove, e.qlwGroupInherit, e.qpbGroupInheritRemove}},
	    {2,
	     "acl-editor-acl.png",
	     {e.qlwACLs, e.qcbACLInherit, e.qpbACLUp, e.qpbACLDown, e.qpbACLAdd, e.qpbACLRemove, e.qcbACLApplyHere,
	      e.qcbACLApplySubs, e.qcbACLGroup, e.qcbACLUser, e.allowBoxes.last(), e.denyBoxes.last()}},
	};
	for (const auto &tab : tabs) {
		e.qtwTab->setCurrentIndex(tab.tab);
		if (tab.tab == 2) {
			// Row 3 holds the own @all entry, so the ACL tab shows group all and Speak deny
			// checked, as asserted at the end.
			e.qlwACLs->setCurrentRow(3);
		}
		// Lets the tab switch and the layout settle before widget positions are read.
		QCoreApplication::processEvents();
		for (const QWidget *widget : tab.shown) {
			expectReadable(&e, widget);
		}
		if (!folder.isEmpty()) {
			EXPECT_TRUE(e.grab().save(folder + QLatin1Char('/') + QLatin1String(tab.file))) << tab.file;
		}
	}
	EXPECT_EQ(e.qleChannelName->text(), QStringLiteral("Lobby"));
	EXPECT_EQ(e.qlChannelID->text(), QStringLiteral("ID: 1"));
	EXPECT_EQ(rows(e.qlwGroupInherit), (QStringList{"#9", "Eda"}));
	EXPECT_EQ(rows(e.qlwGroupRemove), (QStringList{"Eda"}));
	EXPECT_EQ(e.qcbACLGroup->currentText(), QStringLiteral("all"));
	EXPECT_TRUE(box(e, false, ChanACL::Speak)->isChecked());
}

// The message box answers ok, and the test reads the shown box back from the log file as JSON.
// resetScript runs after the variables are set and again after they are removed.
TEST_F(ACLEditorTest, TheAddFormAsksForANewSubChannelAndRefusesAnEmptyName) {
	QTemporaryDir folder;
	const QString boxLog = folder.filePath(QStringLiteral("boxes.jsonl"));
	qputenv("DRENOT_TEST_MESSAGEBOX", "ok");
	qputenv("DRENOT_TEST_MESSAGEBOX_LOG", boxLog.toUtf8());
	MessageBox::resetScript();
	// Without an ACL message the editor is the add form under parent channel 1. It has a single
	// tab, no password field and no ID label, but it does show the user limit.
	ACLEditor add(1, services(), nullptr);
	add.show();
	EXPECT_TRUE(add.windowTitle().endsWith(QStringLiteral(" - Add channel")));
	EXPECT_EQ(add.qtwTab->count(), 1);
	EXPECT_FALSE(add.qleChannelPassword->isVisible());
	EXPECT_FALSE(add.qlChannelID->isVisible());
	EXPECT_TRUE(add.qsbChannelMaxUsers->isVisible());

	// OK without a name: the box, and the dialog stays open having sent nothing.
	pressOk(add);
	EXPECT_TRUE(add.isVisible());
	EXPECT_TRUE(sent.empty());
	QFile shown(boxLog);
	ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
	const QJsonObject box = QJsonDocument::fromJson(shown.readAll().trimmed()).object();
	EXPECT_EQ(box.value("title").toString(), QStringLiteral("Drenot"));
	EXPECT_EQ(box.value("text").toString(), QStringLiteral("Channel must have a name"));

	QTest::keyClicks(add.qleChannelName, QStringLiteral("Side room"));
	click(add.qcbChannelTemporary);
	// Return in the name field accepts. The expected ChannelState has parent 1 and every field
	// present, even the empty description and the zeros.
	QTest::keyClick(add.qleChannelName, Qt::Key_Return);
	EXPECT_EQ(add.result(), QDialog::Accepted);
	const auto states = sentOf< PalvorProto::ChannelState >(TCPMessageType::ChannelState);
	ASSERT_EQ(states.size(), 1u);
	EXPECT_EQ(states[0].DebugString(),
	          parsed< PalvorProto::ChannelState >(
	              R"(parent: 1 name: "Side room" description: "" position: 0 temporary: true max_users: 0)")
	              .DebugString());
	qunsetenv("DRENOT_TEST_MESSAGEBOX");
	qunsetenv("DRENOT_TEST_MESSAGEBOX_LOG");
	MessageBox::resetScript();
}

// Removing the channel while the editor is open makes OK reject the dialog, send nothing and warn
// once. Afterwards the test detaches the channel from its parent and destroys it itself.
TEST_F(ACLEditorTest, AChannelRemovedWhileTheEditorIsOpenSendsNothing) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	Channel::remove(lobby);
	pressOk(e);
	EXPECT_EQ(e.result(), QDialog::Rejected);
	EXPECT_TRUE(sent.empty());
	EXPECT_EQ(warnings, QStringList{QStringLiteral("Failed: Invalid channel")});
	lobby->parent->removeChannel(lobby);
	Channel::destroy(lobby);
}

// Only the description changes, so the ChannelState carries the old and the appended text but no
// name, position or limit.
TEST_F(ACLEditorTest, AnEditedDescriptionIsSentAlone) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	e.qtwTab->setCurrentIndex(0);
	e.rteChannelDescription->setCurrentIndex(1);
	QTest::keyClick(e.rteChannelDescription->qptePlainText, Qt::Key_End, Qt::ControlModifier);
	QTest::keyClicks(e.rteChannelDescription->qptePlainText, QStringLiteral(" and there"));
	pressOk(e);
	const auto states = sentOf< PalvorProto::ChannelState >(TCPMessageType::ChannelState);
	ASSERT_EQ(states.size(), 1u);
	EXPECT_EQ(states[0].channel_id(), 1u);
	EXPECT_TRUE(states[0].has_description());
	EXPECT_NE(states[0].description().find("Talk here"), std::string::npos) << states[0].description();
	EXPECT_NE(states[0].description().find("and there"), std::string::npos) << states[0].description();
	EXPECT_FALSE(states[0].has_name() || states[0].has_position() || states[0].has_max_users());
}

// The editor is made the active window so focus changes take effect. Typing eda in the user field
// and then moving the focus to the list assigns the connected user Eda to the new entry without
// sending any query.
TEST_F(ACLEditorTest, LeavingTheUserFieldAssignsTheTypedUser) {
	ACLEditor &e = open(parsed< PalvorProto::ACL >(kLobbyACL));
	QApplication::setActiveWindow(&e);
	e.qtwTab->setCurrentIndex(2);
	click(e.qpbACLAdd);
	// Space in the emptied group field opens its list.
	QTest::mouseClick(e.qcbACLGroup->lineEdit(), Qt::LeftButton);
	ASSERT_TRUE(e.qcbACLGroup->hasFocus());
	e.qcbACLGroup->lineEdit()->selectAll();
	QTest::keyClick(e.qcbACLGroup, Qt::Key_Delete);
	QTest::keyClick(e.qcbACLGroup, Qt::Key_Space);
	EXPECT_TRUE(e.qcbACLGroup->view()->isVisible());
	e.qcbACLGroup->hidePopup();
	QTest::mouseClick(e.qcbACLUser->lineEdit(), Qt::LeftButton);
	e.qcbACLUser->lineEdit()->selectAll();
	QTest::keyClicks(e.qcbACLUser, QStringLiteral("eda"));
	e.qlwACLs->setFocus(Qt::TabFocusReason);
	EXPECT_EQ(e.qlwACLs->currentItem()->text(), QStringLiteral("Eda"));
	EXPECT_TRUE(sentOf< PalvorProto::QueryUsers >(TCPMessageType::QueryUsers).empty());
}
