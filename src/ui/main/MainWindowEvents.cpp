// How the main window reacts to being closed, hidden, shown and minimised; the quit question; the
// tray icon, its menu and its clicks; the F6 focus cycle.

#include "ui/main/MainWindow.h"

#include "ui/main/PTTButtonWidget.h"

#include "branding/Branding.h"
#include "core/ExitCodes.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "platform/ScriptedAnswers.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/SearchDialog.h"
#include "ui/main/TalkingUI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

namespace {

// A handler that exists but is not running counts as disconnected.
bool isConnected(const ServerHandlerPtr &handler) {
	return handler && handler->isRunning();
}

bool trayAvailable() {
	return QSystemTrayIcon::isSystemTrayAvailable();
}

#ifdef DRENOT_DEVELOPMENT_BUILD
/// Tests answer the quit question through DRENOT_TEST_QUIT_QUESTION: "close", "minimize" or
/// "cancel", each optionally followed by "+remember".
ScriptedAnswers &scriptedQuitAnswers() {
	// Function-local static, so every call shares one answer sequence and each next() consumes one
	// answer.
	static ScriptedAnswers answers("DRENOT_TEST_QUIT_QUESTION");
	return answers;
}
#endif

} // namespace

// "minimize+remember" gives Minimize with remember set; "close" gives Close without remember. Any
// other text, and the "cancel" used when answers run out, leaves the choice at its defaults.
MainWindow::QuitChoice MainWindow::askQuitQuestion() {
	QuitChoice choice;
#ifdef DRENOT_DEVELOPMENT_BUILD
	if (scriptedQuitAnswers().active()) {
		const QString answer = scriptedQuitAnswers().next().value_or(QStringLiteral("cancel"));
		choice.remember = answer.endsWith(QLatin1String("+remember"));
		if (answer.startsWith(QLatin1String("close"))) {
			choice.answer = QuitAnswer::Close;
		} else if (answer.startsWith(QLatin1String("minimize"))) {
			choice.answer = QuitAnswer::Minimize;
		}
		return choice;
	}
	if (!qEnvironmentVariableIsEmpty("DRENOT_TEST_MESSAGEBOX")) {
		// Scripted runs never show a box: an unscripted question counts as closed by its frame.
		return choice;
	}
#endif
	QMessageBox box(QMessageBox::Warning, QStringLiteral("Drenot"),
	                Drenot::brand(tr("Are you sure you want to close Palvor? Perhaps you prefer to minimize it "
	                                 "instead?")),
	                QMessageBox::NoButton, this);
	// The box owns the checkbox through its parent, and it is read only after exec returns.
	auto *remember = new QCheckBox(tr("Remember this setting"), &box);
	box.setCheckBox(remember);
	QPushButton *close = box.addButton(tr("Close"), QMessageBox::YesRole);
	QPushButton *minimize = box.addButton(tr("Minimize"), QMessageBox::NoRole);
	QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
	// Enter closes and Escape cancels; a box dismissed without Close or Minimize leaves the
	// default answer.
	box.setDefaultButton(close);
	box.setEscapeButton(cancel);
	box.exec();
	choice.remember = remember->isChecked();
	if (box.clickedButton() == close) {
		choice.answer = QuitAnswer::Close;
	} else if (box.clickedButton() == minimize) {
		choice.answer = QuitAnswer::Minimize;
	}
	return choice;
}

void MainWindow::closeEvent(QCloseEvent *event) {
	if (!g_globalState) {
		QMainWindow::closeEvent(event);
		return;
	}
	ServerHandlerPtr handler = g_globalState->serverHandler;
	const bool connected = isConnected(handler);
	// The handler is only needed for the connected flag and is released before any modal question
	// runs.
	handler.reset();
	Settings &settings = g_globalState->settings;

	// Set by the Quit action, this skips both the question and any automatic minimising.
	if (!suppressQuitQuestion) {
		const Settings::QuitBehavior behavior = settings.quit_behavior;
		if (behavior == Settings::QuitBehavior::AlwaysAsk ||
		    (behavior == Settings::QuitBehavior::AskWhenConnected && connected)) {
			const QuitChoice choice = askQuitQuestion();
			switch (choice.answer) {
			case QuitAnswer::Minimize:
				if (choice.remember) {
					// Remembering Minimize while connected stores MinimizeWhenConnected, so a
					// later close while disconnected falls through to quitting.
					settings.quit_behavior = connected ? Settings::QuitBehavior::MinimizeWhenConnected
					                                   : Settings::QuitBehavior::AlwaysMinimize;
				}
				showMinimized();
				event->ignore();
				return;
			case QuitAnswer::Cancel:
				event->ignore();
				return;
			case QuitAnswer::Close:
				if (choice.remember) {
					settings.quit_behavior = Settings::QuitBehavior::AlwaysQuit;
				}
				quitWindow(event);
				return;
			}
		}
		// Reached when no question was asked, for example AskWhenConnected while disconnected;
		// AlwaysQuit also falls through to quitting.
		if (behavior == Settings::QuitBehavior::AlwaysMinimize ||
		    (behavior == Settings::QuitBehavior::MinimizeWhenConnected && connected)) {
			showMinimized();
			event->ignore();
			return;
		}
	}
	quitWindow(event);
}

// Window, talking-window and search-window positions are stored before the event loop is told to
// exit.
void MainWindow::quitWindow(QCloseEvent *event) {
	Settings &settings = g_globalState->settings;
	storeWindowState(settings.minimal_view);
	if (g_globalState->talkingUI && g_globalState->talkingUI->isVisible()) {
		settings.talkingui_position = g_globalState->talkingUI->pos();
	}
	if (searchDialog) {
		settings.search_window_position = searchDialog->pos();
	}
	if (pttButtonWindow) {
		pttButtonWindow->close();
		pttButtonWindow->deleteLater();
		pttButtonWindow = nullptr;
	}
	g_globalState->quit = true;
	QMainWindow::closeEvent(event);
	event->accept();
	// restartOnQuit turns the exit code into the restart code; otherwise the application exits
	// with 0.
	QCoreApplication::exit(restartOnQuit ? ExitCodes::kRestart : 0);
}

void MainWindow::hideEvent(QHideEvent *event) {
	QMainWindow::hideEvent(event);
	// Only hides coming from the window system are followed by a queued hide, which runs after
	// this event has been handled rather than inside it.
	if (g_globalState && g_globalState->settings.hide_in_tray && trayAvailable() && event->spontaneous()) {
		QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
	}
}

void MainWindow::showEvent(QShowEvent *event) {
	QMainWindow::showEvent(event);
	if (g_globalState && g_globalState->settings.hide_in_tray && trayAvailable() && event->spontaneous()) {
		QMetaObject::invokeMethod(this, &QWidget::show, Qt::QueuedConnection);
	}
}

// A zero timer hides the window after the minimise state change has finished processing.
void MainWindow::changeEvent(QEvent *event) {
	QMainWindow::changeEvent(event);
	if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable() && g_globalState &&
	    g_globalState->settings.hide_in_tray) {
		QTimer::singleShot(0, this, &QWidget::hide);
	}
}

void MainWindow::keyPressEvent(QKeyEvent *event) {
	if (event->key() == Qt::Key_F6) {
		cycleFocus();
		event->accept();
		return;
	}
	QMainWindow::keyPressEvent(event);
}

// Example: focus in the log (0) moves to the chat bar (1), or to the user tree (2) if the chat bar
// is disabled. Focus outside the ring gives start -1, and (-1+1+3)%3 = 0 picks the log. If no
// member qualifies, focus stays put.
void MainWindow::cycleFocus() {
	QWidget *const ring[] = {qteLog, qteChat, qtvUsers};
	constexpr int size = 3;
	QWidget *focus = QApplication::focusWidget();
	int start = -1;
	for (int i = 0; i < size; ++i) {
		if (focus && (focus == ring[i] || ring[i]->isAncestorOf(focus))) {
			start = i;
			break;
		}
	}
	// The next member that can take the focus: a disabled chat bar (not connected) or a hidden
	// dock is passed over instead of keeping the focus where it is.
	for (int step = 1; step <= size; ++step) {
		QWidget *next = ring[(start + step + size) % size];
		if (next->isEnabled() && next->isVisible()) {
			next->setFocus(Qt::OtherFocusReason);
			return;
		}
	}
}

void MainWindow::updateTrayIcon() {
	if (!trayIcon || !g_globalState) {
		return;
	}
	const Settings &settings = g_globalState->settings;
	const ClientUser *self = g_globalState->sessionId != 0 ? ClientUser::get(g_globalState->sessionId) : nullptr;
	const QIcon *icon = &appIcon;
	// Order sets precedence: own deafening beats server deafening, which beats every mute state;
	// talking icons appear only when the tray setting asks for them.
	if (settings.deaf) {
		icon = &iconDeafenedSelf;
	} else if (self && self->deaf) {
		icon = &iconDeafenedServer;
	} else if (settings.mute) {
		icon = &iconMutedSelf;
	} else if (self && self->mute) {
		icon = &iconMutedServer;
	} else if (self && self->suppress) {
		icon = &iconMutedSuppressed;
	} else if (settings.display_talking_state_in_tray && g_globalState->pushToMute) {
		icon = &iconPushToMute;
	} else if (settings.display_talking_state_in_tray && self) {
		switch (self->talkState.load()) {
		case Settings::TalkState::Talking:
		// Talking while muted shows the same icon as plain talking.
		case Settings::TalkState::MutedTalking:
			icon = &iconTalkingOn;
			break;
		case Settings::TalkState::Whispering:
			icon = &iconTalkingWhisper;
			break;
		case Settings::TalkState::Shouting:
			icon = &iconTalkingAlt;
			break;
		default:
			icon = &iconTalkingOff;
			break;
		}
	}
	trayIcon->setIcon(*icon);
}

// Puts Quit nearest the tray. Example: on a 1080-pixel-high screen a point at y 20 is in the top
// half, so Quit comes first.
void MainWindow::trayAboutToShow() {
	QPoint point = trayIcon ? trayIcon->geometry().center() : QPoint();
	if (point.isNull()) {
		point = QCursor::pos();
	}
	const QScreen *screen = QGuiApplication::screenAt(point);
	// With no screen at the point the menu keeps its previous contents.
	if (!screen) {
		return;
	}
	trayMenu->clear();
	if (point.y() < screen->geometry().height() / 2) {
		trayMenu->addAction(qaQuit);
		trayMenu->addAction(qaShow);
		trayMenu->addSeparator();
		trayMenu->addAction(qaAudioDeaf);
		trayMenu->addAction(qaAudioMute);
	} else {
		trayMenu->addAction(qaAudioMute);
		trayMenu->addAction(qaAudioDeaf);
		trayMenu->addSeparator();
		trayMenu->addAction(qaShow);
		trayMenu->addAction(qaQuit);
	}
}

void MainWindow::on_Icon_activated(QSystemTrayIcon::ActivationReason reason) {
	switch (reason) {
	case QSystemTrayIcon::DoubleClick:
	case QSystemTrayIcon::Trigger:
	case QSystemTrayIcon::MiddleClick:
		// A window hidden into the tray comes back too, not only a minimised one.
		if (isMinimized() || !isVisible()) {
			showRaiseWindow();
		} else {
			showMinimized();
		}
		break;
	default:
		break;
	}
}

void MainWindow::showRaiseWindow() {
	if (isMinimized()) {
		// Clears only the minimised flag, keeping maximised or full-screen state, before showing
		// and raising.
		setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
	}
	show();
	raise();
	activateWindow();
}

void MainWindow::on_qaQuit_triggered() {
	// close() runs closeEvent, which quits without asking because of this flag.
	suppressQuitQuestion = true;
	close();
}

void MainWindow::on_qaHide_triggered() {
	hide();
}
