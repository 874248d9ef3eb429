/*
 * Tests that the main window turns administrative server messages into its caches, dialogs and
 * menus. These messages are permission queries, access lists, user-name answers, ban and user
 * lists, context actions, user stats and plugin data. It also checks that the connection ending
 * takes those dialogs down. Each test starts from the fixture's synchronised session, posts
 * messages through deliver, and inspects the window's members directly. Replacement of a dialog is
 * checked through a QPointer, which turns null once the old dialog is destroyed.
 */
#include "MessageHandlerFixture.h"

#include "model/UserModel.h"
#include "plugins/PluginManager.h"
#include "ui/admin/ACLEditor.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/UserEdit.h"
#include "ui/admin/UserInformation.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>

#include <string>

namespace {

class AdminMessageTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		startSession();
	}
	// Makes the channel the tree view's current item. The permission test treats this as the
	// selected channel.
	void select(Channel *channel) { window->qtvUsers->setCurrentIndex(window->userModel->index(channel)); }
	static PalvorProto::PermissionQuery query(unsigned int channel, unsigned int permissions, bool flush) {
		PalvorProto::PermissionQuery m;
		m.set_channel_id(channel);
		m.set_permissions(permissions);
		m.set_flush(flush);
		return m;
	}
};

TEST_F(AdminMessageTest, PermissionQueriesFillTheCache) {
	Channel *lobby = Channel::get(1);
	Channel *games = Channel::get(2);
	// A stale value on Corner shows whether a flush clears caches beyond the queried channel.
	Channel::get(3)->permissions = 0x55;
	QSignalSpy menus(window.get(), &MainWindow::selectedPermissionsChanged);

	// A flush for the selected channel clears every cache and stores the new value there.
	select(lobby);
	deliver(TCPMessageType::PermissionQuery, query(1, 0x30E, true));
	EXPECT_EQ(lobby->permissions, 0x30Eu);
	EXPECT_EQ(Channel::get(3)->permissions, 0u);
	// One signal, because the flush concerned the selected channel.
	EXPECT_EQ(menus.count(), 1);

	// A flush for another channel assumes every permission for the selected one meanwhile.
	deliver(TCPMessageType::PermissionQuery, query(2, 0x2, true));
	// Lobby is still selected, so its cache holds the assumed value rather than zero.
	EXPECT_EQ(lobby->permissions, 0x1F0FFFu);
	EXPECT_EQ(games->permissions, 0x2u);

	// The root's value is also the global root permissions; unknown channels store nothing.
	deliver(TCPMessageType::PermissionQuery, query(0, 0x7, false));
	EXPECT_EQ(state->rootPermissions, 0x7u);
	// Querying the unknown id must not create a channel.
	deliver(TCPMessageType::PermissionQuery, query(4242, 0x7, false));
	EXPECT_EQ(Channel::get(4242), nullptr);
}

TEST_F(AdminMessageTest, AccessListsOpenOneEditorAndReceiveUserNames) {
	PalvorProto::ACL acl;
	acl.set_channel_id(2);
	acl.add_acls()->set_group("admin");
	deliver(TCPMessageType::ACL, acl);
	QPointer< ACLEditor > first = window->aclEditor;
	ASSERT_TRUE(first);
	EXPECT_EQ(first->editedChannelId(), 2);
	EXPECT_FALSE(first->addsChannel());

	PalvorProto::QueryUsers names;
	names.add_ids(5);
	names.add_names("Eda");
	names.add_ids(6);
	// Two ids with one name, so the lists differ in length.
	deliver(TCPMessageType::QueryUsers, names);
	// The lists differ in length: nothing is taken.
	EXPECT_EQ(first->nameForId(5), QStringLiteral("#5"));
	names.add_names("Ferit");
	deliver(TCPMessageType::QueryUsers, names);
	EXPECT_EQ(first->nameForId(5), QStringLiteral("Eda"));
	// Lookup by name ignores case: "EDA" finds id 5.
	EXPECT_EQ(first->idForName(QStringLiteral("EDA")), 5);
	EXPECT_EQ(first->nameForId(6), QStringLiteral("Ferit"));

	// A second list replaces the editor; one for an unknown channel closes it and opens none.
	deliver(TCPMessageType::ACL, acl);
	EXPECT_FALSE(first);
	ASSERT_TRUE(window->aclEditor);
	acl.set_channel_id(999);
	deliver(TCPMessageType::ACL, acl);
	EXPECT_FALSE(window->aclEditor);
	// A user-name answer with no editor open must be tolerated.
	deliver(TCPMessageType::QueryUsers, names);
}

TEST_F(AdminMessageTest, BanAndUserListsReplaceTheirOpenDialog) {
	PalvorProto::BanList bans;
	auto *ban = bans.add_bans();
	// A 16-byte address, the length the field is given here.
	ban->set_address(std::string("\0\0\0\0\0\0\0\0\0\0\xff\xff\x0a\0\0\x01", 16));
	ban->set_mask(120);
	deliver(TCPMessageType::BanList, bans);
	QPointer< BanEditor > first = window->banEditor;
	ASSERT_TRUE(first);
	deliver(TCPMessageType::BanList, bans);
	EXPECT_FALSE(first);
	ASSERT_TRUE(window->banEditor);
	// The editor fills asynchronously, so its list is read only after filling ends.
	ASSERT_TRUE(QTest::qWaitFor([&] { return !window->banEditor->isFilling(); }));
	EXPECT_EQ(window->banEditor->banList().size(), 1);

	PalvorProto::UserList users;
	users.add_users()->set_user_id(3);
	deliver(TCPMessageType::UserList, users);
	QPointer< UserEdit > edit = window->userEdit;
	ASSERT_TRUE(edit);
	deliver(TCPMessageType::UserList, users);
	EXPECT_FALSE(edit);
	// The replacement dialog holds only the new list's single user.
	EXPECT_EQ(window->userEdit->userModel()->rowCount(), 1);
}

TEST_F(AdminMessageTest, ABanListArrivingOrAConnectionEndingWhileTheEditorFillsReplacesItCleanly) {
	// Names count down, e.g. count 2 gives "new 2" then "new 1". The order expected later
	// therefore differs from message order. The last address byte comes from the index.
	const auto list = [](int count, const char *prefix) {
		PalvorProto::BanList bans;
		for (int i = 0; i < count; ++i) {
			auto *ban = bans.add_bans();
			ban->set_address(std::string("\0\0\0\0\0\0\0\0\0\0\xff\xff\x0a\0\0", 15) + static_cast< char >(i));
			ban->set_mask(120);
			ban->set_name(prefix + std::to_string(count - i));
		}
		return bans;
	};
	// A long list fills over many passes of the event loop; a new one replaces it meanwhile.
	deliver(TCPMessageType::BanList, list(20000, "old "));
	QPointer< BanEditor > filling = window->banEditor;
	ASSERT_TRUE(filling);
	ASSERT_TRUE(filling->isFilling());
	deliver(TCPMessageType::BanList, list(2, "new "));
	EXPECT_FALSE(filling);
	ASSERT_TRUE(window->banEditor);
	// Generous for the sanitizer's build.
	ASSERT_TRUE(QTest::qWaitFor([&] { return !window->banEditor->isFilling(); }, 60000));
	ASSERT_EQ(window->banEditor->qlwBans->count(), 2);
	EXPECT_EQ(window->banEditor->qlwBans->item(0)->text(), "new 1");
	EXPECT_EQ(window->banEditor->qlwBans->item(1)->text(), "new 2");
	EXPECT_EQ(window->banEditor->windowTitle(), "Ban List - 2 Ban(s)");

	// The connection ending closes an editor that is still filling.
	deliver(TCPMessageType::BanList, list(20000, "old "));
	filling = window->banEditor;
	ASSERT_TRUE(filling);
	ASSERT_TRUE(filling->isFilling());
	// Ensures a server handler exists for serverDisconnected, which TearDown later resets.
	handler();
	window->serverDisconnected(QAbstractSocket::RemoteHostClosedError, QString());
	EXPECT_FALSE(filling);
	EXPECT_FALSE(window->banEditor);
	// Extra event-loop passes let anything the closed editor had queued run after its destruction.
	for (int pass = 0; pass < 20; ++pass) {
		QCoreApplication::processEvents();
	}
}

TEST_F(AdminMessageTest, ContextActionsJoinTheirMenusAndLeaveByName) {
	PalvorProto::ContextActionModify add;
	add.set_action("poke");
	add.set_text("Poke");
	add.set_context(PalvorProto::ContextActionModify::User | PalvorProto::ContextActionModify::Channel);
	deliver(TCPMessageType::ContextActionModify, add);
	ASSERT_EQ(window->userContextActions.size(), 1);
	ASSERT_EQ(window->channelContextActions.size(), 1);
	EXPECT_TRUE(window->serverContextActions.isEmpty());
	// One action is shared between the user and channel lists, not two copies.
	EXPECT_EQ(window->userContextActions.first(), window->channelContextActions.first());
	EXPECT_EQ(window->userContextActions.first()->text(), QStringLiteral("Poke"));

	// An unknown operation is ignored, a second add of the name sits beside the first.
	// The generated setter refuses an out-of-range value, so the wire form is written by hand:
	// field 4 (operation) as a varint of 7.
	PalvorProto::ContextActionModify odd = add;
	// Without an operation field in the serialised form, the appended bytes are its only value.
	odd.clear_operation();
	std::string oddWire = odd.SerializeAsString();
	oddWire += std::string{'\x20', '\x07'};
	deliverRaw(TCPMessageType::ContextActionModify, QByteArray::fromStdString(oddWire));
	add.set_context(PalvorProto::ContextActionModify::Server);
	deliver(TCPMessageType::ContextActionModify, add);
	EXPECT_EQ(window->serverContextActions.size(), 1);
	// The user list still holds one entry: the odd message added nothing, and the second add names
	// only the server menu.
	EXPECT_EQ(window->userContextActions.size(), 1);

	PalvorProto::ContextActionModify remove;
	remove.set_action("nothing");
	remove.set_operation(PalvorProto::ContextActionModify::Remove);
	// Removing an unknown name changes no list.
	deliver(TCPMessageType::ContextActionModify, remove);
	EXPECT_EQ(window->serverContextActions.size(), 1);
	remove.set_action("poke");
	// Removal by name clears the action from all three lists at once.
	deliver(TCPMessageType::ContextActionModify, remove);
	EXPECT_TRUE(window->serverContextActions.isEmpty());
	EXPECT_TRUE(window->userContextActions.isEmpty());
	EXPECT_TRUE(window->channelContextActions.isEmpty());
}

TEST_F(AdminMessageTest, ContextActionsForNoMenuAreNotKept) {
	// Counts every QAction under the window with this data, including any not held in a menu list.
	const auto alive = [this](const char *name) {
		int count = 0;
		for (const QAction *action : window->findChildren< QAction * >()) {
			count += action->data() == QString::fromLatin1(name) ? 1 : 0;
		}
		return count;
	};
	PalvorProto::ContextActionModify add;
	add.set_action("ghost");
	add.set_text("Ghost");
	// Many repetitions make any action kept per message show up in alive.
	for (int i = 0; i < 10000; ++i) {
		// No menu bit at all, or only bits beyond the three menus.
		add.set_context(i % 2 == 0 ? 0 : 8);
		deliver(TCPMessageType::ContextActionModify, add);
	}
	add.set_action("kept");
	// The server bit is honoured even with an unknown bit beside it.
	add.set_context(PalvorProto::ContextActionModify::Server | 8);
	deliver(TCPMessageType::ContextActionModify, add);
	EXPECT_EQ(window->serverContextActions.size(), 1);

	PalvorProto::ContextActionModify remove;
	remove.set_action("ghost");
	remove.set_operation(PalvorProto::ContextActionModify::Remove);
	deliver(TCPMessageType::ContextActionModify, remove);
	EXPECT_EQ(alive("ghost"), 0);
	handler();
	window->serverDisconnected(QAbstractSocket::RemoteHostClosedError, QString());
	EXPECT_EQ(alive("ghost"), 0);
	// The connection ending drops the kept action as well.
	EXPECT_EQ(alive("kept"), 0);
}

TEST_F(AdminMessageTest, UserStatsUpdateTheOpenDialogOfTheSession) {
	PalvorProto::UserStats stats;
	stats.set_session(2);
	stats.set_tcp_packets(10);
	deliver(TCPMessageType::UserStats, stats);
	// Dialogs are keyed by session.
	UserInformation *dialog = window->userInformations.value(2);
	ASSERT_NE(dialog, nullptr);
	// A stats-only report updates the open dialog instead of opening another.
	stats.set_stats_only(true);
	stats.set_tcp_packets(11);
	deliver(TCPMessageType::UserStats, stats);
	EXPECT_EQ(window->userInformations.size(), 1);
	EXPECT_EQ(dialog->qlTCPCount->text(), "11");

	// A closed dialog leaves the map; the next report opens a new one.
	delete dialog;
	EXPECT_TRUE(window->userInformations.isEmpty());
	deliver(TCPMessageType::UserStats, stats);
	EXPECT_EQ(window->userInformations.size(), 1);

	// The window belongs to its connection: when that ends, the window goes.
	QPointer< UserInformation > open = window->userInformations.value(2);
	handler();
	window->serverDisconnected(QAbstractSocket::RemoteHostClosedError, QString());
	// The dialog is deleted later, so deferred deletions are flushed before the QPointer is
	// checked.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_FALSE(open);
	EXPECT_TRUE(window->userInformations.isEmpty());
}

TEST_F(AdminMessageTest, PluginDataNeedsAKnownSenderDataAndIdentifier) {
	PluginManager plugins;
	// The global pointer is cleared at the end, before the local manager goes away.
	state->pluginManager = &plugins;
	QSignalSpy received(&plugins, &PluginManager::dataReceived);
	PalvorProto::PluginDataTransmission m;
	m.set_sendersession(2);
	// Three bytes with a leading zero; the explicit length keeps the zero in.
	m.set_data(std::string("\0xy", 3));
	// No data id yet, so this message must be dropped. The next one is dropped for its unknown
	// sender.
	deliver(TCPMessageType::PluginDataTransmission, m);
	m.set_dataid("game");
	m.set_sendersession(99);
	deliver(TCPMessageType::PluginDataTransmission, m);
	EXPECT_EQ(received.count(), 0);
	m.set_sendersession(2);
	deliver(TCPMessageType::PluginDataTransmission, m);
	ASSERT_EQ(received.count(), 1);
	// The signal's arguments are the sender session, the data and the data id.
	EXPECT_EQ(received.at(0).at(0).toUInt(), 2u);
	EXPECT_EQ(received.at(0).at(1).toByteArray(), QByteArray("\0xy", 3));
	EXPECT_EQ(received.at(0).at(2).toString(), QStringLiteral("game"));
	state->pluginManager = nullptr;
}

} // namespace
