#ifndef DRENOT_UI_LOG_LOGNOTIFIER_H_
#define DRENOT_UI_LOG_LOGNOTIFIER_H_

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QSystemTrayIcon>

class QWidget;

/// How the log reaches the user outside its view: the window side implements it, tests record it.
class LogNotifier {
public:
	virtual ~LogNotifier() = default;

	/// The window is the active one and its log view is visible.
	virtual bool logInView() const = 0;
	/// Flashes the window's taskbar entry until the window is activated.
	virtual void highlight() = 0;
	/// Shows a tray message, or nothing when the system tray cannot show one.
	virtual void trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
	                         int milliseconds) = 0;
};

/// The notifier of a real window: its activation state, the visibility of its log view, the
/// application's alert and an optional tray icon. Every widget may be deleted at any time.
class WindowLogNotifier : public LogNotifier {
public:
	WindowLogNotifier(QWidget *window, QWidget *view, QSystemTrayIcon *trayIcon);

	bool logInView() const override;
	void highlight() override;
	void trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
	                 int milliseconds) override;

private:
	QPointer< QWidget > m_window;
	QPointer< QWidget > m_view;
	QPointer< QSystemTrayIcon > m_trayIcon;
};

#endif
