#ifndef DRENOT_UI_CONFIG_GLOBALSHORTCUTCONFIG_H_
#define DRENOT_UI_CONFIG_GLOBALSHORTCUTCONFIG_H_

#include "settings/Shortcut.h"
#include "ui/config/ConfigWidget.h"
#include "ui/config/ShortcutServices.h"

#include <QtCore/QList>

class MultiColumnTreeWidget;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidgetItem;

/// The "Shortcuts" settings page: every stored binding as one row of a tree (action, data, buttons,
/// suppression), edited through ShortcutDelegate's editors, with add and remove, the switch of the
/// global shortcuts and those of the additional input engines.
///
/// It edits a working list of bindings: row i of the tree is entry i of the list at all times.
/// `save` writes the list into the dialog's copy and stores the connected server's server-specific
/// bindings in the local database for that server; `accept` has the shortcut engine rebuild its
/// index and follow the enable switch. GUI thread only.
class GlobalShortcutConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcutConfig)
public:
	static const QString name;

	GlobalShortcutConfig(Settings &settings, ShortcutServices services);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// The bindings being edited, in row order.
	const QList< Shortcut > &workingList() const { return m_shortcuts; }

public slots:
	void accept() const override;
	void save() const override;
	void load(const Settings &record) override;
	/// Rebuilds the tree from the working list, sorted by action index.
	void reload();
	/// Closes the editor open on the current cell, without taking its value.
	void commit();
	void on_qcbEnableGlobalShortcuts_stateChanged(int state);
	void on_qpbAdd_clicked(bool checked);
	void on_qpbRemove_clicked(bool checked);
	void on_qtwShortcuts_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
	void on_qtwShortcuts_itemChanged(QTreeWidgetItem *item, int column);

private:
	void buildForm();
	QTreeWidgetItem *makeShortcutRow(const Shortcut &shortcut) const;

	/// The bindings to store: the working list, except when the connection changed since the page
	/// was loaded; then the server-specific bindings are those the settings hold now (the new
	/// server's, or none), and only the ones made or changed on the page are added to them.
	QList< Shortcut > bindingsToSave() const;

	const ShortcutServices m_services;
	QList< Shortcut > m_shortcuts;
	/// The server's digest and the server-specific bindings as the page was loaded.
	QByteArray m_loadedServerDigest;
	QList< Shortcut > m_loadedServerBindings;

	QGroupBox *qgbShortcuts = nullptr;
	QCheckBox *qcbEnableGlobalShortcuts = nullptr;
	MultiColumnTreeWidget *qtwShortcuts = nullptr;
	QPushButton *qpbAdd = nullptr;
	QPushButton *qpbRemove = nullptr;
	QGroupBox *qgbWindowsShortcutEngines = nullptr;
	QCheckBox *qcbEnableUIAccess = nullptr;
	QCheckBox *qcbEnableGKey = nullptr;
	QCheckBox *qcbEnableXboxInput = nullptr;
};

#endif
