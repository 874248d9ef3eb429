/*
 * Tests for the global shortcut settings page, run through the ShortcutPageTest fixture. Each test
 * seeds state->settings, opens the page, works its controls and dialog buttons, and then checks
 * several things: the rows shown, the page's workingList, the live settings, the settings file,
 * the shortcut database and the global engine. flag builds a page binding for a bool setting.
 * fileBindings reads the stored bindings back out of the JSON settings file. Between them the
 * tests follow a binding from the rows to each place it ends up, and record when Apply, Ok, Cancel
 * or a running session decides where it goes.
 */
#include "ShortcutPageTest.h"

#include "ui/config/ConfigPages.h"
#include "ui/config/ShortcutEditors.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>

#include <gtest/gtest.h>

namespace {

using GlobalShortcutConfigTest = ShortcutPageTest;

// Builds a PageBinding for a bool Settings member. The reader wraps the member in a QVariant and
// the changer inverts it, so the changed value checkBindings uses always differs from the loaded
// one.
PageBinding flag(const char *key, const char *control, bool Settings::*member) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member](Settings &s) { s.*member = !(s.*member); }};
}

/// The stored bindings of the settings file, as index and button count.
QStringList fileBindings(const QString &path) {
	// A missing or unreadable file yields the single entry "no file", so a comparison fails with a
	// visible reason instead of looking like a file that has no bindings.
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return {QStringLiteral("no file")};
	}
	// Invalid JSON, or a missing "shortcuts" or "defined" key, gives an empty object or array, so
	// the result is then an empty list rather than an error.
	const QJsonObject shortcuts =
	    QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("shortcuts")).toObject();
	QStringList found;
	for (const QJsonValue &entry : shortcuts.value(QStringLiteral("defined")).toArray()) {
		const QJsonObject object = entry.toObject();
		// Each stored binding becomes "index:buttons"; for example, action 3 with one button gives
		// "3:1", as the Ok test below expects.
		found << QStringLiteral("%1:%2")
		             .arg(object.value(QStringLiteral("index")).toInt())
		             .arg(object.value(QStringLiteral("buttons")).toArray().size());
	}
	return found;
}

// Each engine switch must be read from, and written back to, its own Settings member through the
// named check box on the "Shortcuts" page.
TEST_F(GlobalShortcutConfigTest, TheEngineSwitchesFollowTheSettings) {
	checkBindings(QStringLiteral("Shortcuts"),
	              {
	                  flag("enable_global_shortcuts", "qcbEnableGlobalShortcuts", &Settings::enable_global_shortcuts),
	                  flag("win_uiaccess", "qcbEnableUIAccess", &Settings::win_uiaccess),
	                  flag("enable_gkey", "qcbEnableGKey", &Settings::enable_gkey),
	                  flag("enable_xbox_win", "qcbEnableXboxInput", &Settings::enable_xbox_win),
	              });
}

TEST_F(GlobalShortcutConfigTest, BindingsAreShownSortedAndResetOrRestoredLikeTheOtherSettings) {
	// Two bindings share action 3, one is unassigned (-1) and one names action 77, which the page
	// does not know; their data are 1, none, a string and 5.
	const QList< Shortcut > live{
	    binding(3, {keyButton(0x10)}, 1),
	    binding(-1, {keyButton(0x11)}),
	    binding(3, {keyButton(0x12), QVariant::fromValue(InputMouse::Side1)}, QStringLiteral("wrong type")),
	    binding(77, {keyButton(0x13)}, 5),
	};
	state->settings.shortcuts = live;
	openPage();
	// Only three columns are shown, which the message ties to this engine not supporting
	// suppression.
	EXPECT_EQ(tree()->columnCount(), 3) << "this engine cannot suppress";
	// Rows are sorted by index: -1 first, then the two bindings for action 3 in their original
	// order (0x10 before 0x12), then 77. Both -1 and the unknown 77 display as "Unassigned".
	EXPECT_EQ(shownColumn(0), (QStringList{"Unassigned", "Mute Self", "Mute Self", "Unassigned"}));
	// Data 1 shows "On". The string data falls back to the action's default, shown as "Toggle" and
	// stored as 0. The unassigned row and 77 show nothing.
	EXPECT_EQ(shownColumn(1), (QStringList{"", "On", "Toggle", ""}))
	    << "a foreign data type takes the action's default, an unknown action has none";
	// This is the list after sorting: the string data of the second action-3 binding became 0, and
	// the data 5 of action 77 was dropped.
	const QList< Shortcut > normalised{
	    binding(-1, {keyButton(0x11)}),
	    binding(3, {keyButton(0x10)}, 1),
	    binding(3, {keyButton(0x12), QVariant::fromValue(InputMouse::Side1)}, 0),
	    binding(77, {keyButton(0x13)}),
	};
	// The page is found by its registered name so the test can read workingList, which is built
	// from the rows rather than from the settings.
	auto *page = qobject_cast< GlobalShortcutConfig * >(ConfigDialog::pageByName(GlobalShortcutConfig::name));
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->workingList(), normalised) << "the list follows the rows";

	// RestoreDefaults fills the rows from a default-constructed Settings. Reset then brings back
	// the loaded rows in their sorted, normalised form, not the raw live list.
	click(pageButton(QDialogButtonBox::RestoreDefaults));
	EXPECT_EQ(tree()->topLevelItemCount(), Settings().shortcuts.size());
	EXPECT_EQ(page->workingList(), Settings().shortcuts);
	click(pageButton(QDialogButtonBox::Reset));
	EXPECT_EQ(page->workingList(), normalised);

	// Apply stores the normalised list, and a change of bindings alone does not ask for a restart.
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(state->settings.shortcuts, normalised);
	EXPECT_FALSE(state->settings.requireRestartToApply);
}

TEST_F(GlobalShortcutConfigTest, AddPutsAnEmptyRowFirstAndRemoveTakesTheCurrentOne) {
	// The stored bindings are action 1 and action 3, the latter with data 0.
	state->settings.shortcuts = {binding(1, {keyButton(0x43)}), binding(3, {keyButton(0x44)}, 0)};
	openPage();
	QPushButton *add = control< QPushButton >("qpbAdd");
	QPushButton *remove = control< QPushButton >("qpbRemove");
	// Remove starts disabled because no row is current.
	EXPECT_FALSE(remove->isEnabled());

	// A new row goes to the top, with no action, no data and no buttons.
	click(add);
	ASSERT_EQ(tree()->topLevelItemCount(), 3);
	EXPECT_EQ(shown(0, 0), QStringLiteral("Unassigned"));
	EXPECT_EQ(shown(0, 1), QString());
	EXPECT_EQ(shown(0, 2), QStringLiteral("No buttons assigned"));
	QWidget *focused = dialog->focusWidget();
	EXPECT_TRUE(focused == tree() || tree()->isAncestorOf(focused)) << "the tree takes the focus";

	// A second new row goes behind the first, before the assigned ones.
	click(add);
	EXPECT_EQ(shownColumn(0), (QStringList{"Unassigned", "Unassigned", "Push-to-Talk", "Mute Self"}));

	// Row 2 is the action-1 binding, shown as "Push-to-Talk". Removing it leaves no row current,
	// which disables Remove again.
	tree()->setCurrentItem(tree()->topLevelItem(2));
	EXPECT_TRUE(remove->isEnabled());
	click(remove);
	EXPECT_EQ(shownColumn(0), (QStringList{"Unassigned", "Unassigned", "Mute Self"}));
	EXPECT_EQ(tree()->currentItem(), nullptr);
	EXPECT_FALSE(remove->isEnabled());
	click(remove);
	EXPECT_EQ(tree()->topLevelItemCount(), 3) << "nothing current, nothing removed";

	// The two new rows are saved as empty bindings with index -1, in row order, ahead of the
	// remaining assigned one.
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(state->settings.shortcuts,
	          (QList< Shortcut >{binding(-1), binding(-1), binding(3, {keyButton(0x44)}, 0)}));
}

TEST_F(GlobalShortcutConfigTest, TheEnableBoxIsShownAndTheEngineFollowsItOnApplyOnly) {
	// With global shortcuts off at open, the tree, Add and Remove all start disabled.
	state->settings.enable_global_shortcuts = false;
	openPage();
	QCheckBox *enable = control< QCheckBox >("qcbEnableGlobalShortcuts");
	EXPECT_TRUE(enable->isVisible()) << "this engine can be switched off";
	EXPECT_FALSE(tree()->isEnabled());
	EXPECT_FALSE(control("qpbAdd")->isEnabled());
	EXPECT_FALSE(control("qpbRemove")->isEnabled());

	// Toggling the box enables the tree and Add at once, but the engine changes only when Apply is
	// pressed.
	toggle("qcbEnableGlobalShortcuts");
	EXPECT_TRUE(tree()->isEnabled());
	EXPECT_TRUE(control("qpbAdd")->isEnabled());
	ASSERT_NE(GlobalShortcutEngine::engine, nullptr);
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_TRUE(GlobalShortcutEngine::engine->isEnabled());
	toggle("qcbEnableGlobalShortcuts");
	EXPECT_TRUE(GlobalShortcutEngine::engine->isEnabled()) << "nothing reaches the engine before Apply";
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_FALSE(GlobalShortcutEngine::engine->isEnabled());
	EXPECT_FALSE(state->settings.enable_global_shortcuts);
	// The box is toggled back on and then cancelled, so the engine keeps the state of the last
	// Apply.
	toggle("qcbEnableGlobalShortcuts");
	click(dialogButton(QDialogButtonBox::Cancel));
	EXPECT_FALSE(GlobalShortcutEngine::engine->isEnabled()) << "Cancel leaves the engine as the settings say";
	// GlobalShortcutEngine::engine is global, so the test switches it back on for the tests that
	// follow.
	GlobalShortcutEngine::engine->setEnabled(true);
}

TEST_F(GlobalShortcutConfigTest, OnlyARealChangeOfAnEngineBoxAsksForARestart) {
	// Each case lists the controls to toggle before Apply and whether requireRestartToApply must
	// then be set.
	const struct {
		const char *label;
		std::vector< const char * > clicked;
		bool restart;
	} cases[] = {
	    {"a new binding", {"qpbAdd"}, false},
	    {"XInput off and on again", {"qcbEnableXboxInput", "qcbEnableXboxInput"}, false},
	    {"XInput", {"qcbEnableXboxInput"}, true},
	    {"GKey", {"qcbEnableGKey"}, true},
	    {"UIAccess", {"qcbEnableUIAccess"}, true},
	};
	for (const auto &c : cases) {
		// Each case starts from default Settings with the file in the test environment, and resets
		// the dialog at the end so the next case opens a fresh page.
		state->settings = Settings();
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
		openPage();
		// Toggling XInput twice returns it to its loaded value, so only a real difference from the
		// loaded value asks for a restart.
		for (const char *name : c.clicked) {
			toggle(name);
		}
		click(dialogButton(QDialogButtonBox::Apply));
		EXPECT_EQ(state->settings.requireRestartToApply, c.restart) << c.label;
		dialog.reset();
	}
}

TEST_F(GlobalShortcutConfigTest, ChoosingAnActionGivesTheRowItsDataAndTheEngineItsBinding) {
	state->settings.shortcuts = {binding(-1, {keyButton(0x43)})};
	openPage();
	// Editing the Function cell opens a ShortcutActionWidget inside the tree's viewport.
	editCell(0, 0);
	auto *chooser = tree()->viewport()->findChild< ShortcutActionWidget * >();
	ASSERT_NE(chooser, nullptr) << "the Function cell opens the action chooser";
	chooser->comboBox()->setCurrentIndex(chooser->comboBox()->findText(QStringLiteral("Mute Self")));
	// Tab moves focus out of the chooser, which commits the choice to the row and fills in the new
	// action's default data.
	QTest::keyClick(chooser, Qt::Key_Tab);
	EXPECT_EQ(shown(0, 0), QStringLiteral("Mute Self"));
	EXPECT_EQ(shown(0, 1), QStringLiteral("Toggle")) << "the new action's default data";

	click(dialogButton(QDialogButtonBox::Ok));
	// Ok saves the row as action 3 with data 0, and the file keeps it as "3:1".
	EXPECT_EQ(state->settings.shortcuts, (QList< Shortcut >{binding(3, {keyButton(0x43)}, 0)}));
	EXPECT_EQ(fileBindings(state->settings.settingsLocation), QStringList{"3:1"});
	// A press and a release of the bound key must reach the engine as "3+" and "3-". waitFor polls
	// until two events have been recorded.
	fired.clear();
	key(0x43, true);
	key(0x43, false);
	EXPECT_TRUE(waitFor([this] { return fired.size() >= 2; }));
	EXPECT_EQ(fired, (QStringList{"3+", "3-"})) << "the engine took the new binding on Apply";
}

TEST_F(GlobalShortcutConfigTest, ServerBindingsGoToTheServerAndChannelBindingsMadeOfflineToTheFile) {
	// An own binding for action 1 and a channel binding for action 23.
	const QList< Shortcut > edited{
	    binding(1, {keyButton(0x43)}),
	    binding(23, {keyButton(0x44)}, QVariant::fromValue(ChannelTarget(2))),
	};
	// inFile is the expected file listing, and inDatabase is how many bindings the database must
	// hold under the server digest.
	const struct {
		const char *label;
		bool synchronized;
		QStringList inFile;
		int inDatabase;
	} cases[] = {
	    {"synchronised with a server", true, {"1:1"}, 1},
	    {"disconnected", false, {"1:1", "23:1"}, 0},
	};
	for (const auto &c : cases) {
		state->settings = Settings();
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
		state->settings.shortcuts = edited;
		// While synchronised, the list holds the server's bindings, which the file leaves out.
		state->settings.shortcutsHoldServerBindings = c.synchronized;
		// A session id of 0 and an empty digest stand for no server connection.
		sessionId = c.synchronized ? 5 : 0;
		serverDigest = c.synchronized ? QByteArray("0123456789abcdef0123") : QByteArray();
		openPage();
		click(dialogButton(QDialogButtonBox::Ok));
		// In both cases the live list keeps both bindings; only where they are stored differs.
		// Synchronised, the channel binding goes to the database and the file keeps "1:1".
		// Disconnected, the file keeps both and the database stays empty.
		EXPECT_EQ(state->settings.shortcuts, edited) << c.label;
		EXPECT_EQ(fileBindings(state->settings.settingsLocation), c.inFile) << c.label;
		const QList< Shortcut > stored = database->shortcuts("0123456789abcdef0123");
		ASSERT_EQ(stored.size(), c.inDatabase) << c.label;
		if (!stored.isEmpty()) {
			EXPECT_EQ(stored.first(), edited.at(1)) << c.label;
		}
		// The dialog and the database entry are cleared so the next case starts without the
		// previous case's stored bindings.
		dialog.reset();
		database->setShortcuts("0123456789abcdef0123", {});

		// A restart reads back what the file kept.
		Settings reread;
		reread.settingsLocation = state->settings.settingsLocation;
		reread.load(reread.settingsLocation);
		EXPECT_EQ(reread.shortcuts.size(), c.inFile.size()) << c.label;
	}
}

TEST_F(GlobalShortcutConfigTest, ASessionThatBeginsOrEndsWhileThePageIsOpenKeepsTheServersBindings) {
	// own belongs to the user, servers comes from the server, and madeOnThePage is created on the
	// page during the test.
	const Shortcut own = binding(1, {keyButton(0x43)});
	const Shortcut servers = binding(23, {keyButton(0x44)}, QVariant::fromValue(ChannelTarget(2)));
	const Shortcut madeOnThePage = binding(23, {keyButton(0x45)}, QVariant::fromValue(ChannelTarget(1)));
	const QByteArray digest("0123456789abcdef0123");
	const struct {
		const char *label;
		bool connectedAtOpen;
		QList< Shortcut > applied;
	} cases[] = {
	    // The server's binding went to its rows at the end; the page must not bring it back.
	    {"the session ends", true, {own, madeOnThePage}},
	    // The server's binding joined the live list meanwhile; the page must not drop it.
	    {"the session begins", false, {own, madeOnThePage, servers}},
	};
	for (const auto &c : cases) {
		state->settings = Settings();
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
		// When connected at open, the live list also holds the server's binding and the digest is
		// set.
		state->settings.shortcuts = c.connectedAtOpen ? QList< Shortcut >{own, servers} : QList< Shortcut >{own};
		serverDigest = c.connectedAtOpen ? digest : QByteArray();
		openPage();
		click(control< QPushButton >("qpbAdd"));
		// Leaving the cell closes any open editor on the new row before its data is written
		// directly below.
		leaveCell();
		auto *page = qobject_cast< GlobalShortcutConfig * >(ConfigDialog::pageByName(GlobalShortcutConfig::name));
		// The user makes a channel binding (the new row, as the editors would leave it).
		QTreeWidgetItem *row = tree()->topLevelItem(0);
		row->setData(0, Qt::DisplayRole, 23U);
		row->setData(1, Qt::DisplayRole, QVariant::fromValue(ChannelTarget(1)));
		row->setData(2, Qt::DisplayRole, QVariantList{keyButton(0x45)});
		ASSERT_TRUE(page->workingList().contains(madeOnThePage)) << c.label;

		// Meanwhile the main window merges or removes the server's bindings.
		if (c.connectedAtOpen) {
			state->settings.shortcuts = {own};
			serverDigest.clear();
		} else {
			state->settings.shortcuts << servers;
			serverDigest = digest;
		}
		// Apply must merge the page's own rows with the live list as it is now. An ended session
		// must not bring the server's binding back, and a new session must not lose it.
		click(dialogButton(QDialogButtonBox::Apply));
		QList< Shortcut > applied = state->settings.shortcuts;
		// stable_sort orders the applied list by index while keeping equal indices in their
		// applied order, so madeOnThePage must come before servers.
		std::stable_sort(applied.begin(), applied.end(),
		                 [](const Shortcut &a, const Shortcut &b) { return a.index < b.index; });
		EXPECT_EQ(applied, c.applied) << c.label;
		dialog.reset();
	}
}

TEST_F(GlobalShortcutConfigTest, RegisteredAfterTheUserInterfacePageAndBeforeTheNetworkPage) {
	// The fixture's registrations are cleared so the dialog holds only the general pages plus the
	// shortcut page.
	registrations.clear();
	registrations = registerGeneralConfigPages(LookConfigServices());
	for (auto &registration : registerShortcutConfigPage(services)) {
		registrations.push_back(std::move(registration));
	}
	openDialog();
	QListWidget *list = control< QListWidget >("qlwIcons");
	// Four pages are expected, with Shortcuts placed directly between User Interface and Network.
	ASSERT_EQ(list->count(), 4);
	EXPECT_EQ(list->item(0)->text(), QStringLiteral("User Interface"));
	EXPECT_EQ(list->item(1)->text(), QStringLiteral("Shortcuts"));
	EXPECT_EQ(list->item(2)->text(), QStringLiteral("Network"));
	EXPECT_NE(ConfigDialog::pageByName(QStringLiteral("GlobalShortcutConfig")), nullptr);
}

} // namespace
