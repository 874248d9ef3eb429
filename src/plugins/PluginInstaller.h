#ifndef DRENOT_PLUGINS_PLUGININSTALLER_H_
#define DRENOT_PLUGINS_PLUGININSTALLER_H_

#include "plugins/PluginError.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDialog>

#include <memory>
#include <optional>

class Plugin;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace Ui {
/// The installer's confirmation form.
class PluginInstaller {
public:
	void setupUi(QDialog *dialog);

	QLabel *qlPrompt = nullptr;
	QFrame *line = nullptr;
	QScrollArea *scrollArea = nullptr;
	QWidget *qwPluginInfo = nullptr;
	QLabel *qlName_label = nullptr;
	QLabel *qlName = nullptr;
	QLabel *qlVersion_label = nullptr;
	QLabel *qlVersion = nullptr;
	QLabel *qlAuthor_label = nullptr;
	QLabel *qlAuthor = nullptr;
	QLabel *qlDescription_label = nullptr;
	QLabel *qlDescription = nullptr;
	QFrame *line_2 = nullptr;
	QPushButton *qpbNo = nullptr;
	QPushButton *qpbYes = nullptr;
};
} // namespace Ui

/// Installs one plugin file, a library or a bundle, into the user's plugin folder after asking.
/// GUI thread only.
///
/// Development builds can answer the confirmation for tests: DRENOT_TEST_PLUGIN_INSTALLER holds
/// the answers "yes" or "no", separated by ";" and consumed one per shown installer.
class PluginInstaller : public QDialog, public Ui::PluginInstaller {
	Q_OBJECT
	Q_DISABLE_COPY(PluginInstaller)

public:
	/// The suffix of plugin bundles, compared without case.
	static const QString pluginBundleSuffix;

	/// Checks the file, unpacks a bundle's library into a private temporary folder, probes the
	/// library and fills the form. Throws `PluginInstallException`.
	explicit PluginInstaller(const QFileInfo &file, QWidget *parent = nullptr);
	~PluginInstaller() override;

	/// An existing regular file that is a bundle or a shared object (by its name).
	static bool canBePluginFile(const QFileInfo &file);
	/// The user plugin folder: "Plugins" in the data folder.
	static QString getInstallDir();

	/// Puts the library in place; false when nothing was done (the file already is the installed
	/// one, or the user declined to replace the installed file). Throws `PluginInstallException`.
	bool install();

	/// Runs the dialog; an installation that failed after Yes throws its
	/// `PluginInstallException` here, once the dialog has ended.
	int exec() override;

public slots:
	void on_qpbYesClicked();
	void on_qpbNoClicked();

private:
	/// Asks whether the destination may be replaced; true on Yes.
	bool confirmReplacement();
	/// Writes the source to the destination through a temporary file that replaces it at once.
	bool replaceDestination() const;

	QFileInfo pluginArchive;
	/// The private folder a bundle's library is unpacked into; removed with the installer.
	std::unique_ptr< QTemporaryDir > m_unpackFolder;
	/// Never initialised; destroyed before the unpack folder.
	std::unique_ptr< Plugin > plugin;
	QFileInfo pluginSource;
	QFileInfo pluginDestination;
	bool copyPlugin = false;
	/// The failure of an installation started by Yes, handed to the opener by exec.
	std::optional< PluginInstallException > m_installFailure;
};

#endif
