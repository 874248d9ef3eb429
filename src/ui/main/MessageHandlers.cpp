// The main window's handlers of the server's session messages: version, refusal, synchronisation,
// configuration, the voice cipher's keys, and the channel and user states that build the local
// mirror of the server.

#include "ui/main/MainWindow.h"

#include "core/Version.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "net/UdpPacketCodec.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/log/Log.h"

#include <QtWidgets/QAction>

#include <optional>

namespace {

/// The 64-bit version of a message that carries it in the new or the older 32-bit form; 0 when it
/// carries neither.
template < typename Message > std::uint64_t versionOf(const Message &msg) {
	if (msg.has_version_v2()) {
		return msg.version_v2();
	}
	if (msg.has_version_v1()) {
		const std::uint32_t v1 = msg.version_v1();
		return std::uint64_t(v1 >> 16) << 48 | std::uint64_t((v1 >> 8) & 0xFF) << 32 | std::uint64_t(v1 & 0xFF) << 16;
	}
	return 0;
}

void logWelcomeText(const std::string &text) {
	const QString welcome = QString::fromStdString(text);
	if (!welcome.isEmpty()) {
		// The server's HTML reaches the log only as the validation passes it (or as its rejection).
		Log::log(Log::Information, MainWindow::tr("Welcome message: %1").arg(Log::checkedHtml(welcome)));
	}
}

} // namespace

void MainWindow::msgVersion(const PalvorProto::Version &msg) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!handler) {
		return;
	}
	std::optional< QString > release;
	std::optional< QString > os;
	std::optional< QString > osVersion;
	if (msg.has_release()) {
		release = QString::fromStdString(msg.release());
	}
	if (msg.has_os()) {
		os = QString::fromStdString(msg.os());
		// The system's version means something only together with its name.
		if (msg.has_os_version()) {
			osVersion = QString::fromStdString(msg.os_version());
		}
	}
	handler->applyServerVersion(versionOf(msg), release, os, osVersion);
}

void MainWindow::msgReject(const PalvorProto::Reject &msg) {
	lastRejectType = msg.has_type() ? static_cast< int >(msg.type()) : 0;

	QString reason;
	switch (msg.type()) {
	case PalvorProto::Reject::InvalidUsername:
		reason = tr("Invalid username");
		break;
	case PalvorProto::Reject::WrongUserPW:
		reason = tr("Wrong certificate or password");
		break;
	case PalvorProto::Reject::WrongServerPW:
		reason = tr("Wrong password");
		break;
	case PalvorProto::Reject::UsernameInUse:
		reason = tr("Username in use");
		break;
	case PalvorProto::Reject::AuthenticatorFail:
		reason = tr("Your account information can not be verified currently. Please try again later");
		break;
	default:
		reason = Log::checkedHtml(QString::fromStdString(msg.reason()).toHtmlEscaped());
		break;
	}
	Log::log(Log::ServerDisconnected, tr("Server connection rejected: %1.").arg(reason));
	if (Log *log = g_globalState->log) {
		// The disconnection notice that follows the refusal says nothing new.
		log->setIgnoreCount(Log::ServerDisconnected, 1);
	}
}

void MainWindow::msgServerSync(const PalvorProto::ServerSync &msg) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!ClientUser::get(msg.session())) {
		Log::log(Log::Critical, tr("Server sync protocol violation. No user profile received."));
		if (handler) {
			handler->disconnect();
		}
		return;
	}
	g_globalState->sessionId = msg.session();
	if (handler) {
		emit handler->pingRequested();
	}
	g_globalState->rootPermissions = static_cast< unsigned int >(msg.permissions() & 0xFFFFFFFFu);
	if (Log *log = g_globalState->log) {
		log->clearIgnore();
	}
	if (msg.has_welcome_text()) {
		logWelcomeText(msg.welcome_text());
	}

	resetTargetPool();

	moveToDesiredChannel();

	if (handler && g_globalState->database) {
		const QList< Shortcut > serverShortcuts = g_globalState->database->shortcuts(handler->qbaServerDigest);
		if (!serverShortcuts.isEmpty()) {
			g_globalState->settings.shortcuts = serverShortcuts;
		}
	}

	if (handler) {
		handler->synchronized = true;
	}
	emit serverSynchronized();
}

void MainWindow::msgServerConfig(const PalvorProto::ServerConfig &msg) {
	if (msg.has_welcome_text()) {
		logWelcomeText(msg.welcome_text());
	}
	if (msg.has_allow_html()) {
		g_globalState->serverAllowHtml = msg.allow_html();
	}
	if (msg.has_message_length()) {
		g_globalState->maxMessageLength = msg.message_length();
	}
	if (msg.has_image_message_length()) {
		g_globalState->maxImageMessageLength = msg.image_message_length();
	}
	if (msg.has_max_users()) {
		g_globalState->maxUsers = msg.max_users();
	}
	if (msg.has_recording_allowed()) {
		enableRecording(msg.recording_allowed());
	}
}

void MainWindow::msgSuggestConfig(const PalvorProto::SuggestConfig &msg) {
	if (msg.has_version_v2() || msg.has_version_v1()) {
		const std::uint64_t suggested = versionOf(msg);
		if (suggested > kOwnVersion) {
			Log::log(Log::Warning, tr("The server requests minimum client version %1").arg(versionToString(suggested)));
		}
	}
	const Settings &settings = g_globalState->settings;
	if (msg.has_positional() && msg.positional() != settings.enable_positional_audio) {
		Log::log(Log::Warning, msg.positional() ? tr("The server requests positional audio be enabled.")
		                                        : tr("The server requests positional audio be disabled."));
	}
	if (msg.has_push_to_talk() &&
	    msg.push_to_talk() != (settings.transmit_mode == Settings::AudioTransmit::PushToTalk)) {
		Log::log(Log::Warning, msg.push_to_talk() ? tr("The server requests Push-to-Talk be enabled.")
		                                          : tr("The server requests Push-to-Talk be disabled."));
	}
}

// The tree handlers change users and channels only through the user tree model, which keeps the
// rows in step with the objects.

namespace {

/// The channels of the ids that exist.
template < typename Ids > QList< Channel * > existingChannels(const Ids &ids) {
	QList< Channel * > channels;
	for (const auto id : ids) {
		if (Channel *channel = Channel::get(static_cast< int >(id))) {
			channels << channel;
		}
	}
	return channels;
}

} // namespace

void MainWindow::msgChannelState(const PalvorProto::ChannelState &msg) {
	if (!msg.has_channel_id() || !userModel) {
		return;
	}
	const int id = static_cast< int >(msg.channel_id());
	Channel *channel = Channel::get(id);
	Channel *parent = msg.has_parent() ? Channel::get(static_cast< int >(msg.parent())) : nullptr;
	if (!channel) {
		// A new channel needs its name and a known parent.
		if (!parent || !msg.has_name()) {
			return;
		}
		channel = userModel->addChannel(id, parent, QString::fromStdString(msg.name()));
		if (!channel) {
			return;
		}
	} else if (parent && parent != channel->parent) {
		// Never hang a channel below itself or its own descendants.
		for (Channel *above = parent; above; above = above->parent) {
			if (above == channel) {
				qWarning("Server asked to move a channel into itself or one of its children");
				return;
			}
		}
		userModel->moveChannel(channel, parent);
	}
	if (msg.has_name()) {
		userModel->renameChannel(channel, QString::fromStdString(msg.name()));
	}
	if (msg.has_description_hash()) {
		userModel->setCommentHash(channel, QByteArray::fromStdString(msg.description_hash()));
	}
	if (msg.has_description()) {
		userModel->setComment(channel, QString::fromStdString(msg.description()));
	}
	if (msg.has_position() && msg.position() != channel->position) {
		userModel->repositionChannel(channel, msg.position());
	}
	if (msg.has_temporary()) {
		channel->temporary = msg.temporary();
	}
	if (msg.has_max_users()) {
		channel->maxUsers = msg.max_users();
	}
	if (msg.links_size() > 0) {
		channel->unlink();
		userModel->recheckLinks();
		const QList< Channel * > links = existingChannels(msg.links());
		if (!links.isEmpty()) {
			userModel->linkChannels(channel, links);
		}
	}
	if (msg.links_remove_size() > 0) {
		const QList< Channel * > links = existingChannels(msg.links_remove());
		if (!links.isEmpty()) {
			userModel->unlinkChannels(channel, links);
		}
	}
	if (msg.links_add_size() > 0) {
		const QList< Channel * > links = existingChannels(msg.links_add());
		if (!links.isEmpty()) {
			userModel->linkChannels(channel, links);
		}
	}
}

void MainWindow::msgChannelRemove(const PalvorProto::ChannelRemove &msg) {
	Channel *channel = Channel::get(static_cast< int >(msg.channel_id()));
	if (!channel || channel->id == 0 || !userModel) {
		return;
	}
	if (!userModel->removeChannel(channel, true)) {
		Log::log(Log::Critical, tr("Protocol violation. Server sent remove for occupied channel."));
		if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
			handler->disconnect();
		}
	}
}

void MainWindow::msgUserState(const PalvorProto::UserState &msg) {
	if (!msg.has_session() || !userModel) {
		return;
	}
	ClientUser *user = ClientUser::get(msg.session());
	if (!user) {
		// A user arrives with its name; other states for unknown sessions are stale.
		if (!msg.has_name()) {
			return;
		}
		user = userModel->addUser(msg.session(), QString::fromStdString(msg.name()));
	} else if (msg.has_name()) {
		const QString name = QString::fromStdString(msg.name());
		if (name != user->name) {
			userModel->renameUser(user, name);
		}
	}
	if (msg.has_channel_id()) {
		Channel *channel = Channel::get(static_cast< int >(msg.channel_id()));
		if (channel && channel != user->channel) {
			userModel->moveUser(user, channel);
		}
	}
	if (msg.has_hash()) {
		userModel->setHash(user, QString::fromStdString(msg.hash()));
	}
	if (msg.has_user_id()) {
		userModel->setUserId(user, static_cast< int >(msg.user_id()));
	}

	// Listener entries: the registry first, then the tree through the window's signals.
	ChannelListenerManager *listeners = g_globalState->channelListenerManager.get();
	for (const std::uint32_t id : msg.listening_channel_add()) {
		Channel *channel = Channel::get(static_cast< int >(id));
		if (!channel || (listeners && listeners->isListening(user->session, channel->id))) {
			continue;
		}
		if (listeners) {
			listeners->addListener(user->session, channel->id);
		}
		emit userAddedChannelListener(user, channel);
	}
	for (const std::uint32_t id : msg.listening_channel_remove()) {
		Channel *channel = Channel::get(static_cast< int >(id));
		if (!channel) {
			continue;
		}
		if (listeners) {
			listeners->removeListener(user->session, channel->id);
		}
		emit userRemovedChannelListener(user, channel);
	}

	if (msg.has_comment_hash()) {
		userModel->setCommentHash(user, QByteArray::fromStdString(msg.comment_hash()));
	}
	if (msg.has_comment()) {
		userModel->setComment(user, QString::fromStdString(msg.comment()));
	}
}

void MainWindow::msgUserRemove(const PalvorProto::UserRemove &msg) {
	ClientUser *user = ClientUser::get(msg.session());
	if (!user || !userModel) {
		return;
	}
	// The local user's own object stays until the disconnect clears the tree.
	if (msg.session() == g_globalState->sessionId) {
		return;
	}
	userModel->removeUser(user);
}

void MainWindow::msgCryptSetup(const PalvorProto::CryptSetup &msg) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	const ConnectionPtr connection = handler ? handler->connection() : nullptr;
	if (!connection) {
		return;
	}
	if (msg.has_key() && msg.has_client_nonce() && msg.has_server_nonce()) {
		if (!connection->setCipherKey(msg.key(), msg.client_nonce(), msg.server_nonce())) {
			qWarning("Messages: Cipher resync failed: Invalid key/nonce from the server!");
		}
	} else if (msg.has_server_nonce()) {
		if (msg.server_nonce().size() == 16 && !connection->resyncDecryptNonce(msg.server_nonce())) {
			qWarning("Messages: Cipher resync failed: Invalid nonce from the server!");
		}
	} else {
		PalvorProto::CryptSetup reply;
		reply.set_client_nonce(connection->cipherEncryptNonce());
		handler->sendMessage(reply, Palvor::Protocol::TCPMessageType::CryptSetup);
	}
}
