// The Server, Self and Configure menus as they are rebuilt before showing, and the Help and
// Developer actions.

#include "ui/main/MainWindow.h"

#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/main/AboutDialog.h"
#include "ui/main/DeveloperConsole.h"
#include "ui/main/TalkingUI.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

// The menu is rebuilt each time it opens, so the change-name entry and serverContextActions appear
// only when they exist at that moment. Hide is offered only when a system tray is available.
void MainWindow::on_qmServer_aboutToShow() {
	qmServer->clear();
	qmServer->addAction(qaServerConnect);
	// The change-name action is found by object name among the window's children. When it is
	// absent, its entry is skipped.
	if (QAction *changeName = findChild< QAction * >(QStringLiteral("qaDrenotChangeName"))) {
		qmServer->addAction(changeName);
	}
	qmServer->addSeparator();
	qmServer->addAction(qaServerDisconnect);
	qmServer->addAction(qaServerInformation);
	qmServer->addAction(qaSearch);
	qmServer->addAction(qaServerTokens);
	qmServer->addAction(qaServerUserList);
	qmServer->addAction(qaServerBanList);
	qmServer->addSeparator();
	if (QSystemTrayIcon::isSystemTrayAvailable()) {
		qmServer->addAction(qaHide);
	}
	qmServer->addAction(qaQuit);

	// Without global state the permissions are 0 and both list entries are disabled. Each list
	// entry is enabled when any bit of its mask is set in rootPermissions. A sessionId of 0 counts
	// as not connected.
	const unsigned int permissions = g_globalState ? g_globalState->rootPermissions : 0;
	const bool connected = g_globalState && g_globalState->sessionId != 0;
	qaServerBanList->setEnabled((permissions & 0x20001u) != 0);
	qaServerUserList->setEnabled((permissions & 0x40001u) != 0);
	qaServerInformation->setEnabled(connected);
	qaServerTokens->setEnabled(connected);
	if (!serverContextActions.isEmpty()) {
		qmServer->addSeparator();
		for (QAction *action : serverContextActions) {
			qmServer->addAction(action);
		}
	}
}

// Entries about the own user are disabled while there is no session or the user is not found.
// Register needs userId below 0, a non-empty hash and a permission bit. Priority speaker also
// needs a server version of at least v1_2_3.
void MainWindow::on_qmSelf_aboutToShow() {
	const ClientUser *self =
	    g_globalState && g_globalState->sessionId != 0 ? ClientUser::get(g_globalState->sessionId) : nullptr;
	const unsigned int permissions = g_globalState ? g_globalState->rootPermissions : 0;
	qaServerTexture->setEnabled(self != nullptr);
	qaSelfComment->setEnabled(self != nullptr);
	qaServerTextureRemove->setEnabled(self && !self->textureHash.isEmpty());
	qaSelfRegister->setEnabled(self && self->userId < 0 && !self->hash.isEmpty() && (permissions & 0x80001u) != 0);
	const ServerHandlerPtr handler = g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
	const bool prioritySpeakers = self && handler && handler->serverVersion >= ServerVersions::v1_2_3;
	qaSelfPrioritySpeaker->setEnabled(prioritySpeakers && (permissions & 0x11u) != 0);
	qaSelfPrioritySpeaker->setChecked(prioritySpeakers && self->prioritySpeaker);
}

// Talking means a talk state other than Passive or MutedTalking, and no session counts as Passive.
// Both attenuation flags are off whenever the user is not talking.
void MainWindow::userStateChanged() {
	const Settings &settings = g_globalState->settings;
	if (settings.display_talking_state_in_tray) {
		updateTrayIcon();
	}
	const ClientUser *self = g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
	const Settings::TalkState talk = self ? self->talkState.load() : Settings::TalkState::Passive;
	const bool talking = self && talk != Settings::TalkState::Passive && talk != Settings::TalkState::MutedTalking;
	// The audio output reads both flags.
	g_globalState->attenuateOthers = talking && settings.attenuate_external_applications_on_talk;
	g_globalState->prioritySpeakerAttenuation =
	    talking && settings.attenuate_users_on_priority_speaker && self->prioritySpeaker;
}

// Every entry but qaConfigDialog is removed and added again on each opening. This way Hide Frame
// appears only in minimal view and the check marks follow the current state.
void MainWindow::on_qmConfig_aboutToShow() {
	for (QAction *action : qmConfig->actions()) {
		if (action != qaConfigDialog) {
			qmConfig->removeAction(action);
			// The separators belong to the menu alone; the other entries are the window's.
			if (action->isSeparator()) {
				delete action;
			}
		}
	}
	qmConfig->addAction(qaAudioWizard);
	qmConfig->addAction(qaConfigCert);
	qmConfig->addSeparator();
	qmConfig->addAction(qaAudioTTS);
	qmConfig->addSeparator();
	qmConfig->addAction(qaConfigMinimal);
	qmConfig->addAction(qaFilterToggle);
	qmConfig->addAction(qaTalkingUIToggle);
	if (g_globalState) {
		qaAudioTTS->setChecked(g_globalState->settings.enable_tts);
		// The check follows the talking UI's visibility, not the stored setting.
		qaTalkingUIToggle->setChecked(g_globalState->talkingUI && g_globalState->talkingUI->isVisible());
		if (g_globalState->settings.minimal_view) {
			qmConfig->addAction(qaConfigHideFrame);
		}
	}
}

void MainWindow::on_qaAudioTTS_triggered() {
	if (g_globalState) {
		g_globalState->settings.enable_tts = qaAudioTTS->isChecked();
	}
}

void MainWindow::on_qaHelpAbout_triggered() {
	AboutDialog dialog(this, appIcon);
	dialog.exec();
}

void MainWindow::on_qaHelpAboutQt_triggered() {
	QMessageBox::aboutQt(this, tr("About Qt"));
}

void MainWindow::on_qaDeveloperConsole_triggered() {
	if (g_globalState && g_globalState->developerConsole) {
		g_globalState->developerConsole->show();
	}
}
