// Turns the control messages that the connection thread posts into calls of their handlers, on the
// GUI thread and in arrival order.

#include "ui/main/MainWindow.h"

#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "plugins/PluginManager.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"

#include <type_traits>

namespace {

/// Parses the whole payload as one message of type Message; false when it is not a valid encoding.
template < typename Message > bool parse(const QByteArray &payload, Message &message) {
	return message.ParseFromArray(payload.constData(), payload.size());
}

/// Parses and, on success, runs the handler.
template < typename Message, typename Handler > void parseAndRun(const QByteArray &payload, Handler &&handler) {
	// Each call parses into a fresh default message, so no field of an earlier message can carry
	// over into this one.
	Message message;
	// A payload that does not parse is dropped without a log entry or a disconnect, and its
	// handler is never called.
	if (parse(payload, message)) {
		handler(message);
	}
}

} // namespace

// Casts the wire type number to the enumeration and parses the payload as that type's message
// class. Each case must pair a type with its own class, or valid messages would be dropped or
// misread. Handlers run synchronously, one message per call, and numbers outside the known types
// fall to the default branch.
void MainWindow::dispatchControlMessage(unsigned int type, const QByteArray &payload) {
	using Palvor::Protocol::TCPMessageType;
	switch (static_cast< TCPMessageType >(type)) {
	case TCPMessageType::Version:
		// Handlers take the parsed message by const reference and return before parseAndRun
		// destroys it.
		parseAndRun< PalvorProto::Version >(payload, [this](const auto &m) { msgVersion(m); });
		break;
	case TCPMessageType::Reject:
		parseAndRun< PalvorProto::Reject >(payload, [this](const auto &m) { msgReject(m); });
		break;
	case TCPMessageType::ServerSync:
		parseAndRun< PalvorProto::ServerSync >(payload, [this](const auto &m) { msgServerSync(m); });
		break;
	case TCPMessageType::ChannelRemove:
		parseAndRun< PalvorProto::ChannelRemove >(payload, [this](const auto &m) { msgChannelRemove(m); });
		break;
	case TCPMessageType::ChannelState:
		parseAndRun< PalvorProto::ChannelState >(payload, [this](const auto &m) { msgChannelState(m); });
		break;
	case TCPMessageType::UserRemove:
		parseAndRun< PalvorProto::UserRemove >(payload, [this](const auto &m) { msgUserRemove(m); });
		break;
	case TCPMessageType::UserState:
		parseAndRun< PalvorProto::UserState >(payload, [this](const auto &m) { msgUserState(m); });
		break;
	// Unlike the others, this lambda takes a non-const reference, because moving from a const
	// message would copy it. The moved-from message is the local inside parseAndRun and is not
	// used afterwards.
	case TCPMessageType::BanList:
		// The editor takes a long list over rather than copying it.
		parseAndRun< PalvorProto::BanList >(payload, [this](auto &m) { msgBanList(std::move(m)); });
		break;
	case TCPMessageType::TextMessage:
		parseAndRun< PalvorProto::TextMessage >(payload, [this](const auto &m) { msgTextMessage(m); });
		break;
	case TCPMessageType::PermissionDenied:
		parseAndRun< PalvorProto::PermissionDenied >(payload, [this](const auto &m) { msgPermissionDenied(m); });
		break;
	case TCPMessageType::ACL:
		parseAndRun< PalvorProto::ACL >(payload, [this](const auto &m) { msgACL(m); });
		break;
	case TCPMessageType::QueryUsers:
		parseAndRun< PalvorProto::QueryUsers >(payload, [this](const auto &m) { msgQueryUsers(m); });
		break;
	case TCPMessageType::ContextActionModify:
		parseAndRun< PalvorProto::ContextActionModify >(payload, [this](const auto &m) { msgContextActionModify(m); });
		break;
	case TCPMessageType::UserList:
		parseAndRun< PalvorProto::UserList >(payload, [this](const auto &m) { msgUserList(m); });
		break;
	case TCPMessageType::PermissionQuery:
		parseAndRun< PalvorProto::PermissionQuery >(payload, [this](const auto &m) { msgPermissionQuery(m); });
		break;
	case TCPMessageType::UserStats:
		parseAndRun< PalvorProto::UserStats >(payload, [this](const auto &m) { msgUserStats(m); });
		break;
	case TCPMessageType::PluginDataTransmission:
		parseAndRun< PalvorProto::PluginDataTransmission >(payload,
		                                                   [this](const auto &m) { msgPluginDataTransmission(m); });
		break;
	// Parsed and dropped: voice never arrives here, and these are requests of the client's own kind.
	case TCPMessageType::UDPTunnel:
		// These empty handlers still parse in full, yet a valid and a malformed payload end the
		// same way.
		parseAndRun< PalvorProto::UDPTunnel >(payload, [](const auto &) {});
		break;
	case TCPMessageType::Authenticate:
		parseAndRun< PalvorProto::Authenticate >(payload, [](const auto &) {});
		break;
	case TCPMessageType::Ping:
		parseAndRun< PalvorProto::Ping >(payload, [](const auto &) {});
		break;
	case TCPMessageType::ContextAction:
		parseAndRun< PalvorProto::ContextAction >(payload, [](const auto &) {});
		break;
	case TCPMessageType::VoiceTarget:
		parseAndRun< PalvorProto::VoiceTarget >(payload, [](const auto &) {});
		break;
	case TCPMessageType::RequestBlob:
		parseAndRun< PalvorProto::RequestBlob >(payload, [](const auto &) {});
		break;
	case TCPMessageType::CryptSetup:
		parseAndRun< PalvorProto::CryptSetup >(payload, [this](const auto &m) { msgCryptSetup(m); });
		break;
	case TCPMessageType::CodecVersion:
		// Handled inline: only a message saying Opus is not in use logs the critical notice and
		// disconnects; otherwise nothing happens.
		parseAndRun< PalvorProto::CodecVersion >(payload, [](const PalvorProto::CodecVersion &m) {
			if (!m.opus()) {
				Log::log(Log::Critical,
				         MainWindow::tr("Server instructed us to use an audio codec different from Opus, which is "
				                        "no longer supported. Disconnecting..."));
				// The connection may already be gone, in which case only the log entry remains.
				if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
					handler->disconnect();
				}
			}
		});
		break;
	case TCPMessageType::ServerConfig:
		parseAndRun< PalvorProto::ServerConfig >(payload, [this](const auto &m) { msgServerConfig(m); });
		break;
	case TCPMessageType::SuggestConfig:
		parseAndRun< PalvorProto::SuggestConfig >(payload, [this](const auto &m) { msgSuggestConfig(m); });
		break;
	default:
		// Types beyond the table.
		break;
	}
}

// Forwards data that a plugin on another client sent. All three fields must be present, the sender
// must be a known user and a plugin manager must exist, or the message is dropped.
void MainWindow::msgPluginDataTransmission(const PalvorProto::PluginDataTransmission &msg) {
	if (!msg.has_sendersession() || !msg.has_data() || !msg.has_dataid()) {
		return;
	}
	ClientUser *sender = ClientUser::get(msg.sendersession());
	PluginManager *plugins = g_globalState->pluginManager;
	if (!sender || !plugins) {
		return;
	}
	// An id with a NUL inside would reach the plugins cut short: the message is dropped.
	if (msg.dataid().find('\0') != std::string::npos) {
		return;
	}
	const std::string &data = msg.data();
	// The data goes as pointer plus length, so NUL bytes inside it survive; only the id is passed
	// as a NUL-terminated string.
	plugins->on_receiveData(sender, reinterpret_cast< const std::uint8_t * >(data.data()), data.size(),
	                        msg.dataid().c_str());
}
