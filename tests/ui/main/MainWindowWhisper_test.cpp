/*
 * Tests whisper and shout handling in the main window: mapping channel ids relative to the own
 * user, turning ShortcutTarget values into voice target ids, and holding a target while its
 * presses last. The fixture builds a synchronised channel tree without a server by delivering
 * messages. The press and release helpers call the whisper slot with a target wrapped in a
 * QVariant. Results are read from state->voiceTarget and from the window's heldTargets, targetIds
 * and targetIdUse. In voiceTarget, 0 means normal talking, 1 is the first id handed out, and -1
 * marks a target that names nobody.
 */
#include "MessageHandlerFixture.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "support/LoggingStateTest.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

using Palvor::Protocol::TCPMessageType;

namespace {

// Bora's certificate hash; the same value is given to the user and to user-list targets so that
// they match.
const QString kBoraHash = QString(40, QLatin1Char('b'));

// A target naming one channel; the other fields keep their defaults.
ShortcutTarget channelTarget(int channel) {
	ShortcutTarget target;
	target.users = false;
	target.channel = channel;
	return target;
}

// A target naming users by certificate hash.
ShortcutTarget userTarget(const QStringList &hashes) {
	ShortcutTarget target;
	target.users = true;
	target.userNames = hashes;
	return target;
}

/// A synchronised session without a server: own user "me" (session 10) in "Lobby" (1), which has
/// the sub-channels "Alpha" (3) and "Beta" (4); "Games" (2) holds Bora (11).
class MainWindowWhisperTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		state->serverHandler = std::make_shared< ServerHandler >();
		addChannel(1, 0, "Lobby");
		addChannel(2, 0, "Games");
		// Beta (4) is added before Alpha (3), so the relative-id test shows that sub-channels are
		// not taken in the order they were added.
		addChannel(4, 1, "Beta");
		addChannel(3, 1, "Alpha");
		addUser(10, "me", 1, QString());
		addUser(11, "Bora", 2, kBoraHash);
		// The ServerSync with session 10 makes "me" the own user; channel mapping depends on it,
		// as the check with sessionId 0 shows.
		PalvorProto::ServerSync sync;
		sync.set_session(10);
		deliver(TCPMessageType::ServerSync, sync);
	}

	void press(const ShortcutTarget &target) { window->on_gsWhisper_triggered(true, QVariant::fromValue(target)); }
	void release(const ShortcutTarget &target) { window->on_gsWhisper_triggered(false, QVariant::fromValue(target)); }
};

TEST_F(MainWindowWhisperTest, RelativeChannelIdsNameTheirPlaces) {
	struct Case {
		int id;
		int channel;
	};
	// Positive ids name channels directly, 0 included, and 99 names none. Negative ids depend on
	// the own user's place: for example, -3 gives Lobby (1), -4 and -5 give its sub-channels Alpha
	// (3) and Beta (4), and -12 gives Games (2).
	const Case cases[] = {
	    {2, 2},  {0, 0},   {99, -1},  {-1, 0},  {-2, 0},  {-3, 1},   {-4, 3},
	    {-5, 4}, {-6, -1}, {-11, -1}, {-12, 2}, {-13, 1}, {-14, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.id);
		Channel *channel = window->mapChannel(c.id);
		if (c.channel < 0) {
			EXPECT_EQ(channel, nullptr);
		} else {
			ASSERT_NE(channel, nullptr);
			EXPECT_EQ(channel->id, c.channel);
		}
	}
	// Without a session every id maps to null, absolute ones too.
	state->sessionId = 0;
	for (const Case &c : cases) {
		EXPECT_EQ(window->mapChannel(c.id), nullptr) << c.id << ": not synchronised";
	}
}

TEST_F(MainWindowWhisperTest, TwoPressesOfOneTargetHoldItUntilBothReleasesRanOut) {
	state->settings.ptt_hold = 80;
	const ShortcutTarget games = channelTarget(2);
	press(games);
	EXPECT_EQ(state->voiceTarget, 1);
	EXPECT_EQ(state->previousVoiceTarget, 0);
	press(games);
	EXPECT_EQ(state->voiceTarget, 1) << "the same list keeps its id";
	// heldTargets counts presses per target; both presses share id 1 and raise pushToTalkCount to
	// 2.
	EXPECT_EQ(window->heldTargets.value(games), 2);
	EXPECT_EQ(state->pushToTalkCount, 2);

	release(games);
	// 150 ms outlasts the 80 ms hold, so one press is released while the other still holds id 1.
	spin(150);
	EXPECT_EQ(window->heldTargets.value(games), 1);
	EXPECT_EQ(state->voiceTarget, 1);
	EXPECT_EQ(state->pushToTalkCount, 1);
	release(games);
	EXPECT_EQ(state->voiceTarget, 1) << "within the hold time";
	spin(150);
	EXPECT_TRUE(window->heldTargets.isEmpty());
	// Only when the last press runs out does talking return to 0, with the released id kept in
	// previousVoiceTarget.
	EXPECT_EQ(state->voiceTarget, 0);
	EXPECT_EQ(state->previousVoiceTarget, 1);
	EXPECT_EQ(state->pushToTalkCount, 0);
}

TEST_F(MainWindowWhisperTest, TargetsThatNameNobodyGiveMinusOne) {
	struct Case {
		const char *what;
		ShortcutTarget target;
	};
	ShortcutTarget selection;
	selection.currentSelection = true;
	const Case cases[] = {
	    {"offline users", userTarget({QString(40, QLatin1Char('c'))})},
	    {"no users at all", userTarget({})},
	    {"a missing channel", channelTarget(99)},
	    {"a missing sub-channel", channelTarget(-9)},
	    {"the selection with nothing selected", selection},
	};
	// The session start selects the own channel; these cases run with nothing selected.
	window->qtvUsers->setCurrentIndex(QModelIndex());
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A copy of the defined ids proves that the failed press took none.
		const QHash< QList< ShortcutTarget >, int > definedBefore = window->targetIds;
		press(c.target);
		EXPECT_EQ(state->voiceTarget, -1);
		EXPECT_EQ(window->targetIds, definedBefore) << "no id is taken";
		// Called directly, without the hold, so voiceTarget returns to 0 at once.
		window->whisperReleased(QVariant::fromValue(c.target));
		EXPECT_EQ(state->voiceTarget, 0);
	}
}

TEST_F(MainWindowWhisperTest, TheSelectionAndUserListsResolveToWhatTheyNameNow) {
	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.includeLinks = true;
	selection.group = QStringLiteral("admins");

	// Selecting Games resolves the selection to a channel target for 2; includeLinks carries over
	// and group is dropped.
	window->qtvUsers->setCurrentIndex(window->userModel->index(Channel::get(2)));
	press(selection);
	const int channelId = state->voiceTarget;
	EXPECT_GT(channelId, 0);
	ASSERT_EQ(window->targetIds.size(), 1);
	// The only key is a list holding the one resolved target.
	const ShortcutTarget resolved = window->targetIds.keys().first().first();
	EXPECT_FALSE(resolved.users);
	EXPECT_EQ(resolved.channel, 2);
	EXPECT_TRUE(resolved.includeLinks);
	EXPECT_TRUE(resolved.group.isEmpty()) << "the selection never carries the group";
	window->whisperReleased(QVariant::fromValue(selection));

	// Selecting Bora instead resolves to a user target, which gets a different id.
	window->qtvUsers->setCurrentIndex(window->userModel->index(ClientUser::get(11)));
	press(selection);
	const int selectedUserId = state->voiceTarget;
	EXPECT_GT(selectedUserId, 0);
	EXPECT_NE(selectedUserId, channelId);
	window->whisperReleased(QVariant::fromValue(selection));

	// Bora by certificate hash (the other user is offline).
	ShortcutTarget bora = userTarget({kBoraHash, QString(40, QLatin1Char('c'))});
	// ignorePositionalAudio shows as voiceTargetWithoutPosition while pressed and clears on
	// release.
	bora.ignorePositionalAudio = true;
	press(bora);
	EXPECT_GT(state->voiceTarget, 0);
	EXPECT_NE(state->voiceTarget, selectedUserId) << "a user-list binding is another list than the selection";
	EXPECT_TRUE(state->voiceTargetWithoutPosition);
	window->whisperReleased(QVariant::fromValue(bora));
	EXPECT_FALSE(state->voiceTargetWithoutPosition);
}

TEST_F(MainWindowWhisperTest, AReleaseRemovesItsTargetEvenWhenTheCountWasReset) {
	state->settings.ptt_hold = 0;
	const ShortcutTarget games = channelTarget(2);
	press(games);
	ASSERT_EQ(state->voiceTarget, 1);
	state->pushToTalkCount = 0; // the settings dialog's apply
	// The release must still remove its target even though the count it would decrement is already
	// 0.
	release(games);
	spin(30);
	EXPECT_TRUE(window->heldTargets.isEmpty()) << "the target would stay held for ever";
	EXPECT_EQ(state->voiceTarget, 0);
	EXPECT_EQ(state->pushToTalkCount, 0);
}

TEST_F(MainWindowWhisperTest, BeforeSynchronisationNoIdIsTaken) {
	// A new connection is up; its synchronisation has not arrived yet.
	window->clearTargetPool();
	press(userTarget({kBoraHash}));
	// Before synchronisation a press falls back to normal talking and records nothing.
	EXPECT_EQ(state->voiceTarget, 0) << "normal talking";
	EXPECT_TRUE(window->targetIds.isEmpty());
	EXPECT_TRUE(window->targetIdUse.isEmpty());
	window->whisperReleased(QVariant::fromValue(userTarget({kBoraHash})));
	EXPECT_EQ(state->voiceTarget, 0);

	// Once the pool is reset, ids start again at 1.
	window->resetTargetPool();
	press(userTarget({kBoraHash}));
	EXPECT_EQ(state->voiceTarget, 1);
}

TEST_F(MainWindowWhisperTest, ModifiersNeverWhisper) {
	bool join = true;
	bool link = false;
	// The modifier checks are replaced by lambdas reading these locals, so each case chooses which
	// modifier is held.
	window->joinModifierHeld = [&join] { return join; };
	window->linkModifierHeld = [&link] { return link; };
	// With the join modifier held, a channel target neither holds a target nor counts a
	// push-to-talk press.
	press(channelTarget(2));
	EXPECT_TRUE(window->heldTargets.isEmpty());
	EXPECT_EQ(state->pushToTalkCount, 0);
	join = false;
	link = true;
	press(channelTarget(2));
	EXPECT_TRUE(window->heldTargets.isEmpty());
	// A user list is whispered to whatever modifier is held.
	press(userTarget({kBoraHash}));
	EXPECT_EQ(window->heldTargets.size(), 1);
	EXPECT_GT(state->voiceTarget, 0);
}

} // namespace
