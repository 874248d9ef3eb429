#ifndef DRENOT_PLUGINS_PLUGININSTALLER_H_
#define DRENOT_PLUGINS_PLUGININSTALLER_H_

#include <QtCore/QFileInfo>
#include <QtWidgets/QDialog>

class QLabel;

/// Asks the user whether to install one plugin file and installs it into the plugin folder.
class PluginInstaller : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(PluginInstaller)

public:
	/// The suffix of plugin bundles.
	static const QString pluginBundleSuffix;

	explicit PluginInstaller(const QFileInfo &pluginFile, QWidget *parent = nullptr);
	~PluginInstaller() override;

	/// True for a plugin bundle (suffix "palvor_plugin") or a loadable library; the file is not read.
	static bool canBePluginFile(const QFileInfo &file);

public slots:
	void accept() override;

private:
	QFileInfo m_pluginFile;
};

#endif
