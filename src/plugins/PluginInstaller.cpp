#include "plugins/PluginInstaller.h"

#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

const QString PluginInstaller::pluginBundleSuffix = QStringLiteral("palvor_plugin");

PluginInstaller::PluginInstaller(const QFileInfo &pluginFile, QWidget *parent)
    : QDialog(parent), m_pluginFile(pluginFile) {
	setWindowTitle(tr("Plugin installer"));
	QVBoxLayout *layout = new QVBoxLayout(this);
	layout->addWidget(new QLabel(tr("Do you want to install the plugin \"%1\"?").arg(pluginFile.fileName()), this));
	QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
	connect(buttons, &QDialogButtonBox::accepted, this, &PluginInstaller::accept);
	connect(buttons, &QDialogButtonBox::rejected, this, &PluginInstaller::reject);
	layout->addWidget(buttons);
}

PluginInstaller::~PluginInstaller() = default;

bool PluginInstaller::canBePluginFile(const QFileInfo &file) {
	return file.suffix().compare(pluginBundleSuffix, Qt::CaseInsensitive) == 0 || QLibrary::isLibrary(file.fileName());
}

void PluginInstaller::accept() {
	// Libraries are copied into the user's plugin folder; unpacking bundles comes with the bundle
	// reader.
	if (g_globalState && QLibrary::isLibrary(m_pluginFile.fileName())) {
		const QString target =
		    g_globalState->basePath.absoluteFilePath(QStringLiteral("Plugins/") + m_pluginFile.fileName());
		QFile::remove(target);
		QFile::copy(m_pluginFile.absoluteFilePath(), target);
	}
	QDialog::accept();
}

#include "moc_PluginInstaller.cpp"
