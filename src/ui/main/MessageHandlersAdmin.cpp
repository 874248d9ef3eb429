// The main window's handlers of cached permissions, access lists, server-defined context actions,
// user statistics and the administration lists that open their dialogs.

#include "ui/main/CloseDialog.h"
#include "ui/main/MainWindow.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/admin/ACLEditor.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/UserEdit.h"
#include "ui/admin/UserInformation.h"
#include "ui/main/ACLEditorSetup.h"

#include <QtCore/QSet>
#include <QtWidgets/QAction>
#include <QtWidgets/QTreeView>
#include <google/protobuf/unknown_field_set.h>

namespace {

/// Every permission bit; what a channel is assumed to allow while its own answer is on the way.
constexpr std::uint32_t kAllPermissions = 0x1F0FFF;

/// Whether the message carried a field of this number with a value its schema does not know (an
/// enumeration value beyond the list, which the parse keeps aside instead of setting the field).
bool hasUnknownField(const google::protobuf::Message &message, int number) {
	const google::protobuf::UnknownFieldSet &unknown = message.GetReflection()->GetUnknownFields(message);
	for (int i = 0; i < unknown.field_count(); ++i) {
		if (unknown.field(i).number() == number) {
			return true;
		}
	}
	return false;
}

/// Sends an administration dialog's result through whichever connection is current when it is
/// accepted; without one the message goes nowhere.
AdminSend sendThroughCurrentConnection() {
	return [](const google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type) {
		if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
			handler->sendMessage(message, type);
		}
	};
}

} // namespace

Channel *MainWindow::selectedChannel() const {
	if (!userModel || !qtvUsers) {
		return nullptr;
	}
	return userModel->getChannel(qtvUsers->currentIndex());
}

void MainWindow::msgPermissionQuery(const PalvorProto::PermissionQuery &msg) {
	Channel *selected = selectedChannel();
	if (msg.flush()) {
		if (userModel) {
			for (ModelItem *item : userModel->registry().itemsByChannel) {
				item->channel->permissions = 0;
			}
		}
		if (selected && selected->id != static_cast< int >(msg.channel_id())) {
			if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
				PalvorProto::PermissionQuery query;
				query.set_channel_id(static_cast< unsigned int >(selected->id));
				handler->sendMessage(query, Palvor::Protocol::TCPMessageType::PermissionQuery);
			}
			selected->permissions = kAllPermissions;
		}
	}
	Channel *channel = Channel::get(static_cast< int >(msg.channel_id()));
	if (!channel) {
		return;
	}
	channel->permissions = msg.permissions();
	if (channel->id == 0) {
		g_globalState->rootPermissions = msg.permissions();
	}
	if (channel == selected) {
		emit selectedPermissionsChanged();
	}
}

void MainWindow::msgACL(const PalvorProto::ACL &msg) {
	closeDialog(aclEditor);
	if (Channel::get(static_cast< int >(msg.channel_id()))) {
		aclEditor =
		    new ACLEditor(static_cast< int >(msg.channel_id()), msg, aclEditorServices(richTextServices()), this);
		aclEditor->show();
	}
}

void MainWindow::msgQueryUsers(const PalvorProto::QueryUsers &msg) {
	if (aclEditor) {
		aclEditor->applyQueryUsersReply(msg);
	}
}

void MainWindow::msgBanList(PalvorProto::BanList &&msg) {
	closeDialog(banEditor);
	banEditor = new BanEditor(std::move(msg), sendThroughCurrentConnection(), this);
	banEditor->show();
}

void MainWindow::msgUserList(const PalvorProto::UserList &msg) {
	closeDialog(userEdit);
	userEdit = new UserEdit(msg, sendThroughCurrentConnection(), this);
	userEdit->show();
}

void MainWindow::msgContextActionModify(const PalvorProto::ContextActionModify &msg) {
	if (hasUnknownField(msg, PalvorProto::ContextActionModify::kOperationFieldNumber)) {
		return;
	}
	if (msg.has_operation()) {
		if (msg.operation() == PalvorProto::ContextActionModify::Remove) {
			removeContextAction(msg);
			return;
		}
		if (msg.operation() != PalvorProto::ContextActionModify::Add) {
			return;
		}
	}
	constexpr unsigned int menus = PalvorProto::ContextActionModify::Server |
	                               PalvorProto::ContextActionModify::Channel | PalvorProto::ContextActionModify::User;
	if ((msg.context() & menus) == 0) {
		// An action for no menu could never be shown, removed or freed with the others.
		return;
	}
	QAction *action = new QAction(QString::fromStdString(msg.text()), this);
	action->setData(QString::fromStdString(msg.action()));
	connect(action, &QAction::triggered, this, &MainWindow::context_triggered);
	if (msg.context() & PalvorProto::ContextActionModify::Server) {
		serverContextActions.append(action);
	}
	if (msg.context() & PalvorProto::ContextActionModify::User) {
		userContextActions.append(action);
	}
	if (msg.context() & PalvorProto::ContextActionModify::Channel) {
		channelContextActions.append(action);
	}
}

void MainWindow::removeContextAction(const PalvorProto::ContextActionModify &msg) {
	const QVariant name = QString::fromStdString(msg.action());
	QSet< QAction * > actions;
	for (const QList< QAction * > *list : {&serverContextActions, &channelContextActions, &userContextActions}) {
		for (QAction *action : *list) {
			actions.insert(action);
		}
	}
	for (QAction *action : actions) {
		if (action->data() == name) {
			serverContextActions.removeOne(action);
			channelContextActions.removeOne(action);
			userContextActions.removeOne(action);
			delete action;
		}
	}
}

void MainWindow::context_triggered() {
	QAction *action = qobject_cast< QAction * >(sender());
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!action || !handler) {
		return;
	}
	PalvorProto::ContextAction request;
	request.set_action(action->data().toString().toStdString());
	// Whichever menu the action was chosen from, it names the tree's current row: its user, when
	// it is a user's, and its channel (a user row's being the user's channel).
	if (userModel && qtvUsers) {
		const QModelIndex current = qtvUsers->currentIndex();
		if (const ClientUser *user = userModel->getUser(current); user && user->session != 0) {
			request.set_session(user->session);
		}
		if (const Channel *channel = userModel->getChannel(current)) {
			request.set_channel_id(static_cast< unsigned int >(channel->id));
		}
	}
	handler->sendMessage(request, Palvor::Protocol::TCPMessageType::ContextAction);
}

void MainWindow::msgUserStats(const PalvorProto::UserStats &msg) {
	if (UserInformation *open = userInformations.value(msg.session())) {
		open->updateFromUserStats(msg);
		return;
	}
	// The window asks only the connection it was opened on; once that has ended it asks nobody.
	const std::weak_ptr< ServerHandler > connection = g_globalState->serverHandler;
	auto request = [connection](unsigned int session) {
		if (const ServerHandlerPtr handler = connection.lock(); handler && handler->isRunning()) {
			handler->requestUserStats(session, true);
		}
	};
	UserInformation *dialog = new UserInformation(msg, request, this);
	dialog->setAttribute(Qt::WA_DeleteOnClose, true);
	// The guard dies with the window's members, before the window deletes its child dialogs, so a
	// dialog destroyed with the window no longer reaches the map.
	if (!m_userInformationGuard) {
		m_userInformationGuard = std::make_unique< QObject >();
	}
	connect(dialog, &QObject::destroyed, m_userInformationGuard.get(),
	        [this](QObject *gone) { forgetUserInformation(gone); });
	userInformations.insert(msg.session(), dialog);
	dialog->show();
}

void MainWindow::destroyUserInformation() {
	forgetUserInformation(sender());
}

void MainWindow::forgetUserInformation(QObject *gone) {
	for (auto it = userInformations.begin(); it != userInformations.end();) {
		if (it.value() == gone) {
			it = userInformations.erase(it);
		} else {
			++it;
		}
	}
}
