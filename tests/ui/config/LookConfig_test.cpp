/*
 * Exercises the User Interface settings page through the dialog harness. Each test seeds
 * state->settings, opens the dialog, drives named child widgets and checks what Apply, OK or Reset
 * writes back. The fixture builds a fake translations folder and an in-memory theme map. It hands
 * the page a LookConfigServices whose callbacks count theme reads, record dock title bar toggles
 * and return a clock value that the test sets by hand. SetUp registers the page factory before any
 * openDialog call, and the service lambdas capture this, so the fixture must outlive every dialog
 * it opens.
 */
#include "ConfigPageTest.h"

#include "ui/config/LookConfig.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

// Builds a style record with only its two name fields set; every other field keeps its default.
ThemeInfo::StyleInfo style(const QString &theme, const QString &name) {
	ThemeInfo::StyleInfo info;
	info.themeName = theme;
	info.styleName = name;
	return info;
}

class LookConfigTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		// Both folders must exist before the page is built, because the page lists translation
		// files and follows changes in the themes folder.
		ASSERT_TRUE(QDir().mkpath(themesFolder()));
		ASSERT_TRUE(QDir().mkpath(translationsFolder()));
		// Empty files are enough because only file names matter here. The four palvor_ files yield
		// the codes tr, de, eo and zz, while other_fr.qm has another prefix and must not appear in
		// the language list.
		for (const char *file : {"palvor_tr.qm", "palvor_de.qm", "palvor_eo.qm", "palvor_zz.qm", "other_fr.qm"}) {
			QFile qm(QDir(translationsFolder()).filePath(QLatin1String(file)));
			// Opening for writing creates the empty file, and the QFile closes it when it leaves
			// scope.
			ASSERT_TRUE(qm.open(QIODevice::WriteOnly));
		}
		// Two themes: Lake with two styles and Palvor with one. The tests expect Palvor to be
		// labelled Classic, so the label shown is not simply the map key.
		ThemeInfo lake{QStringLiteral("Lake"), {}};
		lake.styles.insert(QStringLiteral("Dawn"), style(QStringLiteral("Lake"), QStringLiteral("Dawn")));
		lake.styles.insert(QStringLiteral("Dusk"), style(QStringLiteral("Lake"), QStringLiteral("Dusk")));
		ThemeInfo classic{QStringLiteral("Palvor"), {}};
		classic.styles.insert(QStringLiteral("Lite"), style(QStringLiteral("Palvor"), QStringLiteral("Lite")));
		themes.insert(lake.name, lake);
		themes.insert(classic.name, classic);
		// No palvor_en.qm exists, so every test starts from a language the combo does not list.
		state->settings.language = QStringLiteral("en");

		LookConfigServices services;
		// Each call counts as one read and returns the map as it is now, so a test can insert a
		// theme later and see it after a reload.
		services.themes = [this] {
			++themeReads;
			return themes;
		};
		// Points the page at the fixture's themes folder, the one the reload test writes files
		// into.
		services.userThemesDirectory = [this] { return QDir(themesFolder()); };
		services.translationsDirectory = translationsFolder();
		// Keeps every value in call order, so tests can check the last toggle after each Apply.
		services.setDockTitleBarsEnabled = [this](bool enabled) { dockTitleBars.append(enabled); };
		// Returns the test-controlled now, so the timing of a reload depends on this value and not
		// on real elapsed time.
		services.clock = [this] { return now; };
		// The factory captures services by value; its callbacks still reach this fixture through
		// the captured this pointer.
		registerPage(1100,
		             [services](Settings &settings) -> ConfigWidget * { return new LookConfig(settings, services); });
	}
	QString themesFolder() const { return env.path(QStringLiteral("data/Themes")); }
	QString translationsFolder() const { return env.path(QStringLiteral("translations")); }
	// Collects the item labels in display order so that a whole combo can be compared in one
	// assertion.
	QStringList comboTexts(const char *name) {
		QStringList texts;
		QComboBox *box = control< QComboBox >(name);
		for (int i = 0; i < box->count(); ++i) {
			texts << box->itemText(i);
		}
		return texts;
	}
	// Applies without closing the dialog, which lets a test change controls and apply again on the
	// same page.
	void saveAndApply() { click(dialogButton(QDialogButtonBox::Apply)); }

	// Served as is by the themes callback; inserting into it changes what the next reload sees.
	ThemeMap themes;
	// Counts themes() calls, so a test can tell how many reloads happened after a snapshot.
	int themeReads = 0;
	// The value returned by the clock service; the reload test moves it by hand.
	std::int64_t now = 0;
	QList< bool > dockTitleBars;
};

// Binding for a bool setting. The reader returns the member and the changer flips it, so the
// changed value always differs from the loaded one.
PageBinding flag(const char *key, const char *control, bool Settings::*member) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member](Settings &s) { s.*member = !(s.*member); }};
}

// The changer writes a fixed value, so other must differ from the value the binding starts with or
// the change cannot be seen.
PageBinding number(const char *key, const char *control, int Settings::*member, int other) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member, other](Settings &s) { s.*member = other; }};
}

// Same scheme for strings: the changer stores other, which must differ from the starting text.
PageBinding text(const char *key, const char *control, QString Settings::*member, const char *other) {
	return {key, control, [member](const Settings &s) { return QVariant(s.*member); },
	        [member, other](Settings &s) { s.*member = QLatin1String(other); }};
}

// The reader returns the enum as an int, so it compares as an integer, the same way the proxy type
// binding in the network tests does.
template < typename Enum >
PageBinding choice(const char *key, const char *control, Enum Settings::*member, Enum other) {
	return {key, control, [member](const Settings &s) { return QVariant(int(s.*member)); },
	        [member, other](Settings &s) { s.*member = other; }};
}

TEST_F(LookConfigTest, EverySettingHasItsControl) {
	using W = Settings::WindowLayout;
	// The window layout is one setting spread over radio buttons. Each button reads true only when
	// the setting equals its layout, and every change sets Custom.
	auto layoutButton = [](const char *control, W layout) {
		return PageBinding{"window_layout", control,
		                   [layout](const Settings &s) { return QVariant(s.window_layout == layout); },
		                   [](Settings &s) { s.window_layout = W::Custom; }};
	};
	// Passes the page title and one binding per setting; each binding pairs a settings key with
	// the object name of its control.
	checkBindings(
	    QStringLiteral("User Interface"),
	    {
	        layoutButton("qrbLStacked", W::Stacked),
	        layoutButton("qrbLCustom", W::Custom),
	        flag("high_contrast_mode", "qcbHighContrast", &Settings::high_contrast_mode),
	        flag("display_transmit_mode_combobox", "qcbShowTransmitModeComboBox",
	             &Settings::display_transmit_mode_combobox),
	        choice("always_on_top", "qcbAlwaysOnTop", &Settings::always_on_top, Settings::AlwaysOnTop::InNormal),
	        flag("display_context_menu_entries_in_menu_bar", "qcbShowContextMenuInMenuBar",
	             &Settings::display_context_menu_entries_in_menu_bar),
	        choice("quit_behavior", "qcbQuitBehavior", &Settings::quit_behavior,
	               Settings::QuitBehavior::MinimizeWhenConnected),
	        flag("show_developer_menu", "qcbEnableDeveloperMenu", &Settings::show_developer_menu),
	        flag("lock_layout", "qcbLockLayout", &Settings::lock_layout),
	        flag("hide_in_tray", "qcbHideTray", &Settings::hide_in_tray),
	        flag("display_talking_state_in_tray", "qcbStateInTray", &Settings::display_talking_state_in_tray),
	        choice("user_action", "qcbSearchUserAction", &Settings::user_action,
	               Search::SearchActions::UserAction::None),
	        choice("channel_action", "qcbSearchChannelAction", &Settings::channel_action,
	               Search::SearchActions::ChannelAction::None),
	        choice("channel_drag_mode", "qcbChannelDrag", &Settings::channel_drag_mode,
	               Settings::ChannelDragMode::Move),
	        choice("user_drag_mode", "qcbUserDrag", &Settings::user_drag_mode, Settings::ChannelDragMode::Ask),
	        choice("channel_expansion_mode", "qcbExpand", &Settings::channel_expansion_mode,
	               Settings::ChannelExpansionMode::AllChannels),
	        flag("display_users_before_channels", "qcbUsersTop", &Settings::display_users_before_channels),
	        flag("display_user_count", "qcbShowUserCount", &Settings::display_user_count),
	        flag("display_volume_adjustments", "qcbShowVolumeAdjustments", &Settings::display_volume_adjustments),
	        flag("display_nicknames_only", "qcbShowNicknamesOnly", &Settings::display_nicknames_only),
	        flag("use_selected_item_as_chatbar_target", "qcbChatBarUseSelection",
	             &Settings::use_selected_item_as_chatbar_target),
	        flag("filter_hides_empty_channel", "qcbFilterHidesEmptyChannels", &Settings::filter_hides_empty_channel),
	        flag("users_always_visible", "qcbUsersAlwaysVisible", &Settings::users_always_visible),
	        flag("local_user_stays_visible", "qcbLocalUserVisible", &Settings::local_user_stays_visible),
	        flag("abbreviate_channel_names", "qcbAbbreviateChannelNames", &Settings::abbreviate_channel_names),
	        flag("abbreviate_current_channel_name", "qcbAbbreviateCurrentChannel",
	             &Settings::abbreviate_current_channel_name),
	        flag("display_local_listeners", "qcbShowLocalListeners", &Settings::display_local_listeners),
	        number("relative_font_size", "qsbRelFontSize", &Settings::relative_font_size, 150),
	        number("silent_user_lifetime", "qsbSilentUserLifetime", &Settings::silent_user_lifetime, 45),
	        number("channel_hierarchy_depth", "qsbChannelHierarchyDepth", &Settings::channel_hierarchy_depth, 4),
	        number("max_channel_name_length", "qsbMaxNameLength", &Settings::max_channel_name_length, 12),
	        number("name_prefix_count", "qsbPrefixCharCount", &Settings::name_prefix_count, 5),
	        number("name_postfix_count", "qsbPostfixCharCount", &Settings::name_postfix_count, 1),
	        text("abbreviation_replacement", "qleAbbreviationReplacement", &Settings::abbreviation_replacement, "~"),
	        text("channel_name_separator", "qleChannelSeparator", &Settings::channel_name_separator, " > "),
	    });
}

// System default comes first. A code with no known language, zz, is shown as the bare code, while
// tr and de get native names with the code in brackets.
TEST_F(LookConfigTest, LanguagesComeFromTheTranslationFiles) {
	openDialog();
	EXPECT_EQ(comboTexts("qcbLanguage"), QStringList({QStringLiteral("System default"), QStringLiteral("Deutsch (de)"),
	                                                  LookConfig::languageEntryText(QStringLiteral("eo")),
	                                                  QStringLiteral("Türkçe (tr)"), QStringLiteral("zz")}));
	// Only the suffix is checked for eo, because the label before it comes from
	// LookConfig::languageEntryText itself.
	EXPECT_TRUE(LookConfig::languageEntryText(QStringLiteral("eo")).endsWith(QStringLiteral(" (eo)")));
	// The item data holds the bare code, which is the value that gets stored.
	EXPECT_EQ(control< QComboBox >("qcbLanguage")->itemData(4).toString(), QStringLiteral("zz"));
	// Everything after the first underscore is kept, so a region suffix survives: palvor_pt_BR.qm
	// gives pt_BR.
	EXPECT_EQ(LookConfig::languageCodeOfFile(QStringLiteral("palvor_pt_BR.qm")), QStringLiteral("pt_BR"));

	QComboBox *language = control< QComboBox >("qcbLanguage");
	// Index 3 is Türkçe (tr) in the list checked above, so saving must store tr.
	language->setCurrentIndex(3);
	saveAndApply();
	EXPECT_EQ(state->settings.language, QStringLiteral("tr"));
	EXPECT_TRUE(state->settings.requireRestartToApply);
}

TEST_F(LookConfigTest, OnlyLanguageThemeAndUserOrderAskForARestart) {
	const struct {
		const char *what;
		std::function< void() > change;
		bool restart;
	} cases[] = {
	    {"nothing", [] {}, false},
	    {"a box without restart", [this] { control< QCheckBox >("qcbShowUserCount")->click(); }, false},
	    {"users above channels", [this] { control< QCheckBox >("qcbUsersTop")->click(); }, true},
	    {"language", [this] { control< QComboBox >("qcbLanguage")->setCurrentIndex(1); }, true},
	    {"theme", [this] { control< QComboBox >("qcbTheme")->setCurrentIndex(2); }, true},
	};
	// Each case resets the settings and opens a fresh dialog, so one case's change cannot leak
	// into the next. The theme starts at Lake - Dawn, so index 2, Lake - Dusk, is a real change.
	for (const auto &c : cases) {
		state->settings = Settings();
		state->settings.language = QStringLiteral("en");
		state->settings.theme = QStringLiteral("Lake");
		state->settings.theme_style = QStringLiteral("Dawn");
		openDialog();
		c.change();
		saveAndApply();
		// Only the users-above-channels box, the language and the theme should ask for a restart;
		// the user count box and doing nothing should not.
		EXPECT_EQ(state->settings.requireRestartToApply, c.restart) << c.what;
		// Destroys the dialog so the next openDialog builds a new page from the reset settings.
		dialog.reset();
	}
}

// Items show the label and the style, but the stored theme is the map key: picking Classic - Lite
// must save Palvor and Lite.
TEST_F(LookConfigTest, ThemesAreListedByThemeAndStyleAndChosenByName) {
	state->settings.theme = QStringLiteral("Lake");
	state->settings.theme_style = QStringLiteral("Dusk");
	openDialog();
	EXPECT_EQ(comboTexts("qcbTheme"), QStringList({QStringLiteral("None"), QStringLiteral("Lake - Dawn"),
	                                               QStringLiteral("Lake - Dusk"), QStringLiteral("Classic - Lite")}));
	QComboBox *theme = control< QComboBox >("qcbTheme");
	// Lake - Dusk sits at index 2, after None and Lake - Dawn.
	EXPECT_EQ(theme->currentIndex(), 2);
	theme->setCurrentIndex(3);
	saveAndApply();
	EXPECT_EQ(state->settings.theme, QStringLiteral("Palvor"));
	EXPECT_EQ(state->settings.theme_style, QStringLiteral("Lite"));
	theme->setCurrentIndex(0);
	saveAndApply();
	// Choosing None at index 0 must clear the theme and the style together.
	EXPECT_TRUE(state->settings.theme.isEmpty()) << "None clears both";
	EXPECT_TRUE(state->settings.theme_style.isEmpty());
}

// A stored theme and language with no entry open at index 0, yet OK must keep the stored values
// instead of saving the empty entries.
TEST_F(LookConfigTest, AMissingThemeOrLanguageKeepsItsValueUntilAnotherIsPicked) {
	state->settings.theme = QStringLiteral("Drenot");
	state->settings.theme_style = QStringLiteral("Dark");
	state->settings.language = QStringLiteral("ja");
	openDialog();
	EXPECT_EQ(control< QComboBox >("qcbTheme")->currentIndex(), 0);
	EXPECT_EQ(control< QComboBox >("qcbLanguage")->currentIndex(), 0);
	click(dialogButton(QDialogButtonBox::Ok));
	EXPECT_EQ(state->settings.theme, QStringLiteral("Drenot"));
	EXPECT_EQ(state->settings.theme_style, QStringLiteral("Dark"));
	EXPECT_EQ(state->settings.language, QStringLiteral("ja"));
	EXPECT_FALSE(state->settings.requireRestartToApply) << "nothing changed, nothing to restart for";

	// Picking "None" and "System default" by hand stores them.
	openDialog();
	QComboBox *theme = control< QComboBox >("qcbTheme");
	QComboBox *language = control< QComboBox >("qcbLanguage");
	// Key Down then Up brings each box back to index 0 through user input, and that input must
	// count as a real choice even though the index ends where it began.
	for (QComboBox *box : {theme, language}) {
		box->setFocus();
		QTest::keyClick(box, Qt::Key_Down);
		QTest::keyClick(box, Qt::Key_Up);
		ASSERT_EQ(box->currentIndex(), 0);
	}
	saveAndApply();
	EXPECT_TRUE(state->settings.theme.isEmpty());
	EXPECT_TRUE(state->settings.language.isEmpty());
	EXPECT_TRUE(state->settings.requireRestartToApply);
}

// Only the fake clock decides when the reload fires. The second write comes at 120, so the reload
// is due at 120 + themeReloadDelayMs, however much real time has passed.
TEST_F(LookConfigTest, TheThemesFolderIsReadAgainOnceAfterABurstOfChanges) {
	openDialog();
	QLabel *browse = control< QLabel >("qlThemesDirectory");
	EXPECT_TRUE(browse->text().contains(QStringLiteral("Browse")));
	// The label holds a link to the themes folder as a file URL.
	EXPECT_TRUE(browse->text().contains(QUrl::fromLocalFile(themesFolder()).toString()));
	QComboBox *theme = control< QComboBox >("qcbTheme");
	// Index 2 is Lake - Dusk; this selection must survive the reload.
	theme->setCurrentIndex(2); // Lake - Dusk
	const int readsBefore = themeReads;

	auto touch = [this](const char *name) {
		QFile file(QDir(themesFolder()).filePath(QLatin1String(name)));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	};
	touch("one");
	// A short real wait between writes, so the second write lands as a separate change in the same
	// burst.
	QTest::qWait(50);
	now = 120;
	touch("two");
	QTest::qWait(LookConfig::themeReloadDelayMs + 150);
	EXPECT_EQ(themeReads, readsBefore) << "the injected clock has not reached the delay yet";

	ThemeInfo added{QStringLiteral("Moss"), {}};
	added.styles.insert(QStringLiteral("Green"), style(QStringLiteral("Moss"), QStringLiteral("Green")));
	themes.insert(added.name, added);
	// The clock now reaches the delay measured from the second write, so exactly one read should
	// follow.
	now = 120 + LookConfig::themeReloadDelayMs;
	// Polls for up to two seconds of real time, because the reload runs from the event loop and
	// not at once.
	QTRY_COMPARE_WITH_TIMEOUT(themeReads, readsBefore + 1, 2000);
	QTest::qWait(LookConfig::themeReloadDelayMs + 150);
	EXPECT_EQ(themeReads, readsBefore + 1) << "one reload for the burst";
	// Five items: None, the three original styles and Moss - Green.
	EXPECT_EQ(theme->count(), 5);
	EXPECT_EQ(theme->currentText(), QStringLiteral("Lake - Dusk")) << "the selection survives";
}

TEST_F(LookConfigTest, LockLayoutFollowsTheCustomLayout) {
	state->settings.window_layout = Settings::WindowLayout::Custom;
	state->settings.lock_layout = true;
	openDialog();
	QCheckBox *lock = control< QCheckBox >("qcbLockLayout");
	EXPECT_TRUE(lock->isEnabled());
	EXPECT_TRUE(lock->isChecked());
	lock->click();
	// Reset reloads from state->settings, where lock_layout is still true, so the click before it
	// is undone.
	click(pageButton(QDialogButtonBox::Reset));
	EXPECT_TRUE(lock->isChecked()) << "Reset checks it again";
	// Hybrid is not the custom layout, so the lock box is disabled but keeps its value.
	control< QRadioButton >("qrbLHybrid")->click();
	EXPECT_FALSE(lock->isEnabled());
	saveAndApply();
	EXPECT_TRUE(state->settings.lock_layout) << "the state is saved whatever the layout";
	// Dock title bars are turned off here because the layout is not custom.
	EXPECT_EQ(dockTitleBars.last(), false);
	click(pageButton(QDialogButtonBox::Reset));
	EXPECT_FALSE(lock->isChecked()) << "outside the custom layout it loads unchecked";

	control< QRadioButton >("qrbLCustom")->click();
	EXPECT_TRUE(lock->isEnabled());
	saveAndApply();
	// Title bars need the custom layout with the lock off; the next step locks it and expects them
	// off.
	EXPECT_EQ(dockTitleBars.last(), true) << "custom and unlocked";
	lock->click();
	saveAndApply();
	EXPECT_EQ(dockTitleBars.last(), false) << "locked";

	dialog.reset();
	// A value outside the named layouts must show as Custom and be saved as Custom.
	state->settings.window_layout = static_cast< Settings::WindowLayout >(9);
	openDialog();
	EXPECT_TRUE(control< QRadioButton >("qrbLCustom")->isChecked()) << "an unknown layout shows as custom";
	saveAndApply();
	EXPECT_EQ(state->settings.window_layout, Settings::WindowLayout::Custom);
}

// Reset runs twice per case to show that the enabled state is set on every load, not only when the
// page is first built.
TEST_F(LookConfigTest, TalkingWindowControlsDependOnTheirBoxesAfterEveryLoad) {
	const struct {
		bool abbreviate;
		bool everyone;
	} cases[] = {{true, false}, {false, true}};
	for (const auto &c : cases) {
		state->settings.abbreviate_channel_names = c.abbreviate;
		state->settings.users_always_visible = c.everyone;
		openDialog();
		for (int load = 0; load < 2; ++load) {
			click(pageButton(QDialogButtonBox::Reset));
			for (const char *name : {"qcbAbbreviateCurrentChannel", "qsbChannelHierarchyDepth", "qsbMaxNameLength",
			                         "qsbPrefixCharCount", "qsbPostfixCharCount", "qleAbbreviationReplacement"}) {
				// The abbreviation detail controls are enabled only while the abbreviate box is
				// checked.
				EXPECT_EQ(control(name)->isEnabled(), c.abbreviate) << name << " load " << load;
			}
			for (const char *name : {"qcbLocalUserVisible", "qsbSilentUserLifetime"}) {
				// These two are enabled only when users are not always visible, so they follow the
				// inverse of that box.
				EXPECT_EQ(control(name)->isEnabled(), !c.everyone) << name << " load " << load;
			}
		}
		dialog.reset();
	}
}

} // namespace
