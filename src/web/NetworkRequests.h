#ifndef DRENOT_WEB_NETWORKREQUESTS_H_
#define DRENOT_WEB_NETWORKREQUESTS_H_

#include "settings/Settings.h"

class GlobalState;
class QNetworkAccessManager;
class QNetworkRequest;

/// Installs the proxy of the settings as the application-wide proxy: type 1 HTTP, type 2 SOCKS5,
/// anything else none; host, port, user name and password are set in any case.
void applyProxySettings(const Settings &settings);

/// Allows HTTP pipelining and sets the User-Agent, which names the operating system unless the
/// setting hide_os_from_server is on.
void prepareServiceRequest(QNetworkRequest &request, const Settings &settings);

/// The state's network access manager, made by its factory on the first call; none when there is
/// neither. Made when first needed: making one starts Qt's network configuration thread and waits
/// for it, which the start of the window need not. GUI thread only.
QNetworkAccessManager *sharedNetworkAccessManager(GlobalState &state);

#endif
