#ifndef DRENOT_SHORTCUTS_GLOBALSHORTCUTWIN_H_
#define DRENOT_SHORTCUTS_GLOBALSHORTCUTWIN_H_

#include "platform/InputReader.h"
#include "platform/RawInput.h"
#include "platform/XboxInput.h"
#include "settings/Shortcut.h"
#include "shortcuts/GlobalShortcut.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <array>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

/// The platform engine of the global shortcuts: raw keyboard, mouse and button-device input,
/// whichever program has the focus, goes through a lock-free queue of at most 64 messages to the
/// engine thread, which turns it into button values and calls handleButton. The producer is the
/// input reader's thread (or a test that injects input through the RawInputSink calls, while no
/// reader runs); devices that flood the queue are throttled, and a full queue may lose presses,
/// never releases.
class GlobalShortcutWin : public GlobalShortcutEngine, public RawInputSink {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcutWin)

public:
	struct Config {
		Services services;
		/// Read input devices while enabled; off, input comes only through the RawInputSink calls.
		bool readInput = false;
		InputReader::Options reader;
		/// The setting enable_xbox_win: game pads as pad buttons (InputXinput), else as InputHid.
		bool enableXbox = true;
	};

	/// Starts the thread with the priority of the creating thread. Reading starts with
	/// setEnabled(true).
	explicit GlobalShortcutWin(Config config);
	~GlobalShortcutWin() override;

	/// Registers InputHid, InputKeyboard, InputMouse and InputXinput by name with their stream
	/// operators and equality. Only the first call of the process does anything.
	static void registerMetaTypes();
	/// Converts the buttons of bindings read from older settings to the current button values;
	/// bindings with a button that cannot be converted are left out. The input is not changed.
	static QList< Shortcut > migrateLegacyShortcuts(const QList< Shortcut > &shortcuts);

	void setEnabled(bool enabled) override;
	ButtonInfo buttonInfo(const QVariant &button) override;

	// The producer side (RawInputSink): the reader's thread, or one test thread.
	void handleKeyboard(const RawKeyboard &keyboard) override;
	void handleMouse(quint16 buttonFlags) override;
	void handleHid(InputDeviceHandle device, const QByteArray &report) override;
	void deviceRemoved(InputDeviceHandle device) override;

	/// The reader while shortcuts are enabled and devices are read (GUI thread).
	InputReader *reader() const { return m_reader.get(); }
	/// The game pads' states and the button devices that the reader describes.
	const std::shared_ptr< GamePadStates > &padStates() const { return m_pads; }
	const std::shared_ptr< InputDevices > &inputDevices() const { return m_devices; }
	/// Per device: every how many reports one is let through; 0 = not throttled. Producer side.
	quint32 throttleThreshold(InputDeviceHandle device) const;

	struct MsgRaw {
		enum Type : quint8 { Hid = 0, Keyboard = 1, Mouse = 2, Removal = 3 };
		explicit MsgRaw(quint8 kind) : type(kind) {}
		virtual ~MsgRaw() = default;
		const quint8 type;
	};
	/// Report bytes owned by one side alone. The reader's QByteArray is never shared into a message
	/// or kept: its reference count and detaching would tie the engine thread's free of a message to
	/// the reader thread's next change of its report.
	using ReportBytes = std::vector< quint8 >;
	struct MsgHid : MsgRaw {
		MsgHid() : MsgRaw(Hid) {}
		InputDeviceHandle device = 0;
		ReportBytes report;
		quint32 reportSize = 0;
	};
	struct MsgKeyboard : MsgRaw {
		MsgKeyboard() : MsgRaw(Keyboard) {}
		quint16 flags = 0;
		quint16 makeCode = 0;
	};
	struct MsgMouse : MsgRaw {
		MsgMouse() : MsgRaw(Mouse) {}
		quint16 buttonFlags = 0;
	};
	struct MsgRemoval : MsgRaw {
		MsgRemoval() : MsgRaw(Removal) {}
		InputDeviceHandle device = 0;
	};

protected:
	void run() override;
	void wake() override;
	void requestStop(QDeadlineTimer deadline) override;

private:
	struct HidDeviceEntry {
		QByteArray name;
		QByteArray prefix;
		std::vector< bool > buttonStates;
		bool isXinput = false;
		int pad = -1;
	};

	/// The single-producer single-consumer ring: 65 slots, one always free.
	class EventQueue {
	public:
		static constexpr std::size_t kSlots = 65;
		EventQueue();
		~EventQueue();
		EventQueue(const EventQueue &) = delete;
		EventQueue &operator=(const EventQueue &) = delete;
		/// Producer: false when full (the message stays with the caller).
		bool push(std::unique_ptr< MsgRaw > &message);
		/// Consumer: null when empty.
		std::unique_ptr< MsgRaw > pop();
		/// Producer: messages queued now.
		std::size_t size() const;
		/// Consumer: whether a message waits.
		bool hasMessages() const;

	private:
		static constexpr std::size_t kLinePointers = 64 / sizeof(void *);
		std::unique_ptr< MsgRaw *[] > m_storage;
		MsgRaw **m_slots;
		alignas(64) std::atomic< std::size_t > m_write{0};
		std::size_t m_cachedRead = 0;
		alignas(64) std::atomic< std::size_t > m_read{0};
		mutable std::size_t m_cachedWrite = 0;
	};

	/// Queues a message; a refused one that carries a release waits in the overflow list instead.
	/// False when the message was lost.
	bool enqueue(InputDeviceHandle device, bool isHid, std::unique_ptr< MsgRaw > message, bool carriesRelease);
	bool shouldThrottle(InputDeviceHandle device);
	void raiseThrottle(InputDeviceHandle device);
	void signalWakeUp();

	// Engine thread.
	void process(const MsgRaw &message);
	void processKeyboard(const MsgKeyboard &message);
	void processMouse(const MsgMouse &message);
	void pollPads();
	void processHidReport(const MsgHid &message);
	HidDeviceEntry *addDevice(InputDeviceHandle device);
	void removeDevice(InputDeviceHandle device);

	const Config m_config;
	const std::shared_ptr< InputDevices > m_devices = std::make_shared< InputDevices >();
	const std::shared_ptr< GamePadStates > m_pads = std::make_shared< GamePadStates >();
	std::unique_ptr< InputReader > m_reader;

	EventQueue m_eventQueue;
	std::mutex m_wakeMutex;
	std::condition_variable m_wakeUp;
	std::atomic_bool m_stop{false};
	std::atomic_bool m_releaseRequested{false};

	// Messages carrying releases that found the queue full, in order; while any wait here, every
	// new message goes behind them.
	std::mutex m_overflowLock;
	std::vector< std::unique_ptr< MsgRaw > > m_overflow;
	std::atomic_bool m_overflowing{false};

	// Producer side.
	std::map< InputDeviceHandle, quint32 > m_throttleThreshold;
	std::map< InputDeviceHandle, quint32 > m_throttleCount;
	std::unordered_map< InputDeviceHandle, ReportBytes > m_lastReports;
	mutable std::mutex m_throttleLock;

	// Engine thread.
	std::unordered_map< InputDeviceHandle, HidDeviceEntry > m_hidDevices;
	std::unique_ptr< XboxInput > m_xboxInput;
	quint8 m_xinputDeviceCount = 0;
	std::array< quint32, XUSER_MAX_COUNT > m_lastPacket = {};
};

#endif
