#include "ui/config/NetworkConfig.h"

#include "settings/GlobalState.h"
#include "web/NetworkRequests.h"

void NetworkConfig::SetupProxy() {
	applyProxySettings(g_globalState->settings);
}

void NetworkConfig::prepareRequest(QNetworkRequest &request) {
	prepareServiceRequest(request, g_globalState->settings);
}
