#ifndef DRENOT_PRODUCT_WELCOMEDIALOG_H_
#define DRENOT_PRODUCT_WELCOMEDIALOG_H_

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Drenot {

/// Asks a new user for the name the others see and, with push-to-talk, for the key to hold while
/// talking. First run: before the first connection to the built-in server. Change name: from the
/// Server menu, or after the server refused the name (message is then shown in red).
class WelcomeDialog : public QDialog {
public:
	/// Runs the dialog modally; on confirmation stores the name (and the push-to-talk key with the
	/// push-to-talk mode), saves the settings and returns true.
	static bool run(QWidget *parent, bool changeName, const QString &message);

	WelcomeDialog(QWidget *parent, bool changeName, const QString &message);
	~WelcomeDialog() override;

	bool eventFilter(QObject *watched, QEvent *event) override;
	void accept() override;
	void reject() override;

	/// The trimmed name as typed.
	QString chosenName() const;
	/// The push-to-talk combination shown; empty without the key section or before a choice.
	QList< QVariant > chosenButtons() const { return m_chosenButtons; }
	bool hasKeySection() const { return m_keySectionShown; }

private:
	void refresh();
	void startCapture();
	void buttonPressed(bool last);
	void stopCapture();
	void removeFilter();

	QLineEdit *m_nameField = nullptr;
	QLabel *m_nameError = nullptr;
	QLabel *m_keyLabel = nullptr;
	QLabel *m_mouseError = nullptr;
	QPushButton *m_keyButton = nullptr;
	QPushButton *m_connectButton = nullptr;
	QList< QVariant > m_chosenButtons;
	QList< QVariant > m_capturedButtons;
	bool m_capturing = false;
	const bool m_keySectionShown;
	bool m_filterInstalled = false;
	QMetaObject::Connection m_engineConnection;
};

/// Writes the push-to-talk binding into the settings' shortcut list (one entry for the action)
/// and asks the shortcut engine to remap; nothing without main window, action or engine.
void storePushToTalkButtons(const QList< QVariant > &buttons);

/// The display text of a button combination, for example "Ctrl + Space" or "Mouse button 4".
QString describeButtons(const QList< QVariant > &buttons);

} // namespace Drenot

#endif
