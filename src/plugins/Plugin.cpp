/*
 * Wraps a shared library that exports palvor_* entry points. The constructor refuses damaged files
 * and loads the library, throwing PluginError on failure, and gives each instance a process-wide
 * increasing ID. doInitialize resolves the entry points into m_entry and requires six of them.
 * init passes client information and a static API table to the plugin and calls palvor_init; after
 * that, the event and positional forwarders call into the library only while the plugin is loaded
 * and the entry exists. The flags are guarded by a shared mutex, read-locked in getters and
 * write-locked in setters, which most library calls run without holding. Strings coming back from
 * the plugin are bounded, copied and handed back through releaseResource.
 */
#include "plugins/Plugin.h"

#include "plugins/PluginAPI.h"
#include "plugins/SharedObjectCheck.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <tuple>

namespace {

/// The longest string taken from a plugin. Longer ones, and NUL-terminated ones whose NUL does
/// not come within this many bytes, are malformed.
constexpr std::size_t kMaxPluginStringBytes = 64 * 1024;

// IDs are drawn atomically, so constructions on different threads get distinct IDs; the first
// plugin gets 1.
std::atomic< palvor_plugin_id_t > nextPluginID{1};

// Preset into fetch's out-parameters, so that a plugin that leaves them untouched yields empty
// text.
const char *const kEmptyCString = "";

/// The text of a NUL-terminated string from a plugin; empty for null or when no NUL comes within
/// the limit.
QString boundedCString(const char *text) {
	if (!text) {
		return QString();
	}
	// strnlen scans at most one byte past the limit. A result above the limit means no NUL came
	// within 64 KiB, and the string is dropped rather than truncated. For example, 70000 bytes
	// without an early NUL give 65537, so the result is empty.
	const std::size_t length = ::strnlen(text, kMaxPluginStringBytes + 1);
	if (length > kMaxPluginStringBytes) {
		return QString();
	}
	// length is at most 65536 here, so it fits an int.
	return QString::fromUtf8(text, static_cast< int >(length));
}

} // namespace

bool operator==(const palvor_version_t &a, const palvor_version_t &b) {
	// Versions compare lexicographically by major, minor, then patch, so 1.10.0 is greater than
	// 1.9.5. The other operators are built on == and <.
	return std::tie(a.major, a.minor, a.patch) == std::tie(b.major, b.minor, b.patch);
}

bool operator!=(const palvor_version_t &a, const palvor_version_t &b) {
	return !(a == b);
}

bool operator<(const palvor_version_t &a, const palvor_version_t &b) {
	return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}

bool operator<=(const palvor_version_t &a, const palvor_version_t &b) {
	return !(b < a);
}

bool operator>(const palvor_version_t &a, const palvor_version_t &b) {
	return b < a;
}

bool operator>=(const palvor_version_t &a, const palvor_version_t &b) {
	return !(a < b);
}

std::unique_ptr< Plugin > Plugin::create(const QString &path) {
	return createAndInitialize< Plugin >(path);
}

Plugin::Plugin(const QString &path) : m_lib(path), m_pluginPath(path) {
	// A damaged file would make the dynamic loader fault inside this process: it is refused first.
	const QString damage = sharedObjectDamage(path);
	// load is attempted only when no damage was found. The error message then uses the damage
	// text, or otherwise the loader's error string.
	m_pluginIsValid = damage.isEmpty() && m_lib.load();
	if (!m_pluginIsValid) {
		throw PluginError(QStringLiteral("Unable to load the specified library (%1)")
		                      .arg(damage.isEmpty() ? m_lib.errorString() : damage)
		                      .toUtf8()
		                      .toStdString());
	}
	// The ID is drawn only after a successful load, so a constructor that throws consumes none.
	m_pluginID = nextPluginID.fetch_add(1);
}

Plugin::~Plugin() {
	// Shutdown runs before the library is unloaded, because the entry pointers point into the
	// library's code.
	if (isLoaded()) {
		shutdown();
	}
	if (m_lib.isLoaded()) {
		m_lib.unload();
	}
}

// Validity after resolution decides whether initialization succeeded.
bool Plugin::doInitialize() {
	resolveFunctionPointers();
	return isValid();
}

template < typename Function > void Plugin::resolve(Function &target, const char *name) {
	// QLibrary::resolve yields null for a missing symbol, so every absent entry is left null.
	target = reinterpret_cast< Function >(m_lib.resolve(name));
}

void Plugin::resolveFunctionPointers() {
	if (!isValid()) {
		return;
	}
	// The write lock is held for the whole resolution, including the call to
	// getPluginFunctionsVersion.
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);

	resolve(m_entry.init, "palvor_init");
	resolve(m_entry.shutdown, "palvor_shutdown");
	resolve(m_entry.getName, "palvor_getName");
	resolve(m_entry.getAPIVersion, "palvor_getAPIVersion");
	resolve(m_entry.registerAPIFunctions, "palvor_registerAPIFunctions");
	resolve(m_entry.releaseResource, "palvor_releaseResource");
	// All six are required. If any is missing the plugin becomes invalid, and the optional entries
	// are not looked up at all.
	if (!m_entry.init || !m_entry.shutdown || !m_entry.getName || !m_entry.getAPIVersion ||
	    !m_entry.registerAPIFunctions || !m_entry.releaseResource) {
		m_pluginIsValid = false;
		return;
	}
	m_pluginIsValid = true;

	resolve(m_entry.getPluginFunctionsVersion, "palvor_getPluginFunctionsVersion");
	const palvor_version_t functionsVersion =
	    m_entry.getPluginFunctionsVersion ? m_entry.getPluginFunctionsVersion() : palvor_version_t{1, 0, 0};

	resolve(m_entry.setPalvorInfo, "palvor_setPalvorInfo");
	resolve(m_entry.getVersion, "palvor_getVersion");
	resolve(m_entry.getAuthor, "palvor_getAuthor");
	resolve(m_entry.getDescription, "palvor_getDescription");
	resolve(m_entry.getFeatures, "palvor_getFeatures");
	resolve(m_entry.deactivateFeatures, "palvor_deactivateFeatures");
	resolve(m_entry.initPositionalData, "palvor_initPositionalData");
	resolve(m_entry.fetchPositionalData, "palvor_fetchPositionalData");
	resolve(m_entry.shutdownPositionalData, "palvor_shutdownPositionalData");
	resolve(m_entry.onServerConnected, "palvor_onServerConnected");
	resolve(m_entry.onServerDisconnected, "palvor_onServerDisconnected");
	resolve(m_entry.onChannelEntered, "palvor_onChannelEntered");
	resolve(m_entry.onChannelExited, "palvor_onChannelExited");
	resolve(m_entry.onUserTalkingStateChanged, "palvor_onUserTalkingStateChanged");
	resolve(m_entry.onReceiveData, "palvor_onReceiveData");
	resolve(m_entry.onAudioInput, "palvor_onAudioInput");
	resolve(m_entry.onAudioSourceFetched, "palvor_onAudioSourceFetched");
	resolve(m_entry.onAudioOutputAboutToPlay, "palvor_onAudioOutputAboutToPlay");
	resolve(m_entry.onServerSynchronized, "palvor_onServerSynchronized");
	resolve(m_entry.onUserAdded, "palvor_onUserAdded");
	resolve(m_entry.onUserRemoved, "palvor_onUserRemoved");
	resolve(m_entry.onChannelAdded, "palvor_onChannelAdded");
	resolve(m_entry.onChannelRemoved, "palvor_onChannelRemoved");
	resolve(m_entry.onChannelRenamed, "palvor_onChannelRenamed");
	resolve(m_entry.onKeyEvent, "palvor_onKeyEvent");
	resolve(m_entry.hasUpdate, "palvor_hasUpdate");
	resolve(m_entry.getUpdateDownloadURL, "palvor_getUpdateDownloadURL");

	// The context-prefix entry is looked up only for functions version 1.1.0 or later; older
	// plugins fall back to their name.
	if (functionsVersion >= palvor_version_t{1, 1, 0}) {
		resolve(m_entry.getPositionalDataContextPrefix, "palvor_getPositionalDataContextPrefix");
	}

	// Positional data needs all three entry points; with one or two of them there is none.
	if (!m_entry.initPositionalData || !m_entry.fetchPositionalData || !m_entry.shutdownPositionalData) {
		m_entry.initPositionalData = nullptr;
		m_entry.fetchPositionalData = nullptr;
		m_entry.shutdownPositionalData = nullptr;
	}
}

// Only a flag changes; the library is not told.
void Plugin::enablePositionalData(bool enable) {
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	m_positionalDataIsEnabled = enable;
}

void Plugin::allowKeyboardMonitoring(bool allow) {
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	// onKeyEvent reads this flag on every event, so a change takes effect with the next key.
	m_mayMonitorKeyboard = allow;
}

palvor_error_t Plugin::init() {
	// init can be called again: a loaded plugin returns PAPI_OK without calling anything.
	if (isLoaded()) {
		return PAPI_OK;
	}

	// The information is passed before the table and palvor_init, and is skipped silently when the
	// entry is absent.
	setPalvorInfo(clientVersion, apiVersion, minimumAPIVersion);

	// The table is chosen by the API version the plugin reports. When none exists, the plugin
	// stays unloaded and palvor_init is never called.
	const void *table = API::functionTableFor(getAPIVersion());
	if (!table) {
		qWarning("Unable to obtain requested PalvorAPI version");
		return PAPI_UNSUPPORTED_API_VERSION;
	}
	// The tables are static and read-only: the plugin may keep the address, never write through it.
	registerAPIFunctions(const_cast< void * >(table));

	// A missing init entry gives PAPI_FAILURE.
	const palvor_error_t result = m_entry.init ? m_entry.init(m_pluginID) : PAPI_FAILURE;

	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	// Only PAPI_OK marks the plugin loaded. On any other result the table stays registered but the
	// plugin remains unloaded.
	m_pluginIsLoaded = result == PAPI_OK;
	return result;
}

void Plugin::shutdown() {
	// The flag is read under the shared lock, which is released before anything else.
	// shutdownPositionalData takes the write lock itself, and std::shared_mutex can neither be
	// upgraded nor locked twice by one thread.
	bool positionalDataWasActive = false;
	{
		std::shared_lock< std::shared_mutex > lock(m_pluginLock);
		if (!m_pluginIsLoaded) {
			return;
		}
		positionalDataWasActive = m_positionalDataIsActive;
	}

	// Positional data is stopped before palvor_shutdown, while the plugin still counts as loaded,
	// so the checkLoaded guard passes.
	if (positionalDataWasActive) {
		shutdownPositionalData();
	}
	if (m_entry.shutdown) {
		m_entry.shutdown();
	}

	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	// The loaded flag is cleared last; a later shutdown call then returns early.
	m_pluginIsLoaded = false;
}

void Plugin::registerAPIFunctions(void *api) const {
	if (m_entry.registerAPIFunctions) {
		m_entry.registerAPIFunctions(api);
	}
}

void Plugin::releaseResource(const void *pointer) const {
	if (m_entry.releaseResource) {
		m_entry.releaseResource(pointer);
	}
}

void Plugin::setPalvorInfo(palvor_version_t client, palvor_version_t api, palvor_version_t minimumAPI) const {
	if (m_entry.setPalvorInfo) {
		m_entry.setPalvorInfo(client, api, minimumAPI);
	}
}

// An unloaded plugin, or one without this entry, gets the argument back unchanged.
std::uint32_t Plugin::deactivateFeatures(std::uint32_t features) const {
	if (!checkLoaded()) {
		return features;
	}
	return m_entry.deactivateFeatures ? m_entry.deactivateFeatures(features) : features;
}

bool Plugin::showAboutDialog(QWidget *) const {
	// The base class has no dialogs; the call only warns when the plugin is not loaded.
	checkLoaded();
	return false;
}

bool Plugin::showConfigDialog(QWidget *) const {
	checkLoaded();
	return false;
}

std::uint8_t Plugin::initPositionalData(const char **programNames, const std::uint64_t *programPIDs,
                                        std::size_t programCount) {
	// Positional entries are null unless all three were found, so one test covers all three.
	if (!checkLoaded() || !m_entry.initPositionalData) {
		return PALVOR_PDEC_ERROR_PERM;
	}
	const std::uint8_t result = m_entry.initPositionalData(programNames, programPIDs, programCount);

	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	// Any result other than PALVOR_PDEC_OK leaves positional data inactive, even if it was active
	// before.
	m_positionalDataIsActive = result == PALVOR_PDEC_OK;
	return result;
}

bool Plugin::fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos,
                                 float *cameraDir, float *cameraAxis, QString &context, QString &identity) const {
	if (!checkLoaded() || !m_entry.fetchPositionalData) {
		for (float *vector : {avatarPos, avatarDir, avatarAxis, cameraPos, cameraDir, cameraAxis}) {
			std::fill(vector, vector + 3, 0.0f);
		}
		context.clear();
		identity.clear();
		return false;
	}

	const char *contextText = kEmptyCString;
	const char *identityText = kEmptyCString;
	// A false return is passed through as it is; the strings are copied even then.
	const bool valid = m_entry.fetchPositionalData(avatarPos, avatarDir, avatarAxis, cameraPos, cameraDir, cameraAxis,
	                                               &contextText, &identityText);
	// The plugin keeps both strings; they are copied, never handed back.
	context = boundedCString(contextText);
	identity = boundedCString(identityText);
	return valid;
}

void Plugin::shutdownPositionalData() {
	if (!checkLoaded() || !m_entry.shutdownPositionalData) {
		return;
	}
	{
		// The flag is cleared under a short write lock that is released before the plugin is
		// called.
		std::unique_lock< std::shared_mutex > lock(m_pluginLock);
		m_positionalDataIsActive = false;
	}
	m_entry.shutdownPositionalData();
}

QString Plugin::getPositionalDataContextPrefix() const {
	if (!checkLoaded() || !m_entry.getPositionalDataContextPrefix) {
		// The plugin's name stands in when it is not loaded, when the entry is missing, and when
		// the returned string is malformed.
		return getName();
	}
	return takeString(m_entry.getPositionalDataContextPrefix(), getName());
}

void Plugin::onServerConnected(palvor_connection_t connection) const {
	if (checkLoaded() && m_entry.onServerConnected) {
		m_entry.onServerConnected(connection);
	}
}

void Plugin::onServerDisconnected(palvor_connection_t connection) const {
	if (checkLoaded() && m_entry.onServerDisconnected) {
		m_entry.onServerDisconnected(connection);
	}
}

void Plugin::onChannelEntered(palvor_connection_t connection, palvor_userid_t userID,
                              palvor_channelid_t previousChannelID, palvor_channelid_t newChannelID) const {
	if (checkLoaded() && m_entry.onChannelEntered) {
		m_entry.onChannelEntered(connection, userID, previousChannelID, newChannelID);
	}
}

void Plugin::onChannelExited(palvor_connection_t connection, palvor_userid_t userID,
                             palvor_channelid_t channelID) const {
	if (checkLoaded() && m_entry.onChannelExited) {
		m_entry.onChannelExited(connection, userID, channelID);
	}
}

void Plugin::onUserTalkingStateChanged(palvor_connection_t connection, palvor_userid_t userID,
                                       palvor_talking_state_t talkingState) const {
	if (checkLoaded() && m_entry.onUserTalkingStateChanged) {
		m_entry.onUserTalkingStateChanged(connection, userID, talkingState);
	}
}

bool Plugin::onReceiveData(palvor_connection_t connection, palvor_userid_t sender, const std::uint8_t *data,
                           std::size_t dataLength, const char *dataID) const {
	// False is returned when the plugin is not loaded or has no handler.
	if (!checkLoaded() || !m_entry.onReceiveData) {
		return false;
	}
	return m_entry.onReceiveData(connection, sender, data, dataLength, dataID);
}

bool Plugin::onAudioInput(short *inputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
                          std::uint32_t sampleRate, bool isSpeech) const {
	if (!checkLoaded() || !m_entry.onAudioInput) {
		return false;
	}
	// The entry point takes the channel count as a 16-bit value.
	return m_entry.onAudioInput(inputPCM, sampleCount, static_cast< std::uint16_t >(channelCount), sampleRate,
	                            isSpeech);
}

bool Plugin::onAudioSourceFetched(float *outputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
                                  std::uint32_t sampleRate, bool isSpeech, palvor_userid_t userID) const {
	if (!checkLoaded() || !m_entry.onAudioSourceFetched) {
		return false;
	}
	return m_entry.onAudioSourceFetched(outputPCM, sampleCount, static_cast< std::uint16_t >(channelCount), sampleRate,
	                                    isSpeech, userID);
}

bool Plugin::onAudioOutputAboutToPlay(float *outputPCM, std::uint32_t sampleCount, std::uint32_t channelCount,
                                      std::uint32_t sampleRate) const {
	if (!checkLoaded() || !m_entry.onAudioOutputAboutToPlay) {
		return false;
	}
	return m_entry.onAudioOutputAboutToPlay(outputPCM, sampleCount, static_cast< std::uint16_t >(channelCount),
	                                        sampleRate);
}

void Plugin::onServerSynchronized(palvor_connection_t connection) const {
	if (checkLoaded() && m_entry.onServerSynchronized) {
		m_entry.onServerSynchronized(connection);
	}
}

void Plugin::onUserAdded(palvor_connection_t connection, palvor_userid_t userID) const {
	if (checkLoaded() && m_entry.onUserAdded) {
		m_entry.onUserAdded(connection, userID);
	}
}

void Plugin::onUserRemoved(palvor_connection_t connection, palvor_userid_t userID) const {
	if (checkLoaded() && m_entry.onUserRemoved) {
		m_entry.onUserRemoved(connection, userID);
	}
}

void Plugin::onChannelAdded(palvor_connection_t connection, palvor_channelid_t channelID) const {
	if (checkLoaded() && m_entry.onChannelAdded) {
		m_entry.onChannelAdded(connection, channelID);
	}
}

void Plugin::onChannelRemoved(palvor_connection_t connection, palvor_channelid_t channelID) const {
	if (checkLoaded() && m_entry.onChannelRemoved) {
		m_entry.onChannelRemoved(connection, channelID);
	}
}

void Plugin::onChannelRenamed(palvor_connection_t connection, palvor_channelid_t channelID) const {
	if (checkLoaded() && m_entry.onChannelRenamed) {
		m_entry.onChannelRenamed(connection, channelID);
	}
}

void Plugin::onKeyEvent(std::uint32_t keyCode, bool wasPress) const {
	// The keyboard flag set by allowKeyboardMonitoring is checked between the loaded test and the
	// entry test.
	if (checkLoaded() && isKeyboardMonitoringAllowed() && m_entry.onKeyEvent) {
		m_entry.onKeyEvent(keyCode, wasPress);
	}
}

bool Plugin::isValid() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_pluginIsValid;
}

bool Plugin::isLoaded() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_pluginIsLoaded;
}

palvor_plugin_id_t Plugin::getID() const {
	// The ID and path are fixed in the constructor and read without the lock.
	return m_pluginID;
}

QString Plugin::getFilePath() const {
	return m_pluginPath;
}

bool Plugin::isPositionalDataEnabled() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_positionalDataIsEnabled;
}

bool Plugin::isPositionalDataActive() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_positionalDataIsActive;
}

bool Plugin::isKeyboardMonitoringAllowed() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_mayMonitorKeyboard;
}

bool Plugin::providesAboutDialog() const {
	return false;
}

bool Plugin::providesConfigDialog() const {
	return false;
}

QString Plugin::getName() const {
	const QString fallback = QStringLiteral("Unknown plugin");
	// Unlike the forwarders, the name, version, author, description, feature and update getters
	// are not guarded by checkLoaded and work before init.
	return m_entry.getName ? takeString(m_entry.getName(), fallback) : fallback;
}

palvor_version_t Plugin::getAPIVersion() const {
	return m_entry.getAPIVersion ? m_entry.getAPIVersion() : palvor_version_t{0, 0, 0};
}

palvor_version_t Plugin::getPluginFunctionsVersion() const {
	// The default matches the one resolveFunctionPointers assumes.
	return m_entry.getPluginFunctionsVersion ? m_entry.getPluginFunctionsVersion() : palvor_version_t{1, 0, 0};
}

palvor_version_t Plugin::getVersion() const {
	return m_entry.getVersion ? m_entry.getVersion() : palvor_version_t{0, 0, 0};
}

QString Plugin::getAuthor() const {
	const QString fallback = QStringLiteral("Unknown");
	return m_entry.getAuthor ? takeString(m_entry.getAuthor(), fallback) : fallback;
}

QString Plugin::getDescription() const {
	const QString fallback = QStringLiteral("No description provided");
	return m_entry.getDescription ? takeString(m_entry.getDescription(), fallback) : fallback;
}

std::uint32_t Plugin::getFeatures() const {
	return m_entry.getFeatures ? m_entry.getFeatures() : PALVOR_FEATURE_NONE;
}

bool Plugin::hasUpdate() const {
	return m_entry.hasUpdate ? m_entry.hasUpdate() : false;
}

QUrl Plugin::getUpdateDownloadURL() const {
	if (!m_entry.getUpdateDownloadURL) {
		return QUrl();
	}
	// An absent or malformed string gives an empty QUrl; TolerantMode accepts common mistakes in
	// the text.
	return QUrl(takeString(m_entry.getUpdateDownloadURL(), QString()), QUrl::TolerantMode);
}

bool Plugin::checkLoaded() const {
	// Used as a guard by the forwarders; each failed check logs a warning.
	if (isLoaded()) {
		return true;
	}
	qWarning("Plugin assertion failed: Assumed plugin with ID %d to be loaded but it wasn't!",
	         static_cast< int >(m_pluginID));
	return false;
}

QString Plugin::takeString(const palvor_string_t &string, const QString &fallback) const {
	bool wellFormed = true;
	QString text;
	// A null data pointer gives an empty string, not the fallback, and nothing is released.
	if (string.data) {
		std::size_t length = 0;
		// A size of -1 marks a NUL-terminated string, measured with the same bounded strnlen as
		// boundedCString. Any other negative size is malformed.
		if (string.size == -1) {
			length = ::strnlen(string.data, kMaxPluginStringBytes + 1);
		} else if (string.size >= 0) {
			length = static_cast< std::size_t >(string.size);
		} else {
			wellFormed = false;
		}
		// Explicit sizes over 64 KiB are malformed too. For example, size 70000 gives the
		// fallback.
		wellFormed = wellFormed && length <= kMaxPluginStringBytes;
		if (wellFormed) {
			text = QString::fromUtf8(string.data, static_cast< int >(length));
		}
	}
	// The string is returned to the plugin whether or not it was well formed, so rejected strings
	// are released as well.
	if (string.needsReleasing && string.data) {
		releaseResource(string.data);
	}
	if (!wellFormed) {
		qWarning("Plugin with ID %d returned a malformed string (size %d)", static_cast< int >(m_pluginID),
		         static_cast< int >(string.size));
		return fallback;
	}
	return text;
}

#include "moc_Plugin.cpp"
