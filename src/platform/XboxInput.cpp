/*
 * Holds the latest state of each of up to four game pads behind one mutex: setConnected and update
 * write it from the reader thread, and getState copies it out on any thread. XboxInput only
 * forwards reads to a shared GamePadStates.
 */
#include "platform/XboxInput.h"

void GamePadStates::setConnected(quint32 pad, bool connected) {
	// Indices 0 to 3 are accepted; any other pad number is ignored.
	if (pad >= XUSER_MAX_COUNT) {
		return;
	}
	const std::lock_guard< std::mutex > lock(m_lock);
	Pad &entry = m_pads[pad];
	entry.connected = connected;
	// Plugging in or pulling out clears the buttons, triggers and sticks and advances the packet
	// number, so a reader comparing numbers sees the change.
	entry.state.Gamepad = XINPUT_GAMEPAD();
	++entry.state.dwPacketNumber;
}

void GamePadStates::update(quint32 pad, const XINPUT_GAMEPAD &gamepad) {
	if (pad >= XUSER_MAX_COUNT) {
		return;
	}
	const std::lock_guard< std::mutex > lock(m_lock);
	Pad &entry = m_pads[pad];
	entry.state.Gamepad = gamepad;
	++entry.state.dwPacketNumber;
}

quint32 GamePadStates::getState(quint32 pad, XINPUT_STATE *state) const {
	if (pad >= XUSER_MAX_COUNT || !state) {
		return ERROR_DEVICE_NOT_CONNECTED;
	}
	const std::lock_guard< std::mutex > lock(m_lock);
	// update writes to a pad whether or not it is connected, but a pad that is not connected is
	// still reported as not connected.
	if (!m_pads[pad].connected) {
		return ERROR_DEVICE_NOT_CONNECTED;
	}
	*state = m_pads[pad].state;
	return ERROR_SUCCESS;
}

XboxInput::XboxInput(std::shared_ptr< const GamePadStates > states) : m_states(std::move(states)) {
	if (isValid()) {
		qWarning("XboxInput: using the game pads of the input devices");
	} else {
		qWarning("XboxInput: no valid querying function found.");
	}
}

quint32 XboxInput::getState(quint32 pad, XINPUT_STATE *state) const {
	// Without a GamePadStates, which is when isValid is false, every pad reads as not connected.
	return m_states ? m_states->getState(pad, state) : ERROR_DEVICE_NOT_CONNECTED;
}
