#ifndef DRENOT_CORE_DEFERREDFILEICON_H_
#define DRENOT_CORE_DEFERREDFILEICON_H_

#include <QtCore/QString>
#include <QtGui/QIcon>

/// An icon of the image file (any name a QIcon takes, "skin:" paths included) that reads the file
/// when the icon is first painted or asked about, not when it is made: reading an SVG file parses
/// it, and a window makes dozens of icons of which it shows few at first. It answers every
/// question as `QIcon(file)` would. GUI thread only, like every icon.
QIcon deferredFileIcon(const QString &file);

#endif
