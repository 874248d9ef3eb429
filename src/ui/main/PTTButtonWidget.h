#ifndef DRENOT_UI_MAIN_PTTBUTTONWIDGET_H_
#define DRENOT_UI_MAIN_PTTBUTTONWIDGET_H_

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class QPushButton;
class QVBoxLayout;
struct Settings;

/// The small always-on-top window with one big push-to-talk button. Pressing the button reports a
/// press, releasing it a release, both with an invalid data value. Closing the window stores its
/// geometry in the settings it was given (unless window states are not kept) and only hides it.
/// GUI thread only.
class PTTButtonWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(PTTButtonWidget)

public:
	/// The settings receive the geometry on close; they must outlive the window.
	explicit PTTButtonWidget(Settings &settings, QWidget *parent = nullptr);

	QVBoxLayout *verticalLayout = nullptr;
	QPushButton *qpbPushToTalk = nullptr;

signals:
	void triggered(bool down, QVariant data);

public slots:
	void on_qpbPushToTalk_pressed();
	void on_qpbPushToTalk_released();

protected:
	void closeEvent(QCloseEvent *event) override;

private:
	Settings &m_settings;
};

#endif
