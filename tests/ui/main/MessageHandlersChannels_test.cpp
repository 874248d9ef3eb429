/*
 * Tests how the main window applies ChannelState and ChannelRemove messages to the tree built by
 * startSession. It covers cycles, unknown ids, link sets, the state-change signal, placement by
 * position, and temporary channels with a remembered filter mode. It also covers removals of
 * occupied, root or unknown channels. Results are read back through Channel::get, the user model,
 * signal spies or the log.
 */
#include "MessageHandlerFixture.h"

#include "model/ModelNotifier.h"
#include "model/UserModel.h"
#include "storage/Database.h"

#include <QtTest/QSignalSpy>

namespace {

class ChannelStateTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		startSession();
	}
	// Only the id is set, so the handler sees just the fields each test adds.
	static PalvorProto::ChannelState channelState(unsigned int id) {
		PalvorProto::ChannelState m;
		m.set_channel_id(id);
		return m;
	}
};

TEST_F(ChannelStateTest, ACycleIsRefusedWithEverythingElseInTheMessage) {
	// Nook sits under Corner, making the chain Lobby, Corner, Nook.
	addChannel(4, 3, "Nook");
	// Lobby itself, its child and its grandchild would each close a cycle. The whole message is
	// refused, leaving name and user limit untouched.
	for (const unsigned int parent : {1u, 3u, 4u}) {
		PalvorProto::ChannelState m = channelState(1);
		m.set_parent(parent);
		m.set_name("Renamed");
		m.set_max_users(5);
		deliver(m);
		EXPECT_EQ(Channel::get(1)->parent, Channel::get(0)) << parent;
		EXPECT_EQ(Channel::get(1)->name, QStringLiteral("Lobby")) << parent;
		EXPECT_EQ(Channel::get(1)->maxUsers, 0u) << parent;
	}
	// A legal move is carried out.
	PalvorProto::ChannelState move = channelState(3);
	move.set_parent(2);
	deliver(move);
	EXPECT_EQ(Channel::get(3)->parent, Channel::get(2));
	// Nook moves along with Corner.
	EXPECT_EQ(Channel::get(4)->parent, Channel::get(3));
}

TEST_F(ChannelStateTest, UnknownIdsAreRefusedOrSkipped) {
	// No channel is made without a known parent and a name.
	PalvorProto::ChannelState orphan = channelState(50);
	orphan.set_parent(49);
	orphan.set_name("Orphan");
	PalvorProto::ChannelState nameless = channelState(51);
	nameless.set_parent(0);
	deliver(orphan);
	deliver(nameless);
	EXPECT_EQ(Channel::get(50), nullptr);
	EXPECT_EQ(Channel::get(51), nullptr);

	// For a known channel the unknown parent is ignored and the rest applied.
	PalvorProto::ChannelState known = channelState(2);
	known.set_parent(49);
	known.set_description("Fun");
	// The unknown 4242 is skipped. allLinks also contains the channel itself.
	known.add_links_add(1);
	known.add_links_add(4242);
	deliver(known);
	EXPECT_EQ(Channel::get(2)->parent, Channel::get(0));
	EXPECT_EQ(Channel::get(2)->description, QStringLiteral("Fun"));
	EXPECT_EQ(Channel::get(2)->allLinks(), (QSet< Channel * >{Channel::get(1), Channel::get(2)}));
}

TEST_F(ChannelStateTest, LinksAreReplacedAddedAndRemoved) {
	addChannel(4, 0, "Four");
	Channel *lobby = Channel::get(1);
	PalvorProto::ChannelState m = channelState(1);
	m.add_links(2);
	deliver(m);
	// Clear drops the id too, so it is set again.
	m.Clear();
	m.set_channel_id(1);
	m.add_links(3);
	m.add_links(4);
	// The links field replaces the set: {Games} becomes {Corner, Four}.
	deliver(m);
	EXPECT_EQ(lobby->permanentLinks, (QSet< Channel * >{Channel::get(3), Channel::get(4)}));

	m.Clear();
	m.set_channel_id(1);
	m.add_links_add(2);
	m.add_links_remove(3);
	deliver(m);
	EXPECT_EQ(lobby->permanentLinks, (QSet< Channel * >{Channel::get(2), Channel::get(4)}));
	// A link is recorded on both channels.
	EXPECT_TRUE(Channel::get(2)->permanentLinks.contains(lobby));
}

TEST_F(ChannelStateTest, StateChangeSignalTellsWhetherAnEnterFlagCame) {
	QSignalSpy spy(window.get(), &MainWindow::channelStateChanged);
	PalvorProto::ChannelState enter = channelState(2);
	enter.set_can_enter(false);
	PalvorProto::ChannelState limit = channelState(2);
	limit.set_max_users(3);
	limit.set_position(-4);
	deliver(enter);
	deliver(limit);
	ASSERT_EQ(spy.count(), 2);
	// The signal's second argument is true only for the message that carried can_enter.
	EXPECT_TRUE(spy.at(0).at(1).toBool());
	EXPECT_FALSE(spy.at(1).at(1).toBool());
	EXPECT_FALSE(Channel::get(2)->localUserCanEnter);
	EXPECT_EQ(Channel::get(2)->maxUsers, 3u);
	// Position -4 sorts Games before Lobby.
	EXPECT_EQ(window->userModel->getSubChannel(Channel::get(0), 0), Channel::get(2));
}

TEST_F(ChannelStateTest, AnArrivingOrMovedChannelIsPlacedByItsPositionAmongItsNewSiblings) {
	// Lobby at 0 and Games at 1 below the root; each case puts a channel whose name sorts after
	// Games there at position 0, which belongs before Games.
	PalvorProto::ChannelState games = channelState(2);
	// Games goes to position 1, with Lobby at the default 0.
	games.set_position(1);
	deliver(games);
	addChannel(10, 1, "Yard");
	PalvorProto::ChannelState added = channelState(9);
	added.set_parent(0);
	added.set_name("Zed");
	added.set_position(0);
	PalvorProto::ChannelState moved = channelState(10);
	moved.set_parent(0);
	// Both names sort after Games, so only their position 0 can place them before it.
	const std::pair< PalvorProto::ChannelState, QString > cases[] = {{added, QStringLiteral("Zed")},
	                                                                 {moved, QStringLiteral("Yard")}};
	for (const auto &[message, name] : cases) {
		deliver(message);
		QStringList order;
		// The loop ends when getSubChannel returns null past the last row.
		for (int row = 0; Channel *sibling = window->userModel->getSubChannel(Channel::get(0), row); ++row) {
			order << sibling->name;
		}
		EXPECT_LT(order.indexOf(name), order.indexOf(QStringLiteral("Games")))
		    << order.join(QLatin1Char(',')).toStdString();
	}
	EXPECT_EQ(Channel::get(10)->parent, Channel::get(0));
}

TEST_F(ChannelStateTest, NewChannelTakesTemporaryAndTheRememberedFilterMode) {
	Database database(QStringLiteral("filters"));
	state->database = &database;
	// The server digest, together with the channel id, keys the stored filter mode.
	handler().qbaServerDigest = QByteArray("digest");
	database.setChannelFilterMode("digest", 9, ChannelFilterMode::Pin);
	PalvorProto::ChannelState m = channelState(9);
	m.set_parent(0);
	m.set_name("Temp");
	m.set_temporary(true);
	deliver(m);
	ASSERT_NE(Channel::get(9), nullptr);
	EXPECT_TRUE(Channel::get(9)->temporary);
	EXPECT_EQ(Channel::get(9)->filterMode, ChannelFilterMode::Pin);

	// Removing it resets the mode first, which the stored mode follows.
	QList< QPair< int, ChannelFilterMode > > modes;
	// The receiver ties the connection to this test's scope.
	QObject receiver;
	QObject::connect(&ModelNotifier::instance(), &ModelNotifier::channelFilterModeChanged, &receiver,
	                 [&](int id, ChannelFilterMode mode) {
		                 modes.append({id, mode});
	                 });
	PalvorProto::ChannelRemove removal;
	removal.set_channel_id(9);
	deliver(TCPMessageType::ChannelRemove, removal);
	EXPECT_EQ(Channel::get(9), nullptr);
	ASSERT_EQ(modes.count(), 1);
	EXPECT_EQ(modes.at(0).first, 9);
	EXPECT_EQ(modes.at(0).second, ChannelFilterMode::Normal);
	state->database = nullptr;
}

TEST_F(ChannelStateTest, RemovingAnOccupiedChannelIsAProtocolViolation) {
	// The own user's channel, its parent's subtree, and a channel with another user.
	for (const unsigned int id : {1u, 3u, 2u}) {
		if (id == 3) {
			PalvorProto::UserState moveSelf;
			moveSelf.set_session(1);
			moveSelf.set_channel_id(3);
			deliver(moveSelf);
		}
		PalvorProto::ChannelRemove removal;
		removal.set_channel_id(id);
		// Only Critical lines reach the log during the removal.
		EXPECT_EQ(linesOfType(Log::Critical, [&] { deliver(TCPMessageType::ChannelRemove, removal); }),
		          QStringList{QStringLiteral("Protocol violation. Server sent remove for occupied channel.")})
		    << id;
		EXPECT_NE(Channel::get(static_cast< int >(id)), nullptr) << id;
	}
	// The violation leaves the own user and the session in place.
	EXPECT_NE(ClientUser::get(1), nullptr);
	EXPECT_EQ(state->sessionId, 1u);

	// The root and unknown ids are ignored.
	for (const unsigned int id : {0u, 777u}) {
		PalvorProto::ChannelRemove removal;
		removal.set_channel_id(id);
		// Every log type is read here, and none may appear.
		EXPECT_TRUE(plainLines([&] { deliver(TCPMessageType::ChannelRemove, removal); }).isEmpty());
	}
	EXPECT_NE(Channel::get(0), nullptr);
}

} // namespace
