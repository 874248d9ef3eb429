/*
 * Keyboard-navigation filters that turn arrow and Tab keys into focus moves. Two of them
 * synthesize a plain Tab or Backtab press and deliver it synchronously to the focused widget, so
 * Qt's own tab handling picks the next control. The third sets the focus directly on a stored
 * target. Each event they act on returns true, so the original key never reaches the watched
 * widget.
 */
#include "ui/widgets/FocusFilters.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// With no focus widget, for example while the application is inactive, the press is dropped. The
// event can live on the stack because sendEvent delivers it before returning.
void sendKeyPress(QWidget *receiver, int key) {
	if (!receiver) {
		return;
	}
	QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
	QCoreApplication::sendEvent(receiver, &press);
}

} // namespace

UpDownKeyEventFilter::UpDownKeyEventFilter(QObject *parent) : QObject(parent) {}

bool UpDownKeyEventFilter::eventFilter(QObject *, QEvent *event) {
	if (event->type() != QEvent::KeyPress) {
		return false;
	}
	const int key = static_cast< QKeyEvent * >(event)->key();
	// Only presses are rewritten, so releases of Up and Down still pass. The watched object is
	// ignored and the new key goes to whichever widget holds the focus.
	if (key != Qt::Key_Up && key != Qt::Key_Down) {
		return false;
	}
	// The synthesized Tab or Backtab is neither Up nor Down, so passing through this filter again
	// does not loop.
	sendKeyPress(QApplication::focusWidget(), key == Qt::Key_Up ? Qt::Key_Backtab : Qt::Key_Tab);
	return true;
}

OverrideTabOrderFilter::OverrideTabOrderFilter(QObject *parent, QWidget *target) : QObject(parent), m_target(target) {}

bool OverrideTabOrderFilter::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() != QEvent::KeyPress || static_cast< QKeyEvent * >(event)->key() != Qt::Key_Tab) {
		return false;
	}
	// When the filter is installed on several widgets, only the focused one acts. A target deleted
	// since it was set becomes null through QPointer, and Tab then keeps its normal behaviour.
	if (watched != QApplication::focusWidget() || !m_target) {
		return false;
	}
	m_target->setFocus(Qt::TabFocusReason);
	return true;
}

SkipFocusEventFilter::SkipFocusEventFilter(QObject *parent) : QObject(parent) {}

bool SkipFocusEventFilter::eventFilter(QObject *watched, QEvent *event) {
	// This acts on the release: by then the press has moved the focus into this widget, so the
	// release arrives here and is forwarded as a new press in the same direction. Qt reports
	// Shift+Tab as Key_Backtab, hence that case.
	if (event->type() != QEvent::KeyRelease || watched != QApplication::focusWidget()) {
		return false;
	}
	switch (static_cast< QKeyEvent * >(event)->key()) {
	case Qt::Key_Tab:
	case Qt::Key_Down:
		sendKeyPress(QApplication::focusWidget(), Qt::Key_Tab);
		return true;
	case Qt::Key_Backtab:
	case Qt::Key_Up:
		sendKeyPress(QApplication::focusWidget(), Qt::Key_Backtab);
		return true;
	default:
		return false;
	}
}

#include "moc_FocusFilters.cpp"
