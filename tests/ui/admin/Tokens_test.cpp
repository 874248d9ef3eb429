/*
 * Tests the Tokens dialog, which lists the access tokens stored for one server digest. On OK it
 * passes the edited list to a send callback and writes it to the database. The fixture stores
 * three tokens for its digest and one for another digest. It records every call of the callback,
 * so a test can tell whether OK or Escape sent anything.
 */
#include "AdminFixture.h"

#include "ui/admin/Tokens.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

class TokensTest : public AdminTest {
protected:
	void SetUp() override {
		AdminTest::SetUp();
		database = open();
		database->setTokens(digest, {"zeta", "alpha", "Mid"});
		database->setTokens(other, {"elsewhere"});
	}
	// Each call makes a new dialog on the same database and callback, so a test can open a second
	// one after the first was accepted.
	std::unique_ptr< Tokens > dialog() {
		auto tokens = std::make_unique< Tokens >(*database, digest, [this](const QByteArray &d, const QStringList &t) {
			sentDigests << d;
			sentTokens << t;
		});
		tokens->show();
		return tokens;
	}
	QStringList rows(const Tokens &tokens) const {
		QStringList texts;
		for (int i = 0; i < tokens.qlwTokens->count(); ++i) {
			texts << tokens.qlwTokens->item(i)->text();
		}
		return texts;
	}

	std::unique_ptr< Database > database;
	const QByteArray digest = QByteArray(20, 'a');
	const QByteArray other = QByteArray(20, 'b');
	QList< QByteArray > sentDigests;
	QList< QStringList > sentTokens;
};

TEST_F(TokensTest, ListsSortedEditsTrimmedAndKeepsOtherServers) {
	const auto tokens = dialog();
	// Sorting ignores case: 'Mid' falls between 'alpha' and 'zeta'.
	EXPECT_EQ(rows(*tokens), (QStringList{"alpha", "Mid", "zeta"})) << "the list keeps its own ascending order";
	tokens->qlwTokens->item(0)->setText("   ");
	tokens->qlwTokens->item(1)->setText("  spaced  ");
	tokens->qlwTokens->addItem("zeta");
	QTest::mouseClick(tokens->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sentTokens.size(), 1);
	EXPECT_EQ(sentDigests[0], digest);
	// The blank row is dropped, surrounding spaces are trimmed, and the duplicate 'zeta' is kept.
	EXPECT_EQ(sentTokens[0], (QStringList{"spaced", "zeta", "zeta"}));
	QStringList stored = database->tokens(digest);
	// The stored order is not under test, so the stored list is sorted before comparing.
	stored.sort();
	EXPECT_EQ(stored, (QStringList{"spaced", "zeta", "zeta"}));
	EXPECT_EQ(database->tokens(other), QStringList{"elsewhere"});
}

TEST_F(TokensTest, AnUntouchedPlaceholderIsNoToken) {
	const auto tokens = dialog();
	QTest::mouseClick(tokens->qpbAdd, Qt::LeftButton);
	// Add inserts a row labelled 'Empty Token'. That row is left out of the sent list unless its
	// text is changed.
	EXPECT_TRUE(rows(*tokens).contains("Empty Token"));
	QTest::mouseClick(tokens->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sentTokens.size(), 1);
	EXPECT_FALSE(sentTokens[0].contains("Empty Token"));

	const auto again = dialog();
	QTest::mouseClick(again->qpbAdd, Qt::LeftButton);
	QListWidgetItem *added = again->qlwTokens->findItems("Empty Token", Qt::MatchExactly).value(0);
	ASSERT_TRUE(added);
	added->setText("door");
	EXPECT_TRUE(again->editedTokens().contains("door"));
}

TEST_F(TokensTest, RemovingEverythingSendsAnEmptyListAndCancelChangesNothing) {
	auto tokens = dialog();
	tokens->qlwTokens->selectAll();
	QTest::mouseClick(tokens->qpbRemove, Qt::LeftButton);
	// Escape closes without calling the callback, so the database keeps all three tokens.
	QTest::keyClick(tokens.get(), Qt::Key_Escape);
	EXPECT_TRUE(sentTokens.isEmpty());
	EXPECT_EQ(database->tokens(digest).size(), 3);

	tokens = dialog();
	tokens->qlwTokens->selectAll();
	QTest::mouseClick(tokens->qpbRemove, Qt::LeftButton);
	QTest::mouseClick(tokens->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sentTokens.size(), 1);
	EXPECT_TRUE(sentTokens[0].isEmpty());
	EXPECT_TRUE(database->tokens(digest).isEmpty());
}

} // namespace
