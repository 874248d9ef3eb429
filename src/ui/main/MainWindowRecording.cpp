// The recording action: the window keeps one recorder dialog at a time.

#include "ui/main/MainWindow.h"

#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/audio/VoiceRecorderDialog.h"

void MainWindow::on_qaRecording_triggered() {
	if (voiceRecorderDialog) {
		voiceRecorderDialog->show();
		voiceRecorderDialog->raise();
		voiceRecorderDialog->activateWindow();
		return;
	}
	voiceRecorderDialog = new VoiceRecorderDialog(this);
	connect(voiceRecorderDialog, &QDialog::finished, this, &MainWindow::voiceRecorderDialog_finished);
	// The recording belongs to the connection; its end closes the dialog.
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		connect(handler.get(), &ServerHandler::disconnected, voiceRecorderDialog, &QDialog::reject);
	}
	voiceRecorderDialog->show();
}

void MainWindow::voiceRecorderDialog_finished(int) {
	if (voiceRecorderDialog) {
		voiceRecorderDialog->deleteLater();
		voiceRecorderDialog = nullptr;
	}
}
