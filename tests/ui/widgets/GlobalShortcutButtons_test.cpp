/*
 * Checks the dialog that edits a list of shortcut buttons. A list goes in through setButtons and
 * shows as a tree with one top-level row per device and one child per button. The list comes back
 * from buttons() after accept or reject. Capture runs through the engine fixture: checking Add
 * starts listening, fixture.key feeds raw key events, and settle or waitFor lets the event loop
 * deliver them. Results are read either as tree text from treeLines or as the list the dialog
 * returns.
 */
#include "ui/widgets/GlobalShortcutButtons.h"

#include "shortcuts/ShortcutTestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

// These raw key codes are shown in the tree as Control_L and A, as the expected lines below show.
constexpr quint16 kCtrl = 0x1D;
constexpr quint16 kA = 0x1E;

class GlobalShortcutButtonsTest : public ::testing::Test {
protected:
	void SetUp() override { fixture.addAction(1); }

	// Both helpers look up the dialog's children by object name, so they return null if the form
	// renames those children.
	QTreeWidget *tree() { return dialog.findChild< QTreeWidget * >(QStringLiteral("buttonTree")); }
	QPushButton *addButton() { return dialog.findChild< QPushButton * >(QStringLiteral("addButton")); }

	/// The tree as "device: name, name" lines.
	QStringList treeLines() {
		QStringList lines;
		for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
			const QTreeWidgetItem *device = tree()->topLevelItem(i);
			QStringList names;
			for (int j = 0; j < device->childCount(); ++j) {
				names << device->child(j)->text(0);
			}
			// A device with no children still yields a line ending in ": ", and the removal test
			// relies on that.
			lines << device->text(0) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
		}
		return lines;
	}

	/// Checks "Add" as a user does and waits out the engine's 100 ms capture gate.
	void startListening() {
		QTest::mouseClick(addButton(), Qt::LeftButton);
		ASSERT_TRUE(addButton()->isChecked());
		fixture.settle(150);
	}

	EngineFixture fixture;
	GlobalShortcutButtons dialog;
};

TEST_F(GlobalShortcutButtonsTest, ButtonsAreGroupedByDeviceOnceEach) {
	dialog.setButtons({keyButton(kCtrl), QVariant::fromValue(InputMouse::Right), keyButton(kA),
	                   QVariant::fromValue(InputXinput(0, 12)), keyButton(kCtrl)});
	// The second Control_L is dropped. Devices appear in the order of their first button:
	// keyboard, mouse, then the controller.
	EXPECT_EQ(treeLines(), (QStringList{"Keyboard: Control_L, A", "Mouse: 2", "Xbox controller #1: A"}));
}

TEST_F(GlobalShortcutButtonsTest, TwoButtonsWhoseNamesReadAlikeStayTwo) {
	// Neither has a name in the layout, so both read "Unknown" under "Unknown".
	dialog.setButtons({QVariant(1), QVariant(2), QVariant(1)});
	// Neither the name nor the device tells the two buttons apart, yet accept still returns both
	// values, and the repeated 1 is dropped.
	dialog.accept();
	EXPECT_EQ(treeLines(), (QStringList{"Unknown: Unknown, Unknown"}));
	EXPECT_EQ(dialog.buttons(), (QList< QVariant >{QVariant(1), QVariant(2)}));
}

TEST_F(GlobalShortcutButtonsTest, FocusGoesToAddWhenEmptyElseToTheTree) {
	dialog.setButtons({});
	dialog.show();
	// processEvents lets the show event run before the focus is read.
	QCoreApplication::processEvents();
	EXPECT_EQ(dialog.focusWidget(), addButton());

	GlobalShortcutButtons filled;
	filled.setButtons({keyButton(kA)});
	filled.show();
	QCoreApplication::processEvents();
	EXPECT_EQ(filled.focusWidget(), filled.findChild< QTreeWidget * >(QStringLiteral("buttonTree")));
}

TEST_F(GlobalShortcutButtonsTest, CancelKeepsTheGivenListAndOkGivesTheTreeInOrder) {
	const QList< QVariant > given{keyButton(kA), QVariant::fromValue(InputMouse::Left), keyButton(kCtrl)};
	dialog.setButtons(given);
	// Device row 1 is Mouse because the keyboard button came first in the list; its only child is
	// the left button.
	tree()->topLevelItem(1)->child(0)->setSelected(true);
	dialog.findChild< QPushButton * >(QStringLiteral("removeButton"))->click();
	EXPECT_EQ(treeLines(), (QStringList{"Keyboard: A, Control_L", "Mouse: "})) << "an emptied device stays";

	dialog.reject();
	// Reject restores exactly the list last passed to setButtons and ignores the removal.
	EXPECT_EQ(dialog.buttons(), given);
	dialog.accept();
	// Accept reads the tree from top to bottom, so the removed mouse button is gone and the order
	// follows the tree.
	EXPECT_EQ(dialog.buttons(), (QList< QVariant >{keyButton(kA), keyButton(kCtrl)}));
}

TEST_F(GlobalShortcutButtonsTest, PressingACombinationAddsItsButtonsAndEndsListeningAtTheRelease) {
	dialog.setButtons({QVariant::fromValue(InputMouse::Left)});
	dialog.show();
	QTest::mouseClick(addButton(), Qt::LeftButton);
	EXPECT_EQ(addButton()->text(), QStringLiteral("Listening for input"));
	fixture.key(0x30, true); // within the first 100 ms: not captured
	fixture.key(0x30, false);
	fixture.settle(150);
	// The early key did not end listening, so Add is still checked.
	EXPECT_TRUE(addButton()->isChecked());

	fixture.key(kCtrl, true);
	fixture.key(kA, true);
	fixture.key(kA, false);
	// Listening ends at the release of A while Control is still held. Both pressed keys land under
	// a new Keyboard row after the existing Mouse row.
	EXPECT_TRUE(fixture.waitFor([this] { return !addButton()->isChecked(); }));
	EXPECT_EQ(addButton()->text(), QStringLiteral("Add"));
	EXPECT_EQ(treeLines(), (QStringList{"Mouse: 1", "Keyboard: Control_L, A"}));

	fixture.key(kCtrl, false);
	fixture.key(0x30, true);
	fixture.settle();
	EXPECT_EQ(treeLines(), (QStringList{"Mouse: 1", "Keyboard: Control_L, A"})) << "no longer listening";
	dialog.accept();
	// One mouse button plus the two captured keys.
	EXPECT_EQ(dialog.buttons().size(), 3);
}

TEST_F(GlobalShortcutButtonsTest, KeysAndClicksOnTheDialogAreSwallowedWhileListening) {
	dialog.setButtons({});
	dialog.show();
	startListening();
	QTest::keyClick(&dialog, Qt::Key_Escape);
	EXPECT_TRUE(dialog.isVisible()) << "Escape while listening does not close the dialog";
	// Unchecking Add stops listening, so the next Escape reaches the dialog and closes it.
	addButton()->setChecked(false);
	QTest::keyClick(&dialog, Qt::Key_Escape);
	EXPECT_FALSE(dialog.isVisible());
}

TEST_F(GlobalShortcutButtonsTest, ScreenshotWhileCapturing) {
	dialog.setButtons({QVariant::fromValue(InputMouse::Left)});
	dialog.show();
	startListening();
	fixture.key(kCtrl, true);
	// Control is held but not released, so the dialog is still capturing when the picture is
	// taken.
	ASSERT_TRUE(fixture.waitFor([this] { return treeLines().size() == 2; }));
	ASSERT_EQ(treeLines(), (QStringList{"Mouse: 1", "Keyboard: Control_L"}));

	const QImage shot = dialog.grab().toImage();
	// The picture is written only when the environment names an output folder; the checks below
	// run either way.
	const QString folder = QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR"));
	if (!folder.isEmpty()) {
		QDir().mkpath(folder + QStringLiteral("/shortcuts"));
		EXPECT_TRUE(shot.save(folder + QStringLiteral("/shortcuts/combination-dialog-capturing.png")));
	}
	// The named controls are inside the picture and drawn (not one flat colour).
	for (const char *name : {"buttonTree", "addButton", "removeButton", "buttonBox"}) {
		const QWidget *widget = dialog.findChild< QWidget * >(QString::fromLatin1(name));
		ASSERT_NE(widget, nullptr) << name;
		const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
		ASSERT_TRUE(shot.rect().contains(area)) << name;
		QSet< QRgb > colours;
		// Every second pixel in each direction is sampled, and more than two distinct colours
		// counts as drawn content.
		for (int y = area.top(); y <= area.bottom(); y += 2) {
			for (int x = area.left(); x <= area.right(); x += 2) {
				colours.insert(shot.pixel(x, y));
			}
		}
		EXPECT_GT(colours.size(), 2) << name << " is not drawn";
	}
	EXPECT_EQ(addButton()->text(), QStringLiteral("Listening for input"));
	fixture.key(kCtrl, false);
}

} // namespace
