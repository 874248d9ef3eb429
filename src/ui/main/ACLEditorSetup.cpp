/*
 * Builds the access-control editor's services. Without global state, only richText and warn are
 * set; without a connection, send and serverVersion keep their defaults.
 */
#include "ui/main/ACLEditorSetup.h"

#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"

#include <memory>

ACLEditorServices aclEditorServices(const RichTextServices &richText) {
	ACLEditorServices services;
	services.richText = richText;
	services.warn = [](const QString &text) { Log::log(Log::Warning, text); };
	if (!g_globalState) {
		return services;
	}
	services.database = g_globalState->database;
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		services.serverVersion = handler->serverVersion.load();
		// The sender holds only a weak pointer, so it does not keep the connection alive, and it
		// drops messages once the connection is gone.
		const std::weak_ptr< ServerHandler > connection = handler;
		services.send = [connection](const ::google::protobuf::Message &message,
		                             Palvor::Protocol::TCPMessageType type) {
			if (const ServerHandlerPtr live = connection.lock()) {
				live->sendMessage(message, type);
			}
		};
	}
	return services;
}
