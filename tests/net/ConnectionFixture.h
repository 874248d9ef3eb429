#ifndef DRENOT_TESTS_CONNECTION_CONNECTIONFIXTURE_H_
#define DRENOT_TESTS_CONNECTION_CONNECTIONFIXTURE_H_

#include "net/ServerHandler.h"
#include "net/VoicePacketSink.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include "TempEnvironment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/// Plays the main window's part for the connection: keeps every posted control message and text,
/// applies the server's version and the voice cipher's key as the session handlers would, or hands
/// the messages to `dispatch` (a real main window's handlers) when one is set.
class TestReceiver : public QObject {
public:
	struct Message {
		Palvor::Protocol::TCPMessageType type;
		QByteArray payload;
	};

	ServerHandler *handler = nullptr;
	std::function< void(unsigned int type, const QByteArray &payload) > dispatch;
	QList< Message > messages;
	QStringList userMessages;

	QList< Message > messagesOf(Palvor::Protocol::TCPMessageType type) const;

protected:
	void customEvent(QEvent *event) override;
};

/// Collects the voice a connection decoded.
class TestVoiceSink : public VoicePacketSink {
public:
	struct Packet {
		std::uint32_t senderSession = 0;
		std::uint32_t target = 0;
		std::uint64_t frameNumber = 0;
		QByteArray payload;
	};

	void addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) override;
	void invalidateBuffers() override { ++invalidations; }

	QList< Packet > packets() const;
	std::atomic< int > invalidations{0};

private:
	mutable std::mutex m_mutex;
	QList< Packet > m_packets;
};

/// What one connection reported through its signals.
struct ConnectionReports {
	int connected = 0;
	QList< QPair< QAbstractSocket::SocketError, QString > > disconnected;
	QList< QPair< QAbstractSocket::SocketError, QString > > errors;
	std::atomic< int > aboutToDisconnect{0};
};

/// The scripted test server as a separate process on loopback.
class TestServerProcess {
public:
	~TestServerProcess();

	/// Starts it with the extra command-line arguments and, when not empty, the script; waits until it
	/// listens. False (with a failure added) when it does not start.
	bool start(const QString &folder, const QStringList &arguments, const QJsonObject &script = {});

	quint16 port = 0;
	/// Lower-case hexadecimal SHA-1 of the certificate; raw SHA-1 of its public key.
	QString certificateSha1;
	QByteArray publicKeyDigest;

	/// Everything the clients sent and the server's events, from its record file.
	QList< QJsonObject > records() const;
	/// The control messages of that name that clients sent.
	QList< QJsonObject > messages(const QString &name) const;
	/// Voice and pings the clients sent, by transport ("udp" or "tcp") and kind ("voice", "ping").
	QList< QJsonObject > packets(const QString &transport, const QString &kind) const;

private:
	QProcess m_process;
	QString m_recordFile;
};

/// A fresh home, global state, database and name server per test; development-build time scale
/// 0.02 (pings every 100 ms, UDP given up after 400 ms) unless a test sets another before it
/// connects.
class ConnectionTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	/// Starts a server; the test fails when it does not start.
	TestServerProcess &startServer(const QStringList &arguments = {}, const QJsonObject &script = {});
	/// Pins the certificate of the server in the database as accepted for 127.0.0.1 and its port.
	void pin(const TestServerProcess &server, const QString &digest = QString());

	/// Creates and starts a handler for 127.0.0.1 and the server's port, with its reports wired up.
	std::shared_ptr< ServerHandler > connectTo(const TestServerProcess &server, const QString &user = "Alev",
	                                           const QString &password = QString());
	/// Called once every connection thread has ended and before the global state goes: a fixture
	/// that set up windows for `m_receiver.dispatch` removes them here.
	virtual void releaseWindows() {}

	/// Asks the handler to end and waits for its thread.
	void finish(const std::shared_ptr< ServerHandler > &handler);

	/// Processes events until the condition holds or the time is up.
	static bool waitFor(const std::function< bool() > &condition, int milliseconds = 5000);

	TempEnvironment m_env;
	std::unique_ptr< GlobalState > m_state;
	std::unique_ptr< Database > m_database;
	std::unique_ptr< TestServerProcess > m_servers[3];
	int m_serverCount = 0;

	TestReceiver m_receiver;
	std::shared_ptr< TestVoiceSink > m_sink = std::make_shared< TestVoiceSink >();
	std::atomic< int > m_rejectType{7};
	/// Reports of each handler made by connectTo, in order.
	QList< std::shared_ptr< ConnectionReports > > m_reports;
	QList< std::shared_ptr< ServerHandler > > m_handlers;
};

/// Whether the handler's current connection has a keyed voice cipher.
bool cipherKeyed(const std::shared_ptr< ServerHandler > &handler);
/// Datagrams the handler's current cipher decrypted.
std::uint32_t goodDatagrams(const std::shared_ptr< ServerHandler > &handler);
/// Sends one Opus voice packet in the protobuf format.
void sendVoice(ServerHandler &handler, std::uint64_t frameNumber, const QByteArray &payload);
/// A text member of a JSON object.
QString text(const QJsonObject &object, const char *key);

#endif
