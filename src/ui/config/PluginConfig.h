#ifndef DRENOT_UI_CONFIG_PLUGINCONFIG_H_
#define DRENOT_UI_CONFIG_PLUGINCONFIG_H_

#include "plugins/api/PalvorPlugin.h"
#include "settings/PluginSetting.h"
#include "ui/config/ConfigRegistrar.h"
#include "ui/config/ConfigWidget.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <memory>

class MultiColumnTreeWidget;
class Plugin;
class PluginManager;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidgetItem;

/// What the plugin page needs of the running program.
struct PluginConfigServices {
	/// The plugin manager; null while none exists.
	std::function< PluginManager *() > manager;
	/// Ends the link of the active positional plugin at once.
	std::function< void() > unlinkPositionalData;
};

namespace Ui {
/// The plugin page's form.
class PluginConfig {
public:
	void setupUi(QWidget *page);

	QGroupBox *qgbOptions = nullptr;
	QCheckBox *qcbTransmit = nullptr;
	QGroupBox *qgbPlugins = nullptr;
	MultiColumnTreeWidget *qtwPlugins = nullptr;
	QPushButton *qpbReload = nullptr;
	QPushButton *qpbInstallPlugin = nullptr;
	QPushButton *qpbAbout = nullptr;
	QPushButton *qpbConfig = nullptr;
	QPushButton *qpbUnload = nullptr;
};
} // namespace Ui

/// The "Plugins" settings page: one row per plugin the manager knows, with the choices to enable
/// it, to let it deliver positional data and to let it watch the keyboard; applying the page
/// stores the choices and applies them to the running plugins at once. GUI thread only.
class PluginConfig : public ConfigWidget, public Ui::PluginConfig {
	Q_OBJECT
	Q_DISABLE_COPY(PluginConfig)

public:
	PluginConfig(Settings &settings, PluginConfigServices services);

	/// Registers the page (priority 5000) for as long as the registration lives.
	static ConfigPageRegistrations registerPage(PluginConfigServices services);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

public slots:
	void save() const override;
	void load(const Settings &r) override;
	void on_qpbInstallPlugin_clicked();
	void on_qpbConfig_clicked();
	void on_qpbAbout_clicked();
	void on_qpbReload_clicked();
	void on_qpbUnload_clicked();
	void on_qtwPlugins_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
	void on_qtwPlugins_itemChanged(QTreeWidgetItem *item, int column);

private:
	void refillPluginList();
	/// The plugin of the row, or null when the row is gone from the manager.
	std::shared_ptr< Plugin > pluginForItem(const QTreeWidgetItem *item) const;
	void rescanAndRefill();

	PluginConfigServices m_services;
	/// The stored-choice keys of the plugins unloaded on this page: their choices are kept.
	QSet< QString > m_unloadedKeys;
};

#endif
