// Slots of the Server menu that open the server information and the access tokens.

#include "ui/main/CloseDialog.h"
#include "ui/main/MainWindow.h"

#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/admin/ServerInformation.h"
#include "ui/admin/Tokens.h"

void MainWindow::on_qaServerInformation_triggered() {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!handler) {
		return;
	}
	auto *dialog = new ServerInformation(
	    ServerInformation::Facts::collect(*handler, *g_globalState, ClientUser::all().size()), this);
	dialog->setAttribute(Qt::WA_DeleteOnClose, true);
	dialog->show();
}

void MainWindow::on_qaServerTokens_triggered() {
	closeDialog(tokens);
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!handler || !g_globalState->database) {
		return;
	}
	// Tokens go only to the server they were kept for: after a reconnect elsewhere the dialog's
	// list stays in the database and is not sent.
	auto send = [](const QByteArray &digest, const QStringList &list) {
		const ServerHandlerPtr current = g_globalState->serverHandler;
		if (current && current->serverDigest() == digest) {
			current->setTokens(list);
		}
	};
	tokens = new Tokens(*g_globalState->database, handler->serverDigest(), send, this);
	tokens->show();
}
