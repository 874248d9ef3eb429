#ifndef DRENOT_NET_SERVERHANDLER_H_
#define DRENOT_NET_SERVERHANDLER_H_

#include "net/Connection.h"
#include "net/HostAddress.h"
#include "net/PingStatistics.h"
#include "net/ProtocolTypes.h"
#include "platform/Qos.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslCipher>
#include <QtNetwork/QSslError>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/socket.h>

class Database;
class QEventLoop;
class QSslSocket;
class QTimer;
class QUdpSocket;
class ServerResolver;
class VoicePacketSink;
class VoiceRecorder;

namespace google {
namespace protobuf {
class Message;
}
} // namespace google

namespace Palvor {
namespace Protocol {
class PingPacketEncoder;
class UdpPacketDecoder;
} // namespace Protocol
} // namespace Palvor

/// One connection to one voice server, run on a thread of its own.
///
/// The object is moved into the thread it starts, so its slots, sockets, timers, its `Connection`
/// and its resolver live there. It resolves the server, tries the addresses in order, sets up the
/// TLS control connection with the user's identity, decides whether to accept the server's
/// certificate, sends `Version` and `Authenticate`, opens the UDP voice socket, keeps the
/// connection alive with pings and falls back to voice tunnelled through TLS when UDP fails.
///
/// The owner sets `qsHost`, `usPort`, `qsUser` and `qsPassword` (and, when wanted, the message
/// receiver, the voice sink and the reject-type slot) before `start`, and reads them back after
/// the end. `sendMessage`, `disconnect`, `sendVoiceData` and the request functions may be called
/// from any thread.
class ServerHandler : public QThread {
	Q_OBJECT
	Q_DISABLE_COPY(ServerHandler)

public:
	ServerHandler();
	/// Waits for the thread, then releases the connection and the quality-of-service handle.
	~ServerHandler() override;

	// Connection parameters as the user gave them; never changed by the handler.
	QString qsHost;
	QString qsUser;
	QString qsPassword;
	std::uint16_t usPort = 0;

	/// Remote port of the established TLS connection; the destination port of all UDP traffic.
	std::uint16_t usServerPort = 0;
	/// Voice may travel over UDP.
	std::atomic< bool > bUdpWorks{true};
	/// The server's chain was accepted without leaning on a pinned digest.
	std::atomic< bool > bStrongCert{false};
	/// Process-wide serial number of this handler, 0 for the first.
	int iConnectionId = 0;

	/// UDP ping builder; decoder of datagrams; decoder of voice tunnelled through TLS. Their peer
	/// version is set by the `Version` handling.
	const std::unique_ptr< Palvor::Protocol::PingPacketEncoder > pingEncoder;
	const std::unique_ptr< Palvor::Protocol::UdpPacketDecoder > udpDecoder;
	const std::unique_ptr< Palvor::Protocol::UdpPacketDecoder > tunnelDecoder;

	/// Set by the session-start handling once the server synchronised this connection.
	std::atomic< bool > synchronized{false};

	QOS_HANDLE hQos = nullptr;
	QOS_FLOWID dwUdpFlow = 0;
	HostAddress qhaRemote;
	HostAddress qhaLocal;
	/// The voice socket; created and deleted only under `qmUdp`.
	QUdpSocket *qusUdp = nullptr;
	/// Guards `qusUdp` and everything `sendVoiceData` touches.
	std::mutex qmUdp;
	/// Monotonic microseconds at which the current connect started; pings are timed against it.
	std::uint64_t tConnectStart = 0;
	int iPingsInFlight = 0;
	QTimer *qtConnectTimeout = nullptr;

	/// TLS errors left after the acceptance rules (for the certificate dialog).
	QList< QSslError > qlSslErrors;
	/// The server's certificate chain, leaf first.
	QList< QSslCertificate > qlPeerCerts;
	QSslCipher qscSessionCipher;
	/// SHA-1 of the DER form of the server's public key: the key of per-server data.
	QByteArray qbaServerDigest;
	QSslSocket *qssSocket = nullptr;

	QList< ServerAddress > qlAddresses;
	QHash< ServerAddress, QString > qhHostNames;
	ServerAddress saTarget;

	/// Takes the server's announced version (major << 48 | minor << 32 | patch << 16) into
	/// `serverVersion` and the peer version of the three codec objects; the texts are kept when
	/// given (an absent one leaves the earlier value).
	void applyServerVersion(std::uint64_t version, const std::optional< QString > &release,
	                        const std::optional< QString > &os, const std::optional< QString > &osVersion);

	/// The server's version (major << 48 | minor << 32 | patch << 16), 0 while unknown; written by
	/// `applyServerVersion`.
	std::atomic< std::uint64_t > serverVersion{0};
	QString serverRelease;
	QString serverOs;
	QString serverOsVersion;

	PingStatistics tcpPingStats;
	PingStatistics udpPingStats;

	/// The recorder of this connection, empty unless recording; set, cleared and copied only with
	/// std::atomic_store and std::atomic_load.
	std::shared_ptr< VoiceRecorder > recorder;

	bool bForwardSecrecy = false;

	/// What the server-information view shows, copied at one moment: the texts, ping figures,
	/// TLS details and chain under the handler's lock, the voice counters under the cipher's.
	struct ServerFacts {
		QString host;
		std::uint16_t port = 0;
		std::uint64_t version = 0;
		QString release;
		QString os;
		QString osVersion;
		PingStatistics tcpPing;
		PingStatistics udpPing;
		QString cipherName;
		QSsl::SslProtocol tlsProtocol = QSsl::UnknownProtocol;
		bool forwardSecrecy = false;
		/// Leaf first.
		QList< QSslCertificate > chain;
		bool hasConnection = false;
		std::uint32_t good = 0, late = 0, lost = 0, resync = 0;
		std::uint32_t remoteGood = 0, remoteLate = 0, remoteLost = 0, remoteResync = 0;
	};
	/// A consistent copy of the figures the connection thread writes; callable from any thread.
	ServerFacts facts() const;
	/// The server's key digest, read under the lock the connection thread writes it under.
	QByteArray serverDigest() const;

	/// The control connection of the current attempt; empty between attempts. Copy it before use.
	ConnectionPtr connection() const;

	/// Where control messages for the main window and texts for the user are posted (the owner,
	/// normally the main window, hands itself down); nothing is posted while none is set. Set
	/// before `start`.
	void setMessageReceiver(QObject *receiver);
	/// Receives the decoded voice and the end of the connection. Set before `start`.
	void setVoicePacketSink(std::shared_ptr< VoicePacketSink > sink);
	/// The main window's remembered rejection type, reset to 0 at the start of every attempt. Set
	/// before `start`.
	void setRejectTypeSlot(std::atomic< int > *slot);
	/// Cuts the handler off from its owner: from now on no control message, text, voice or
	/// rejection reset of it reaches the receiver, the slot or the voice sink. For a connection
	/// that is given up while its thread still runs; callable from any thread.
	void detachFromOwner();

	/// Frames and sends a control message; from another thread it travels through the event queue.
	void sendMessage(const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type);
	/// Asks the connection to end; callable from any thread.
	void disconnect();

	/// Sends one plain voice or ping packet, as an encrypted datagram or tunnelled through TLS.
	void sendVoiceData(const char *data, int length, bool force = false);
	void handleVoicePacket(const Palvor::Protocol::AudioPacketData &packet);

	/// Loads quality of service; null (after a warning) when it is unavailable.
	static QOS_HANDLE loadQoS();

	// Requests.
	void requestUserStats(unsigned int session, bool statsOnly);
	void joinChannel(unsigned int session, unsigned int channel);
	void joinChannel(unsigned int session, unsigned int channel, const QStringList &temporaryAccessTokens);
	void startListeningToChannel(unsigned int channel);
	void startListeningToChannels(const QList< unsigned int > &channels);
	void stopListeningToChannel(unsigned int channel);
	void stopListeningToChannels(const QList< unsigned int > &channels);
	void createChannel(unsigned int parent, const QString &name, const QString &description, int position,
	                   bool temporary, unsigned int maxUsers);
	void registerUser(unsigned int session);
	void kickBanUser(unsigned int session, const QString &reason, bool ban);
	void sendUserTextMessage(unsigned int session, const QString &message);
	void sendChannelTextMessage(unsigned int channel, const QString &message, bool tree);
	void setUserComment(unsigned int session, const QString &comment);
	void setUserTexture(unsigned int session, const QByteArray &image);
	void setTokens(const QStringList &tokens);
	void addChannelLink(unsigned int channel, unsigned int otherChannel);
	void removeChannelLink(unsigned int channel, unsigned int otherChannel);
	void requestChannelPermissions(unsigned int channel);
	void setSelfMuteDeafState(bool selfMute, bool selfDeaf);
	void announceRecordingState(bool recording);
	/// The local user's listener volume factor for a channel (servers from 1.5.0 on).
	void setListenerVolumeAdjustment(unsigned int session, unsigned int channel, float factor);

	/// The texture sent to servers older than 1.2.2: the image scaled into 600 x 60 pixels, drawn
	/// into a transparent 32-bit ARGB raster and compressed; empty when the image cannot be read.
	static QByteArray legacyTexture(const QByteArray &image);

signals:
	void error(QAbstractSocket::SocketError error, const QString &reason);
	void aboutToDisconnect(QAbstractSocket::SocketError error, const QString &reason);
	void disconnected(QAbstractSocket::SocketError error, const QString &reason);
	void connected();
	void pingRequested();

public slots:
	void message(Palvor::Protocol::TCPMessageType type, const QByteArray &payload);
	void serverConnectionConnected();
	void serverConnectionTimeoutOnConnect();
	void serverConnectionStateChanged(QAbstractSocket::SocketState state);
	void serverConnectionClosed(QAbstractSocket::SocketError error, const QString &reason);
	void setSslErrors(const QList< QSslError > &errors);
	void udpReady();
	void hostnameResolved();
	void sendPingInternal();
	void sendPing();

protected:
	void customEvent(QEvent *event) override;
	void run() override;

private:
	enum class LoopState { NotStarted, Running, Finished };

	/// Runs one event loop of the thread; an exit requested before it started ends it at once,
	/// and only the first exit request of a loop counts.
	int runLoop();
	void exitLoop(int code);
	void prepareLoop();

	void runAttempt();
	void teardownAttempt();
	void setConnection(const ConnectionPtr &newConnection);
	void reportEnd(QAbstractSocket::SocketError error, const QString &reason);
	void setUpUdp();
	void handlePingReply(const QByteArray &payload);
	void handleUdpPing(const Palvor::Protocol::PingPacketData &ping);
	void postToReceiver(QEvent *event);
	void postUserMessage(const QString &text);
	bool tcpModeForced() const;
	bool systemStoreTrusts(const QSslCertificate &leaf) const;
	std::shared_ptr< VoicePacketSink > voiceSink() const;

	/// Guards the server's texts, the ping figures, the chain, cipher, protocol and digest while
	/// the connection thread writes them and other threads copy them.
	mutable std::mutex m_factsMutex;
	QSsl::SslProtocol m_sessionProtocol = QSsl::UnknownProtocol;
	mutable std::mutex m_connectionMutex;
	ConnectionPtr m_connection;

	mutable std::mutex m_sinkMutex;
	std::shared_ptr< VoicePacketSink > m_voiceSink;
	/// Guards the receiver and the reject-type slot, which the connection thread reads and the
	/// owner may clear while it runs.
	mutable std::mutex m_ownerMutex;
	QObject *m_messageReceiver = nullptr;
	std::atomic< int > *m_rejectTypeSlot = nullptr;

	Database *m_database = nullptr;
	ServerResolver *m_resolver = nullptr;
	QTimer *m_pingTimer = nullptr;

	QEventLoop *m_loop = nullptr;
	LoopState m_loopState = LoopState::NotStarted;
	bool m_loopExitRequested = false;
	int m_loopExitCode = 0;
	bool m_disconnectRequested = false;
	bool m_endReported = false;

	/// Scratch buffer for outgoing datagrams and their destination; used under `qmUdp`.
	std::vector< std::uint8_t > m_udpScratch;
	sockaddr_storage m_udpDestination{};
	socklen_t m_udpDestinationLength = 0;

	double m_timeScale = 1.0;
};

#endif
