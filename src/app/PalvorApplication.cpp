/*
 * Routes desktop file-open events and session-end requests to the main window through the global
 * state, and does nothing when either the state or the window is absent.
 */
#include "app/PalvorApplication.h"

#include "core/ProcessEnvironment.h"

#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QtDebug>
#include <QtGui/QFileOpenEvent>

PalvorApplication::PalvorApplication(int &argc, char **argv) : QApplication(argc, argv) {}

PalvorApplication::~PalvorApplication() = default;

bool PalvorApplication::event(QEvent *event) {
	if (event->type() == QEvent::FileOpen) {
		openFile(static_cast< QFileOpenEvent * >(event)->url());
		// Returning true marks the event as handled, so QApplication::event never sees it.
		return true;
	}
	return QApplication::event(event);
}

bool PalvorApplication::nativeEventFilter(const QByteArray &, void *, long *) {
	return false;
}

void PalvorApplication::openFile(const QUrl &url) {
	if (g_globalState && g_globalState->mainWindow) {
		g_globalState->mainWindow->openUrl(url);
	}
}

void PalvorApplication::commitSessionData() {
	if (!g_globalState || !g_globalState->mainWindow) {
		return;
	}
	// The normal-quit flag is saved at once rather than left for the quit, since the warning below
	// expects the session to end.
	g_globalState->settings.palvor_has_quit_normally = true;
	g_globalState->settings.save();
	g_globalState->mainWindow->suppressQuitQuestion = true;
	qWarning("Session likely ending. Suppressing ask on quit");
}

void PalvorApplication::onCommitDataRequest(QSessionManager &) {
	commitSessionData();
}

QString PalvorApplication::applicationVersionRootPath() {
	return versionRootPath();
}

#include "moc_PalvorApplication.cpp"
