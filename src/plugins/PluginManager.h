#ifndef DRENOT_PLUGINS_PLUGINMANAGER_H_
#define DRENOT_PLUGINS_PLUGINMANAGER_H_

#include <QtCore/QObject>
#include <QtCore/QStringList>

/// Finds the plugin libraries in the plugin folders and keeps the list of them.
class PluginManager : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(PluginManager)

public:
	explicit PluginManager(QObject *parent = nullptr);
	~PluginManager() override;

	/// The folders searched: "Plugins" in the data folder, then "plugins" below the versioned
	/// resources folder.
	QStringList pluginFolders() const;

	/// The library files found by the last scan.
	const QStringList &pluginFiles() const { return m_pluginFiles; }

	/// Forgets every plugin and scans the plugin folders again.
	void rescanPlugins();

private:
	QStringList m_pluginFiles;
};

#endif
