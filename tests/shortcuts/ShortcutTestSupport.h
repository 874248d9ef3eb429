#ifndef DRENOT_TESTS_SHORTCUTS_SHORTCUTTESTSUPPORT_H_
#define DRENOT_TESTS_SHORTCUTS_SHORTCUTTESTSUPPORT_H_

#include "platform/RawInput.h"
#include "settings/InputTypes.h"
#include "shortcuts/GlobalShortcut.h"
#include "shortcuts/GlobalShortcutWin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

/// An engine without input devices, fed through its RawInputSink calls as the reader feeds it,
/// with the bindings the test sets. Each action's signals are recorded as "<index>+data",
/// "<index>v" (down) and "<index>-data", in the order they reach the GUI thread.
class EngineFixture {
public:
	explicit EngineFixture(bool enableXbox = true, GlobalShortcutWin::Config config = GlobalShortcutWin::Config()) {
		registerInputMetaTypes();
		config.services.bindings = [this] {
			if (beforeBindingsRead) {
				beforeBindingsRead();
			}
			const std::lock_guard< std::mutex > lock(m_lock);
			return m_bindings;
		};
		config.enableXbox = enableXbox;
		GlobalShortcutEngine::setFactory([config] { return new GlobalShortcutWin(config); });
	}
	~EngineFixture() {
		actions.clear();
		GlobalShortcutEngine::setFactory(nullptr);
	}

	GlobalShortcutWin &engine() { return *static_cast< GlobalShortcutWin * >(GlobalShortcutEngine::engine); }

	GlobalShortcut *addAction(int index) {
		auto action = std::make_unique< GlobalShortcut >(nullptr, index, QStringLiteral("action %1").arg(index));
		GlobalShortcut *raw = action.get();
		QObject::connect(raw, &GlobalShortcut::triggered, raw, [this, index](bool down, const QVariant &data) {
			events << QStringLiteral("%1%2%3").arg(index).arg(down ? '+' : '-').arg(data.toString());
		});
		QObject::connect(raw, &GlobalShortcut::down, raw,
		                 [this, index](const QVariant &) { events << QStringLiteral("%1v").arg(index); });
		actions.push_back(std::move(action));
		return raw;
	}

	void bind(QList< Shortcut > bindings) {
		{
			const std::lock_guard< std::mutex > lock(m_lock);
			m_bindings = std::move(bindings);
		}
		GlobalShortcutEngine::remapIfRunning();
	}

	void key(quint16 scanCode, bool down, bool extended = false) {
		RawKeyboard keyboard;
		keyboard.makeCode = scanCode;
		keyboard.flags = static_cast< quint16 >((down ? RI_KEY_MAKE : RI_KEY_BREAK) | (extended ? RI_KEY_E0 : 0));
		engine().handleKeyboard(keyboard);
	}

	/// Spins the GUI thread's events until the engine is idle and its signals have arrived.
	void settle(int milliseconds = 60) {
		QElapsedTimer timer;
		timer.start();
		while (timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
			QThread::msleep(2);
		}
	}

	/// Spins the GUI thread's events until done() holds; false after the time is up.
	bool waitFor(const std::function< bool() > &done, int milliseconds = 3000) {
		QElapsedTimer timer;
		timer.start();
		while (!done() && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
			QThread::msleep(1);
		}
		return done();
	}

	/// Waits until events holds at least count entries.
	bool waitForEvents(int count, int milliseconds = 10000) {
		QElapsedTimer timer;
		timer.start();
		while (events.size() < count && timer.elapsed() < milliseconds) {
			QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
			QThread::msleep(1);
		}
		return events.size() >= count;
	}

	/// The events so far, once none has arrived for a while (a loaded machine may be slow to run
	/// the engine thread).
	QStringList takeEvents(int atLeast = 0) {
		// The events a test expects may come late from a loaded engine thread; a quiet spell before
		// them says nothing, after them it shows that no further event follows.
		waitForEvents(atLeast);
		int seen = -1;
		for (int round = 0; round < 50 && seen != events.size(); ++round) {
			seen = events.size();
			settle();
		}
		QStringList taken = events;
		events.clear();
		return taken;
	}

	QStringList events;
	std::vector< std::unique_ptr< GlobalShortcut > > actions;
	/// Called on the GUI thread each time the engine asks for the bindings, before they are read.
	std::function< void() > beforeBindingsRead;

private:
	std::mutex m_lock;
	QList< Shortcut > m_bindings;
};

/// Blocks the engine thread inside a direct receiver of the action's first press until released.
struct EngineStall {
	explicit EngineStall(GlobalShortcut *action) {
		m_connection = QObject::connect(
		    action, &GlobalShortcut::triggered, action,
		    [this](bool down, const QVariant &) {
			    if (down && !m_stalled.exchange(true)) {
				    m_reached.set_value();
				    m_release.get_future().wait();
			    }
		    },
		    Qt::DirectConnection);
	}
	/// A test that gave up waiting must not leave a late press a receiver that is gone.
	~EngineStall() { QObject::disconnect(m_connection); }
	EngineStall(const EngineStall &) = delete;
	EngineStall &operator=(const EngineStall &) = delete;
	/// False when the engine thread did not reach the receiver within a (generous) deadline.
	[[nodiscard]] bool waitUntilStalled() {
		return m_reached.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
	}
	void release() { m_release.set_value(); }

	QMetaObject::Connection m_connection;
	std::atomic_bool m_stalled{false};
	std::promise< void > m_reached;
	std::promise< void > m_release;
};

inline QVariant keyButton(quint16 scanCode, bool extended = false) {
	return QVariant::fromValue(InputKeyboard(extended, scanCode));
}

inline Shortcut binding(int index, QList< QVariant > buttons, QVariant data = QVariant(), bool suppress = false) {
	Shortcut shortcut;
	shortcut.index = index;
	shortcut.buttons = std::move(buttons);
	shortcut.data = std::move(data);
	shortcut.suppress = suppress;
	return shortcut;
}

#endif
