/*
 * Tests ShortcutTargetDialog and ShortcutTargetWidget, which edit a whisper/shout ShortcutTarget.
 * They cover the text describeTarget gives each kind of target, the target the dialog returns for
 * given widget settings, and how users and channels are offered. They also follow a target from a
 * Shortcuts page cell through the modal dialog into the settings file or the database. edit()
 * shows the dialog non-modally so a callback can set widgets before OK or Cancel is clicked. The
 * cell tests instead queue a zero-delay timer that runs inside the modal loop opened by the edit
 * button.
 */
#include "ShortcutPageTest.h"

#include "ui/config/ShortcutTargetDialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A channel target has users set to false; channel holds a server id or, when negative, a relative
// position.
ShortcutTarget channelTarget(int channel, bool links = false, bool children = false) {
	ShortcutTarget target;
	target.users = false;
	target.channel = channel;
	target.includeLinks = links;
	target.includeChildren = children;
	return target;
}

// Leaves users at its default, which the tests treat as a user target.
ShortcutTarget userTarget(QStringList hashes) {
	ShortcutTarget target;
	target.userNames = std::move(hashes);
	return target;
}

class ShortcutTargetDialogTest : public ShortcutPageTest {
protected:
	/// Runs the dialog over the target: work sets its widgets, then OK (or Cancel) is clicked.
	ShortcutTarget edit(const ShortcutTarget &target, const std::function< void(ShortcutTargetDialog &) > &work,
	                    bool accept = true) {
		// show(), not exec(), so the work callback runs before a button is clicked.
		ShortcutTargetDialog dialog(target, services);
		dialog.show();
		work(dialog);
		auto *buttons = dialog.findChild< QDialogButtonBox * >(QStringLiteral("qbbButtons"));
		click(buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
		EXPECT_EQ(dialog.result(), accept ? QDialog::Accepted : QDialog::Rejected);
		// Returns target() after Cancel too; the Cancel case below checks that it still holds the
		// given channel.
		return dialog.target();
	}
	// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; callers
	// still get nullptr when nothing is found.
	template < typename T > static T *find(QDialog &dialog, const char *name) {
		T *found = dialog.findChild< T * >(QLatin1String(name));
		EXPECT_NE(found, nullptr) << name;
		return found;
	}
	/// The channel tree's item with this text (the first one found).
	static QTreeWidgetItem *channelItem(QDialog &dialog, const QString &text) {
		// The search is recursive because relative entries and the server's channels share one
		// tree.
		const QList< QTreeWidgetItem * > items =
		    find< QTreeWidget >(dialog, "qtwChannels")->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
		return items.isEmpty() ? nullptr : items.first();
	}
	static QStringList choices(QDialog &dialog) {
		auto *users = find< QComboBox >(dialog, "qcbUser");
		QStringList texts;
		for (int i = 0; i < users->count(); ++i) {
			// Separator entries are recognised by their accessible description and listed as "--".
			texts << (users->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")
			              ? QStringLiteral("--")
			              : users->itemText(i));
		}
		return texts;
	}
};

TEST_F(ShortcutTargetDialogTest, EveryTargetHasItsDescription) {
	// Names are sorted by character code; a hash matching no friend or user is shown as "#" plus
	// the hash.
	database->addFriend(QStringLiteral("zed"), QStringLiteral("f1"));
	addUser(7, "alice", "a1");
	addUser(8, "Bob", "b1");
	ShortcutTarget selection;
	selection.currentSelection = true;
	selection.users = false;
	// Negative ids: -1 Root, -2 Parent, -3 Current; -4 to -11 are subchannels 1 to 8; from -12 on,
	// parent subchannels, so -14 gives #3 and -25 gives #14.
	const struct {
		ShortcutTarget target;
		const char *text;
	} cases[] = {
	    {selection, "Current selection"},
	    {userTarget({}), "Empty"},
	    {userTarget({"a1", "f1", "b1", "c0ffee"}), "#c0ffee, Bob, alice, zed"},
	    {channelTarget(-1), "Root"},
	    {channelTarget(-2), "Parent"},
	    {channelTarget(-3), "Current"},
	    {channelTarget(-4), "Subchannel #1"},
	    {channelTarget(-11), "Subchannel #8"},
	    {channelTarget(-14), "\u2191 Subchannel #3"},
	    {channelTarget(-19), "\u2191 Subchannel #8"},
	    {channelTarget(-25), "\u2191 Subchannel #14"},
	    {channelTarget(1), "Lobby"},
	    {channelTarget(99), "Invalid"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ShortcutTargetWidget::describeTarget(c.target, services), QString::fromUtf8(c.text)) << c.text;
	}
}

TEST_F(ShortcutTargetDialogTest, TheDialogGivesBackWhatItsWidgetsSay) {
	const struct {
		const char *label;
		ShortcutTarget given;
		std::function< void(ShortcutTargetDialog &) > work;
		ShortcutTarget expected;
	} cases[] = {
	    {"a default target opens on the users with Current chosen", ShortcutTarget(),
	     [](ShortcutTargetDialog &d) {
		     // qcbTarget index 0 is the current selection, 1 users and 2 a channel, as the other
		     // cases show.
		     EXPECT_EQ(find< QComboBox >(d, "qcbTarget")->currentIndex(), 1);
		     EXPECT_EQ(find< QStackedWidget >(d, "qswStack")->currentWidget(), find< QWidget >(d, "qwUserPage"));
		     EXPECT_EQ(find< QListWidget >(d, "qlwUsers")->count(), 0);
		     EXPECT_EQ(find< QTreeWidget >(d, "qtwChannels")->currentItem()->text(0), QStringLiteral("Current"));
	     },
	     ShortcutTarget()},
	    {"the third subchannel of the parent, a group with spaces", ShortcutTarget(),
	     [](ShortcutTargetDialog &d) {
		     find< QComboBox >(d, "qcbTarget")->setCurrentIndex(2);
		     find< QTreeWidget >(d, "qtwChannels")
		         ->setCurrentItem(channelItem(d, QStringLiteral("\u2191 Subchannel #3")));
		     // The group is trimmed: "  admins " comes back as "admins".
		     find< QLineEdit >(d, "qleGroup")->setText(QStringLiteral("  admins "));
		     find< QCheckBox >(d, "qcbLinks")->setChecked(true);
	     },
	     [] {
		     // -14 is the parent's third subchannel, with links on.
		     ShortcutTarget t = channelTarget(-14, true);
		     t.group = QStringLiteral("admins");
		     return t;
	     }()},
	    {"users keep the channel chosen on the hidden page", userTarget({"a1"}),
	     [](ShortcutTargetDialog &d) {
		     // A user target still stores the channel (-1 for Root), the group and the
		     // force-centre flag chosen on the hidden page.
		     find< QTreeWidget >(d, "qtwChannels")->setCurrentItem(channelItem(d, QStringLiteral("Root")));
		     find< QLineEdit >(d, "qleGroup")->setText(QStringLiteral("mods"));
		     find< QCheckBox >(d, "qcbForceCenter")->setChecked(true);
	     },
	     [] {
		     ShortcutTarget t = userTarget({"a1"});
		     t.channel = -1;
		     t.group = QStringLiteral("mods");
		     t.ignorePositionalAudio = true;
		     return t;
	     }()},
	    {"the selection page's own flags count", channelTarget(-3, true, false),
	     [](ShortcutTargetDialog &d) {
		     // On the selection page, its own checkboxes decide links and children; the given
		     // channel -3 is not kept.
		     find< QComboBox >(d, "qcbTarget")->setCurrentIndex(0);
		     find< QCheckBox >(d, "qcbShoutLinks")->setChecked(false);
		     find< QCheckBox >(d, "qcbShoutSubchans")->setChecked(true);
	     },
	     [] {
		     ShortcutTarget t;
		     t.currentSelection = true;
		     t.users = false;
		     t.includeChildren = true;
		     return t;
	     }()},
	    {"a channel that is gone stays the target",
	     [] {
		     ShortcutTarget t = channelTarget(99);
		     t.group = QStringLiteral("ops");
		     return t;
	     }(),
	     [](ShortcutTargetDialog &d) { EXPECT_EQ(find< QTreeWidget >(d, "qtwChannels")->currentItem(), nullptr); },
	     [] {
		     ShortcutTarget t = channelTarget(99);
		     t.group = QStringLiteral("ops");
		     return t;
	     }()},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(edit(c.given, c.work), c.expected) << c.label;
	}
	// Cancel keeps the given channel even though the page was switched to users.
	EXPECT_EQ(edit(
	              channelTarget(-2),
	              [](ShortcutTargetDialog &d) { find< QComboBox >(d, "qcbTarget")->setCurrentIndex(1); }, false)
	              .channel,
	          -2)
	    << "Cancel keeps the channel";
}

TEST_F(ShortcutTargetDialogTest, FriendsComeFirstThenTheOtherConnectedUsers) {
	{
		// Scoped so this dialog is gone before data is added; with no friends and no session id,
		// nothing is offered.
		ShortcutTargetDialog alone(ShortcutTarget(), services);
		EXPECT_EQ(choices(alone), QStringList()) << "no friends, not synchronised: no entries, no separator";
	}
	database->addFriend(QStringLiteral("zed"), QStringLiteral("f1"));
	database->addFriend(QStringLiteral("Amy"), QStringLiteral("f2"));
	addUser(5, "me", "m1");
	addUser(7, "walt", "w1");
	addUser(8, "Carl", "c1");
	addUser(9, "nohash", "");
	// pal has a friend name but is not in the database, and the expected list leaves pal out
	// entirely.
	addUser(10, "pal", "p1")->friendName = QStringLiteral("pal");
	// Setting the own session and placing that user in the tree makes the dialog treat the server
	// as synchronised; the own user and the user without a hash are not offered.
	sessionId = 5;
	root->addClientUser(ClientUser::get(5));

	// The unknown hash "gone" shows as "#gone" and sorts first; the known one shows as the user's
	// name.
	ShortcutTargetDialog dialog(userTarget({"w1", "gone"}), services);
	EXPECT_EQ(choices(dialog), (QStringList{"Amy", "zed", "--", "Carl", "walt"}));
	auto *list = find< QListWidget >(dialog, "qlwUsers");
	ASSERT_EQ(list->count(), 2);
	EXPECT_EQ(list->item(0)->text(), QStringLiteral("#gone"));
	EXPECT_EQ(list->item(1)->text(), QStringLiteral("walt"));

	// The server's channels are listed below the relative ones when synchronised.
	EXPECT_NE(channelItem(dialog, QStringLiteral("Games")), nullptr);
	EXPECT_NE(channelItem(dialog, QStringLiteral("Server")), nullptr);

	find< QComboBox >(dialog, "qcbUser")->setCurrentIndex(0);
	click(find< QPushButton >(dialog, "qpbAdd"));
	// Adding the first entry (Amy, hash f2) twice stores it twice: duplicates are kept.
	click(find< QPushButton >(dialog, "qpbAdd"));
	list->setCurrentRow(0);
	// Removes row 0, the "#gone" entry, so only its hash leaves the list.
	click(find< QPushButton >(dialog, "qpbRemove"));
	dialog.accept();
	EXPECT_EQ(dialog.target().userNames, (QStringList{"w1", "f2", "f2"}));
}

TEST_F(ShortcutTargetDialogTest, TheServersChannelIsChosenByItsId) {
	sessionId = 5;
	addUser(5, "me", "m1");
	lobby->addClientUser(ClientUser::get(5));
	// Channel 2 preselects the Games item by id.
	ShortcutTargetDialog dialog(channelTarget(2), services);
	ASSERT_NE(find< QTreeWidget >(dialog, "qtwChannels")->currentItem(), nullptr);
	EXPECT_EQ(find< QTreeWidget >(dialog, "qtwChannels")->currentItem()->text(0), QStringLiteral("Games"));
	find< QTreeWidget >(dialog, "qtwChannels")->setCurrentItem(channelItem(dialog, QStringLiteral("Server")));
	dialog.accept();
	// Choosing the root item yields channel 0.
	EXPECT_EQ(dialog.target().channel, 0) << "the server's root item reads as id 0";
}

TEST_F(ShortcutTargetDialogTest, TheCellEditorOpensTheDialogAndTakesAnAcceptedTarget) {
	state->settings.shortcuts = {binding(12, {}, QVariant::fromValue(userTarget({})))};
	openPage();
	EXPECT_EQ(shown(0, 1), QStringLiteral("Empty"));
	// Cancel first, then accept, on the same binding.
	for (const bool accept : {false, true}) {
		editCell(0, 1);
		auto *widget = tree()->viewport()->findChild< ShortcutTargetWidget * >();
		ASSERT_NE(widget, nullptr);
		bool worked = false;
		// The zero-delay timer runs inside the modal loop that clicking qtbEdit starts; the click
		// returns only after the dialog closes, so worked is already set when checked.
		QTimer::singleShot(0, widget, [&] {
			auto *targets = qobject_cast< ShortcutTargetDialog * >(QApplication::activeModalWidget());
			ASSERT_NE(targets, nullptr) << "the dialog runs modally";
			worked = true;
			EXPECT_EQ(targets->windowTitle(), QStringLiteral("Whisper Target"));
			find< QComboBox >(*targets, "qcbTarget")->setCurrentIndex(2);
			find< QTreeWidget >(*targets, "qtwChannels")
			    ->setCurrentItem(channelItem(*targets, QStringLiteral("Parent")));
			targets->findChild< QDialogButtonBox * >()
			    ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
			    ->click();
		});
		click(widget->findChild< QToolButton * >(QStringLiteral("qtbEdit")));
		EXPECT_TRUE(worked);
		const QString expected = accept ? QStringLiteral("Parent") : QStringLiteral("Empty");
		EXPECT_TRUE(waitFor([&] { return shown(0, 1) == expected; }, 3000)) << qPrintable(shown(0, 1));
		if (!accept) {
			EXPECT_EQ(widget->target(), userTarget({})) << "Cancel leaves the editor's target";
			leaveCell();
		}
	}
	click(dialogButton(QDialogButtonBox::Apply));
	// Choosing Parent stores the relative id -2.
	EXPECT_EQ(state->settings.shortcuts.first().data.value< ShortcutTarget >(), channelTarget(-2));
}

/// The whisper bindings (index 12) of a list, by their targets.
QList< ShortcutTarget > whisperTargets(const QList< Shortcut > &shortcuts) {
	QList< ShortcutTarget > targets;
	for (const Shortcut &shortcut : shortcuts) {
		if (shortcut.index == 12) {
			EXPECT_EQ(shortcut.buttons, QList< QVariant >{keyButton(0x44)});
			targets << shortcut.data.value< ShortcutTarget >();
		}
	}
	return targets;
}

TEST_F(ShortcutTargetDialogTest, AChosenTargetIsReadBackFromTheServersRowsOrFromTheFile) {
	const QByteArray digest("0123456789abcdef0123");
	sessionId = 5;
	serverDigest = digest;
	addUser(5, "me", "m1");
	lobby->addClientUser(ClientUser::get(5));
	const struct {
		const char *item;
		int channel;
		bool forTheServer;
	} cases[] = {
	    {"Games", 2, true},
	    {"Parent", -2, false},
	};
	for (const auto &c : cases) {
		// Each case starts from fresh settings whose file lies in the test environment.
		state->settings = Settings();
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
		state->settings.shortcuts = {binding(1, {keyButton(0x43)}),
		                             binding(12, {keyButton(0x44)}, QVariant::fromValue(userTarget({})))};
		// Synchronised with the server: the live list holds its bindings, which the file leaves out.
		state->settings.shortcutsHoldServerBindings = true;
		// Starts the case with no stored server rows for this digest.
		database->setShortcuts(digest, {});
		openPage();
		editCell(1, 1);
		auto *widget = tree()->viewport()->findChild< ShortcutTargetWidget * >();
		ASSERT_NE(widget, nullptr) << c.item;
		QTimer::singleShot(0, widget, [&] {
			auto *targets = qobject_cast< ShortcutTargetDialog * >(QApplication::activeModalWidget());
			ASSERT_NE(targets, nullptr);
			find< QComboBox >(*targets, "qcbTarget")->setCurrentIndex(2);
			QTreeWidgetItem *item = channelItem(*targets, QLatin1String(c.item));
			ASSERT_NE(item, nullptr) << c.item;
			find< QTreeWidget >(*targets, "qtwChannels")->setCurrentItem(item);
			targets->findChild< QDialogButtonBox * >()->button(QDialogButtonBox::Ok)->click();
		});
		click(widget->findChild< QToolButton * >(QStringLiteral("qtbEdit")));
		EXPECT_TRUE(waitFor([&] { return shown(1, 1) == QLatin1String(c.item); }, 3000)) << qPrintable(shown(1, 1));
		// OK saves the page before the dialog is destroyed.
		click(dialogButton(QDialogButtonBox::Ok));
		dialog.reset();

		// A restart reads the settings file; the next synchronisation with the server its rows.
		Settings reread;
		reread.settingsLocation = state->settings.settingsLocation;
		reread.load(reread.settingsLocation);
		database.reset();
		// The server rows are read back through a newly opened Database.
		database = std::make_unique< Database >(QStringLiteral("shortcut-page-reread"));
		const QList< ShortcutTarget > inFile = whisperTargets(reread.shortcuts);
		const QList< ShortcutTarget > forServer = whisperTargets(database->shortcuts(digest));
		// Games (server channel 2) goes only to the server rows; Parent (-2, relative) goes only
		// to the file.
		const QList< ShortcutTarget > chosen{channelTarget(c.channel)};
		EXPECT_EQ(forServer, c.forTheServer ? chosen : QList< ShortcutTarget >()) << c.item;
		EXPECT_EQ(inFile, c.forTheServer ? QList< ShortcutTarget >() : chosen) << c.item;
		// The action-1 binding stays first in the file in both cases.
		EXPECT_EQ(reread.shortcuts.first().index, 1) << "the other binding stays in the file";
	}
}

} // namespace
