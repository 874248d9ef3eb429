#include "core/DeferredFileIcon.h"

#include <QtGui/QIconEngine>
#include <QtGui/QPainter>

#include <optional>

namespace {

class DeferredFileIconEngine final : public QIconEngine {
public:
	explicit DeferredFileIconEngine(QString file) : m_file(std::move(file)) {}

	void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
		icon().paint(painter, rect, Qt::AlignCenter, mode, state);
	}
	QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
		return icon().pixmap(size, mode, state);
	}
	QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
		return icon().actualSize(size, mode, state);
	}
	QList< QSize > availableSizes(QIcon::Mode mode, QIcon::State state) const override {
		return icon().availableSizes(mode, state);
	}
	void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override {
		icon().addPixmap(pixmap, mode, state);
	}
	void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override {
		icon().addFile(fileName, size, mode, state);
	}
	QString iconName() const override { return icon().name(); }
	QString key() const override { return QStringLiteral("DeferredFileIconEngine"); }
	// A copy that is changed (a detached icon) changes only itself: the loaded icon is copied on
	// write, an unloaded one is read again by the copy.
	QIconEngine *clone() const override { return new DeferredFileIconEngine(*this); }
	void virtual_hook(int id, void *data) override {
		if (id == QIconEngine::IsNullHook) {
			*static_cast< bool * >(data) = icon().isNull();
			return;
		}
		QIconEngine::virtual_hook(id, data);
	}

private:
	DeferredFileIconEngine(const DeferredFileIconEngine &) = default;

	QIcon &icon() const {
		if (!m_icon) {
			m_icon.emplace(m_file);
		}
		return *m_icon;
	}

	const QString m_file;
	/// The file's icon once it has been asked for.
	mutable std::optional< QIcon > m_icon;
};

} // namespace

QIcon deferredFileIcon(const QString &file) {
	return QIcon(new DeferredFileIconEngine(file));
}
