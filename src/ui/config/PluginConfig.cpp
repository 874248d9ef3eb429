/*
 * Builds and runs the plugin settings page. The widgets come from Ui::PluginConfig::setupUi, and
 * the rows come from the PluginManager that the page reaches through its services. Each row keeps
 * its plugin's ID in the name column's UserRole, and pluginForItem() turns a row back into a
 * plugin. On save, the rows' check states are applied to the plugins, which are loaded or unloaded
 * and given their permissions. pluginSettings is then rebuilt from the rows, keeping stored
 * entries for plugins unloaded on this page through m_unloadedKeys. The buttons rescan, install,
 * show a plugin's own dialogs, or remove a plugin for the session.
 */
#include "ui/config/PluginConfig.h"

#include "core/LogDispatch.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "plugins/Plugin.h"
#include "plugins/PluginError.h"
#include "plugins/PluginInstaller.h"
#include "plugins/PluginManager.h"
#include "settings/Settings.h"
#include "ui/widgets/MultiColumnTreeWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The indices must match the order of the header labels in setupUi. They are shared by the header
// setup, each row's check states and the accessibility descriptions.
enum Column { NameColumn = 0, EnableColumn = 1, PositionalColumn = 2, KeyEventsColumn = 3 };

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &toolTip,
                    const QString &whatsThis = QString()) {
	QPushButton *push = new QPushButton(text, parent);
	push->setObjectName(QLatin1String(name));
	push->setToolTip(toolTip);
	push->setWhatsThis(whatsThis);
	return push;
}

// Every message shares the same title, plain-text format and a single OK button, so plugin text is
// never read as rich text.
void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
	MessageBoxSpec box;
	box.icon = icon;
	box.parent = parent;
	box.title = QStringLiteral("Drenot");
	box.text = text;
	box.textFormat = Qt::PlainText;
	box.buttons = QMessageBox::Ok;
	MessageBox::show(box);
}

bool hasPositionalFeature(const Plugin &plugin) {
	// This is a bit test on the plugin's feature mask. Any other feature bits are ignored.
	return (plugin.getFeatures() & PALVOR_FEATURE_POSITIONAL) != 0;
}

} // namespace

// The object names set here must match the on_<name>_<signal> slots, since the constructor
// connects slots by name.
void Ui::PluginConfig::setupUi(QWidget *page) {
	page->setObjectName(QStringLiteral("PluginConfig"));
	page->resize(570, 289);
	QVBoxLayout *layout = new QVBoxLayout(page);

	qgbOptions = new QGroupBox(QCoreApplication::translate("PluginConfig", "Options"), page);
	qgbOptions->setObjectName(QStringLiteral("qgbOptions"));
	QVBoxLayout *options = new QVBoxLayout(qgbOptions);
	qcbTransmit =
	    new QCheckBox(QCoreApplication::translate("PluginConfig", "Link to Game and Transmit Position"), qgbOptions);
	qcbTransmit->setObjectName(QStringLiteral("qcbTransmit"));
	qcbTransmit->setToolTip(
	    QCoreApplication::translate("PluginConfig", "Enable plugins and transmit positional information"));
	qcbTransmit->setWhatsThis(QCoreApplication::translate(
	    "PluginConfig",
	    "This allows plugins for supported games to fetch your in-game position and transmit it with each voice "
	    "packet. This enables other users to hear your voice in-game from the direction your character is in "
	    "relation to their own."));
	options->addWidget(qcbTransmit);
	layout->addWidget(qgbOptions);

	qgbPlugins = new QGroupBox(QCoreApplication::translate("PluginConfig", "Plugins"), page);
	qgbPlugins->setObjectName(QStringLiteral("qgbPlugins"));
	QVBoxLayout *plugins = new QVBoxLayout(qgbPlugins);
	qtwPlugins = new MultiColumnTreeWidget(qgbPlugins);
	qtwPlugins->setObjectName(QStringLiteral("qtwPlugins"));
	// The four columns match the Column enum.
	qtwPlugins->setColumnCount(4);
	qtwPlugins->setHeaderLabels(
	    {QCoreApplication::translate("PluginConfig", "Name"), QCoreApplication::translate("PluginConfig", "Enable"),
	     QCoreApplication::translate("PluginConfig", "PA"), QCoreApplication::translate("PluginConfig", "KeyEvents")});
	qtwPlugins->setRootIsDecorated(false);
	qtwPlugins->setAccessibleName(QCoreApplication::translate("PluginConfig", "List of plugins"));
	qtwPlugins->setAccessibleDescription(QCoreApplication::translate(
	    "PluginConfig", "Use up and down keys to navigate through plugins. Use left and right keys to navigate "
	                    "between single plugin permissions."));
	plugins->addWidget(qtwPlugins);

	QHBoxLayout *buttons = new QHBoxLayout();
	qpbReload = button(qgbPlugins, "qpbReload", QCoreApplication::translate("PluginConfig", "&Reload plugins"),
	                   QCoreApplication::translate("PluginConfig", "Reloads all plugins"),
	                   QCoreApplication::translate("PluginConfig", "This rescans and reloads plugins. Use this if you "
	                                                               "just added or changed a plugin to the plugins "
	                                                               "directory."));
	qpbInstallPlugin =
	    button(qgbPlugins, "qpbInstallPlugin", QCoreApplication::translate("PluginConfig", "Install plugin..."),
	           QCoreApplication::translate("PluginConfig", "Install a plugin from a local file"));
	qpbAbout =
	    button(qgbPlugins, "qpbAbout", QCoreApplication::translate("PluginConfig", "&About"),
	           QCoreApplication::translate("PluginConfig", "Information about plugin"),
	           QCoreApplication::translate("PluginConfig", "This shows a small information message about the plugin."));
	qpbConfig =
	    button(qgbPlugins, "qpbConfig", QCoreApplication::translate("PluginConfig", "&Configure"),
	           QCoreApplication::translate("PluginConfig", "Show configuration page of plugin"),
	           QCoreApplication::translate("PluginConfig", "This shows the configuration page of the plugin, if any."));
	qpbUnload = button(qgbPlugins, "qpbUnload", QCoreApplication::translate("PluginConfig", "Unload"),
	                   QCoreApplication::translate("PluginConfig", "Unload the currently selected plugin. This will "
	                                                               "remove it from the plugin list for the current "
	                                                               "session."));
	buttons->addWidget(qpbReload);
	buttons->addWidget(qpbInstallPlugin);
	buttons->addStretch(1);
	buttons->addWidget(qpbAbout);
	buttons->addWidget(qpbConfig);
	buttons->addWidget(qpbUnload);
	plugins->addLayout(buttons);
	layout->addWidget(qgbPlugins);
}

PluginConfig::PluginConfig(Settings &settings, PluginConfigServices services)
    : ConfigWidget(settings), m_services(std::move(services)) {
	setupUi(this);
	// Slots are connected after setupUi so the named children exist. refillPluginList() runs after
	// this, so its signals already reach the slots.
	QMetaObject::connectSlotsByName(this);

	QHeaderView *header = qtwPlugins->header();
	header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
	header->setSectionResizeMode(EnableColumn, QHeaderView::ResizeToContents);
	header->setSectionResizeMode(PositionalColumn, QHeaderView::ResizeToContents);
	header->setSectionResizeMode(KeyEventsColumn, QHeaderView::ResizeToContents);
	QTreeWidgetItem *headerItem = qtwPlugins->headerItem();
	headerItem->setData(NameColumn, Qt::AccessibleTextRole, tr("Plugin name"));
	headerItem->setData(EnableColumn, Qt::AccessibleTextRole, tr("Plugin enabled checkbox"));
	headerItem->setData(PositionalColumn, Qt::AccessibleTextRole, tr("Plugin positional audio permission checkbox"));
	headerItem->setData(KeyEventsColumn, Qt::AccessibleTextRole,
	                    tr("Plugin keyboard event listen permission checkbox"));

	// The button stays disabled until a row is current. refillPluginList() then sets it from the
	// first row, if there is one.
	qpbUnload->setEnabled(false);
	refillPluginList();
}

ConfigPageRegistrations PluginConfig::registerPage(PluginConfigServices services) {
	ConfigPageRegistrations registrations;
	registrations.push_back(std::make_unique< ConfigRegistrar >(
	    5000, [services](Settings &settings) -> ConfigWidget * { return new PluginConfig(settings, services); }));
	return registrations;
}

QString PluginConfig::title() const {
	return tr("Plugins");
}

const QString &PluginConfig::getName() const {
	// The function-local static is built on first use and returned by reference for the page's
	// lifetime.
	static const QString name = QStringLiteral("PluginConfig");
	return name;
}

QIcon PluginConfig::icon() const {
	return QIcon(QStringLiteral("skin:config_plugin.png"));
}

// Only the transmit box comes from the record. The plugin rows show the manager's live state,
// filled by refillPluginList().
void PluginConfig::load(const Settings &r) {
	loadCheckBox(qcbTransmit, r.transmit_position);
}

void PluginConfig::save() const {
	// The old map is copied before it is cleared, so entries of plugins unloaded on this page can
	// be put back at the end.
	const QHash< QString, PluginSetting > previous = settings.pluginSettings;
	settings.transmit_position = qcbTransmit->isChecked();
	settings.pluginSettings.clear();
	// The unlink callback runs only when positional transmission ends up off and the callback was
	// provided.
	if (!settings.transmit_position && m_services.unlinkPositionalData) {
		m_services.unlinkPositionalData();
	}
	PluginManager *manager = m_services.manager ? m_services.manager() : nullptr;
	// Without a manager the loop never runs, and pluginSettings keeps only the entries restored
	// for unloaded plugins.
	for (int i = 0; manager && i < qtwPlugins->topLevelItemCount(); ++i) {
		const QTreeWidgetItem *item = qtwPlugins->topLevelItem(i);
		bool enabled = item->checkState(EnableColumn) == Qt::Checked;
		// A row whose plugin lacks the positional feature has no checkbox in that column. Its
		// state reads as unchecked, so positional is false.
		const bool positional = item->checkState(PositionalColumn) == Qt::Checked;
		const bool keyboard = item->checkState(KeyEventsColumn) == Qt::Checked;
		const std::shared_ptr< Plugin > plugin = pluginForItem(item);
		if (!plugin) {
			// A row whose ID no longer resolves is skipped, and no setting is stored for it.
			continue;
		}
		const palvor_plugin_id_t id = plugin->getID();
		// Both permissions are applied before the plugin is loaded or unloaded.
		plugin->enablePositionalData(positional);
		plugin->allowKeyboardMonitoring(keyboard);
		if (enabled) {
			if (manager->loadPlugin(id)) {
				// With the box unchecked, a loaded plugin that has the feature is asked to drop
				// it. A return other than PALVOR_FEATURE_NONE means some features stayed on, which
				// is only logged.
				if (!positional && hasPositionalFeature(*plugin) &&
				    plugin->deactivateFeatures(PALVOR_FEATURE_POSITIONAL) != PALVOR_FEATURE_NONE) {
					LogDispatch::logOrDefer(LogDispatch::Warning,
					                        tr("Unable to deactivate all requested features for plugin \"%1\"")
					                            .arg(plugin->getName().toHtmlEscaped()));
				}
			} else {
				// A plugin that fails to load is stored as disabled, so the next start does not
				// try it again as enabled.
				enabled = false;
				LogDispatch::logOrDefer(LogDispatch::Warning,
				                        tr("Unable to load plugin \"%1\"").arg(plugin->getName().toHtmlEscaped()));
			}
		} else {
			manager->unloadPlugin(id);
		}
		PluginSetting setting;
		setting.path = plugin->getFilePath();
		setting.enabled = enabled;
		setting.positionalDataEnabled = positional;
		setting.keyboardMonitoringAllowed = keyboard;
		// The key comes from the file path through settingKey, the same key that
		// on_qpbUnload_clicked puts into m_unloadedKeys.
		settings.pluginSettings.insert(PluginManager::settingKey(setting.path), setting);
	}
	// A plugin unloaded on this page is only gone for this session: its stored choice stays.
	for (const QString &key : m_unloadedKeys) {
		// For example, unloading plugin A on this page deletes its row, so the loop above did not
		// store it. If the old map held A, its old entry comes back unchanged. If A was never
		// stored, nothing is added.
		if (!settings.pluginSettings.contains(key) && previous.contains(key)) {
			settings.pluginSettings.insert(key, previous.value(key));
		}
	}
}

std::shared_ptr< Plugin > PluginConfig::pluginForItem(const QTreeWidgetItem *item) const {
	// Returns null for a null item, a missing manager, or an ID the manager no longer knows, so
	// callers only need to test the result.
	PluginManager *manager = m_services.manager ? m_services.manager() : nullptr;
	if (!item || !manager) {
		return nullptr;
	}
	return manager->getPlugin(item->data(NameColumn, Qt::UserRole).value< palvor_plugin_id_t >());
}

void PluginConfig::refillPluginList() {
	// Clearing first drops every row, so the current selection and any unsaved check states are
	// lost.
	qtwPlugins->clear();
	PluginManager *manager = m_services.manager ? m_services.manager() : nullptr;
	const QVector< std::shared_ptr< Plugin > > plugins =
	    manager ? manager->getPlugins(true) : QVector< std::shared_ptr< Plugin > >();
	for (const std::shared_ptr< Plugin > &plugin : plugins) {
		QTreeWidgetItem *item = new QTreeWidgetItem();
		item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
		item->setText(NameColumn, plugin->getName());
		item->setToolTip(NameColumn, plugin->getDescription().toHtmlEscaped());
		item->setData(NameColumn, Qt::UserRole, QVariant::fromValue< palvor_plugin_id_t >(plugin->getID()));
		item->setCheckState(EnableColumn, plugin->isLoaded() ? Qt::Checked : Qt::Unchecked);
		item->setToolTip(EnableColumn, tr("Whether this plugin should be enabled"));
		// The positional checkbox exists only for plugins with the feature. Others get just an
		// explanatory tool tip.
		if (hasPositionalFeature(*plugin)) {
			item->setCheckState(PositionalColumn, plugin->isPositionalDataEnabled() ? Qt::Checked : Qt::Unchecked);
			item->setToolTip(PositionalColumn,
			                 tr("Whether the positional audio feature of this plugin should be enabled"));
		} else {
			item->setToolTip(PositionalColumn, tr("This plugin does not provide support for positional audio"));
		}
		item->setCheckState(KeyEventsColumn, plugin->isKeyboardMonitoringAllowed() ? Qt::Checked : Qt::Unchecked);
		item->setToolTip(KeyEventsColumn, tr("Whether this plugin has the permission to be listening to all keyboard "
		                                     "events that occur while Palvor has focus"));
		qtwPlugins->addTopLevelItem(item);
		// Check states set before the item joins the tree emit no itemChanged, so the handler is
		// called by hand to give each checkbox column its first accessible description.
		for (int column : {EnableColumn, PositionalColumn, KeyEventsColumn}) {
			on_qtwPlugins_itemChanged(item, column);
		}
	}
	// With no plugins this is null. The handler then disables About, Configure and Unload.
	QTreeWidgetItem *first = qtwPlugins->topLevelItem(0);
	qtwPlugins->setCurrentItem(first);
	on_qtwPlugins_currentItemChanged(first, nullptr);
}

void PluginConfig::on_qtwPlugins_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *) {
	const std::shared_ptr< Plugin > plugin = pluginForItem(current);
	// The buttons follow the current row. A row whose plugin is gone disables all three.
	qpbAbout->setEnabled(plugin && plugin->providesAboutDialog());
	qpbConfig->setEnabled(plugin && plugin->providesConfigDialog());
	qpbUnload->setEnabled(plugin != nullptr);
}

void PluginConfig::on_qtwPlugins_itemChanged(QTreeWidgetItem *item, int column) {
	const std::shared_ptr< Plugin > plugin = pluginForItem(item);
	if (!plugin || column == NameColumn) {
		return;
	}
	QString description = item->checkState(column) == Qt::Checked ? tr("checked") : tr("unchecked");
	if (column == PositionalColumn && !hasPositionalFeature(*plugin)) {
		description = tr("Not available");
	}
	// setData on an item in the tree emits itemChanged, which calls this slot again. Writing only
	// when the text differs ends that repeat after one round.
	if (item->data(column, Qt::AccessibleDescriptionRole).toString() != description) {
		item->setData(column, Qt::AccessibleDescriptionRole, description);
	}
}

void PluginConfig::rescanAndRefill() {
	// The rescan needs a manager, but the list is refilled either way, so it empties when no
	// manager is present.
	if (PluginManager *manager = m_services.manager ? m_services.manager() : nullptr) {
		manager->rescanPlugins();
	}
	refillPluginList();
}

void PluginConfig::on_qpbReload_clicked() {
	rescanAndRefill();
}

void PluginConfig::on_qpbInstallPlugin_clicked() {
	const QString file = chooseFileToOpen(this, tr("Install plugin..."), QDir::homePath(), QString());
	// An empty path means the file dialog was cancelled.
	if (file.isEmpty()) {
		return;
	}
	// Both the construction and the exec of the installer are inside the try, so an exception from
	// either reaches the catch below.
	try {
		PluginInstaller installer(QFileInfo(file), this);
		if (installer.exec() == QDialog::Accepted) {
			// The list is rescanned so the newly installed plugin appears as a row.
			rescanAndRefill();
			showMessage(this, QMessageBox::Information, tr("The plugin was installed successfully"));
		}
	} catch (const PluginInstallException &failure) {
		showMessage(this, QMessageBox::Critical, failure.getMessage());
	}
}

void PluginConfig::on_qpbAbout_clicked() {
	const std::shared_ptr< Plugin > plugin = pluginForItem(qtwPlugins->currentItem());
	// A false return from the plugin means it shows no dialog, which the user is told.
	if (plugin && !plugin->showAboutDialog(this)) {
		showMessage(this, QMessageBox::Information, tr("Plugin has no about function."));
	}
}

void PluginConfig::on_qpbConfig_clicked() {
	const std::shared_ptr< Plugin > plugin = pluginForItem(qtwPlugins->currentItem());
	if (plugin && !plugin->showConfigDialog(this)) {
		showMessage(this, QMessageBox::Information, tr("Plugin has no configure function."));
	}
}

void PluginConfig::on_qpbUnload_clicked() {
	QTreeWidgetItem *item = qtwPlugins->currentItem();
	const std::shared_ptr< Plugin > plugin = pluginForItem(item);
	if (!plugin) {
		return;
	}
	PluginManager *manager = m_services.manager();
	const QString key = PluginManager::settingKey(plugin->getFilePath());
	// On success, the key is remembered so save() keeps the plugin's stored choice. The row is
	// then deleted from the list. On failure, the row stays.
	if (manager->removePlugin(plugin->getID())) {
		m_unloadedKeys.insert(key);
		delete item;
	} else {
		qWarning("PluginConfig: Failed to delete unloaded plugin entry");
	}
}

#include "moc_PluginConfig.cpp"
