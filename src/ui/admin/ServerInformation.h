#ifndef DRENOT_UI_ADMIN_SERVERINFORMATION_H_
#define DRENOT_UI_ADMIN_SERVERINFORMATION_H_

#include "net/ServerHandler.h"

#include <QtWidgets/QDialog>

class AccessibleQGroupBox;
class GlobalState;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

/// What the client knows of the server it is connected to, its audio bandwidth and the two
/// channels of the connection, as one snapshot taken when the dialog is built.
class ServerInformation : public QDialog {
	Q_OBJECT
	Q_DISABLE_COPY(ServerInformation)

public:
	/// Everything the dialog shows, copied before it is built.
	struct Facts {
		ServerHandler::ServerFacts server;
		int users = 0;
		unsigned int maxUsers = 0;
		/// Bits per second; -1 while unknown.
		int maxBandwidth = -1;
		int usedBandwidth = -1;
		/// The settings send voice through the control channel (TCP only, or a proxy).
		bool voiceOverTcp = false;

		static Facts collect(const ServerHandler &handler, const GlobalState &state, int users);
	};

	/// The texts of the value labels.
	struct Texts {
		QString host, port, users, protocol, release, os;
		QString current, allowed, codec;
		QString udpEncryption, udpLatency;
		QString tls, cipher, tcpLatency, forwardSecrecy;
	};
	static Texts describe(const Facts &facts);
	/// "%1 ms (σ = %2 ms)" of the mean and the deviation, or "-" without a sample.
	static QString latencyText(const PingStatistics &statistics);
	/// "%1 kBit/s", or "-" while the figure is not known.
	static QString bandwidthText(int bitsPerSecond);

	ServerInformation(const Facts &facts, QWidget *parent = nullptr);
	~ServerInformation() override;

	AccessibleQGroupBox *qgbServerInformation = nullptr;
	AccessibleQGroupBox *qgbAudioBandwidth = nullptr;
	QGroupBox *qgbConnectionDetails = nullptr;
	AccessibleQGroupBox *qgbTCPParameters = nullptr;
	QTabWidget *tabWidget = nullptr;
	QLabel *serverInfo_host = nullptr, *serverInfo_port = nullptr, *serverInfo_users = nullptr;
	QLabel *serverInfo_protocol = nullptr, *serverInfo_release = nullptr, *serverInfo_os = nullptr;
	QLabel *audio_current = nullptr, *audio_allowed = nullptr, *audio_codec = nullptr;
	QLabel *connection_udp_infoMessage = nullptr;
	QLabel *connection_udp_encryptionLabel = nullptr, *connection_udp_encryption = nullptr;
	QLabel *connection_udp_latencyLabel = nullptr, *connection_udp_latency = nullptr;
	QGroupBox *connection_udp_statisticsGroup = nullptr;
	QTableWidget *connection_udp_statisticsTable = nullptr;
	QLabel *connection_tcp_tls = nullptr, *connection_tcp_cipher = nullptr;
	QLabel *connection_tcp_latency = nullptr, *connection_tcp_forwardSecrecy = nullptr;
	QPushButton *viewCertButton = nullptr;
	QPushButton *okButton = nullptr;

public slots:
	void on_okButton_clicked();
	void on_viewCertButton_clicked();

private:
	void buildForm();
	void updateServerInfo(const Texts &texts);
	void updateAudioBandwidth(const Texts &texts);
	void updateConnectionDetails(const Texts &texts);
	void updateUdpStatistics();
	void refreshAccessibleTexts();

	const Facts m_facts;
};

#endif
