#include "plugins/KeyEventSequence.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <algorithm>

KeyEventSequence::Delivery::Delivery(const QKeyEvent &event, std::uint64_t number, QObject *receiver)
    : address(&event), type(event.type()), key(event.key()), nativeScanCode(event.nativeScanCode()),
      nativeVirtualKey(event.nativeVirtualKey()), nativeModifiers(event.nativeModifiers()),
      autoRepeat(event.isAutoRepeat()), count(event.count()), text(event.text()), number(number),
      atWindow(receiver->isWindowType()), reached(receiver) {}

bool KeyEventSequence::Delivery::continuedBy(const QObject *receiver, const QKeyEvent &event) const {
	const bool same = address == &event && type == event.type() && key == event.key() &&
	                  nativeScanCode == event.nativeScanCode() && nativeVirtualKey == event.nativeVirtualKey() &&
	                  nativeModifiers == event.nativeModifiers() && autoRepeat == event.isAutoRepeat() &&
	                  count == event.count() && text == event.text();
	if (!same) {
		return false;
	}
	if (atWindow) {
		// The window hands its event to the focus widget, which passes it on to its parents.
		return true;
	}
	// A key event goes on from a widget that did not take it to its parent, and stops at a window.
	const auto *widget = qobject_cast< const QWidget * >(reached.data());
	return widget && !widget->isWindow() && widget->parentWidget() == receiver;
}

std::uint64_t KeyEventSequence::numberOf(QObject *receiver, const QKeyEvent &event) {
	if (!receiver->isWindowType()) {
		for (Delivery &delivery : m_deliveries) {
			if (delivery.continuedBy(receiver, event)) {
				delivery.reached = receiver;
				return delivery.number;
			}
		}
	}
	// A new event: whatever lived at its address before has ended.
	m_deliveries.erase(std::remove_if(m_deliveries.begin(), m_deliveries.end(),
	                                  [&event](const Delivery &delivery) { return delivery.address == &event; }),
	                   m_deliveries.end());
	if (m_deliveries.size() >= FollowedDeliveries) {
		m_deliveries.pop_back();
	}
	m_deliveries.insert(m_deliveries.begin(), Delivery(event, ++m_lastNumber, receiver));
	return m_lastNumber;
}
