// What the Self and Server menus' actions do for the own user and the server's lists, and the
// wizards and help entries of the Configure and Help menus.

#include "ui/main/MainWindow.h"

#include "audio/AudioInput.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "platform/MessageBox.h"
#include "plugins/PluginManager.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/UserEdit.h"
#include "ui/audio/AudioWizard.h"
#include "ui/connect/CertWizard.h"
#include "ui/main/CloseDialog.h"
#include "ui/main/PositionalAudioViewer.h"
#include "ui/widgets/ModalDialog.h"
#include "web/VersionCheck.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWhatsThis>

namespace {

/// The largest avatar, in pixels each way, that is sent.
constexpr int kMaxAvatarSide = 1024;

// Null when there is no global state, no session (sessionId 0), or ClientUser::get finds no user.
// Each slot below checks for that.
ClientUser *ownUser() {
	return g_globalState && g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
}

} // namespace

// Sends an empty UserList request when connected. Any open user editor is closed either way.
void MainWindow::on_qaServerUserList_triggered() {
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		handler->sendMessage(PalvorProto::UserList(), Palvor::Protocol::TCPMessageType::UserList);
	}
	closeDialog(userEdit);
}

// The message has only query set. The ban editor is closed even without a connection.
void MainWindow::on_qaServerBanList_triggered() {
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		PalvorProto::BanList query;
		query.set_query(true);
		handler->sendMessage(query, Palvor::Protocol::TCPMessageType::BanList);
	}
	closeDialog(banEditor);
}

void MainWindow::on_qaSelfPrioritySpeaker_triggered() {
	const ClientUser *self = ownUser();
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!self || !handler) {
		return;
	}
	PalvorProto::UserState state;
	state.set_session(self->session);
	// The request asks for the opposite of the current flag. The local flag is not changed here.
	state.set_priority_speaker(!self->prioritySpeaker);
	handler->sendMessage(state, Palvor::Protocol::TCPMessageType::UserState);
}

// The own user is checked again after the file dialog, since the session can change while the
// dialog is open.
void MainWindow::on_qaServerTexture_triggered() {
	if (!ownUser()) {
		return;
	}
	const QPair< QByteArray, QImage > chosen = openImageFile();
	if (chosen.first.isEmpty()) {
		return;
	}
	// Example: a 1024 × 1024 image passes, and 1025 × 800 is refused with a plain-text warning.
	// The raw file bytes, not the decoded image, are what gets sent.
	if (chosen.second.width() > kMaxAvatarSide || chosen.second.height() > kMaxAvatarSide) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.title = QStringLiteral("Drenot");
		box.text = tr("The image is %1 × %2 pixels; an avatar may be at most %3 × %3 pixels.")
		               .arg(chosen.second.width())
		               .arg(chosen.second.height())
		               .arg(kMaxAvatarSide);
		box.textFormat = Qt::PlainText;
		box.parent = this;
		MessageBox::show(box);
		return;
	}
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (const ClientUser *self = ownUser(); self && handler) {
		handler->setUserTexture(self->session, chosen.first);
	}
}

void MainWindow::on_qaServerTextureRemove_triggered() {
	const ClientUser *self = ownUser();
	if (const ServerHandlerPtr handler = g_globalState->serverHandler; self && handler) {
		// An empty array asks for the avatar to be removed.
		handler->setUserTexture(self->session, QByteArray());
	}
}

void MainWindow::on_qaSelfRegister_triggered() {
	if (ClientUser *self = ownUser()) {
		registerAfterQuestion(self);
	}
}

void MainWindow::on_qaAudioWizard_triggered() {
	AudioWizardServices services;
	// Choosing text to speech in the wizard only checks the menu action. setChecked does not emit
	// triggered, so on_qaAudioTTS_triggered does not run here.
	services.textToSpeechChosen = [this] { qaAudioTTS->setChecked(true); };
	AudioWizard wizard(this, std::move(services));
	runModalDialog(wizard);
}

void MainWindow::on_qaConfigCert_triggered() {
	CertWizard wizard(this);
	runModalDialog(wizard);
}

void MainWindow::on_qaHelpVersionCheck_triggered() {
	// The check is not kept here. As its parent, the window deletes it at the latest along with
	// itself.
	new VersionCheck(false, this);
}

void MainWindow::on_qaHelpWhatsThis_triggered() {
	QWhatsThis::enterWhatsThisMode();
}

void MainWindow::on_qaAudioReset_triggered() {
	if (const AudioInputPtr input = g_globalState->audioInput) {
		input->requestProcessorReset();
	}
}

// Returning null means no dock and toolbar popup appears unless the layout is Custom and unlocked.
// The returned menu is parented to the window.
QMenu *MainWindow::createPopupMenu() {
	const Settings &settings = g_globalState->settings;
	if (settings.window_layout != Settings::WindowLayout::Custom || settings.lock_layout) {
		return nullptr;
	}
	auto *menu = new QMenu(this);
	menu->addAction(qdwChat->toggleViewAction());
	menu->addAction(qdwLog->toggleViewAction());
	menu->addAction(qtIconToolbar->toggleViewAction());
	return menu;
}

void MainWindow::on_qaAudioUnlink_triggered() {
	if (PluginManager *plugins = g_globalState->pluginManager) {
		plugins->unlinkPositionalData();
	}
}

void MainWindow::on_qaPositionalAudioViewer_triggered() {
	// Triggering again only raises the open viewer. The viewer deletes itself once finished.
	if (positionalAudioViewer) {
		positionalAudioViewer->raise();
		return;
	}
	positionalAudioViewer = new PositionalAudioViewer();
	connect(positionalAudioViewer, &QDialog::finished, positionalAudioViewer, &QObject::deleteLater);
	positionalAudioViewer->show();
}
