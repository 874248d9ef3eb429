/*
 * Equality over all four fields, and stream operators that write and read only the three flags, in
 * the same order both ways.
 */
#include "settings/PluginSetting.h"

#include <QtCore/QDataStream>

// Includes path, so two settings read from a stream compare equal only if their paths already
// matched.
bool PluginSetting::operator==(const PluginSetting &other) const {
	return enabled == other.enabled && positionalDataEnabled == other.positionalDataEnabled &&
	       keyboardMonitoringAllowed == other.keyboardMonitoringAllowed && path == other.path;
}

QDataStream &operator<<(QDataStream &stream, const PluginSetting &setting) {
	return stream << setting.enabled << setting.positionalDataEnabled << setting.keyboardMonitoringAllowed;
}

QDataStream &operator>>(QDataStream &stream, PluginSetting &setting) {
	return stream >> setting.enabled >> setting.positionalDataEnabled >> setting.keyboardMonitoringAllowed;
}
