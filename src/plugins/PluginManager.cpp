#include "plugins/PluginManager.h"

#include "core/LogDispatch.h"
#include "core/ProcessEnvironment.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelNotifier.h"
#include "plugins/LegacyPlugin.h"
#include "plugins/Plugin.h"
#include "plugins/PluginAPI.h"
#include "settings/GlobalState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <cstring>

#include <algorithm>
#include <mutex>

namespace {

/// A plugin for the library at path, or an older positional-audio library; throws `PluginError`
/// with the second attempt's message when it is neither. Any other exception is turned into a
/// `PluginError` by the factories.
std::shared_ptr< Plugin > wrapLibrary(const QString &path) {
	try {
		return Plugin::create(path);
	} catch (const PluginError &) {
		return LegacyPlugin::create(path);
	}
}

} // namespace

PluginManager::PluginManager(QObject *parent) : QObject(parent) {
	// Every user the model makes reports its talking to the plugins, through one connection for all
	// of them (automatic: talk states change on the audio threads, and then arrive queued).
	connect(&ModelNotifier::instance(), &ModelNotifier::userStateChanged, this,
	        [this](uint session, ModelNotifier::UserChange change) {
		        if (change == ModelNotifier::UserChange::TalkingState) {
			        reportTalkingState(ClientUser::get(session));
		        }
	        });
	// Every channel reports its users' moves.
	connect(
	    &ModelNotifier::instance(), &ModelNotifier::channelAdded, this,
	    [this](Channel *channel) {
		    connect(channel, &Channel::channelEntered, this, &PluginManager::on_channelEntered, Qt::DirectConnection);
		    connect(channel, &Channel::channelExited, this, &PluginManager::on_channelExited, Qt::DirectConnection);
	    },
	    Qt::DirectConnection);
	qRegisterMetaType< palvor_plugin_id_t >("palvor_plugin_id_t");
	connect(this, &PluginManager::keyEvent, this, &PluginManager::on_keyEvent);
	connect(this, &PluginManager::pluginLinked, this, &PluginManager::reportPluginLinked);
	connect(this, &PluginManager::pluginLostLink, this, &PluginManager::reportLostLink);
	connect(this, &PluginManager::pluginEncounteredPermanentError, this, &PluginManager::reportPermanentError);
	connect(&m_positionalSyncTimer, &QTimer::timeout, this, &PluginManager::on_syncPositionalData);
	m_positionalSyncTimer.start(500);
	connect(&m_positionalCheckTimer, &QTimer::timeout, this, &PluginManager::checkForAvailablePositionalDataPlugin);
	m_positionalCheckTimer.start(1000);
	if (QCoreApplication *application = QCoreApplication::instance()) {
		application->installEventFilter(this);
	}
}

PluginManager::~PluginManager() {
	clearPlugins();
}

QStringList PluginManager::pluginFolders() const {
	QStringList candidates{QStringLiteral(DRENOT_FIXED_PLUGIN_DIR),
	                       QDir(versionRootPath()).absoluteFilePath(QStringLiteral("plugins"))};
	if (g_globalState) {
		candidates << g_globalState->basePath.absoluteFilePath(QStringLiteral("Plugins"));
	}
	// Existing folders only, each once however it is reached.
	QStringList folders;
	for (const QString &candidate : candidates) {
		const QFileInfo folder(candidate);
		const QString canonical = folder.canonicalFilePath();
		if (folder.isDir() && !canonical.isEmpty() && !folders.contains(canonical)) {
			folders << canonical;
		}
	}
	return folders;
}

void PluginManager::rescanPlugins() {
	clearPlugins();

	QHash< palvor_plugin_id_t, std::shared_ptr< Plugin > > found;
	for (const QString &folder : pluginFolders()) {
		const QDir dir(folder);
		for (const QFileInfo &file :
		     dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
			// Shared objects by their suffix, in any case.
			if (!file.absoluteFilePath().endsWith(QLatin1String(".so"), Qt::CaseInsensitive)) {
				continue;
			}
			try {
				std::shared_ptr< Plugin > plugin = wrapLibrary(file.absoluteFilePath());
				found.insert(plugin->getID(), std::move(plugin));
			} catch (const PluginError &error) {
				LogDispatch::logOrDefer(
				    LogDispatch::Warning,
				    tr("Non-plugin found in plugin directory: \"%1\" (%2)")
				        .arg(file.absoluteFilePath().toHtmlEscaped(), QString::fromUtf8(error.what()).toHtmlEscaped()));
			}
		}
	}

	{
		std::unique_lock< std::shared_mutex > lock(m_pluginCollectionLock);
		m_pluginHashMap = std::move(found);
		qDebug("PluginManager: found %d plugins", static_cast< int >(m_pluginHashMap.size()));
	}
	if (g_globalState) {
		applyStoredChoices(g_globalState->settings.pluginSettings);
	}
}

QString PluginManager::settingKey(const QString &filePath) {
	return QString::fromLatin1(QCryptographicHash::hash(filePath.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void PluginManager::applyStoredChoices(const QHash< QString, PluginSetting > &stored) const {
	// Started without the lock: a plugin's start may call the interface, which looks plugins up.
	for (const std::shared_ptr< Plugin > &plugin : getPlugins()) {
		const auto entry = stored.constFind(settingKey(plugin->getFilePath()));
		if (entry == stored.constEnd()) {
			continue;
		}
		if (entry->enabled && loadPlugin(plugin->getID()) && !entry->positionalDataEnabled &&
		    (plugin->getFeatures() & PALVOR_FEATURE_POSITIONAL)) {
			plugin->deactivateFeatures(PALVOR_FEATURE_POSITIONAL);
		}
		plugin->enablePositionalData(entry->positionalDataEnabled);
		plugin->allowKeyboardMonitoring(entry->keyboardMonitoringAllowed);
	}
}

void PluginManager::clearPlugins() {
	for (const std::shared_ptr< Plugin > &plugin : getPlugins()) {
		stopPlugin(*plugin);
	}
	std::unique_lock< std::shared_mutex > lock(m_pluginCollectionLock);
	m_pluginHashMap.clear();
}

std::shared_ptr< Plugin > PluginManager::getPlugin(palvor_plugin_id_t id) const {
	std::shared_lock< std::shared_mutex > lock(m_pluginCollectionLock);
	return m_pluginHashMap.value(id);
}

QVector< std::shared_ptr< Plugin > > PluginManager::getPlugins(bool sorted) const {
	QVector< std::shared_ptr< Plugin > > plugins;
	{
		std::shared_lock< std::shared_mutex > lock(m_pluginCollectionLock);
		plugins.reserve(m_pluginHashMap.size());
		for (const std::shared_ptr< Plugin > &plugin : m_pluginHashMap) {
			plugins << plugin;
		}
	}
	if (sorted) {
		std::sort(plugins.begin(), plugins.end(),
		          [](const std::shared_ptr< Plugin > &a, const std::shared_ptr< Plugin > &b) {
			          return QString::compare(a->getName(), b->getName(), Qt::CaseInsensitive) < 0;
		          });
	}
	return plugins;
}

bool PluginManager::pluginExists(palvor_plugin_id_t id) const {
	std::shared_lock< std::shared_mutex > lock(m_pluginCollectionLock);
	return m_pluginHashMap.contains(id);
}

bool PluginManager::loadPlugin(palvor_plugin_id_t id) const {
	// Started without the lock: the plugin may call the interface, which looks plugins up.
	const std::shared_ptr< Plugin > plugin = getPlugin(id);
	if (!plugin) {
		return false;
	}
	return plugin->isLoaded() || plugin->init() == PAPI_OK;
}

void PluginManager::unloadPlugin(palvor_plugin_id_t id) {
	if (const std::shared_ptr< Plugin > plugin = getPlugin(id)) {
		stopPlugin(*plugin);
	}
}

void PluginManager::stopPlugin(Plugin &plugin) {
	if (!plugin.isLoaded()) {
		return;
	}
	bool active = false;
	{
		std::shared_lock< std::shared_mutex > lock(m_activePluginLock);
		active = m_activePositionalPlugin.get() == &plugin;
	}
	if (active) {
		unlinkPositionalData();
	}
	// A plugin that is gone cannot keep the microphone open.
	API::clearMicrophoneOverrideOf(plugin.getID());
	plugin.shutdown();
}

bool PluginManager::receivedDataAcceptable(std::size_t dataLength, const char *dataID) {
	// No more than a plugin of this client may send: 1000 bytes and an id of 100 UTF-8 bytes.
	const std::size_t idLength = std::strlen(dataID);
	if (dataLength > 1000 || idLength > 100) {
		return false;
	}
	QTextCodec::ConverterState state;
	QTextCodec::codecForName("UTF-8")->toUnicode(dataID, static_cast< int >(idLength), &state);
	return state.invalidChars == 0 && state.remainingChars == 0;
}

#include "moc_PluginManager.cpp"

namespace {

/// Whether keys sent to object are typed into a field whose text is not shown (a password).
bool hidesItsText(const QObject *object) {
	const auto *field = qobject_cast< const QLineEdit * >(object);
	return field && field->echoMode() != QLineEdit::Normal;
}

} // namespace

bool PluginManager::eventFilter(QObject *watched, QEvent *event) {
	if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
	    !(watched->isWidgetType() || watched->isWindowType())) {
		return false;
	}
	const auto *key = static_cast< const QKeyEvent * >(event);
	// An event is handled at the first widget it reaches. Its number is then the greatest yet:
	// events sent while a widget handles it draw greater numbers, so going on to the parents
	// afterwards it is not handled again.
	const std::uint64_t number = m_keyEvents.numberOf(watched, *key);
	if (!watched->isWidgetType() || number <= m_lastHandledKey) {
		return false;
	}
	m_lastHandledKey = number;
	if (key->isAutoRepeat()) {
		return false;
	}
	// What is typed into a password field is nobody's business.
	if (hidesItsText(watched) || hidesItsText(QGuiApplication::focusObject())) {
		return false;
	}
	emit keyEvent(static_cast< unsigned int >(key->key()), key->modifiers(), event->type() == QEvent::KeyPress);
	return false;
}
