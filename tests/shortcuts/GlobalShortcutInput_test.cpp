// Input devices through the same reader path that real device nodes take: fakes that deliver
// recorded events through a pipe, and (where /dev/uinput can be opened) virtual devices.

#include "ShortcutTestSupport.h"

#include "platform/InputReader.h"

#include <gtest/gtest.h>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

/// A device whose events are written into a pipe; closing the writing end unplugs it.
class FakeEvdevDevice final : public EvdevDevice {
public:
	// Takes ownership of readFd, the reading end of the pipe that FakePlug creates, and closes it
	// when the device is destroyed.
	FakeEvdevDevice(EvdevDescription description, int readFd) : m_description(std::move(description)), m_fd(readFd) {}
	~FakeEvdevDevice() override { ::close(m_fd); }

	int fd() const override { return m_fd; }
	const EvdevDescription &description() const override { return m_description; }
	// Reads one whole input_event per call. A full record is an event. EAGAIN on the empty
	// non-blocking pipe means more may come later. Anything else reports the device as gone: zero
	// bytes once the writing end is closed, a short read, or another error.
	Read next(input_event &event) override {
		const ssize_t got = ::read(m_fd, &event, sizeof(event));
		if (got == sizeof(event)) {
			return Read::Event;
		}
		if (got < 0 && errno == EAGAIN) {
			return Read::Again;
		}
		return Read::Gone;
	}

private:
	const EvdevDescription m_description;
	const int m_fd;
};

/// The writing end of a fake device.
class FakePlug {
public:
	// Keeps the pipe's writing end and hands the reading end to the reader inside a
	// FakeEvdevDevice, so the events written here travel the reader's own device path. The pipe is
	// non-blocking, which is what lets next() return Read::Again.
	explicit FakePlug(InputReader &reader, EvdevDescription description) {
		int fds[2];
		EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
		m_writeFd = fds[1];
		// Sorting puts the keys in code order; the pad-as-buttons test counts a button's position
		// in that order.
		std::sort(description.keys.begin(), description.keys.end());
		reader.addDevice(std::make_unique< FakeEvdevDevice >(std::move(description), fds[0]));
	}
	~FakePlug() { unplug(); }

	// After unplug() this does nothing, so calls made once the device is gone are dropped instead
	// of writing to a closed descriptor.
	void send(quint16 type, quint16 code, qint32 value) {
		if (m_writeFd < 0) {
			return;
		}
		input_event event = {};
		event.type = type;
		event.code = code;
		event.value = value;
		ASSERT_EQ(::write(m_writeFd, &event, sizeof(event)), static_cast< ssize_t >(sizeof(event)));
	}
	// Each key change is followed by SYN_REPORT, so every press or release reaches the reader as a
	// complete report.
	void press(quint16 code, bool down) {
		send(EV_KEY, code, down ? 1 : 0);
		send(EV_SYN, SYN_REPORT, 0);
	}
	// Closing the only writing end makes the reader's next read return zero bytes, which
	// FakeEvdevDevice::next turns into Read::Gone. A second call does nothing, so the destructor
	// may follow an explicit unplug.
	void unplug() {
		if (m_writeFd >= 0) {
			::close(m_writeFd);
			m_writeFd = -1;
		}
	}

private:
	int m_writeFd = -1;
};

/// A gate the test opens and closes.
class SwitchedGate final : public InputAccessGate {
public:
	// The eventfd turns readable after each set() and stays so until refresh() drains it;
	// allowed() gives the state itself.
	SwitchedGate() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
	~SwitchedGate() override { ::close(m_fd); }
	bool allowed() override { return m_open.load(); }
	int fd() const override { return m_fd; }
	// Reads the counter back to zero so the descriptor stops being readable. On an already drained
	// non-blocking eventfd the read fails with EAGAIN, and that result is ignored.
	void refresh() override {
		quint64 count = 0;
		[[maybe_unused]] const ssize_t got = ::read(m_fd, &count, sizeof(count));
	}
	// The state is stored before the eventfd is signalled, so anything woken by the signal that
	// then calls allowed() sees the new value.
	void set(bool open) {
		m_open = open;
		const quint64 one = 1;
		[[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof(one));
	}

private:
	// Starts open, so devices are read from the beginning of each test. It is atomic because set()
	// and allowed() may run on different threads.
	std::atomic_bool m_open{true};
	const int m_fd;
};

// Eleven buttons and four axes: two triggers ranging 0 to 1023, and a hat ranging -1 to 1 on each
// of its two axes.
EvdevDescription gamePad() {
	EvdevDescription pad;
	pad.name = "Fake Pad";
	pad.vendor = 0x045E;
	pad.product = 0x028E;
	pad.keys = {BTN_SOUTH,  BTN_EAST,  BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
	            BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
	pad.axes = {{ABS_Z, 0, 1023}, {ABS_RZ, 0, 1023}, {ABS_HAT0X, -1, 1}, {ABS_HAT0Y, -1, 1}};
	return pad;
}

// Three buttons and no axes; the classification test expects this to be a button device with three
// buttons.
EvdevDescription stick() {
	EvdevDescription device;
	device.name = "Fake Stick";
	device.vendor = 0x1234;
	device.product = 0xABCD;
	device.keys = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2};
	return device;
}

EvdevDescription keyboard() {
	EvdevDescription device;
	device.name = "Fake Keys";
	device.keys = {KEY_ESC, KEY_A, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_SPACE};
	return device;
}

// Enables input reading but turns off the display and clears the device directory, so the reader's
// only devices are the ones a test adds.
class InputDeviceTest : public ::testing::Test {
protected:
	static GlobalShortcutWin::Config readerConfig(std::shared_ptr< InputAccessGate > gate) {
		GlobalShortcutWin::Config config;
		config.readInput = true;
		config.reader.readDisplay = false;
		config.reader.deviceDirectory.clear();
		config.reader.gate = std::move(gate);
		return config;
	}

	// Declared before fixture, because members are initialised in declaration order and fixture's
	// initialiser passes gate to readerConfig.
	std::shared_ptr< SwitchedGate > gate = std::make_shared< SwitchedGate >();
	EngineFixture fixture{true, readerConfig(gate)};

	// Enables the engine on first use so that it creates its reader; later calls return the reader
	// that already exists.
	InputReader &reader() {
		GlobalShortcutWin &engine = fixture.engine();
		if (!engine.reader()) {
			engine.setEnabled(true);
		}
		return *engine.reader();
	}
};

TEST_F(InputDeviceTest, GamePadButtonsAndTriggersDriveBindingsAsPadButtons) {
	fixture.addAction(1);
	fixture.addAction(2);
	fixture.bind({binding(1, {QVariant::fromValue(InputXinput(0, 12))}),
	              binding(2, {QVariant::fromValue(InputXinput(0, 16)), QVariant::fromValue(InputXinput(0, 0))})});
	FakePlug pad(reader(), gamePad());
	pad.press(BTN_SOUTH, true);
	ASSERT_TRUE(fixture.waitForEvents(2));
	pad.press(BTN_SOUTH, false);
	// 30 * 1023 / 255 is 120 in integer arithmetic: on the 0 to 1023 axis it is the same share as
	// 30 out of 255.
	pad.send(EV_ABS, ABS_Z, 30 * 1023 / 255); // 30 of 255 is not pressed
	pad.send(EV_ABS, ABS_HAT0Y, -1);
	pad.send(EV_SYN, SYN_REPORT, 0);
	// Binding 2 fires only with the full trigger, with the hat from the previous report still
	// held, giving "2+" and "2v".
	pad.send(EV_ABS, ABS_Z, 1023);
	pad.send(EV_SYN, SYN_REPORT, 0);
	ASSERT_TRUE(fixture.waitForEvents(5));
	EXPECT_EQ(fixture.takeEvents(5), (QStringList{"1+", "1v", "1-", "2+", "2v"}));
}

TEST_F(InputDeviceTest, UnpluggingAPadWhileItsButtonIsHeldReleasesItWithoutABusyLoop) {
	fixture.addAction(1);
	fixture.bind({binding(1, {QVariant::fromValue(InputXinput(0, 13))})});
	InputReader &input = reader();
	auto pad = std::make_unique< FakePlug >(input, gamePad());
	pad->press(BTN_EAST, true);
	ASSERT_TRUE(fixture.waitForEvents(2));

	// CPU time and the wake-up count are sampled just before the unplug, so only the work done
	// after it is measured.
	rusage before = {};
	getrusage(RUSAGE_SELF, &before);
	const quint64 wakeUpsBefore = input.wakeUps();
	// Destroying the FakePlug closes the writing end; the reader must see the device gone and
	// release the held button, the third event "1-".
	pad.reset();
	ASSERT_TRUE(fixture.waitForEvents(3));
	fixture.settle(400);
	rusage after = {};
	getrusage(RUSAGE_SELF, &after);
	// Adds user and system time, converted to microseconds.
	const auto cpuMicroseconds = [](const rusage &usage) {
		return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
		       usage.ru_stime.tv_usec;
	};
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));
	// A closed pipe stays readable at end of file, so a reader that kept polling it would wake
	// without end; at most three wake-ups are allowed.
	EXPECT_LE(input.wakeUps() - wakeUpsBefore, 3u) << "the reader keeps polling a device that is gone";
	// 200000 microseconds is half of the 400 ms window.
	EXPECT_LT(cpuMicroseconds(after) - cpuMicroseconds(before), 200000) << "CPU time in 400 ms after the unplug";
}

TEST_F(InputDeviceTest, ButtonDevicesReportTheirButtonsByPositionAndDeviceName) {
	fixture.addAction(1);
	// The device is named by the bracketed vendor and product that stick() sets, followed by its
	// name. Position 1 is BTN_THUMB, the second key in code order, so the unbound BTN_TRIGGER adds
	// no events.
	const InputHid thumb(1, QByteArrayLiteral("[1234:ABCD] Fake Stick"), QByteArrayLiteral("[1234:ABCD]:"));
	fixture.bind({binding(1, {QVariant::fromValue(thumb)})});
	FakePlug device(reader(), stick());
	device.press(BTN_TRIGGER, true);
	device.press(BTN_THUMB, true);
	device.press(BTN_THUMB, false);
	ASSERT_TRUE(fixture.waitForEvents(3));
	device.press(BTN_THUMB, true);
	ASSERT_TRUE(fixture.waitForEvents(5));
	// BTN_THUMB is still held, so the unplug must produce the final "1-".
	device.unplug();
	EXPECT_EQ(fixture.takeEvents(6), (QStringList{"1+", "1v", "1-", "1+", "1v", "1-"}))
	    << "unplugging releases the held button";
}

TEST_F(InputDeviceTest, ABurstOfButtonReportsArrivesWholeAndInOrder) {
	// The reader changes its report for the next event while the engine thread still handles (and
	// then frees) the ones it sent before; each report that reaches the engine is its own.
	fixture.addAction(1);
	const InputHid thumb(1, QByteArrayLiteral("[1234:ABCD] Fake Stick"), QByteArrayLiteral("[1234:ABCD]:"));
	fixture.bind({binding(1, {QVariant::fromValue(thumb)})});
	FakePlug device(reader(), stick());
	constexpr int kPresses = 25; // 50 reports: the queue never fills, so none may be lost
	QStringList expected;
	for (int i = 0; i < kPresses; ++i) {
		device.send(EV_KEY, BTN_THUMB, 1);
		device.send(EV_SYN, SYN_REPORT, 0);
		device.send(EV_KEY, BTN_THUMB, 0);
		device.send(EV_SYN, SYN_REPORT, 0);
		expected += QStringList{"1+", "1v", "1-"};
	}
	// Twenty-five presses give 75 expected events; takeEvents waits for all of them and then for a
	// quiet spell, so a lost, repeated or reordered report shows up as a mismatch.
	EXPECT_EQ(fixture.takeEvents(expected.size()), expected);
}

TEST_F(InputDeviceTest, KeyboardDevicesGiveTheStoredScanCodes) {
	fixture.addAction(1);
	fixture.addAction(2);
	// The expected events show that KEY_LEFTCTRL must arrive as scan code 0x1D and KEY_RIGHTCTRL
	// as the extended 0x1D; together with KEY_SPACE, the latter fires binding 2.
	fixture.bind({binding(1, {keyButton(0x1D)}), binding(2, {keyButton(0x1D, true), keyButton(0x39)})});
	FakePlug keys(reader(), keyboard());
	keys.press(KEY_LEFTCTRL, true);
	keys.press(KEY_LEFTCTRL, false);
	keys.press(KEY_RIGHTCTRL, true);
	keys.press(KEY_SPACE, true);
	ASSERT_TRUE(fixture.waitForEvents(5));
	// Both KEY_RIGHTCTRL and KEY_SPACE are held here; releasing them gives binding 2 its single
	// "2-".
	keys.unplug();
	EXPECT_EQ(fixture.takeEvents(6), (QStringList{"1+", "1v", "1-", "2+", "2v", "2-"}))
	    << "keys held when the keyboard goes are released";
}

/// Every message the program logs while it is installed.
class LogCollector {
public:
	// Clears lines left by earlier tests and routes every Qt message into collected(). The handler
	// is a plain function pointer that captures nothing, which is why the list lives in a
	// function-local static.
	LogCollector() {
		collected().clear();
		m_previous = qInstallMessageHandler(
		    [](QtMsgType, const QMessageLogContext &, const QString &text) { collected() << text; });
	}
	// Puts back whichever handler was installed before.
	~LogCollector() { qInstallMessageHandler(m_previous); }
	LogCollector(const LogCollector &) = delete;
	LogCollector &operator=(const LogCollector &) = delete;
	static QStringList &collected() {
		static QStringList lines;
		return lines;
	}

private:
	QtMessageHandler m_previous = nullptr;
};

TEST_F(InputDeviceTest, TypedKeysNeverReachTheLog) {
	// A password typed into another program passes through the reader and the engine, bound keys
	// and unbound ones alike, from a device and from the display.
	fixture.addAction(1);
	fixture.bind({binding(1, {keyButton(0x1E)})});
	FakePlug keys(reader(), keyboard());
	// Lets the keyboard attach before the collector is installed, so only what is logged during
	// typing is checked.
	fixture.settle(100);
	LogCollector log;
	// Eight reports are sent. Each KEY_A press and release is expected to give "1+", "1v" and
	// "1-", which is the six events waited for below; the other keys are unbound.
	for (quint16 code : {KEY_A, KEY_SPACE, KEY_ESC, KEY_A}) {
		keys.press(code, true);
		keys.press(code, false);
	}
	// The device's keys arrive on the reader thread; the display's come after them, so that the
	// two never hold the same key at once.
	ASSERT_TRUE(fixture.waitForEvents(6));
	// These go straight into handleKeyboard, as the display's keys would. Only 0x1E is bound, so
	// three more events arrive, nine in all, and three "1+" overall.
	for (quint16 scanCode : {0x1E, 0x10, 0x11, 0x12}) {
		fixture.key(scanCode, true);
		fixture.key(scanCode, false);
	}
	ASSERT_TRUE(fixture.waitForEvents(9));
	EXPECT_EQ(fixture.takeEvents().count(QStringLiteral("1+")), 3);
	// Nothing may have been logged between the collector's install and this point.
	EXPECT_EQ(LogCollector::collected(), QStringList());
}

TEST_F(InputDeviceTest, DevicesAreReadOnlyWhileTheGateAllowsAndShortcutsAreEnabled) {
	fixture.addAction(1);
	fixture.bind({binding(1, {QVariant::fromValue(InputXinput(0, 12))})});
	FakePlug pad(reader(), gamePad());
	pad.press(BTN_SOUTH, true);
	ASSERT_TRUE(fixture.waitForEvents(2));
	// Closing the gate signals the eventfd, and the still-held BTN_SOUTH must be released as "1-".
	gate->set(false);
	ASSERT_TRUE(fixture.waitForEvents(3)) << "the session left the front: held buttons are released";
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));

	gate->set(true);
	// A new pad is added after the gate reopens, and its press must come through.
	FakePlug again(reader(), gamePad());
	again.press(BTN_SOUTH, true);
	ASSERT_TRUE(fixture.waitForEvents(2));
	// Disabling shortcuts drops the reader, and the button held on the new pad must still be
	// released.
	fixture.engine().setEnabled(false);
	EXPECT_EQ(fixture.engine().reader(), nullptr);
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"}));
}

TEST(InputDevices, PadButtonsComeAsDeviceButtonsWithXInputOff) {
	auto gate = std::make_shared< SwitchedGate >();
	GlobalShortcutWin::Config config;
	config.readInput = true;
	config.reader.readDisplay = false;
	config.reader.deviceDirectory.clear();
	config.reader.gate = gate;
	// The first argument is false, so the engine runs with Xbox input off; the engine is enabled
	// directly, and the pad is added to its reader.
	EngineFixture fixture(false, config);
	fixture.addAction(1);
	fixture.addAction(2);
	// B is the pad's second button in code order (after A).
	const InputHid b(1, QByteArrayLiteral("[045E:028E] Fake Pad"), QByteArrayLiteral("[045E:028E]:"));
	// BTN_EAST must reach binding 1 as a device button by position, never binding 2's pad button.
	fixture.bind({binding(1, {QVariant::fromValue(b)}), binding(2, {QVariant::fromValue(InputXinput(0, 13))})});
	fixture.engine().setEnabled(true);
	FakePlug pad(*fixture.engine().reader(), gamePad());
	pad.press(BTN_EAST, true);
	ASSERT_TRUE(fixture.waitForEvents(2));
	pad.press(BTN_EAST, false);
	EXPECT_EQ(fixture.takeEvents(3), (QStringList{"1+", "1v", "1-"})) << "no pad button reaches action 2";
}

/// A device whose reading does not return until the test lets it: the reader's thread hangs in it
/// and does not stop when asked.
class HangingEvdevDevice final : public EvdevDevice {
public:
	// The eventfd is created with a count of 1, so it is readable at once and the reader calls
	// next() without any event being written.
	HangingEvdevDevice(std::shared_ptr< std::promise< void > > reached, std::shared_future< void > release)
	    : m_description(stick()), m_fd(::eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC)), m_reached(std::move(reached)),
	      m_release(std::move(release)) {}
	~HangingEvdevDevice() override { ::close(m_fd); }

	int fd() const override { return m_fd; }
	const EvdevDescription &description() const override { return m_description; }
	// On the first call this signals reached exactly once; the pointer is then reset because a
	// promise cannot be set twice. It then blocks until release is set, holding the reader's
	// thread.
	Read next(input_event &) override {
		if (m_reached) {
			m_reached->set_value();
			m_reached.reset();
		}
		m_release.wait();
		return Read::Gone;
	}

private:
	const EvdevDescription m_description;
	const int m_fd;
	std::shared_ptr< std::promise< void > > m_reached;
	const std::shared_future< void > m_release;
};

TEST_F(InputDeviceTest, DestroyingTheEngineTakesAtMostOneSecondWhenNeitherThreadEnds) {
	// The stall blocks the engine thread inside the first press of action 1, which fixture.key
	// then delivers.
	EngineStall stall(fixture.addAction(1));
	fixture.bind({binding(1, {keyButton(0x1E)})});
	InputReader &input = reader();
	fixture.key(0x1E, true);
	ASSERT_TRUE(stall.waitUntilStalled());
	auto reached = std::make_shared< std::promise< void > >();
	std::future< void > hanging = reached->get_future();
	std::promise< void > release;
	input.addDevice(std::make_unique< HangingEvdevDevice >(reached, release.get_future().share()));
	// Both threads now hang: the engine thread in the receiver and the reader's thread in next().
	ASSERT_EQ(hanging.wait_for(std::chrono::seconds(5)), std::future_status::ready);

	// What the last action's destructor does.
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	GlobalShortcutEngine::engine = nullptr;
	QElapsedTimer timer;
	timer.start();
	// Must take close to its full second, between 950 and 1150 ms, rather than a second per stuck
	// thread.
	engine->destroy(1000);
	const qint64 took = timer.elapsed();
	EXPECT_LT(took, 1150) << "the reader's stop and the thread's end share the one second";
	EXPECT_GE(took, 950) << "destroy gave up before its time";

	// The engine was left running; once both threads are free it ends and can go.
	stall.release();
	release.set_value();
	// Once both hangs are released the engine thread can end; it is given up to five seconds, then
	// deleted here, since the global pointer was cleared.
	EXPECT_TRUE(engine->wait(5000));
	delete engine;
}

TEST(EvdevClassification, KindsByTheCodesADeviceOffers) {
	EXPECT_EQ(classifyEvdevDevice(gamePad(), true, true).kind, EvdevKind::GamePad);
	// The second argument, when false, turns the pad into a plain button device.
	EXPECT_EQ(classifyEvdevDevice(gamePad(), true, false).kind, EvdevKind::Buttons) << "a fifth pad";
	EXPECT_EQ(classifyEvdevDevice(stick(), true, true).kind, EvdevKind::Buttons);
	EXPECT_EQ(classifyEvdevDevice(stick(), true, true).buttons.size(), 3u);
	EXPECT_EQ(classifyEvdevDevice(keyboard(), true, true).kind, EvdevKind::Keyboard);
	// The first argument, when false, makes a keyboard ignored.
	EXPECT_EQ(classifyEvdevDevice(keyboard(), false, true).kind, EvdevKind::Ignored)
	    << "a keyboard the X server reads comes through it";
}

// Virtual devices made through uinput, found under /dev/input like plugged-in ones.

struct UinputDevice {
	// If /dev/uinput cannot be opened or creation fails, device stays null, and the test asserts
	// on that.
	explicit UinputDevice(libevdev *description) {
		const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
		if (fd >= 0 && libevdev_uinput_create_from_device(description, fd, &device) != 0) {
			::close(fd);
			device = nullptr;
		}
	}
	// The descriptor is fetched before the device is destroyed, because libevdev does not close a
	// descriptor the caller supplied.
	~UinputDevice() {
		if (device) {
			const int fd = libevdev_uinput_get_fd(device);
			libevdev_uinput_destroy(device);
			::close(fd);
		}
	}
	void press(unsigned int code, bool down) {
		libevdev_uinput_write_event(device, EV_KEY, code, down ? 1 : 0);
		libevdev_uinput_write_event(device, EV_SYN, SYN_REPORT, 0);
	}
	libevdev_uinput *device = nullptr;
};

class UinputTest : public ::testing::Test {
protected:
	// Skips the whole test when /dev/uinput cannot be opened here; the probe descriptor is closed
	// right away.
	void SetUp() override {
		const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
		if (fd < 0) {
			GTEST_SKIP() << "/dev/uinput cannot be opened here (" << std::strerror(errno)
			             << "): no virtual input devices";
		}
		::close(fd);
	}
};

TEST_F(UinputTest, VirtualPadAndKeyboardDriveBindingsAndThePadsUnplugReleases) {
	// The device directory keeps its default, so the reader finds the virtual nodes the way it
	// finds plugged-in devices.
	GlobalShortcutWin::Config config;
	config.readInput = true;
	config.reader.readDisplay = false;
	config.reader.gate = std::make_shared< SwitchedGate >();
	EngineFixture fixture(true, config);
	fixture.addAction(1);
	fixture.addAction(2);
	fixture.bind({binding(1, {QVariant::fromValue(InputXinput(0, 12))}), binding(2, {keyButton(0x1E)})});
	fixture.engine().setEnabled(true);

	libevdev *padDescription = libevdev_new();
	libevdev_set_name(padDescription, "Drenot test pad");
	for (unsigned int code : {BTN_SOUTH, BTN_EAST, BTN_X, BTN_Y, BTN_START}) {
		libevdev_enable_event_code(padDescription, EV_KEY, code, nullptr);
	}
	auto pad = std::make_unique< UinputDevice >(padDescription);
	libevdev *keysDescription = libevdev_new();
	libevdev_set_name(keysDescription, "Drenot test keyboard");
	for (unsigned int code : {KEY_A, KEY_B, KEY_LEFTCTRL}) {
		libevdev_enable_event_code(keysDescription, EV_KEY, code, nullptr);
	}
	UinputDevice keys(keysDescription);
	ASSERT_TRUE(pad->device && keys.device);
	fixture.settle(500); // the nodes appear and get their permissions

	keys.press(KEY_A, true);
	keys.press(KEY_A, false);
	pad->press(BTN_SOUTH, true);
	ASSERT_TRUE(fixture.waitForEvents(5));
	// Destroying the pad removes its node while BTN_SOUTH is held, and that must produce "1-".
	pad.reset();
	ASSERT_TRUE(fixture.waitForEvents(6));
	// The keyboard's events come first because its keys were pressed before the pad's button.
	EXPECT_EQ(fixture.takeEvents(6), (QStringList{"2+", "2v", "2-", "1+", "1v", "1-"}));
	libevdev_free(padDescription);
	libevdev_free(keysDescription);
}

} // namespace
