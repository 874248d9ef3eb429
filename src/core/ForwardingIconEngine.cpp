/*
 * Sends each QIconEngine call to the subclass's icon(), so the first of them to run makes the real
 * icon. The null query goes to iconIsNull() instead, which a subclass may answer without making
 * the icon.
 */
#include "core/ForwardingIconEngine.h"

#include <QtGui/QPainter>

void ForwardingIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
	// The engine interface carries no alignment; centring keeps a smaller pixmap in the middle of
	// rect.
	icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap ForwardingIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
	return icon().pixmap(size, mode, state);
}

QSize ForwardingIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) {
	return icon().actualSize(size, mode, state);
}

QList< QSize > ForwardingIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const {
	return icon().availableSizes(mode, state);
}

void ForwardingIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) {
	// Adding changes the made icon, so this call makes the icon first if it has not been made yet.
	icon().addPixmap(pixmap, mode, state);
}

void ForwardingIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) {
	icon().addFile(fileName, size, mode, state);
}

QString ForwardingIconEngine::iconName() const {
	return icon().name();
}

void ForwardingIconEngine::virtual_hook(int id, void *data) {
	// Qt asks isNull() through this hook, with data pointing at the bool answer; every other hook
	// keeps the base behaviour.
	if (id == QIconEngine::IsNullHook) {
		*static_cast< bool * >(data) = iconIsNull();
		return;
	}
	QIconEngine::virtual_hook(id, data);
}
