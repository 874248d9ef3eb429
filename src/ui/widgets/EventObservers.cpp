/*
 * Event filters that turn selected events on a watched object into Qt signals. The owner installs
 * each one with installEventFilter. A matched event returns the consume flag, so true hides it
 * from the watched object and false lets it pass, while every unmatched event passes. The key and
 * focus observers react only while the watched widget has the focus, the wheel observer only while
 * it is visible, and the click observer reacts on any watched object.
 */
#include "ui/widgets/EventObservers.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

KeyEventObserver::KeyEventObserver(QObject *parent, QEvent::Type eventType, bool consume, QList< Qt::Key > keys)
    : QObject(parent), m_eventType(eventType), m_consume(consume), m_keys(std::move(keys)) {}

bool KeyEventObserver::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() != m_eventType) {
		return false;
	}
	const QWidget *widget = qobject_cast< QWidget * >(watched);
	if (!widget || !widget->hasFocus()) {
		return false;
	}
	// This cast relies on m_eventType being KeyPress or KeyRelease, as the constructor requires.
	const auto key = static_cast< Qt::Key >(static_cast< QKeyEvent * >(event)->key());
	if (!m_keys.contains(key)) {
		return false;
	}
	emit keyEventObserved();
	return m_consume;
}

MouseWheelEventObserver::MouseWheelEventObserver(QObject *parent, QList< Qt::ScrollPhase > phases, bool consume)
    : QObject(parent), m_phases(std::move(phases)), m_consume(consume) {}

bool MouseWheelEventObserver::eventFilter(QObject *watched, QEvent *event) {
	// The type is checked before anything is read as wheel data.
	if (event->type() != QEvent::Wheel) {
		return false;
	}
	const QWidget *widget = qobject_cast< QWidget * >(watched);
	if (!widget || !widget->isVisible()) {
		return false;
	}
	const auto *wheel = static_cast< QWheelEvent * >(event);
	// The wheel data is read only after the type check. A plain mouse wheel reports
	// Qt::NoScrollPhase, so the list needs that phase to catch such devices.
	if (!m_phases.contains(wheel->phase())) {
		return false;
	}
	emit wheelEventObserved(wheel->pixelDelta());
	return m_consume;
}

MouseClickEventObserver::MouseClickEventObserver(QObject *parent, bool consume) : QObject(parent), m_consume(consume) {}

bool MouseClickEventObserver::eventFilter(QObject *, QEvent *event) {
	if (event->type() != QEvent::MouseButtonRelease) {
		return false;
	}
	// On a release, buttons() no longer includes the button just released, so a single left click
	// emits Qt::NoButton. The watched object is not checked here.
	emit clickEventObserved(static_cast< QMouseEvent * >(event)->buttons());
	return m_consume;
}

FocusEventObserver::FocusEventObserver(QObject *parent, bool consume) : QObject(parent), m_consume(consume) {}

bool FocusEventObserver::eventFilter(QObject *watched, QEvent *event) {
	// FocusAboutToChange arrives while the widget still has the focus, which is why hasFocus can
	// tell the widget that is losing it.
	if (event->type() != QEvent::FocusAboutToChange) {
		return false;
	}
	const QWidget *widget = qobject_cast< QWidget * >(watched);
	if (!widget || !widget->hasFocus()) {
		return false;
	}
	emit focusOutObserved(static_cast< QFocusEvent * >(event)->reason());
	return m_consume;
}

#include "moc_EventObservers.cpp"
