/*
 * Tests ShortcutDelegate as used in the Shortcuts page tree. It covers the text given for each
 * kind of cell value, which editor each cell opens, and how edited values return to the page's
 * working list. It also covers keyboard and tooltip handling in those editors. Each test uses the
 * ShortcutPageTest fixture: its actions 1, 3, 9, 12, 19 and 23 carry no data, an int, no data, a
 * ShortcutTarget, a string and a ChannelTarget, and its channels are Server (0), Lobby (1) and
 * Games (2). WarningLog captures Qt warnings so a test can count how often one is printed.
 */
#include "ShortcutPageTest.h"

#include "ui/config/ShortcutDelegate.h"
#include "ui/config/ShortcutEditors.h"
#include "ui/config/ShortcutTargetDialog.h"
#include "ui/widgets/GlobalShortcutButtons.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>

#include <gtest/gtest.h>

namespace {

/// Collects the warnings of the process while it exists.
class WarningLog {
public:
	// The handler is a captureless lambda and can reach only static state, so the static pointer
	// is aimed at this log before installing it.
	WarningLog() {
		s_lines = &lines;
		// Keeps the previous handler to restore later; only QtWarningMsg lines are collected, and
		// other messages are not forwarded while the log exists.
		m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
			if (type == QtWarningMsg && s_lines) {
				*s_lines << text;
			}
		});
	}
	// Restores the previous handler before clearing the pointer; only one log can be active, since
	// a second one would replace s_lines.
	~WarningLog() {
		qInstallMessageHandler(m_previous);
		s_lines = nullptr;
	}
	// Copying is disabled because s_lines points at this object's own list.
	WarningLog(const WarningLog &) = delete;
	WarningLog &operator=(const WarningLog &) = delete;

	// Counts collected lines that contain the part as a substring.
	int count(const QString &part) const { return lines.filter(part).size(); }

	QStringList lines;

private:
	static QStringList *s_lines;
	QtMessageHandler m_previous;
};
QStringList *WarningLog::s_lines = nullptr;

class ShortcutDelegateTest : public ShortcutPageTest {
protected:
	void openEditor(int row, int column) { editCell(row, column); }
	// Open editors are children of the viewport; returns the first of that type, or nullptr when
	// none is open.
	template < typename Editor > Editor *editor() { return tree()->viewport()->findChild< Editor * >(); }
};

TEST_F(ShortcutDelegateTest, EveryValueTypeHasItsText) {
	ShortcutTarget parentSubchannel;
	parentSubchannel.users = false;
	parentSubchannel.channel = -14;
	// The cases show the rules: button lists are quoted names joined by spaces; signed ints read
	// by sign (-5 Off, 0 Toggle, 7 On); unsigned ints name an action (1 Push-to-Talk, 4294967295
	// Unassigned); unknown channel ids show a placeholder.
	const struct {
		QVariant value;
		const char *text;
	} cases[] = {
	    {QVariantList(), "No buttons assigned"},
	    {QVariantList{QVariant::fromValue(InputMouse::Side1)}, "'M4'"},
	    {QVariantList{keyButton(0x1E), QVariant::fromValue(InputMouse::Side1)}, "'A' 'M4'"},
	    {-5, "Off"},
	    {0, "Toggle"},
	    {7, "On"},
	    {4294967295U, "Unassigned"},
	    {1U, "Push-to-Talk"},
	    {QVariant::fromValue(ChannelTarget(1)), "Lobby"},
	    {QVariant::fromValue(ChannelTarget(99)), "< Unknown Channel >"},
	    {QVariant::fromValue(parentSubchannel), "\u2191 Subchannel #3"},
	};
	openPage();
	// A separate delegate over the same services, since displayText needs no view.
	ShortcutDelegate delegate(services);
	for (const auto &c : cases) {
		EXPECT_EQ(delegate.displayText(c.value, QLocale()), QString::fromUtf8(c.text)) << c.text;
	}
}

TEST_F(ShortcutDelegateTest, ATextIsShownAndReportedOnceNotOnEveryPaint) {
	// Two text bindings, the second with a null string; the first must still show its text.
	state->settings.shortcuts = {binding(19, {}, QStringLiteral("brb")), binding(19, {}, QString())};
	// Installed before the page opens so warnings from the first paint are captured.
	const WarningLog warnings;
	openPage();
	EXPECT_EQ(shown(0, 1), QStringLiteral("brb"));
	// Forces three more repaints; the warning must still have been printed only once.
	for (int paint = 0; paint < 3; ++paint) {
		tree()->viewport()->repaint();
		(void)dialog->grab();
	}
	EXPECT_EQ(warnings.count(QStringLiteral("ShortcutDelegate::displayText(): Unknown type 10")), 1)
	    << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShortcutDelegateTest, EachCellOpensTheEditorOfItsValueType) {
	ShortcutTarget target;
	state->settings.shortcuts = {
	    binding(1, {keyButton(0x43)}),
	    binding(3, {}, 1),
	    binding(12, {}, QVariant::fromValue(target)),
	    binding(19, {}, QStringLiteral("hello")),
	    binding(23, {}, QVariant::fromValue(ChannelTarget(2))),
	};
	openPage();
	// Each case names a cell, a check of the editor it opens, and a label for failures.
	const struct {
		int row;
		int column;
		std::function< bool() > opened;
		const char *editor;
	} cases[] = {
	    {0, 0, [this] { return editor< ShortcutActionWidget >() != nullptr; }, "action chooser"},
	    {0, 1, [this] { return tree()->viewport()->findChildren< QWidget * >().size() > 0; }, "empty editor"},
	    {1, 1, [this] { return editor< ShortcutToggleWidget >() != nullptr; }, "toggle"},
	    {2, 1, [this] { return editor< ShortcutTargetWidget >() != nullptr; }, "target"},
	    {3, 1,
	     [this] {
		     // The text editor must start with the binding's string.
		     auto *text = editor< TextEditWidget >();
		     return text && text->currentString() == QStringLiteral("hello");
	     },
	     "text"},
	    {4, 1,
	     [this] {
		     // ChannelTarget(2) must open with Games selected.
		     auto *channel = editor< ChannelSelectWidget >();
		     return channel && channel->currentText() == QStringLiteral("Games");
	     },
	     "channel"},
	};
	for (const auto &c : cases) {
		// F2 opens the editor and leaveCell commits its value and closes it.
		openEditor(c.row, c.column);
		EXPECT_TRUE(c.opened()) << c.editor;
		leaveCell();
	}
	// Committing unchanged values must leave the working list equal to the settings.
	EXPECT_EQ(
	    qobject_cast< GlobalShortcutConfig * >(ConfigDialog::pageByName(GlobalShortcutConfig::name))->workingList(),
	    state->settings.shortcuts)
	    << "opening and closing editors changes nothing";
}

TEST_F(ShortcutDelegateTest, AChannelThatIsGoneKeepsItsValueWhenTheEditorCloses) {
	// Channel 42 is not registered, so the cell shows the unknown-channel text.
	state->settings.shortcuts = {binding(23, {}, QVariant::fromValue(ChannelTarget(42)))};
	openPage();
	EXPECT_EQ(shown(0, 1), QStringLiteral("< Unknown Channel >"));
	openEditor(0, 1);
	auto *channels = editor< ChannelSelectWidget >();
	ASSERT_NE(channels, nullptr);
	// Index -1 means no entry is selected, since no channel has id 42.
	EXPECT_EQ(channels->currentIndex(), -1);
	QStringList names;
	for (int i = 0; i < channels->count(); ++i) {
		names << channels->itemText(i);
	}
	// The list is sorted by name and does not contain the missing channel.
	EXPECT_EQ(names, (QStringList{"Games", "Lobby", "Server"}));
	leaveCell();
	auto *page = qobject_cast< GlobalShortcutConfig * >(ConfigDialog::pageByName(GlobalShortcutConfig::name));
	// Closing without a choice keeps the stored id 42 instead of resetting it.
	EXPECT_EQ(page->workingList().first().data.value< ChannelTarget >().channel, 42);

	openEditor(0, 1);
	channels = editor< ChannelSelectWidget >();
	ASSERT_NE(channels, nullptr);
	// Choosing Lobby writes its id 1 into the binding.
	channels->setCurrentIndex(channels->findText(QStringLiteral("Lobby")));
	leaveCell();
	EXPECT_EQ(page->workingList().first().data.value< ChannelTarget >().channel, 1);
	EXPECT_EQ(shown(0, 1), QStringLiteral("Lobby"));
}

TEST_F(ShortcutDelegateTest, TheChannelEditorListsEveryRegisteredChannel) {
	// Registered but not hung into the tree (yet): the registry knows it, the tree does not.
	Channel *attic = Channel::add(7, QStringLiteral("attic"));
	state->settings.shortcuts = {binding(23, {}, QVariant::fromValue(ChannelTarget(1)))};
	openPage();
	openEditor(0, 1);
	auto *channels = editor< ChannelSelectWidget >();
	ASSERT_NE(channels, nullptr);
	QStringList entries;
	for (int i = 0; i < channels->count(); ++i) {
		entries << QStringLiteral("%1=%2").arg(channels->itemText(i)).arg(channels->itemData(i).toUInt());
	}
	// Entries read name=id; "attic" comes last because lowercase letters have higher character
	// codes than the uppercase initials.
	EXPECT_EQ(entries, (QStringList{"Games=2", "Lobby=1", "Server=0", "attic=7"}));
	channels->setCurrentIndex(channels->findText(QStringLiteral("attic")));
	leaveCell();
	EXPECT_EQ(shown(0, 1), QStringLiteral("attic"));
	// The dialog and its editors are destroyed before the channel they listed.
	dialog.reset();
	Channel::destroy(attic);
}

TEST_F(ShortcutDelegateTest, TheActionChooserSortsByCharacterCodeAndOpensOnSpace) {
	state->settings.shortcuts = {binding(1)};
	openPage();
	openEditor(0, 0);
	auto *chooser = editor< ShortcutActionWidget >();
	ASSERT_NE(chooser, nullptr);
	QStringList names;
	for (int i = 0; i < chooser->comboBox()->count(); ++i) {
		names << chooser->comboBox()->itemText(i);
	}
	// "toggle minimal" sorts last because its lowercase initial has a higher code than any
	// uppercase one.
	EXPECT_EQ(names, (QStringList{"Listen to Channel", "Mute Self", "Push-to-Talk", "Send Text Message", "Unassigned",
	                              "Whisper/Shout", "toggle minimal"}));
	EXPECT_EQ(chooser->comboBox()->currentText(), QStringLiteral("Push-to-Talk"));
	chooser->setFocus();
	// Space on the chooser must open its list instead of reaching the tree.
	QTest::keyClick(chooser, Qt::Key_Space);
	EXPECT_TRUE(chooser->comboBox()->view()->isVisible()) << "Space opens the list";
	chooser->comboBox()->hidePopup();
	// The editor still exists, so the tree did not treat the Space as ending the edit.
	EXPECT_NE(editor< ShortcutActionWidget >(), nullptr) << "the Space did not reach the tree";
}

TEST_F(ShortcutDelegateTest, SpaceOnTheTextEditorMovesIntoItsLineWithoutTyping) {
	state->settings.shortcuts = {binding(19, {}, QStringLiteral("hi"))};
	openPage();
	openEditor(0, 1);
	auto *text = editor< TextEditWidget >();
	ASSERT_NE(text, nullptr);
	text->setFocus();
	// Space moves focus into the line edit and types nothing; the line edit itself accepts focus
	// only by click.
	QTest::keyClick(text, Qt::Key_Space);
	EXPECT_EQ(text->currentString(), QStringLiteral("hi"));
	EXPECT_EQ(text->lineEdit()->focusPolicy(), Qt::ClickFocus);
	EXPECT_EQ(QApplication::focusWidget(), text->lineEdit());
	// Typed text is appended after the existing "hi".
	QTest::keyClicks(text->lineEdit(), QStringLiteral(" there"));
	leaveCell();
	EXPECT_EQ(shown(0, 1), QStringLiteral("hi there"));
}

TEST_F(ShortcutDelegateTest, EveryCellShowsTheSameToolTip) {
	state->settings.shortcuts = {binding(1, {keyButton(0x43)})};
	openPage();
	for (int column = 0; column < tree()->columnCount(); ++column) {
		const QRect cell = tree()->visualRect(tree()->model()->index(0, column));
		// A ToolTip help event at the cell centre, sent to the viewport as hovering would.
		QHelpEvent help(QEvent::ToolTip, cell.center(), tree()->viewport()->mapToGlobal(cell.center()));
		QCoreApplication::sendEvent(tree()->viewport(), &help);
		EXPECT_EQ(QToolTip::text(), QStringLiteral("Press to show button combination")) << column;
		QToolTip::hideText();
	}
}

TEST_F(ShortcutDelegateTest, TheButtonDialogHandsItsResultToTheCellWhenItCloses) {
	state->settings.shortcuts = {binding(1, {keyButton(0x1E)})};
	openPage();
	// Column 2 opens the button dialog, which starts with the binding's buttons.
	openEditor(0, 2);
	auto *buttons = editor< GlobalShortcutButtons >();
	ASSERT_NE(buttons, nullptr) << "the Shortcut cell opens the button dialog";
	EXPECT_EQ(buttons->buttons(), QVariantList{keyButton(0x1E)});
	buttons->addButton(QVariant::fromValue(InputMouse::Side1));
	buttons->findChild< QDialogButtonBox * >(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
	// Waits up to 3000 ms, processing events, because the cell text changes only after the dialog
	// has closed.
	EXPECT_TRUE(waitFor([this] { return shown(0, 2) == QStringLiteral("'A' 'M4'"); }, 3000)) << qPrintable(shown(0, 2));
	// Apply copies the working list into the settings.
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(state->settings.shortcuts.first().buttons,
	          (QVariantList{keyButton(0x1E), QVariant::fromValue(InputMouse::Side1)}));
}

} // namespace
