#ifndef DRENOT_UI_WIDGETS_SVGICON_H_
#define DRENOT_UI_WIDGETS_SVGICON_H_

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QIcon>

namespace SvgIcon {

/// The edge lengths, in pixels, at which an SVG file is rendered into an icon.
QList< int > edgeLengths();

/// Renders the SVG file at every edge length into the icon (normal mode, the given state); a missing or
/// unreadable file adds nothing. True when the file was rendered.
bool addSvgPixmapsToIcon(QIcon &icon, const QString &path, QIcon::State state = QIcon::Off);

} // namespace SvgIcon

#endif
