/*
 * Tests how the main window applies incoming user-state, user-remove, channel-state and
 * permission-denied messages to users, channels, listeners and the log. Each test usually starts
 * from stateOf(session, actor), sets the fields under test, delivers the message, then checks both
 * the model and the captured log lines. UserStateTest installs a ChannelListenerManager before the
 * session starts. UserMemoryTest also puts a Database behind the window and detaches it before the
 * base teardown. DeveloperLines swaps in a Qt message handler so the flood test can count
 * developer-log warnings.
 */
#include "MessageHandlerFixture.h"

#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "storage/Database.h"
#include "ui/main/ControlMessageQueue.h"
#include "ui/main/UserLocalMemory.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Installs a fresh ChannelListenerManager in state before startSession, so each test has its own
// listener records for isListening and the volume checks.
class UserStateTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		state->channelListenerManager = std::make_shared< ChannelListenerManager >();
		startSession();
	}
};

// Channel 1 is the local user's own channel, so arriving there is logged as connected and entered;
// channel 3 is elsewhere and gives only the plain join line. Each case delivers two arrivals:
// plainLines captures every line of the first, and linesOfType captures only the expected type
// from the second.
TEST_F(UserStateTest, ArrivalIsPlacedAndLoggedByWhereItLands) {
	struct Case {
		unsigned int channel;
		Log::MsgType type;
		QString line;
	};
	const Case cases[] = {
	    {1, Log::UserConnectedAndEnteredChannel, QStringLiteral("dan connected and entered channel.")},
	    {3, Log::UserJoinedServer, QStringLiteral("dan connected.")},
	};
	// Sessions 10 and 11 serve the first case and 12 and 13 the second, because the id is bumped
	// once before the second arrival and once after it.
	unsigned int session = 10;
	for (const Case &c : cases) {
		PalvorProto::UserState m = stateOf(session);
		m.set_name("dan");
		m.set_channel_id(c.channel);
		// The arrival's move into its channel gives no move line, only the arrival's own.
		const QStringList all = plainLines([&] { deliver(m); });
		EXPECT_EQ(all, QStringList{c.line});
		EXPECT_EQ(ClientUser::get(session)->channel, Channel::get(static_cast< int >(c.channel)));
		// A fresh id is needed because resending session 10 would update a known user instead of
		// announcing an arrival.
		m.set_session(++session);
		EXPECT_EQ(linesOfType(c.type, [&] { deliver(m); }), QStringList{c.line});
		++session;
	}
}

/// The developer-log lines written on this thread while it lives.
class DeveloperLines {
public:
	// The shared store is cleared before the handler goes in, so count sees only lines from this
	// instance's lifetime. The previous handler is kept so the destructor can restore it.
	DeveloperLines() {
		lines().clear();
		m_previous = qInstallMessageHandler(&DeveloperLines::handle);
	}
	~DeveloperLines() { qInstallMessageHandler(m_previous); }
	// Copying is deleted, since two copies would each restore the same previous handler.
	DeveloperLines(const DeveloperLines &) = delete;
	DeveloperLines &operator=(const DeveloperLines &) = delete;

	/// Lines that are text, alone or with the count of those left out.
	static int count(const QString &text) {
		// The text is regex-escaped and anchored at both ends. So counting "msgUserState():
		// Invalid channel ID encountered" does not also count the longer "... in volume
		// adjustment" warning, while a trailing " (N more like it left out)" summary still counts.
		const QRegularExpression pattern(
		    QStringLiteral("^%1( \\(\\d+ more like it left out\\))?$").arg(QRegularExpression::escape(text)));
		int found = 0;
		for (const QString &line : lines()) {
			found += pattern.match(line).hasMatch() ? 1 : 0;
		}
		return found;
	}

private:
	static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
	// A function-local static lets the plain function handle reach the store without an instance.
	// Every DeveloperLines instance shares it.
	static QStringList &lines() {
		static QStringList stored;
		return stored;
	}
	QtMessageHandler m_previous;
};

// A server can send any of these as often as it likes: thousands of them cost a line a second per
// kind in the developer log (and Console.txt), and the window handles what follows at once.
TEST_F(UserStateTest, AFloodOfBadMessagesCostsALineASecondPerKind) {
	using Message = std::pair< TCPMessageType, std::string >;
	// Starts from stateOf(2), a known user, and lets each case set its one bad field before
	// serialising.
	const auto userState = [](const std::function< void(PalvorProto::UserState &) > &fill) {
		PalvorProto::UserState m = stateOf(2);
		fill(m);
		return Message(TCPMessageType::UserState, m.SerializeAsString());
	};
	// The parent is optional so a case can send a channel state with no parent field at all.
	const auto channelState = [](unsigned int id, std::optional< unsigned int > parent) {
		PalvorProto::ChannelState m;
		m.set_channel_id(id);
		if (parent) {
			m.set_parent(*parent);
		}
		return Message(TCPMessageType::ChannelState, m.SerializeAsString());
	};
	PalvorProto::UserRemove unknownRemove;
	unknownRemove.set_session(999);
	PalvorProto::PermissionDenied unknownDenied;
	unknownDenied.set_type(PalvorProto::PermissionDenied::Permission);
	unknownDenied.set_session(999);
	PalvorProto::UserRemove knownRemove;
	knownRemove.set_session(2);
	struct Case {
		QString warning;
		std::vector< Message > messages;
		/// The own session id while the messages arrive.
		unsigned int ownSession = 1;
	};
	// Where a case lists two messages, they alternate through the flood under one shared warning.
	// The outside-session case sets the own session to 0 while removals of known user 2 arrive.
	// The last case asks to put channel 1 under channel 3, which its warning calls moving a
	// channel into itself or one of its children.
	const Case cases[] = {
	    {QStringLiteral("msgUserState(): unknown channel."),
	     {userState([](PalvorProto::UserState &m) { m.set_channel_id(999); })}},
	    {QStringLiteral("msgUserState(): Invalid channel ID encountered"),
	     {userState([](PalvorProto::UserState &m) { m.add_listening_channel_add(999); }),
	      userState([](PalvorProto::UserState &m) { m.add_listening_channel_remove(999); })}},
	    {QStringLiteral("msgUserState(): Invalid channel ID encountered in volume adjustment"),
	     {userState([](PalvorProto::UserState &m) {
		     auto *adjustment = m.add_listening_volume_adjustment();
		     adjustment->set_listening_channel(999);
		     adjustment->set_volume_adjustment(0.5f);
	     })}},
	    {QStringLiteral("MainWindow: Message for nonexistent victim 999."),
	     {Message(TCPMessageType::UserRemove, unknownRemove.SerializeAsString()),
	      Message(TCPMessageType::PermissionDenied, unknownDenied.SerializeAsString())}},
	    {QStringLiteral("MainWindow: Received message outside of session (sid 0)."),
	     {Message(TCPMessageType::UserRemove, knownRemove.SerializeAsString())},
	     0},
	    {QStringLiteral("Server attempted state change on nonexistent channel"), {channelState(999, std::nullopt)}},
	    {QStringLiteral("Server asked to move a channel into itself or one of its children"), {channelState(1, 3)}},
	};
	// Each case posts 4000 events, picking its messages in turn by index modulo their count.
	constexpr int kFlood = 4000;
	for (const Case &c : cases) {
		SCOPED_TRACE(qPrintable(c.warning));
		state->sessionId = c.ownSession;
		DeveloperLines developerLog;
		QElapsedTimer clock;
		clock.start();
		// Queued as the connection thread posts them when they arrive faster than they are handled.
		for (int i = 0; i < kFlood; ++i) {
			const Message &m = c.messages[static_cast< std::size_t >(i) % c.messages.size()];
			QCoreApplication::postEvent(window.get(),
			                            new ServerHandlerMessageEvent(QByteArray::fromStdString(m.second), m.first));
		}
		// The window handles a slice of them per turn of the event loop; a slow run (the
		// sanitizers) needs several turns. All of the case's messages are handled before its own
		// session is put back.
		do {
			QCoreApplication::processEvents();
		} while (window->controlMessages->pending() > 0);
		const qint64 seconds = clock.elapsed() / 1000;
		// The allowance is two lines plus one per whole elapsed second. For example, a case that
		// takes 2500 ms gives 2500 / 1000 = 2 seconds, so at most 4 matching lines. A line with a
		// left-out summary counts as one.
		EXPECT_LE(DeveloperLines::count(c.warning), 2 + seconds);
		// Restored so the next case, and the checks after the loop, see the usual own session 1.
		state->sessionId = 1;
	}
	// After the flood, channel 1 is still under the root and bob still exists: neither the
	// self-parenting request nor the out-of-session removal took effect.
	EXPECT_EQ(Channel::get(1)->parent, Channel::get(0));
	ASSERT_NE(ClientUser::get(2), nullptr);
	// The window still takes what comes next.
	addUser(40, "dan", 2);
	ASSERT_NE(ClientUser::get(40), nullptr);
	EXPECT_EQ(ClientUser::get(40)->channel, Channel::get(2));
}

// A state for unknown session 44 that carries no name creates no user and logs nothing.
TEST_F(UserStateTest, UnknownSessionWithoutNameAndUnknownChannelAreHandledSafely) {
	PalvorProto::UserState stale = stateOf(44);
	stale.set_channel_id(2);
	stale.set_self_mute(true);
	EXPECT_TRUE(plainLines([&] { deliver(stale); }).isEmpty());
	EXPECT_EQ(ClientUser::get(44), nullptr);

	// A channel the client does not know puts the user into the root.
	PalvorProto::UserState lost = stateOf(2);
	lost.set_channel_id(999);
	deliver(lost);
	EXPECT_EQ(ClientUser::get(2)->channel, Channel::get(0));
}

// The cases cover the local user moved by itself, by another user or by the server (actor 0), and
// another user moved by the local user, by itself, by a third user or by the server. A move
// between two channels that are both foreign to the local user logs nothing. The log type follows
// whether the target lands in or leaves the own channel.
TEST_F(UserStateTest, MovesAreWordedByActorTargetAndTheOwnChannel) {
	struct Case {
		const char *name;
		unsigned int session;
		unsigned int actor;
		unsigned int from;
		unsigned int to;
		Log::MsgType type;
		QString line;
	};
	const Case cases[] = {
	    {"self by self", 1, 1, 1, 2, Log::YouJoinedChannel, QStringLiteral("You joined Games.")},
	    {"self by other", 1, 2, 1, 2, Log::YouJoinedChannelMoved, QStringLiteral("You were moved to Games by bob.")},
	    {"self by server", 1, 0, 1, 2, Log::YouJoinedChannelMoved,
	     QStringLiteral("You were moved to Games by the server.")},
	    {"other by self into own", 2, 1, 2, 1, Log::UserJoinedChannel, QStringLiteral("You moved bob to Lobby.")},
	    {"other by self elsewhere", 2, 1, 2, 3, Log::UserLeftChannel, QStringLiteral("You moved bob to Corner.")},
	    {"other enters on its own", 2, 2, 2, 1, Log::UserJoinedChannel, QStringLiteral("bob entered channel.")},
	    {"other leaves on its own", 2, 2, 1, 2, Log::UserLeftChannel, QStringLiteral("bob moved to Games.")},
	    {"other moved in", 2, 3, 2, 1, Log::UserJoinedChannel, QStringLiteral("bob moved in from Games by cem.")},
	    {"other moved out by server", 2, 0, 1, 3, Log::UserLeftChannel,
	     QStringLiteral("bob moved to Corner by the server.")},
	    {"between foreign channels", 2, 2, 2, 3, Log::UserLeftChannel, QString()},
	};
	for (const Case &c : cases) {
		// Put everyone back: the local user in Lobby, the target where the case starts.
		PalvorProto::UserState reset = stateOf(1);
		reset.set_channel_id(1);
		deliver(reset);
		reset.set_session(c.session);
		reset.set_channel_id(c.from);
		deliver(reset);

		// stateOf with an actor makes the move attributed. The second field is that actor, and 0
		// stands for the server.
		PalvorProto::UserState m = stateOf(c.session, c.actor);
		m.set_channel_id(c.to);
		const QStringList all = plainLines([&] { deliver(m); });
		EXPECT_EQ(all, c.line.isNull() ? QStringList() : QStringList{c.line}) << c.name;
		if (!c.line.isNull()) {
			// Puts the target back and replays the same move, so linesOfType sees the very
			// transition that plainLines saw.
			deliver(reset);
			deliver(stateOf(1));
			EXPECT_EQ(linesOfType(c.type, [&] { deliver(m); }), QStringList{c.line}) << c.name;
		}
		EXPECT_EQ(ClientUser::get(c.session)->channel, Channel::get(static_cast< int >(c.to))) << c.name;
	}
	// The own moves remembered the path of the channel to go back to.
	EXPECT_EQ(window->desiredChannel, QStringLiteral("Lobby/"));

	// The same channel again is no move.
	PalvorProto::UserState same = stateOf(2, 2);
	same.set_channel_id(ClientUser::get(2)->channel->id);
	EXPECT_TRUE(plainLines([&] { deliver(same); }).isEmpty());
}

// Adding channel 1 and unknown channel 77 gives one line and one userAddedChannelListener signal,
// both for channel 1, which is the own channel and so is worded as "your channel".
TEST_F(UserStateTest, ListenersAreRecordedOnceAndLogged) {
	QSignalSpy added(window.get(), &MainWindow::userAddedChannelListener);
	QSignalSpy removed(window.get(), &MainWindow::userRemovedChannelListener);

	PalvorProto::UserState m = stateOf(2, 2);
	m.add_listening_channel_add(1);
	m.add_listening_channel_add(77);
	EXPECT_EQ(linesOfType(Log::UserStartedListeningToChannel, [&] { deliver(m); }),
	          QStringList{QStringLiteral("bob started listening to your channel")});
	EXPECT_TRUE(state->channelListenerManager->isListening(2, 1));
	// Listening again changes nothing and says nothing.
	EXPECT_TRUE(plainLines([&] { deliver(m); }).isEmpty());
	EXPECT_EQ(added.count(), 1);

	PalvorProto::UserState own = stateOf(1, 1);
	own.add_listening_channel_add(2);
	EXPECT_EQ(plainLines([&] { deliver(own); }), QStringList{QStringLiteral("You started listening to Games")});

	// Removing a pair that was never recorded still tells the tree.
	PalvorProto::UserState off = stateOf(3, 3);
	off.add_listening_channel_remove(1);
	EXPECT_EQ(linesOfType(Log::UserStoppedListeningToChannel, [&] { deliver(off); }),
	          QStringList{QStringLiteral("cem stopped listening to your channel")});
	EXPECT_EQ(removed.count(), 1);
}

TEST_F(UserStateTest, ListenerVolumesApplyOnlyToTheOwnUser) {
	struct Case {
		unsigned int session;
		float factor;
		float expected;
	};
	// What the server sends is held to the listener slider's range, -30 to +30 dB; a negative or
	// non-finite factor is no volume and leaves the last one in place.
	const Case cases[] = {{1, 0.5f, 0.5f},      {2, 0.5f, 1.0f},       {1, std::nanf(""), 0.5f},
	                      {1, -2.0f, 0.5f},     {1, 1e30f, 32.0f},     {1, 0.0f, 0.03125f},
	                      {1, -0.0f, 0.03125f}, {1, 1e-20f, 0.03125f}, {1, 0.5f, 0.5f}};
	// The cases run in order and each builds on the last. After 0.5 is stored, NaN and -2.0 leave
	// it in place. 1e30 is held to 32, and 0, -0 and 1e-20 are held to 0.03125. Session 2's factor
	// is never stored and reads back as 1.0.
	for (const Case &c : cases) {
		PalvorProto::UserState m = stateOf(c.session);
		auto *adjustment = m.add_listening_volume_adjustment();
		adjustment->set_listening_channel(2);
		adjustment->set_volume_adjustment(c.factor);
		deliver(m);
		EXPECT_FLOAT_EQ(state->channelListenerManager->getListenerVolumeAdjustment(c.session, 2).factor, c.expected);
	}
	// The last stored factor, 0.5, reads back as -6 decibels.
	EXPECT_EQ(state->channelListenerManager->getListenerVolumeAdjustment(1, 2).decibels, -6);
}

// Removing session 2 clears its listener records. So when a newcomer named dan gets session 2 and
// listens to the same channel, that is a new listener: one line, one signal and a valid listener
// index in the user model.
TEST_F(UserStateTest, ADepartedUsersListeningGoesWithHimAndANewcomerWithHisSessionStartsAfresh) {
	PalvorProto::UserState listens = stateOf(2, 2);
	listens.add_listening_channel_add(1);
	deliver(listens);
	ASSERT_TRUE(state->channelListenerManager->isListening(2, 1));
	PalvorProto::UserRemove leave;
	leave.set_session(2);
	deliver(TCPMessageType::UserRemove, leave);
	EXPECT_FALSE(state->channelListenerManager->isListening(2, 1));
	EXPECT_TRUE(state->channelListenerManager->getListenedChannelsForUser(2).isEmpty());

	// The server gives the session to someone new, who listens to the same channel.
	QSignalSpy added(window.get(), &MainWindow::userAddedChannelListener);
	PalvorProto::UserState newcomer = stateOf(2, 2);
	newcomer.set_name("dan");
	newcomer.set_channel_id(2);
	newcomer.add_listening_channel_add(1);
	EXPECT_EQ(linesOfType(Log::UserStartedListeningToChannel, [&] { deliver(newcomer); }),
	          QStringList{QStringLiteral("dan started listening to your channel")});
	EXPECT_EQ(added.count(), 1);
	EXPECT_TRUE(window->userModel->channelListenerIndex(ClientUser::get(2), Channel::get(1)).isValid());
}

TEST_F(UserStateTest, BeforeTheSessionStartsNoUserIsTakenForTheLocalUser) {
	// Not synchronised yet: the session id names nobody, also when the server gives a user 0.
	state->sessionId = 0;
	addUser(0, "zero", 1);
	window->desiredChannel = QStringLiteral("Lobby/");
	PalvorProto::UserState moved = stateOf(0);
	moved.set_channel_id(2);
	moved.add_listening_channel_add(1);
	auto *volume = moved.add_listening_volume_adjustment();
	volume->set_listening_channel(1);
	volume->set_volume_adjustment(0.5f);
	// With sessionId 0, user 0 counts as someone else. It is moved and logs nothing,
	// desiredChannel keeps its value, and its volume factor stays at the default 1.0.
	EXPECT_TRUE(plainLines([&] { deliver(moved); }).isEmpty());
	EXPECT_EQ(ClientUser::get(0)->channel, Channel::get(2));
	EXPECT_EQ(window->desiredChannel, QStringLiteral("Lobby/"));
	EXPECT_FLOAT_EQ(state->channelListenerManager->getListenerVolumeAdjustment(0, 1).factor, 1.0f);

	// Nor is a kick of that user the local user's.
	window->retryServer = true;
	PalvorProto::UserRemove kick;
	kick.set_session(0);
	kick.set_actor(2);
	EXPECT_TRUE(plainLines([&] { deliver(TCPMessageType::UserRemove, kick); }).isEmpty());
	// retryServer stays set because the kick is not taken as the local user's.
	EXPECT_TRUE(window->retryServer);
}

// Both the own rename and the server's are logged with the old and new names. Sending the same
// name again logs nothing.
TEST_F(UserStateTest, RenamesNameTheOldAndTheNewName) {
	PalvorProto::UserState byOwn = stateOf(2, 2);
	byOwn.set_name("bobby");
	EXPECT_EQ(linesOfType(Log::UserRenamed, [&] { deliver(byOwn); }),
	          QStringList{QStringLiteral("bob renamed to bobby.")});
	PalvorProto::UserState byServer = stateOf(2);
	byServer.set_name("robert");
	EXPECT_EQ(plainLines([&] { deliver(byServer); }),
	          QStringList{QStringLiteral("bobby renamed to robert by the server.")});
	EXPECT_EQ(ClientUser::get(2)->name, QStringLiteral("robert"));
	EXPECT_TRUE(plainLines([&] { deliver(byServer); }).isEmpty());
}

// Self-deafening without a mute field also mutes, and self-unmuting also undeafens, so deaf never
// holds without mute. The lines appear only while bob's channel is linked with the own one.
TEST_F(UserStateTest, SelfMuteAndDeafenKeepTheirInvariantAndAreLogged) {
	struct Case {
		int selfMute; // -1 absent
		int selfDeaf;
		bool mute;
		bool deaf;
		QString line;
	};
	const Case cases[] = {
	    {-1, 1, true, true, QStringLiteral("bob is now muted and deafened.")},
	    {0, -1, false, false, QStringLiteral("bob is now unmuted.")},
	    {1, -1, true, false, QStringLiteral("bob is now muted.")},
	};
	// bob is in Games, linked with the own channel for this test.
	Channel::get(1)->link(Channel::get(2));
	for (const Case &c : cases) {
		PalvorProto::UserState m = stateOf(2, 2);
		if (c.selfMute >= 0) {
			m.set_self_mute(c.selfMute);
		}
		if (c.selfDeaf >= 0) {
			m.set_self_deaf(c.selfDeaf);
		}
		EXPECT_EQ(linesOfType(Log::OtherSelfMutedDeafened, [&] { deliver(m); }), QStringList{c.line});
		EXPECT_EQ(ClientUser::get(2)->selfMute, c.mute);
		EXPECT_EQ(ClientUser::get(2)->selfDeaf, c.deaf);
	}
	// Unlinked, and for the own user, nothing is said.
	Channel::get(1)->unlink();
	PalvorProto::UserState far = stateOf(2, 2);
	far.set_self_mute(false);
	PalvorProto::UserState own = stateOf(1, 1);
	own.set_self_deaf(true);
	EXPECT_TRUE(plainLines([&] {
		            deliver(far);
		            deliver(own);
	            }).isEmpty());
	// The own self-deaf is applied, with selfMute following it, but without a line.
	EXPECT_TRUE(ClientUser::get(1)->selfMute);
}

// The own recording flag is logged each time it is sent, even unchanged, while
// recordingStateChanged fires only once. Another user's change is silent until their channel is
// linked with the own one.
TEST_F(UserStateTest, RecordingIsLoggedEvenWithoutAChange) {
	QSignalSpy changed(ClientUser::get(1), &ClientUser::recordingStateChanged);
	PalvorProto::UserState own = stateOf(1, 1);
	own.set_recording(true);
	EXPECT_EQ(linesOfType(Log::UserRecordingStateChanged, [&] { deliver(own); }),
	          QStringList{QStringLiteral("Recording started")});
	EXPECT_EQ(plainLines([&] { deliver(own); }), QStringList{QStringLiteral("Recording started")});
	EXPECT_EQ(changed.count(), 1);

	PalvorProto::UserState other = stateOf(2, 2);
	other.set_recording(true);
	EXPECT_TRUE(plainLines([&] { deliver(other); }).isEmpty());
	Channel::get(1)->link(Channel::get(2));
	other.set_recording(false);
	EXPECT_EQ(plainLines([&] { deliver(other); }), QStringList{QStringLiteral("bob stopped recording.")});

	// A recording user who enters the own channel is announced as recording.
	other.set_recording(true);
	deliver(other);
	PalvorProto::UserState enter = stateOf(2, 2);
	enter.set_channel_id(1);
	EXPECT_EQ(linesOfType(Log::UserRecordingStateChanged, [&] { deliver(enter); }),
	          QStringList{QStringLiteral("bob is recording")});
}

// Every case sends true, so the wording comes from the flag's earlier value set by
// setPrioritySpeaker. Actor 0 is worded as "the server". The log type follows whether the target,
// the actor, or neither is the local user.
TEST_F(UserStateTest, PrioritySpeakerWordingFollowsTheFlagBeforeTheMessage) {
	struct Case {
		unsigned int session;
		unsigned int actor;
		bool wasSet;
		Log::MsgType type;
		QString line;
	};
	const Case cases[] = {
	    {1, 1, false, Log::UserMutedYou, QStringLiteral("You assumed priority speaker status.")},
	    {1, 1, true, Log::UserMutedYou, QStringLiteral("You revoked your priority speaker status.")},
	    {2, 1, false, Log::UserMutedByYou, QStringLiteral("You gave priority speaker status to bob.")},
	    {2, 1, true, Log::UserMutedByYou, QStringLiteral("You revoked priority speaker status for bob.")},
	    {1, 2, false, Log::UserMutedByYou, QStringLiteral("bob gave you priority speaker status.")},
	    {1, 0, true, Log::UserMutedByYou, QStringLiteral("the server revoked your priority speaker status.")},
	    {2, 2, false, Log::UserMutedOther, QStringLiteral("bob assumed priority speaker status.")},
	    {2, 2, true, Log::UserMutedOther, QStringLiteral("bob revoked own priority speaker status.")},
	    {2, 3, false, Log::UserMutedOther, QStringLiteral("cem gave priority speaker status to bob.")},
	    {2, 3, true, Log::UserMutedOther, QStringLiteral("cem revoked priority speaker status for bob.")},
	};
	Channel::get(1)->link(Channel::get(2));
	for (const Case &c : cases) {
		ClientUser::get(c.session)->setPrioritySpeaker(c.wasSet);
		// The same value as before still gives the wording of the flag as it was.
		PalvorProto::UserState m = stateOf(c.session, c.actor);
		m.set_priority_speaker(true);
		EXPECT_EQ(linesOfType(c.type, [&] { deliver(m); }), QStringList{c.line});
		EXPECT_TRUE(ClientUser::get(c.session)->prioritySpeaker);
	}
	// Out of sight and by someone else: no line.
	Channel::get(1)->unlink();
	PalvorProto::UserState far = stateOf(2, 3);
	far.set_priority_speaker(false);
	EXPECT_TRUE(plainLines([&] { deliver(far); }).isEmpty());
	EXPECT_FALSE(ClientUser::get(2)->prioritySpeaker);
}

// The lines depend on which of mute, deaf and suppress are present and on the state that results.
// A muted-but-not-deafened change by self gives two lines. A suppression change that comes with
// the user's current channel id is worded without an actor for the own user, and gives no
// UserMutedByYou line for another user.
TEST_F(UserStateTest, ServerMuteLinesFollowTheFieldsPresentAndTheStateAfter) {
	struct Case {
		const char *name;
		unsigned int session;
		unsigned int actor;
		int mute; // -1 absent
		int deaf;
		int suppress;
		bool channel;
		Log::MsgType type;
		QStringList lines;
	};
	const Case cases[] = {
	    {"self muted and deafened",
	     1,
	     2,
	     1,
	     1,
	     -1,
	     false,
	     Log::UserMutedYou,
	     {QStringLiteral("You were muted and deafened by bob.")}},
	    {"self unmuted and undeafened",
	     1,
	     2,
	     0,
	     0,
	     -1,
	     false,
	     Log::UserMutedYou,
	     {QStringLiteral("You were unmuted and undeafened by bob.")}},
	    {"self suppressed", 1, 0, -1, -1, 1, false, Log::UserMutedYou, {QStringLiteral("You were suppressed.")}},
	    {"self unsuppressed on a move",
	     1,
	     0,
	     -1,
	     -1,
	     0,
	     true,
	     Log::UserMutedYou,
	     {QStringLiteral("You were unsuppressed.")}},
	    {"self unsuppressed in place",
	     1,
	     0,
	     -1,
	     -1,
	     0,
	     false,
	     Log::UserMutedYou,
	     {QStringLiteral("You were unsuppressed by the server.")}},
	    {"by self, muted but not deafened",
	     2,
	     1,
	     1,
	     0,
	     -1,
	     false,
	     Log::UserMutedByYou,
	     {QStringLiteral("You muted bob."), QStringLiteral("You undeafened bob.")}},
	    {"by self, only deafened", 2, 1, -1, 1, -1, false, Log::UserMutedByYou, {}},
	    {"by self, suppression on a move", 2, 1, -1, -1, 1, true, Log::UserMutedByYou, {}},
	    {"by self, suppressed", 2, 1, -1, -1, 1, false, Log::UserMutedByYou, {QStringLiteral("You suppressed bob.")}},
	    {"other by other, unmuted",
	     2,
	     3,
	     0,
	     -1,
	     -1,
	     false,
	     Log::UserMutedOther,
	     {QStringLiteral("bob unmuted by cem.")}},
	    {"other by other, muted and deafened",
	     2,
	     3,
	     1,
	     1,
	     -1,
	     false,
	     Log::UserMutedOther,
	     {QStringLiteral("bob muted and deafened by cem.")}},
	    {"other by other, unsuppressed",
	     2,
	     3,
	     -1,
	     -1,
	     0,
	     false,
	     Log::UserMutedOther,
	     {QStringLiteral("bob unsuppressed by cem.")}},
	};
	Channel::get(1)->link(Channel::get(2));
	for (const Case &c : cases) {
		PalvorProto::UserState m = stateOf(c.session, c.actor);
		if (c.mute >= 0) {
			m.set_mute(c.mute);
		}
		if (c.deaf >= 0) {
			m.set_deaf(c.deaf);
		}
		if (c.suppress >= 0) {
			m.set_suppress(c.suppress);
		}
		if (c.channel) {
			// Setting the user's current channel marks the message as a move without changing the
			// channel.
			m.set_channel_id(ClientUser::get(c.session)->channel->id);
		}
		EXPECT_EQ(linesOfType(c.type, [&] { deliver(m); }), c.lines) << c.name;
		const ClientUser *user = ClientUser::get(c.session);
		// Whatever fields came in, a deafened user must also be muted.
		EXPECT_TRUE(!user->deaf || user->mute) << c.name;
	}
	EXPECT_TRUE(ClientUser::get(2)->deaf);
	EXPECT_TRUE(ClientUser::get(2)->mute);
}

/// The user states with a database behind the window.
class UserMemoryTest : public UserStateTest {
protected:
	void SetUp() override {
		UserStateTest::SetUp();
		// The window sees the database only through state. TearDown clears that pointer before
		// destroying the database, so the base teardown never reaches a destroyed object.
		database = std::make_unique< Database >(QStringLiteral("handlers"));
		state->database = database.get();
	}
	void TearDown() override {
		state->database = nullptr;
		database.reset();
		UserStateTest::TearDown();
	}
	std::unique_ptr< Database > database;
};

// Facts stored for a hash are applied on arrival and again with every later state of that user,
// even one carrying only the session, so a local unmute is undone. Clearing the stored flag does
// not unset it on the live user.
TEST_F(UserMemoryTest, RememberedFactsApplyOnEveryStateOfAUserWithAHash) {
	const QString hash = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
	database->addFriend(QStringLiteral("Old friend"), hash);
	database->setLocalMuted(hash, true);
	database->setLocalIgnored(hash, true);
	database->setLocalIgnoredTTS(hash, true);
	database->setUserLocalVolume(hash, 0.25f);
	database->setUserLocalNickname(hash, QStringLiteral("Nick"));

	PalvorProto::UserState arrival = stateOf(20);
	arrival.set_name("eda");
	arrival.set_hash(hash.toStdString());
	deliver(arrival);
	ClientUser *eda = ClientUser::get(20);
	ASSERT_NE(eda, nullptr);
	EXPECT_EQ(QString(eda->friendName), QStringLiteral("Old friend"));
	EXPECT_TRUE(eda->localMute);
	EXPECT_TRUE(eda->localIgnore);
	EXPECT_TRUE(eda->localIgnoreTTS);
	EXPECT_FLOAT_EQ(eda->localVolume, 0.25f);
	EXPECT_EQ(eda->localNickname, QStringLiteral("Nick"));

	// A flag switched off locally comes back with the next state while its row is there, also one
	// that carries nothing but the session.
	eda->setLocalMute(false);
	deliver(stateOf(20));
	EXPECT_TRUE(eda->localMute);
	// A row that has gone does not switch a set flag off.
	database->setLocalMuted(hash, false);
	deliver(stateOf(20));
	EXPECT_TRUE(eda->localMute);
}

TEST_F(UserMemoryTest, LocalChangesAreRememberedForTheNextArrival) {
	const QString hash = QStringLiteral("fedcba9876543210fedcba9876543210fedcba98");
	PalvorProto::UserState arrival = stateOf(30);
	arrival.set_name("fil");
	arrival.set_hash(hash.toStdString());
	deliver(arrival);
	ClientUser *fil = ClientUser::get(30);
	// The memory writes through to the database and the user model. Each setter returns whether
	// the change was stored.
	const UserLocalMemory memory(*database, *window->userModel);
	EXPECT_TRUE(memory.setFriendName(fil, QStringLiteral("Filiz")));
	EXPECT_TRUE(memory.setLocalMute(fil, true));
	EXPECT_TRUE(memory.setLocalIgnore(fil, true));
	EXPECT_TRUE(memory.setLocalVolume(fil, 2.0f));
	// A NaN volume is refused and leaves the stored 2.0 in place.
	EXPECT_FALSE(memory.setLocalVolume(fil, std::nanf("")));
	EXPECT_TRUE(memory.setLocalNickname(fil, QStringLiteral("F")));
	// A user without a certificate hash keeps the change only in the running program.
	EXPECT_FALSE(memory.setLocalMute(ClientUser::get(2), true));
	EXPECT_TRUE(ClientUser::get(2)->localMute);

	PalvorProto::UserRemove leave;
	leave.set_session(30);
	deliver(TCPMessageType::UserRemove, leave);
	// The same hash arrives under a new session, so every fact comes back from storage.
	// localIgnoreTTS stays off because it was never set.
	arrival.set_session(31);
	deliver(arrival);
	ClientUser *again = ClientUser::get(31);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(QString(again->friendName), QStringLiteral("Filiz"));
	EXPECT_TRUE(again->localMute);
	EXPECT_TRUE(again->localIgnore);
	EXPECT_FALSE(again->localIgnoreTTS);
	EXPECT_FLOAT_EQ(again->localVolume, 2.0f);
	EXPECT_EQ(again->localNickname, QStringLiteral("F"));
}

// A texture hash alone is stored as sent. A texture sets the hash to the SHA-1 of its bytes, and
// an empty texture clears both.
TEST_F(UserStateTest, AvatarAndCommentAreStored) {
	PalvorProto::UserState m = stateOf(2);
	m.set_texture_hash(std::string(20, '\x01'));
	deliver(m);
	EXPECT_EQ(ClientUser::get(2)->textureHash, QByteArray(20, '\x01'));

	// Clear also drops the session field, so it is set again before delivery.
	m.Clear();
	m.set_session(2);
	m.set_texture("PNGDATA");
	m.set_comment("<b>hi</b>");
	deliver(m);
	const ClientUser *bob = ClientUser::get(2);
	EXPECT_EQ(bob->texture, QByteArray("PNGDATA"));
	EXPECT_EQ(bob->textureHash, QCryptographicHash::hash("PNGDATA", QCryptographicHash::Sha1));
	EXPECT_EQ(bob->comment, QStringLiteral("<b>hi</b>"));

	m.set_texture("");
	deliver(m);
	EXPECT_TRUE(bob->texture.isEmpty());
	EXPECT_TRUE(bob->textureHash.isEmpty());
}

// Removal lines depend on the actor and the ban flag. For a plain departure they depend on whether
// bob's channel was linked with the own one. The reason "a<b" appears as given.
TEST_F(UserStateTest, RemovalsAreWordedByKickBanAndWhereTheUserWas) {
	struct Case {
		const char *name;
		unsigned int victim;
		unsigned int actor;
		bool ban;
		bool linked;
		Log::MsgType type;
		QString line;
	};
	const Case cases[] = {
	    {"kicked by self", 2, 1, false, false, Log::UserKickedYouOrByYou,
	     QStringLiteral("bob was kicked from the server by me: a<b.")},
	    {"banned by other", 2, 3, true, false, Log::UserKicked,
	     QStringLiteral("bob was kicked and banned from the server by cem: a<b.")},
	    {"left a linked channel", 2, 0, false, true, Log::UserLeftChannelAndDisconnected,
	     QStringLiteral("bob left channel and disconnected.")},
	    {"left elsewhere", 2, 0, false, false, Log::UserLeftServer, QStringLiteral("bob disconnected.")},
	};
	for (const Case &c : cases) {
		// bob is added back for each case because each removal deletes him.
		if (!ClientUser::get(2)) {
			addUser(2, "bob", 2);
		}
		if (c.linked) {
			Channel::get(1)->link(Channel::get(2));
		} else {
			Channel::get(1)->unlink();
		}
		PalvorProto::UserRemove m;
		m.set_session(c.victim);
		if (c.actor) {
			m.set_actor(c.actor);
		}
		m.set_reason("a<b");
		m.set_ban(c.ban);
		EXPECT_EQ(linesOfType(c.type, [&] { deliver(TCPMessageType::UserRemove, m); }), QStringList{c.line}) << c.name;
		EXPECT_EQ(ClientUser::get(c.victim), nullptr) << c.name;
	}

	// The own user is kicked: it stays in the tree and the window will not reconnect by itself.
	window->retryServer = true;
	PalvorProto::UserRemove kick;
	kick.set_session(1);
	kick.set_actor(3);
	kick.set_ban(true);
	kick.set_reason("bye");
	EXPECT_EQ(linesOfType(Log::UserKickedYouOrByYou, [&] { deliver(TCPMessageType::UserRemove, kick); }),
	          QStringList{QStringLiteral("You were kicked and banned from the server by cem: bye.")});
	EXPECT_NE(ClientUser::get(1), nullptr);
	// A kick of the local user clears retryServer.
	EXPECT_FALSE(window->retryServer);

	// Unknown victims and messages outside a session are ignored.
	PalvorProto::UserRemove unknown;
	unknown.set_session(99);
	// With sessionId 77 naming no known user, the removal of known user 3 is ignored as outside a
	// session, and cem stays.
	state->sessionId = 77;
	PalvorProto::UserRemove outside;
	outside.set_session(3);
	EXPECT_TRUE(plainLines([&] {
		            deliver(TCPMessageType::UserRemove, unknown);
		            deliver(TCPMessageType::UserRemove, outside);
	            }).isEmpty());
	EXPECT_NE(ClientUser::get(3), nullptr);
}

} // namespace
