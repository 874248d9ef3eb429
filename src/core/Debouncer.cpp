/*
 * Turns bursts of notifications into one settled signal using a single-shot timer. notify() stamps
 * the clock and starts the timer only if it is idle; poll() either restarts the timer for the rest
 * of the delay or emits settled.
 */
#include "core/Debouncer.h"

#include "core/Timer.h"

std::int64_t Debouncer::monotonicMilliseconds() {
	return static_cast< std::int64_t >(monotonicMicroseconds() / 1000);
}

Debouncer::Debouncer(int delayMs, Clock clock, QObject *parent)
    : QObject(parent), m_delayMs(delayMs), m_clock(clock ? std::move(clock) : Clock(&monotonicMilliseconds)) {
	m_timer.setSingleShot(true);
	connect(&m_timer, &QTimer::timeout, this, &Debouncer::poll);
}

void Debouncer::notify() {
	m_lastNotification = m_clock();
	m_pending = true;
	if (!m_timer.isActive()) {
		m_timer.start(m_delayMs);
	}
}

void Debouncer::poll() {
	if (!m_pending) {
		return;
	}
	const std::int64_t elapsed = m_clock() - m_lastNotification;
	// Example: delay 100, timer started at 0, last notify at 70. The poll at 100 sees elapsed 30
	// and waits 70 more, so settled comes 100 after the last notification.
	if (elapsed < m_delayMs) {
		m_timer.start(static_cast< int >(m_delayMs - elapsed));
		return;
	}
	m_pending = false;
	m_timer.stop();
	emit settled();
}

#include "moc_Debouncer.cpp"
