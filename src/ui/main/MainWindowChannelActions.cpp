// What the channel menu's actions do: joining, listening, creating, removing and editing channels,
// links, channel messages, the filter marks and the channel's link on the clipboard; and the
// actions that the server adds to the menus.

#include "ui/main/MainWindow.h"

#include "core/DisplayText.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/admin/ACLEditor.h"
#include "ui/log/Log.h"
#include "ui/log/RichTextEditor.h"
#include "ui/log/TextMessage.h"
#include "ui/main/ACLEditorSetup.h"
#include "ui/main/CloseDialog.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QTreeView>

namespace {

// Returns an empty pointer when there is no global state, so callers test a single value for both
// "no state" and "no connection".
ServerHandlerPtr connection() {
	return g_globalState ? g_globalState->serverHandler : ServerHandlerPtr();
}

// Yields null when there is no global state, when the own session id is 0, or when no user holds
// that session.
Channel *ownChannel() {
	const ClientUser *self =
	    g_globalState && g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
	return self ? self->channel.get() : nullptr;
}

/// A link to a channel of a server in the forms other programs take from the clipboard: the
/// "palvor" URL with the channel's path and the server's title, its text, an HTML link and an
/// Internet shortcut.
QMimeData *channelLinkData(const QString &title, const QString &host, quint16 port, const QString &path) {
	QUrl url;
	url.setScheme(QStringLiteral("palvor"));
	url.setHost(host);
	// The port part is written only when it differs from 64738.
	if (port != 64738) {
		url.setPort(port);
	}
	url.setPath(path);
	QUrlQuery query;
	query.addQueryItem(QStringLiteral("title"), title);
	query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.2.0"));
	url.setQuery(query);
	// The fully encoded URL is ASCII, so reading it as Latin-1 loses nothing. This one text feeds
	// the plain text, the shortcut file and the HTML link.
	const QString text = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));

	// The object is returned unowned. The caller hands it to QClipboard::setMimeData, which takes
	// ownership.
	auto *data = new QMimeData();
	data->setData(QStringLiteral("FileContents"),
	              QStringLiteral("[InternetShortcut]\r\nURL=%1\r\n").arg(text).toLocal8Bit());
	data->setUrls({url});
	data->setText(text);
	// Only the title is HTML-escaped here, because the link text is already percent-encoded.
	data->setHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(text, title.toHtmlEscaped()));
	return data;
}

} // namespace

void MainWindow::on_qaChannelJoin_triggered() {
	Channel *channel = getContextMenuChannel();
	// The user moved is the own session. Nothing is sent unless both a context channel and a
	// connection exist.
	if (const ServerHandlerPtr handler = connection(); channel && handler) {
		handler->joinChannel(g_globalState->sessionId, static_cast< unsigned int >(channel->id));
	}
}

void MainWindow::on_qaChannelListen_triggered() {
	Channel *channel = getContextMenuChannel();
	const ServerHandlerPtr handler = connection();
	if (!channel || !handler) {
		return;
	}
	const auto id = static_cast< unsigned int >(channel->id);
	// The action's check state after the toggle chooses start or stop. If the channel or
	// connection is absent, the check mark stays toggled but no request is sent.
	if (qaChannelListen->isChecked()) {
		handler->startListeningToChannel(id);
	} else {
		handler->stopListeningToChannel(id);
	}
}

void MainWindow::closeAclEditor() {
	closeDialog(aclEditor);
}

void MainWindow::on_qaChannelAdd_triggered() {
	Channel *channel = getContextMenuChannel();
	// Any open editor is closed before the member is overwritten, so only one editor is ever held
	// in it.
	closeAclEditor();
	// Without a context channel, the parent id passed is 0, the root.
	aclEditor = new ACLEditor(channel ? channel->id : 0, aclEditorServices(richTextServices()), this);
	// Permissions the server reported (not the stand-in while asking) that allow only temporary
	// channels here.
	constexpr std::uint32_t reported = 0x8000000;
	// The box is forced on and locked only when bit 0x8000000 is set and neither 0x1 nor 0x40 is.
	// For example, permissions 0x8000040 leave the box free.
	if (channel && (channel->permissions & reported) && !(channel->permissions & (0x1 | 0x40))) {
		aclEditor->qcbChannelTemporary->setChecked(true);
		aclEditor->qcbChannelTemporary->setEnabled(false);
	}
	aclEditor->show();
}

void MainWindow::on_qaChannelRemove_triggered() {
	Channel *channel = getContextMenuChannel();
	if (!channel) {
		return;
	}
	// The id is kept instead of the pointer. After the question, Channel::get(id) confirms the
	// channel still exists before the removal is sent.
	const int id = channel->id;
	const bool yes =
	    askYesNo(QStringLiteral("Drenot"), tr("Are you sure you want to delete %1 and all its sub-channels?")
	                                           .arg(DisplayText::cut(channel->name).toHtmlEscaped()));
	const ServerHandlerPtr handler = connection();
	if (yes && handler && Channel::get(id)) {
		PalvorProto::ChannelRemove remove;
		remove.set_channel_id(static_cast< unsigned int >(id));
		handler->sendMessage(remove, Palvor::Protocol::TCPMessageType::ChannelRemove);
	}
}

void MainWindow::on_qaChannelACL_triggered() {
	Channel *channel = getContextMenuChannel();
	if (!channel) {
		// With no context channel, the root (id 0) is the subject.
		channel = Channel::get(0);
	}
	const ServerHandlerPtr handler = connection();
	if (!channel || !handler) {
		return;
	}
	const auto id = static_cast< unsigned int >(channel->id);
	// A description known only by its hash is first read from the local blob cache. The server is
	// asked for it only if the cache has nothing either.
	if (!channel->descriptionHash.isEmpty() && channel->description.isEmpty()) {
		if (g_globalState->database) {
			channel->description = QString::fromUtf8(g_globalState->database->blob(channel->descriptionHash));
		}
		if (channel->description.isEmpty()) {
			PalvorProto::RequestBlob request;
			request.add_channel_description(id);
			handler->sendMessage(request, Palvor::Protocol::TCPMessageType::RequestBlob);
		}
	}
	// Only a query is sent here. The open editor is closed, and this method creates no new one.
	PalvorProto::ACL query;
	query.set_channel_id(id);
	query.set_query(true);
	handler->sendMessage(query, Palvor::Protocol::TCPMessageType::ACL);
	closeAclEditor();
}

void MainWindow::on_qaChannelLink_triggered() {
	Channel *target = getContextMenuChannel();
	if (!target) {
		target = Channel::get(0);
	}
	// Links always run from the own channel to the target. Without a context channel, the target
	// is the root.
	Channel *home = ownChannel();
	if (const ServerHandlerPtr handler = connection(); target && home && handler) {
		handler->addChannelLink(static_cast< unsigned int >(home->id), static_cast< unsigned int >(target->id));
	}
}

void MainWindow::on_qaChannelUnlink_triggered() {
	Channel *target = getContextMenuChannel();
	if (!target) {
		target = Channel::get(0);
	}
	Channel *home = ownChannel();
	if (const ServerHandlerPtr handler = connection(); target && home && handler) {
		handler->removeChannelLink(static_cast< unsigned int >(home->id), static_cast< unsigned int >(target->id));
	}
}

void MainWindow::on_qaChannelUnlinkAll_triggered() {
	Channel *home = ownChannel();
	const ServerHandlerPtr handler = connection();
	if (!home || !handler) {
		return;
	}
	// A single ChannelState message lists every permanent link of the own channel for removal.
	// With no links, it goes out with an empty list.
	PalvorProto::ChannelState state;
	state.set_channel_id(static_cast< unsigned int >(home->id));
	for (const Channel *linked : home->permanentLinks) {
		state.add_links_remove(static_cast< unsigned int >(linked->id));
	}
	handler->sendMessage(state, Palvor::Protocol::TCPMessageType::ChannelState);
}

void MainWindow::on_qaChannelSendMessage_triggered() {
	Channel *channel = getContextMenuChannel();
	if (!channel) {
		return;
	}
	// The modal dialog may outlast the channel, so the channel is looked up again by id once the
	// dialog returns.
	const int id = channel->id;
	TextMessage dialog(this, tr("Sending message to channel %1").arg(DisplayText::cut(channel->name)), true);
	prepareEditor(*dialog.rteMessage);
	const int result = runModalDialog(dialog);

	channel = Channel::get(id);
	const ServerHandlerPtr handler = connection();
	if (result != QDialog::Accepted || !channel || !handler) {
		return;
	}
	const QString message = dialog.rteMessage->text();
	// Like a message to a user, an empty one is not sent.
	if (message.isEmpty()) {
		return;
	}
	handler->sendChannelTextMessage(static_cast< unsigned int >(id), message, dialog.treeMessage);
	// Tree messages get their own log line. A plain channel message is logged through
	// logChannelMessage, the same as from the chat bar.
	if (dialog.treeMessage) {
		Log::log(Log::TextMessage, tr("To %1 (Tree): %2").arg(Log::formatChannel(channel), message),
		         tr("Message to tree %1").arg(DisplayText::cut(channel->name)), true);
	} else {
		logChannelMessage(channel, message);
	}
}

void MainWindow::setContextChannelFilter(QAction *action, ChannelFilterMode mode) {
	Channel *channel = getContextMenuChannel();
	if (!channel) {
		return;
	}
	// Unchecking returns the channel to Normal, so Hide and Pin each switch their own mode off.
	// Checking one replaces whichever mode was set.
	channel->setFilterMode(action->isChecked() ? mode : ChannelFilterMode::Normal);
	if (userModel) {
		userModel->forceVisualUpdate(channel);
	}
}

void MainWindow::on_qaChannelHide_triggered() {
	setContextChannelFilter(qaChannelHide, ChannelFilterMode::Hide);
}

void MainWindow::on_qaChannelPin_triggered() {
	setContextChannelFilter(qaChannelPin, ChannelFilterMode::Pin);
}

void MainWindow::on_qaChannelCopyURL_triggered() {
	Channel *channel = getContextMenuChannel();
	const ServerHandlerPtr handler = connection();
	if (!channel || !handler) {
		return;
	}
	QString path;
	// The path is built from the channel upward and stops before the root, which has no parent.
	// For example, Root > A > B gives "/A/B", and the root itself gives an empty path.
	for (const Channel *c = channel; c && c->parent; c = c->parent) {
		path.prepend(QStringLiteral("/") + c->name);
	}
	// The root's name becomes the link title; it is empty if there is no root.
	const Channel *root = Channel::get(0);
	QApplication::clipboard()->setMimeData(
	    channelLinkData(root ? root->name : QString(), handler->qsHost, handler->usPort, path));
}

void MainWindow::on_qaFilterToggle_triggered() {
	if (!g_globalState) {
		return;
	}
	const bool on = qaFilterToggle->isChecked();
	// The choice is stored in the settings, and the tree's accessible name is changed to say
	// whether the view is filtered.
	g_globalState->settings.filter_active = on;
	qtvUsers->setAccessibleName(on ? tr("Filtered channels and users") : tr("Channels and users"));
	if (userModel) {
		userModel->forceVisualUpdate();
	}
}
