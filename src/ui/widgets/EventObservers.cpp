#include "ui/widgets/EventObservers.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

KeyEventObserver::KeyEventObserver(QObject *parent, QEvent::Type type, bool consume, QList< Qt::Key > keys)
    : QObject(parent), m_type(type), m_consume(consume), m_keys(std::move(keys)) {}

bool KeyEventObserver::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() != m_type) {
		return QObject::eventFilter(watched, event);
	}
	const auto *key = static_cast< QKeyEvent * >(event);
	if (!m_keys.contains(static_cast< Qt::Key >(key->key()))) {
		return QObject::eventFilter(watched, event);
	}
	emit keyEventObserved();
	return m_consume;
}

MouseWheelEventObserver::MouseWheelEventObserver(QObject *parent, QList< Qt::ScrollPhase > phases, bool consume)
    : QObject(parent), m_phases(std::move(phases)), m_consume(consume) {}

bool MouseWheelEventObserver::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() != QEvent::Wheel) {
		return QObject::eventFilter(watched, event);
	}
	const auto *wheel = static_cast< QWheelEvent * >(event);
	if (!m_phases.contains(wheel->phase())) {
		return QObject::eventFilter(watched, event);
	}
	emit wheelEventObserved(wheel->angleDelta());
	return m_consume;
}

MouseClickEventObserver::MouseClickEventObserver(QObject *parent, bool consume) : QObject(parent), m_consume(consume) {}

bool MouseClickEventObserver::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() != QEvent::MouseButtonRelease) {
		return QObject::eventFilter(watched, event);
	}
	emit clickEventObserved(static_cast< QMouseEvent * >(event)->buttons());
	return m_consume;
}

UpDownKeyEventFilter::UpDownKeyEventFilter(QObject *parent) : QObject(parent) {}

bool UpDownKeyEventFilter::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::KeyPress) {
		const auto *key = static_cast< QKeyEvent * >(event);
		if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
			QWidget *focused = QApplication::focusWidget();
			if (focused) {
				const int replacement = key->key() == Qt::Key_Up ? Qt::Key_Backtab : Qt::Key_Tab;
				QKeyEvent press(QEvent::KeyPress, replacement, key->modifiers());
				QApplication::sendEvent(focused, &press);
				return true;
			}
		}
	}
	return QObject::eventFilter(watched, event);
}

#include "moc_EventObservers.cpp"
