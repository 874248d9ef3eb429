#ifndef DRENOT_PLUGINBUNDLE_PLUGINBUNDLEMODULE_H_
#define DRENOT_PLUGINBUNDLE_PLUGINBUNDLEMODULE_H_

#include <QtCore/QString>

#define DRENOT_PLUGINBUNDLE_EXPORT __attribute__((visibility("default")))

/// The module's one entry point, found by this name: unpacks the library of this build's platform
/// pair from the bundle at bundlePath into targetFolder. True with the written file's path in
/// result; false with the (translated) reason in result.
extern "C" DRENOT_PLUGINBUNDLE_EXPORT bool drenot_pluginbundle_extract(const QString *bundlePath,
                                                                       const QString *targetFolder, QString *result);

#endif
