/*
 * Changes its own size hint between 0 and kStripHeight in answer to pointer events it filters from
 * the dock or its children. eventFilter works out the wanted height from where the pointer is,
 * then starts the single-shot timer or calls tick at once. tick applies the height and makes the
 * dock lay out again. Showing waits for the timer; hiding happens at once.
 */
#include "ui/main/DockTitleBar.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QDockWidget>

#include <cmath>

DockTitleBar::DockTitleBar() : m_timer(new QTimer(this)) {
	setText(tr("Drag here"));
	setAlignment(Qt::AlignCenter);
	setEnabled(false);
	m_timer->setSingleShot(true);
	connect(m_timer, &QTimer::timeout, this, &DockTitleBar::tick);
}

QSize DockTitleBar::sizeHint() const {
	return QSize(m_currentHeight, m_currentHeight);
}

QSize DockTitleBar::minimumSizeHint() const {
	return sizeHint();
}

bool DockTitleBar::timerRunning() const {
	return m_timer->isActive();
}

// The zone is the middle 80% of the width, rounded, and the top 15 pixel rows: a width of 300
// gives x from 30 to 269 and y up to 14.
bool DockTitleBar::inGrabZone(const QPoint &position, int dockWidth) {
	const int left = static_cast< int >(std::floor(0.1f * static_cast< float >(dockWidth) + 0.5f));
	const int right = static_cast< int >(std::floor(0.9f * static_cast< float >(dockWidth) + 0.5f));
	return position.x() >= left && position.x() < right && position.y() <= 14;
}

bool DockTitleBar::eventFilter(QObject *, QEvent *event) {
	if (!isEnabled()) {
		return false;
	}
	switch (event->type()) {
	case QEvent::MouseButtonRelease:
	case QEvent::MouseMove:
	case QEvent::Enter:
	case QEvent::Leave:
		break;
	default:
		return false;
	}
	auto *dock = qobject_cast< QDockWidget * >(parentWidget());
	if (!dock) {
		return false;
	}
	// The pointer is read from the cursor, not the event, so events from any watched child give
	// the same answer.
	m_desiredHeight = inGrabZone(dock->mapFromGlobal(QCursor::pos()), dock->width()) ? kStripHeight : 0;
	// Further events inside the zone do not restart a running timer. Leaving before it fires stops
	// it, because the wanted and current heights are then both 0.
	if (m_desiredHeight > 0 && !m_timer->isActive()) {
		m_timer->start(kDelayMs);
	} else if (m_desiredHeight == m_currentHeight && m_timer->isActive()) {
		m_timer->stop();
	} else if (m_desiredHeight == 0) {
		tick();
	}
	// Events are only watched, never consumed.
	return false;
}

void DockTitleBar::tick() {
	if (m_desiredHeight == m_currentHeight) {
		return;
	}
	m_currentHeight = m_desiredHeight;
	// Setting the bar again makes the dock read the new size hint.
	if (auto *dock = qobject_cast< QDockWidget * >(parentWidget())) {
		dock->setTitleBarWidget(this);
	}
	updateGeometry();
}

#include "moc_DockTitleBar.cpp"
