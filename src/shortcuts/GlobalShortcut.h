#ifndef DRENOT_SHORTCUTS_GLOBALSHORTCUT_H_
#define DRENOT_SHORTCUTS_GLOBALSHORTCUT_H_

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

class GlobalShortcut;

/// The input engine's registry of bindable actions by their stored number. GUI thread only.
class GlobalShortcutEngine : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcutEngine)

public:
	/// The engine of the process, created on first use.
	static GlobalShortcutEngine &instance();

	/// Registers the shortcut under its index, replacing an earlier one with the same index, and
	/// asks for a remap.
	void add(GlobalShortcut *shortcut);
	/// Forgets the shortcut when it is the one registered under its index.
	void remove(GlobalShortcut *shortcut);
	/// The shortcut registered under the index, or null.
	GlobalShortcut *find(int index) const;
	QList< int > indexes() const { return m_shortcuts.keys(); }

	/// Set to make the engine rebuild its button bindings before the next input.
	bool needRemap = false;

private:
	GlobalShortcutEngine() = default;

	QMap< int, QPointer< GlobalShortcut > > m_shortcuts;
};

/// One bindable action that buttons fire even while the window has no focus; stored bindings refer
/// to it by its index.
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

	/// Reports a press (true) or a release (false) of a bound button set with the binding's data:
	/// emits `triggered`, and `down` for a press.
	void fire(bool pressed, const QVariant &data);

signals:
	void triggered(bool down, QVariant data);
	void down(QVariant data);

private:
	const int m_index;
	const QString m_name;
	const QVariant m_defaultData;
};

#endif
