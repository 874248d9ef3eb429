// The main window's handlers of the server's session messages: version, refusal, synchronisation,
// configuration and the voice cipher's keys.

#include "ui/main/MainWindow.h"

#include "audio/AudioInput.h"
#include "branding/Branding.h"
#include "core/DisplayText.h"
#include "core/Version.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "net/UdpPacketCodec.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcut.h"
#include "storage/Database.h"
#include "ui/log/Log.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QSystemTrayIcon>

#include <optional>

namespace {

/// The 64-bit version of a message that carries it in the new or the older 32-bit form; 0 when it
/// carries neither.
template < typename Message > std::uint64_t versionOf(const Message &msg) {
	// The v2 field wins when both are present.
	if (msg.has_version_v2()) {
		return msg.version_v2();
	}
	if (msg.has_version_v1()) {
		const std::uint32_t v1 = msg.version_v1();
		// The 32-bit form's top 16 bits, next 8 bits and low 8 bits move to bit 48, bit 32 and bit
		// 16. For example, 0x00010204 becomes 0x0001000200040000, which leaves the low 16 bits
		// zero.
		return std::uint64_t(v1 >> 16) << 48 | std::uint64_t((v1 >> 8) & 0xFF) << 32 | std::uint64_t(v1 & 0xFF) << 16;
	}
	return 0;
}

void logWelcomeText(const std::string &text) {
	const QString welcome = QString::fromStdString(text);
	// An empty welcome text logs nothing.
	if (!welcome.isEmpty()) {
		// The server's HTML reaches the log only as the validation passes it (or as its rejection).
		Log::log(Log::Information, MainWindow::tr("Welcome message: %1").arg(Log::checkedHtml(welcome)));
	}
}

} // namespace

// Absent fields stay empty optionals, so the handler can tell a field that was not sent from an
// empty string. Without a handler the message is ignored.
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
	// 0 is stored when the message carries no type.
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
		// For any other code, the server's free text is HTML-escaped first, so it shows as plain
		// text and never as markup. The fixed codes above ignore that text.
		reason = Log::checkedHtml(QString::fromStdString(msg.reason()).toHtmlEscaped());
		break;
	}
	Log::log(Log::ServerDisconnected, tr("Server connection rejected: %1.").arg(reason));
	if (Log *log = g_globalState->log) {
		// The disconnection notice that follows the refusal says nothing new.
		log->setIgnoreCount(Log::ServerDisconnected, 1);
	}
}

// Completes the connection's setup in order. It checks that the server already described the own
// user, records the session id that mapChannel and whisper targets need, applies limits and the
// welcome text, resets the whisper pool and moves to the wanted channel. It then adds this
// server's stored shortcuts, and only after that marks the handler synchronized and emits
// serverSynchronized. A sync for an unknown session logs a critical error and disconnects.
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
	// Only the low 32 bits of the permissions are kept.
	g_globalState->rootPermissions = static_cast< unsigned int >(msg.permissions() & 0xFFFFFFFFu);
	if (msg.has_max_bandwidth()) {
		AudioInput::applyBandwidthLimit(static_cast< int >(msg.max_bandwidth()));
	}
	if (Log *log = g_globalState->log) {
		log->clearIgnore();
	}
	if (msg.has_welcome_text()) {
		logWelcomeText(msg.welcome_text());
	}

	if (userModel) {
		userModel->ensureSelfVisible();
		userModel->recheckLinks();
	}

	// While the pool holds fewer than three ids, updateTarget falls back to voice target 0; the
	// reset gives the pool all five.
	resetTargetPool();

	moveToDesiredChannel();

	if (handler && g_globalState->database) {
		const QList< Shortcut > serverShortcuts = g_globalState->database->shortcuts(handler->qbaServerDigest);
		if (!serverShortcuts.isEmpty()) {
			// Added to the user's own bindings, which stay; they leave again with the connection.
			g_globalState->settings.shortcuts.append(serverShortcuts);
			GlobalShortcutEngine::remapIfRunning();
		}
	}

	// The window follows the own user's state from now on.
	if (ClientUser *self = ClientUser::get(msg.session())) {
		for (void (ClientUser::*signal)() :
		     {&ClientUser::talkingStateChanged, &ClientUser::muteDeafStateChanged,
		      &ClientUser::prioritySpeakerStateChanged, &ClientUser::recordingStateChanged}) {
			// UniqueConnection keeps a repeated sync for the same user from connecting each signal
			// twice.
			connect(self, signal, this, &MainWindow::userStateChanged, Qt::UniqueConnection);
		}
	}
	if (trayIcon) {
		const Channel *root = Channel::get(0);
		trayIcon->setToolTip(
		    Drenot::brand(tr("Palvor: %1").arg(root ? DisplayText::cut(root->name).toHtmlEscaped() : QString())));
	}
	refreshConnectionMenus();
	updateTrayIcon();

	if (handler) {
		handler->synchronized = true;
		// From now on the settings file leaves the server-specific bindings out: they belong to
		// this server and go into its database rows when the connection ends.
		g_globalState->settings.shortcutsHoldServerBindings = true;
	}
	emit serverSynchronized();
}

// Only fields present in the message change state, while applyServerTextLimits runs on every
// message, whether or not it carried a length.
void MainWindow::msgServerConfig(const PalvorProto::ServerConfig &msg) {
	if (msg.has_max_bandwidth()) {
		AudioInput::applyBandwidthLimit(static_cast< int >(msg.max_bandwidth()));
	}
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
	applyServerTextLimits();
	if (msg.has_recording_allowed()) {
		enableRecording(msg.recording_allowed());
	}
}

// Only logs warnings where the server's suggestions differ from the client's state; no setting is
// changed.
void MainWindow::msgSuggestConfig(const PalvorProto::SuggestConfig &msg) {
	if (msg.has_version_v2() || msg.has_version_v1()) {
		const std::uint64_t suggested = versionOf(msg);
		// Only a suggested version above the own one warns; an equal or lower one is silent.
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

// Three cases, chosen by which fields arrive. Key and both nonces set a new cipher, and a server
// nonce alone resyncs the decryption nonce. When neither arrives, the server is asking for the
// client's encryption nonce, which is sent back. Without a live connection the message is ignored.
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
		// A server nonce of any length other than 16 bytes is ignored without a warning.
		if (msg.server_nonce().size() == 16 && !connection->resyncDecryptNonce(msg.server_nonce())) {
			qWarning("Messages: Cipher resync failed: Invalid nonce from the server!");
		}
	} else {
		PalvorProto::CryptSetup reply;
		reply.set_client_nonce(connection->cipherEncryptNonce());
		handler->sendMessage(reply, Palvor::Protocol::TCPMessageType::CryptSetup);
	}
}
