#include "ui/widgets/SvgIcon.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

namespace SvgIcon {

QList< int > edgeLengths() {
	return {8, 16, 22, 24, 32, 44, 48, 64, 96, 128, 256};
}

bool addSvgPixmapsToIcon(QIcon &icon, const QString &path, QIcon::State state) {
	QSvgRenderer renderer(path);
	if (!renderer.isValid()) {
		return false;
	}
	for (const int edge : edgeLengths()) {
		QPixmap pixmap(edge, edge);
		pixmap.fill(Qt::transparent);
		QPainter painter(&pixmap);
		painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
		renderer.render(&painter);
		painter.end();
		icon.addPixmap(pixmap, QIcon::Normal, state);
	}
	return true;
}

} // namespace SvgIcon
