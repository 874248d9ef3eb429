#ifndef DRENOT_UI_WIDGETS_GLOBALSHORTCUTBUTTONS_H_
#define DRENOT_UI_WIDGETS_GLOBALSHORTCUTBUTTONS_H_

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

class QPushButton;
class QTreeWidget;

/// Edits one button combination: the buttons in a tree grouped by device, added by listening to
/// the shortcut engine while the user presses them, removed by selection. Its value is the
/// `buttons` user property: the accepted tree, or the list it was given otherwise.
class GlobalShortcutButtons : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(GlobalShortcutButtons)
	Q_PROPERTY(QVariantList buttons READ buttons WRITE setButtons STORED true USER true)

public:
	explicit GlobalShortcutButtons(QWidget *parent = nullptr);
	~GlobalShortcutButtons() override;

	QList< QVariant > buttons() const;
	void setButtons(const QList< QVariant > &buttons);

	/// Adds one tree entry under its device, unless the button is there already.
	void addButton(const QVariant &button);

	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void toggleCapture(bool on);
	void collectCaptured(bool last);
	void removeSelected();

private:
	QTreeWidget *m_buttonTree = nullptr;
	QPushButton *m_addButton = nullptr;
	QPushButton *m_removeButton = nullptr;
	QList< QVariant > m_initialButtons;
	QMetaObject::Connection m_captureConnection;
};

#endif
