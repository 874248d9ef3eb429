/*
 * Raw keyboard, mouse and button-device input arrives on the producer thread through the
 * RawInputSink calls, becomes small messages and goes through a single-producer single-consumer
 * ring to the engine thread; run waits on a condition variable, handles release and remap
 * requests, drains the ring and then the overflow list, and turns each message into button values
 * for handleButton. A message refused by the full ring is kept only if it carries a release, and a
 * HID device whose messages are lost gets a throttle that lets only every n-th report through.
 * Game pads are polled through XboxInput whenever HID traffic arrives, and buttonInfo builds the
 * display texts of every button value made here.
 */
#include "shortcuts/GlobalShortcutWin.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "settings/InputTypes.h"
#include "settings/ShortcutMigration.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// Upper bound of a device's throttle threshold: at most one of 8192 reports passes.
constexpr quint32 kMaxThrottle = 8192;
// Cap of the overflow list; once it is reached, even a release is lost while the list is still
// waiting.
constexpr std::size_t kOverflowLimit = 4096;
/// Trigger values above this count as a pressed button.
constexpr quint8 kTriggerThreshold = 30;

// Bit n of a report is bit n % 8 of byte n / 8, least significant first, so index 10 tests byte 1
// with mask 0x04; bits past the end of the report read as up.
bool reportBit(const GlobalShortcutWin::ReportBytes &report, std::size_t index) {
	const std::size_t byte = index / 8;
	return byte < report.size() && (report[byte] & (1u << (index % 8))) != 0;
}

/// Whether a button held in before is up in after.
bool releasesButton(const GlobalShortcutWin::ReportBytes &before, const GlobalShortcutWin::ReportBytes &after) {
	// Byte by byte, a bit set before and clear after is a release; bytes missing from a shorter
	// report count as zero. For example, before 0x05 and after 0x01 leave 0x04, so the result is
	// true.
	for (std::size_t i = 0; i < before.size(); ++i) {
		const quint8 was = before[i];
		const quint8 now = i < after.size() ? after[i] : 0;
		if (was & ~now) {
			return true;
		}
	}
	return false;
}

// Four uppercase hex digits, zero-padded: 0x4a gives "004A".
QString hexId(quint16 value) {
	return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Any of these flags marks a mouse message as carrying a release, so it may wait in the overflow
// list.
constexpr quint16 kMouseUpFlags =
    RI_MOUSE_BUTTON_1_UP | RI_MOUSE_BUTTON_2_UP | RI_MOUSE_BUTTON_3_UP | RI_MOUSE_BUTTON_4_UP | RI_MOUSE_BUTTON_5_UP;

} // namespace

// The queue.

GlobalShortcutWin::EventQueue::EventQueue()
    : m_storage(new MsgRaw *[kSlots + 2 * kLinePointers]()), m_slots(m_storage.get() + kLinePointers) {}

// Messages still queued are popped and freed by their unique_ptr.
GlobalShortcutWin::EventQueue::~EventQueue() {
	while (pop()) {
	}
}

// Producer only. The cached read index saves an acquire load until the ring looks full. With one
// slot always kept free, the 65 slots hold 64 messages. On failure the message stays in the
// caller's unique_ptr.
bool GlobalShortcutWin::EventQueue::push(std::unique_ptr< MsgRaw > &message) {
	const std::size_t write = m_write.load(std::memory_order_relaxed);
	const std::size_t next = (write + 1) % kSlots;
	if (next == m_cachedRead) {
		m_cachedRead = m_read.load(std::memory_order_acquire);
		if (next == m_cachedRead) {
			return false;
		}
	}
	// The slot is written before the release store of m_write, so the consumer's acquire load sees
	// the pointer.
	m_slots[write] = message.release();
	m_write.store(next, std::memory_order_release);
	return true;
}

// Consumer only, the mirror of push: the cached write index is refreshed only when the ring looks
// empty.
std::unique_ptr< GlobalShortcutWin::MsgRaw > GlobalShortcutWin::EventQueue::pop() {
	const std::size_t read = m_read.load(std::memory_order_relaxed);
	if (read == m_cachedWrite) {
		m_cachedWrite = m_write.load(std::memory_order_acquire);
		if (read == m_cachedWrite) {
			return nullptr;
		}
	}
	std::unique_ptr< MsgRaw > message(m_slots[read]);
	m_slots[read] = nullptr;
	// The release store hands the slot back to the producer only after the pointer was taken out.
	m_read.store((read + 1) % kSlots, std::memory_order_release);
	return message;
}

// Called from shouldThrottle on the producer side. For example, write 3 and read 60 give (3 + 65 -
// 60) % 65 = 8.
std::size_t GlobalShortcutWin::EventQueue::size() const {
	const std::size_t write = m_write.load(std::memory_order_relaxed);
	const std::size_t read = m_read.load(std::memory_order_acquire);
	return (write + kSlots - read) % kSlots;
}

// Used inside run's wait predicate; refreshing the mutable cached write index lets the next pop
// skip its own acquire load.
bool GlobalShortcutWin::EventQueue::hasMessages() const {
	const std::size_t read = m_read.load(std::memory_order_relaxed);
	if (read != m_cachedWrite) {
		return true;
	}
	m_cachedWrite = m_write.load(std::memory_order_acquire);
	return read != m_cachedWrite;
}

// The engine.

GlobalShortcutWin::GlobalShortcutWin(Config config)
    : GlobalShortcutEngine(config.services), m_config(std::move(config)) {
	// Registration comes before start, so the thread's button values use the registered types.
	registerMetaTypes();
	start(QThread::InheritPriority);
}

GlobalShortcutWin::~GlobalShortcutWin() {
	// The stop request shares one second with the reader's stop, but the wait for the thread
	// itself has no timeout.
	requestStop(QDeadlineTimer(1000));
	wait();
}

void GlobalShortcutWin::registerMetaTypes() {
	registerInputMetaTypes();
}

QList< Shortcut > GlobalShortcutWin::migrateLegacyShortcuts(const QList< Shortcut > &shortcuts) {
	return migrateLegacyShortcutButtons(shortcuts);
}

// Releasing is left to the engine thread through m_releaseRequested, because releaseAll belongs to
// that thread. Enabling makes a reader only when readInput is set and none exists; it shares
// m_devices and m_pads with the engine.
void GlobalShortcutWin::setEnabled(bool enabled) {
	GlobalShortcutEngine::setEnabled(enabled);
	if (!enabled) {
		if (m_reader) {
			m_reader->stop(std::chrono::milliseconds(500));
			m_reader.reset();
		}
		// Whatever was held when reading stopped is released: its releases will never be read.
		m_releaseRequested = true;
		signalWakeUp();
	} else if (m_config.readInput && !m_reader) {
		InputReader::Options options = m_config.reader;
		options.devices = m_devices;
		options.pads = m_pads;
		m_reader = std::make_unique< InputReader >(*this, std::move(options));
	}
}

void GlobalShortcutWin::wake() {
	signalWakeUp();
}

void GlobalShortcutWin::requestStop(QDeadlineTimer deadline) {
	// The thread starts ending while the reader stops; both share the one deadline.
	requestInterruption();
	m_stop = true;
	signalWakeUp();
	if (m_reader) {
		// A forever deadline becomes int's maximum in milliseconds; an expired one becomes 0,
		// never negative.
		const qint64 left =
		    deadline.isForever() ? std::numeric_limits< int >::max() : std::max< qint64 >(deadline.remainingTime(), 0);
		m_reader->stop(std::chrono::milliseconds(left));
		m_reader.reset();
	}
}

void GlobalShortcutWin::signalWakeUp() {
	// Taking the waiter's mutex once orders this wake-up after its last look at the queue; the
	// signal itself is given with no mutex held.
	{ const std::lock_guard< std::mutex > lock(m_wakeMutex); }
	m_wakeUp.notify_all();
}

// A device never throttled reads as 0.
quint32 GlobalShortcutWin::throttleThreshold(InputDeviceHandle device) const {
	const std::lock_guard< std::mutex > lock(m_throttleLock);
	const auto found = m_throttleThreshold.find(device);
	return found == m_throttleThreshold.end() ? 0 : found->second;
}

void GlobalShortcutWin::handleKeyboard(const RawKeyboard &keyboard) {
	auto message = std::make_unique< MsgKeyboard >();
	message->flags = keyboard.flags;
	message->makeCode = keyboard.makeCode;
	// RI_KEY_BREAK marks a key going up, so that message counts as a release.
	enqueue(0, false, std::move(message), (keyboard.flags & RI_KEY_BREAK) != 0);
	signalWakeUp();
}

void GlobalShortcutWin::handleMouse(quint16 buttonFlags) {
	auto message = std::make_unique< MsgMouse >();
	message->buttonFlags = buttonFlags;
	enqueue(0, false, std::move(message), (buttonFlags & kMouseUpFlags) != 0);
	signalWakeUp();
}

void GlobalShortcutWin::handleHid(InputDeviceHandle device, const QByteArray &report) {
	// An empty report queues nothing and only wakes the thread.
	if (report.isEmpty()) {
		signalWakeUp();
		return;
	}
	// The caller's array stays the caller's: the queued message and the record of the last report
	// each get bytes of their own.
	ReportBytes bytes(report.cbegin(), report.cend());
	ReportBytes &last = m_lastReports[device];
	const bool carriesRelease = releasesButton(last, bytes);
	// A report that lets a button go is never held back: the device may send no other.
	if (!carriesRelease && shouldThrottle(device)) {
		signalWakeUp();
		return;
	}
	auto message = std::make_unique< MsgHid >();
	message->device = device;
	message->report = bytes;
	message->reportSize = static_cast< quint32 >(bytes.size());
	// The last report advances only when the message was accepted, so the next report is still
	// compared with what the engine thread will see.
	if (enqueue(device, true, std::move(message), carriesRelease)) {
		last = std::move(bytes);
	}
	signalWakeUp();
}

void GlobalShortcutWin::deviceRemoved(InputDeviceHandle device) {
	// Forgetting the last report makes a later device with the same handle start from an all-up
	// report. A removal counts as a release, so it may wait in the overflow list.
	auto message = std::make_unique< MsgRemoval >();
	message->device = device;
	m_lastReports.erase(device);
	enqueue(device, false, std::move(message), true);
	signalWakeUp();
}

bool GlobalShortcutWin::enqueue(InputDeviceHandle device, bool isHid, std::unique_ptr< MsgRaw > message,
                                bool carriesRelease) {
	// The flag is checked again under the lock, because run may clear it in between. While
	// overflowing, each new message goes behind the waiting ones to keep the order; a non-release
	// message is dropped and its HID device throttled more.
	if (m_overflowing.load()) {
		const std::lock_guard< std::mutex > lock(m_overflowLock);
		if (m_overflowing.load()) {
			if (carriesRelease && m_overflow.size() < kOverflowLimit) {
				m_overflow.push_back(std::move(message));
				return true;
			}
			qWarning("GlobalShortcutWin: Failed to enqueue input event - queue full?");
			if (isHid) {
				raiseThrottle(device);
			}
			return false;
		}
	}
	if (m_eventQueue.push(message)) {
		return true;
	}
	qWarning("GlobalShortcutWin: Failed to enqueue input event - queue full?");
	if (isHid) {
		raiseThrottle(device);
	}
	// A lost press is dropped, but a release starts the overflow list and raises the flag that
	// sends later messages there too.
	if (!carriesRelease) {
		return false;
	}
	const std::lock_guard< std::mutex > lock(m_overflowLock);
	m_overflow.push_back(std::move(message));
	m_overflowing = true;
	return true;
}

void GlobalShortcutWin::raiseThrottle(InputDeviceHandle device) {
	const std::lock_guard< std::mutex > lock(m_throttleLock);
	// Each lost HID message raises the device's threshold by one, up to kMaxThrottle; the first
	// raise switches throttling on.
	quint32 &threshold = m_throttleThreshold[device];
	if (threshold >= kMaxThrottle) {
		return;
	}
	++threshold;
	if (threshold == 1) {
		qInfo("GlobalShortcutWin: Throttle threshold enabled for device %llu",
		      static_cast< unsigned long long >(device));
	}
	qInfo("GlobalShortcutWin: New throttle threshold for device %llu is %u", static_cast< unsigned long long >(device),
	      threshold);
}

// With threshold 3, the first two reports are held back and the third passes and resets the count.
// If fewer than 32 messages are queued at that moment, the threshold drops by one, so throttling
// decays once the engine thread keeps up.
bool GlobalShortcutWin::shouldThrottle(InputDeviceHandle device) {
	const std::lock_guard< std::mutex > lock(m_throttleLock);
	const auto found = m_throttleThreshold.find(device);
	if (found == m_throttleThreshold.end() || found->second == 0) {
		return false;
	}
	quint32 &count = m_throttleCount[device];
	++count;
	if (count < found->second) {
		return true;
	}
	count = 0;
	if (m_eventQueue.size() < 32) {
		--found->second;
		if (found->second == 0) {
			qInfo("GlobalShortcutWin: Throttle threshold disabled for device %llu",
			      static_cast< unsigned long long >(device));
		}
	}
	return false;
}

void GlobalShortcutWin::run() {
	// The pad reader is made on the engine thread. If it fails, pad devices are handled as plain
	// HID buttons, because processHidReport checks m_xboxInput.
	if (m_config.enableXbox) {
		m_xboxInput = std::make_unique< XboxInput >(m_pads);
		if (!m_xboxInput->isValid()) {
			qWarning("GlobalShortcutWin: Failed to initialize XboxInput!");
			m_xboxInput.reset();
		}
	}
	for (;;) {
		{
			std::unique_lock< std::mutex > lock(m_wakeMutex);
			// The predicate covers every reason to run, and signalWakeUp takes this mutex, so a
			// wake-up between the check and the wait is not missed.
			m_wakeUp.wait(lock, [this] {
				return m_stop.load() || remapRequested.load() || m_releaseRequested.load() ||
				       m_eventQueue.hasMessages() || m_overflowing.load();
			});
		}
		// Releases and the remap come before queued input, so no message is matched against
		// bindings that should already be dropped.
		if (m_releaseRequested.exchange(false)) {
			releaseAll();
		}
		if (remapRequested.load()) {
			remap();
		}
		// The ring is drained first because its messages were queued before any overflow. Swapping
		// the list out and clearing the flag under the lock sends producers back to the ring, and
		// the loop repeats until a swap finds the list empty.
		for (;;) {
			while (std::unique_ptr< MsgRaw > message = m_eventQueue.pop()) {
				process(*message);
			}
			std::vector< std::unique_ptr< MsgRaw > > overflow;
			{
				const std::lock_guard< std::mutex > lock(m_overflowLock);
				overflow.swap(m_overflow);
				m_overflowing = false;
			}
			if (overflow.empty()) {
				break;
			}
			for (const std::unique_ptr< MsgRaw > &message : overflow) {
				process(*message);
			}
		}
		// Stop is checked only after draining, so input already queued is still handled.
		if (m_stop.load()) {
			break;
		}
	}
	m_xboxInput.reset();
}

void GlobalShortcutWin::process(const MsgRaw &message) {
	switch (message.type) {
	case MsgRaw::Keyboard:
		processKeyboard(static_cast< const MsgKeyboard & >(message));
		break;
	case MsgRaw::Mouse:
		processMouse(static_cast< const MsgMouse & >(message));
		break;
	case MsgRaw::Hid:
		// Every HID message also polls the pads, so pad states advance with any device traffic.
		pollPads();
		processHidReport(static_cast< const MsgHid & >(message));
		break;
	case MsgRaw::Removal:
		removeDevice(static_cast< const MsgRemoval & >(message).device);
		break;
	default:
		break;
	}
}

void GlobalShortcutWin::processKeyboard(const MsgKeyboard &message) {
	// RI_KEY_E0 selects the extended scan code; a key is down unless RI_KEY_BREAK is set.
	const InputKeyboard key((message.flags & RI_KEY_E0) != 0, message.makeCode);
	handleButton(QVariant::fromValue(key), (message.flags & RI_KEY_BREAK) == 0);
}

void GlobalShortcutWin::processMouse(const MsgMouse &message) {
	static constexpr struct {
		quint16 flag;
		InputMouse button;
		bool down;
	} kFlags[] = {
	    {RI_MOUSE_BUTTON_1_DOWN, InputMouse::Left, true},   {RI_MOUSE_BUTTON_1_UP, InputMouse::Left, false},
	    {RI_MOUSE_BUTTON_2_DOWN, InputMouse::Right, true},  {RI_MOUSE_BUTTON_2_UP, InputMouse::Right, false},
	    {RI_MOUSE_BUTTON_3_DOWN, InputMouse::Middle, true}, {RI_MOUSE_BUTTON_3_UP, InputMouse::Middle, false},
	    {RI_MOUSE_BUTTON_4_DOWN, InputMouse::Side1, true},  {RI_MOUSE_BUTTON_4_UP, InputMouse::Side1, false},
	    {RI_MOUSE_BUTTON_5_DOWN, InputMouse::Side2, true},  {RI_MOUSE_BUTTON_5_UP, InputMouse::Side2, false},
	};
	// One message may carry several flags; they are handled in table order, so a button's down
	// comes before its up.
	for (const auto &entry : kFlags) {
		if (message.buttonFlags & entry.flag) {
			handleButton(QVariant::fromValue(entry.button), entry.down);
		}
	}
}

void GlobalShortcutWin::pollPads() {
	// Polling waits until a game-pad device has been added.
	if (!m_xboxInput || m_xinputDeviceCount == 0) {
		return;
	}
	for (quint32 pad = 0; pad < XUSER_MAX_COUNT; ++pad) {
		XINPUT_STATE state;
		if (m_xboxInput->getState(pad, &state) != ERROR_SUCCESS) {
			continue;
		}
		// An unchanged packet number means no change; 0 counts as never seen, so a pad is read
		// again after its removal.
		if (m_lastPacket[pad] != 0 && m_lastPacket[pad] == state.dwPacketNumber) {
			continue;
		}
		// Buttons 0 to 15 are the bits of wButtons, 16 and 17 the left and right triggers; every
		// state is passed on, unchanged ones too.
		for (quint8 button = 0; button < 18; ++button) {
			bool down = false;
			if (button < 16) {
				down = (state.Gamepad.wButtons & (1u << button)) != 0;
			} else if (button == 16) {
				down = state.Gamepad.bLeftTrigger > kTriggerThreshold;
			} else {
				down = state.Gamepad.bRightTrigger > kTriggerThreshold;
			}
			handleButton(QVariant::fromValue(InputXinput(static_cast< quint8 >(pad), button)), down);
		}
		m_lastPacket[pad] = state.dwPacketNumber;
	}
}

void GlobalShortcutWin::processHidReport(const MsgHid &message) {
	auto found = m_hidDevices.find(message.device);
	const bool known = found != m_hidDevices.end();
	// An unknown device is added on its first report; one without buttons yields null, its report
	// is dropped and it is looked up again on the next.
	HidDeviceEntry *entry = known ? &found->second : addDevice(message.device);
	if (!entry) {
		return;
	}
	if (entry->isXinput && m_xboxInput) {
		// The pad is served by the poll, which its first report has just turned on; the reports
		// of a pad come only with changes, so this one is not left for the next.
		if (!known) {
			pollPads();
		}
		return;
	}
	// The stored states are kept for removeDevice, which releases the buttons still down.
	for (std::size_t i = 0; i < entry->buttonStates.size(); ++i) {
		entry->buttonStates[i] = reportBit(message.report, i);
	}
	for (std::size_t i = 0; i < entry->buttonStates.size(); ++i) {
		handleButton(QVariant::fromValue(InputHid(static_cast< qint32 >(i), entry->name, entry->prefix)),
		             entry->buttonStates[i]);
	}
}

GlobalShortcutWin::HidDeviceEntry *GlobalShortcutWin::addDevice(InputDeviceHandle device) {
	const std::optional< InputDeviceInfo > info = m_devices->find(device);
	if (!info || info->buttonCount == 0) {
		return nullptr;
	}
	HidDeviceEntry entry;
	// The vendor and product as hex give, for example, "[0001:0002]" as the name, with the product
	// name after a space, and "[0001:0002]:" as the prefix.
	const QString ids = QStringLiteral("[%1:%2]").arg(hexId(info->vendor), hexId(info->product));
	entry.prefix = (ids + QLatin1Char(':')).toUtf8();
	entry.name = ids.toUtf8();
	if (!info->productName.isEmpty()) {
		entry.name += ' ' + info->productName;
	}
	entry.buttonStates.assign(info->buttonCount, false);
	entry.isXinput = info->isGamePad;
	entry.pad = info->pad;
	if (entry.isXinput) {
		// This count gates pollPads.
		++m_xinputDeviceCount;
	}
	qInfo("GlobalShortcutWin: \"%s\" added", entry.name.constData());
	return &m_hidDevices.emplace(device, std::move(entry)).first->second;
}

void GlobalShortcutWin::removeDevice(InputDeviceHandle device) {
	const auto found = m_hidDevices.find(device);
	if (found == m_hidDevices.end()) {
		return;
	}
	HidDeviceEntry &entry = found->second;
	// Buttons held when the device went away are released: no report will do it.
	if (entry.isXinput && entry.pad >= 0) {
		for (quint8 button = 0; button < 18; ++button) {
			handleButton(QVariant::fromValue(InputXinput(static_cast< quint8 >(entry.pad), button)), false);
		}
		m_lastPacket[static_cast< std::size_t >(entry.pad)] = 0;
	}
	for (std::size_t i = 0; i < entry.buttonStates.size(); ++i) {
		if (entry.buttonStates[i]) {
			handleButton(QVariant::fromValue(InputHid(static_cast< qint32 >(i), entry.name, entry.prefix)), false);
		}
	}
	if (entry.isXinput) {
		--m_xinputDeviceCount;
	}
	qInfo("GlobalShortcutWin: \"%s\" removed", entry.name.constData());
	m_hidDevices.erase(found);
}

ButtonInfo GlobalShortcutWin::buttonInfo(const QVariant &button) {
	ButtonInfo info;
	// Both texts stay "Unknown" for a value of another type, and the name also stays "Unknown" for
	// a pad button of 18 or more.
	info.device = QCoreApplication::translate("GlobalShortcutEngine", "Unknown");
	info.name = QCoreApplication::translate("GlobalShortcutEngine", "Unknown");
	const int type = button.userType();
	if (type == qMetaTypeId< InputHid >()) {
		const InputHid hid = button.value< InputHid >();
		info.device = QString::fromUtf8(hid.deviceName);
		info.devicePrefix = QString::fromUtf8(hid.devicePrefix);
		info.name = QString::number(hid.button);
	} else if (type == qMetaTypeId< InputKeyboard >()) {
		const InputKeyboard key = button.value< InputKeyboard >();
		info.device = QCoreApplication::translate("GlobalShortcutWin", "Keyboard");
		// A key without a known name is shown as "K" followed by its scan code.
		const quint16 inputCode = inputKeyForScanCode({key.extended, key.scanCode});
		const QString name = inputCode ? keyNameForInputKey(inputCode) : QString();
		if (!name.isEmpty()) {
			info.name = name;
		} else {
			info.devicePrefix = QStringLiteral("K");
			info.name = QString::number(key.scanCode);
		}
	} else if (type == qMetaTypeId< InputMouse >()) {
		info.device = QCoreApplication::translate("GlobalShortcutWin", "Mouse");
		info.devicePrefix = QStringLiteral("M");
		info.name = QString::number(static_cast< qint32 >(button.value< InputMouse >()));
	} else if (type == qMetaTypeId< InputXinput >()) {
		static const char *const kPadButtons[] = {
		    "Up",           "Down",          "Left",  "Right", "Start", "Back", "LeftThumb", "RightThumb",
		    "LeftShoulder", "RightShoulder", "Guide", "11",    "A",     "B",    "X",         "Y",
		    "LeftTrigger",  "RightTrigger",
		};
		const InputXinput pad = button.value< InputXinput >();
		// Pads are counted from 0 and shown from 1.
		info.device = QStringLiteral("Xbox controller #%1").arg(pad.pad + 1);
		info.devicePrefix = QStringLiteral("Xbox%1:").arg(pad.pad + 1);
		if (pad.button < 18) {
			info.name = QString::fromLatin1(kPadButtons[pad.button]);
		}
	}
	return info;
}

#include "moc_GlobalShortcutWin.cpp"
