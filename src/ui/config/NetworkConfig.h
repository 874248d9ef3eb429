#ifndef DRENOT_UI_CONFIG_NETWORKCONFIG_H_
#define DRENOT_UI_CONFIG_NETWORKCONFIG_H_

#include "ui/config/ConfigWidget.h"

class PVComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkRequest;

/// The network settings page (connection, proxy, privacy, online services), and the application-wide
/// proxy and request adjustments that follow these settings.
class NetworkConfig : public ConfigWidget {
	Q_OBJECT
	Q_DISABLE_COPY(NetworkConfig)
public:
	static const QString name;

	explicit NetworkConfig(Settings &settings);

	QString title() const override;
	const QString &getName() const override;
	QIcon icon() const override;

	/// Installs the proxy of the live settings as the application-wide proxy: type 1 HTTP,
	/// type 2 SOCKS5, anything else none; host, port, user name and password are set in any case.
	static void SetupProxy();

	/// Allows HTTP pipelining and sets the User-Agent, which names the operating system unless
	/// the live setting hide_os_from_server is on.
	static void prepareRequest(QNetworkRequest &request);

	/// The port as typed: 0 (no port) when empty, not a decimal number or above 65535.
	static quint16 portFromText(const QString &text);

public slots:
	void accept() const override;
	void save() const override;
	void load(const Settings &record) override;
	void on_qcbType_currentIndexChanged(int index);
	void on_qcbAutoUpdate_stateChanged(int state);

private:
	void buildForm();

	QGroupBox *qgbConnection = nullptr;
	QCheckBox *qcbTcpMode = nullptr;
	QCheckBox *qcbQoS = nullptr;
	QCheckBox *qcbAutoReconnect = nullptr;
	QCheckBox *qcbAutoConnect = nullptr;
	QCheckBox *qcbSuppressIdentity = nullptr;
	QGroupBox *qgbProxy = nullptr;
	QLabel *qlType = nullptr;
	PVComboBox *qcbType = nullptr;
	QLabel *qlHostname = nullptr;
	QLineEdit *qleHostname = nullptr;
	QLabel *qlPort = nullptr;
	QLineEdit *qlePort = nullptr;
	QLabel *qlUsername = nullptr;
	QLineEdit *qleUsername = nullptr;
	QLabel *qlPassword = nullptr;
	QLineEdit *qlePassword = nullptr;
	QGroupBox *qgbPrivacy = nullptr;
	QCheckBox *qcbHideOS = nullptr;
	QGroupBox *qgbServices = nullptr;
	QCheckBox *qcbAutoUpdate = nullptr;
	QCheckBox *qcbPluginUpdateCheck = nullptr;
	QCheckBox *qcbPluginAutoUpdate = nullptr;
	QCheckBox *qcbUsage = nullptr;
	QCheckBox *qcbDisablePublicList = nullptr;
};

#endif
