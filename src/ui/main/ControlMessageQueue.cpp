#include "ui/main/ControlMessageQueue.h"

ControlMessageQueue::ControlMessageQueue(Dispatch dispatch, QObject *parent)
    : QObject(parent), m_dispatch(std::move(dispatch)) {
	m_sliceEnd.setSingleShot(true);
	m_sliceEnd.setInterval(0);
	connect(&m_sliceEnd, &QTimer::timeout, this, &ControlMessageQueue::eventLoopRan);
}

void ControlMessageQueue::enqueue(unsigned int type, const QByteArray &payload) {
	const bool waiting = !m_pending.empty();
	m_pending.emplace_back(type, payload);
	if (waiting) {
		// A running slice or the next one takes it, after those before it.
		return;
	}
	if (!m_sliceEnd.isActive()) {
		m_slice.start();
		m_sliceEnd.start();
	}
	drain();
}

void ControlMessageQueue::clear() {
	m_pending.clear();
}

void ControlMessageQueue::drain() {
	while (!m_pending.empty()) {
		if (m_slice.elapsed() >= sliceMilliseconds) {
			if (!m_sliceEnd.isActive()) {
				m_sliceEnd.start();
			}
			return;
		}
		// Taken off first: a handler that runs an event loop of its own may come back here.
		const std::pair< unsigned int, QByteArray > message = std::move(m_pending.front());
		m_pending.pop_front();
		m_dispatch(message.first, message.second);
	}
}

void ControlMessageQueue::eventLoopRan() {
	m_slice.start();
	if (!m_pending.empty()) {
		m_sliceEnd.start();
		drain();
	}
}

#include "moc_ControlMessageQueue.cpp"
