// What the user tree's context menus and the chat bar act on: the target of the current row or of
// the pending menu, the permissions the server reported for it, and the chat bar's placeholder.

#include "ui/main/MainWindow.h"

#include "core/DisplayText.h"
#include "model/ChanACL.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"

#include <QtWidgets/QTreeView>

namespace {

bool connected() {
	return g_globalState && g_globalState->sessionId != 0;
}

} // namespace

MainWindow::MenuTarget MainWindow::updateContextMenuTarget() {
	MenuTarget target;
	if (!connected() || !userModel) {
		contextUser.clear();
		contextChannel.clear();
		contextPosition = QPoint();
		return target;
	}
	QModelIndex index;
	if (!contextPosition.isNull()) {
		index = qtvUsers->indexAt(contextPosition);
	}
	if (!index.isValid()) {
		index = qtvUsers->currentIndex();
	}
	target.user = userModel->getUser(index);
	target.channel = index.isValid() ? userModel->getChannel(index) : nullptr;
	// A remembered user who left (his session perhaps given to someone else) is no target.
	if (!target.user) {
		target.user = getContextMenuUser();
	}
	if (!target.channel) {
		target.channel = getContextMenuChannel();
	}
	contextUser = target.user;
	contextChannel = target.channel;
	contextPosition = QPoint();
	return target;
}

std::uint32_t MainWindow::knownPermissions(Channel *channel) {
	if (channel->permissions == 0) {
		if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
			handler->requestChannelPermissions(static_cast< unsigned int >(channel->id));
		}
		// Until the answer arrives the root has what the session start said, any other channel
		// everything.
		channel->permissions = channel->id == 0 ? g_globalState->rootPermissions : ChanACL::All;
	}
	return channel->permissions;
}

void MainWindow::qtvUserCurrentChanged(const QModelIndex &, const QModelIndex &) {
	if (!userModel) {
		return;
	}
	if (!connected()) {
		qteChat->setPlaceholder(tr("<center>Not connected</center>"), true);
		updateMenuPermissions();
		return;
	}
	const QModelIndex current = qtvUsers->currentIndex();
	const ClientUser *user = userModel->getUser(current);
	const Channel *channel = current.isValid() ? userModel->getChannel(current) : nullptr;
	const bool selectedTarget = g_globalState->settings.use_selected_item_as_chatbar_target;
	if (selectedTarget && user && user->session != g_globalState->sessionId) {
		qteChat->setPlaceholder(
		    tr("<center>Type message to user '%1' here</center>").arg(DisplayText::cut(user->name).toHtmlEscaped()));
	} else {
		if (!selectedTarget || !channel) {
			const ClientUser *self = ClientUser::get(g_globalState->sessionId);
			channel = self ? self->channel.get() : nullptr;
		}
		if (channel) {
			qteChat->setPlaceholder(tr("<center>Type message to channel '%1' here</center>")
			                            .arg(DisplayText::cut(channel->name).toHtmlEscaped()));
		}
	}
	updateMenuPermissions();
}

void MainWindow::on_channelStateChanged(Channel *channel, bool refreshTree) {
	if (!userModel) {
		return;
	}
	const QModelIndex current = qtvUsers->currentIndex();
	if (channel && current.isValid() && userModel->getChannel(current) == channel) {
		qtvUserCurrentChanged(current, current);
	}
	if (refreshTree) {
		userModel->forceVisualUpdate();
	}
}
