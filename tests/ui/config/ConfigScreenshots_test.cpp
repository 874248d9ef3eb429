/*
 * Builds the real settings dialog over the general, shortcut, ASIO and LCD pages, then checks each
 * page as drawn and saves a PNG of it. SetUp prepares the inputs those pages read: a theme search
 * path, an INI with one ASIO driver, a running shortcut engine with three actions and four
 * bindings, and two LCD devices. For each page, expectReadable checks that the named controls are
 * visible, wide enough for their text and inside the dialog. Screenshots go to
 * settings/<name>-<platform>.png under DRENOT_TEST_OUTPUT_DIR, or under the temporary folder when
 * that variable is empty.
 */
#include "ConfigPageTest.h"

#include "core/LCDDeviceManager.h"
#include "ui/config/ASIOConfig.h"
#include "ui/config/ConfigPages.h"
#include "ui/config/LCDConfig.h"
#include "ui/config/ShortcutEditors.h"
#include "ui/config/ShortcutTargetDialog.h"

#include "settings/ChannelTarget.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutTarget.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"

#include "platform/FakeAsioDriver.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <iostream>

#include <gtest/gtest.h>

namespace {

/// The rows a list shows at least (all of them when it has fewer).
constexpr int kReadableRows = 8;

// An LCD device of fixed 160x43 pixels that ignores enabling and images, so the LCD page has
// devices to list.
class ScreenDevice : public LCDDevice {
public:
	explicit ScreenDevice(QString name) : m_name(std::move(name)) {}
	QString deviceName() const override { return m_name; }
	QSize pixelSize() const override { return {160, 43}; }
	void setEnabled(bool) override {}
	void showImage(const QImage &, bool) override {}

private:
	QString m_name;
};

/// Every page of the dialog drawn on the screen as a user sees it; the pictures go to the test output
/// folder. What matters on them is checked: the named controls are shown whole, with their texts.
class ConfigScreenshotsTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		// The "skin" search path leads to the default theme, which supplies the category icons and
		// layout pictures checked later.
		QDir::setSearchPaths(QStringLiteral("skin"), {QStringLiteral(DRENOT_SOURCE_DIR "/src/product/themes/Default")});
		env.set("DRENOT_TEST_MACHINE_SETTINGS", env.path(QStringLiteral("machine.ini")).toUtf8());
		QSettings ini(env.path(QStringLiteral("machine.ini")), QSettings::IniFormat);
		ini.setValue(QStringLiteral("Software/ASIO/Fake Card/CLSID"),
		             QStringLiteral("{0B5E6F7A-1C2D-4E3F-8A9B-0C1D2E3F4A5B}"));
		ini.sync();
		QDir().mkpath(env.path(QStringLiteral("Themes")));

		LookConfigServices services;
		services.userThemesDirectory = [this] { return QDir(env.path(QStringLiteral("Themes"))); };
		// Assigning replaces any earlier registrations with the general pages. The shortcut page
		// is then appended, and the LCD page is added at the end of SetUp.
		registrations = registerGeneralConfigPages(services);
		for (auto &registration : registerShortcutConfigPage(ShortcutServices())) {
			registrations.push_back(std::move(registration));
		}
		// The ASIO registration is kept alive in asio until TearDown resets it.
		asio = ASIOConfig::registerPage();

		// A running shortcut engine with a few actions and bindings, for the Shortcuts page.
		registerInputMetaTypes();
		// The engine is built as GlobalShortcutWin with its default configuration; TearDown clears
		// the factory again.
		GlobalShortcutEngine::setFactory([] { return new GlobalShortcutWin(GlobalShortcutWin::Config()); });
		// Action indices 1, 3 and 12 are the ones the bindings below refer to.
		actions.push_back(std::make_unique< GlobalShortcut >(nullptr, 1, QStringLiteral("Push-to-Talk")));
		actions.push_back(std::make_unique< GlobalShortcut >(nullptr, 3, QStringLiteral("Mute Self"), 0));
		actions.push_back(std::make_unique< GlobalShortcut >(nullptr, 12, QStringLiteral("Whisper/Shout"),
		                                                     QVariant::fromValue(ShortcutTarget())));
		// Builds one binding from an action index, its input buttons and its data.
		auto bound = [](int index, QList< QVariant > buttons, QVariant data) {
			Shortcut shortcut;
			shortcut.index = index;
			shortcut.buttons = std::move(buttons);
			shortcut.data = std::move(data);
			return shortcut;
		};
		// The same target is given to the target dialog in the second test, which expects the row
		// "↑ Subchannel #3" to be selected for it.
		ShortcutTarget parentSubchannel;
		parentSubchannel.users = false;
		parentSubchannel.channel = -14;
		state->settings.shortcuts = {
		    bound(1, {QVariant::fromValue(InputKeyboard(false, 0x1E))}, QVariant()),
		    bound(3, {QVariant::fromValue(InputKeyboard(false, 0x1D)), QVariant::fromValue(InputMouse::Side1)}, 1),
		    bound(12, {QVariant::fromValue(InputMouse::Side1)}, QVariant::fromValue(parentSubchannel)),
		    bound(-1, {}, QVariant()),
		};
		// Priority 5900 places the LCD page after the others; it lists the keyboard and panel
		// devices.
		registerPage(5900, [this](Settings &settings) -> ConfigWidget * {
			return new LCDConfig(settings, {&keyboard, &panel});
		});
	}
	// The dialog is destroyed before the ASIO registration, the actions and the engine factory
	// that its pages use.
	void TearDown() override {
		dialog.reset();
		asio.reset();
		actions.clear();
		GlobalShortcutEngine::setFactory(nullptr);
		ConfigPageTest::TearDown();
	}

	// Creates the settings subfolder and returns its parent.
	QDir outputFolder() {
		QDir folder(qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")
		                ? QDir::tempPath()
		                : QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
		EXPECT_TRUE(folder.mkpath(QStringLiteral("settings")));
		return folder;
	}
	void saveShot(QWidget *window, const char *file) {
		const QImage shot = window->grab().toImage();
		ASSERT_FALSE(shot.isNull());
		const QString path = outputFolder().filePath(
		    QStringLiteral("settings/%1-%2.png").arg(QLatin1String(file), QGuiApplication::platformName()));
		ASSERT_TRUE(shot.save(path)) << qPrintable(path);
		std::cout << "screenshot: " << qPrintable(path) << std::endl;
	}

	/// The control shows all of its text: it is visible, lies inside the dialog and is wide enough.
	void expectReadable(QWidget *widget) {
		ASSERT_NE(widget, nullptr);
		EXPECT_TRUE(widget->isVisible()) << qPrintable(widget->objectName());
		QString text;
		if (auto *button = qobject_cast< QAbstractButton * >(widget)) {
			text = button->text();
		} else if (auto *label = qobject_cast< QLabel * >(widget)) {
			text = label->text();
		} else if (auto *group = qobject_cast< QGroupBox * >(widget)) {
			text = group->title();
		}
		// Rich text is not measured, because its markup would not match the width shown. '&' is
		// dropped as the mnemonic marker, so "&Port" is measured as "Port".
		if (!text.isEmpty() && !Qt::mightBeRichText(text)) {
			const int needed = QFontMetrics(widget->font()).horizontalAdvance(QString(text).remove(QLatin1Char('&')));
			EXPECT_GE(widget->width(), needed)
			    << qPrintable(widget->objectName()) << " clips \"" << qPrintable(text) << "\"";
		}
		// A spin box shows its longest value whole.
		if (auto *spin = qobject_cast< QAbstractSpinBox * >(widget)) {
			// A spin box must be at least its minimum size hint in both directions.
			EXPECT_GE(widget->width(), spin->minimumSizeHint().width()) << qPrintable(widget->objectName());
			EXPECT_GE(widget->height(), spin->minimumSizeHint().height()) << qPrintable(widget->objectName());
		}
		// A list shows enough of its rows to be read without scrolling at every step.
		if (auto *view = qobject_cast< QTreeView * >(widget)) {
			// Counts rows whose whole first-column cell lies in the viewport. With 20 rows at
			// least 8 must show; with 3 rows all 3 must.
			const int rows = view->model()->rowCount();
			int whole = 0;
			for (int row = 0; row < rows; ++row) {
				whole += view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
			}
			EXPECT_GE(whole, std::min(rows, kReadableRows))
			    << qPrintable(widget->objectName()) << " shows " << whole << " of " << rows << " rows";
		}
		// The control's rectangle in dialog coordinates. It is checked against the dialog only for
		// pages that are not in a scroll area, since a scrolled page may extend past the dialog.
		const QRect inDialog(widget->mapTo(dialog.get(), QPoint(0, 0)), widget->size());
		QWidget *page = control< QStackedWidget >("qswPages")->currentWidget();
		if (!qobject_cast< QScrollArea * >(page)) {
			EXPECT_TRUE(dialog->rect().contains(inDialog)) << qPrintable(widget->objectName());
		}
	}

	std::vector< std::unique_ptr< GlobalShortcut > > actions;
	ScreenDevice keyboard{QStringLiteral("Keyboard display")};
	ScreenDevice panel{QStringLiteral("Front panel")};
	// Its CLSID is the lower-case form of the one written to machine.ini in SetUp.
	FakeAsioDriverClass fake{QStringLiteral("{0b5e6f7a-1c2d-4e3f-8a9b-0c1d2e3f4a5b}")};
	std::shared_ptr< void > asio;
};

TEST_F(ConfigScreenshotsTest, EveryPageIsShownWhole) {
	const struct {
		const char *title;
		const char *file;
		std::vector< const char * > controls;
	} pages[] = {
	    {"User Interface",
	     "user-interface",
	     {"qgbLayout", "qrbLClassic", "qrbLCustom", "qliTheme", "qcbTheme", "qliLanguage", "qcbLanguage",
	      "qcbHighContrast", "qcbAlwaysOnTop", "qcbLockLayout", "qcbUsersTop", "qcbShowVolumeAdjustments",
	      "qcbAbbreviateCurrentChannel", "qlRelFontSize", "qleChannelSeparator"}},
	    {"Shortcuts",
	     "shortcuts",
	     {"qgbShortcuts", "qcbEnableGlobalShortcuts", "qtwShortcuts", "qpbAdd", "qpbRemove",
	      "qgbWindowsShortcutEngines", "qcbEnableUIAccess", "qcbEnableGKey", "qcbEnableXboxInput"}},
	    {"Network",
	     "network",
	     {"qgbConnection", "qcbTcpMode", "qcbSuppressIdentity", "qgbProxy", "qcbType", "qleHostname", "qlePort",
	      "qcbHideOS", "qgbServices", "qcbPluginAutoUpdate", "qcbDisablePublicList"}},
	    {"ASIO", "asio", {"qgbDeviceSelection", "qcbDevice", "qpbQuery", "qgbChannels"}},
	    {"Messages",
	     "messages",
	     {"qtwMessages", "qcbEnableTTS", "qcbNoScope", "qsTTSVolume", "qlNotificationVolume", "qsbCueVolume",
	      "qsbMaxBlocks", "qcb24HourClock", "qcbWhisperFriends", "label_2", "qsbMessageLimitUsers", "label"}},
	    {"LCD", "lcd", {"qgbDevices", "qtwDevices", "qgbViews", "qliMinColWidth", "qsSplitterWidth"}},
	};
	// Every page is measured at 1000x700.
	openDialog();
	dialog->resize(1000, 700);
	QDir folder(qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")
	                ? QDir::tempPath()
	                : QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	ASSERT_TRUE(folder.mkpath(QStringLiteral("settings")));
	// The theme draws each category's icon and each layout's picture.
	const QListWidget *categories = control< QListWidget >("qlwIcons");
	// Every category icon must render at 24x24, which needs the theme path set in SetUp.
	for (int row = 0; row < categories->count(); ++row) {
		EXPECT_FALSE(categories->item(row)->icon().pixmap(24, 24).isNull())
		    << qPrintable(categories->item(row)->text());
	}
	for (const char *picture : {"qlLClassic", "qlLStacked", "qlLHybrid", "qlLCustom"}) {
		EXPECT_FALSE(control< QLabel >(picture)->pixmap(Qt::ReturnByValue).isNull()) << picture;
	}
	for (const auto &page : pages) {
		selectPage(QLatin1String(page.title));
		// The short wait lets the newly selected page lay out before it is measured.
		QTest::qWait(50);
		for (const char *name : page.controls) {
			expectReadable(control(name));
		}
		const QImage shot = dialog->grab().toImage();
		ASSERT_FALSE(shot.isNull());
		const QString path = folder.filePath(
		    QStringLiteral("settings/%1-%2.png").arg(QLatin1String(page.file), QGuiApplication::platformName()));
		ASSERT_TRUE(shot.save(path)) << qPrintable(path);
		std::cout << "screenshot: " << qPrintable(path) << std::endl;
	}
}

TEST_F(ConfigScreenshotsTest, TheShortcutsPageShowsItsBindingsAnOpenEditorAndTheTargetDialog) {
	openDialog();
	dialog->resize(1000, 700);
	selectPage(QStringLiteral("Shortcuts"));
	QTest::qWait(50);
	auto *tree = control< QTreeWidget >("qtwShortcuts");
	// Four rows: the three bound actions plus the binding with index -1.
	ASSERT_EQ(tree->topLevelItemCount(), 4);
	// Every row and its texts are on the screen whole.
	const QStringList functions{"Unassigned", "Push-to-Talk", "Mute Self", "Whisper/Shout"};
	for (int row = 0; row < tree->topLevelItemCount(); ++row) {
		const QRect cell = tree->visualRect(tree->model()->index(row, 0));
		EXPECT_TRUE(tree->viewport()->rect().contains(cell)) << row;
		EXPECT_GE(cell.width(), QFontMetrics(tree->font()).horizontalAdvance(functions.at(row))) << row;
	}
	// Row 2 is the Mute Self binding, whose data is 1; editing its data column opens a toggle that
	// should read "On".
	const QModelIndex data = tree->model()->index(2, 1);
	tree->setCurrentIndex(data);
	tree->edit(data);
	QTest::qWait(50);
	auto *toggle = tree->viewport()->findChild< ShortcutToggleWidget * >();
	ASSERT_NE(toggle, nullptr);
	EXPECT_TRUE(toggle->isVisible());
	EXPECT_EQ(toggle->currentText(), QStringLiteral("On"));
	saveShot(dialog.get(), "shortcuts-editor");

	ShortcutTarget target;
	target.users = false;
	target.channel = -14;
	// The dialog opened on the channel target shows its channel controls and hides the user list.
	ShortcutTargetDialog targets(target, ShortcutServices(), dialog.get());
	targets.show();
	QTest::qWait(50);
	auto visible = [&targets](const char *name) {
		QWidget *widget = targets.findChild< QWidget * >(QLatin1String(name));
		return widget && widget->isVisible();
	};
	for (const char *name :
	     {"qcbTarget", "qtwChannels", "qleGroup", "qcbLinks", "qcbChildren", "qcbForceCenter", "qbbButtons"}) {
		EXPECT_TRUE(visible(name)) << name;
	}
	EXPECT_FALSE(visible("qlwUsers")) << "the channel page is shown";
	EXPECT_EQ(targets.findChild< QTreeWidget * >(QStringLiteral("qtwChannels"))->currentItem()->text(0),
	          QStringLiteral("\u2191 Subchannel #3"));
	saveShot(&targets, "shortcut-target");
}

} // namespace
