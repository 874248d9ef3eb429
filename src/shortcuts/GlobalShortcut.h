#ifndef DRENOT_SHORTCUTS_GLOBALSHORTCUT_H_
#define DRENOT_SHORTCUTS_GLOBALSHORTCUT_H_

#include "settings/Shortcut.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <mutex>

class GlobalShortcut;

/// The display texts of one button: shown as the prefix followed by the name, grouped under the
/// device.
struct ButtonInfo {
	QString device;
	QString devicePrefix;
	QString name;
};

/// Turns presses and releases of single buttons into presses and releases of the bound actions.
/// One engine exists while at least one GlobalShortcut exists; the platform engine derives from
/// this one, owns the thread body and calls handleButton on that thread for every button state.
class GlobalShortcutEngine : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcutEngine)

public:
	/// The engine while one exists, else null. GUI thread.
	static GlobalShortcutEngine *engine;

	/// How the first GlobalShortcut makes the engine; set by the composition root. Without one
	/// the platform engine is made without input devices.
	using Factory = std::function< GlobalShortcutEngine *() >;
	static void setFactory(Factory factory);

	/// Where remap reads the bindings and where a button press counts as user activity.
	struct Services {
		/// GUI thread, when a remap is requested: the bindings as the settings hold them.
		std::function< QList< Shortcut >() > bindings;
		/// Engine thread, on every press: the user is active.
		std::function< void() > activity;
	};

	explicit GlobalShortcutEngine(Services services);
	~GlobalShortcutEngine() override;

	/// The binding index must be rebuilt; true when the engine is created.
	std::atomic_bool remapRequested{true};
	/// Monotonic microseconds at which the current button capture started.
	std::atomic< std::uint64_t > captureStart;

	/// Sets remapRequested and calls needRemap. GUI thread.
	void requestRemap();
	/// requestRemap on the engine, when one exists (after the settings' bindings changed).
	static void remapIfRunning();

	/// GUI thread: starts a capture (captureStart now, pressedSinceCapture emptied).
	void startCapture();
	/// The buttons pressed since the capture started, each once, the latest last (a copy).
	QList< QVariant > pressedSinceCapture() const;

	/// Called after remapRequested was set: takes the bindings from the settings, publishes them
	/// with the flag raised again (a remap that ran since used the old ones) and wakes the thread,
	/// which rebuilds its index before it handles more input. GUI thread.
	virtual void needRemap();
	/// Whether global shortcuts can be switched off (they can: the reading of devices stops).
	virtual bool canDisable();
	/// Whether the engine can withhold buttons from other programs.
	virtual bool canSuppress();
	/// Switches the reading of input devices on or off; off also releases every held binding.
	virtual void setEnabled(bool enabled);
	bool isEnabled() const { return m_enabled.load(); }
	/// The display texts of a button. GUI thread.
	virtual ButtonInfo buttonInfo(const QVariant &button) = 0;

	/// Engine thread: one observed button state, also an unchanged one. True when the platform
	/// engine should withhold the event from other programs.
	bool handleButton(const QVariant &button, bool down);
	/// Engine thread: rebuilds the index of bound buttons from the bindings, after releasing
	/// every binding that is held.
	void remap();
	/// Engine thread: releases every held binding and forgets the held buttons.
	void releaseAll();

	/// Every live action by index. GUI thread.
	GlobalShortcut *shortcut(int index) const;
	QList< int > indexes() const;
	QList< GlobalShortcut * > shortcuts() const;

	/// Called by GlobalShortcut; GUI thread.
	void addShortcut(GlobalShortcut *shortcut);
	/// True when no action is left.
	bool removeShortcut(GlobalShortcut *shortcut);

	/// Stops the thread and deletes the engine, taking at most timeoutMs in all (the input reader's
	/// stop included); an engine whose thread does not end by then is left (never deleted under a
	/// running thread).
	void destroy(unsigned long timeoutMs = 1000);

signals:
	/// A button went down (last false) or up (last true) more than 100 ms after captureStart.
	void buttonPressed(bool last);

protected:
	/// Wakes the thread so that it notices remapRequested; the platform engine signals its queue.
	virtual void wake() {}
	/// Asks the thread body to end; what the platform engine stops of its own ends by the deadline.
	virtual void requestStop(QDeadlineTimer deadline) {
		Q_UNUSED(deadline)
		requestInterruption();
	}

private:
	struct ShortcutKey {
		Shortcut shortcut;
		int buttonsUp = 0;
		GlobalShortcut *action = nullptr;
	};

	void remapLocked();
	void releaseAllLocked();

	const Services m_services;
	std::atomic_bool m_enabled{true};

	// Shared with the GUI thread, under m_lock (recursive: a receiver connected directly may ask
	// for the captured buttons from inside a signal).
	mutable std::recursive_mutex m_lock;
	QHash< int, GlobalShortcut * > m_shortcuts;
	QList< Shortcut > m_bindings;
	QList< QVariant > m_pressedSinceCapture;

	// Engine thread only (and under m_lock while it is walked).
	QList< QVariant > m_heldButtons;
	QList< QVariant > m_suppressedButtons;
	QList< QVariant > m_boundButtons;
	QList< QList< ShortcutKey * > > m_bindingsByButton;
	std::vector< std::unique_ptr< ShortcutKey > > m_keys;
};

/// One bindable action that buttons fire even while another program has the focus; stored
/// bindings refer to it by its index.
class GlobalShortcut : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcut)

public:
	GlobalShortcut(QObject *parent, int index, const QString &name, const QVariant &defaultData = QVariant());
	~GlobalShortcut() override;

	int index() const { return m_index; }
	const QString &name() const { return m_name; }
	const QVariant &defaultData() const { return m_defaultData; }

	QString qsToolTip;
	QString qsWhatsThis;

	/// Whether a binding of this action is fully pressed now (any thread).
	bool isHeld() const { return m_heldCount.load() > 0; }

	/// Reports a press (true) or a release (false) of a bound combination with the binding's data:
	/// emits triggered, then down for a press.
	void fire(bool pressed, const QVariant &data);

signals:
	void down(QVariant data);
	void triggered(bool down, QVariant data);

private:
	friend class GlobalShortcutEngine;

	const int m_index;
	const QString m_name;
	const QVariant m_defaultData;
	/// The data of the bindings that are fully pressed now; engine thread only.
	QList< QVariant > m_activeData;
	std::atomic_int m_heldCount{0};
};

#endif
