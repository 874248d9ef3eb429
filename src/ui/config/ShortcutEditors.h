#ifndef DRENOT_UI_CONFIG_SHORTCUTEDITORS_H_
#define DRENOT_UI_CONFIG_SHORTCUTEDITORS_H_

#include "settings/ChannelTarget.h"
#include "ui/widgets/PVComboBox.h"

#include <QtWidgets/QWidget>

class QLineEdit;

// The cell editors of the shortcuts tree. Each exposes its value through one user property, which
// the item delegate reads from the cell and writes back. GUI thread only.

/// Chooses the bound action: "Unassigned" (-1) and every live action, sorted by name. Its value is
/// the action index as an unsigned 32-bit number, as the tree stores it.
class ShortcutActionWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ShortcutActionWidget)
	Q_PROPERTY(unsigned int index READ index WRITE setIndex USER true)
public:
	explicit ShortcutActionWidget(QWidget *parent = nullptr);

	/// The chosen entry's index; 0 when no entry is chosen.
	unsigned int index() const;
	/// Chooses the entry of that index; none when no entry has it.
	void setIndex(unsigned int index);

	PVComboBox *comboBox() const { return m_combo; }

private:
	PVComboBox *m_combo = nullptr;
};

/// Chooses a toggle value: "Off" (-1), "Toggle" (0) or "On" (1).
class ShortcutToggleWidget : public PVComboBox {
	Q_OBJECT
	Q_DISABLE_COPY(ShortcutToggleWidget)
	Q_PROPERTY(int index READ index WRITE setIndex USER true)
public:
	explicit ShortcutToggleWidget(QWidget *parent = nullptr);

	int index() const;
	void setIndex(int index);
};

/// Chooses one channel of the connected server, sorted by name. A channel that is not listed (gone,
/// or of another server) is kept as it was given while the user chooses none.
class ChannelSelectWidget : public PVComboBox {
	Q_OBJECT
	Q_DISABLE_COPY(ChannelSelectWidget)
	Q_PROPERTY(ChannelTarget currentChannel READ currentChannel WRITE setCurrentChannel USER true)
public:
	explicit ChannelSelectWidget(QWidget *parent = nullptr);

	ChannelTarget currentChannel() const;
	void setCurrentChannel(const ChannelTarget &target);

private:
	/// The value given last; read back while no entry is chosen.
	ChannelTarget m_given;
};

/// Edits a text; Space on the widget moves the focus into the line without typing.
class TextEditWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(TextEditWidget)
	Q_PROPERTY(QString currentString READ currentString WRITE setCurrentString USER true)
public:
	explicit TextEditWidget(QWidget *parent = nullptr);

	QString currentString() const;
	void setCurrentString(const QString &text);

	QLineEdit *lineEdit() const { return m_line; }

private:
	QLineEdit *m_line = nullptr;
};

#endif
