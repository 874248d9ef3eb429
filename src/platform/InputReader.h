#ifndef DRENOT_PLATFORM_INPUTREADER_H_
#define DRENOT_PLATFORM_INPUTREADER_H_

#include "platform/EvdevDevice.h"
#include "platform/LoginSession.h"
#include "platform/RawInput.h"
#include "platform/XboxInput.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

/// The button devices that are plugged in, by handle: written by the reader, read by the engine.
class InputDevices {
public:
	void insert(InputDeviceHandle device, const InputDeviceInfo &info);
	void remove(InputDeviceHandle device);
	std::optional< InputDeviceInfo > find(InputDeviceHandle device) const;

private:
	mutable std::mutex m_lock;
	QHash< InputDeviceHandle, InputDeviceInfo > m_devices;
};

/// Reads raw input on a thread of its own and hands it to a sink: keys and mouse buttons from the
/// X display's raw events, and from the input devices under /dev/input the buttons of game pads,
/// joysticks and other button devices, plus keyboards and mice that the X server does not read
/// itself. Device nodes are read only while the access gate allows it; when it stops allowing,
/// the devices are closed and their held buttons released.
class InputReader {
public:
	struct Options {
		/// Read the X display of $DISPLAY.
		bool readDisplay = true;
		/// Where device nodes appear ("event*"); empty to find none (devices can still be added).
		QString deviceDirectory = QStringLiteral("/dev/input");
		/// Null: the login manager's gate.
		std::shared_ptr< InputAccessGate > gate;
		/// Where plugged-in button devices and game pads are described; null: the reader's own.
		std::shared_ptr< InputDevices > devices;
		std::shared_ptr< GamePadStates > pads;
	};

	/// Starts the thread. The sink must outlive the reader.
	InputReader(RawInputSink &sink, Options options);
	/// Stops the thread, waiting at most 1 s; a thread that has not ended by then no longer
	/// reaches the sink and ends on its own.
	~InputReader();
	InputReader(const InputReader &) = delete;
	InputReader &operator=(const InputReader &) = delete;

	/// Stops the thread as the destructor does, waiting at most timeout.
	void stop(std::chrono::milliseconds timeout);

	/// The game pads' states (any thread).
	std::shared_ptr< const GamePadStates > padStates() const;
	/// What is known of a button device while it is plugged in (any thread).
	std::optional< InputDeviceInfo > deviceInfo(InputDeviceHandle device) const;
	/// Reads an already open device like a discovered one (any thread); tests hand in fakes here.
	void addDevice(std::unique_ptr< EvdevDevice > device);
	/// How often the thread woke up so far.
	quint64 wakeUps() const;
	/// Whether the X display answered (once the thread is running).
	bool readsDisplay() const;

	struct Core;

private:
	std::shared_ptr< Core > m_core;
	std::future< void > m_finished;
};

/// Classification of an input device: which of its codes are buttons of a button report.
enum class EvdevKind { Ignored, Keyboard, Buttons, GamePad };

/// How a device is read: its kind and, for button devices and pads, the button codes in report
/// order. Devices that are keyboards or mice become Keyboard when keyboardsAllowed, else Ignored.
struct EvdevLayout {
	EvdevKind kind = EvdevKind::Ignored;
	std::vector< quint16 > buttons;
};
EvdevLayout classifyEvdevDevice(const EvdevDescription &description, bool keyboardsAllowed, bool padSlotFree);

#endif
