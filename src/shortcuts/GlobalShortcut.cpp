/*
 * Runs the process-wide global shortcut engine. The first GlobalShortcut creates it, and it is
 * destroyed when removing an action leaves none. Actions register by index and request remaps. The
 * input code calls handleButton for each press and release; it first rebuilds the button tables
 * when a remap is pending, then tracks held buttons and counts each binding's buttons that are
 * still up. When a count reaches zero the action fires pressed with the binding's data, and the
 * first release fires the release. All shared tables are guarded by one recursive mutex.
 */
#include "shortcuts/GlobalShortcut.h"

#include "core/Timer.h"
#include "shortcuts/GlobalShortcutWin.h"

// The engine shared by every GlobalShortcut; null until the first action is built and again after
// the last one is destroyed.
GlobalShortcutEngine *GlobalShortcutEngine::engine = nullptr;

namespace {

// A function-local static, so a factory set before the first action exists is seen whatever the
// order of static initialization.
GlobalShortcutEngine::Factory &engineFactory() {
	static GlobalShortcutEngine::Factory factory;
	return factory;
}

/// The capture gate: input during the first 100 ms after the start is not reported.
constexpr std::uint64_t kCaptureGateMicroseconds = 100000;

} // namespace

void GlobalShortcutEngine::setFactory(Factory factory) {
	engineFactory() = std::move(factory);
}

GlobalShortcutEngine::GlobalShortcutEngine(Services services)
    : captureStart(monotonicMicroseconds()), m_services(std::move(services)) {}

GlobalShortcutEngine::~GlobalShortcutEngine() = default;

void GlobalShortcutEngine::requestRemap() {
	remapRequested = true;
	needRemap();
}

void GlobalShortcutEngine::remapIfRunning() {
	if (engine) {
		engine->requestRemap();
	}
}

void GlobalShortcutEngine::needRemap() {
	// Without a bindings service the engine is left with no bindings, so the next rebuild creates
	// no keys.
	QList< Shortcut > bindings = m_services.bindings ? m_services.bindings() : QList< Shortcut >();
	{
		// The caller raised the flag before the bindings were read; the engine thread may have
		// taken it up since and remapped with the old ones. Raised again together with the new
		// bindings, under the lock that remap clears it with, the request cannot be used up first.
		const std::lock_guard< std::recursive_mutex > lock(m_lock);
		m_bindings = std::move(bindings);
		remapRequested = true;
	}
	wake();
}

bool GlobalShortcutEngine::canDisable() {
	return true;
}

bool GlobalShortcutEngine::canSuppress() {
	return false;
}

void GlobalShortcutEngine::setEnabled(bool enabled) {
	m_enabled = enabled;
}

// Restarts the capture gate and forgets the buttons seen so far; presses in the next 100 ms are
// not recorded.
void GlobalShortcutEngine::startCapture() {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	captureStart = monotonicMicroseconds();
	m_pressedSinceCapture.clear();
}

QList< QVariant > GlobalShortcutEngine::pressedSinceCapture() const {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	return m_pressedSinceCapture;
}

GlobalShortcut *GlobalShortcutEngine::shortcut(int index) const {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	return m_shortcuts.value(index);
}

QList< int > GlobalShortcutEngine::indexes() const {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	QList< int > keys = m_shortcuts.keys();
	std::sort(keys.begin(), keys.end());
	return keys;
}

// Takes the lock once per call rather than for the whole loop, so an action removed in between
// shows up as null.
QList< GlobalShortcut * > GlobalShortcutEngine::shortcuts() const {
	QList< GlobalShortcut * > actions;
	for (int index : indexes()) {
		actions << shortcut(index);
	}
	return actions;
}

void GlobalShortcutEngine::addShortcut(GlobalShortcut *action) {
	{
		const std::lock_guard< std::recursive_mutex > lock(m_lock);
		m_shortcuts.insert(action->index(), action);
	}
	// The raised flag makes the next handleButton rebuild the tables with the bindings that were
	// just read.
	requestRemap();
}

bool GlobalShortcutEngine::removeShortcut(GlobalShortcut *action) {
	bool empty = false;
	{
		// Under the lock that handleButton holds, so that the engine thread never reaches an action
		// after its removal: the remap flag set here makes it rebuild first.
		const std::lock_guard< std::recursive_mutex > lock(m_lock);
		m_shortcuts.remove(action->index());
		for (std::unique_ptr< ShortcutKey > &key : m_keys) {
			if (key->action == action) {
				key->action = nullptr;
			}
		}
		remapRequested = true;
		empty = m_shortcuts.isEmpty();
	}
	needRemap();
	return empty;
}

// One deadline is shared by the stop request and the wait; the object deletes itself only when the
// thread has ended.
void GlobalShortcutEngine::destroy(unsigned long timeoutMs) {
	const QDeadlineTimer deadline(static_cast< qint64 >(timeoutMs));
	requestStop(deadline);
	if (!wait(deadline)) {
		qWarning("GlobalShortcutEngine: the engine thread did not end within %lu ms; it is left running", timeoutMs);
		return;
	}
	delete this;
}

void GlobalShortcutEngine::remap() {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	remapLocked();
}

void GlobalShortcutEngine::releaseAll() {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	releaseAllLocked();
}

void GlobalShortcutEngine::releaseAllLocked() {
	// A binding held across the rebuild would never see the release of its buttons, which the
	// cleared list of held buttons no longer knows: release it now.
	for (GlobalShortcut *action : qAsConst(m_shortcuts)) {
		// Moving the list out and clearing it empties it before any release fires, so a handler
		// already sees the action as released.
		const QList< QVariant > active = std::move(action->m_activeData);
		action->m_activeData.clear();
		action->m_heldCount = 0;
		for (const QVariant &data : active) {
			action->fire(false, data);
		}
	}
	m_heldButtons.clear();
	// With no button held, every button of every binding is up: the next press of a combination
	// starts it afresh.
	for (const std::unique_ptr< ShortcutKey > &key : m_keys) {
		key->buttonsUp = key->shortcut.buttons.size();
	}
}

// Example: bindings A+B and B+C give the bound buttons [A, B, C], with B listing both keys; each
// key starts with 2 buttons up.
void GlobalShortcutEngine::remapLocked() {
	remapRequested = false;
	releaseAllLocked();
	m_bindingsByButton.clear();
	m_boundButtons.clear();
	m_keys.clear();

	for (const Shortcut &binding : qAsConst(m_bindings)) {
		GlobalShortcut *action = m_shortcuts.value(binding.index);
		// Bindings of unregistered actions, or bindings without buttons, get no key and never
		// fire.
		if (!action || binding.buttons.isEmpty()) {
			continue;
		}
		auto key = std::make_unique< ShortcutKey >();
		key->shortcut = binding;
		key->buttonsUp = binding.buttons.size();
		key->action = action;
		for (const QVariant &button : binding.buttons) {
			int position = m_boundButtons.indexOf(button);
			if (position < 0) {
				position = m_boundButtons.size();
				m_boundButtons.append(button);
				m_bindingsByButton.append(QList< ShortcutKey * >());
			}
			m_bindingsByButton[position].append(key.get());
		}
		m_keys.push_back(std::move(key));
	}
}

bool GlobalShortcutEngine::handleButton(const QVariant &button, bool down) {
	const std::lock_guard< std::recursive_mutex > lock(m_lock);
	if (remapRequested) {
		remapLocked();
	}
	const bool held = m_heldButtons.contains(button);
	// Repeating a press or release that matches the current state changes no counts; it only
	// reports again whether the button is suppressed.
	if (held == down) {
		return m_suppressedButtons.contains(button);
	}
	if (down) {
		m_heldButtons.append(button);
	} else {
		m_heldButtons.removeAll(button);
	}

	const std::uint64_t now = monotonicMicroseconds();
	// Subtracts unsigned values; with captureStart set moments ago, a press within 100000 µs is
	// neither recorded nor emitted.
	if (now - captureStart.load() > kCaptureGateMicroseconds) {
		if (down) {
			m_pressedSinceCapture.removeAll(button);
			m_pressedSinceCapture.append(button);
		}
		emit buttonPressed(!down);
	}

	if (down && m_services.activity) {
		m_services.activity();
	}

	const int position = m_boundButtons.indexOf(button);
	if (position < 0) {
		return false;
	}
	bool suppress = false;
	const QList< ShortcutKey * > keys = m_bindingsByButton.at(position);
	for (ShortcutKey *key : keys) {
		GlobalShortcut *action = key->action;
		if (down) {
			// Example: for A+B with both up (2), pressing A gives 1 and pressing B gives 0, which
			// fires the action.
			--key->buttonsUp;
			if (key->buttonsUp == 0) {
				if (key->shortcut.suppress) {
					suppress = true;
					m_suppressedButtons.append(button);
				}
				// Two bindings of one action with equal data fire only once while both are held.
				if (action && !action->m_activeData.contains(key->shortcut.data)) {
					action->m_activeData.append(key->shortcut.data);
					++action->m_heldCount;
					action->fire(true, key->shortcut.data);
				}
			} else if (key->buttonsUp < 0) {
				// Keeps the count at or above 0, so one later release brings it back to 1 and
				// fires the release.
				key->buttonsUp = 0;
			}
		} else {
			// A release is suppressed when its press completed a binding that suppresses.
			if (m_suppressedButtons.contains(button)) {
				suppress = true;
				m_suppressedButtons.removeAll(button);
			}
			++key->buttonsUp;
			// Only the first button released, which takes the count from 0 to 1, ends the binding;
			// m_heldCount then follows the active list.
			if (key->buttonsUp == 1) {
				if (action && action->m_activeData.contains(key->shortcut.data)) {
					action->m_activeData.removeAll(key->shortcut.data);
					action->m_heldCount = action->m_activeData.size();
					action->fire(false, key->shortcut.data);
				}
			} else if (key->buttonsUp > key->shortcut.buttons.size()) {
				key->buttonsUp = key->shortcut.buttons.size();
			}
		}
	}
	return suppress;
}

GlobalShortcut::GlobalShortcut(QObject *parent, int index, const QString &name, const QVariant &defaultData)
    : QObject(parent), m_index(index), m_name(name), m_defaultData(defaultData) {
	// When no factory is set, the platform engine is built with its default config.
	if (!GlobalShortcutEngine::engine) {
		const GlobalShortcutEngine::Factory &factory = engineFactory();
		GlobalShortcutEngine::engine = factory ? factory() : new GlobalShortcutWin(GlobalShortcutWin::Config());
	}
	GlobalShortcutEngine::engine->addShortcut(this);
}

GlobalShortcut::~GlobalShortcut() {
	GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
	// Clears the shared pointer before destroying the engine, so an action built later starts a
	// new engine.
	if (engine && engine->removeShortcut(this)) {
		GlobalShortcutEngine::engine = nullptr;
		engine->destroy();
	}
}

void GlobalShortcut::fire(bool pressed, const QVariant &data) {
	emit triggered(pressed, data);
	if (pressed) {
		emit down(data);
	}
}

#include "moc_GlobalShortcut.cpp"
