#include "core/DeferredFileIcon.h"

#include <QtGui/QIconEngine>
#include <QtGui/QPainter>

#include <memory>

namespace {

/// The file's icon, read on first use and then shared by every copy of the engine.
struct LoadOnce {
	explicit LoadOnce(QString name) : file(std::move(name)) {}

	QIcon &icon() {
		if (!loaded) {
			loaded = std::make_unique< QIcon >(file);
		}
		return *loaded;
	}

	const QString file;
	std::unique_ptr< QIcon > loaded;
};

class DeferredFileIconEngine final : public QIconEngine {
public:
	explicit DeferredFileIconEngine(std::shared_ptr< LoadOnce > source) : m_source(std::move(source)) {}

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
	QIconEngine *clone() const override { return new DeferredFileIconEngine(m_source); }
	void virtual_hook(int id, void *data) override {
		if (id == QIconEngine::IsNullHook) {
			*static_cast< bool * >(data) = icon().isNull();
			return;
		}
		QIconEngine::virtual_hook(id, data);
	}

private:
	QIcon &icon() const { return m_source->icon(); }

	std::shared_ptr< LoadOnce > m_source;
};

} // namespace

QIcon deferredFileIcon(const QString &file) {
	return QIcon(new DeferredFileIconEngine(std::make_shared< LoadOnce >(file)));
}
