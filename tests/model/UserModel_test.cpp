/*
 * Tests UserModel, the tree model of channels, users and listener entries. Each fixture builds a
 * root channel, then a model over a GlobalState, a QAbstractItemModelTester in fatal mode, and a
 * FakeView that records expand and collapse requests. Tests drive the model through its add, move,
 * rename and remove calls. They check the rows, the per-channel user counts, the order of
 * notifications (captured by ChangeLog as short text lines), persistent indexes, selection and
 * expansion. A subclass fixture attaches a Database for the comment tests.
 */
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include "TempEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

/// Plays the tree view: a selection model, and the rows the model asked to expand or collapse.
class FakeView : public UserTreeViewState {
public:
	// Both connections use the selection model as context, so they end when the view is destroyed.
	// The set holds persistent indexes, so an expanded row stays recorded after the model moves
	// it, which the moved-channel test relies on.
	explicit FakeView(UserModel &model) : selection(&model) {
		QObject::connect(&model, &UserModel::expandRequested, &selection,
		                 [this](const QModelIndex &i) { expanded.insert(i); });
		QObject::connect(&model, &UserModel::collapseRequested, &selection,
		                 [this](const QModelIndex &i) { expanded.remove(i); });
	}
	// The override is const but the selection model's setters are not, hence the cast; tests also
	// reach the member directly.
	QItemSelectionModel *selectionModel() const override { return const_cast< QItemSelectionModel * >(&selection); }
	bool isExpanded(const QModelIndex &index) const override { return expanded.contains(index); }

	QItemSelectionModel selection;
	QSet< QPersistentModelIndex > expanded;
};

/// Writes the structural notifications of a model as short lines, in order.
class ChangeLog {
public:
	// Each handler turns one signal into one line naming the parent through name(), so a test can
	// compare the whole sequence of notifications as a string list.
	explicit ChangeLog(UserModel &model) : m_model(model) {
		QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
		                 [this](const QModelIndex &p, int a, int b) {
			                 lines << QStringLiteral("insert %1 %2-%3").arg(name(p)).arg(a).arg(b);
		                 });
		QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
		                 [this](const QModelIndex &p, int a, int b) {
			                 lines << QStringLiteral("remove %1 %2-%3").arg(name(p)).arg(a).arg(b);
		                 });
		// Only the top-left index is logged, so a range change shows as a single line.
		QObject::connect(
		    &model, &QAbstractItemModel::dataChanged, &m_context,
		    [this](const QModelIndex &a, const QModelIndex &) { lines << QStringLiteral("changed %1").arg(name(a)); });
		// Both removal signals carry an id, so one loop connects them with a prefix picked per
		// signal.
		for (auto signal : {&UserModel::userRemoved, &UserModel::channelRemoved}) {
			const QString what = signal == &UserModel::userRemoved ? QStringLiteral("userRemoved %1")
			                                                       : QStringLiteral("channelRemoved %1");
			QObject::connect(&model, signal, &m_context, [this, what](uint id) { lines << what.arg(id); });
		}
	}
	QString name(const QModelIndex &index) const {
		if (!index.isValid()) {
			return QStringLiteral("-");
		}
		// getChannel is asked only when the row is not a user's. User rows and listener entries
		// are therefore named by their display text, and channel rows by the channel's name. An
		// invalid parent prints as a dash.
		if (Channel *c = m_model.getUser(index) ? nullptr : m_model.getChannel(index)) {
			return c->name;
		}
		return m_model.data(index).toString();
	}
	// Returns the lines gathered so far and empties the log, so each check sees only what happened
	// since the previous take.
	QStringList take() {
		QStringList taken = lines;
		lines.clear();
		return taken;
	}
	QStringList lines;

private:
	UserModel &m_model;
	/// Ends the connections with the log.
	QObject m_context;
};

class UserModelTest : public ::testing::Test {
protected:
	// Every test starts with channel 0, named Root, which each model here uses as the root of its
	// tree.
	void SetUp() override { Channel::add(0, QStringLiteral("Root")); }
	// The tester and the view watch the model, so they go first. The model goes before the root
	// channel it shows, and ModelLifetime::deleteReleased runs last, once both are gone.
	void TearDown() override {
		tester.reset();
		view.reset();
		model.reset();
		Channel::destroy(Channel::get(0));
		ModelLifetime::deleteReleased();
	}

	// Replaces any earlier model; the ordering setting is written before construction. The fatal
	// tester makes any broken model contract end the test at once.
	UserModel &make(bool usersBeforeChannels = true) {
		state.settings.display_users_before_channels = usersBeforeChannels;
		model = std::make_unique< UserModel >(state);
		tester = std::make_unique< QAbstractItemModelTester >(model.get(),
		                                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
		view = std::make_unique< FakeView >(*model);
		model->setViewState(view.get());
		return *model;
	}
	Channel *root() const { return Channel::get(0); }

	/// The display texts of the channel's rows, in order.
	QStringList rows(const Channel *channel) const {
		QStringList texts;
		const QModelIndex parent = model->index(channel);
		for (int row = 0; row < model->rowCount(parent); ++row) {
			texts << model->data(model->index(row, 0, parent)).toString();
		}
		return texts;
	}
	// userCount includes listener entries. In the first test, Home holds three seated users plus
	// Carl's listener entry, giving 4.
	int countOf(const Channel *channel) const {
		return static_cast< ModelItem * >(model->index(channel).internalPointer())->userCount;
	}

	/// Before the state, so that its folders and the database live in a throw-away home.
	TempEnvironment env;
	GlobalState state;
	std::unique_ptr< UserModel > model;
	std::unique_ptr< QAbstractItemModelTester > tester;
	std::unique_ptr< FakeView > view;
};

TEST_F(UserModelTest, SiblingsStandInTheirGroupsInEitherOrder) {
	// Runs once per ordering setting; SCOPED_TRACE labels failures with the current flag.
	for (const bool usersFirst : {true, false}) {
		SCOPED_TRACE(usersFirst);
		UserModel &m = make(usersFirst);
		Channel *home = m.addChannel(1, root(), QStringLiteral("Home"));
		// Same position: by name; another position wins over the name.
		m.addChannel(2, home, QStringLiteral("B"));
		m.addChannel(3, home, QStringLiteral("A"));
		// By name alone, '0 last' would sort first; position 5 puts it after A and B, which were
		// given no position.
		m.repositionChannel(m.addChannel(4, home, QStringLiteral("0 last")), 5);
		for (const auto &[session, name] : {std::pair{1u, "bob"}, {2u, "Alice"}, {3u, "alice"}}) {
			m.moveUser(m.addUser(session, QString::fromUtf8(name)), home);
		}
		// Carl stays seated in the root and only listens to Home, so Home shows his listener entry
		// while the root holds his user row.
		m.addChannelListener(m.addUser(4, QStringLiteral("Carl")), home);

		const QStringList channels{"A", "B", "0 last"};
		const QStringList users{"Carl", "Alice", "alice", "bob"};
		// Users and channels form two blocks whose order flips with the setting. In both, Carl's
		// listener entry comes before the seated users, and 'Alice' comes before 'alice', then
		// 'bob'.
		EXPECT_EQ(rows(home), usersFirst ? users + channels : channels + users);
		EXPECT_EQ(countOf(home), 4);
		// Counts add up through the tree: Home's 4 plus the root's own user row give 5.
		EXPECT_EQ(countOf(root()), 5) << "Carl himself stands in the root";
		// getSubChannel counts only channel rows: index 2 is the third channel, and index 3 is
		// past the three there are.
		EXPECT_EQ(m.getSubChannel(home, 2)->name, QStringLiteral("0 last"));
		EXPECT_EQ(m.getSubChannel(home, 3), nullptr);

		// Framework edges: column 1 exists but has no children, column 2 does not exist.
		const QModelIndex homeIndex = m.index(home);
		EXPECT_TRUE(m.index(0, 1, homeIndex).isValid());
		EXPECT_FALSE(m.index(0, 2, homeIndex).isValid());
		EXPECT_EQ(m.rowCount(m.index(home, 1)), 0);

		// Destroying the model destroys the users and non-root channels it created, and empties
		// the root's child list. The root itself stays for TearDown.
		tester.reset();
		view.reset();
		model.reset();
		EXPECT_TRUE(ClientUser::all().isEmpty());
		EXPECT_EQ(Channel::get(1), nullptr);
		EXPECT_TRUE(root()->children.isEmpty());
	}
}

TEST_F(UserModelTest, MovesAnnounceInsertBeforeRemoveAtTheShiftedRows) {
	UserModel &m = make();
	for (const auto &[session, name] : {std::pair{1u, "b"}, {2u, "d"}, {3u, "f"}}) {
		m.addUser(session, QString::fromUtf8(name));
	}
	// The log starts after setup, so only the renames are recorded.
	ChangeLog log(m);
	struct Case {
		std::uint32_t session;
		const char *newName;
		QStringList expected;
	} cases[] = {
	    // Same place: a refresh only.
	    {2, "e", {"changed e"}},
	    // To a later row: the copy goes one row further, the old row stays.
	    {1, "g", {"insert Root 3-3", "remove Root 0-0"}},
	    // To an earlier row: the old row has moved one down.
	    {3, "a", {"insert Root 0-0", "remove Root 2-2"}},
	};
	for (const Case &c : cases) {
		// A rename that changes the sort position shows as an insert of a copy followed by removal
		// of the old row. The insert's row number counts the old row still present: with rows b d
		// f, renaming b to g inserts at 3, behind f, then removes row 0.
		m.renameUser(ClientUser::get(c.session), QString::fromUtf8(c.newName));
		EXPECT_EQ(log.take(), c.expected) << c.newName;
	}
	EXPECT_EQ(rows(root()), (QStringList{"a", "e", "g"}));
}

// Moving A, with its sub-channel, a seated user and a listener entry, under B must rebuild its
// rows without losing the view's selection, expansion or outside persistent indexes.
TEST_F(UserModelTest, AMovedChannelKeepsSelectionExpansionAndPersistentIndexes) {
	UserModel &m = make();
	Channel *a = m.addChannel(1, root(), QStringLiteral("A"));
	Channel *b = m.addChannel(2, root(), QStringLiteral("B"));
	Channel *inner = m.addChannel(3, a, QStringLiteral("Inner"));
	ClientUser *user = m.addUser(1, QStringLiteral("u"));
	m.moveUser(user, inner);
	m.addChannelListener(user, a);

	// A is made current, selected and expanded before the move, so the test can check that all
	// three follow it.
	const QModelIndex aIndex = m.index(a);
	view->selection.setCurrentIndex(aIndex, QItemSelectionModel::ClearAndSelect);
	view->expanded.insert(aIndex);
	const QPersistentModelIndex userIndex = m.index(user);
	const QPersistentModelIndex innerIndex = m.index(inner);
	// The item pointer is kept to show that the move builds new items: afterwards the persistent
	// index points at a different item, yet still at the same user.
	const ModelItem *oldUserItem = static_cast< ModelItem * >(userIndex.internalPointer());

	ChangeLog log(m);
	m.moveChannel(a, b);
	// A's copy under B, then its two rows (listener, Inner), then Inner's user, then A's old row.
	EXPECT_EQ(log.take(), (QStringList{"insert B 0-0", "insert A 0-1", "insert Inner 0-0", "remove Root 0-0"}));

	const QModelIndex moved = m.index(a);
	EXPECT_EQ(m.getChannel(moved.parent()), b);
	EXPECT_EQ(a->parent, b);
	EXPECT_EQ(view->selection.currentIndex(), moved);
	EXPECT_TRUE(view->selection.isSelected(moved));
	EXPECT_TRUE(view->isExpanded(moved));
	ASSERT_TRUE(userIndex.isValid());
	EXPECT_EQ(QModelIndex(userIndex), m.index(user));
	EXPECT_NE(userIndex.internalPointer(), oldUserItem);
	EXPECT_EQ(QModelIndex(innerIndex), m.index(inner));
	EXPECT_EQ(m.channelListenerIndex(user, a).parent(), moved);
	// The counts went with the subtree.
	EXPECT_EQ(countOf(b), 2);
	EXPECT_EQ(countOf(root()), 2);
}

TEST_F(UserModelTest, RemovingAChannelRemovesItsRowsInDisplayOrderAndItselfLast) {
	UserModel &m = make();
	Channel *doomed = m.addChannel(1, root(), QStringLiteral("Doomed"));
	m.addChannel(2, doomed, QStringLiteral("S1"));
	m.addChannel(3, doomed, QStringLiteral("S2"));
	ClientUser *inside = m.addUser(1, QStringLiteral("inside"));
	m.moveUser(inside, doomed);
	ClientUser *listener = m.addUser(2, QStringLiteral("listener"));
	m.addChannelListener(listener, doomed);

	EXPECT_FALSE(m.removeChannel(doomed, true)) << "occupied channels are kept";
	ChangeLog log(m);
	// With the check off, Doomed's rows are removed top to bottom, each from row 0. With users
	// first, that is the listener entry, then the seated user followed by userRemoved, then S1 and
	// S2, each followed by channelRemoved. Doomed itself goes last, from row 1 of Root, behind the
	// listening user's row.
	EXPECT_TRUE(m.removeChannel(doomed, false));
	EXPECT_EQ(log.take(), (QStringList{"remove Doomed 0-0", "remove Doomed 0-0", "userRemoved 1", "remove Doomed 0-0",
	                                   "channelRemoved 2", "remove Doomed 0-0", "channelRemoved 3", "remove Root 1-1",
	                                   "channelRemoved 1"}));
	EXPECT_EQ(countOf(root()), 1) << "only the listening user in the root is left";
	EXPECT_EQ(ClientUser::get(1), nullptr);
	EXPECT_EQ(Channel::get(1), nullptr);

	// The root is emptied but stays.
	EXPECT_TRUE(m.removeChannel(root(), false));
	EXPECT_EQ(rows(root()), QStringList());
	// removeChannel on the root clears its rows, including the listening user, but keeps the root
	// channel and its index.
	EXPECT_TRUE(m.index(root()).isValid());
}

TEST_F(UserModelTest, RemovingAChannelTakesAListenerEntryOnceWhenItsUserGoesFirst) {
	// Channels first: the user of Outer's listener entry sits in Inner, which comes before the entry,
	// so removing him takes the entry away while Outer's rows are still being walked.
	UserModel &m = make(false);
	Channel *outer = m.addChannel(1, root(), QStringLiteral("Outer"));
	Channel *inner = m.addChannel(2, outer, QStringLiteral("Inner"));
	ClientUser *listener = m.addUser(1, QStringLiteral("listener"));
	m.moveUser(listener, inner);
	m.addChannelListener(listener, outer);
	m.moveUser(m.addUser(2, QStringLiteral("sitter")), outer);

	ChangeLog log(m);
	// Outer's rows are Inner, the listener entry, then sitter. Removing Inner's user first takes
	// his listener entry from Outer (row 1), then his row in Inner, so the walk must not meet that
	// entry again. Inner and sitter then each leave from row 0.
	EXPECT_TRUE(m.removeChannel(outer, false));
	EXPECT_EQ(log.take(), (QStringList{"remove Outer 1-1", "remove Inner 0-0", "userRemoved 1", "remove Outer 0-0",
	                                   "channelRemoved 2", "remove Outer 0-0", "userRemoved 2", "remove Root 0-0",
	                                   "channelRemoved 1"}));
	EXPECT_EQ(countOf(root()), 0);
	EXPECT_TRUE(ClientUser::all().isEmpty());
}

TEST_F(UserModelTest, ChannelsWithUsersExpandsWhereUsersGoAndCollapsesWhatTheyLeftEmpty) {
	state.settings.channel_expansion_mode = Settings::ChannelExpansionMode::ChannelsWithUsers;
	UserModel &m = make();
	Channel *outer = m.addChannel(1, root(), QStringLiteral("Outer"));
	Channel *a = m.addChannel(2, outer, QStringLiteral("A"));
	ClientUser *stays = m.addUser(2, QStringLiteral("stays"));
	m.addChannelListener(stays, root());
	ClientUser *user = m.addUser(1, QStringLiteral("u"));
	m.moveUser(user, a);
	// Seating u in A expands A and each of its ancestors up to the root.
	EXPECT_TRUE(view->isExpanded(m.index(root())));
	EXPECT_TRUE(view->isExpanded(m.index(outer)));
	EXPECT_TRUE(view->isExpanded(m.index(a)));

	// Removing u collapses A and Outer, since neither holds a user or listener entry any more.
	m.removeUser(user);
	EXPECT_FALSE(view->isExpanded(m.index(a)));
	EXPECT_FALSE(view->isExpanded(m.index(outer)));
	EXPECT_TRUE(view->isExpanded(m.index(root()))) << "the listener entry still holds the root open";
}

TEST_F(UserModelTest, RemovingTheLocalUserClearsTheSessionBeforeTheRowGoes) {
	UserModel &m = make();
	ClientUser *self = m.addUser(9, QStringLiteral("me"));
	Channel *channels[3];
	for (int i = 0; i < 3; ++i) {
		channels[i] = m.addChannel(i + 1, root(), QStringLiteral("c%1").arg(i));
		m.addChannelListener(self, channels[i]);
	}
	state.sessionId = 9;
	unsigned int sessionAtRemoval = 1;
	QObject context;
	// Only the local user's own row has the root as parent, so the hook records the session id
	// seen just before that row goes. The starting value 1 makes a hook that never ran fail the
	// check.
	QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &context, [&](const QModelIndex &parent, int, int) {
		if (parent == m.index(root())) {
			sessionAtRemoval = state.sessionId;
		}
	});
	QSignalSpy removed(&m, &UserModel::userRemoved);
	m.removeUser(self);
	// A value of 0 means removeUser cleared state.sessionId before announcing the row's removal.
	EXPECT_EQ(sessionAtRemoval, 0u);
	ASSERT_EQ(removed.count(), 1);
	EXPECT_EQ(removed.first().first().toUInt(), 9u);
	// The three listener entries went with the user, so every channel's count is back to 0.
	for (Channel *channel : channels) {
		EXPECT_EQ(countOf(channel), 0);
	}
	EXPECT_EQ(countOf(root()), 0);
}

TEST_F(UserModelTest, DisplayStringsFollowTheSettings) {
	UserModel &m = make();
	ClientUser *bob = m.addUser(1, QStringLiteral("bob"));
	bob->friendName = QStringLiteral("Bobby");
	// Each case sets the nickname, the nicknames-only flag, the volume factor and the volume flag,
	// then checks the whole string. A nickname shows in brackets, is left out for BOB (which
	// differs from bob only in case), and replaces the name under nicknames-only. A factor of 2.0
	// shows as |+6| and 0.5 as |-6|; a factor of 0 or the flag off shows no volume.
	struct Case {
		const char *nickname;
		bool nicknamesOnly;
		float factor;
		bool showVolume;
		const char *expected;
	} cases[] = {
	    {"Robert", false, 2.0f, true, "bob (Bobby) [Robert]   |+6|"},
	    {"BOB", false, 2.0f, true, "bob (Bobby)   |+6|"},
	    {"Robert", true, 2.0f, true, "Robert (Bobby)   |+6|"},
	    {"", false, 0.5f, true, "bob (Bobby)   |-6|"},
	    {"", false, 0.5f, false, "bob (Bobby)"},
	    {"", false, 0.0f, true, "bob (Bobby)"},
	};
	for (const Case &c : cases) {
		bob->localNickname = QString::fromUtf8(c.nickname);
		bob->localVolume = c.factor;
		state.settings.display_nicknames_only = c.nicknamesOnly;
		state.settings.display_volume_adjustments = c.showVolume;
		EXPECT_EQ(m.createDisplayString(bob, false, root()), QString::fromUtf8(c.expected)) << c.expected;
	}
	// Another user's listener row never shows a volume.
	bob->localNickname.clear();
	bob->localVolume = 2.0f;
	EXPECT_EQ(m.createDisplayString(bob, true, root()), QStringLiteral("bob (Bobby)"));
}

TEST_F(UserModelTest, ItemHashesTellListenersChannelsAndNamesApart) {
	UserModel &m = make();
	ClientUser *user = m.addUser(1, QStringLiteral("u"));
	Channel *channel = m.addChannel(1, root(), QStringLiteral("c"));
	m.addChannelListener(user, channel);
	const auto item = [&](const QModelIndex &index) { return static_cast< ModelItem * >(index.internalPointer()); };
	const QString userHash = item(m.index(user))->hash(nullptr);
	// A listener entry's hash is its user's hash with 'l' appended, so the two rows never share
	// one.
	EXPECT_EQ(item(m.channelListenerIndex(user, channel))->hash(nullptr), userHash + "l");
	// setHash replaces the user row's hash and registers the user in usersByHash under it.
	m.setHash(user, QStringLiteral("abc"));
	EXPECT_EQ(item(m.index(user))->hash(nullptr), QStringLiteral("abc"));
	EXPECT_EQ(m.usersByHash.value(QStringLiteral("abc")), user);
	const QString before = item(m.index(channel))->hash(nullptr);
	// Renaming a channel changes its hash.
	m.renameChannel(channel, QStringLiteral("d"));
	EXPECT_NE(item(m.index(channel))->hash(nullptr), before);
}

/// Comments with a database behind the model.
class UserModelCommentTest : public UserModelTest {
protected:
	void SetUp() override {
		UserModelTest::SetUp();
		g_globalState = &state;
		database = std::make_unique< Database >(QStringLiteral("comments"));
		state.database = database.get();
	}
	// The base teardown runs first, so the model is destroyed while the database is still
	// attached; only then are the pointers cleared and the database closed.
	void TearDown() override {
		UserModelTest::TearDown();
		state.database = nullptr;
		database.reset();
		g_globalState = nullptr;
	}
	std::unique_ptr< Database > database;
};

TEST_F(UserModelCommentTest, SeenStateComesFromAndGoesToTheDatabase) {
	UserModel &m = make();
	ClientUser *user = m.addUser(1, QStringLiteral("u"));
	const QModelIndex row = m.index(user);
	ChangeLog log(m);
	const auto seen = [&] { return static_cast< ModelItem * >(m.index(user).internalPointer())->commentSeen; };

	// A new comment is stored in the database under the user's comment hash, refreshes the row
	// once and stays unseen.
	m.setComment(user, QStringLiteral("hello"));
	EXPECT_FALSE(seen());
	EXPECT_EQ(log.take(), QStringList{"changed u"});
	EXPECT_EQ(database->blob(user->commentHash), QByteArray("hello"));

	// The same text again changes nothing.
	m.setComment(user, QStringLiteral("hello"));
	EXPECT_TRUE(log.take().isEmpty());

	// seenComment records the pair of the row's hash and the comment hash in the database.
	m.seenComment(row);
	EXPECT_TRUE(seen());
	EXPECT_TRUE(
	    database->seenComment(static_cast< ModelItem * >(row.internalPointer())->hash(nullptr), user->commentHash));
	// Drops that step's refresh so later checks start from an empty log.
	log.take();

	// Another hash drops the text; coming back to the seen one finds it seen.
	const QByteArray seenHash = user->commentHash;
	m.setCommentHash(user, QByteArray("other"));
	EXPECT_TRUE(user->comment.isEmpty());
	EXPECT_FALSE(seen());
	m.setCommentHash(user, seenHash);
	EXPECT_TRUE(seen());

	// Clearing the comment marks it seen and refreshes the row that showed one.
	log.take();
	m.setComment(user, QString());
	EXPECT_TRUE(user->commentHash.isEmpty());
	EXPECT_TRUE(seen());
	EXPECT_EQ(log.take(), QStringList{"changed u"});
}

TEST_F(UserModelCommentTest, AnAskedForCommentGoesToTheTooltipOnceAndStaysUnseen) {
	UserModel &m = make();
	ClientUser *user = m.addUser(5, QStringLiteral("u"));
	QSignalSpy tooltips(&m, &UserModel::toolTipRequested);
	// Marks session 5 as waiting for its comment after a click. The next setComment for that user
	// then asks for a tooltip at the user's row with the flag true, and clears the pending
	// session.
	m.pendingCommentSession = 5;
	m.commentRequestedByClick = true;
	m.setComment(user, QStringLiteral("text"));
	ASSERT_EQ(tooltips.count(), 1);
	EXPECT_EQ(tooltips.first().at(0).toModelIndex(), m.index(user));
	EXPECT_TRUE(tooltips.first().at(1).toBool());
	EXPECT_EQ(m.pendingCommentSession, 0u);
	EXPECT_FALSE(static_cast< ModelItem * >(m.index(user).internalPointer())->commentSeen);

	QSignalSpy views(&m, &UserModel::commentViewRequested);
	// With the pending session set to another value, no tooltip is asked for. commentViewRequested
	// for session 5 arrives only once the event loop runs, which views.wait does.
	m.pendingCommentSession = ~5u;
	m.setComment(user, QStringLiteral("newer"));
	EXPECT_EQ(views.count(), 0) << "only after the current message";
	ASSERT_TRUE(views.wait(1000));
	EXPECT_EQ(views.first().first().toUInt(), 5u);
	EXPECT_EQ(tooltips.count(), 1);
}

TEST_F(UserModelTest, LinksRefreshTheChannelsThatChangedLook) {
	UserModel &m = make();
	Channel *a = m.addChannel(1, root(), QStringLiteral("A"));
	Channel *b = m.addChannel(2, root(), QStringLiteral("B"));
	m.moveUser(m.addUser(3, QStringLiteral("me")), a);
	// Makes the user seated in A the local one, so recheckLinks counts A as linked.
	state.sessionId = 3;
	m.recheckLinks();
	EXPECT_EQ(m.linkedChannels, QSet< Channel * >{a});

	ChangeLog log(m);
	QSignalSpy lcd(&m, &UserModel::userViewChanged);
	// Linking A with B refreshes both rows; their order is not fixed, so the lines are sorted
	// before comparing.
	m.linkChannels(a, {b});
	QStringList changed = log.take();
	changed.sort();
	EXPECT_EQ(changed, (QStringList{"changed A", "changed B"}));
	// Unlinking with a null entry also refreshes A and B and leaves only A linked. Each link
	// change emits userViewChanged once.
	m.unlinkChannels(a, {nullptr});
	changed = log.take();
	changed.sort();
	EXPECT_EQ(changed, (QStringList{"changed A", "changed B"}));
	EXPECT_EQ(lcd.count(), 2);
	EXPECT_EQ(m.linkedChannels, QSet< Channel * >{a});
}

TEST_F(UserModelTest, ARefreshOfEveryRowAnnouncesValidIndexes) {
	// The model tester (fatal) refuses a change announced with invalid indexes.
	UserModel &m = make();
	m.addChannel(1, root(), QStringLiteral("A"));
	ChangeLog log(m);
	QSignalSpy lcd(&m, &UserModel::userViewChanged);
	// forceVisualUpdate announces one change at the root row, a valid index the fatal tester
	// accepts, and emits userViewChanged once.
	m.forceVisualUpdate();
	EXPECT_EQ(log.take(), QStringList{QStringLiteral("changed %1").arg(root()->name)});
	EXPECT_EQ(lcd.count(), 1);
}

} // namespace

namespace {

TEST_F(UserModelTest, AChannelChainDeeperThanTheCallStackIsBuiltMovedAndRemoved) {
	// Without the tester, which walks the whole tree on every change.
	state.settings.channel_expansion_mode = Settings::ChannelExpansionMode::NoChannels;
	// Built directly, with no tester or view attached.
	model = std::make_unique< UserModel >(state);
	// 200000 nested channels: any step that recursed once per level while adding, moving or
	// removing this chain would run out of call stack.
	constexpr int kDepth = 200000;
	Channel *top = model->addChannel(1, root(), QStringLiteral("top"));
	Channel *below = top;
	for (int id = 2; id <= kDepth; ++id) {
		below = model->addChannel(id, below, QStringLiteral("c"));
	}
	model->moveUser(model->addUser(1, QStringLiteral("deep")), below);
	Channel *other = model->addChannel(kDepth + 1, root(), QStringLiteral("other"));
	model->moveChannel(top, other);
	EXPECT_EQ(model->getChannel(model->index(ClientUser::get(1))), below);
	// The user deep in the chain is counted at the chain's new top-level parent.
	EXPECT_EQ(countOf(other), 1);

	// Removing 'other' takes the whole chain and its user with it, down to the last channel.
	EXPECT_TRUE(model->removeChannel(other, false));
	EXPECT_EQ(Channel::get(kDepth), nullptr);
	EXPECT_EQ(ClientUser::get(1), nullptr);
	EXPECT_EQ(model->rowCount(model->index(root())), 0);
}

} // namespace

namespace {

TEST_F(UserModelTest, StateChangesRefreshTheUsersRowAlsoFromAnotherThread) {
	UserModel &m = make();
	Channel *home = m.addChannel(1, root(), QStringLiteral("Home"));
	ClientUser *alev = m.addUser(1, QStringLiteral("Alev"));
	m.moveUser(alev, home);
	ClientUser *bora = m.addUser(2, QStringLiteral("Bora"));
	// A user outside this tree: its changes are no row of this tree, not the whole tree either.
	ClientUser *stranger = ClientUser::add(3, nullptr);
	// The guard destroys the stranger at the end of the test body, before TearDown.
	const auto forgetStranger = qScopeGuard([stranger] { ClientUser::destroy(stranger); });
	QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
	QSignalSpy lcd(&m, &UserModel::userViewChanged);

	alev->setSelfMute(true);
	alev->setPrioritySpeaker(true);
	alev->setRecording(true);
	alev->setLocalVolumeAdjustment(0.5f);
	alev->setLocalNickname(QStringLiteral("A"));
	bora->setMute(true);
	stranger->setSelfDeaf(true);
	// Six refreshes: five for Alev's changes and one for Bora's mute. The stranger's deafening
	// adds neither a refresh nor a userViewChanged.
	ASSERT_EQ(changed.count(), 6);
	for (int i = 0; i < 5; ++i) {
		EXPECT_EQ(changed.at(i).at(0).toModelIndex(), m.index(alev));
	}
	EXPECT_EQ(changed.at(5).at(0).toModelIndex(), m.index(bora));
	EXPECT_EQ(lcd.count(), 6);

	// The talking state comes from the audio threads: the refresh follows once the loop turns.
	changed.clear();
	// Joining ensures setTalking has run. The refresh is posted to the model's thread, so nothing
	// arrives until sendPostedEvents delivers it.
	std::thread speaker([alev] { alev->setTalking(Settings::TalkState::Talking); });
	speaker.join();
	EXPECT_EQ(changed.count(), 0);
	QCoreApplication::sendPostedEvents();
	ASSERT_EQ(changed.count(), 1);
	EXPECT_EQ(changed.at(0).at(0).toModelIndex(), m.index(alev));

	// A user gone before the queued refresh arrives changes nothing.
	changed.clear();
	std::thread late([bora] { bora->setTalking(Settings::TalkState::Talking); });
	late.join();
	// Bora is removed while his refresh is still queued. The log is cleared after the removal, so
	// only what the queued event does is counted.
	m.removeUser(bora);
	changed.clear();
	QCoreApplication::sendPostedEvents();
	EXPECT_EQ(changed.count(), 0);
}

TEST_F(UserModelTest, RowsKeepTheirNumbersThroughScatteredInsertionsAndRemovals) {
	UserModel &m = make();
	std::vector< Channel * > channels;
	for (int i = 1; i <= 300; ++i) {
		// The name formula scatters the names, so each new channel lands at a varying sorted
		// position rather than at the end.
		channels.push_back(
		    m.addChannel(i, root(), QStringLiteral("C%1").arg((i * 7919) % 1000, 4, 10, QLatin1Char('0'))));
	}
	// Removes every third channel, starting with the first, through removeChannel with its second
	// argument left out.
	for (std::size_t i = 0; i < channels.size(); i += 3) {
		m.removeChannel(channels[i]);
		channels[i] = nullptr;
	}
	for (std::uint32_t session = 1; session <= 40; ++session) {
		// Forty users with scattered names all go into the same surviving channel.
		m.moveUser(m.addUser(session, QStringLiteral("U%1").arg((session * 31) % 97)), channels[1]);
	}
	const QModelIndex rootIndex = m.index(root());
	// Every channel row under the root must map back to the same index from its channel, and every
	// user row in the busy channel to its user, so no row number went stale.
	for (int row = 0; row < m.rowCount(rootIndex); ++row) {
		const QModelIndex child = m.index(row, 0, rootIndex);
		if (Channel *c = m.getUser(child) ? nullptr : m.getChannel(child)) {
			EXPECT_EQ(m.index(c), child) << row;
			EXPECT_EQ(m.index(c).parent(), rootIndex);
		}
	}
	const QModelIndex busy = m.index(channels[1]);
	for (int row = 0; row < m.rowCount(busy); ++row) {
		const QModelIndex child = m.index(row, 0, busy);
		EXPECT_EQ(m.index(m.getUser(child)), child) << row;
	}
}

TEST_F(UserModelTest, AUserOfOneTreeIsNotFoundInAnother) {
	UserModel &m = make();
	ClientUser *mine = m.addUser(1, QStringLiteral("Mine"));
	// A second model over the same state, with its own users.
	UserModel other(state);
	ClientUser *theirs = other.addUser(2, QStringLiteral("Theirs"));
	EXPECT_TRUE(m.index(mine).isValid());
	EXPECT_FALSE(m.index(theirs).isValid());
	EXPECT_FALSE(other.index(mine).isValid());
	QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
	// Calls on m with the other model's user leave m's tree untouched: neither the move nor the
	// later mute produces a dataChanged here.
	m.moveUser(theirs, root());
	theirs->setSelfMute(true);
	EXPECT_EQ(changed.count(), 0);
	// Removing the user from the other model does not disturb m's rows.
	other.removeUser(theirs);
	EXPECT_TRUE(m.index(mine).isValid());
}

} // namespace
