/*
 * Supplies the shared scaffolding for the connection tests: a receiver that records what a
 * ServerHandler posts, a voice sink, a wrapper around the Python test server process, and the
 * ConnectionTest fixture with its helpers. SetUp builds a fresh global state and database and
 * publishes them through g_globalState. connectTo creates handlers that post their control
 * messages to m_receiver and their decoded voice to m_sink. TearDown stops every handler thread
 * first, then releases the windows, the servers, the database and the global state, in that order.
 * The free functions at the end read the voice cipher of a handler's current connection, send one
 * encoded voice packet, and fetch a JSON text member.
 */
#include "ConnectionFixture.h"
#include "JsonLines.h"

#include "core/PostedEvents.h"
#include "net/ServerHandlerMessageEvent.h"
#include "net/UdpPacketCodec.h"
#include "platform/MessageBox.h"
#include "proto/Palvor.pb.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QThread>

using Palvor::Protocol::TCPMessageType;

// -- receiver and sink ----------------------------------------------------------------------------

QList< TestReceiver::Message > TestReceiver::messagesOf(TCPMessageType type) const {
	// A linear filter over everything recorded, kept in arrival order; the list is empty when no
	// message of that type came.
	QList< Message > result;
	for (const Message &message : messages) {
		if (message.type == type) {
			result << message;
		}
	}
	return result;
}

// Message box texts are stored and go no further. Any event that is neither a message box nor a
// server message is ignored.
void TestReceiver::customEvent(QEvent *event) {
	if (event->type() == MessageBoxEvent::kType) {
		userMessages << static_cast< MessageBoxEvent * >(event)->text;
		return;
	}
	if (event->type() != ServerHandlerMessageEvent::EventType) {
		return;
	}
	const auto *messageEvent = static_cast< ServerHandlerMessageEvent * >(event);
	// Every server message is recorded before anything is applied, so `messages` stays complete
	// even when no handler is set.
	messages << Message{messageEvent->type, messageEvent->qbaMsg};
	// With no handler set, recording is all that happens, even when `dispatch` is set.
	if (!handler) {
		return;
	}
	const QByteArray &payload = messageEvent->qbaMsg;
	// A set `dispatch` takes every message type, and the built-in Version and CryptSetup handling
	// below is then skipped entirely.
	if (dispatch) {
		dispatch(static_cast< unsigned int >(messageEvent->type), payload);
	} else if (messageEvent->type == TCPMessageType::Version) {
		PalvorProto::Version version;
		// A Version that does not parse, or that lacks version_v2, is ignored silently. The other
		// three arguments are passed as empty.
		if (version.ParseFromArray(payload.constData(), payload.size()) && version.has_version_v2()) {
			handler->applyServerVersion(version.version_v2(), std::nullopt, std::nullopt, std::nullopt);
		}
	} else if (messageEvent->type == TCPMessageType::CryptSetup) {
		PalvorProto::CryptSetup setup;
		const ConnectionPtr connection = handler->connection();
		// Keying needs a current connection and a parsed setup that carries a key. The nonces are
		// passed as they came, and a missing protobuf string field reads as empty.
		if (connection && setup.ParseFromArray(payload.constData(), payload.size()) && setup.has_key()) {
			connection->setCipherKey(setup.key(), setup.client_nonce(), setup.server_nonce());
		}
	}
}

// The payload is copied into a QByteArray before the lock is taken, so the sink keeps no pointer
// into the caller's buffer and the lock covers only the append.
void TestVoiceSink::addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) {
	Packet copy;
	copy.senderSession = packet.senderSession;
	copy.target = packet.target;
	copy.frameNumber = packet.frameNumber;
	copy.payload =
	    QByteArray(reinterpret_cast< const char * >(packet.payload.data), static_cast< int >(packet.payload.size));
	std::lock_guard< std::mutex > lock(m_mutex);
	m_packets << copy;
}

// Returns a copy taken under the same mutex, so the caller can iterate it while another thread
// keeps adding packets.
QList< TestVoiceSink::Packet > TestVoiceSink::packets() const {
	std::lock_guard< std::mutex > lock(m_mutex);
	return m_packets;
}

// -- server process -------------------------------------------------------------------------------

TestServerProcess::~TestServerProcess() {
	// The server is asked to end first and is killed only if it has not exited within 5 s. The
	// final wait bounds the destructor at about 7 s.
	if (m_process.state() != QProcess::NotRunning) {
		m_process.terminate();
		if (!m_process.waitForFinished(5000)) {
			m_process.kill();
			m_process.waitForFinished(2000);
		}
	}
}

bool TestServerProcess::start(const QString &folder, const QStringList &arguments, const QJsonObject &script) {
	// The counter is static and shared by every call, so servers started in the same folder get
	// distinct info, record and script files (server-1, server-2, ...).
	static int serial = 0;
	const QString name = QStringLiteral("server-%1").arg(++serial);
	const QString infoFile = QDir(folder).filePath(name + QStringLiteral(".json"));
	m_recordFile = QDir(folder).filePath(name + QStringLiteral(".record"));
	// The environment variable wins when it is set; otherwise the build-time macro is used. The
	// same value then goes to the child's PYTHONPATH and environment.
	const QString sourceDir = qEnvironmentVariable("DRENOT_SOURCE_DIR", QStringLiteral(DRENOT_TEST_SOURCE_DIR));
	// Port 0 leaves the choice of port to the server, which reports the port it took through the
	// info file that is polled below.
	QStringList commandLine = {QStringLiteral("-m"),          QStringLiteral("palvor_test_server"),
	                           QStringLiteral("--host"),      QStringLiteral("127.0.0.1"),
	                           QStringLiteral("--port"),      QStringLiteral("0"),
	                           QStringLiteral("--info-file"), infoFile,
	                           QStringLiteral("--record"),    m_recordFile,
	                           QStringLiteral("--lifetime"),  QStringLiteral("120")};
	// An empty script object writes no file and passes no --script.
	if (!script.isEmpty()) {
		const QString scriptFile = QDir(folder).filePath(name + QStringLiteral(".script.json"));
		QFile file(scriptFile);
		if (!file.open(QIODevice::WriteOnly)) {
			ADD_FAILURE() << "cannot write the server script";
			return false;
		}
		file.write(QJsonDocument(script).toJson());
		commandLine << QStringLiteral("--script") << scriptFile;
	}
	// The caller's arguments come after the fixed ones.
	commandLine << arguments;

	QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
	environment.insert(QStringLiteral("PYTHONPATH"), QDir(sourceDir).filePath(QStringLiteral("tests/server")));
	environment.insert(QStringLiteral("DRENOT_SOURCE_DIR"), sourceDir);
	environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
	m_process.setProcessEnvironment(environment);
	// The server's stderr is forwarded to the test output, and its stdout is discarded.
	m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	m_process.setStandardOutputFile(QProcess::nullDevice());
	m_process.start(QStringLiteral("/usr/bin/python3"), commandLine);
	if (!m_process.waitForStarted(5000)) {
		ADD_FAILURE() << "the test server did not start";
		return false;
	}

	QElapsedTimer timer;
	timer.start();
	// Polls every 20 ms for up to 15 s. An info file read before the port was written gives port
	// 0, because a missing or non-numeric "port" converts to 0, and that read is simply retried.
	while (timer.elapsed() < 15000) {
		QFile file(infoFile);
		if (file.open(QIODevice::ReadOnly)) {
			const QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
			port = static_cast< quint16 >(info.value(QStringLiteral("port")).toInt());
			certificateSha1 = info.value(QStringLiteral("certificate_sha1")).toString();
			// The public key digest is stored as raw bytes decoded from its hex text, unlike
			// certificateSha1, which stays text.
			publicKeyDigest = QByteArray::fromHex(info.value(QStringLiteral("public_key_sha1")).toString().toLatin1());
			if (port != 0) {
				return true;
			}
		}
		// A server that has exited ends the wait at once instead of after the full 15 s.
		if (m_process.state() == QProcess::NotRunning) {
			break;
		}
		QThread::msleep(20);
	}
	ADD_FAILURE() << "the test server did not report where it listens";
	return false;
}

QList< QJsonObject > TestServerProcess::records() const {
	// Rereads the whole record file on every call, so each call sees what the server has written
	// so far.
	return readJsonLines(m_recordFile);
}

QList< QJsonObject > TestServerProcess::messages(const QString &name) const {
	// Keeps TCP records with that name only and returns their "message" member, not the whole
	// record.
	QList< QJsonObject > result;
	for (const QJsonObject &record : records()) {
		if (record.value(QStringLiteral("transport")).toString() == QLatin1String("tcp") &&
		    record.value(QStringLiteral("name")).toString() == name) {
			result << record.value(QStringLiteral("message")).toObject();
		}
	}
	return result;
}

QList< QJsonObject > TestServerProcess::packets(const QString &transport, const QString &kind) const {
	// Unlike messages(), this returns whole records, filtered by transport and kind.
	QList< QJsonObject > result;
	for (const QJsonObject &record : records()) {
		if (record.value(QStringLiteral("transport")).toString() == transport &&
		    record.value(QStringLiteral("kind")).toString() == kind) {
			result << record;
		}
	}
	return result;
}

// -- fixture --------------------------------------------------------------------------------------

void ConnectionTest::SetUp() {
	// These variables are set first, before the global state and database are built below.
	m_env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
	m_env.set("DRENOT_TEST_MESSAGEBOX", "");
	m_env.set("DRENOT_TEST_MACHINE_SETTINGS", m_env.path(QStringLiteral("machine.ini")).toUtf8());
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.02");
	MessageBox::resetScript();

	QDir().mkpath(m_env.path(QStringLiteral("data")));
	// The settings file lives in the per-test data folder made just above. g_globalState points at
	// this fixture-owned object until TearDown clears it.
	m_state = std::make_unique< GlobalState >(
	    QDir(m_env.path(QStringLiteral("data"))).filePath(QStringLiteral("palvor_settings.json")));
	g_globalState = m_state.get();
	m_database = std::make_unique< Database >(QStringLiteral("main"));
	g_globalState->database = m_database.get();
	// 5 s at the time scale: a slow machine's handshake never runs into the connection timer.
	g_globalState->settings.connection_timeout = 250000;
}

// Every handler thread is stopped before anything it was given goes: the receiver's handler, the
// sink, the global state and the database.
void ConnectionTest::TearDown() {
	for (const std::shared_ptr< ServerHandler > &handler : m_handlers) {
		handler->disconnect();
		if (!handler->wait(10000)) {
			ADD_FAILURE() << "a connection thread did not end";
		}
	}
	// Delivers events the ended threads posted while the receiver and global state still exist.
	// `dispatch` is cleared afterwards, so no later event reaches window handlers that are about
	// to be released.
	QCoreApplication::processEvents();
	m_receiver.dispatch = nullptr;
	// Guards against a SetUp that did not get as far as building the state.
	if (m_state) {
		m_state->serverHandler.reset();
	}
	releaseWindows();
	m_handlers.clear();
	// Servers go only after every client thread has ended; each destructor stops its process.
	for (auto &server : m_servers) {
		server.reset();
	}
	if (m_state) {
		// The database is detached before it is destroyed, and g_globalState is cleared before the
		// state itself, so the global pointer never refers to a destroyed object.
		g_globalState->database = nullptr;
		m_database.reset();
		g_globalState = nullptr;
		m_state.reset();
	}
}

TestServerProcess &ConnectionTest::startServer(const QStringList &arguments, const QJsonObject &script) {
	// A test may start at most three servers, which is the size of m_servers. The result of start
	// is not checked here because start already adds a failure; the returned server then has port
	// 0.
	auto &slot = m_servers[m_serverCount++];
	slot = std::make_unique< TestServerProcess >();
	slot->start(m_env.home(), arguments, script);
	return *slot;
}

void ConnectionTest::pin(const TestServerProcess &server, const QString &digest) {
	// An empty digest pins the server's own certificate SHA-1. A non-empty one is stored instead
	// of it.
	m_database->setCertificateDigest(QStringLiteral("127.0.0.1"), server.port,
	                                 digest.isEmpty() ? server.certificateSha1 : digest);
}

std::shared_ptr< ServerHandler > ConnectionTest::connectTo(const TestServerProcess &server, const QString &user,
                                                           const QString &password) {
	auto handler = std::make_shared< ServerHandler >();
	handler->qsHost = QStringLiteral("127.0.0.1");
	handler->usPort = server.port;
	handler->qsUser = user;
	handler->qsPassword = password;
	// Every handler shares the single receiver, sink and reject-type slot.
	handler->setMessageReceiver(&m_receiver);
	handler->setVoicePacketSink(m_sink);
	handler->setRejectTypeSlot(&m_rejectType);
	// The receiver follows the newest handler, so Version and CryptSetup are applied to the last
	// connection made.
	m_receiver.handler = handler.get();
	if (m_receiver.dispatch) {
		// The window's handlers reach the connection through the global state.
		g_globalState->serverHandler = handler;
	}

	auto reports = std::make_shared< ConnectionReports >();
	// The lambdas hold the reports by shared_ptr. With m_receiver as context, signals emitted from
	// the handler's thread are queued to the test thread, so counts change only when events are
	// processed.
	QObject::connect(handler.get(), &ServerHandler::connected, &m_receiver, [reports] { ++reports->connected; });
	QObject::connect(handler.get(), &ServerHandler::disconnected, &m_receiver,
	                 [reports](QAbstractSocket::SocketError error, const QString &reason) {
		                 reports->disconnected << qMakePair(error, reason);
	                 });
	QObject::connect(handler.get(), &ServerHandler::error, &m_receiver,
	                 [reports](QAbstractSocket::SocketError error, const QString &reason) {
		                 reports->errors << qMakePair(error, reason);
	                 });
	// DirectConnection runs this lambda in the emitting thread without waiting for the event loop,
	// which is why aboutToDisconnect is atomic.
	QObject::connect(
	    handler.get(), &ServerHandler::aboutToDisconnect, handler.get(),
	    [reports](QAbstractSocket::SocketError, const QString &) { ++reports->aboutToDisconnect; },
	    Qt::DirectConnection);
	m_reports << reports;
	m_handlers << handler;

	// The thread starts only after all the signal connections exist, so no early signal is missed.
	handler->start(QThread::TimeCriticalPriority);
	return handler;
}

void ConnectionTest::finish(const std::shared_ptr< ServerHandler > &handler) {
	handler->disconnect();
	EXPECT_TRUE(handler->wait(5000));
	// The queued reports of the thread's end.
	QCoreApplication::processEvents();
	// A second pass also delivers events that were posted while the first pass ran.
	QCoreApplication::processEvents();
}

bool ConnectionTest::waitFor(const std::function< bool() > &condition, int milliseconds) {
	QElapsedTimer timer;
	timer.start();
	// The condition is checked before any waiting, so one that already holds returns true at once.
	// With milliseconds 0, a single failed check returns false.
	while (!condition()) {
		if (timer.elapsed() > milliseconds) {
			return false;
		}
		// Each round processes events for at most 10 ms and then sleeps 2 ms, so the limit can be
		// overrun by about one round.
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(2);
	}
	return true;
}

bool cipherKeyed(const std::shared_ptr< ServerHandler > &handler) {
	const ConnectionPtr connection = handler->connection();
	// No current connection counts as not keyed.
	if (!connection) {
		return false;
	}
	// The cipher is read only through withCipherForVoice; no reference to it is kept.
	return connection->withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.isValid(); });
}

std::uint32_t goodDatagrams(const std::shared_ptr< ServerHandler > &handler) {
	const ConnectionPtr connection = handler->connection();
	// Returns 0 without a connection, which is the same value as a cipher that has decrypted
	// nothing.
	if (!connection) {
		return 0;
	}
	return connection->withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.good; });
}

/// Sends one Opus voice packet in the protobuf format.
void sendVoice(ServerHandler &handler, std::uint64_t frameNumber, const QByteArray &payload) {
	Palvor::Protocol::VoicePacketEncoder encoder;
	// Setting the protobuf introduction version as the peer's version makes the encoder produce
	// the protobuf format.
	encoder.setPeerVersion(Palvor::Protocol::ProtobufIntroductionVersion);
	Palvor::Protocol::AudioPacketData data;
	data.target = 0;
	data.codec = Palvor::Protocol::AudioCodec::Opus;
	data.frameNumber = frameNumber;
	data.payload = Palvor::Protocol::ByteSpan(reinterpret_cast< const std::uint8_t * >(payload.constData()),
	                                          static_cast< std::size_t >(payload.size()));
	const Palvor::Protocol::ByteSpan packet = encoder.encodeAudioPacket(data);
	// In a void helper, a failed ASSERT returns from this function only. Nothing is sent, and the
	// calling test goes on unless it checks for fatal failures.
	ASSERT_FALSE(packet.empty());
	handler.sendVoiceData(reinterpret_cast< const char * >(packet.data), static_cast< int >(packet.size));
}

QString text(const QJsonObject &object, const char *key) {
	// A missing key or a non-string value gives an empty string.
	return object.value(QLatin1String(key)).toString();
}
