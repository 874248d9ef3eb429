#ifndef DRENOT_SETTINGS_PLUGINSETTING_H_
#define DRENOT_SETTINGS_PLUGINSETTING_H_

#include <QtCore/QMetaType>
#include <QtCore/QString>

class QDataStream;

/// The stored choice for one plugin, kept under the hex SHA-1 of the plugin's path.
struct PluginSetting {
	QString path;
	bool enabled = false;
	bool positionalDataEnabled = false;
	bool keyboardMonitoringAllowed = false;

	bool operator==(const PluginSetting &other) const;
	bool operator!=(const PluginSetting &other) const { return !(*this == other); }
};

/// Streams the three flags only; reading leaves the path as it was.
QDataStream &operator<<(QDataStream &stream, const PluginSetting &setting);
QDataStream &operator>>(QDataStream &stream, PluginSetting &setting);

Q_DECLARE_METATYPE(PluginSetting)

#endif
