/*
 * Reads keyboards, mice, game pads and other button devices on a detached thread and passes their
 * input to a RawInputSink. The constructor completes the options and starts Core::run, which polls
 * a wake-up eventfd, an optional X11 connection, the login-session gate, an inotify watch on the
 * device directory and every adopted device. classifyEvdevDevice decides whether a device feeds
 * key and mouse calls, a bit-per-button HID report, or also one pad slot in GamePadStates. The
 * sink is only called under sinkLock, and stop() clears it so that a reader outliving the object
 * calls nothing.
 */
#include "platform/InputReader.h"

#include "platform/KeyCodes.h"
#include "platform/X11RawInput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Joystick, wheel, d-pad and other non-keyboard button ranges; these become bits of the HID
// report.
bool isReportButton(quint16 code) {
	return (code >= BTN_MISC && code < BTN_MOUSE) || (code >= BTN_JOYSTICK && code <= BTN_THUMBR) ||
	       (code >= BTN_WHEEL && code <= BTN_GEAR_UP) || (code >= BTN_DPAD_UP && code <= BTN_DPAD_RIGHT) ||
	       (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40);
}

bool isMouseButton(quint16 code) {
	return code >= BTN_LEFT && code <= BTN_TASK;
}

bool isKeyboardKey(quint16 code) {
	// Keyboard keys are the codes below BTN_MISC and the higher KEY_ ranges around the d-pad
	// buttons, which leaves out every button range.
	return (code >= KEY_ESC && code < BTN_MISC) || (code >= KEY_OK && code < BTN_DPAD_UP) ||
	       (code > BTN_DPAD_RIGHT && code < BTN_TRIGGER_HAPPY);
}

/// The pad's button word bit of an evdev game-pad button; 0 for none.
quint16 padButtonBit(quint16 code) {
	switch (code) {
	case BTN_DPAD_UP:
		return XINPUT_GAMEPAD_DPAD_UP;
	case BTN_DPAD_DOWN:
		return XINPUT_GAMEPAD_DPAD_DOWN;
	case BTN_DPAD_LEFT:
		return XINPUT_GAMEPAD_DPAD_LEFT;
	case BTN_DPAD_RIGHT:
		return XINPUT_GAMEPAD_DPAD_RIGHT;
	case BTN_START:
		return XINPUT_GAMEPAD_START;
	case BTN_SELECT:
		return XINPUT_GAMEPAD_BACK;
	case BTN_THUMBL:
		return XINPUT_GAMEPAD_LEFT_THUMB;
	case BTN_THUMBR:
		return XINPUT_GAMEPAD_RIGHT_THUMB;
	case BTN_TL:
		return XINPUT_GAMEPAD_LEFT_SHOULDER;
	case BTN_TR:
		return XINPUT_GAMEPAD_RIGHT_SHOULDER;
	case BTN_MODE:
		return XINPUT_GAMEPAD_GUIDE;
	case BTN_SOUTH:
		return XINPUT_GAMEPAD_A;
	case BTN_EAST:
		return XINPUT_GAMEPAD_B;
	case BTN_X:
		return XINPUT_GAMEPAD_X;
	case BTN_Y:
		return XINPUT_GAMEPAD_Y;
	default:
		return 0;
	}
}

/// An axis value scaled from the axis' range onto [low, high].
int scaleAxis(const EvdevDescription::Axis *axis, int value, int low, int high) {
	// A missing axis or an empty or inverted range yields low.
	if (!axis || axis->maximum <= axis->minimum) {
		return low;
	}
	const long long clamped = std::clamp(value, axis->minimum, axis->maximum);
	// Example: axis 0..255, value 128, range -32768..32767 gives -32768 + 128 * 65535 / 255 = 128;
	// long long keeps the product from overflowing int.
	return static_cast< int >(low + (clamped - axis->minimum) * (static_cast< long long >(high) - low) /
	                                    (static_cast< long long >(axis->maximum) - axis->minimum));
}

void setBit(QByteArray &report, std::size_t index, bool on) {
	// Index 0 is the lowest bit of byte 0; index 9 is bit 1 of byte 1.
	const int byte = static_cast< int >(index / 8);
	const char mask = static_cast< char >(1 << (index % 8));
	report[byte] = static_cast< char >(on ? (report[byte] | mask) : (report[byte] & ~mask));
}

quint16 mouseFlagsForButton(quint16 code, bool down) {
	switch (code) {
	case BTN_LEFT:
		return down ? RI_MOUSE_BUTTON_1_DOWN : RI_MOUSE_BUTTON_1_UP;
	case BTN_RIGHT:
		return down ? RI_MOUSE_BUTTON_2_DOWN : RI_MOUSE_BUTTON_2_UP;
	case BTN_MIDDLE:
		return down ? RI_MOUSE_BUTTON_3_DOWN : RI_MOUSE_BUTTON_3_UP;
	case BTN_SIDE:
	case BTN_BACK:
		return down ? RI_MOUSE_BUTTON_4_DOWN : RI_MOUSE_BUTTON_4_UP;
	case BTN_EXTRA:
	case BTN_FORWARD:
		return down ? RI_MOUSE_BUTTON_5_DOWN : RI_MOUSE_BUTTON_5_UP;
	default:
		return 0;
	}
}

} // namespace

// Buttons are gathered in key order, so a button's position in layout.buttons is its bit in the
// report. A BTN_GAMEPAD device becomes a pad when a slot is free; otherwise report buttons make a
// Buttons device unless its keyboard or mouse keys may be read; such keys alone make a Keyboard,
// whose button list is dropped; anything else keeps the default kind with no buttons.
EvdevLayout classifyEvdevDevice(const EvdevDescription &description, bool keyboardsAllowed, bool padSlotFree) {
	EvdevLayout layout;
	for (quint16 code : description.keys) {
		if (isReportButton(code)) {
			layout.buttons.push_back(code);
		}
	}
	const bool keyboardOrMouse = std::any_of(description.keys.begin(), description.keys.end(),
	                                         [](quint16 code) { return isKeyboardKey(code) || isMouseButton(code); });
	if (description.hasKey(BTN_GAMEPAD) && padSlotFree) {
		layout.kind = EvdevKind::GamePad;
	} else if (!layout.buttons.empty() && (!keyboardOrMouse || !keyboardsAllowed)) {
		layout.kind = EvdevKind::Buttons;
	} else if (keyboardOrMouse && keyboardsAllowed) {
		layout.kind = EvdevKind::Keyboard;
		layout.buttons.clear();
	} else {
		layout.buttons.clear();
	}
	return layout;
}

// State shared by the reader thread and InputReader; shared ownership lets a thread that outlives
// the InputReader keep it alive.
struct InputReader::Core {
	struct Device {
		std::unique_ptr< EvdevDevice > device;
		InputDeviceHandle handle = 0;
		EvdevLayout layout;
		QByteArray report;
		int pad = -1;
		XINPUT_GAMEPAD gamepad;
		bool changed = false;
		// Keys and mouse buttons currently down on a Keyboard device, so that remove() can release
		// them.
		std::vector< quint16 > heldKeys;
	};

	explicit Core(RawInputSink &target) : sink(&target) {}
	~Core() {
		if (wakeFd >= 0) {
			::close(wakeFd);
		}
	}
	Core(const Core &) = delete;
	Core &operator=(const Core &) = delete;

	// Shared with other threads.
	std::mutex sinkLock;
	// Set to null by stop() under sinkLock; toSink then drops every call.
	RawInputSink *sink;
	// Written by stop() and addDevice() to wake the reader from poll.
	int wakeFd = -1;
	std::atomic_bool stopping{false};
	std::atomic< quint64 > wakeUps{0};
	std::atomic_bool displayOpen{false};
	std::mutex addedLock;
	// Devices handed over by addDevice from other threads, waiting for the reader to adopt them.
	std::vector< std::unique_ptr< EvdevDevice > > added;
	std::shared_ptr< InputDevices > infos;
	std::shared_ptr< GamePadStates > pads;

	// Reader thread only.
	Options options;
	std::unique_ptr< X11RawInput > display;
	int inotifyFd = -1;
	bool devicesOpen = false;
	std::vector< Device > devices;
	// Handles start at 1 and are never reused within one reader.
	InputDeviceHandle nextHandle = 1;
	// One flag per pad slot; a game pad takes the first free one.
	bool padUsed[XUSER_MAX_COUNT] = {};

	// Every sink call holds sinkLock, so stop() waits for a call in progress before it clears the
	// sink.
	template < typename Call > void toSink(Call &&call) {
		const std::lock_guard< std::mutex > lock(sinkLock);
		if (sink) {
			call(*sink);
		}
	}

	void run();
	void openDevices();
	void closeDevices();
	void scanDirectory();
	void readInotify();
	void openPath(const QString &path);
	void adopt(std::unique_ptr< EvdevDevice > device);
	/// Reads the device's events; false when it is gone.
	bool readDevice(Device &device);
	void handleEvent(Device &device, const input_event &event);
	void sendKey(Device &device, quint16 code, bool down);
	void remove(std::size_t index);
	void wake() {
		const quint64 one = 1;
		[[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
	}
};

void InputReader::Core::run() {
	// The display connection is opened on the reader thread only when requested and DISPLAY is
	// set; one that fails to open is dropped and devices are read alone.
	if (options.readDisplay && qEnvironmentVariableIsSet("DISPLAY")) {
		display = std::make_unique< X11RawInput >();
		if (!display->isOpen()) {
			display.reset();
		}
	}
	displayOpen = display != nullptr;
	// Devices are opened only while the gate allows; its descriptor reports later changes.
	if (options.gate->allowed()) {
		openDevices();
	}
	std::vector< pollfd > fds;
	while (!stopping.load()) {
		fds.clear();
		// The first four slots are fixed (wake, display, gate, inotify), so device i sits at fds[i
		// + 4]; poll ignores a -1 descriptor.
		fds.push_back({wakeFd, POLLIN, 0});
		fds.push_back({display ? display->fd() : -1, POLLIN, 0});
		fds.push_back({options.gate->fd(), POLLIN, 0});
		fds.push_back({inotifyFd, POLLIN, 0});
		for (const Device &device : devices) {
			fds.push_back({device.device->fd(), POLLIN, 0});
		}
		// Xlib may already hold events it read along with a reply.
		const int timeout = display && display->hasQueuedEvents() ? 0 : -1;
		// EINTR starts another pass; any other poll error ends the loop and closes all devices.
		if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
			break;
		}
		++wakeUps;
		if (fds[0].revents) {
			quint64 count = 0;
			// Reading resets the eventfd counter so that the next poll blocks again.
			[[maybe_unused]] const ssize_t got = ::read(wakeFd, &count, sizeof(count));
		}
		if (display) {
			// Dispatched on every pass, not only when its descriptor is readable, so that events
			// Xlib already queued are handled.
			toSink([this](RawInputSink &target) { display->dispatch(target); });
		}
		if (fds[2].revents) {
			options.gate->refresh();
			const bool allowed = options.gate->allowed();
			if (allowed && !devicesOpen) {
				openDevices();
			} else if (!allowed && devicesOpen) {
				closeDevices();
			}
		}
		if (fds[3].revents) {
			readInotify();
		}
		// Devices are walked backwards, so that removing one leaves the earlier indexes valid.
		for (std::size_t i = devices.size(); i-- > 0;) {
			// Devices adopted earlier in this pass have no poll entry yet; the bound check leaves
			// them for the next pass.
			const short events = i + 4 < fds.size() ? fds[i + 4].revents : 0;
			if (events && !readDevice(devices[i])) {
				// Removal releases what the device held and tells the sink before the device is
				// forgotten.
				remove(i);
			}
		}
		std::vector< std::unique_ptr< EvdevDevice > > fresh;
		{
			const std::lock_guard< std::mutex > lock(addedLock);
			// Swapping keeps the lock brief; adoption happens outside it.
			fresh.swap(added);
		}
		for (auto &device : fresh) {
			// Devices handed over while the gate forbids reading are destroyed with fresh.
			if (devicesOpen) {
				adopt(std::move(device));
			}
		}
	}
	// On stop every device is removed, so held keys are released and the sink hears of each
	// removal.
	closeDevices();
}

void InputReader::Core::openDevices() {
	devicesOpen = true;
	// With no device directory, only devices passed to addDevice are read.
	if (options.deviceDirectory.isEmpty()) {
		return;
	}
	inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	// IN_ATTRIB reports permission changes, so a node that became readable is tried again; a watch
	// that cannot be added leaves inotifyFd -1, and only the initial scan finds devices.
	if (inotifyFd >= 0 && ::inotify_add_watch(inotifyFd, QFile::encodeName(options.deviceDirectory).constData(),
	                                          IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
		::close(inotifyFd);
		inotifyFd = -1;
	}
	scanDirectory();
}

void InputReader::Core::closeDevices() {
	devicesOpen = false;
	while (!devices.empty()) {
		remove(devices.size() - 1);
	}
	if (inotifyFd >= 0) {
		::close(inotifyFd);
		inotifyFd = -1;
	}
}

void InputReader::Core::scanDirectory() {
	const QDir directory(options.deviceDirectory);
	// QDir::System lists device nodes, which are neither files nor directories; sorting by name
	// adopts them in a stable order.
	for (const QString &name : directory.entryList({QStringLiteral("event*")}, QDir::System, QDir::Name)) {
		openPath(directory.filePath(name));
	}
}

void InputReader::Core::readInotify() {
	// Aligned so that the event headers can be read in place.
	alignas(inotify_event) char buffer[4096];
	for (;;) {
		const ssize_t length = ::read(inotifyFd, buffer, sizeof(buffer));
		// The descriptor is non-blocking, so the loop ends once the queue is drained.
		if (length <= 0) {
			return;
		}
		for (ssize_t offset = 0; offset < length;) {
			const auto *event = reinterpret_cast< const inotify_event * >(buffer + offset);
			// Each record is the fixed header followed by len bytes of padded name.
			offset += static_cast< ssize_t >(sizeof(inotify_event) + event->len);
			const QString name = event->len ? QFile::decodeName(event->name) : QString();
			if (name.startsWith(QLatin1String("event"))) {
				openPath(QDir(options.deviceDirectory).filePath(name));
			}
		}
	}
}

void InputReader::Core::openPath(const QString &path) {
	// A path already adopted is skipped, since creation and an attribute change can both report
	// the same node.
	const bool known = std::any_of(devices.begin(), devices.end(),
	                               [&path](const Device &device) { return device.device->description().path == path; });
	if (known) {
		return;
	}
	// A node the user may not open (yet) stays closed; its permissions changing brings it back here.
	if (std::unique_ptr< EvdevDevice > device = openEvdevDevice(path)) {
		adopt(std::move(device));
	}
}

void InputReader::Core::adopt(std::unique_ptr< EvdevDevice > evdev) {
	const EvdevDescription &description = evdev->description();
	// Keyboards and mice that the X server reads arrive through it; reading them twice would
	// report every key twice.
	const bool keyboardsAllowed =
	    !(display && !description.path.isEmpty() && display->readsDeviceNode(description.path));
	const auto freePad = std::find(std::begin(padUsed), std::end(padUsed), false);
	// A pad slot is offered only while one is free; otherwise a pad falls back to button handling.
	EvdevLayout layout = classifyEvdevDevice(description, keyboardsAllowed, freePad != std::end(padUsed));
	if (layout.kind == EvdevKind::Ignored) {
		return;
	}
	Device device;
	device.handle = nextHandle++;
	device.layout = std::move(layout);
	// One bit per report button, rounded up: 10 buttons need 2 bytes.
	device.report = QByteArray(static_cast< int >((device.layout.buttons.size() + 7) / 8), '\0');
	if (device.layout.kind == EvdevKind::GamePad) {
		device.pad = static_cast< int >(freePad - std::begin(padUsed));
		*freePad = true;
		pads->setConnected(static_cast< quint32 >(device.pad), true);
	}
	// Keyboards report through key and mouse calls, so only other devices get an info entry.
	if (device.layout.kind != EvdevKind::Keyboard) {
		InputDeviceInfo info;
		info.vendor = description.vendor;
		info.product = description.product;
		info.productName = description.name;
		info.buttonCount = static_cast< quint32 >(device.layout.buttons.size());
		info.isGamePad = device.pad >= 0;
		info.pad = device.pad;
		infos->insert(device.handle, info);
	}
	device.device = std::move(evdev);
	devices.push_back(std::move(device));
}

bool InputReader::Core::readDevice(Device &device) {
	input_event event = {};
	for (;;) {
		// Reads until the device has nothing left, so one wake-up drains its queue.
		switch (device.device->next(event)) {
		case EvdevDevice::Read::Event:
			handleEvent(device, event);
			break;
		case EvdevDevice::Read::Again:
			return true;
		case EvdevDevice::Read::Gone:
			return false;
		}
	}
}

void InputReader::Core::handleEvent(Device &device, const input_event &event) {
	const EvdevDescription &description = device.device->description();
	if (event.type == EV_KEY) {
		// Keyboard layouts send each key at once, without a report.
		if (device.layout.kind == EvdevKind::Keyboard) {
			sendKey(device, event.code, event.value != 0);
			return;
		}
		// buttons follows the ascending description.keys, so binary search finds the button's
		// report bit.
		const auto found = std::lower_bound(device.layout.buttons.begin(), device.layout.buttons.end(), event.code);
		if (found != device.layout.buttons.end() && *found == event.code) {
			setBit(device.report, static_cast< std::size_t >(found - device.layout.buttons.begin()), event.value != 0);
			device.changed = true;
		}
		if (device.pad >= 0) {
			XINPUT_GAMEPAD &pad = device.gamepad;
			if (const quint16 bit = padButtonBit(event.code)) {
				pad.wButtons = static_cast< quint16 >(event.value ? (pad.wButtons | bit) : (pad.wButtons & ~bit));
			} else if (event.code == BTN_TL2 && !description.axis(ABS_Z)) {
				pad.bLeftTrigger = event.value ? 255 : 0;
			} else if (event.code == BTN_TR2 && !description.axis(ABS_RZ)) {
				pad.bRightTrigger = event.value ? 255 : 0;
			}
			// Any key on a pad marks a change, even one without a pad bit.
			device.changed = true;
		}
	} else if (event.type == EV_ABS && device.pad >= 0) {
		XINPUT_GAMEPAD &pad = device.gamepad;
		const EvdevDescription::Axis *axis = description.axis(event.code);
		// A hat axis sets at most one of its two d-pad bits: negative sets low, positive sets
		// high, zero clears both.
		auto hat = [&pad](int value, quint16 low, quint16 high) {
			pad.wButtons = static_cast< quint16 >(pad.wButtons & ~(low | high));
			pad.wButtons = static_cast< quint16 >(pad.wButtons | (value < 0 ? low : value > 0 ? high : 0));
		};
		switch (event.code) {
		case ABS_HAT0X:
			hat(event.value, XINPUT_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_RIGHT);
			break;
		case ABS_HAT0Y:
			hat(event.value, XINPUT_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_DOWN);
			break;
		case ABS_Z:
			pad.bLeftTrigger = static_cast< quint8 >(scaleAxis(axis, event.value, 0, 255));
			break;
		case ABS_RZ:
			pad.bRightTrigger = static_cast< quint8 >(scaleAxis(axis, event.value, 0, 255));
			break;
		case ABS_X:
			pad.sThumbLX = static_cast< qint16 >(scaleAxis(axis, event.value, -32768, 32767));
			break;
		case ABS_Y:
			// Swapped limits invert the axis: on a 0..255 axis, 0 gives 32767 and 255 gives
			// -32768.
			pad.sThumbLY = static_cast< qint16 >(scaleAxis(axis, event.value, 32767, -32768));
			break;
		case ABS_RX:
			pad.sThumbRX = static_cast< qint16 >(scaleAxis(axis, event.value, -32768, 32767));
			break;
		case ABS_RY:
			pad.sThumbRY = static_cast< qint16 >(scaleAxis(axis, event.value, 32767, -32768));
			break;
		default:
			// Other axes change nothing and mark nothing changed.
			return;
		}
		device.changed = true;
	} else if (event.type == EV_SYN && event.code == SYN_REPORT && device.changed) {
		device.changed = false;
		if (device.pad >= 0) {
			pads->update(static_cast< quint32 >(device.pad), device.gamepad);
		}
		toSink([&device](RawInputSink &target) { target.handleHid(device.handle, device.report); });
	}
}

void InputReader::Core::sendKey(Device &device, quint16 code, bool down) {
	const auto held = std::find(device.heldKeys.begin(), device.heldKeys.end(), code);
	// A repeat of a key already held is not added twice.
	if (down && held == device.heldKeys.end()) {
		device.heldKeys.push_back(code);
	} else if (!down && held != device.heldKeys.end()) {
		device.heldKeys.erase(held);
	}
	if (isMouseButton(code)) {
		// Mouse buttons without a flag are dropped.
		if (const quint16 flags = mouseFlagsForButton(code, down)) {
			toSink([flags](RawInputSink &target) { target.handleMouse(flags); });
		}
		return;
	}
	if (!isKeyboardKey(code)) {
		return;
	}
	// The evdev key becomes a scan code, with the E0 flag for extended keys, in the form the
	// sink's keyboard handler takes.
	const ScanCode scanCode = scanCodeForInputKey(code);
	RawKeyboard keyboard;
	keyboard.makeCode = scanCode.code;
	keyboard.flags = static_cast< quint16 >((down ? RI_KEY_MAKE : RI_KEY_BREAK) | (scanCode.extended ? RI_KEY_E0 : 0));
	toSink([&keyboard](RawInputSink &target) { target.handleKeyboard(keyboard); });
}

void InputReader::Core::remove(std::size_t index) {
	// Moved out of the list first, so the sink calls below concern a device that is no longer
	// listed.
	Device device = std::move(devices[index]);
	devices.erase(devices.begin() + static_cast< std::ptrdiff_t >(index));
	// Whatever the device held is let go before it is forgotten.
	while (!device.heldKeys.empty()) {
		// sendKey with down false erases the key from heldKeys, so this loop ends.
		sendKey(device, device.heldKeys.back(), false);
	}
	if (device.layout.kind != EvdevKind::Keyboard) {
		if (device.pad >= 0) {
			// A zeroed pad state and an all-zero report release everything before deviceRemoved is
			// sent.
			pads->update(static_cast< quint32 >(device.pad), XINPUT_GAMEPAD());
		}
		device.report.fill('\0');
		toSink([&device](RawInputSink &target) {
			target.handleHid(device.handle, device.report);
			target.deviceRemoved(device.handle);
		});
	}
	if (device.pad >= 0) {
		pads->setConnected(static_cast< quint32 >(device.pad), false);
		// The slot becomes free for the next game pad.
		padUsed[device.pad] = false;
	}
	infos->remove(device.handle);
}

// Missing gate, device table and pad states are created before the thread starts, since the thread
// reads them at once.
InputReader::InputReader(RawInputSink &sink, Options options) : m_core(std::make_shared< Core >(sink)) {
	if (!options.gate) {
		options.gate = std::make_shared< LoginSessionGate >();
	}
	if (!options.devices) {
		options.devices = std::make_shared< InputDevices >();
	}
	if (!options.pads) {
		options.pads = std::make_shared< GamePadStates >();
	}
	m_core->infos = options.devices;
	m_core->pads = options.pads;
	m_core->options = std::move(options);
	m_core->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	auto finished = std::make_shared< std::promise< void > >();
	m_finished = finished->get_future();
	// Detached so that stop() can give up after its time-out; the captured core keeps the state
	// alive until run returns and fulfils the promise.
	std::thread([core = m_core, finished] {
		core->run();
		finished->set_value();
	}).detach();
}

InputReader::~InputReader() {
	// Waits at most one second for the thread.
	stop(std::chrono::seconds(1));
}

void InputReader::stop(std::chrono::milliseconds timeout) {
	// An empty future means stop already ran, so a second call does nothing.
	if (!m_finished.valid()) {
		return;
	}
	m_core->stopping = true;
	m_core->wake();
	if (m_finished.wait_for(timeout) != std::future_status::ready) {
		qWarning("GlobalShortcutWin: the input reader did not end in time; it is left to end on its own");
	}
	m_finished = std::future< void >();
	// Clearing the sink under the lock waits for any sink call in progress; a reader still running
	// after the time-out then calls nothing.
	const std::lock_guard< std::mutex > lock(m_core->sinkLock);
	m_core->sink = nullptr;
}

std::shared_ptr< const GamePadStates > InputReader::padStates() const {
	return m_core->pads;
}

std::optional< InputDeviceInfo > InputReader::deviceInfo(InputDeviceHandle device) const {
	// The table is shared with the reader thread and locks itself.
	return m_core->infos->find(device);
}

void InputDevices::insert(InputDeviceHandle device, const InputDeviceInfo &info) {
	// The reader thread writes the table while other threads look devices up, so each access takes
	// m_lock.
	const std::lock_guard< std::mutex > lock(m_lock);
	m_devices.insert(device, info);
}

void InputDevices::remove(InputDeviceHandle device) {
	const std::lock_guard< std::mutex > lock(m_lock);
	m_devices.remove(device);
}

std::optional< InputDeviceInfo > InputDevices::find(InputDeviceHandle device) const {
	const std::lock_guard< std::mutex > lock(m_lock);
	const auto found = m_devices.constFind(device);
	if (found == m_devices.constEnd()) {
		return std::nullopt;
	}
	return *found;
}

void InputReader::addDevice(std::unique_ptr< EvdevDevice > device) {
	{
		const std::lock_guard< std::mutex > lock(m_core->addedLock);
		// The reader adopts queued devices on its next pass, and only while devices are open.
		m_core->added.push_back(std::move(device));
	}
	m_core->wake();
}

quint64 InputReader::wakeUps() const {
	return m_core->wakeUps.load();
}

bool InputReader::readsDisplay() const {
	// False until run has tried the display, and when no connection opened.
	return m_core->displayOpen.load();
}
