// What the user tree asks of the window: the tooltip of a comment that was fetched for it, the view
// of another user's comment, the editor of the own comment and the message dialog for a user.

#include "ui/main/MainWindow.h"

#include "core/DisplayText.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/log/Log.h"
#include "ui/log/RichTextEditor.h"
#include "ui/log/TextMessage.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QCursor>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

#include <optional>

namespace {

/// The comment text of a user whose comment is known only by its hash, from the local cache;
/// empty when it is not there either.
QString cachedComment(const ClientUser &user) {
	if (!user.comment.isEmpty() || user.commentHash.isEmpty() || !g_globalState->database) {
		return user.comment;
	}
	return QString::fromUtf8(g_globalState->database->blob(user.commentHash));
}

} // namespace

void MainWindow::showFetchedComment(const QModelIndex &index, bool atRow) {
	if (!userModel || !index.isValid()) {
		return;
	}
	const QString text = userModel->data(index, Qt::ToolTipRole).toString();
	if (text.isEmpty()) {
		return;
	}
	const QPoint position =
	    atRow ? qtvUsers->viewport()->mapToGlobal(qtvUsers->visualRect(index).bottomRight()) : QCursor::pos();
	QToolTip::showText(position, text, qtvUsers);
}

void MainWindow::openCommentView(uint session) {
	ClientUser *user = ClientUser::get(session);
	if (!user) {
		return;
	}
	if (session == g_globalState->sessionId) {
		on_qaSelfComment_triggered();
	} else {
		contextUser = user;
		on_qaUserCommentView_triggered();
	}
}

void MainWindow::prepareEditor(RichTextEditor &editor) {
	editor.setServices(richTextServices());
	editor.setServerLimits(serverTextLimits());
}

std::optional< QString > MainWindow::commentOrRequest(const ClientUser &user) {
	const QString comment = cachedComment(user);
	if (!comment.isEmpty() || user.commentHash.isEmpty()) {
		return comment;
	}
	// The model opens the view again when the text arrives.
	if (userModel) {
		userModel->pendingCommentSession = ~user.session;
	}
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		PalvorProto::RequestBlob request;
		request.add_session_comment(user.session);
		handler->sendMessage(request, Palvor::Protocol::TCPMessageType::RequestBlob);
	}
	return std::nullopt;
}

void MainWindow::on_qaUserCommentView_triggered() {
	ClientUser *user = getContextMenuUser();
	contextUser.clear();
	const std::optional< QString > comment = user ? commentOrRequest(*user) : std::nullopt;
	if (!comment) {
		return;
	}
	if (userModel) {
		userModel->seenComment(userModel->index(user));
	}
	auto *view = new TextMessage(this, tr("View comment on user %1").arg(DisplayText::cut(user->name)), false);
	prepareEditor(*view->rteMessage);
	// Another user's comment is outside HTML: shown only as the log's check lets it through.
	view->rteMessage->setText(Log::validHtml(*comment), true);
	view->setAttribute(Qt::WA_DeleteOnClose, true);
	view->show();
}

void MainWindow::on_qaSelfComment_triggered() {
	ClientUser *self = g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
	const std::optional< QString > comment = self ? commentOrRequest(*self) : std::nullopt;
	if (!comment) {
		return;
	}
	const unsigned int session = self->session;
	TextMessage dialog(this, tr("Change your comment"), false);
	prepareEditor(*dialog.rteMessage);
	dialog.rteMessage->setText(*comment, false);
	const int result = runModalDialog(dialog);

	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (result != QDialog::Accepted || !ClientUser::get(session) || !handler) {
		return;
	}
	const QString text = dialog.rteMessage->text();
	handler->setUserComment(session, text);
	if (!text.isEmpty() && g_globalState->database) {
		const QByteArray utf8 = text.toUtf8();
		g_globalState->database->setBlob(QCryptographicHash::hash(utf8, QCryptographicHash::Sha1), utf8);
	}
}

void MainWindow::openTextMessageDialog(ClientUser *user) {
	if (!user) {
		return;
	}
	const unsigned int session = user->session;
	const QPointer< ClientUser > remembered(user);
	TextMessage dialog(this, tr("Sending message to %1").arg(DisplayText::cut(user->name)), false);
	prepareEditor(*dialog.rteMessage);
	const int result = runModalDialog(dialog);

	// The user may have left while the dialog was open, and a newcomer taken the session.
	ClientUser *target = stillThere(session, remembered);
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (result != QDialog::Accepted || !target || !handler) {
		return;
	}
	const QString message = dialog.rteMessage->text();
	if (message.isEmpty()) {
		return;
	}
	sendUserMessage(*handler, target, message);
}
