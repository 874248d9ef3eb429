#ifndef DRENOT_UI_WIDGETS_EVENTOBSERVERS_H_
#define DRENOT_UI_WIDGETS_EVENTOBSERVERS_H_

#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>

/// Turns key presses or releases of some keys on the focused, watched widget into a signal.
class KeyEventObserver : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(KeyEventObserver)

public:
	/// `eventType` is QEvent::KeyPress or QEvent::KeyRelease; with `consume` the watched widget
	/// does not see the observed events.
	KeyEventObserver(QObject *parent, QEvent::Type eventType, bool consume, QList< Qt::Key > keys);

	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	void keyEventObserved();

private:
	const QEvent::Type m_eventType;
	const bool m_consume;
	const QList< Qt::Key > m_keys;
};

/// Turns wheel events of some scroll phases on a visible watched widget into a signal.
class MouseWheelEventObserver : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(MouseWheelEventObserver)

public:
	MouseWheelEventObserver(QObject *parent, QList< Qt::ScrollPhase > phases, bool consume);

	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	void wheelEventObserved(QPoint pixelDelta);

private:
	const QList< Qt::ScrollPhase > m_phases;
	const bool m_consume;
};

/// Turns mouse-button releases into a signal carrying the buttons still held.
class MouseClickEventObserver : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(MouseClickEventObserver)

public:
	MouseClickEventObserver(QObject *parent, bool consume);

	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	void clickEventObserved(Qt::MouseButtons buttons);

private:
	const bool m_consume;
};

/// Reports that a focused watched widget is about to lose the focus.
class FocusEventObserver : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(FocusEventObserver)

public:
	FocusEventObserver(QObject *parent, bool consume);

	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	/// Declared for symmetry; nothing emits it.
	void focusInObserved(Qt::FocusReason reason);
	void focusOutObserved(Qt::FocusReason reason);

private:
	const bool m_consume;
};

#endif
