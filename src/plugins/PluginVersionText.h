#ifndef DRENOT_PLUGINS_PLUGINVERSIONTEXT_H_
#define DRENOT_PLUGINS_PLUGINVERSIONTEXT_H_

#include "plugins/api/PalvorPlugin.h"

#include <QtCore/QString>

/// "v" followed by major, minor and patch joined by dots, for example "v1.2.0".
QString pluginVersionToString(palvor_version_t version);

#endif
