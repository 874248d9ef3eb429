/*
 * Wires model notifications to services: a filter-mode change is written to the database under the
 * connected server's digest, and the user tree's changes redraw the LCD.
 */
#include "app/ModelConnections.h"

#include "model/ModelNotifier.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/config/LCD.h"

void connectModelNotifier() {
	// The static flag makes repeated calls return early, so the lambda is connected only once and
	// each change is stored once.
	static bool connected = false;
	if (connected) {
		return;
	}
	connected = true;
	QObject::connect(
	    &ModelNotifier::instance(), &ModelNotifier::channelFilterModeChanged, &ModelNotifier::instance(),
	    [](int channelId, ChannelFilterMode mode) {
		    if (!g_globalState || !g_globalState->database) {
			    return;
		    }
		    const ServerHandlerPtr handler = g_globalState->serverHandler;
		    if (handler) {
			    g_globalState->database->setChannelFilterMode(handler->qbaServerDigest,
			                                                  static_cast< unsigned int >(channelId), mode);
		    }
	    },
	    Qt::DirectConnection);
}

void connectUserViewToLcd(const UserModel &model, LCD &lcd) {
	QObject::connect(&model, &UserModel::userViewChanged, &lcd, &LCD::updateUserView);
}
