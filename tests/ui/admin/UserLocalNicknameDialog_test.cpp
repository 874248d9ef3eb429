/*
 * Tests UserLocalNicknameDialog, which edits the local nickname of the client user with session
 * 41. present keeps at most one dialog per session in the shared NicknameDialogs map. Typing
 * changes the user's nickname at once, and Escape restores the old one. OK stores the nickname in
 * the database under the user's hash or, when there is no hash, calls the callback instead.
 */
#include "AdminFixture.h"

#include "model/ClientUser.h"
#include "ui/admin/UserLocalNicknameDialog.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class NicknameTest : public AdminTest {
protected:
	void SetUp() override {
		AdminTest::SetUp();
		database = open();
		user = ClientUser::add(41, nullptr);
		user->name = QStringLiteral("Bora");
		user->hash = QStringLiteral("0123abcd");
		user->localNickname = QStringLiteral("Old");
	}
	void TearDown() override {
		qDeleteAll(dialogs);
		dialogs.clear();
		// Dialogs and pending deferred deletions are cleared before the user and the database are
		// destroyed.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		ClientUser::destroy(user);
		database.reset();
		AdminTest::TearDown();
	}
	UserLocalNicknameDialog *present() {
		UserLocalNicknameDialog::present(41, dialogs, *database, [this](ClientUser *) { ++notPermanent; });
		return dialogs.value(41);
	}

	std::unique_ptr< Database > database;
	ClientUser *user = nullptr;
	NicknameDialogs dialogs;
	int notPermanent = 0;
};

TEST_F(NicknameTest, EscapeTakesTheTypedNicknameBackAndStoresNothing) {
	UserLocalNicknameDialog *dialog = present();
	ASSERT_TRUE(dialog);
	EXPECT_EQ(present(), dialog) << "a second request raises the open dialog";
	// Moves the cursor to the end, so 'X' is appended to 'Old'.
	dialog->qleUserLocalNickname->end(false);
	QTest::keyClicks(dialog->qleUserLocalNickname, "X");
	EXPECT_EQ(user->localNickname, "OldX");
	QTest::keyClick(dialog, Qt::Key_Escape);
	EXPECT_EQ(user->localNickname, "Old");
	EXPECT_TRUE(dialogs.isEmpty());
	EXPECT_TRUE(database->getUserLocalNickname(user->hash).isEmpty());
}

TEST_F(NicknameTest, OkStoresUnderTheHashOrWarnsWithoutOne) {
	UserLocalNicknameDialog *dialog = present();
	dialog->qleUserLocalNickname->selectAll();
	QTest::keyClicks(dialog->qleUserLocalNickname, "Bee");
	dialog->qbbUserLocalNickname->button(QDialogButtonBox::Ok)->click();
	EXPECT_EQ(database->getUserLocalNickname(user->hash), "Bee");
	EXPECT_TRUE(dialogs.isEmpty());

	// Without a hash the nickname has no key to be stored under, so OK calls the callback once
	// instead.
	user->hash.clear();
	dialog = present();
	dialog->qbbUserLocalNickname->button(QDialogButtonBox::Ok)->click();
	EXPECT_EQ(notPermanent, 1);
}

} // namespace
