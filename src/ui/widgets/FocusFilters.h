#ifndef DRENOT_UI_WIDGETS_FOCUSFILTERS_H_
#define DRENOT_UI_WIDGETS_FOCUSFILTERS_H_

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

/// Turns Up and Down into moves of the keyboard focus to the previous or next control.
class UpDownKeyEventFilter : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(UpDownKeyEventFilter)

public:
	explicit UpDownKeyEventFilter(QObject *parent);

	bool eventFilter(QObject *watched, QEvent *event) override;
};

/// Sends Tab on the focused widget to a chosen widget instead of the next one in the tab order.
class OverrideTabOrderFilter : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(OverrideTabOrderFilter)

public:
	OverrideTabOrderFilter(QObject *parent, QWidget *target);

	void setTarget(QWidget *target) { m_target = target; }
	QWidget *target() const { return m_target; }

	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer< QWidget > m_target;
};

/// Lets keyboard navigation pass over a widget: one entered with Tab or Down moves on to the next
/// control, one entered with Backtab or Up to the previous one.
class SkipFocusEventFilter : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(SkipFocusEventFilter)

public:
	explicit SkipFocusEventFilter(QObject *parent);

	bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
