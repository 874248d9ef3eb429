#ifndef DRENOT_UI_WIDGETS_EVENTOBSERVERS_H_
#define DRENOT_UI_WIDGETS_EVENTOBSERVERS_H_

#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>

/// Event filter that reports key events of one type whose key is in a list; consume decides
/// whether the watched object still gets them.
class KeyEventObserver : public QObject {
	Q_OBJECT
public:
	KeyEventObserver(QObject *parent, QEvent::Type type, bool consume, QList< Qt::Key > keys);

signals:
	void keyEventObserved();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	const QEvent::Type m_type;
	const bool m_consume;
	const QList< Qt::Key > m_keys;
};

/// Event filter that reports the angle delta of wheel events in one of the given scroll phases.
class MouseWheelEventObserver : public QObject {
	Q_OBJECT
public:
	MouseWheelEventObserver(QObject *parent, QList< Qt::ScrollPhase > phases, bool consume);

signals:
	void wheelEventObserved(QPoint angleDelta);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	const QList< Qt::ScrollPhase > m_phases;
	const bool m_consume;
};

/// Event filter that reports mouse button releases.
class MouseClickEventObserver : public QObject {
	Q_OBJECT
public:
	MouseClickEventObserver(QObject *parent, bool consume);

signals:
	void clickEventObserved(Qt::MouseButtons buttons);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	const bool m_consume;
};

/// Event filter that turns Up and Down key presses into Backtab and Tab presses for the focused
/// widget, so that arrow keys move between the entries of a menu.
class UpDownKeyEventFilter : public QObject {
	Q_OBJECT
public:
	explicit UpDownKeyEventFilter(QObject *parent);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
