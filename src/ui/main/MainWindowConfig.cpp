// The Configure menu's settings dialog and what accepting it changes in the window.

#include "ui/main/MainWindow.h"

#include "branding/Branding.h"
#include "model/UserModel.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/config/ConfigDialog.h"
#include "ui/main/TalkingUI.h"
#include "ui/widgets/ModalDialog.h"

void MainWindow::on_qaConfigDialog_triggered() {
	ConfigDialog *dialog = new ConfigDialog(this);
	if (TalkingUI *talking = g_globalState->talkingUI) {
		// Apply as well as OK: the talking window's titles, sizes and lifetimes follow at once.
		connect(dialog, &ConfigDialog::settingsAccepted, talking, &TalkingUI::on_settingsChanged);
	}
	g_globalState->inConfigDialog = true;

	if (runModalDialog(*dialog) == QDialog::Accepted) {
		const Settings &settings = g_globalState->settings;
		applyViewSettings(false);
		updateTransmitModeComboBox(settings.transmit_mode);
		updateTrayIcon();
		if (userModel) {
			userModel->forceVisualUpdate();
		}
		if (settings.requireRestartToApply) {
			MessageBoxSpec box;
			box.icon = QMessageBox::Question;
			box.title = Drenot::brand(tr("Restart Palvor?"));
			box.text =
			    Drenot::brand(tr("Some settings will only apply after a restart of Palvor. Restart Palvor now?"));
			box.buttons = QMessageBox::Yes | QMessageBox::No;
			box.defaultButton = QMessageBox::No;
			box.parent = this;
			if (MessageBox::show(box) == QMessageBox::Yes) {
				suppressQuitQuestion = true;
				restartOnQuit = true;
				close();
			}
		}
	}

	g_globalState->inConfigDialog = false;
	delete dialog;
}
