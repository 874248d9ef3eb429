// Sending chat from the chat bar and the text shortcuts, and the chat bar's keys.
#include "ui/main/MainWindow.h"

#include "core/DisplayText.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/log/LogDocument.h"
#include "ui/log/Markdown.h"

#include <QtGui/QClipboard>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <climits>

namespace {

/// Plain text as message HTML: escaped, every line break one "<br>", every space kept.
QString plainTextToHtml(const QString &text) {
	// Escaping runs first, so the "<br>" and "&nbsp;" added afterwards stay markup. CRLF is folded
	// before a lone CR, so "a\r\nb" yields one break, not two.
	QString html = text.toHtmlEscaped();
	html.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
	html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
	// Each space becomes "&nbsp;", so runs of spaces survive HTML's whitespace collapsing. For
	// example, "a  b" keeps both spaces.
	html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
	return html;
}

// Expects g_globalState to be set. Returns null when no user holds the own session id.
Channel *ownChannel() {
	ClientUser *self = ClientUser::get(g_globalState->sessionId);
	return self ? self->channel.get() : nullptr;
}

} // namespace

// The chat bar is cleared even when sendChatbarMessage returns without sending, for example while
// disconnected.
void MainWindow::sendChatbarText(QString text, bool plain) {
	sendChatbarMessage(plain ? plainTextToHtml(text) : markdownToHtml(text));
	if (qteChat) {
		qteChat->clear();
	}
}

void MainWindow::sendChatbarMessage(QString message) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Nothing is sent while the session id is 0 or there is no connection.
	if (g_globalState->sessionId == 0 || !handler) {
		return;
	}

	const QModelIndex current = qtvUsers ? qtvUsers->currentIndex() : QModelIndex();
	ClientUser *selectedUser = userModel ? userModel->getUser(current) : nullptr;
	Channel *selectedChannel = userModel ? userModel->getChannel(current) : nullptr;

	Channel *target = ownChannel();
	// With this setting, a selected other user gets a private message instead, and a selected
	// channel becomes the target. Selecting oneself, or nothing, falls back to the own channel.
	if (g_globalState->settings.use_selected_item_as_chatbar_target) {
		if (selectedUser && selectedUser->session != g_globalState->sessionId) {
			sendUserMessage(*handler, selectedUser, message);
			return;
		}
		if (selectedChannel) {
			target = selectedChannel;
		}
	}
	if (!target) {
		return;
	}
	handler->sendChannelTextMessage(static_cast< unsigned int >(target->id), message, false);
	logChannelMessage(target, message);
}

void MainWindow::sendUserMessage(ServerHandler &handler, ClientUser *user, const QString &message) {
	handler.sendUserTextMessage(user->session, message);
	Log::log(Log::TextMessage, tr("To %1: %2").arg(Log::formatClientUser(user, Log::SpanTarget), message),
	         tr("Message to %1").arg(DisplayText::cut(user->name)), true);
}

void MainWindow::logChannelMessage(Channel *channel, const QString &message) {
	Log::log(Log::TextMessage, tr("To %1: %2").arg(Log::formatChannel(channel), message),
	         tr("Message to channel %1").arg(DisplayText::cut(channel->name)), true);
}

// Acts on the press only; the release (down false) is ignored. The text comes from the shortcut's
// data.
void MainWindow::on_gsSendTextMessage_triggered(bool down, QVariant data) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!down || !handler || g_globalState->sessionId == 0) {
		return;
	}
	const QString message = data.toString();
	Channel *channel = ownChannel();
	if (message.isEmpty() || !channel) {
		return;
	}
	handler->sendChannelTextMessage(static_cast< unsigned int >(channel->id), message, false);
	logChannelMessage(channel, message);
}

void MainWindow::on_gsSendClipboardTextMessage_triggered(bool down, QVariant) {
	if (!down) {
		return;
	}
	const QString text = QApplication::clipboard()->text();
	// An empty clipboard sends nothing.
	if (!text.isEmpty()) {
		// Clipboard text is plain text: it goes out as the chat bar's plain sending makes it.
		sendChatbarMessage(plainTextToHtml(text));
	}
}

void MainWindow::on_qteChat_ctrlSpacePressed() {
	if (!qteChat) {
		return;
	}
	// Every known user is offered as a candidate. completeAtCursor returns the completed user's
	// session, or 0 for none, and a match is also selected in the tree.
	QVector< ChatCompletionUser > users;
	for (const ClientUser *user : ClientUser::all()) {
		users.append({user->name, user->session});
	}
	const unsigned int session = qteChat->completeAtCursor(users);
	ClientUser *user = session != 0 ? ClientUser::get(session) : nullptr;
	if (user && userModel && qtvUsers) {
		qtvUsers->setCurrentIndex(userModel->index(user));
	}
}

void MainWindow::on_qteChat_tabPressed() {
	if (!qteChat) {
		return;
	}
	const QString text = qteChat->toPlainText();
	// A leading "@" is removed and the cursor moved to the end before completion. For example,
	// "@al" becomes "al" and is then completed as with Ctrl+Space.
	if (text.startsWith(QLatin1Char('@'))) {
		qteChat->setPlainText(text.mid(1));
		QTextCursor cursor = qteChat->textCursor();
		cursor.movePosition(QTextCursor::End);
		qteChat->setTextCursor(cursor);
		on_qteChat_ctrlSpacePressed();
	} else {
		// The window's focus cycle: log view, chat bar, user tree.
		cycleFocus();
	}
}

void MainWindow::on_qteChat_backtabPressed() {
	focusPreviousChild();
}

void MainWindow::logChangeNotPermanent(const QString &actionName, ClientUser *user) const {
	Log::log(Log::Warning, tr("\"%1\" could not be saved permanently and is lost on restart because %2 does not "
	                          "have a certificate.")
	                           .arg(actionName, Log::formatClientUser(user, Log::SpanTarget)));
}

ServerTextLimits MainWindow::serverTextLimits() {
	ServerTextLimits limits;
	if (g_globalState) {
		// Without global state, the limits keep the defaults of ServerTextLimits.
		limits.allowHtml = g_globalState->serverAllowHtml;
		limits.maxMessageLength = g_globalState->maxMessageLength;
		limits.maxImageMessageLength = g_globalState->maxImageMessageLength;
	}
	return limits;
}

RichTextServices MainWindow::richTextServices() {
	RichTextServices services;
	services.compressImageToHtml = [](const QImage &image, unsigned int maxLength) {
		// The limit is clamped before narrowing, so a value above INT_MAX becomes INT_MAX instead
		// of wrapping to a negative int.
		return Log::compressImageToHtml(image, static_cast< int >(std::min< unsigned int >(maxLength, INT_MAX)));
	};
	// The parent widget is ignored; only the second member of openImageFile's pair is returned.
	services.openImageFile = [this](QWidget *) { return openImageFile().second; };
	// The document is created with the given parent, which owns it.
	services.createDocument = [](QObject *parent) -> QTextDocument * { return new LogDocument(parent); };
	return services;
}

void MainWindow::applyServerTextLimits() {
	qteChat->setServerLimits(serverTextLimits());
}
