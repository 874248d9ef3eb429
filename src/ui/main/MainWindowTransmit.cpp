// The transmit mode switch, push-to-mute, the mute-cue question and the push-to-talk window of the
// main window.
#include "ui/main/MainWindow.h"

#include "ui/widgets/PVComboBox.h"

#include "model/UserModel.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/PTTButtonWidget.h"

#include <QtWidgets/QComboBox>

// Switches the transmit mode among Continuous, Voice Activity and Push-to-Talk from the combo box,
// the global shortcuts and a cycling shortcut, and handles push-to-mute, the floating push-to-talk
// button and a one-time question about the mute cue. Every mode change goes through
// setTransmissionMode, which stores the mode, publishes the settings, logs it and emits
// transmissionModeChanged. updateTransmitModeComboBox mirrors a mode back into the combo box by
// its integer value, so the combo box entries must stay in enum order 0 to 2.
// applyPttWindowSettings creates or destroys the button window from the current settings.
void MainWindow::setTransmissionMode(Settings::AudioTransmit mode) {
	Settings &settings = g_globalState->settings;
	// An unchanged mode returns early, so a repeated shortcut press neither republishes the
	// settings, nor logs, nor emits the signal again.
	if (settings.transmit_mode == mode) {
		return;
	}
	settings.transmit_mode = mode;
	g_globalState->publishSettings();

	switch (mode) {
	case Settings::AudioTransmit::Continuous:
		Log::log(Log::Information, tr("Transmit Mode set to Continuous"));
		break;
	case Settings::AudioTransmit::VAD:
		Log::log(Log::Information, tr("Transmit Mode set to Voice Activity"));
		break;
	case Settings::AudioTransmit::PushToTalk:
		Log::log(Log::Information, tr("Transmit Mode set to Push-to-Talk"));
		break;
	}
	emit transmissionModeChanged(mode);
}

void MainWindow::qcbTransmitMode_activated(int index) {
	// The index is cast straight to the enum, so anything outside 0..2, such as -1 for an empty
	// selection, is ignored.
	if (index >= 0 && index <= 2) {
		setTransmissionMode(static_cast< Settings::AudioTransmit >(index));
	}
}

void MainWindow::updateTransmitModeComboBox(Settings::AudioTransmit mode) {
	const int index = static_cast< int >(mode);
	if (qcbTransmitMode && index >= 0 && index <= 2) {
		qcbTransmitMode->setCurrentIndex(index);
	}
}

void MainWindow::on_gsCycleTransmitMode_triggered(bool down, QVariant) {
	// Only the press acts; acting on the release too would advance the cycle twice per keystroke.
	if (!down) {
		return;
	}
	// The cycle runs Continuous, then VAD, then PushToTalk, then back to Continuous.
	switch (g_globalState->settings.transmit_mode) {
	case Settings::AudioTransmit::Continuous:
		setTransmissionMode(Settings::AudioTransmit::VAD);
		break;
	case Settings::AudioTransmit::VAD:
		setTransmissionMode(Settings::AudioTransmit::PushToTalk);
		break;
	case Settings::AudioTransmit::PushToTalk:
		setTransmissionMode(Settings::AudioTransmit::Continuous);
		break;
	}
}

void MainWindow::on_gsTransmitModePushToTalk_triggered(bool down, QVariant) {
	if (down) {
		setTransmissionMode(Settings::AudioTransmit::PushToTalk);
	}
}

void MainWindow::on_gsTransmitModeContinuous_triggered(bool down, QVariant) {
	if (down) {
		setTransmissionMode(Settings::AudioTransmit::Continuous);
	}
}

void MainWindow::on_gsTransmitModeVAD_triggered(bool down, QVariant) {
	if (down) {
		setTransmissionMode(Settings::AudioTransmit::VAD);
	}
}

void MainWindow::on_PushToMute_triggered(bool down, QVariant) {
	// Push-to-mute follows the key both ways, down mutes and up unmutes, and the tray icon and
	// tree are redrawn so the indicators match.
	g_globalState->pushToMute = down;
	updateTrayIcon();
	if (userModel) {
		userModel->forceVisualUpdate();
	}
}

void MainWindow::applyPttWindowSettings() {
	Settings &settings = g_globalState->settings;
	if (settings.display_ptt_window && settings.transmit_mode == Settings::AudioTransmit::PushToTalk) {
		// The window is made once and reused; its saved geometry is restored unless window states
		// are prevented or none was saved.
		if (!pttButtonWindow) {
			pttButtonWindow = new PTTButtonWidget(settings);
			pttButtonWindow->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
			if (!settings.prevent_window_states && !settings.ptt_window_geometry.isEmpty()) {
				pttButtonWindow->restoreGeometry(settings.ptt_window_geometry);
			}
			connect(pttButtonWindow.data(), &PTTButtonWidget::triggered, this, &MainWindow::on_PushToTalk_triggered);
		}
		pttButtonWindow->show();
	} else if (pttButtonWindow) {
		// deleteLater defers destruction to the event loop, and clearing the pointer makes the
		// next qualifying call build a fresh window.
		pttButtonWindow->deleteLater();
		pttButtonWindow = nullptr;
	}
}

void MainWindow::on_muteCuePopup_triggered() {
	Settings &settings = g_globalState->settings;
	// Asked at most once, and never while the configuration dialog is open; the flag is set before
	// the modal box so a trigger during its event loop returns early.
	if (settings.mute_cue_popup_shown || g_globalState->inConfigDialog) {
		return;
	}
	settings.mute_cue_popup_shown = true;

	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	box.title = QStringLiteral("Drenot");
	box.text = tr("That sound was the mute cue. It activates when you speak while muted. Would you like to keep it "
	              "enabled?");
	box.buttons = QMessageBox::Yes | QMessageBox::No;
	box.defaultButton = QMessageBox::Yes;
	// Escape counts as Yes, so only an explicit No turns the cue off and publishes that change.
	box.escapeButton = QMessageBox::Yes;
	box.parent = this;
	if (MessageBox::show(box) == QMessageBox::No) {
		settings.play_mute_cue = false;
		g_globalState->publishSettings();
	}
}
