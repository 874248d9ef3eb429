#include "ui/widgets/SvgIcon.h"

#include "core/ForwardingIconEngine.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

#include <memory>

namespace SvgIcon {

QList< int > edgeLengths() {
	return {8, 16, 22, 24, 32, 44, 48, 64, 96, 128, 256};
}

namespace {

void renderEveryEdgeLength(QIcon &icon, QSvgRenderer &renderer, QIcon::State state) {
	for (const int edge : edgeLengths()) {
		QPixmap pixmap(edge, edge);
		pixmap.fill(Qt::transparent);
		QPainter painter(&pixmap);
		painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
		renderer.render(&painter);
		painter.end();
		icon.addPixmap(pixmap, QIcon::Normal, state);
	}
}

/// An icon whose last SVG file is rendered at every edge length when the icon is first asked for a
/// picture, a size or another pixmap, not when it is made: a window makes dozens of icons and shows
/// few of them at first. It answers as the icon it wraps with those pixmaps added (in the order
/// they were asked for) would.
class DeferredSvgIconEngine final : public ForwardingIconEngine {
public:
	DeferredSvgIconEngine(QIcon base, std::shared_ptr< QSvgRenderer > renderer, QIcon::State state)
	    : m_icon(std::move(base)), m_renderer(std::move(renderer)), m_state(state) {}

	QString key() const override { return QStringLiteral("DeferredSvgIconEngine"); }
	QIconEngine *clone() const override { return new DeferredSvgIconEngine(*this); }

private:
	DeferredSvgIconEngine(const DeferredSvgIconEngine &) = default;

	QIcon &icon() const override {
		if (m_renderer) {
			renderEveryEdgeLength(m_icon, *m_renderer, m_state);
			m_renderer.reset();
		}
		return m_icon;
	}
	// A valid file gives pixmaps, so the icon is never null; asking must not render it.
	bool iconIsNull() const override { return false; }

	/// The icon before the file is rendered into it, and the whole icon after.
	mutable QIcon m_icon;
	/// The parsed file until it is rendered; shared by copies that are not rendered yet.
	mutable std::shared_ptr< QSvgRenderer > m_renderer;
	QIcon::State m_state;
};

} // namespace

bool addSvgPixmapsToIcon(QIcon &icon, const QString &path, QIcon::State state) {
	auto renderer = std::make_shared< QSvgRenderer >(path);
	if (!renderer->isValid()) {
		return false;
	}
	icon = QIcon(new DeferredSvgIconEngine(icon, std::move(renderer), state));
	return true;
}

} // namespace SvgIcon
