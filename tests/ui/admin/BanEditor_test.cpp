#include "AdminFixture.h"

#include "proto/Palvor.pb.h"
#include "ui/admin/BanEditor.h"

#include <QtTest/QTest>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

std::string mapped(std::uint8_t last) {
	std::string bytes(16, '\0');
	bytes[10] = bytes[11] = '\xff';
	bytes[12] = 10;
	bytes[15] = static_cast< char >(last);
	return bytes;
}

PalvorProto::BanList_BanEntry entry(const std::string &address, unsigned int mask, const char *name = "") {
	PalvorProto::BanList_BanEntry e;
	e.set_address(address);
	e.set_mask(mask);
	e.set_name(name);
	e.set_start("2024-03-01T12:30:00Z");
	return e;
}

class BanEditorTest : public AdminTest {
protected:
	std::unique_ptr< BanEditor > open(const PalvorProto::BanList &list) {
		auto editor = std::make_unique< BanEditor >(list, recorder());
		editor->show();
		return editor;
	}
	/// Types into a field as the user does, so that the field counts as edited.
	static void type(QLineEdit *field, const QString &text) {
		field->selectAll();
		QTest::keyClick(field, Qt::Key_Delete);
		QTest::keyClicks(field, text);
	}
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

TEST_F(BanEditorTest, UnreadableEntriesGoBackUnchanged) {
	PalvorProto::BanList list;
	*list.add_bans() = entry(std::string("\x0a\x00\x00\x01", 4), 32, "short");
	*list.add_bans() = entry(mapped(1), 120);
	*list.add_bans() = entry(std::string(16, '\0'), 64, "zero");
	const auto editor = open(list);
	EXPECT_EQ(editor->qlwBans->count(), 1);
	EXPECT_EQ(editor->windowTitle(), "Ban List - 1 Ban(s)");

	editor->qlwBans->setCurrentRow(0);
	EXPECT_EQ(editor->qleIP->text(), "10.0.0.1");
	EXPECT_EQ(editor->qsbMask->value(), 24);
	EXPECT_TRUE(editor->qpbRemove->isEnabled());
	EXPECT_FALSE(editor->qpbUpdate->isEnabled());

	QTest::mouseClick(editor->qbbButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].first, Palvor::Protocol::TCPMessageType::BanList);
	const auto back = sentAs< PalvorProto::BanList >(0);
	ASSERT_EQ(back.bans_size(), 3);
	EXPECT_EQ(back.bans(0).mask(), 120u);
	EXPECT_EQ(back.bans(0).start(), "2024-03-01T12:30:00Z");
	EXPECT_EQ(back.bans(1).SerializeAsString(), list.bans(0).SerializeAsString());
	EXPECT_EQ(back.bans(2).SerializeAsString(), list.bans(2).SerializeAsString());
	EXPECT_FALSE(back.has_query());
}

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

	editor->qlwBans->setCurrentRow(1);
	type(editor->qleReason, "spam");
	ASSERT_TRUE(editor->qpbUpdate->isEnabled());
	QTest::mouseClick(editor->qpbUpdate, Qt::LeftButton);
	EXPECT_EQ(shownRows(*editor).size(), 3);
	EXPECT_EQ(editor->banList()[1].reason, "spam");
	EXPECT_EQ(editor->banList()[1].start, QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC))
	    << "an update keeps the start";

	QTest::mouseClick(editor->qpbRemove, Qt::LeftButton);
	EXPECT_EQ(shownRows(*editor), (QStringList{"10.0.0.1", "Robot"}));
	EXPECT_FALSE(editor->qpbRemove->isEnabled());
}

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

TEST_F(BanEditorTest, AHundredThousandBansOpenSorted) {
	PalvorProto::BanList list;
	for (int i = 0; i < 100000; ++i) {
		*list.add_bans() =
		    entry(mapped(static_cast< std::uint8_t >(i)), 120, QString::number(99999 - i).toLatin1().constData());
	}
	const auto editor = open(list);
	ASSERT_EQ(editor->qlwBans->count(), 100000);
	EXPECT_EQ(editor->qlwBans->item(0)->text(), "0");
	EXPECT_EQ(editor->qlwBans->item(99999)->text(), "99999");
}

} // namespace
