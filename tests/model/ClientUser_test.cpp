/*
 * Checks the ClientUser registry and its setters. It covers how add, get, getShared, remove and
 * destroy share ownership of users keyed by session, and when ModelNotifier and Channel signals
 * fire relative to the registry change. Registered users are held through shared references, so
 * destroy takes a user out of the registry and its channel, but the object lives until the last
 * ClientUserPtr is released. Setter cases run from one table: each case gets a fresh session,
 * prepares the user, then counts signals around a single call. The remaining tests pin the
 * talk-state timestamp, the order of getFlagsString and the name order of User::lessThan.
 */
#include "ModelFixture.h"

#include "model/ModelNotifier.h"
#include "platform/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// ModelTest's TearDown destroys every user still registered, so each test starts with an empty
// registry and sessions may repeat between tests.
class ClientUserTest : public ModelTest {};

/// The monotonic clock, read as its definition says.
std::uint64_t nowMicroseconds() {
	std::int64_t ticks = 0;
	QueryPerformanceCounter(&ticks);
	// Divides the performance counter by 1000. The talk test only needs this to use the same clock
	// and scale as the stamp setTalking writes, because it brackets that stamp between two
	// readings.
	return static_cast< std::uint64_t >(ticks / 1000);
}

TEST_F(ClientUserTest, UnknownSessionsAreNotFound) {
	// Looking up a session that was never added returns null from both lookups.
	EXPECT_EQ(ClientUser::get(0), nullptr);
	EXPECT_EQ(ClientUser::get(12345), nullptr);
	EXPECT_EQ(ClientUser::getShared(12345), nullptr);
	// Removing a session that is not registered does nothing.
	ClientUser::remove(12345);
	// all() stays empty, so remove did not create an entry as a side effect.
	EXPECT_TRUE(ClientUser::all().isEmpty());
}

TEST_F(ClientUserTest, ANewUserHasThePartsInitialValues) {
	// The second argument is the parent; passing nullptr leaves the user without a QObject parent,
	// as checked below.
	ClientUser *made = ClientUser::add(9, nullptr);
	ASSERT_EQ(ClientUser::get(9), made);
	EXPECT_EQ(ClientUser::getShared(9).get(), made);
	// sharedFromThis returns the same object the registry hands out, so a registered user can give
	// out references to itself.
	EXPECT_EQ(made->sharedFromThis().get(), made);
	EXPECT_EQ(made->parent(), nullptr);

	EXPECT_EQ(made->session, 9u);
	// userId -1 is the starting value, and getFlagsString below is empty with it, while userId 5
	// or 0 lists Authenticated in the flag test.
	EXPECT_EQ(made->userId, -1);
	EXPECT_TRUE(made->name.isEmpty());
	EXPECT_TRUE(made->comment.isEmpty());
	EXPECT_TRUE(made->commentHash.isEmpty());
	EXPECT_TRUE(made->hash.isEmpty());
	EXPECT_FALSE(made->mute);
	EXPECT_FALSE(made->deaf);
	EXPECT_FALSE(made->suppress);
	EXPECT_FALSE(made->selfMute);
	EXPECT_FALSE(made->selfDeaf);
	EXPECT_FALSE(made->prioritySpeaker);
	EXPECT_FALSE(made->recording);
	EXPECT_EQ(made->channel, nullptr);
	EXPECT_TRUE(made->texture.isEmpty());
	EXPECT_TRUE(made->textureHash.isEmpty());

	// Local volume starts at a factor of 1.0, and the level fields start at zero.
	EXPECT_EQ(made->localVolume, 1.0f);
	EXPECT_TRUE(made->localNickname.isEmpty());
	EXPECT_EQ(made->talkState, Settings::TalkState::Passive);
	EXPECT_EQ(made->talkStateTime, 0u);
	EXPECT_FALSE(made->localIgnore);
	EXPECT_FALSE(made->localIgnoreTTS);
	EXPECT_FALSE(made->localMute);
	EXPECT_EQ(made->levelMin, 0.0f);
	EXPECT_EQ(made->levelMax, 0.0f);
	EXPECT_EQ(made->averageAvailable, 0.0f);
	EXPECT_TRUE(made->friendName.isEmpty());
	EXPECT_TRUE(made->getFlagsString().isEmpty());
}

TEST_F(ClientUserTest, AddingASessionAgainReplacesTheEntry) {
	Channel *room = channel(50, "Room");
	ClientUser *first = user(4, "first", room);
	// Adding session 4 again makes a new user and points the registry at it; the first user is not
	// destroyed by this.
	ClientUser *second = ClientUser::add(4, nullptr);
	EXPECT_EQ(ClientUser::get(4), second);

	// The replaced user is still its owner's to destroy; it leaves its channel then.
	const std::shared_ptr< int > gone = watchDestruction(first);
	// Destroying the replaced user takes the old object and its channel membership, but must leave
	// the newer entry for session 4 in place.
	ClientUser::destroy(first);
	EXPECT_EQ(*gone, 1);
	EXPECT_TRUE(room->users.isEmpty());
	EXPECT_EQ(ClientUser::get(4), second);
}

TEST_F(ClientUserTest, RemoveLeavesTheChannelButKeepsTheUserUntilDestroyed) {
	Channel *room = channel(51, "Room");
	ClientUser *bob = user(5, "bob", room);
	const std::shared_ptr< int > gone = watchDestruction(bob);

	std::vector< const User * > exited;
	QObject context;
	// The context object ends this connection when the test returns, before exited goes out of
	// scope, since it is declared after exited.
	QObject::connect(room, &Channel::channelExited, &context,
	                 [&exited](const Channel *, const User *who) { exited.push_back(who); });
	// The notifier's receiver runs with the lock released: it may look users up.
	std::vector< ClientUser * > removed;
	bool foundDuringSignal = true;
	// This connection has no context object, so it is disconnected right after the call; otherwise
	// it would outlive the locals the lambda captures.
	const QMetaObject::Connection connection =
	    QObject::connect(&ModelNotifier::instance(), &ModelNotifier::userRemoved, [&](ClientUser *who) {
		    removed.push_back(who);
		    // The registry entry is already gone when userRemoved is emitted, so this lookup
		    // misses.
		    foundDuringSignal = ClientUser::get(who->session) != nullptr;
	    });

	ClientUser::remove(5);
	QObject::disconnect(connection);

	EXPECT_EQ(ClientUser::get(5), nullptr);
	EXPECT_TRUE(room->users.isEmpty());
	EXPECT_EQ(exited, std::vector< const User * >{bob});
	EXPECT_EQ(removed, std::vector< ClientUser * >{bob});
	EXPECT_FALSE(foundDuringSignal);
	// `remove` does not touch the user's channel, and the user lives on until its owner destroys it.
	EXPECT_EQ(bob->channel, room);
	EXPECT_EQ(*gone, 0);
	EXPECT_EQ(bob->name, QStringLiteral("bob"));

	// Only destroy deletes the user: the destroyed counter moves from 0 to 1 here.
	ClientUser::destroy(bob);
	EXPECT_EQ(*gone, 1);
}

TEST_F(ClientUserTest, UserAddedComesBeforeTheUserIsFindable) {
	bool foundDuringSignal = true;
	unsigned int sessionDuringSignal = 0;
	const QMetaObject::Connection connection =
	    QObject::connect(&ModelNotifier::instance(), &ModelNotifier::userAdded, [&](ClientUser *who) {
		    sessionDuringSignal = who->session;
		    // The receiver sees the new user's session but cannot find it yet: userAdded is
		    // emitted before the registry entry is made.
		    foundDuringSignal = ClientUser::get(who->session) != nullptr;
	    });
	ClientUser::add(6, nullptr);
	QObject::disconnect(connection);
	EXPECT_EQ(sessionDuringSignal, 6u);
	EXPECT_FALSE(foundDuringSignal);
	EXPECT_NE(ClientUser::get(6), nullptr);
}

TEST_F(ClientUserTest, DestroyingARegisteredUserRemovesItFirst) {
	Channel *room = channel(52, "Room");
	ClientUser *carol = user(7, "carol", room);
	// Exactly one channelExited shows that destroy performs the removal a remove call would.
	SignalCounter exits(room, &Channel::channelExited);
	ClientUser::destroy(carol);
	EXPECT_EQ(ClientUser::get(7), nullptr);
	EXPECT_TRUE(room->users.isEmpty());
	EXPECT_EQ(exits.count(), 1);
}

TEST_F(ClientUserTest, AHeldReferenceKeepsADestroyedUserAlive) {
	ClientUser *dave = ClientUser::add(8, nullptr);
	const std::shared_ptr< int > gone = watchDestruction(dave);
	// The held copy shares ownership with the registry, so destroy only drops the registry's
	// reference and the user survives.
	ClientUserPtr held = ClientUser::getShared(8);
	ClientUser::destroy(dave);
	EXPECT_EQ(ClientUser::get(8), nullptr);
	EXPECT_EQ(*gone, 0);
	EXPECT_EQ(held->session, 8u);
	// Dropping the last reference deletes the user at once: the destroyed counter moves from 0 to
	// 1 during reset.
	held.reset();
	EXPECT_EQ(*gone, 1);
}

/// A user of another kind (like the loopback and recording users): made by its constructor, not
/// registered.
class UnregisteredUser : public ClientUser {
public:
	UnregisteredUser() { name = QStringLiteral("Loopy"); }
};

TEST_F(ClientUserTest, UsersOfOtherKindsStayOutOfTheRegistry) {
	UnregisteredUser loopy;
	// A user built by its constructor has session 0, no channel and no shared reference, and
	// get(0) still misses, so such a user is not reachable through the registry.
	EXPECT_EQ(loopy.session, 0u);
	EXPECT_EQ(loopy.userId, -1);
	EXPECT_EQ(loopy.channel, nullptr);
	EXPECT_EQ(loopy.sharedFromThis(), nullptr);
	EXPECT_EQ(ClientUser::get(0), nullptr);
}

/// One setter call: the state before, the call, the state after, and the signals it emits.
struct SetterCase {
	const char *what;
	std::function< void(ClientUser &) > before;
	std::function< void(ClientUser &) > call;
	std::function< void(const ClientUser &) > expect;
	// Expected emission counts of muteDeafStateChanged, prioritySpeakerStateChanged,
	// recordingStateChanged and localNicknameChanged, counted for the call alone.
	int muteDeaf;
	int prioritySpeaker;
	int recording;
	int nickname;
};

TEST_F(ClientUserTest, SettersKeepTheInvariantsAndSignalAsThePartSays) {
	// Across the table, setDeaf and setSelfMute signal even when the value does not change, while
	// setMute, setSuppress, the local flags, priority, recording and nickname signal only on a
	// change. setLocalIgnoreTTS emits none of the counted signals. Deafening implies muting and
	// unmuting clears deafness, for both the server pair and the self pair.
	const std::vector< SetterCase > cases = {
	    {"setDeaf(true) on an unmuted user sets both, once", [](ClientUser &) {},
	     [](ClientUser &u) { u.setDeaf(true); },
	     [](const ClientUser &u) {
		     EXPECT_TRUE(u.deaf);
		     EXPECT_TRUE(u.mute);
	     },
	     1, 0, 0, 0},
	    {"setDeaf(false) leaves mute", [](ClientUser &u) { u.setDeaf(true); }, [](ClientUser &u) { u.setDeaf(false); },
	     [](const ClientUser &u) {
		     EXPECT_FALSE(u.deaf);
		     EXPECT_TRUE(u.mute);
	     },
	     1, 0, 0, 0},
	    {"setDeaf with the same value still signals", [](ClientUser &u) { u.setDeaf(true); },
	     [](ClientUser &u) { u.setDeaf(true); }, [](const ClientUser &u) { EXPECT_TRUE(u.deaf); }, 1, 0, 0, 0},
	    {"setMute(false) clears deaf too", [](ClientUser &u) { u.setDeaf(true); },
	     [](ClientUser &u) { u.setMute(false); },
	     [](const ClientUser &u) {
		     EXPECT_FALSE(u.mute);
		     EXPECT_FALSE(u.deaf);
	     },
	     1, 0, 0, 0},
	    {"setMute(true) on a muted user emits nothing", [](ClientUser &u) { u.setMute(true); },
	     [](ClientUser &u) { u.setMute(true); }, [](const ClientUser &u) { EXPECT_TRUE(u.mute); }, 0, 0, 0, 0},
	    {"setSuppress", [](ClientUser &) {}, [](ClientUser &u) { u.setSuppress(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.suppress); }, 1, 0, 0, 0},
	    {"setSuppress unchanged", [](ClientUser &) {}, [](ClientUser &u) { u.setSuppress(false); },
	     [](const ClientUser &u) { EXPECT_FALSE(u.suppress); }, 0, 0, 0, 0},
	    {"setLocalIgnore", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalIgnore(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.localIgnore); }, 1, 0, 0, 0},
	    {"setLocalIgnore unchanged", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalIgnore(false); },
	     [](const ClientUser &) {}, 0, 0, 0, 0},
	    {"setLocalIgnoreTTS emits nothing", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalIgnoreTTS(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.localIgnoreTTS); }, 0, 0, 0, 0},
	    {"setLocalMute", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalMute(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.localMute); }, 1, 0, 0, 0},
	    {"setLocalMute unchanged", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalMute(false); },
	     [](const ClientUser &) {}, 0, 0, 0, 0},
	    {"setSelfMute(true) on a self-muted user signals again", [](ClientUser &u) { u.setSelfMute(true); },
	     [](ClientUser &u) { u.setSelfMute(true); }, [](const ClientUser &u) { EXPECT_TRUE(u.selfMute); }, 1, 0, 0, 0},
	    {"setSelfMute(false) clears selfDeaf", [](ClientUser &u) { u.setSelfDeaf(true); },
	     [](ClientUser &u) { u.setSelfMute(false); },
	     [](const ClientUser &u) {
		     EXPECT_FALSE(u.selfMute);
		     EXPECT_FALSE(u.selfDeaf);
	     },
	     1, 0, 0, 0},
	    {"setSelfDeaf(true) sets selfMute", [](ClientUser &) {}, [](ClientUser &u) { u.setSelfDeaf(true); },
	     [](const ClientUser &u) {
		     EXPECT_TRUE(u.selfDeaf);
		     EXPECT_TRUE(u.selfMute);
	     },
	     1, 0, 0, 0},
	    {"setSelfDeaf(false) leaves selfMute", [](ClientUser &u) { u.setSelfDeaf(true); },
	     [](ClientUser &u) { u.setSelfDeaf(false); },
	     [](const ClientUser &u) {
		     EXPECT_FALSE(u.selfDeaf);
		     EXPECT_TRUE(u.selfMute);
	     },
	     1, 0, 0, 0},
	    {"setPrioritySpeaker", [](ClientUser &) {}, [](ClientUser &u) { u.setPrioritySpeaker(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.prioritySpeaker); }, 0, 1, 0, 0},
	    {"setPrioritySpeaker unchanged", [](ClientUser &) {}, [](ClientUser &u) { u.setPrioritySpeaker(false); },
	     [](const ClientUser &) {}, 0, 0, 0, 0},
	    {"setRecording", [](ClientUser &) {}, [](ClientUser &u) { u.setRecording(true); },
	     [](const ClientUser &u) { EXPECT_TRUE(u.recording); }, 0, 0, 1, 0},
	    {"setRecording unchanged", [](ClientUser &) {}, [](ClientUser &u) { u.setRecording(false); },
	     [](const ClientUser &) {}, 0, 0, 0, 0},
	    {"setLocalNickname", [](ClientUser &) {}, [](ClientUser &u) { u.setLocalNickname(QStringLiteral("Bobby")); },
	     [](const ClientUser &u) { EXPECT_EQ(u.localNickname, QStringLiteral("Bobby")); }, 0, 0, 0, 1},
	    {"setLocalNickname unchanged", [](ClientUser &u) { u.setLocalNickname(QStringLiteral("Bobby")); },
	     [](ClientUser &u) { u.setLocalNickname(QStringLiteral("Bobby")); }, [](const ClientUser &) {}, 0, 0, 0, 0},
	};

	unsigned int session = 100;
	for (const SetterCase &c : cases) {
		SCOPED_TRACE(c.what);
		// Sessions start at 101 and rise by one per case, so every case works on a new user whose
		// state comes only from its before step.
		ClientUser *u = ClientUser::add(++session, nullptr);
		c.before(*u);
		// Counters attach after before runs, so emissions from the preparation are not counted.
		SignalCounter muteDeaf(u, &ClientUser::muteDeafStateChanged);
		SignalCounter priority(u, &ClientUser::prioritySpeakerStateChanged);
		SignalCounter recording(u, &ClientUser::recordingStateChanged);
		SignalCounter nickname(u, &ClientUser::localNicknameChanged);
		SignalCounter talking(u, &ClientUser::talkingStateChanged);
		SignalCounter volume(u, &ClientUser::localVolumeAdjustmentsChanged);
		c.call(*u);
		c.expect(*u);
		EXPECT_EQ(muteDeaf.count(), c.muteDeaf);
		EXPECT_EQ(priority.count(), c.prioritySpeaker);
		EXPECT_EQ(recording.count(), c.recording);
		EXPECT_EQ(nickname.count(), c.nickname);
		// No setter in the table may emit the talking or volume signals.
		EXPECT_EQ(talking.count(), 0);
		EXPECT_EQ(volume.count(), 0);
	}
}

TEST_F(ClientUserTest, EveryVolumeAdjustmentSignalsWithNewAndOldFactor) {
	ClientUser *u = ClientUser::add(20, nullptr);
	std::vector< std::pair< float, float > > changes;
	QObject context;
	QObject::connect(u, &ClientUser::localVolumeAdjustmentsChanged, &context,
	                 [&changes](float newFactor, float oldFactor) { changes.emplace_back(newFactor, oldFactor); });
	// Every call emits (new, old), even one that keeps the factor: setting 1.0 on a fresh user
	// gives (1.0, 1.0).
	u->setLocalVolumeAdjustment(1.0f);
	u->setLocalVolumeAdjustment(0.5f);
	u->setLocalVolumeAdjustment(0.5f);
	const std::vector< std::pair< float, float > > expected = {{1.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}};
	EXPECT_EQ(changes, expected);
	EXPECT_EQ(u->localVolume, 0.5f);
}

TEST_F(ClientUserTest, TalkingStampsTheChangeAndIgnoresTheSameState) {
	ClientUser *u = ClientUser::add(21, nullptr);
	SignalCounter talking(u, &ClientUser::talkingStateChanged);

	// Passive is the initial state, so this call neither signals nor stamps talkStateTime.
	u->setTalking(Settings::TalkState::Passive);
	EXPECT_EQ(talking.count(), 0);
	EXPECT_EQ(u->talkStateTime, 0u);

	const std::uint64_t before = nowMicroseconds();
	u->setTalking(Settings::TalkState::Whispering);
	const std::uint64_t after = nowMicroseconds();
	// take resets the counter, so the next check counts only the repeated call.
	EXPECT_EQ(talking.take(), 1);
	EXPECT_EQ(u->talkState, Settings::TalkState::Whispering);
	EXPECT_GE(u->talkStateTime, before);
	EXPECT_LE(u->talkStateTime, after);

	const std::uint64_t stamp = u->talkStateTime;
	// Repeating the current state neither signals nor rewrites the stamp.
	u->setTalking(Settings::TalkState::Whispering);
	EXPECT_EQ(talking.count(), 0);
	EXPECT_EQ(u->talkStateTime, stamp);
}

TEST_F(ClientUserTest, FlagsFollowThePartsOrder) {
	ClientUser *u = ClientUser::add(30, nullptr);
	u->friendName = QStringLiteral("Buddy");
	u->userId = 5;
	u->setSelfDeaf(true);
	// setSelfDeaf also sets selfMute, so both self entries appear; userId 5 gives Authenticated
	// and a non-empty friendName gives Friend.
	EXPECT_EQ(u->getFlagsString(), QStringLiteral("Friend, Authenticated, Muted (self), Deafened (self)"));

	ClientUser *all = ClientUser::add(31, nullptr);
	all->friendName = QStringLiteral("x");
	// userId 0 still counts as authenticated.
	all->userId = 0;
	all->setPrioritySpeaker(true);
	all->setRecording(true);
	// setDeaf sets mute too, which gives both server entries; the expected string fixes the order
	// of every listed entry.
	all->setDeaf(true);
	all->setLocalIgnore(true);
	all->setLocalIgnoreTTS(true);
	all->setLocalMute(true);
	all->setSelfDeaf(true);
	all->setSuppress(true);
	EXPECT_EQ(all->getFlagsString(),
	          QStringLiteral("Friend, Authenticated, Priority speaker, Recording, Muted (server), Deafened (server), "
	                         "Local Ignore (Text messages), Local Ignore (Text-To-Speech), Local Mute, Muted (self), "
	                         "Deafened (self)"));

	// Suppression has no entry.
	ClientUser *suppressed = ClientUser::add(32, nullptr);
	suppressed->setSuppress(true);
	EXPECT_EQ(suppressed->getFlagsString(), QString());
}

TEST_F(ClientUserTest, UsersSortByNameWithoutCaseThenByCodePoint) {
	struct Case {
		const char *a;
		const char *b;
		bool aFirst;
	};
	// Names compare without case first, and only names that are then equal fall back to code
	// points. So "Alice" ('A', 0x41) comes before "alice" ('a', 0x61). Equal names are not less
	// than each other, and the empty name sorts first.
	const Case cases[] = {
	    {"Alice", "alice", true}, {"alice", "Alice", false}, {"alice", "Bob", true},
	    {"bob", "Alice", false},  {"same", "same", false},   {"", "a", true},
	};
	// Two unregistered users are reused across all cases; only their names change.
	UnregisteredUser a;
	UnregisteredUser b;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " / " + c.b);
		a.name = QString::fromUtf8(c.a);
		b.name = QString::fromUtf8(c.b);
		EXPECT_EQ(User::lessThan(&a, &b), c.aFirst);
	}
}

} // namespace
