/*
 * Tests UserListModel, the model of registered accounts, and UserEdit, the dialog that shows it
 * through a sorting and filtering view. Accounts are built from UserList messages by the list
 * helper. Tests that count inactive days pass fixedClock so the current time is kNow. The model
 * records renames and removals, and buildUpdate turns only those into a UserList message, which
 * the dialog sends on OK through the fixture's recorder.
 */
#include "AdminFixture.h"

#include "proto/Palvor.pb.h"
#include "ui/admin/UserEdit.h"
#include "ui/widgets/PVComboBox.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeView>

namespace {

// The fixed current time is one minute past midnight, so a last-seen time shortly before midnight
// is a day ago.
const QDateTime kNow(QDate(2024, 5, 10), QTime(0, 1), Qt::UTC);

UserListModel::Clock fixedClock() {
	return [] { return kNow; };
}

struct Account {
	unsigned int id;
	const char *name;
	const char *lastSeen; // null: absent
	bool hasChannel = true;
};

PalvorProto::UserList list(std::initializer_list< Account > accounts) {
	PalvorProto::UserList msg;
	for (const Account &a : accounts) {
		auto *user = msg.add_users();
		user->set_user_id(a.id);
		user->set_name(a.name);
		if (a.lastSeen) {
			user->set_last_seen(a.lastSeen);
		}
		if (a.hasChannel) {
			// Every account with a channel gets 77, which the model has no channel for.
			user->set_last_channel(77);
		}
	}
	return msg;
}

QString daysAgo(int days) {
	return kNow.addDays(-days).toString(Qt::ISODate);
}

class UserListTest : public AdminTest {
protected:
	QStringList visibleNicks(const UserEdit &edit) const {
		QStringList nicks;
		// Reads the view's model, so names come in displayed order and filtered rows are left out.
		const QAbstractItemModel *view = edit.qtvUserList->model();
		for (int row = 0; row < view->rowCount(); ++row) {
			nicks << view->index(row, 0).data().toString();
		}
		return nicks;
	}
};

TEST_F(UserListTest, NamesOnlyFollowsTheLastUser) {
	const auto withBoth = list({{1, "a", "2024-05-01T00:00:00"}, {2, "b", "2024-05-01T00:00:00"}});
	const auto lastWithoutChannel = list({{1, "a", "2024-05-01T00:00:00"}, {2, "b", "2024-05-01T00:00:00", false}});
	// Only the last account decides the columns. When it has no last channel, the model shows
	// names alone, and an empty list keeps all three columns.
	EXPECT_EQ(UserListModel(withBoth).columnCount(), 3);
	EXPECT_EQ(UserListModel(lastWithoutChannel).columnCount(), 1);
	EXPECT_EQ(UserListModel(PalvorProto::UserList()).columnCount(), 3);

	UserEdit edit(lastWithoutChannel, recorder());
	edit.show();
	// With names only, the inactivity filter controls are hidden. The title counts both accounts.
	EXPECT_FALSE(edit.qsbInactive->isVisible());
	EXPECT_FALSE(edit.qcbInactive->isVisible());
	EXPECT_EQ(edit.windowTitle(), "Registered users: 2 account(s)");
}

TEST_F(UserListTest, CellsShowDaysPathAndEscapedToolTips) {
	UserListModel model(list({{1, "alice", "2024-05-09T23:59:00"}, {2, "bob", "<never>"}, {3, "carol", ""}}), nullptr,
	                    fixedClock());
	// The tester checks the model's consistency and fails at once on any breach.
	QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
	// Days are counted by calendar date, not elapsed time: 23:59 to 00:01 the next day is two
	// minutes but one day.
	EXPECT_EQ(model.index(0, 1).data(), QVariant(qint64(1))) << "23:59 yesterday is one day at 00:01";
	// A last-seen text that does not parse gives no day count, and its tool tip shows the raw text
	// with HTML escaped. An empty one reads 'Never'.
	EXPECT_FALSE(model.index(1, 1).data().isValid());
	EXPECT_EQ(model.index(1, 1).data(Qt::ToolTipRole).toString(), "Last seen: &lt;never&gt;");
	EXPECT_EQ(model.index(2, 1).data(Qt::ToolTipRole).toString(), "Never");
	EXPECT_EQ(model.index(0, 2).data().toString(), "-") << "channel 77 is not known";
	EXPECT_EQ(model.index(0, 2).data(Qt::ToolTipRole).toString(), "Channel ID: 77");
	EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Inactive days");
}

TEST_F(UserListTest, RenamesFollowTheNameRules) {
	UserListModel model(list({{1, "alice", nullptr}, {2, "bob", nullptr}}), nullptr, fixedClock());
	const QModelIndex alice = model.index(0, 0);
	struct Case {
		const char *nick;
		bool accepted;
		bool changed;
	};
	// Renaming to the same name is accepted without counting as a change. An empty name or another
	// account's name is refused. A change of case counts as a change.
	for (const Case c :
	     {Case{"alice", true, false}, Case{"", false, false}, Case{"bob", false, false}, Case{"Alice", true, true}}) {
		EXPECT_EQ(model.setData(alice, QString::fromLatin1(c.nick)), c.accepted) << c.nick;
		EXPECT_EQ(model.hasChanges(), c.changed) << c.nick;
	}
	// The inactive-days column refuses edits.
	EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
	const auto update = model.buildUpdate();
	ASSERT_EQ(update.users_size(), 1);
	EXPECT_EQ(update.users(0).name(), "Alice");
}

TEST_F(UserListTest, RemovingRunsGoesFromTheBottomAndReplacesRenames) {
	PalvorProto::UserList msg;
	for (unsigned int i = 0; i < 9; ++i) {
		auto *user = msg.add_users();
		user->set_user_id(100 + i);
		user->set_name("user" + std::to_string(i));
	}
	UserListModel model(msg);
	ASSERT_TRUE(model.setData(model.index(3, 0), "renamed"));
	QSignalSpy removals(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
	QItemSelection selection;
	// Rows 2, 3, 4 and 7 form two runs. They are removed last run first, 7 alone and then 2 to 4,
	// so each removal leaves the numbers of the lower rows valid.
	for (int row : {2, 3, 4, 7}) {
		selection.select(model.index(row, 0), model.index(row, 0));
	}
	model.removeRowsInSelection(selection);
	ASSERT_EQ(removals.size(), 2);
	EXPECT_EQ(removals[0][1].toInt(), 7);
	EXPECT_EQ(removals[0][2].toInt(), 7);
	EXPECT_EQ(removals[1][1].toInt(), 2);
	EXPECT_EQ(removals[1][2].toInt(), 4);
	EXPECT_EQ(model.rowCount(), 5);
	const auto update = model.buildUpdate();
	ASSERT_EQ(update.users_size(), 4);
	// Account 103, renamed before, is sent as a removal, so no entry carries a name.
	for (const auto &user : update.users()) {
		EXPECT_FALSE(user.has_name()) << user.user_id();
	}
	// Five rows remain, so a run starting at row 4 with length 2 runs past the end and is refused.
	EXPECT_FALSE(model.removeRows(4, 2));
}

TEST_F(UserListTest, FiltersByPatternAndInactivity) {
	const QByteArray d13 = daysAgo(13).toLatin1(), d14 = daysAgo(14).toLatin1();
	UserEdit edit(list({{1, "alice", d13.constData()},
	                    {2, "Dave", d14.constData()},
	                    {3, "r2d2", ""},
	                    {4, "bob", d14.constData()}}),
	              recorder(), nullptr, fixedClock());
	edit.show();
	// The view sorts names without regard to case.
	EXPECT_EQ(visibleNicks(edit), (QStringList{"alice", "bob", "Dave", "r2d2"}));
	// The search is a wildcard pattern matched without regard to case: 'a*e' finds alice and Dave,
	// and '[0-9]' finds r2d2 by its digit.
	QTest::keyClicks(edit.qlSearch, "a*e");
	EXPECT_EQ(visibleNicks(edit), (QStringList{"alice", "Dave"}));
	edit.qlSearch->clear();
	QTest::keyClicks(edit.qlSearch, "[0-9]");
	EXPECT_EQ(visibleNicks(edit), (QStringList{"r2d2"}));
	edit.qlSearch->clear();

	// Here the inactivity filter uses value 2 in the unit at index 1. It hides alice, seen 13 days
	// ago, and keeps the 14-day accounts and never-seen r2d2.
	edit.qcbInactive->setCurrentIndex(1);
	edit.qsbInactive->setValue(2);
	EXPECT_EQ(visibleNicks(edit), (QStringList{"bob", "Dave", "r2d2"})) << "13 days hidden, never seen shown";
}

TEST_F(UserListTest, AcceptSendsOnlyTheChangedAccounts) {
	const auto msg = list({{1, "alice", nullptr}, {2, "bob", nullptr}, {3, "carol", nullptr}});
	{
		UserEdit edit(msg, recorder());
		edit.show();
		// Accepting without changes sends nothing.
		QTest::mouseClick(edit.qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
		EXPECT_TRUE(sent.empty());
	}
	UserEdit edit(msg, recorder());
	edit.show();
	edit.qtvUserList->setCurrentIndex(edit.qtvUserList->model()->index(1, 0));
	EXPECT_TRUE(edit.qpbRename->isEnabled());
	ASSERT_TRUE(edit.qpbRemove->isEnabled());
	// Removing bob, account 2, sends one entry with his id and no name.
	QTest::mouseClick(edit.qpbRemove, Qt::LeftButton);
	QTest::mouseClick(edit.qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].first, Palvor::Protocol::TCPMessageType::UserList);
	const auto update = sentAs< PalvorProto::UserList >(0);
	ASSERT_EQ(update.users_size(), 1);
	EXPECT_EQ(update.users(0).user_id(), 2u);
	EXPECT_FALSE(update.users(0).has_name());
}

} // namespace
