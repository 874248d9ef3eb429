#ifndef DRENOT_UI_CONFIG_NETWORKCONFIG_H_
#define DRENOT_UI_CONFIG_NETWORKCONFIG_H_

class QNetworkRequest;

/// The network settings: the application-wide proxy and the adjustments every request to the web
/// services gets.
class NetworkConfig {
public:
	/// Installs the proxy of the live settings as the application-wide proxy: type 1 HTTP,
	/// type 2 SOCKS5, anything else none; host, port, user name and password are set in any case.
	static void SetupProxy();

	/// Allows HTTP pipelining and sets the User-Agent, which names the operating system unless
	/// the live setting hide_os_from_server is on.
	static void prepareRequest(QNetworkRequest &request);
};

#endif
