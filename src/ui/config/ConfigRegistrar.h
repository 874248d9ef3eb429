#ifndef DRENOT_UI_CONFIG_CONFIGREGISTRAR_H_
#define DRENOT_UI_CONFIG_CONFIGREGISTRAR_H_

#include <QtCore/QMap>

struct Settings;
class QWidget;

/// Builds one settings page on the settings dialog's copy of the settings.
using ConfigWidgetNew = QWidget *(*)(Settings &settings);

/// Registers a settings page factory for as long as it exists. The registry is created on first
/// use (so static registrars work in any construction order) and deleted with its last entry.
class ConfigRegistrar {
public:
	ConfigRegistrar(int priority, ConfigWidgetNew factory);
	~ConfigRegistrar();

	ConfigRegistrar(const ConfigRegistrar &) = delete;
	ConfigRegistrar &operator=(const ConfigRegistrar &) = delete;

	/// The registered factories, lowest priority first; null while none is registered.
	static const QMap< int, ConfigWidgetNew > *factories();

private:
	int m_priority;
};

#endif
