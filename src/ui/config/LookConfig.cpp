/*
 * Builds the user-interface settings page entirely in code and moves values between it and the
 * Settings record. The constructor creates the widgets, fills the language list from the
 * translation files and the fixed combo entries, watches the user theme folder, and connects the
 * on_<name>_<signal> slots by object name. load() copies a record into the widgets; save() writes
 * them back into settings; accept() passes the layout lock on to the dock title bars. When the
 * stored language or theme is not in its list, load() keeps the stored names, and save() writes
 * them back unchanged unless the user picked an entry by hand.
 */
#include "ui/config/LookConfig.h"

#include "branding/Branding.h"
#include "settings/Settings.h"
#include "ui/widgets/PVComboBox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QLocale>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QVBoxLayout>

namespace {

// Looks the text up in the "SearchDialog" translation context, so the action entries share the
// search dialog's translations rather than this page's.
QString searchText(const char *text) {
	return QCoreApplication::translate("SearchDialog", text);
}

/// A style that stands for the stored theme and style names (the list compares names only).
ThemeInfo::StyleInfo styleNamed(const std::pair< QString, QString > &names) {
	// Only the two names are set; the other fields keep their defaults, which is enough for the
	// name-only comparisons in fillThemeList().
	ThemeInfo::StyleInfo style;
	style.themeName = names.first;
	style.styleName = names.second;
	return style;
}

} // namespace

// Returned by getName(); it matches the object name buildForm() gives the page.
const QString LookConfig::name = QStringLiteral("LookConfig");

LookConfig::LookConfig(Settings &settings, LookConfigServices services)
    : ConfigWidget(settings), m_services(std::move(services)) {
	// Must run first: every later step, and watchThemeDirectory() in particular, uses widgets that
	// buildForm() creates.
	buildForm();
	// Without a system tray the tray options could have no effect, so their whole group is hidden.
	if (!QSystemTrayIcon::isSystemTrayAvailable()) {
		qgbTray->hide();
	}
	fillLanguageList();
	// Each entry's data equals its index (0, 1, 2), and load() and save() convert
	// channel_expansion_mode to and from the index by plain casts, so the order must follow that
	// enum.
	for (const QString &entry : {tr("None"), tr("Only with users"), tr("All")}) {
		qcbExpand->addItem(entry, qcbExpand->count());
	}
	// Both drag combos get the same three entries, and the data of each equals its position;
	// load() and save() cast the drag modes straight to and from the index.
	for (PVComboBox *drag : {qcbChannelDrag, qcbUserDrag}) {
		drag->insertItem(0, tr("Ask"), 0);
		drag->insertItem(1, tr("Do Nothing"), 1);
		drag->insertItem(2, tr("Move"), 2);
	}
	// Lock layout only makes sense in the custom layout; this keeps it enabled exactly while
	// Custom is checked after load() has set its first state.
	connect(qrbLCustom, &QRadioButton::toggled, qcbLockLayout, &QWidget::setEnabled);
	watchThemeDirectory();
	// Data 0 and 1 equal the positions, so load() setting the index and save() reading the data
	// agree.
	for (QComboBox *action : {qcbSearchUserAction, qcbSearchChannelAction}) {
		action->addItem(searchText("None"), 0);
		action->addItem(searchText("Join"), 1);
	}
	// activated is emitted only for user interaction, not for setCurrentIndex(), so these flags
	// tell a hand-made choice apart from the selection that load() or fillThemeList() made.
	connect(qcbTheme, QOverload< int >::of(&QComboBox::activated), this, [this] { m_themePicked = true; });
	connect(qcbLanguage, QOverload< int >::of(&QComboBox::activated), this, [this] { m_languagePicked = true; });
	// Connects on_qcbAbbreviateChannelNames_stateChanged and on_qcbUsersAlwaysVisible_stateChanged
	// to the widgets by object name, so the names set in buildForm() must keep matching those slot
	// names.
	QMetaObject::connectSlotsByName(this);
}

LookConfig::~LookConfig() = default;

void LookConfig::buildForm() {
	setObjectName(QStringLiteral("LookConfig"));
	setWindowTitle(tr("User Interface"));

	// The small builders take the member pointer by reference, create the widget with its parent
	// and object name, and store it in that member; the object name is what connectSlotsByName()
	// relies on.
	auto group = [this](QGroupBox *&box, const char *objectName, const QString &title) {
		box = new QGroupBox(title, this);
		box->setObjectName(QLatin1String(objectName));
	};
	auto label = [](QLabel *&caption, QWidget *parent, const char *objectName, const QString &text) {
		caption = new QLabel(text, parent);
		caption->setObjectName(QLatin1String(objectName));
	};
	// The tool tip goes through Drenot::brand(); with the default empty text the check box gets no
	// tool tip text of its own.
	auto check = [](QCheckBox *&box, QWidget *parent, const char *objectName, const QString &text,
	                const QString &toolTip = QString()) {
		box = new QCheckBox(text, parent);
		box->setObjectName(QLatin1String(objectName));
		box->setToolTip(Drenot::brand(toolTip));
	};
	// Generic so one builder serves both QComboBox and PVComboBox members: the widget type is
	// taken from the member's own pointee type. The buddy lets the label's mnemonic move focus to
	// the combo.
	auto combo = [](auto *&box, QWidget *parent, const char *objectName, QLabel *buddy, const QString &toolTip,
	                const QString &accessibleName, const QString &whatsThis = QString()) {
		box = new std::remove_reference_t< decltype(*box) >(parent);
		box->setObjectName(QLatin1String(objectName));
		box->setToolTip(toolTip);
		box->setAccessibleName(Drenot::brand(accessibleName));
		box->setWhatsThis(Drenot::brand(whatsThis));
		buddy->setBuddy(box);
	};
	// The range is set here, before load() runs, so QSpinBox::setValue() clamps stored values into
	// it; for example a stored relative font size of 800 shows as 500.
	auto spin = [](QSpinBox *&box, QWidget *parent, const char *objectName, QLabel *buddy, int minimum, int maximum,
	               const QString &accessibleName = QString()) {
		box = new QSpinBox(parent);
		box->setObjectName(QLatin1String(objectName));
		box->setRange(minimum, maximum);
		box->setAccessibleName(accessibleName);
		buddy->setBuddy(box);
	};

	group(qgbLayout, "qgbLayout", tr("Layout"));
	auto *layoutGrid = new QGridLayout(qgbLayout);
	// References to the member pointers, so the loop below assigns qlLClassic, qrbLClassic and the
	// rest directly.
	struct LayoutChoice {
		QLabel *&picture;
		const char *pictureName;
		QRadioButton *&button;
		const char *buttonName;
		QString text;
		const char *image;
	};
	const LayoutChoice choices[] = {
	    {qlLClassic, "qlLClassic", qrbLClassic, "qrbLClassic", tr("Classic"), "skin:layout_classic.svg"},
	    {qlLStacked, "qlLStacked", qrbLStacked, "qrbLStacked", tr("Stacked"), "skin:layout_stacked.svg"},
	    {qlLHybrid, "qlLHybrid", qrbLHybrid, "qrbLHybrid", tr("Hybrid"), "skin:layout_hybrid.svg"},
	    {qlLCustom, "qlLCustom", qrbLCustom, "qrbLCustom", tr("Custom"), "skin:layout_custom.svg"},
	};
	// Each layout takes one grid column: picture in row 0, radio button under it in row 1, columns
	// 0 to 3.
	int column = 0;
	for (const LayoutChoice &choice : choices) {
		label(choice.picture, qgbLayout, choice.pictureName, QString());
		choice.picture->setPixmap(QIcon(QLatin1String(choice.image)).pixmap(QSize(64, 64)));
		choice.picture->setAlignment(Qt::AlignCenter);
		choice.button = new QRadioButton(choice.text, qgbLayout);
		choice.button->setObjectName(QLatin1String(choice.buttonName));
		layoutGrid->addWidget(choice.picture, 0, column, Qt::AlignCenter);
		layoutGrid->addWidget(choice.button, 1, column, Qt::AlignCenter);
		++column;
	}

	group(qgbLookFeel, "qgbLookFeel", tr("Look and Feel"));
	label(qliTheme, qgbLookFeel, "qliTheme", tr("Theme"));
	// Stays empty unless watchThemeDirectory() finds a user theme folder and puts a Browse link
	// into it.
	label(qlThemesDirectory, qgbLookFeel, "qlThemesDirectory", QString());
	qlThemesDirectory->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	// Rich text so the anchor written by watchThemeDirectory() shows as a link.
	qlThemesDirectory->setTextFormat(Qt::RichText);
	combo(qcbTheme, qgbLookFeel, "qcbTheme", qliTheme, tr("Theme to use to style the user interface"),
	      tr("Palvor theme"),
	      tr("Themes are picked up from the built-in themes and the themes folder. The chosen one styles the "
	         "colours, icons and more of the interface."));
	label(qliLanguage, qgbLookFeel, "qliLanguage", tr("Language"));
	combo(qcbLanguage, qgbLookFeel, "qcbLanguage", qliLanguage, tr("Language to use (requires restart)"),
	      tr("Language"), tr("The interface shows the new language after Palvor was restarted."));
	check(qcbHighContrast, qgbLookFeel, "qcbHighContrast", tr("Optimize for high contrast"),
	      tr("Apply some high contrast optimizations for visually impaired users"));
	check(qcbShowTransmitModeComboBox, qgbLookFeel, "qcbShowTransmitModeComboBox",
	      tr("Show transmit mode dropdown in toolbar"));
	// The theme label and the Browse link share row 0; every other widget spans both columns.
	auto *lookGrid = new QGridLayout(qgbLookFeel);
	lookGrid->addWidget(qliTheme, 0, 0);
	lookGrid->addWidget(qlThemesDirectory, 0, 1);
	lookGrid->addWidget(qcbTheme, 1, 0, 1, 2);
	lookGrid->addWidget(qliLanguage, 2, 0, 1, 2);
	lookGrid->addWidget(qcbLanguage, 3, 0, 1, 2);
	lookGrid->addWidget(qcbHighContrast, 4, 0, 1, 2);
	lookGrid->addWidget(qcbShowTransmitModeComboBox, 5, 0, 1, 2);

	group(qgbApplication, "qgbApplication", tr("Application"));
	label(qliAlwaysOnTop, qgbApplication, "qliAlwaysOnTop", tr("Always On Top"));
	combo(qcbAlwaysOnTop, qgbApplication, "qcbAlwaysOnTop", qliAlwaysOnTop,
	      tr("This setting controls when the application will be always on top."), tr("Always on top mode"),
	      tr("<b>Never</b>: the window never stays on top. <b>Always</b>: it always does. <b>In minimal view</b> "
	         "and <b>In normal view</b>: it stays on top only in that view."));
	// The item order is the order of Settings::AlwaysOnTop, since load() and save() convert
	// always_on_top to and from the index by casts.
	qcbAlwaysOnTop->addItems({tr("Never"), tr("Always"), tr("In minimal view"), tr("In normal view")});
	check(qcbShowContextMenuInMenuBar, qgbApplication, "qcbShowContextMenuInMenuBar",
	      tr("Show context menu in menu bar"), tr("Adds user and channel context menus into the menu bar"));
	label(qliQuitBehavior, qgbApplication, "qliQuitBehavior", tr("Quit Behavior"));
	combo(qcbQuitBehavior, qgbApplication, "qcbQuitBehavior", qliQuitBehavior,
	      tr("This setting controls the behavior of clicking on the X in the top right corner."),
	      tr("Quit behavior mode"),
	      tr("Closing the window can ask what to do, minimise Palvor or quit it. Asking and minimising can also be "
	         "limited to the times when Palvor is connected to a server."));
	// Same rule as above: these five entries follow the order of Settings::QuitBehavior.
	qcbQuitBehavior->addItems({tr("Always Ask"), tr("Ask when connected"), tr("Always Minimize"),
	                           tr("Minimize when connected"), tr("Always Quit")});
	check(qcbEnableDeveloperMenu, qgbApplication, "qcbEnableDeveloperMenu", tr("Enable Developer menu"));
	qcbEnableDeveloperMenu->setWhatsThis(tr("Shows the Developer menu, which opens the developer console."));
	check(qcbLockLayout, qgbApplication, "qcbLockLayout", tr("Lock layout"));
	qcbLockLayout->setWhatsThis(tr("When in custom layout mode, checking this disables rearranging."));
	auto *applicationGrid = new QGridLayout(qgbApplication);
	applicationGrid->addWidget(qliAlwaysOnTop, 0, 0);
	applicationGrid->addWidget(qcbAlwaysOnTop, 0, 1);
	applicationGrid->addWidget(qcbShowContextMenuInMenuBar, 1, 0, 1, 2);
	applicationGrid->addWidget(qliQuitBehavior, 2, 0);
	applicationGrid->addWidget(qcbQuitBehavior, 2, 1);
	applicationGrid->addWidget(qcbEnableDeveloperMenu, 3, 0, 1, 2);
	applicationGrid->addWidget(qcbLockLayout, 4, 0, 1, 2);

	group(qgbTray, "qgbTray", tr("Tray Icon"));
	check(qcbHideTray, qgbTray, "qcbHideTray", tr("Hide in tray when minimized"),
	      tr("Hide the main Palvor window in the tray when it is minimized."));
	check(qcbStateInTray, qgbTray, "qcbStateInTray", tr("Show talking status in tray icon"),
	      tr("Displays talking status in system tray"));
	auto *trayLayout = new QVBoxLayout(qgbTray);
	trayLayout->addWidget(qcbHideTray);
	trayLayout->addWidget(qcbStateInTray);

	group(qgbSearch, "qgbSearch", tr("Search"));
	label(qlSearchUserAction, qgbSearch, "qlSearchUserAction", tr("Action (User):"));
	combo(qcbSearchUserAction, qgbSearch, "qcbSearchUserAction", qlSearchUserAction,
	      tr("What happens when a user is activated (double-click or Enter) in the search dialog"),
	      tr("User search action mode"));
	label(qlSearchChannelAction, qgbSearch, "qlSearchChannelAction", tr("Action (Channel):"));
	combo(qcbSearchChannelAction, qgbSearch, "qcbSearchChannelAction", qlSearchChannelAction,
	      tr("What happens when a channel is activated (double-click or Enter) in the search dialog"),
	      tr("Channel search action mode"));
	auto *searchGrid = new QGridLayout(qgbSearch);
	searchGrid->addWidget(qlSearchUserAction, 0, 0);
	searchGrid->addWidget(qcbSearchUserAction, 0, 1);
	searchGrid->addWidget(qlSearchChannelAction, 1, 0);
	searchGrid->addWidget(qcbSearchChannelAction, 1, 1);

	group(qgbChannel, "qgbChannel", tr("Channel Tree"));
	label(qliChannelDrag, qgbChannel, "qliChannelDrag", tr("Channel Dragging"));
	combo(qcbChannelDrag, qgbChannel, "qcbChannelDrag", qliChannelDrag,
	      tr("This changes the behavior when moving channels."), tr("Channel dragging mode"),
	      tr("<b>Move</b> moves the channel without asking, <b>Do Nothing</b> moves nothing and reports an error, "
	         "<b>Ask</b> asks in a message box first."));
	label(qliUserDrag, qgbChannel, "qliUserDrag", tr("User Dragging"));
	combo(qcbUserDrag, qgbChannel, "qcbUserDrag", qliUserDrag, tr("This changes the behavior when moving users."),
	      tr("User dragging mode"),
	      tr("<b>Move</b> moves the user without asking, <b>Do Nothing</b> moves nobody and reports an error, "
	         "<b>Ask</b> asks in a message box first."));
	label(qliExpand, qgbChannel, "qliExpand", tr("Expand"));
	combo(qcbExpand, qgbChannel, "qcbExpand", qliExpand, tr("When to automatically expand channels"),
	      tr("Channel expand mode"),
	      tr("<b>None</b> and <b>All</b> expand no channel or every channel; <b>Only with users</b> expands "
	         "channels as users join them and collapses them as they leave."));
	check(qcbUsersTop, qgbChannel, "qcbUsersTop", tr("Users above Channels"),
	      tr("List users above subchannels (requires restart)."));
	check(qcbShowUserCount, qgbChannel, "qcbShowUserCount", tr("Show channel user count"),
	      tr("Show number of users in each channel"));
	check(qcbShowVolumeAdjustments, qgbChannel, "qcbShowVolumeAdjustments", tr("Show volume adjustments"),
	      tr("Show the local volume adjustment for each user (if any)."));
	check(qcbShowNicknamesOnly, qgbChannel, "qcbShowNicknamesOnly", tr("Show nicknames only"),
	      tr("Hide the username for each user if they have a nickname."));
	check(qcbChatBarUseSelection, qgbChannel, "qcbChatBarUseSelection", tr("Use selected item as the chat bar target"));
	check(qcbFilterHidesEmptyChannels, qgbChannel, "qcbFilterHidesEmptyChannels",
	      tr("Filter automatically hides empty channels"));
	auto *channelGrid = new QGridLayout(qgbChannel);
	channelGrid->addWidget(qliChannelDrag, 0, 0);
	channelGrid->addWidget(qcbChannelDrag, 0, 1);
	channelGrid->addWidget(qliUserDrag, 1, 0);
	channelGrid->addWidget(qcbUserDrag, 1, 1);
	channelGrid->addWidget(qliExpand, 2, 0);
	channelGrid->addWidget(qcbExpand, 2, 1);
	// The three combo rows take rows 0 to 2, so the six check boxes follow in rows 3 to 8.
	int row = 3;
	for (QCheckBox *box : {qcbUsersTop, qcbShowUserCount, qcbShowVolumeAdjustments, qcbShowNicknamesOnly,
	                       qcbChatBarUseSelection, qcbFilterHidesEmptyChannels}) {
		channelGrid->addWidget(box, row++, 0, 1, 2);
	}

	group(groupBox, "groupBox", tr("Talking UI"));
	check(qcbUsersAlwaysVisible, groupBox, "qcbUsersAlwaysVisible", tr("Always keep users visible"));
	check(qcbLocalUserVisible, groupBox, "qcbLocalUserVisible", tr("Always keep local user visible"));
	check(qcbAbbreviateChannelNames, groupBox, "qcbAbbreviateChannelNames", tr("Abbreviate channel names"));
	check(qcbAbbreviateCurrentChannel, groupBox, "qcbAbbreviateCurrentChannel", tr("Abbreviate current channel name"));
	check(qcbShowLocalListeners, groupBox, "qcbShowLocalListeners", tr("Show local user's listeners (ears)"));
	label(qlRelFontSize, groupBox, "qlRelFontSize", tr("Rel. font size (%)"));
	spin(qsbRelFontSize, groupBox, "qsbRelFontSize", qlRelFontSize, 1, 500, tr("Relative font size (in percent)"));
	label(qlSilentUserLifetime, groupBox, "qlSilentUserLifetime", tr("Remove silent user after"));
	spin(qsbSilentUserLifetime, groupBox, "qsbSilentUserLifetime", qlSilentUserLifetime, 0, 999,
	     tr("Silent user display time (in seconds)"));
	qsbSilentUserLifetime->setSuffix(tr(" seconds"));
	label(qlChannelHierarchyDepth, groupBox, "qlChannelHierarchyDepth", tr("Channel hierarchy depth"));
	spin(qsbChannelHierarchyDepth, groupBox, "qsbChannelHierarchyDepth", qlChannelHierarchyDepth, 0, 99);
	label(qlMaxNameLength, groupBox, "qlMaxNameLength", tr("Max. channel name length"));
	spin(qsbMaxNameLength, groupBox, "qsbMaxNameLength", qlMaxNameLength, 0, 99, tr("Maximum channel name length"));
	label(qlPrefixCharCount, groupBox, "qlPrefixCharCount", tr("Abbreviated prefix characters"));
	spin(qsbPrefixCharCount, groupBox, "qsbPrefixCharCount", qlPrefixCharCount, 0, 99, tr("Prefix character count"));
	label(qlPostfixCharCount, groupBox, "qlPostfixCharCount", tr("Abbreviated postfix characters"));
	spin(qsbPostfixCharCount, groupBox, "qsbPostfixCharCount", qlPostfixCharCount, 0, 99,
	     tr("Postfix character count"));
	label(qlAbbreviationReplacement, groupBox, "qlAbbreviationReplacement", tr("Abbreviation replacement"));
	qleAbbreviationReplacement = new QLineEdit(groupBox);
	qleAbbreviationReplacement->setObjectName(QStringLiteral("qleAbbreviationReplacement"));
	qleAbbreviationReplacement->setAccessibleName(tr("Abbreviation replacement characters"));
	qlAbbreviationReplacement->setBuddy(qleAbbreviationReplacement);
	auto *talkingGrid = new QGridLayout(groupBox);
	// Restarted for the Talking UI grid: five check boxes in rows 0 to 4, then the seven label and
	// field pairs in rows 5 to 11.
	row = 0;
	for (QCheckBox *box : {qcbUsersAlwaysVisible, qcbLocalUserVisible, qcbAbbreviateChannelNames,
	                       qcbAbbreviateCurrentChannel, qcbShowLocalListeners}) {
		talkingGrid->addWidget(box, row++, 0, 1, 2);
	}
	const std::pair< QLabel *, QWidget * > talkingRows[] = {
	    {qlRelFontSize, qsbRelFontSize},
	    {qlSilentUserLifetime, qsbSilentUserLifetime},
	    {qlChannelHierarchyDepth, qsbChannelHierarchyDepth},
	    {qlMaxNameLength, qsbMaxNameLength},
	    {qlPrefixCharCount, qsbPrefixCharCount},
	    {qlPostfixCharCount, qsbPostfixCharCount},
	    {qlAbbreviationReplacement, qleAbbreviationReplacement},
	};
	for (const auto &entry : talkingRows) {
		talkingGrid->addWidget(entry.first, row, 0);
		talkingGrid->addWidget(entry.second, row++, 1);
	}

	group(qgbChannelHierarchyString, "qgbChannelHierarchyString", tr("Channel Hierarchy String"));
	label(qlChannelSeparator, qgbChannelHierarchyString, "qlChannelSeparator", tr("Channel separator"));
	qleChannelSeparator = new QLineEdit(qgbChannelHierarchyString);
	qleChannelSeparator->setObjectName(QStringLiteral("qleChannelSeparator"));
	qleChannelSeparator->setAccessibleName(tr("Channel separator string"));
	qleChannelSeparator->setToolTip(tr("String to separate a channel name from its parent's."));
	qlChannelSeparator->setBuddy(qleChannelSeparator);
	auto *separatorGrid = new QGridLayout(qgbChannelHierarchyString);
	separatorGrid->addWidget(qlChannelSeparator, 0, 0);
	separatorGrid->addWidget(qleChannelSeparator, 0, 1);

	// Look and Feel spans rows 1 and 2 in the left column, with Application and Tray stacked
	// beside it; the stretch on row 6 keeps the groups packed at the top.
	auto *grid = new QGridLayout(this);
	grid->addWidget(qgbLayout, 0, 0, 1, 2);
	grid->addWidget(qgbLookFeel, 1, 0, 2, 1);
	grid->addWidget(qgbApplication, 1, 1);
	grid->addWidget(qgbTray, 2, 1);
	grid->addWidget(qgbSearch, 3, 0, Qt::AlignTop);
	grid->addWidget(qgbChannel, 3, 1);
	grid->addWidget(groupBox, 5, 0);
	grid->addWidget(qgbChannelHierarchyString, 5, 1, Qt::AlignTop);
	grid->setRowStretch(6, 1);

	// Keyboard focus order across the whole page; labels are left out since they take no focus.
	QWidget *order[] = {qrbLClassic,
	                    qrbLStacked,
	                    qrbLHybrid,
	                    qrbLCustom,
	                    qcbTheme,
	                    qcbLanguage,
	                    qcbHighContrast,
	                    qcbShowTransmitModeComboBox,
	                    qcbAlwaysOnTop,
	                    qcbShowContextMenuInMenuBar,
	                    qcbQuitBehavior,
	                    qcbEnableDeveloperMenu,
	                    qcbLockLayout,
	                    qcbHideTray,
	                    qcbStateInTray,
	                    qcbSearchUserAction,
	                    qcbSearchChannelAction,
	                    qcbChannelDrag,
	                    qcbUserDrag,
	                    qcbExpand,
	                    qcbUsersTop,
	                    qcbShowUserCount,
	                    qcbShowVolumeAdjustments,
	                    qcbShowNicknamesOnly,
	                    qcbChatBarUseSelection,
	                    qcbFilterHidesEmptyChannels,
	                    qcbUsersAlwaysVisible,
	                    qcbLocalUserVisible,
	                    qcbAbbreviateChannelNames,
	                    qcbAbbreviateCurrentChannel,
	                    qcbShowLocalListeners,
	                    qsbRelFontSize,
	                    qsbSilentUserLifetime,
	                    qsbChannelHierarchyDepth,
	                    qsbMaxNameLength,
	                    qsbPrefixCharCount,
	                    qsbPostfixCharCount,
	                    qleAbbreviationReplacement,
	                    qleChannelSeparator};
	// Chains each widget to the next one, so the tab order follows the array from the first layout
	// button to the channel separator.
	for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i) {
		setTabOrder(order[i - 1], order[i]);
	}
}

// Drops the first seven characters ("palvor_") and keeps the part before the first dot:
// "palvor_de.qm" gives "de" and "palvor_pt_BR.qm" gives "pt_BR".
QString LookConfig::languageCodeOfFile(const QString &fileName) {
	return fileName.mid(7).section(QLatin1Char('.'), 0, 0);
}

QString LookConfig::languageEntryText(const QString &code) {
	const QLocale locale(code);
	// A code QLocale cannot resolve yields the C locale, whose native name would be misleading, so
	// that case counts as having no name.
	const QString nativeName = locale == QLocale::c() ? QString() : locale.nativeLanguageName();
	if (!nativeName.isEmpty()) {
		// For example "de" shows as its native name followed by "(de)".
		return QStringLiteral("%1 (%2)").arg(nativeName, code);
	}
	// Esperanto gets a fixed label when the locale supplies no native name; any other code without
	// one is shown bare.
	if (code == QLatin1String("eo")) {
		return QStringLiteral("Esperanto (eo)");
	}
	return code;
}

void LookConfig::fillLanguageList() {
	// Index 0 carries no data and stands for an empty language setting, which load() and save()
	// both treat as the system default.
	qcbLanguage->addItem(tr("System default"));
	const QDir folder(m_services.translationsDirectory);
	// Only files matching the pattern, sorted by name; a missing folder gives no entries, leaving
	// just the system default.
	for (const QString &file : folder.entryList({QStringLiteral("palvor_*.qm")}, QDir::Files, QDir::Name)) {
		const QString code = languageCodeOfFile(file);
		qcbLanguage->addItem(languageEntryText(code), code);
	}
}

void LookConfig::watchThemeDirectory() {
	// Without the service, or without an existing folder, there is no watcher and no Browse link,
	// and the theme list is only filled by load().
	if (!m_services.userThemesDirectory) {
		return;
	}
	const QDir folder = m_services.userThemesDirectory();
	if (!folder.exists()) {
		return;
	}
	themeDirWatcher = std::make_unique< QFileSystemWatcher >(QStringList{folder.absolutePath()});
	// The debouncer turns a burst of directoryChanged signals, as when many files are copied at
	// once, into one settled signal after themeReloadDelayMs, so the list is rebuilt once.
	themeReloadTimer = std::make_unique< Debouncer >(themeReloadDelayMs, m_services.clock);
	connect(themeDirWatcher.get(), &QFileSystemWatcher::directoryChanged, themeReloadTimer.get(), &Debouncer::notify);
	connect(themeReloadTimer.get(), &Debouncer::settled, this, &LookConfig::themeDirectoryChanged);
	// The fully encoded URL is also HTML-escaped, so a path with spaces, quotes or ampersands
	// stays a valid href.
	const QString link = QUrl::fromLocalFile(folder.absolutePath()).toString(QUrl::FullyEncoded);
	qlThemesDirectory->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), tr("Browse")));
	// Lets the label open the link itself instead of emitting linkActivated.
	qlThemesDirectory->setOpenExternalLinks(true);
}

// Rebuilds the combo: index 0 is "None" with no data, and each style entry carries its StyleInfo
// as data. The selection matches both names; with no selection or no match, index 0 stays current.
void LookConfig::fillThemeList(const std::optional< ThemeInfo::StyleInfo > &selected) {
	qcbTheme->clear();
	qcbTheme->addItem(tr("None"));
	// With no themes service the list holds only "None".
	const ThemeMap themes = m_services.themes ? m_services.themes() : ThemeMap();
	int selectedIndex = 0;
	for (const ThemeInfo &theme : themes) {
		for (const ThemeInfo::StyleInfo &style : theme.styles) {
			qcbTheme->addItem(Drenot::themeStyleDisplayName(style.themeName) + QStringLiteral(" - ") +
			                      Drenot::themeStyleDisplayName(style.styleName),
			                  QVariant::fromValue(style));
			if (selected && style.themeName == selected->themeName && style.styleName == selected->styleName) {
				selectedIndex = qcbTheme->count() - 1;
			}
		}
	}
	// Set by index, which does not emit activated, so m_themePicked keeps its value.
	qcbTheme->setCurrentIndex(selectedIndex);
}

QString LookConfig::title() const {
	return tr("User Interface");
}

const QString &LookConfig::getName() const {
	return name;
}

QIcon LookConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_ui.png"));
}

void LookConfig::load(const Settings &record) {
	// Cleared first so nothing picked or remembered from an earlier load leaks into this record.
	m_themePicked = false;
	m_languagePicked = false;
	m_unlistedTheme.reset();
	m_unlistedLanguage.reset();

	loadComboBox(qcbLanguage, 0);
	loadComboBox(qcbChannelDrag, 0);
	loadComboBox(qcbUserDrag, 0);

	// Any value other than the three fixed layouts selects Custom; unlike the other branches this
	// also writes Custom into the page's settings, not into record.
	switch (record.window_layout) {
	case Settings::WindowLayout::Classic:
		qrbLClassic->setChecked(true);
		break;
	case Settings::WindowLayout::Stacked:
		qrbLStacked->setChecked(true);
		break;
	case Settings::WindowLayout::Hybrid:
		qrbLHybrid->setChecked(true);
		break;
	default:
		qrbLCustom->setChecked(true);
		settings.window_layout = Settings::WindowLayout::Custom;
		break;
	}
	// Set explicitly because setChecked() emits toggled only when the state changes, so the
	// connected slot may not have run.
	const bool custom = qrbLCustom->isChecked();
	qcbLockLayout->setEnabled(custom);

	// Three cases: an empty language selects the system default; a code found past index 0 selects
	// that entry; any other code, for which no translation file was listed, is kept in
	// m_unlistedLanguage while the combo stays on index 0. For example, a stored "xx" without
	// palvor_xx.qm is remembered, and save() writes "xx" back unless the user picks a language.
	const int language = qcbLanguage->findData(record.language, Qt::UserRole, Qt::MatchExactly);
	if (record.language.isEmpty()) {
		loadComboBox(qcbLanguage, 0);
	} else if (language > 0) {
		loadComboBox(qcbLanguage, language);
	} else {
		m_unlistedLanguage = record.language;
	}

	loadComboBox(qcbAlwaysOnTop, static_cast< int >(record.always_on_top));
	loadComboBox(qcbExpand, static_cast< int >(record.channel_expansion_mode));
	loadComboBox(qcbChannelDrag, static_cast< int >(record.channel_drag_mode));
	loadComboBox(qcbUserDrag, static_cast< int >(record.user_drag_mode));
	loadCheckBox(qcbUsersTop, record.display_users_before_channels);
	loadComboBox(qcbQuitBehavior, static_cast< int >(record.quit_behavior));
	loadCheckBox(qcbEnableDeveloperMenu, record.show_developer_menu);
	// Shown checked only in the custom layout, where locking applies.
	loadCheckBox(qcbLockLayout, record.window_layout == Settings::WindowLayout::Custom && record.lock_layout);
	loadCheckBox(qcbHideTray, record.hide_in_tray);
	loadCheckBox(qcbStateInTray, record.display_talking_state_in_tray);
	loadCheckBox(qcbShowUserCount, record.display_user_count);
	loadCheckBox(qcbShowVolumeAdjustments, record.display_volume_adjustments);
	loadCheckBox(qcbShowNicknamesOnly, record.display_nicknames_only);
	loadCheckBox(qcbShowContextMenuInMenuBar, record.display_context_menu_entries_in_menu_bar);
	loadCheckBox(qcbShowTransmitModeComboBox, record.display_transmit_mode_combobox);
	loadCheckBox(qcbHighContrast, record.high_contrast_mode);
	loadCheckBox(qcbChatBarUseSelection, record.use_selected_item_as_chatbar_target);
	loadCheckBox(qcbFilterHidesEmptyChannels, record.filter_hides_empty_channel);

	const ThemeMap themes = m_services.themes ? m_services.themes() : ThemeMap();
	// When no listed style matches but the record names a theme or style, the names are kept so
	// save() can write them back and themeDirectoryChanged() can select them once installed;
	// fillThemeList() then shows "None".
	const std::optional< ThemeInfo::StyleInfo > configured = configuredThemeStyle(themes, record);
	if (!configured && (!record.theme.isEmpty() || !record.theme_style.isEmpty())) {
		m_unlistedTheme = std::make_pair(record.theme, record.theme_style);
	}
	fillThemeList(configured);

	loadCheckBox(qcbUsersAlwaysVisible, record.users_always_visible);
	loadCheckBox(qcbLocalUserVisible, record.local_user_stays_visible);
	loadCheckBox(qcbAbbreviateChannelNames, record.abbreviate_channel_names);
	loadCheckBox(qcbAbbreviateCurrentChannel, record.abbreviate_current_channel_name);
	loadCheckBox(qcbShowLocalListeners, record.display_local_listeners);
	// Values outside the ranges set in buildForm() are clamped by the spin boxes.
	qsbRelFontSize->setValue(record.relative_font_size);
	qsbSilentUserLifetime->setValue(record.silent_user_lifetime);
	qsbChannelHierarchyDepth->setValue(record.channel_hierarchy_depth);
	qsbMaxNameLength->setValue(record.max_channel_name_length);
	qsbPrefixCharCount->setValue(record.name_prefix_count);
	qsbPostfixCharCount->setValue(record.name_postfix_count);
	qleAbbreviationReplacement->setText(record.abbreviation_replacement);
	qleChannelSeparator->setText(record.channel_name_separator);

	// Set by index; this agrees with save(), which reads the data, because data and index are
	// equal here.
	qcbSearchUserAction->setCurrentIndex(static_cast< int >(record.user_action));
	qcbSearchChannelAction->setCurrentIndex(static_cast< int >(record.channel_action));
}

void LookConfig::save() const {
	// Index 0 means the system default, stored as an empty string.
	QString language = qcbLanguage->currentIndex() == 0 ? QString() : qcbLanguage->currentData().toString();
	// Index 0 may only be showing because the stored language was not listed; unless the user
	// chose an entry by hand, the stored code is kept.
	if (qcbLanguage->currentIndex() == 0 && m_unlistedLanguage && !m_languagePicked) {
		language = *m_unlistedLanguage;
	}
	// Only a real change of language asks for a restart.
	if (language != settings.language) {
		settings.language = language;
		settings.requireRestartToApply = true;
	}

	if (qrbLClassic->isChecked()) {
		settings.window_layout = Settings::WindowLayout::Classic;
	} else if (qrbLStacked->isChecked()) {
		settings.window_layout = Settings::WindowLayout::Stacked;
	} else if (qrbLHybrid->isChecked()) {
		settings.window_layout = Settings::WindowLayout::Hybrid;
	} else {
		settings.window_layout = Settings::WindowLayout::Custom;
	}

	// These casts rely on the entries having been added in the enum order, as the constructor and
	// buildForm() do.
	settings.channel_expansion_mode = static_cast< Settings::ChannelExpansionMode >(qcbExpand->currentIndex());
	settings.channel_drag_mode = static_cast< Settings::ChannelDragMode >(qcbChannelDrag->currentIndex());
	settings.user_drag_mode = static_cast< Settings::ChannelDragMode >(qcbUserDrag->currentIndex());
	settings.always_on_top = static_cast< Settings::AlwaysOnTop >(qcbAlwaysOnTop->currentIndex());
	settings.quit_behavior = static_cast< Settings::QuitBehavior >(qcbQuitBehavior->currentIndex());

	// Like the language, this change only asks for a restart when the value actually differs.
	if (settings.display_users_before_channels != qcbUsersTop->isChecked()) {
		settings.display_users_before_channels = qcbUsersTop->isChecked();
		settings.requireRestartToApply = true;
	}

	settings.show_developer_menu = qcbEnableDeveloperMenu->isChecked();
	settings.lock_layout = qcbLockLayout->isChecked();
	settings.hide_in_tray = qcbHideTray->isChecked();
	settings.display_talking_state_in_tray = qcbStateInTray->isChecked();
	settings.display_user_count = qcbShowUserCount->isChecked();
	settings.display_volume_adjustments = qcbShowVolumeAdjustments->isChecked();
	settings.display_nicknames_only = qcbShowNicknamesOnly->isChecked();
	settings.display_context_menu_entries_in_menu_bar = qcbShowContextMenuInMenuBar->isChecked();
	settings.display_transmit_mode_combobox = qcbShowTransmitModeComboBox->isChecked();
	settings.high_contrast_mode = qcbHighContrast->isChecked();
	settings.use_selected_item_as_chatbar_target = qcbChatBarUseSelection->isChecked();
	settings.filter_hides_empty_channel = qcbFilterHidesEmptyChannels->isChecked();

	std::optional< ThemeInfo::StyleInfo > style;
	// Same rule as for the language: "None" caused only by an unlisted stored theme keeps the
	// stored names. Otherwise a listed style supplies its StyleInfo, and "None" picked by hand,
	// which carries no data, leaves style empty.
	if (qcbTheme->currentIndex() == 0 && m_unlistedTheme && !m_themePicked) {
		style = styleNamed(*m_unlistedTheme);
	} else if (qcbTheme->currentData().canConvert< ThemeInfo::StyleInfo >()) {
		style = qcbTheme->currentData().value< ThemeInfo::StyleInfo >();
	}
	setConfiguredThemeStyle(settings, style, settings.requireRestartToApply);

	settings.users_always_visible = qcbUsersAlwaysVisible->isChecked();
	settings.local_user_stays_visible = qcbLocalUserVisible->isChecked();
	settings.abbreviate_channel_names = qcbAbbreviateChannelNames->isChecked();
	settings.abbreviate_current_channel_name = qcbAbbreviateCurrentChannel->isChecked();
	settings.display_local_listeners = qcbShowLocalListeners->isChecked();
	settings.relative_font_size = qsbRelFontSize->value();
	settings.silent_user_lifetime = qsbSilentUserLifetime->value();
	settings.channel_hierarchy_depth = qsbChannelHierarchyDepth->value();
	settings.max_channel_name_length = qsbMaxNameLength->value();
	settings.name_prefix_count = qsbPrefixCharCount->value();
	settings.name_postfix_count = qsbPostfixCharCount->value();
	settings.abbreviation_replacement = qleAbbreviationReplacement->text();
	settings.channel_name_separator = qleChannelSeparator->text();

	// Read from the item data, which the constructor set to 0 and 1.
	settings.user_action = static_cast< Search::SearchActions::UserAction >(qcbSearchUserAction->currentData().toInt());
	settings.channel_action =
	    static_cast< Search::SearchActions::ChannelAction >(qcbSearchChannelAction->currentData().toInt());
}

// Reads settings rather than the widgets, so it reflects the last save(): title bars are enabled
// only for an unlocked custom layout.
void LookConfig::accept() const {
	if (m_services.setDockTitleBarsEnabled) {
		m_services.setDockTitleBarsEnabled(settings.window_layout == Settings::WindowLayout::Custom &&
		                                   !settings.lock_layout);
	}
}

// Rebuilds the list after the theme folder has settled, keeping the current style selected by its
// names.
void LookConfig::themeDirectoryChanged() {
	qWarning("Theme directory changed");
	std::optional< ThemeInfo::StyleInfo > selected;
	if (qcbTheme->currentData().canConvert< ThemeInfo::StyleInfo >()) {
		// A style still present after the rebuild stays selected; one that was removed leaves
		// "None" current.
		selected = qcbTheme->currentData().value< ThemeInfo::StyleInfo >();
	} else if (m_unlistedTheme && !m_themePicked) {
		// The stored theme may just have been installed.
		selected = styleNamed(*m_unlistedTheme);
	}
	fillThemeList(selected);
}

// Any state other than Unchecked counts as abbreviating; when off, every abbreviation detail is
// disabled.
void LookConfig::on_qcbAbbreviateChannelNames_stateChanged(int state) {
	const bool abbreviate = state != Qt::Unchecked;
	for (QWidget *control :
	     {static_cast< QWidget * >(qcbAbbreviateCurrentChannel), static_cast< QWidget * >(qsbChannelHierarchyDepth),
	      static_cast< QWidget * >(qsbMaxNameLength), static_cast< QWidget * >(qsbPrefixCharCount),
	      static_cast< QWidget * >(qsbPostfixCharCount), static_cast< QWidget * >(qleAbbreviationReplacement)}) {
		control->setEnabled(abbreviate);
	}
}

// When all users stay visible, keeping the local user visible and removing silent users after a
// delay no longer apply, so both are disabled.
void LookConfig::on_qcbUsersAlwaysVisible_stateChanged(int state) {
	const bool everyoneVisible = state != Qt::Unchecked;
	qcbLocalUserVisible->setEnabled(!everyoneVisible);
	qsbSilentUserLifetime->setEnabled(!everyoneVisible);
}

#include "moc_LookConfig.cpp"
