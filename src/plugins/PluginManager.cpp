#include "plugins/PluginManager.h"

#include "core/ProcessEnvironment.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>

PluginManager::PluginManager(QObject *parent) : QObject(parent) {}

PluginManager::~PluginManager() = default;

QStringList PluginManager::pluginFolders() const {
	QStringList folders;
	if (g_globalState) {
		folders << g_globalState->basePath.absoluteFilePath(QStringLiteral("Plugins"));
	}
	folders << QDir(versionRootPath()).absoluteFilePath(QStringLiteral("plugins"));
	return folders;
}

void PluginManager::rescanPlugins() {
	m_pluginFiles.clear();
	for (const QString &folder : pluginFolders()) {
		const QDir dir(folder);
		for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
			if (QLibrary::isLibrary(file.fileName())) {
				m_pluginFiles << file.absoluteFilePath();
			}
		}
	}
	qDebug("PluginManager: found %d plugin libraries", static_cast< int >(m_pluginFiles.size()));
}

void PluginManager::on_receiveData(const ClientUser *sender, const std::uint8_t *data, std::size_t dataLength,
                                   const char *dataID) {
	if (!sender || !dataID) {
		return;
	}
	emit dataReceived(sender->session,
	                  QByteArray(reinterpret_cast< const char * >(data), static_cast< int >(dataLength)),
	                  QString::fromUtf8(dataID));
}

#include "moc_PluginManager.cpp"
