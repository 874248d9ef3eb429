/*
 * Drives the Plugins settings page against a real PluginManager. The manager scans two test
 * libraries that SetUp copies into the user plugin folder. The tests check what the tree shows,
 * what Apply writes to the plugin objects and to state->settings.pluginSettings, and how unload,
 * reload, install and layout behave. Both plugins report the same name, so row() and pluginAt()
 * find them by library file name. Message boxes and file picks are driven by DRENOT_TEST_*
 * variables set through env, and the boxes shown are read back from boxes.jsonl.
 */
#include "ConfigPageTest.h"
#include "JsonLines.h"
#include "plugins/Plugin.h"
#include "plugins/PluginManager.h"
#include "ui/config/PluginConfig.h"
#include "ui/widgets/MultiColumnTreeWidget.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Builds the path of a built test library; for example "plugin_full" yields DRENOT_TEST_PLUGIN_DIR
// followed by "/libplugin_full.so".
QString testPlugin(const char *target) {
	return QStringLiteral(DRENOT_TEST_PLUGIN_DIR "/lib%1.so").arg(QLatin1String(target));
}

/// The Plugins page in the settings dialog over a plugin manager whose user folder holds a plugin
/// with positional audio ("Test plugin") and, under another name, one without any optional entry
/// point.
class PluginConfigTest : public ConfigPageTest {
protected:
	void SetUp() override {
		ConfigPageTest::SetUp();
		// Message-box answers default to an empty list; the install test replaces it with "ok;ok",
		// one answer per box it expects.
		env.set("DRENOT_TEST_MESSAGEBOX", "");
		pluginFolder = state->basePath.absoluteFilePath(QStringLiteral("Plugins"));
		QDir().mkpath(pluginFolder);
		// The copies get distinct file names (full.so, bare.so), which the tests use to tell the
		// two plugins apart; ASSERT stops SetUp if a library cannot be copied.
		ASSERT_TRUE(QFile::copy(testPlugin("plugin_full"), pluginFolder + QStringLiteral("/full.so")));
		ASSERT_TRUE(QFile::copy(testPlugin("plugin_mandatory_only"), pluginFolder + QStringLiteral("/bare.so")));
		// The manager is created and published in state before rescanPlugins, so the page opened
		// later lists what the folder held at this scan.
		manager = std::make_unique< PluginManager >();
		state->pluginManager = manager.get();
		manager->rescanPlugins();
		PluginConfigServices services;
		// The lambda reads the member on each call, so the page always reaches the manager the
		// fixture currently owns.
		services.manager = [this] { return manager.get(); };
		// Counts unlink requests so the transmit test can check that turning transmission off
		// unlinks exactly once and an unchanged Apply does not.
		services.unlinkPositionalData = [this] { ++unlinks; };
		// The registrations returned for the page are kept in the fixture for the lifetime of the
		// test.
		for (auto &registration : PluginConfig::registerPage(services)) {
			registrations.push_back(std::move(registration));
		}
	}
	// Teardown order: dialog first, then state's pointer is cleared before the manager is freed,
	// so no live object is left pointing at a deleted manager.
	void TearDown() override {
		dialog.reset();
		state->pluginManager = nullptr;
		manager.reset();
		ConfigPageTest::TearDown();
	}

	// Opens the dialog, switches to the Plugins page and returns its plugin tree by object name.
	QTreeWidget *openPage() {
		openDialog();
		selectPage(QStringLiteral("Plugins"));
		return control< QTreeWidget >("qtwPlugins");
	}
	/// The row of the plugin made from that library (both test plugins share a name).
	QTreeWidgetItem *row(QTreeWidget *tree, const QString &fileName) const {
		// Matches rows by the plugin id stored in column 0 under Qt::UserRole; returns nullptr if
		// no plugin has that file name or no row carries its id, as after an unload.
		const std::shared_ptr< Plugin > plugin = pluginAt(fileName);
		for (int i = 0; plugin && i < tree->topLevelItemCount(); ++i) {
			QTreeWidgetItem *item = tree->topLevelItem(i);
			if (item->data(0, Qt::UserRole).value< palvor_plugin_id_t >() == plugin->getID()) {
				return item;
			}
		}
		return nullptr;
	}
	std::shared_ptr< Plugin > pluginAt(const QString &fileName) const {
		for (const std::shared_ptr< Plugin > &plugin : manager->getPlugins()) {
			// Only the file name is compared, so the copy in the plugin folder matches "full.so"
			// whatever its directory.
			if (QFileInfo(plugin->getFilePath()).fileName() == fileName) {
				return plugin;
			}
		}
		return nullptr;
	}
	QString keyOf(const QString &fileName) const {
		// Requires a plugin with that file name in the manager's list, since pluginAt returns
		// nullptr otherwise.
		return PluginManager::settingKey(pluginAt(fileName)->getFilePath());
	}
	QList< QJsonObject > boxes() const { return readJsonLines(env.path(QStringLiteral("boxes.jsonl"))); }

	QString pluginFolder;
	std::unique_ptr< PluginManager > manager;
	int unlinks = 0;
};

// Column 1 is enabled/loaded, column 2 positional audio and column 3 keyboard monitoring, as the
// Apply checks below show.
TEST_F(PluginConfigTest, RowsShowTheLivePluginsAndTheirChoicesAreStoredAndReadBack) {
	QTreeWidget *tree = openPage();
	ASSERT_EQ(tree->topLevelItemCount(), 2);
	EXPECT_EQ(tree->headerItem()->data(2, Qt::AccessibleTextRole).toString(),
	          QStringLiteral("Plugin positional audio permission checkbox"));
	QTreeWidgetItem *full = row(tree, QStringLiteral("full.so"));
	QTreeWidgetItem *bare = row(tree, QStringLiteral("bare.so"));
	ASSERT_TRUE(full && bare);
	EXPECT_EQ(full->toolTip(0), QStringLiteral("A plugin for the tests"));
	// No CheckStateRole data means the bare plugin shows no checkbox in the positional column at
	// all, only the "Not available" description.
	EXPECT_EQ(bare->data(2, Qt::CheckStateRole), QVariant());
	EXPECT_EQ(bare->data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Not available"));
	EXPECT_EQ(full->data(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("unchecked"));

	full->setCheckState(1, Qt::Checked);
	full->setCheckState(2, Qt::Checked);
	full->setCheckState(3, Qt::Checked);
	// The bare plugin gets only keyboard monitoring; after Apply its stored setting keeps that
	// while enabled and positional stay false.
	bare->setCheckState(3, Qt::Checked);
	EXPECT_EQ(full->data(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("checked"));
	click(dialogButton(QDialogButtonBox::Apply));

	const std::shared_ptr< Plugin > plugin = pluginAt(QStringLiteral("full.so"));
	EXPECT_TRUE(plugin->isLoaded());
	EXPECT_TRUE(plugin->isPositionalDataEnabled());
	EXPECT_TRUE(plugin->isKeyboardMonitoringAllowed());
	const PluginSetting stored = state->settings.pluginSettings.value(keyOf(QStringLiteral("full.so")));
	EXPECT_EQ(stored.path, plugin->getFilePath());
	EXPECT_TRUE(stored.enabled && stored.positionalDataEnabled && stored.keyboardMonitoringAllowed);
	const PluginSetting bareStored = state->settings.pluginSettings.value(keyOf(QStringLiteral("bare.so")));
	EXPECT_FALSE(bareStored.enabled || bareStored.positionalDataEnabled);
	EXPECT_TRUE(bareStored.keyboardMonitoringAllowed);
	// Exactly one stored entry per live plugin.
	EXPECT_EQ(state->settings.pluginSettings.size(), 2);
	// Destroying the dialog makes the next openPage build a new page that reads the current plugin
	// state.
	dialog.reset();

	// Read back: a new dialog shows what the plugins now are.
	tree = openPage();
	full = row(tree, QStringLiteral("full.so"));
	EXPECT_EQ(full->checkState(1), Qt::Checked);
	EXPECT_EQ(full->checkState(2), Qt::Checked);
	EXPECT_EQ(full->checkState(3), Qt::Checked);
	full->setCheckState(1, Qt::Unchecked);
	click(dialogButton(QDialogButtonBox::Apply));
	// The same shared_ptr is asked again: unchecking column 1 and applying unloads the plugin.
	EXPECT_FALSE(plugin->isLoaded());
	EXPECT_FALSE(state->settings.pluginSettings.value(keyOf(QStringLiteral("full.so"))).enabled);
}

TEST_F(PluginConfigTest, TheTransmitChoiceIsSavedAndTurningItOffUnlinksAtOnce) {
	// Transmission starts on, so the first Apply leaves it unchanged and must not unlink.
	state->settings.transmit_position = true;
	openPage();
	QCheckBox *transmit = control< QCheckBox >("qcbTransmit");
	EXPECT_TRUE(transmit->isChecked());
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_EQ(unlinks, 0);
	transmit->setChecked(false);
	click(dialogButton(QDialogButtonBox::Apply));
	EXPECT_FALSE(state->settings.transmit_position);
	EXPECT_EQ(unlinks, 1);
}

TEST_F(PluginConfigTest, UnloadRemovesTheRowAndApplyKeepsTheStoredChoice) {
	// The key is computed before the unload, because keyOf needs the plugin in the manager's list.
	const QString key = keyOf(QStringLiteral("full.so"));
	PluginSetting choice;
	choice.path = pluginAt(QStringLiteral("full.so"))->getFilePath();
	choice.enabled = true;
	choice.keyboardMonitoringAllowed = true;
	state->settings.pluginSettings.insert(key, choice);
	// A stored choice for a library that is gone is dropped on the next save.
	PluginSetting gone;
	gone.path = QStringLiteral("/nowhere/gone.so");
	// This entry's library does not exist; the Apply below must drop it.
	state->settings.pluginSettings.insert(PluginManager::settingKey(gone.path), gone);

	QTreeWidget *tree = openPage();
	tree->setCurrentItem(row(tree, QStringLiteral("full.so")));
	QPushButton *unload = control< QPushButton >("qpbUnload");
	ASSERT_TRUE(unload->isEnabled());
	// Unloading removes both the row and the plugin from the manager, leaving one of each.
	click(unload);
	ASSERT_EQ(tree->topLevelItemCount(), 1);
	EXPECT_EQ(tree->topLevelItem(0), row(tree, QStringLiteral("bare.so")));
	EXPECT_EQ(manager->getPlugins().size(), 1);
	click(dialogButton(QDialogButtonBox::Apply));
	// Even with full.so unloaded, Apply keeps its stored choice exactly as inserted.
	EXPECT_EQ(state->settings.pluginSettings.value(key), choice);
	EXPECT_FALSE(state->settings.pluginSettings.contains(PluginManager::settingKey(gone.path)));

	// Reload rescans the folder, so full.so gets a row again.
	click(control< QPushButton >("qpbReload"));
	EXPECT_NE(row(tree, QStringLiteral("full.so")), nullptr);
}

TEST_F(PluginConfigTest, WithoutPluginsTheTreeIsEmptyAndThePluginButtonsAreOff) {
	// The second rescan, after the files are removed, leaves the manager with no plugins.
	manager->rescanPlugins();
	QFile::remove(pluginFolder + QStringLiteral("/full.so"));
	QFile::remove(pluginFolder + QStringLiteral("/bare.so"));
	manager->rescanPlugins();
	QTreeWidget *tree = openPage();
	EXPECT_EQ(tree->topLevelItemCount(), 0);
	// Each button that acts on a selected plugin is disabled when there are no rows.
	for (const char *name : {"qpbAbout", "qpbConfig", "qpbUnload"}) {
		EXPECT_FALSE(control< QPushButton >(name)->isEnabled()) << name;
	}
}

TEST_F(PluginConfigTest, InstallingFromThePageConfirmsRescansAndReportsFailures) {
	// The plugin to install sits outside the plugin folder.
	const QString outside = env.path(QStringLiteral("new.so"));
	ASSERT_TRUE(QFile::copy(testPlugin("plugin_full"), outside));
	const QString notPlugin = env.path(QStringLiteral("notes.txt"));
	QFile text(notPlugin);
	ASSERT_TRUE(text.open(QIODevice::WriteOnly));
	text.close();
	// Two file picks separated by ";": the first install gets new.so, the second notes.txt.
	env.set("DRENOT_TEST_FILE", (outside + QStringLiteral(";") + notPlugin).toUtf8());
	// Answers yes to the installer's confirmation.
	env.set("DRENOT_TEST_PLUGIN_INSTALLER", "yes");
	env.set("DRENOT_TEST_MESSAGEBOX", "ok;ok");
	QTreeWidget *tree = openPage();

	click(control< QPushButton >("qpbInstallPlugin"));
	EXPECT_TRUE(QFile::exists(pluginFolder + QStringLiteral("/new.so")));
	// Three rows: after installing, the page rescans and the copied new.so joins the two others.
	EXPECT_EQ(tree->topLevelItemCount(), 3);
	click(control< QPushButton >("qpbInstallPlugin"));

	const QList< QJsonObject > shown = boxes();
	// One box reports the successful install, the other the rejected text file.
	ASSERT_EQ(shown.size(), 2);
	EXPECT_EQ(shown[0].value(QStringLiteral("text")).toString(),
	          QStringLiteral("The plugin was installed successfully"));
	EXPECT_EQ(shown[1].value(QStringLiteral("title")).toString(), QStringLiteral("Drenot"));
	EXPECT_EQ(shown[1].value(QStringLiteral("icon")).toString(), QStringLiteral("critical"));
	EXPECT_EQ(shown[1].value(QStringLiteral("text")).toString(),
	          QStringLiteral("The file \"notes.txt\" is not a valid plugin file!"));
}

// Saves a screenshot named after the platform, then checks that each control is visible, inside
// the dialog and not cut off.
TEST_F(PluginConfigTest, ScreenshotShowsTheOptionsTheTreeAndEveryButton) {
	QTreeWidget *tree = openPage();
	dialog->resize(900, 600);
	// Lets the resize and relayout take effect before grabbing.
	QCoreApplication::processEvents();
	const QImage shot = dialog->grab().toImage();
	ASSERT_FALSE(shot.isNull());
	const QString target =
	    QStringLiteral(DRENOT_TEST_SCREENSHOT_DIR "/plugin-config-%1.png").arg(QGuiApplication::platformName());
	QDir().mkpath(QFileInfo(target).path());
	EXPECT_TRUE(shot.save(target));
	const QRect window = dialog->rect();
	for (const char *name :
	     {"qcbTransmit", "qtwPlugins", "qpbReload", "qpbInstallPlugin", "qpbAbout", "qpbConfig", "qpbUnload"}) {
		QWidget *widget = control(name);
		SCOPED_TRACE(name);
		ASSERT_TRUE(widget->isVisible());
		// Maps the widget's origin into dialog coordinates and requires its whole rectangle to lie
		// inside the dialog.
		EXPECT_TRUE(window.contains(QRect(widget->mapTo(dialog.get(), QPoint(0, 0)), widget->size())));
		if (auto *button = qobject_cast< QAbstractButton * >(widget)) {
			// The whole caption fits.
			EXPECT_GE(button->width(),
			          button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))));
		}
	}
	// Both rows and every header are in view.
	for (int i = 0; i < tree->topLevelItemCount(); ++i) {
		EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(tree->topLevelItem(i))));
	}
	// Columns 1 to 3 hold checkboxes, so their narrow sections must still fit their header texts.
	for (int column = 1; column < 4; ++column) {
		EXPECT_GE(tree->header()->sectionSize(column),
		          tree->header()->fontMetrics().horizontalAdvance(tree->headerItem()->text(column)));
	}
}

} // namespace
