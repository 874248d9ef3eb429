#ifndef DRENOT_PLUGINS_LEGACYPLUGIN_H_
#define DRENOT_PLUGINS_LEGACYPLUGIN_H_

#include "plugins/LegacyPluginRecords.h"
#include "plugins/Plugin.h"

/// An older positional-audio library (one that exports getPalvorPlugin instead of the palvor_*
/// entry points) behind the `Plugin` interface: it has a name, a description, a version found in
/// its texts, positional audio and, when the library has them, its own dialogs. It receives no
/// function table and no events. Owners call `shutdown` before they drop it, so that a linked
/// library is unlinked.
class LegacyPlugin : public Plugin {
	Q_OBJECT
	Q_DISABLE_COPY(LegacyPlugin)

public:
	/// Throws `PluginError` ("Failed to initialize plugin") for a library without a valid record.
	static std::unique_ptr< LegacyPlugin > create(const QString &path);

	~LegacyPlugin() override;

	/// Marks the plugin loaded; the library is not called.
	palvor_error_t init() override;
	bool showAboutDialog(QWidget *parent) const override;
	bool showConfigDialog(QWidget *parent) const override;
	/// 0 when linked, 1 when not (the library is asked again later).
	std::uint8_t initPositionalData(const char **programNames, const std::uint64_t *programPIDs,
	                                std::size_t programCount) override;
	bool fetchPositionalData(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos, float *cameraDir,
	                         float *cameraAxis, QString &context, QString &identity) const override;
	void shutdownPositionalData() override;

	bool providesAboutDialog() const override;
	bool providesConfigDialog() const override;
	QString getName() const override;
	QString getDescription() const override;
	palvor_version_t getVersion() const override;
	palvor_version_t getAPIVersion() const override;
	std::uint32_t getFeatures() const override;

	/// The version number in a library's texts: the last match of "version 1.2.3", "v1.2" and the
	/// like in the description followed by the version text; 0.0.0 when there is none.
	static palvor_version_t versionFromTexts(const QString &description, const QString &versionText);

protected:
	explicit LegacyPlugin(const QString &path);

	bool doInitialize() override;
	void resolveFunctionPointers() override;

private:
	friend class Plugin;

	QString m_name;
	QString m_description;
	palvor_version_t m_version = {0, 0, 0};
	LegacyPluginRecord *m_record = nullptr;
	LegacyPluginRecord2 *m_record2 = nullptr;
	LegacyPluginQtRecord *m_qtRecord = nullptr;
};

#endif
