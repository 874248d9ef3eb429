/*
 * Turns a plugin version's three numbers into display text.
 */
#include "plugins/PluginVersionText.h"

QString pluginVersionToString(palvor_version_t version) {
	return QStringLiteral("v%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
}
