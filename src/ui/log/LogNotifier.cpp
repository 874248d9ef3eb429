/*
 * Implements the window notifier over guarded pointers: each call first checks that its widget or
 * tray icon still exists, so a deleted one turns the call into false or a no-op.
 */
#include "ui/log/LogNotifier.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

WindowLogNotifier::WindowLogNotifier(QWidget *window, QWidget *view, QSystemTrayIcon *trayIcon)
    : m_window(window), m_view(view), m_trayIcon(trayIcon) {}

bool WindowLogNotifier::logInView() const {
	return m_window && m_window->isActiveWindow() && m_view && m_view->isVisible();
}

void WindowLogNotifier::highlight() {
	if (m_window) {
		QApplication::alert(m_window);
	}
}

void WindowLogNotifier::trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                                    int milliseconds) {
	// Showing needs all three: a live icon, a system tray on this desktop, and tray message
	// support.
	if (m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
		m_trayIcon->showMessage(title, text, icon, milliseconds);
	}
}
