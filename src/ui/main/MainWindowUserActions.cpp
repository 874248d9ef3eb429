// What the user menu's actions do: moderation through the server, the local choices kept by
// certificate hash, registration, friends, comments and avatars, and moves between channels.

#include "ui/main/MainWindow.h"

#include "core/DisplayText.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "platform/MessageBox.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/admin/UserLocalNicknameDialog.h"
#include "ui/main/UserLocalMemory.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAction>

namespace {

// Carries out the user menu's actions on the user returned by getContextMenuUser. Server-side
// changes go out as UserState messages or ServerHandler calls through connection(), which yields
// an empty handler when there is no global state; local mutes, ignores, nicknames and friend names
// go through a short-lived UserLocalMemory over the database and user model. Actions that ask a
// question first record the session number and a QPointer to the user, then check both with
// stillThere afterwards, because the modal dialog's event loop lets the user leave or the session
// pass to someone else. The handler is fetched after the question for the same reason.
ServerHandlerPtr connection() {
	return g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
}

} // namespace

// The QPointer turns null when the remembered object is deleted, so a user who left, or a new user
// holding a reused session number, yields nullptr.
ClientUser *MainWindow::stillThere(unsigned int session, const QPointer< ClientUser > &remembered) {
	ClientUser *user = ClientUser::get(session);
	return user && user == remembered.data() ? user : nullptr;
}

bool MainWindow::askYesNo(const QString &title, const QString &text) {
	MessageBoxSpec box;
	box.icon = QMessageBox::Question;
	box.title = title;
	box.text = text;
	// Rich text because the questions carry HTML; callers escape user names before inserting them.
	box.textFormat = Qt::RichText;
	box.buttons = QMessageBox::Yes | QMessageBox::No;
	box.defaultButton = QMessageBox::No;
	box.parent = this;
	return MessageBox::show(box) == QMessageBox::Yes;
}

void MainWindow::on_qaUserMute_triggered() {
	ClientUser *user = getContextMenuUser();
	const ServerHandlerPtr handler = connection();
	if (!user || !handler) {
		return;
	}
	PalvorProto::UserState state;
	state.set_session(user->session);
	// One click steps toward unmuted: muted clears mute and any suppress together, suppressed
	// alone clears only suppress, and neither sets mute; e.g. a muted, suppressed user gets mute
	// false and suppress false in one message.
	if (user->mute) {
		state.set_mute(false);
		if (user->suppress) {
			state.set_suppress(false);
		}
	} else if (user->suppress) {
		state.set_suppress(false);
	} else {
		state.set_mute(true);
	}
	handler->sendMessage(state, Palvor::Protocol::TCPMessageType::UserState);
}

void MainWindow::on_qaUserDeaf_triggered() {
	ClientUser *user = getContextMenuUser();
	const ServerHandlerPtr handler = connection();
	if (!user || !handler) {
		return;
	}
	PalvorProto::UserState state;
	state.set_session(user->session);
	// Deafen, like priority speaker below, sends the inverse of the flag as currently known
	// locally.
	state.set_deaf(!user->deaf);
	handler->sendMessage(state, Palvor::Protocol::TCPMessageType::UserState);
}

void MainWindow::on_qaUserPrioritySpeaker_triggered() {
	ClientUser *user = getContextMenuUser();
	const ServerHandlerPtr handler = connection();
	if (!user || !handler) {
		return;
	}
	PalvorProto::UserState state;
	state.set_session(user->session);
	state.set_priority_speaker(!user->prioritySpeaker);
	handler->sendMessage(state, Palvor::Protocol::TCPMessageType::UserState);
}

// The member-function pointer picks which local flag to store, and the action's checked state at
// trigger time is the value passed to it.
void MainWindow::applyLocalFlag(QAction *action, const QString &settingName,
                                bool (UserLocalMemory::*set)(ClientUser *, bool) const) {
	ClientUser *user = getContextMenuUser();
	if (!user || !userModel || !g_globalState->database) {
		return;
	}
	// The user's setters announce a change only when the flag really changes.
	const bool remembered = (UserLocalMemory(*g_globalState->database, *userModel).*set)(user, action->isChecked());
	// A false return means the choice was not stored permanently, which the user is told through
	// the log.
	if (!remembered) {
		logChangeNotPermanent(settingName, user);
	}
}

void MainWindow::on_qaUserLocalMute_triggered() {
	// The setting names are translated in the "QObject" context, so they share translations with
	// text there.
	applyLocalFlag(qaUserLocalMute, QCoreApplication::translate("QObject", "Local Mute"),
	               &UserLocalMemory::setLocalMute);
}

void MainWindow::on_qaUserLocalIgnore_triggered() {
	applyLocalFlag(qaUserLocalIgnore, QCoreApplication::translate("QObject", "Ignore Messages"),
	               &UserLocalMemory::setLocalIgnore);
}

void MainWindow::on_qaUserLocalIgnoreTTS_triggered() {
	applyLocalFlag(qaUserLocalIgnoreTTS, QCoreApplication::translate("QObject", "Disable Text-To-Speech"),
	               &UserLocalMemory::setLocalIgnoreTTS);
}

void MainWindow::on_qaUserLocalNickname_triggered() {
	ClientUser *user = getContextMenuUser();
	if (!user || !userModel || !g_globalState->database) {
		return;
	}
	// The dialog gets the session number rather than the user pointer, and its callback logs for
	// whichever user it reports as changed.
	UserLocalNicknameDialog::present(
	    user->session, nicknameDialogs, *g_globalState->database, [this](ClientUser *changed) {
		    logChangeNotPermanent(QCoreApplication::translate("QObject", "Local Nickname Adjustment..."), changed);
	    });
}

void MainWindow::on_qaUserTextMessage_triggered() {
	if (ClientUser *user = getContextMenuUser()) {
		openTextMessageDialog(user);
	}
}

void MainWindow::registerAfterQuestion(ClientUser *user) {
	// Session and pointer are taken before the question so the user can be checked again after it.
	const unsigned int session = user->session;
	const QPointer< ClientUser > remembered(user);
	const bool self = session == g_globalState->sessionId;
	const QString name = user->name.toHtmlEscaped();
	bool yes = false;
	if (self) {
		yes = askYesNo(tr("Register yourself as %1").arg(DisplayText::cut(user->name)),
		               tr("<p>You are about to register yourself on this server. This action cannot be undone, and "
		                  "your username cannot be changed once this is done. You will forever be known as '%1' on "
		                  "this server.</p><p>Are you sure you want to register yourself?</p>")
		                   .arg(name));
	} else {
		yes = askYesNo(tr("Register user %1").arg(DisplayText::cut(user->name)),
		               tr("<p>You are about to register %1 on the server. This action cannot be undone, the username "
		                  "cannot be changed, and as a registered user, %1 will have access to the server even if "
		                  "you change the server password.</p><p>From this point on, %1 will be authenticated with "
		                  "the certificate currently in use.</p><p>Are you sure you want to register %1?</p>")
		                   .arg(name));
	}
	const ServerHandlerPtr handler = connection();
	// Registration is sent only on Yes, with a live connection, and while the same user still
	// holds the session.
	if (yes && handler && stillThere(session, remembered)) {
		handler->registerUser(session);
	}
}

void MainWindow::on_qaUserRegister_triggered() {
	if (ClientUser *user = getContextMenuUser()) {
		registerAfterQuestion(user);
	}
}

void MainWindow::on_qaUserInformation_triggered() {
	ClientUser *user = getContextMenuUser();
	if (const ServerHandlerPtr handler = connection(); user && handler) {
		handler->requestUserStats(user->session, false);
	}
}

void MainWindow::storeFriend() {
	ClientUser *user = getContextMenuUser();
	if (!user || !userModel || !g_globalState->database) {
		return;
	}
	// Add and Update both store the user's current name, so Update refreshes the friend entry
	// after a rename.
	UserLocalMemory(*g_globalState->database, *userModel).setFriendName(user, user->name);
}

void MainWindow::on_qaUserFriendAdd_triggered() {
	storeFriend();
}

void MainWindow::on_qaUserFriendUpdate_triggered() {
	storeFriend();
}

void MainWindow::on_qaUserFriendRemove_triggered() {
	ClientUser *user = getContextMenuUser();
	if (!user || !userModel || !g_globalState->database) {
		return;
	}
	// An empty name is what removes the friend entry.
	UserLocalMemory(*g_globalState->database, *userModel).setFriendName(user, QString());
}

void MainWindow::kickOrBan(bool ban) {
	ClientUser *user = getContextMenuUser();
	if (!user) {
		return;
	}
	const unsigned int session = user->session;
	const QPointer< ClientUser > remembered(user);
	QString reason;
	const QString title = ban ? tr("Banning user %1").arg(DisplayText::cut(user->name))
	                          : tr("Kicking user %1").arg(DisplayText::cut(user->name));
	// Cancelling aborts, but an empty reason is accepted and sent as is.
	if (!askForText(this, title, tr("Enter reason"), QLineEdit::Normal, reason)) {
		return;
	}
	const ServerHandlerPtr handler = connection();
	if (handler && stillThere(session, remembered)) {
		// The same call serves both actions; ban selects banning over kicking.
		handler->kickBanUser(session, reason, ban);
	}
}

void MainWindow::on_qaUserKick_triggered() {
	kickOrBan(false);
}

void MainWindow::on_qaUserBan_triggered() {
	kickOrBan(true);
}

void MainWindow::on_qaUserCommentReset_triggered() {
	resetContextUserAfterQuestion(
	    tr("Are you sure you want to reset the comment of user %1?"),
	    [](ServerHandler &handler, unsigned int session) { handler.setUserComment(session, QString()); });
}

void MainWindow::on_qaUserTextureReset_triggered() {
	resetContextUserAfterQuestion(
	    tr("Are you sure you want to reset the avatar of user %1?"),
	    [](ServerHandler &handler, unsigned int session) { handler.setUserTexture(session, QByteArray()); });
}

void MainWindow::resetContextUserAfterQuestion(const QString &question,
                                               const std::function< void(ServerHandler &, unsigned int) > &reset) {
	ClientUser *user = getContextMenuUser();
	if (!user) {
		return;
	}
	const unsigned int session = user->session;
	const QPointer< ClientUser > remembered(user);
	// The name is cut and escaped before going into the rich-text question.
	const bool yes = askYesNo(QStringLiteral("Drenot"), question.arg(DisplayText::cut(user->name).toHtmlEscaped()));
	const ServerHandlerPtr handler = connection();
	// The question runs an event loop: the user may have left, or another taken the session.
	if (yes && handler && stillThere(session, remembered)) {
		reset(*handler, session);
	}
}

void MainWindow::on_qaUserJoin_triggered() {
	ClientUser *user = getContextMenuUser();
	const ServerHandlerPtr handler = connection();
	// Join moves the own session into the chosen user's channel; a user without a channel is
	// skipped.
	if (user && handler && user->channel.get()) {
		handler->joinChannel(g_globalState->sessionId, static_cast< unsigned int >(user->channel->id));
	}
}

void MainWindow::on_qaUserMove_triggered() {
	ClientUser *user = getContextMenuUser();
	const ServerHandlerPtr handler = connection();
	const ClientUser *self = ClientUser::get(g_globalState->sessionId);
	// Move is the reverse of Join: the chosen user is moved into the own channel, which must be
	// known.
	if (user && handler && self && self->channel.get()) {
		handler->joinChannel(user->session, static_cast< unsigned int >(self->channel->id));
	}
}
