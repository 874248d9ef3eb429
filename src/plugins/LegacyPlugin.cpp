/*
 * Adapts a library that exports getPalvorPlugin, and optionally getPalvorPlugin2 and
 * getPalvorPluginQt, to the Plugin interface. doInitialize resolves the three records under the
 * write lock and judges validity from the first record alone. It then copies the name and
 * description and derives the version from the texts. Linking uses the second record's link when
 * that record exists, and the first record's otherwise. Fetching and unlinking always use the
 * first record, and for the dialogs the Qt record wins over the first record. The base class's
 * active flag is kept, so that Plugin::shutdown calls the unlinking override.
 */
#include "plugins/LegacyPlugin.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <mutex>

std::unique_ptr< LegacyPlugin > LegacyPlugin::create(const QString &path) {
	return createAndInitialize< LegacyPlugin >(path);
}

LegacyPlugin::LegacyPlugin(const QString &path) : Plugin(path) {}

LegacyPlugin::~LegacyPlugin() = default;

// Replaces the base resolution: no palvor_* symbol is looked up here, only the three getters.
void LegacyPlugin::resolveFunctionPointers() {
	if (!isValid()) {
		return;
	}
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);

	const auto getter = reinterpret_cast< LegacyPluginGetter >(m_lib.resolve("getPalvorPlugin"));
	const auto getter2 = reinterpret_cast< LegacyPluginGetter2 >(m_lib.resolve("getPalvorPlugin2"));
	const auto qtGetter = reinterpret_cast< LegacyPluginQtGetter >(m_lib.resolve("getPalvorPluginQt"));
	// Each getter is optional; a missing getter leaves its record null.
	m_record = getter ? getter() : nullptr;
	m_record2 = getter2 ? getter2() : nullptr;
	m_qtRecord = qtGetter ? qtGetter() : nullptr;

	// Validity rests on the first record only. A missing record, a wrong magic value or the name
	// "Retracted" make the plugin invalid, and doInitialize then returns false.
	m_pluginIsValid = m_record && m_record->magic == LegacyPluginRecord::kMagic &&
	                  !(m_record->name && *m_record->name == L"Retracted");
}

bool LegacyPlugin::doInitialize() {
	resolveFunctionPointers();
	if (!isValid()) {
		return false;
	}
	// The name and version text pointers may be null. An empty m_name then makes getName return
	// its placeholder.
	if (m_record->name) {
		m_name = QString::fromStdWString(*m_record->name);
	}
	if (m_record->longDescription) {
		m_description = QString::fromStdWString(m_record->longDescription());
	}
	const QString versionText = m_record->versionText ? QString::fromStdWString(*m_record->versionText) : QString();
	// The version comes from the description and the version text, not from the library's own
	// version entry, which this record type lacks.
	m_version = versionFromTexts(m_description, versionText);
	return true;
}

palvor_version_t LegacyPlugin::versionFromTexts(const QString &description, const QString &versionText) {
	// "v" and "ersion" are each optional, so "Version 2.0", "v2.0" and a bare "2.0" all match,
	// with case ignored; a missing third group means patch 0.
	static const QRegularExpression pattern(QStringLiteral("(?:v)?(?:ersion)?[ \\t]*(\\d+)\\.(\\d+)(?:\\.(\\d+))?"),
	                                        QRegularExpression::CaseInsensitiveOption);
	// The NUL keeps a number at the end of the description from running into one at the start of
	// the version text. For example, "…1.2" and "3.0" would otherwise read as 1.23. Because the
	// last match wins, the version text beats the description: "Foo v1.2" and "1.4.0" give 1.4.0.
	const QString searchText = description + QChar(0) + versionText;

	QRegularExpressionMatch last;
	QRegularExpressionMatchIterator matches = pattern.globalMatch(searchText);
	while (matches.hasNext()) {
		last = matches.next();
	}
	if (!last.hasMatch()) {
		return {0, 0, 0};
	}
	// A group that is missing or does not convert counts as 0.
	return {last.captured(1).toInt(), last.captured(2).toInt(), last.captured(3).toInt()};
}

// Only sets the loaded flag. No function table is registered and the library is not called, but
// Plugin::shutdown, which returns early for an unloaded plugin, will then unlink.
palvor_error_t LegacyPlugin::init() {
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	m_pluginIsLoaded = true;
	return PAPI_OK;
}

// The Qt record's dialog gets the real parent widget; the first record's dialog is called with a
// null window.
bool LegacyPlugin::showAboutDialog(QWidget *parent) const {
	if (m_qtRecord && m_qtRecord->about) {
		m_qtRecord->about(parent);
		return true;
	}
	if (m_record->about) {
		m_record->about(nullptr);
		return true;
	}
	return false;
}

bool LegacyPlugin::showConfigDialog(QWidget *parent) const {
	if (m_qtRecord && m_qtRecord->configure) {
		m_qtRecord->configure(parent);
		return true;
	}
	if (m_record->configure) {
		m_record->configure(nullptr);
		return true;
	}
	return false;
}

std::uint8_t LegacyPlugin::initPositionalData(const char **programNames, const std::uint64_t *programPIDs,
                                              std::size_t programCount) {
	int linked = 0;
	// Once the second record exists, its link is the only one tried. The first record's link is
	// not used, even when the second record's link is null.
	if (m_record2) {
		if (!m_record2->link) {
			return PALVOR_PDEC_ERROR_PERM;
		}
		LegacyProgramMap programs;
		// A null name array gives empty names and a null PID array gives PID 0. Names are
		// converted from UTF-8 to wide strings, and the multimap keeps duplicate names.
		for (std::size_t i = 0; i < programCount; ++i) {
			const char *name = programNames ? programNames[i] : nullptr;
			programs.emplace(QString::fromUtf8(name ? name : "").toStdWString(), programPIDs ? programPIDs[i] : 0);
		}
		linked = m_record2->link(programs);
	} else {
		if (!m_record->link) {
			return PALVOR_PDEC_ERROR_PERM;
		}
		linked = m_record->link();
	}

	// A zero result from link counts as not linked yet, so the temporary error is returned.
	if (linked == 0) {
		return PALVOR_PDEC_ERROR_TEMP;
	}
	// The lock is taken only after link returns, so the library runs without holding m_pluginLock.
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	m_positionalDataIsActive = true;
	return PALVOR_PDEC_OK;
}

bool LegacyPlugin::fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos,
                                       float *cameraDir, float *cameraAxis, QString &context, QString &identity) const {
	// Without fetch, the six 3-float vectors are zeroed and both strings cleared, as the base
	// class does.
	if (!m_record->fetch) {
		for (float *vector : {avatarPos, avatarDir, avatarAxis, cameraPos, cameraDir, cameraAxis}) {
			std::fill(vector, vector + 3, 0.0f);
		}
		context.clear();
		identity.clear();
		return false;
	}
	std::string contextBytes;
	std::wstring identityText;
	const int result =
	    m_record->fetch(avatarPos, avatarDir, avatarAxis, cameraPos, cameraDir, cameraAxis, contextBytes, identityText);
	// The context bytes are read as UTF-8; only a result of exactly 1 counts as valid data.
	context = QString::fromStdString(contextBytes);
	identity = QString::fromStdWString(identityText);
	return result == 1;
}

void LegacyPlugin::shutdownPositionalData() {
	std::unique_lock< std::shared_mutex > lock(m_pluginLock);
	// The flag is cleared first. The library's unlink then runs while the write lock is still
	// held, so it must not call back into anything that takes m_pluginLock.
	m_positionalDataIsActive = false;
	if (m_record->unlink) {
		m_record->unlink();
	}
}

bool LegacyPlugin::providesAboutDialog() const {
	return m_record->about || (m_qtRecord && m_qtRecord->about);
}

bool LegacyPlugin::providesConfigDialog() const {
	return m_record->configure || (m_qtRecord && m_qtRecord->configure);
}

// The placeholders are returned whenever the library gave no name or no description.
QString LegacyPlugin::getName() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_name.isEmpty() ? QStringLiteral("<Unknown Legacy Plugin>") : m_name;
}

QString LegacyPlugin::getDescription() const {
	std::shared_lock< std::shared_mutex > lock(m_pluginLock);
	return m_description.isEmpty() ? QStringLiteral("<No description provided by the legacy plugin>") : m_description;
}

// The version is fixed by doInitialize and read without the lock.
palvor_version_t LegacyPlugin::getVersion() const {
	return m_version;
}

palvor_version_t LegacyPlugin::getAPIVersion() const {
	return Plugin::apiVersion;
}

// Positional audio is reported whether or not the record has link or fetch.
std::uint32_t LegacyPlugin::getFeatures() const {
	return PALVOR_FEATURE_POSITIONAL;
}

#include "moc_LegacyPlugin.cpp"
