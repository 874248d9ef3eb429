#ifndef DRENOT_PLATFORM_XBOXINPUT_H_
#define DRENOT_PLATFORM_XBOXINPUT_H_

#include <QtCore/QtGlobal>

#include <array>
#include <memory>
#include <mutex>

constexpr quint32 XUSER_MAX_COUNT = 4;
constexpr quint32 ERROR_SUCCESS = 0;
constexpr quint32 ERROR_DEVICE_NOT_CONNECTED = 1167;

// Bits of the pad's button word.
constexpr quint16 XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr quint16 XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr quint16 XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr quint16 XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr quint16 XINPUT_GAMEPAD_START = 0x0010;
constexpr quint16 XINPUT_GAMEPAD_BACK = 0x0020;
constexpr quint16 XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr quint16 XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr quint16 XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr quint16 XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr quint16 XINPUT_GAMEPAD_GUIDE = 0x0400;
constexpr quint16 XINPUT_GAMEPAD_A = 0x1000;
constexpr quint16 XINPUT_GAMEPAD_B = 0x2000;
constexpr quint16 XINPUT_GAMEPAD_X = 0x4000;
constexpr quint16 XINPUT_GAMEPAD_Y = 0x8000;

struct XINPUT_GAMEPAD {
	quint16 wButtons = 0;
	quint8 bLeftTrigger = 0;
	quint8 bRightTrigger = 0;
	qint16 sThumbLX = 0;
	qint16 sThumbLY = 0;
	qint16 sThumbRX = 0;
	qint16 sThumbRY = 0;
};

struct XINPUT_STATE {
	/// Grows with every change of the pad's state.
	quint32 dwPacketNumber = 0;
	XINPUT_GAMEPAD Gamepad;
};

/// The states of up to four game pads, written by the input reader and read by the engine.
class GamePadStates {
public:
	/// Reader thread: a pad was plugged in (connected) or pulled out.
	void setConnected(quint32 pad, bool connected);
	/// Reader thread: the pad's new state; its packet number is advanced here.
	void update(quint32 pad, const XINPUT_GAMEPAD &gamepad);
	/// Any thread: ERROR_SUCCESS with the state, or ERROR_DEVICE_NOT_CONNECTED.
	quint32 getState(quint32 pad, XINPUT_STATE *state) const;

private:
	struct Pad {
		bool connected = false;
		XINPUT_STATE state;
	};
	mutable std::mutex m_lock;
	std::array< Pad, XUSER_MAX_COUNT > m_pads;
};

/// The game-pad interface of the engine: the evdev game pads' states. Not valid without them.
class XboxInput {
public:
	explicit XboxInput(std::shared_ptr< const GamePadStates > states);

	bool isValid() const { return m_states != nullptr; }
	/// ERROR_SUCCESS with the pad's state, or ERROR_DEVICE_NOT_CONNECTED.
	quint32 getState(quint32 pad, XINPUT_STATE *state) const;

private:
	std::shared_ptr< const GamePadStates > m_states;
};

#endif
