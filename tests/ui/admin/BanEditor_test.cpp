/*
 * Exercises the ban list dialog end to end. Each test builds a protobuf ban list and opens a
 * BanEditor with the fixture's recorder as its send function. It then drives the widgets with
 * simulated keys and clicks and checks the rows, the window title, the buttons and what lands in
 * `sent`. The editor fills its list over several event-loop passes, so `openFilling` returns
 * before any row exists, while `open` also waits until `isFilling()` turns false. Tests that need
 * rows or edits must use `open` or wait themselves.
 */
#include "AdminFixture.h"

#include "proto/Palvor.pb.h"
#include "ui/admin/BanEditor.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <initializer_list>

namespace {

std::string mapped(std::uint8_t last) {
	std::string bytes(16, '\0');
	bytes[10] = bytes[11] = '\xff';
	bytes[12] = 10;
	bytes[15] = static_cast< char >(last);
	return bytes;
}

// Every entry gets the same fixed UTC start, so a test can check that the start goes back
// unchanged. An empty name makes the row show the address instead.
PalvorProto::BanList_BanEntry entry(const std::string &address, unsigned int mask, const char *name = "") {
	PalvorProto::BanList_BanEntry e;
	e.set_address(address);
	e.set_mask(mask);
	e.set_name(name);
	e.set_start("2024-03-01T12:30:00Z");
	return e;
}

// Fixture for the dialog tests. It adds helpers that open the editor with or without waiting for
// the fill, step the event loop, build large numbered lists and type into fields.
class BanEditorTest : public AdminTest {
protected:
	/// Opens the editor as the main window does and lets the event loop fill it.
	std::unique_ptr< BanEditor > open(const PalvorProto::BanList &list) {
		auto editor = openFilling(list);
		waitUntilFilled(*editor);
		return editor;
	}
	// Only shows the editor, so the caller sees it before the event loop has added any row; the
	// tests of the filling state rely on this.
	std::unique_ptr< BanEditor > openFilling(const PalvorProto::BanList &list) {
		auto editor = std::make_unique< BanEditor >(list, recorder());
		editor->show();
		return editor;
	}
	// ASSERT_TRUE in a void helper returns only from the helper, so a caller goes on after a
	// timeout with the failure already recorded.
	static void waitUntilFilled(const BanEditor &editor) {
		// Generous for the sanitizer's build; a filled list ends the wait at once.
		ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isFilling(); }, 120000));
	}
	/// Runs single passes of the event loop until `done` holds; false when it never does.
	static bool passUntil(const std::function< bool() > &done) {
		// The cap bounds the loop, so a condition that never holds fails the test instead of
		// hanging; the final check catches a condition met by the last pass.
		for (int pass = 0; pass < 100000; ++pass) {
			if (done()) {
				return true;
			}
			QCoreApplication::processEvents();
		}
		return done();
	}
	/// A number as five digits, so that the order of the texts is that of the numbers.
	static QString digits(int number) { return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')); }
	/// Bans named by their number, from `count - 1` down to 0.
	static PalvorProto::BanList numbered(int count) {
		// With count 3, entry i gets address 10.0.0.i and name digits(2 - i), so the message order
		// 00002, 00001, 00000 is the reverse of the sorted order. The byte cast wraps i above 255,
		// so addresses repeat while names stay unique.
		PalvorProto::BanList list;
		for (int i = 0; i < count; ++i) {
			*list.add_bans() =
			    entry(mapped(static_cast< std::uint8_t >(i)), 120, digits(count - 1 - i).toLatin1().constData());
		}
		return list;
	}
	/// Types into a field as the user does, so that the field counts as edited.
	static void type(QLineEdit *field, const QString &text) {
		// Clearing the selection with a key first makes the typed text replace any old value
		// instead of being appended to it.
		field->selectAll();
		QTest::keyClick(field, Qt::Key_Delete);
		QTest::keyClicks(field, text);
	}
	// Returns only the rows the search filter left visible, in list order.
	QStringList shownRows(const BanEditor &editor) const {
		QStringList rows;
		for (int i = 0; i < editor.qlwBans->count(); ++i) {
			if (!editor.qlwBans->item(i)->isHidden()) {
				rows << editor.qlwBans->item(i)->text();
			}
		}
		return rows;
	}
};

// Of three entries, only the mapped one is readable. The 4-byte address and the all-zero address
// get no row, but they must still be sent back byte for byte.
TEST_F(BanEditorTest, UnreadableEntriesGoBackUnchanged) {
	PalvorProto::BanList list;
	*list.add_bans() = entry(std::string("\x0a\x00\x00\x01", 4), 32, "short");
	*list.add_bans() = entry(mapped(1), 120);
	*list.add_bans() = entry(std::string(16, '\0'), 64, "zero");
	const auto editor = open(list);
	// Only the readable ban gets a row, and the title counts only that ban.
	EXPECT_EQ(editor->qlwBans->count(), 1);
	EXPECT_EQ(editor->windowTitle(), "Ban List - 1 Ban(s)");

	editor->qlwBans->setCurrentRow(0);
	EXPECT_EQ(editor->qleIP->text(), "10.0.0.1");
	// The stored mask of 120 over 128 bits shows as 24 for an IPv4 address, because 120 - 96 = 24.
	EXPECT_EQ(editor->qsbMask->value(), 24);
	EXPECT_TRUE(editor->qpbRemove->isEnabled());
	// Selecting a ban without changing any field leaves Update disabled.
	EXPECT_FALSE(editor->qpbUpdate->isEnabled());

	QTest::mouseClick(editor->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].first, Palvor::Protocol::TCPMessageType::BanList);
	const auto back = sentAs< PalvorProto::BanList >(0);
	// The shown ban comes first in the sent list with its mask and start as read, and the
	// unreadable entries follow in their original order.
	ASSERT_EQ(back.bans_size(), 3);
	EXPECT_EQ(back.bans(0).mask(), 120u);
	EXPECT_EQ(back.bans(0).start(), "2024-03-01T12:30:00Z");
	EXPECT_EQ(back.bans(1).SerializeAsString(), list.bans(0).SerializeAsString());
	EXPECT_EQ(back.bans(2).SerializeAsString(), list.bans(2).SerializeAsString());
	EXPECT_FALSE(back.has_query());
}

// For a mapped address typed as text, the mask box still allows up to 128, but the value entered
// is added to 96. So 64 is refused and 24 is stored as 120.
TEST_F(BanEditorTest, MappedAddressTextCountsItsMaskOver128Bits) {
	const auto editor = open(PalvorProto::BanList());
	EXPECT_EQ(editor->windowTitle(), "Ban List - 0 Ban(s)");
	type(editor->qleIP, "::ffff:10.0.0.1");
	EXPECT_EQ(editor->qsbMask->maximum(), 128);
	ASSERT_TRUE(editor->qpbAdd->isEnabled());
	editor->qsbMask->setValue(64);
	QTest::mouseClick(editor->qpbAdd, Qt::LeftButton);
	EXPECT_EQ(editor->qlwBans->count(), 0) << "64 + 96 is beyond 128";

	type(editor->qleIP, "::ffff:10.0.0.1");
	editor->qsbMask->setValue(24);
	QTest::mouseClick(editor->qpbAdd, Qt::LeftButton);
	ASSERT_EQ(editor->banList().size(), 1);
	EXPECT_EQ(editor->banList()[0].mask, 120);
	EXPECT_EQ(editor->qlwBans->item(0)->text(), "10.0.0.1");
	EXPECT_EQ(editor->banList()[0].duration, 0u) << "an untouched end makes a ban that never ends";
}

// An address that does not parse tints the field with #F08080, hides the mask box and disables
// Add. A valid IPv4 address removes the tint and presets the mask to the full 32 bits.
TEST_F(BanEditorTest, InvalidAddressTurnsRedAndKeepsAddDisabled) {
	const auto editor = open(PalvorProto::BanList());
	type(editor->qleIP, "10.0.0.x");
	EXPECT_FALSE(editor->qpbAdd->isEnabled());
	EXPECT_FALSE(editor->qsbMask->isVisible());
	EXPECT_TRUE(editor->qleIP->styleSheet().contains("#F08080"));
	type(editor->qleIP, "10.0.0.7");
	EXPECT_TRUE(editor->qpbAdd->isEnabled());
	EXPECT_EQ(editor->qsbMask->value(), 32);
	EXPECT_TRUE(editor->qleIP->styleSheet().isEmpty());
}

// An end one day in the past is refused, and the refusal is recorded by the fixture's scripted
// message boxes. An end two days ahead is accepted with a duration of more than one day, which is
// 86400 seconds.
TEST_F(BanEditorTest, AnEndInThePastIsRefusedWithAMessage) {
	const auto editor = open(PalvorProto::BanList());
	type(editor->qleIP, "10.0.0.7");
	editor->qdteEnd->setDateTime(QDateTime::currentDateTime().addDays(-1));
	QTest::mouseClick(editor->qpbAdd, Qt::LeftButton);
	EXPECT_TRUE(editor->banList().isEmpty());
	const QJsonArray boxes = messageBoxes();
	ASSERT_EQ(boxes.size(), 1);
	EXPECT_TRUE(boxes[0].toObject()["text"].toString().contains("in the past"));

	type(editor->qleIP, "10.0.0.7");
	editor->qdteEnd->setDateTime(QDateTime::currentDateTime().addDays(2));
	QTest::mouseClick(editor->qpbAdd, Qt::LeftButton);
	ASSERT_EQ(editor->banList().size(), 1);
	EXPECT_GT(editor->banList()[0].duration, 86400u);
}

TEST_F(BanEditorTest, SearchHidesRowsAndUpdateShowsThemAgain) {
	PalvorProto::BanList list;
	*list.add_bans() = entry(mapped(1), 120);
	*list.add_bans() = entry(mapped(2), 120, "bob");
	*list.add_bans() = entry(mapped(3), 120, "Robot");
	const auto editor = open(list);
	QTest::keyClicks(editor->qleSearch, "BO");
	EXPECT_EQ(shownRows(*editor), (QStringList{"bob", "Robot"}));

	// Row 1 is "bob", because the unnamed ban sorts before the named ones.
	editor->qlwBans->setCurrentRow(1);
	type(editor->qleReason, "spam");
	ASSERT_TRUE(editor->qpbUpdate->isEnabled());
	QTest::mouseClick(editor->qpbUpdate, Qt::LeftButton);
	// Updating shows every row again, even though the search text was "BO".
	EXPECT_EQ(shownRows(*editor).size(), 3);
	EXPECT_EQ(editor->banList()[1].reason, "spam");
	EXPECT_EQ(editor->banList()[1].start, QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC))
	    << "an update keeps the start";

	QTest::mouseClick(editor->qpbRemove, Qt::LeftButton);
	EXPECT_EQ(shownRows(*editor), (QStringList{"10.0.0.1", "Robot"}));
	// After a removal no row is selected, so Remove turns off.
	EXPECT_FALSE(editor->qpbRemove->isEnabled());
}

// Three "bob" bans with one address are equal in list order and are told apart by their reasons.
// After each edit, the editor's list and rows must match a full sort of the earlier list with that
// edit applied.
TEST_F(BanEditorTest, EditsPlaceTheBanWhereSortingTheListWould) {
	// Three bans equal in list order (one name, one address), told apart by their reasons.
	PalvorProto::BanList list;
	for (const char *reason : {"first", "second", "third"}) {
		PalvorProto::BanList_BanEntry bob = entry(mapped(5), 120, "bob");
		bob.set_reason(reason);
		*list.add_bans() = bob;
	}
	*list.add_bans() = entry(mapped(1), 120);
	*list.add_bans() = entry(mapped(2), 120, "alice");
	*list.add_bans() = entry(mapped(3), 120, "zeynep");
	const auto editor = open(list);
	// Finds a ban's index by its reason, or returns -1 when no ban has that reason.
	const auto rowOf = [&](const QString &reason) {
		for (int row = 0; row < editor->banList().size(); ++row) {
			if (editor->banList()[row].reason == reason) {
				return row;
			}
		}
		return -1;
	};
	// What a full sort makes of the list as it was, with the change made in place.
	const auto expectSortedLike = [&](QVector< Ban > reference, const char *what) {
		// The expected order comes from sorting the reference itself; the row texts and the title
		// are checked as well, so the widget must match the data.
		sortBans(reference);
		EXPECT_TRUE(editor->banList() == reference) << what;
		QStringList rows;
		QStringList texts;
		for (int row = 0; row < editor->qlwBans->count(); ++row) {
			rows << editor->qlwBans->item(row)->text();
		}
		for (const Ban &ban : reference) {
			texts << ban.displayText();
		}
		EXPECT_EQ(rows, texts) << what;
		EXPECT_EQ(editor->windowTitle(), QString("Ban List - %1 Ban(s)").arg(reference.size())) << what;
	};

	QVector< Ban > before = editor->banList();
	const int second = rowOf("second");
	editor->qlwBans->setCurrentRow(second);
	type(editor->qleReason, "second, changed");
	QTest::mouseClick(editor->qpbUpdate, Qt::LeftButton);
	ASSERT_GE(rowOf("second, changed"), 0);
	// Putting the updated ban at the index it had before lets the reference sort decide its place
	// among its equals.
	before[second] = editor->banList()[rowOf("second, changed")];
	expectSortedLike(before, "an updated ban keeps its place among its equals");
	// The selection follows the updated ban to the row where it now sits.
	EXPECT_EQ(editor->qlwBans->currentRow(), rowOf("second, changed"));

	before = editor->banList();
	const int first = rowOf("first");
	editor->qlwBans->setCurrentRow(first);
	type(editor->qleUser, "carol");
	QTest::mouseClick(editor->qpbUpdate, Qt::LeftButton);
	// Renamed to "carol", the ban now sorts between the "bob" bans and "zeynep", so it has to
	// move.
	before[first] = editor->banList()[rowOf("first")];
	expectSortedLike(before, "a renamed ban moves");

	before = editor->banList();
	type(editor->qleIP, "10.0.0.5");
	type(editor->qleUser, "bob");
	type(editor->qleReason, "added");
	editor->qsbMask->setValue(24);
	QTest::mouseClick(editor->qpbAdd, Qt::LeftButton);
	ASSERT_GE(rowOf("added"), 0);
	// Appending to the reference before sorting models a new ban placed after its equals.
	before.append(editor->banList()[rowOf("added")]);
	expectSortedLike(before, "an added ban goes after its equals");

	before = editor->banList();
	const int third = rowOf("third");
	editor->qlwBans->setCurrentRow(third);
	QTest::mouseClick(editor->qpbRemove, Qt::LeftButton);
	before.removeAt(third);
	expectSortedLike(before, "a removed ban leaves its row");
	// Removing leaves no current row.
	EXPECT_EQ(editor->qlwBans->currentRow(), -1);
}

// Cancel and Escape both close the dialog without calling send. Reassigning `editor` destroys the
// first dialog before the second test step.
TEST_F(BanEditorTest, CancelAndEscapeSendNothing) {
	PalvorProto::BanList list;
	*list.add_bans() = entry(mapped(1), 120);
	auto editor = open(list);
	QTest::mouseClick(editor->qbbButtons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
	editor = open(list);
	QTest::keyClick(editor.get(), Qt::Key_Escape);
	EXPECT_FALSE(editor->isVisible());
	EXPECT_TRUE(sent.empty());
}

// The 100000 bans arrive in reverse order of their names. While the list fills, only the search
// field takes input, and a click on the disabled OK neither closes the dialog nor sends anything.
TEST_F(BanEditorTest, AHundredThousandBansFillInOrderAndOnlyThenTakeEdits) {
	const auto editor = openFilling(numbered(100000));
	// Nothing is read before the event loop runs; until the list is filled it cannot be edited
	// or accepted.
	EXPECT_TRUE(editor->isFilling());
	EXPECT_EQ(editor->qlwBans->count(), 0);
	EXPECT_TRUE(editor->qleSearch->isEnabled());
	for (QWidget *widget :
	     std::initializer_list< QWidget * >{editor->qlwBans, editor->qleIP, editor->qleUser, editor->qpbClear,
	                                        editor->qpbAdd, editor->qbbButtons->button(QDialogButtonBox::Ok)}) {
		EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
	}
	QTest::mouseClick(editor->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	EXPECT_TRUE(editor->isVisible());

	// The spy must exist before the wait, or it would miss the single `filled` emission.
	QSignalSpy filled(editor.get(), &BanEditor::filled);
	waitUntilFilled(*editor);
	EXPECT_EQ(filled.count(), 1);
	EXPECT_EQ(editor->windowTitle(), "Ban List - 100000 Ban(s)");
	ASSERT_EQ(editor->qlwBans->count(), 100000);
	ASSERT_EQ(editor->banList().size(), 100000);
	for (int row = 0; row < 100000; ++row) {
		// The names were given as digits(count - 1 - i), so after sorting row r holds digits(r).
		ASSERT_EQ(editor->qlwBans->item(row)->text(), digits(row)) << row;
		ASSERT_EQ(editor->banList()[row].userName, digits(row)) << row;
	}
	EXPECT_TRUE(editor->qlwBans->isEnabled());
	EXPECT_TRUE(editor->qpbClear->isEnabled());
	// Add stays disabled because the address field is still empty.
	EXPECT_FALSE(editor->qpbAdd->isEnabled());
	EXPECT_EQ(editor->focusWidget(), editor->qlwBans);

	QTest::mouseClick(editor->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sentAs< PalvorProto::BanList >(0).bans_size(), 100000);
}

// "1" is typed before any row exists and "23" while rows are still arriving. The final filter
// "123" must still hold for every row, including rows added after each keystroke.
TEST_F(BanEditorTest, ASearchTypedWhileTheListFillsShowsTheRightRows) {
	const auto editor = openFilling(numbered(20000));
	QTest::keyClicks(editor->qleSearch, "1");
	ASSERT_TRUE(passUntil([&] { return editor->qlwBans->count() > 0; }));
	ASSERT_TRUE(editor->isFilling()) << "the rows arrive over several passes";
	QTest::keyClicks(editor->qleSearch, "23");
	waitUntilFilled(*editor);

	QStringList expected;
	for (int i = 0; i < 20000; ++i) {
		if (digits(i).contains("123")) {
			expected << digits(i);
		}
	}
	EXPECT_EQ(shownRows(*editor), expected);
	EXPECT_EQ(editor->focusWidget(), editor->qleSearch) << "the filled list leaves the focus where the user types";

	// Clearing the search shows all 20000 rows again.
	editor->qleSearch->clear();
	EXPECT_EQ(shownRows(*editor).size(), 20000);
}

// Escape during the fill hides the dialog, but the fill still runs to the end. Deleting the dialog
// mid-fill must leave later event-loop passes harmless and send nothing.
TEST_F(BanEditorTest, ClosingOrDeletingWhileFillingIsSafe) {
	auto editor = openFilling(numbered(20000));
	ASSERT_TRUE(passUntil([&] { return editor->qlwBans->count() > 0; }));
	QTest::keyClick(editor.get(), Qt::Key_Escape);
	EXPECT_FALSE(editor->isVisible());
	waitUntilFilled(*editor);
	EXPECT_EQ(editor->banList().size(), 20000);

	editor = openFilling(numbered(20000));
	// One pass lets the fill begin, so the reset below deletes the dialog while it is still
	// filling.
	QCoreApplication::processEvents();
	editor.reset();
	// Further passes give any fill work still queued a chance to run after the dialog is gone.
	for (int pass = 0; pass < 10; ++pass) {
		QCoreApplication::processEvents();
	}
	EXPECT_TRUE(sent.empty());
}

} // namespace
