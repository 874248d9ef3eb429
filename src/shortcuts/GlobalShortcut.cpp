#include "shortcuts/GlobalShortcut.h"

GlobalShortcutEngine &GlobalShortcutEngine::instance() {
	static GlobalShortcutEngine *engine = new GlobalShortcutEngine();
	return *engine;
}

void GlobalShortcutEngine::add(GlobalShortcut *shortcut) {
	m_shortcuts.insert(shortcut->index(), shortcut);
	needRemap = true;
}

void GlobalShortcutEngine::remove(GlobalShortcut *shortcut) {
	const auto it = m_shortcuts.find(shortcut->index());
	if (it != m_shortcuts.end() && it.value() == shortcut) {
		m_shortcuts.erase(it);
		needRemap = true;
	}
}

GlobalShortcut *GlobalShortcutEngine::find(int index) const {
	return m_shortcuts.value(index);
}

GlobalShortcut::GlobalShortcut(QObject *parent, int index, const QString &name, const QVariant &defaultData)
    : QObject(parent), m_index(index), m_name(name), m_defaultData(defaultData) {
	GlobalShortcutEngine::instance().add(this);
}

GlobalShortcut::~GlobalShortcut() {
	GlobalShortcutEngine::instance().remove(this);
}

void GlobalShortcut::fire(bool pressed, const QVariant &data) {
	emit triggered(pressed, data);
	if (pressed) {
		emit down(data);
	}
}

#include "moc_GlobalShortcut.cpp"
