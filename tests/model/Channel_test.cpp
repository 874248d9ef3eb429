/*
 * Tests the client-side channel model: the id registry, the parent and child tree, users moving
 * between channels, links, paths, sort order, filtering and teardown. The fixture's channel() and
 * user() helpers create registered channels and users, optionally under a parent, and
 * ModelNotifier announcements are checked through temporary connections. Destruction is followed
 * with watchDestruction counters and with shared pointers that outlive a destroy call. Stress
 * cases build a 40,000-level chain on a small-stack thread, a 200,000-level chain for the filter
 * pass and 10,000 siblings, and the last group checks findChannelByPath.
 */
#include "ModelFixture.h"

#include "model/ChanACL.h"
#include "model/ChannelFilterPass.h"
#include "model/ChannelPath.h"
#include "model/ModelNotifier.h"
#include "settings/GlobalState.h"
#include "support/TempEnvironment.h"

#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

class ChannelTest : public ModelTest {};

TEST_F(ChannelTest, UnknownIdsAreNotFound) {
	// get returns a raw pointer and getShared a shared one; both are null for an id never added.
	EXPECT_EQ(Channel::get(777), nullptr);
	EXPECT_EQ(Channel::getShared(777), nullptr);
}

TEST_F(ChannelTest, ANewChannelHasThePartsInitialValues) {
	Channel *made = channel(60, "Lobby");
	ASSERT_EQ(Channel::get(60), made);
	EXPECT_EQ(Channel::getShared(60).get(), made);
	// sharedFromThis hands back the same object the registry holds.
	EXPECT_EQ(made->sharedFromThis().get(), made);
	EXPECT_EQ(made->id, 60);
	EXPECT_EQ(made->name, QStringLiteral("Lobby"));
	EXPECT_EQ(made->position, 0);
	EXPECT_FALSE(made->temporary);
	EXPECT_EQ(made->parent, nullptr);
	// The Qt parent stays null: channels are not owned through the QObject tree.
	EXPECT_EQ(made->QObject::parent(), nullptr);
	EXPECT_TRUE(made->description.isEmpty());
	EXPECT_TRUE(made->descriptionHash.isEmpty());
	EXPECT_TRUE(made->children.isEmpty());
	EXPECT_TRUE(made->users.isEmpty());
	EXPECT_TRUE(made->groups.isEmpty());
	EXPECT_TRUE(made->acl.isEmpty());
	EXPECT_FALSE(made->hasEnterRestrictions);
	EXPECT_TRUE(made->localUserCanEnter);
	EXPECT_TRUE(made->permanentLinks.isEmpty());
	EXPECT_TRUE(made->linkCounts.isEmpty());
	EXPECT_EQ(made->maxUsers, 0u);
	EXPECT_EQ(made->permissions, 0u);
	EXPECT_EQ(made->filterMode, ChannelFilterMode::Normal);
}

TEST_F(ChannelTest, AddingAnIdTwiceKeepsTheFirstChannel) {
	Channel *first = channel(61, "First");
	// add refuses a second channel for a taken id by returning nullptr, and the first channel
	// keeps its name.
	EXPECT_EQ(Channel::add(61, QStringLiteral("Second")), nullptr);
	EXPECT_EQ(Channel::get(61), first);
	EXPECT_EQ(first->name, QStringLiteral("First"));
}

TEST_F(ChannelTest, ChannelAddedComesOnceTheChannelIsRegistered) {
	Channel *foundDuringSignal = nullptr;
	const QMetaObject::Connection connection =
	    QObject::connect(&ModelNotifier::instance(), &ModelNotifier::channelAdded,
	                     [&foundDuringSignal](Channel *made) { foundDuringSignal = Channel::get(made->id); });
	Channel *made = channel(62, "Signalled");
	QObject::disconnect(connection);
	EXPECT_EQ(foundDuringSignal, made);
}

TEST_F(ChannelTest, RemoveOnlyUnregisters) {
	Channel *top = channel(63, "Top");
	Channel *child = channel(64, "Child", top);
	// remove only drops the id from the registry; the child keeps its parent until destroy
	// detaches it.
	Channel::remove(child);
	EXPECT_EQ(Channel::get(64), nullptr);
	EXPECT_EQ(child->parent, top);
	EXPECT_EQ(top->children, QList< Channel * >{child});
	Channel::destroy(child);
	EXPECT_TRUE(top->children.isEmpty());
}

TEST_F(ChannelTest, DestroyingAnUnregisteredChannelKeepsTheIdsNewOwner) {
	Channel *top = channel(65, "Top");
	Channel *old = channel(66, "Old", top);
	Channel *sibling = channel(67, "Sibling", top);
	Channel::remove(old);
	// The new channel takes over id 66, so destroying the old one must not unregister the id now
	// held by the successor.
	Channel *successor = channel(66, "New");
	Channel::destroy(old);
	EXPECT_EQ(Channel::get(66), successor);
	EXPECT_EQ(Channel::get(67), sibling);
	// The whole subtree goes, the successor (not in it) stays.
	Channel::destroy(top);
	// Destroying top takes its child 67 along, while the successor, never attached to top, stays
	// registered.
	EXPECT_EQ(Channel::get(65), nullptr);
	EXPECT_EQ(Channel::get(67), nullptr);
	EXPECT_EQ(Channel::get(66), successor);
}

TEST_F(ChannelTest, ChildrenAttachAndDetach) {
	Channel *top = channel(65, "Top");
	Channel *a = channel(66, "A", top);
	Channel *b = channel(67, "B", top);
	EXPECT_EQ(top->children, (QList< Channel * >{a, b}));
	EXPECT_EQ(a->parent, top);
	// Channels are not each other's QObject children (see Channel's ownership note).
	EXPECT_EQ(a->QObject::parent(), nullptr);

	top->children << a; // a duplicate entry goes with the first
	// removeChannel also clears the child's parent pointer.
	top->removeChannel(a);
	EXPECT_EQ(top->children, QList< Channel * >{b});
	EXPECT_EQ(a->parent, nullptr);
	// addChannel appends, so a re-added child comes after b.
	top->addChannel(a);
	EXPECT_EQ(top->children, (QList< Channel * >{b, a}));
}

TEST_F(ChannelTest, MovingAUserExitsTheOldChannelAndEntersTheNewOne) {
	Channel *top = channel(68, "Top");
	Channel *other = channel(69, "Other", top);
	using Event = std::tuple< const char *, const Channel *, const Channel *, const User * >;
	std::vector< Event > events;
	// The connections end with the test, before the fixture tears the channels down.
	QObject context;
	for (Channel *c : {top, other}) {
		QObject::connect(c, &Channel::channelEntered, &context,
		                 [&events](const Channel *now, const Channel *before, const User *who) {
			                 events.emplace_back("entered", now, before, who);
		                 });
		QObject::connect(c, &Channel::channelExited, &context, [&events](const Channel *from, const User *who) {
			events.emplace_back("exited", from, nullptr, who);
		});
	}

	// Creating eve in top emits entered with no previous channel, and the Qt parent of the user
	// stays null.
	ClientUser *eve = user(40, "eve", top);
	EXPECT_EQ(eve->channel, top);
	EXPECT_EQ(eve->QObject::parent(), nullptr);
	// Moving emits exited on the old channel, then entered on the new one with the old channel as
	// the previous one.
	other->addClientUser(eve);
	EXPECT_EQ(eve->channel, other);
	EXPECT_TRUE(top->users.isEmpty());
	EXPECT_EQ(other->users, QList< User * >{eve});

	const std::vector< Event > expected = {
	    Event("entered", top, nullptr, eve),
	    Event("exited", top, nullptr, eve),
	    Event("entered", other, top, eve),
	};
	EXPECT_EQ(events, expected);

	// removeUser takes every occurrence out and leaves the user's channel alone.
	other->users << eve;
	// Although eve appears twice in the list, removeUser emits only one exit.
	SignalCounter exits(other, &Channel::channelExited);
	other->removeUser(eve);
	EXPECT_TRUE(other->users.isEmpty());
	EXPECT_EQ(exits.count(), 1);
	EXPECT_EQ(eve->channel, other);
}

TEST_F(ChannelTest, LinksAreSymmetricAndAllLinksFollowsThem) {
	Channel *a = channel(70, "A");
	Channel *b = channel(71, "B");
	Channel *c = channel(72, "C");
	// allLinks always includes the channel itself.
	EXPECT_EQ(a->allLinks(), QSet< Channel * >{a});

	a->link(b);
	b->link(c);
	// Linking an already linked pair leaves the count at 1.
	a->link(b); // already linked: nothing
	EXPECT_EQ(a->linkCounts.value(b), 1);
	EXPECT_EQ(b->linkCounts.value(a), 1);
	// A link is recorded on both sides.
	EXPECT_TRUE(b->permanentLinks.contains(a));
	// allLinks follows links transitively, so a reaches c through b.
	EXPECT_EQ(a->allLinks(), (QSet< Channel * >{a, b, c}));
	EXPECT_EQ(c->allLinks(), (QSet< Channel * >{a, b, c}));

	// unlink(nullptr) drops every link of b, clearing the entries on both ends.
	b->unlink(nullptr);
	EXPECT_TRUE(a->linkCounts.isEmpty());
	EXPECT_TRUE(a->permanentLinks.isEmpty());
	EXPECT_TRUE(c->linkCounts.isEmpty());
	EXPECT_TRUE(b->linkCounts.isEmpty());
	EXPECT_EQ(a->allLinks(), QSet< Channel * >{a});

	a->link(c);
	// Unlinking from either end removes the link for both.
	c->unlink(a);
	EXPECT_TRUE(a->permanentLinks.isEmpty());
	EXPECT_TRUE(c->permanentLinks.isEmpty());
}

TEST_F(ChannelTest, PathsNameEveryLevelBelowTheRoot) {
	// Channel 0 is the root and has an empty path; each level below adds its name and a slash.
	Channel *root = channel(0, "Root");
	Channel *a = channel(73, "A", root);
	Channel *b = channel(74, "B", a);
	EXPECT_EQ(root->getPath(), QString());
	EXPECT_EQ(a->getPath(), QStringLiteral("A/"));
	EXPECT_EQ(b->getPath(), QStringLiteral("A/B/"));
	// A channel not attached yet has no path either.
	Channel *loose = channel(75, "Loose");
	EXPECT_EQ(loose->getPath(), QString());
}

TEST_F(ChannelTest, SortOrder) {
	Channel *top = channel(76, "Top");
	Channel *zeta = channel(77, "Zeta", top);
	Channel *alpha = channel(78, "Alpha", top);
	Channel *elsewhere = channel(79, "Beta");
	zeta->position = 0;
	alpha->position = 1;
	// Same parent, different positions: the position decides, whatever the names.
	EXPECT_TRUE(Channel::lessThan(zeta, alpha));
	EXPECT_FALSE(Channel::lessThan(alpha, zeta));
	// Different parents: the names decide.
	elsewhere->position = 5;
	// Alpha and elsewhere have different parents, so their positions 1 and 5 are ignored and Alpha
	// sorts before Beta by name.
	EXPECT_TRUE(Channel::lessThan(alpha, elsewhere));
	EXPECT_FALSE(Channel::lessThan(elsewhere, alpha));
	// Same position: the names decide.
	alpha->position = 0;
	// With equal positions under the same parent, Alpha sorts before Zeta by name.
	EXPECT_TRUE(Channel::lessThan(alpha, zeta));
}

/// The tree of the filter cases:
///   root ─ x ─ y ─ z
///        └ w ─ v
class ChannelFilterTest : public ModelTest {
protected:
	void SetUp() override {
		root = channel(0, "Root");
		x = channel(80, "X", root);
		y = channel(81, "Y", x);
		z = channel(82, "Z", y);
		w = channel(83, "W", root);
		v = channel(84, "V", w);
	}

	// Builds rules with filtering on, optionally hiding empty channels and naming a local channel.
	static Channel::FilterRules on(bool hidesEmpty = true, const Channel *local = nullptr) {
		Channel::FilterRules rules;
		rules.filterActive = true;
		rules.hidesEmptyChannels = hidesEmpty;
		rules.localChannel = local;
		return rules;
	}

	Channel *root = nullptr, *x = nullptr, *y = nullptr, *z = nullptr, *w = nullptr, *v = nullptr;
};

TEST_F(ChannelFilterTest, NothingIsHiddenWithFilteringOff) {
	x->setFilterMode(ChannelFilterMode::Hide);
	// With filterActive false no mark or empty channel hides anything.
	Channel::FilterRules off;
	off.filterActive = false;
	for (Channel *c : {root, x, y, z, w, v}) {
		EXPECT_FALSE(c->isFiltered(off));
	}
}

TEST_F(ChannelFilterTest, APinnedGrandchildKeepsAHiddenChannel) {
	// The pin on z keeps its hidden grandparent x visible, along with z itself.
	x->setFilterMode(ChannelFilterMode::Hide);
	z->setFilterMode(ChannelFilterMode::Pin);
	EXPECT_FALSE(x->isFiltered(on(false)));
	EXPECT_FALSE(z->isFiltered(on(false)));
}

TEST_F(ChannelFilterTest, HideReachesTheSubtree) {
	x->setFilterMode(ChannelFilterMode::Hide);
	// A user inside the hidden subtree does not override Hide: x, y and z stay hidden while
	// sibling w is not.
	user(1, "u", z);
	EXPECT_TRUE(x->isFiltered(on(false)));
	EXPECT_TRUE(y->isFiltered(on(false)));
	EXPECT_TRUE(z->isFiltered(on(false)));
	EXPECT_FALSE(w->isFiltered(on(false)));
}

TEST_F(ChannelFilterTest, EmptySubtreesAreHiddenOnlyWhenAsked) {
	// Listeners are kept elsewhere (ChannelListenerManager) and do not count as users.
	EXPECT_TRUE(v->isFiltered(on(true)));
	// Without hidesEmptyChannels an empty channel stays visible.
	EXPECT_FALSE(v->isFiltered(on(false)));
	// A user in v keeps v and its parent w, while x's subtree still holds no users and stays
	// hidden.
	user(2, "u", v);
	EXPECT_FALSE(v->isFiltered(on(true)));
	EXPECT_FALSE(w->isFiltered(on(true)));
	EXPECT_TRUE(x->isFiltered(on(true)));
}

TEST_F(ChannelFilterTest, TheLocalChannelAndItsAncestorsAreNeverHidden) {
	x->setFilterMode(ChannelFilterMode::Hide);
	// The local channel z keeps itself and every ancestor up to root visible despite the Hide on
	// x.
	EXPECT_FALSE(z->isFiltered(on(true, z)));
	EXPECT_FALSE(y->isFiltered(on(true, z)));
	EXPECT_FALSE(x->isFiltered(on(true, z)));
	EXPECT_FALSE(root->isFiltered(on(true, z)));
	// Its siblings' subtrees are still judged by the rules.
	EXPECT_TRUE(v->isFiltered(on(true, z)));
}

TEST_F(ChannelFilterTest, OnePassOverTheTreeDecidesEveryChannelAsItsOwnWalkDoes) {
	// Marks and users scattered so that each rule reaches some channel from above or below.
	Channel *u = channel(85, "U", z);
	Channel *t = channel(86, "T", w);
	x->setFilterMode(ChannelFilterMode::Hide);
	u->setFilterMode(ChannelFilterMode::Pin);
	w->setFilterMode(ChannelFilterMode::Hide);
	user(4, "u", v);
	// The channels compared: root, the three pairs added below x and w, and the two extra leaves u
	// and t.
	const Channel *all[] = {root, x, y, z, u, w, v, t};
	for (const Channel *local : {static_cast< const Channel * >(nullptr), static_cast< const Channel * >(v)}) {
		for (const bool hidesEmpty : {true, false}) {
			const Channel::FilterRules rules = on(hidesEmpty, local);
			// One pass starts at root and one at w; both must agree with each channel's own
			// isFiltered for every channel.
			const ChannelFilterPass pass(root, rules);
			const ChannelFilterPass below(w, rules);
			for (const Channel *c : all) {
				SCOPED_TRACE(c->name.toStdString() + (hidesEmpty ? " hiding empty" : "") + (local ? " local V" : ""));
				EXPECT_EQ(pass.isFiltered(c), c->isFiltered(rules));
				// A pass from inside the tree still sees the marks above where it starts.
				EXPECT_EQ(below.isFiltered(c), c->isFiltered(rules));
			}
		}
	}
	// What the rules say: the pin below X keeps X, Y and Z; W's mark hides T, and V unless it is
	// the local channel.
	const ChannelFilterPass pass(root, on(false));
	EXPECT_FALSE(pass.isFiltered(x));
	EXPECT_FALSE(pass.isFiltered(z));
	EXPECT_TRUE(pass.isFiltered(t));
	EXPECT_TRUE(pass.isFiltered(v));
	// With v as the local channel, w is kept despite its Hide mark.
	EXPECT_FALSE(ChannelFilterPass(root, on(false, v)).isFiltered(w));
}

TEST_F(ChannelFilterTest, APassOverAChainDeeperThanTheCallStackDecidesItsEnds) {
	// The chain is far deeper than a per-level recursion could go on the test thread's stack.
	constexpr int kDepth = 200000;
	Channel *top = channel(1000, "c", root);
	Channel *below = top;
	for (int i = 1; i < kDepth; ++i) {
		below = channel(1000 + i, "c", below);
	}
	// With no users anywhere the bottom of the chain is hidden as empty.
	EXPECT_TRUE(ChannelFilterPass(root, on(true)).isFiltered(below)) << "empty";
	// The Hide mark goes on the third level, top's grandchild.
	top->children.front()->children.front()->setFilterMode(ChannelFilterMode::Hide);
	user(5, "u", below);
	const ChannelFilterPass pass(root, on(true));
	// Top stays visible because its subtree now holds a user, even though that user sits below the
	// hidden level.
	EXPECT_FALSE(pass.isFiltered(top));
	EXPECT_TRUE(pass.isFiltered(below)) << "the mark two levels down hides the rest of the chain";
}

TEST_F(ChannelFilterTest, TheRulesOfNowComeFromTheGlobalState) {
	ClientUser *self = user(3, "self", z);
	x->setFilterMode(ChannelFilterMode::Hide);
	// With g_globalState null, the argument-free isFiltered treats filtering as off.
	EXPECT_FALSE(y->isFiltered()); // no global state: filtering off

	TempEnvironment env;
	GlobalState state;
	// The global pointer refers to a local object, so it is set back to null at the end before
	// state goes out of scope.
	g_globalState = &state;
	state.settings.filter_active = true;
	state.settings.filter_hides_empty_channel = true;
	EXPECT_TRUE(y->isFiltered());
	EXPECT_TRUE(v->isFiltered());
	// Setting sessionId makes self's channel z the local channel, which keeps y visible despite
	// the Hide on x.
	state.sessionId = self->session;
	EXPECT_FALSE(y->isFiltered());
	state.settings.filter_hides_empty_channel = false;
	EXPECT_FALSE(v->isFiltered());
	state.settings.filter_active = false;
	EXPECT_FALSE(v->isFiltered());
	g_globalState = nullptr;
}

TEST_F(ChannelFilterTest, FilterModesAreAnnounced) {
	std::vector< std::pair< int, ChannelFilterMode > > announced;
	// Every setFilterMode call is announced with the channel id and the new mode, including the
	// change back to Normal.
	const QMetaObject::Connection connection =
	    QObject::connect(&ModelNotifier::instance(), &ModelNotifier::channelFilterModeChanged,
	                     [&announced](int id, ChannelFilterMode mode) { announced.emplace_back(id, mode); });
	y->setFilterMode(ChannelFilterMode::Pin);
	y->setFilterMode(ChannelFilterMode::Normal);
	QObject::disconnect(connection);
	EXPECT_EQ(y->filterMode, ChannelFilterMode::Normal);
	const std::vector< std::pair< int, ChannelFilterMode > > expected = {{81, ChannelFilterMode::Pin},
	                                                                     {81, ChannelFilterMode::Normal}};
	EXPECT_EQ(announced, expected);
}

TEST_F(ChannelTest, DestroyingTakesTheSubtreeItsUsersAndItsLinksAlong) {
	Channel *root = channel(0, "Root");
	Channel *a = channel(90, "A", root);
	Channel *b = channel(91, "B", a);
	Channel *c = channel(92, "C", b);
	Channel *outside = channel(93, "Outside", root);
	ClientUser *inA = user(10, "inA", a);
	ClientUser *inC = user(11, "inC", c);
	ClientUser *staying = user(12, "staying", outside);
	outside->link(b);
	outside->link(a);
	new ChanACL(b);

	// Each counter reads 0 while its object lives and 1 once it has been destroyed.
	const std::shared_ptr< int > aGone = watchDestruction(a);
	const std::shared_ptr< int > cGone = watchDestruction(c);
	const std::shared_ptr< int > userGone = watchDestruction(inC);
	std::vector< unsigned int > removed;
	const QMetaObject::Connection connection =
	    QObject::connect(&ModelNotifier::instance(), &ModelNotifier::userRemoved,
	                     [&removed](ClientUser *who) { removed.push_back(who->session); });

	// Destroying a takes b and c, their users inA and inC, and the links outside had to a and b.
	Channel::destroy(a);
	QObject::disconnect(connection);

	EXPECT_EQ(root->children, QList< Channel * >{outside});
	for (int id : {90, 91, 92}) {
		EXPECT_EQ(Channel::get(id), nullptr) << id;
	}
	EXPECT_EQ(*aGone, 1);
	EXPECT_EQ(*cGone, 1);
	EXPECT_EQ(*userGone, 1);
	EXPECT_EQ(ClientUser::get(10), nullptr);
	EXPECT_EQ(ClientUser::get(11), nullptr);
	// The order of the userRemoved signals is not checked, so the sessions are sorted before
	// comparing.
	std::sort(removed.begin(), removed.end());
	EXPECT_EQ(removed, (std::vector< unsigned int >{10, 11}));
	EXPECT_EQ(ClientUser::get(12), staying);
	EXPECT_TRUE(outside->linkCounts.isEmpty());
	EXPECT_TRUE(outside->permanentLinks.isEmpty());
	// inA is checked only through its session 10.
	Q_UNUSED(inA);
}

TEST_F(ChannelTest, AUserRemovedButNotDestroyedLosesADestroyedChannel) {
	Channel *top = channel(95, "Top");
	ClientUser *u = user(14, "u", top);
	// Removing the user from the registry leaves its channel reference set.
	ClientUser::remove(14);
	ASSERT_EQ(u->channel, top);
	Channel::destroy(top);
	// Destroying the channel clears the user's reference, both as a pointer and as a shared
	// pointer.
	EXPECT_EQ(u->channel, nullptr);
	EXPECT_EQ(u->channel.shared(), nullptr);
	ClientUser::destroy(u);
}

TEST_F(ChannelTest, AHeldReferenceKeepsADestroyedChannelAlive) {
	Channel *top = channel(94, "Top");
	ClientUser *u = user(13, "u", top);
	const std::shared_ptr< int > gone = watchDestruction(top);
	// A shared pointer taken from the user's channel keeps the object alive after destroy has
	// unregistered it; it is deleted only once the pointer is reset.
	ChannelPtr held = u->channel.shared();
	ASSERT_EQ(held.get(), top);
	Channel::destroy(top);
	EXPECT_EQ(Channel::get(94), nullptr);
	EXPECT_EQ(*gone, 0);
	EXPECT_EQ(held->id, 94);
	held.reset();
	EXPECT_EQ(*gone, 1);
}

// A hostile server: a chain of 40,000 nested channels. It is built, walked and torn down on a
// thread with a small stack, where anything that recursed once per level would overflow.
TEST_F(ChannelTest, AChainOf40000NestedChannelsNeedsNoDeepStack) {
	constexpr int kDepth = 40000;
	constexpr int kFirstId = 100000;
	bool ok = false;
	int destroyed = 0;
	// The lambda captures by reference; ok and destroyed are read only after wait returns, once
	// the thread has finished.
	QThread *worker = QThread::create([&] {
		Channel *top = Channel::add(kFirstId, QStringLiteral("c"));
		Channel *bottom = top;
		for (int i = 1; i < kDepth; ++i) {
			Channel *next = Channel::add(kFirstId + i, QStringLiteral("c"));
			bottom->addChannel(next);
			// Every channel but top gets a counter, so kDepth - 1 destructions are expected.
			QObject::connect(next, &QObject::destroyed, [&destroyed] { ++destroyed; });
			bottom = next;
		}
		// Root has id 0, so paths name every level below it.
		Channel *root = Channel::add(0, QStringLiteral("Root"));
		root->addChannel(top);
		bottom->link(top);

		// Each of the 40,000 levels adds "c/", two characters, so the path is 80,000 long.
		const bool pathOk = bottom->getPath().size() == kDepth * 2;
		Channel::FilterRules rules;
		rules.filterActive = true;
		const bool filterOk = top->isFiltered(rules) && bottom->isFiltered(rules);
		// Linking bottom to top makes top's link set hold exactly those two channels.
		const bool linksOk = top->allLinks().size() == 2;

		Channel::destroy(root);
		ok = pathOk && filterOk && linksOk && !Channel::get(kFirstId) && !Channel::get(kFirstId + kDepth - 1);
	});
	// A 256 KiB stack makes any per-level recursion over 40,000 levels overflow.
	worker->setStackSize(256 * 1024);
	worker->start();
	// Waits at most 120 seconds for the thread.
	ASSERT_TRUE(worker->wait(120000));
	delete worker;
	EXPECT_TRUE(ok);
	EXPECT_EQ(destroyed, kDepth - 1);
}

// A hostile server: a flood of 10,000 sibling channels, with a user in each tenth.
TEST_F(ChannelTest, AFloodOf10000ChannelsIsKeptAndTornDown) {
	constexpr int kCount = 10000;
	Channel *root = channel(0, "Root");
	for (int i = 0; i < kCount; ++i) {
		Channel *made = channel(200000 + i, "flood", root);
		// Positions fall as i grows, so the last channel created has position 1 and sorts first.
		made->position = kCount - i;
		if (i % 10 == 0) {
			// A user goes into every tenth channel, 1,000 users, all expected gone after the
			// teardown.
			user(static_cast< unsigned int >(5000 + i), "u", made);
		}
	}
	ASSERT_EQ(root->children.size(), kCount);
	EXPECT_EQ(Channel::get(200000 + kCount - 1)->parent, root);

	QList< Channel * > sorted = root->children;
	std::sort(sorted.begin(), sorted.end(), Channel::lessThan);
	EXPECT_EQ(sorted.first()->id, 200000 + kCount - 1);

	// A copy is iterated because destroy removes each child from root->children.
	const QList< Channel * > children = root->children;
	for (Channel *child : children) {
		Channel::destroy(child);
	}
	EXPECT_TRUE(root->children.isEmpty());
	EXPECT_TRUE(ClientUser::all().isEmpty());
	EXPECT_EQ(Channel::get(200000), nullptr);
}

class ChannelPathTest : public ModelTest {
protected:
	void SetUp() override {
		root = channel(0, "Root");
		lobby = channel(1, "Lobby", root);
		// A second child named like Lobby but for case; the lookups expect Lobby, which comes
		// first in child order.
		channel(2, "lobby", root); // the same name without case: the first in child order wins
		corner = channel(3, "Quiet corner", lobby);
		// A name containing a slash, reached by joining path parts.
		slashed = channel(4, "a/b", root);
		deep = channel(5, "x", slashed);
	}

public:
	Channel *root = nullptr, *lobby = nullptr, *corner = nullptr, *slashed = nullptr, *deep = nullptr;
};

TEST_F(ChannelPathTest, LevelsMatchWithoutCaseAndNamesWithSlashesSpanParts) {
	struct Case {
		const char *path;
		// A pointer to a fixture member, read through this at the check because the table names
		// fields filled in by SetUp.
		Channel *ChannelPathTest::*expected;
		bool found;
	};
	// When a later level does not match, the last channel reached is returned and found stays
	// true; an empty path or a miss at the first level gives root with found false. Empty parts
	// such as "//" are skipped, and "/A/B/X" joins A and B to match "a/b" without case.
	const Case cases[] = {
	    {"/LOBBY/quiet corner", &ChannelPathTest::corner, true},
	    {"/Lobby/Missing/Quiet corner", &ChannelPathTest::lobby, true},
	    {"//lobby//", &ChannelPathTest::lobby, true},
	    {"/A/B/X", &ChannelPathTest::deep, true},
	    {"", &ChannelPathTest::root, false},
	    {"/Nowhere", &ChannelPathTest::root, false},
	    // Once the joined name is longer than every name at its level, nothing later matches there.
	    {"/longer-than-any-name-here/lobby", &ChannelPathTest::root, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		const ChannelPathMatch match = findChannelByPath(root, QString::fromUtf8(c.path));
		EXPECT_EQ(match.channel, this->*c.expected);
		EXPECT_EQ(match.found, c.found);
	}
	// A null root gives a null channel.
	EXPECT_EQ(findChannelByPath(nullptr, QStringLiteral("/Lobby")).channel, nullptr);
}

TEST_F(ChannelPathTest, ALongLinkIsJoinedPartByPartToTheNameItSpells) {
	// A name of 20,000 parts and a link that spells it: found after joining every part.
	QStringList parts;
	for (int i = 0; i < 20000; ++i) {
		parts << QString::number(i % 10);
	}
	// The channel name is 20,000 digits joined by slashes; the link spells it and ends in an
	// unmatched Tail part, which still leaves the match found.
	Channel *spelled = channel(6, parts.join(QLatin1Char('/')).toUtf8().constData(), root);
	const ChannelPathMatch match =
	    findChannelByPath(root, QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral("/Tail"));
	EXPECT_TRUE(match.found);
	EXPECT_EQ(match.channel, spelled);
}

} // namespace
