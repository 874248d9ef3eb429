// Turns the control messages that the connection thread posts into calls of their handlers, on the
// GUI thread and in arrival order.

#include "ui/main/MainWindow.h"

#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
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
	Message message;
	if (parse(payload, message)) {
		handler(message);
	}
}

} // namespace

void MainWindow::dispatchControlMessage(unsigned int type, const QByteArray &payload) {
	using Palvor::Protocol::TCPMessageType;
	switch (static_cast< TCPMessageType >(type)) {
	case TCPMessageType::Version:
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
	case TCPMessageType::CryptSetup:
		parseAndRun< PalvorProto::CryptSetup >(payload, [this](const auto &m) { msgCryptSetup(m); });
		break;
	case TCPMessageType::CodecVersion:
		parseAndRun< PalvorProto::CodecVersion >(payload, [](const PalvorProto::CodecVersion &m) {
			if (!m.opus()) {
				Log::log(Log::Critical,
				         MainWindow::tr("Server instructed us to use an audio codec different from Opus, which is "
				                        "no longer supported. Disconnecting..."));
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
		// Voice, pings and the messages whose handlers and dialogs come with the administration,
		// chat and plugin features are not acted on here.
		break;
	}
}
