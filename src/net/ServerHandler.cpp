#include "net/ServerHandler.h"

#include "core/OsInfo.h"
#include "core/PostedEvents.h"
#include "core/RateLimitedWarning.h"
#include "core/Timer.h"
#include "core/Version.h"
#include "identity/Identity.h"
#include "net/ConnectionTimeScale.h"
#include "net/PalvorSSL.h"
#include "net/ServerHandlerMessageEvent.h"
#include "net/ServerResolver.h"
#include "net/UdpPacketCodec.h"
#include "net/VoicePacketSink.h"
#include "platform/CertificateStore.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QtDebug>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QUdpSocket>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>

using Palvor::Protocol::TCPMessageType;

namespace {

/// Time after the connect during which missing UDP traffic is not yet held against UDP.
constexpr std::int64_t kUdpGraceMicroseconds = 20000000;
/// Least time without a good datagram, and between two requests, before a resynchronisation is asked.
constexpr std::int64_t kResyncMicroseconds = 5000000;

constexpr std::size_t kMaxDatagramSize = Palvor::Protocol::MaxUdpPacketSize;
constexpr int kCipherHeaderSize = 4;

std::mutex connectionIdMutex;
int nextConnectionId = 0;

const Settings &settings() {
	return g_globalState->settings;
}

QByteArray frameHeader(TCPMessageType type, int length) {
	QByteArray header(6, '\0');
	header[1] = static_cast< char >(static_cast< unsigned int >(type) & 0xFF);
	header[2] = static_cast< char >((length >> 24) & 0xFF);
	header[3] = static_cast< char >((length >> 16) & 0xFF);
	header[4] = static_cast< char >((length >> 8) & 0xFF);
	header[5] = static_cast< char >(length & 0xFF);
	return header;
}

} // namespace

ServerHandler::ServerHandler()
    : pingEncoder(std::make_unique< Palvor::Protocol::PingPacketEncoder >()),
      udpDecoder(std::make_unique< Palvor::Protocol::UdpPacketDecoder >()),
      tunnelDecoder(std::make_unique< Palvor::Protocol::UdpPacketDecoder >()) {
	tConnectStart = monotonicMicroseconds();
	m_timeScale = connectionTimeScale();

	{
		std::lock_guard< std::mutex > lock(connectionIdMutex);
		iConnectionId = nextConnectionId++;
	}

	qRegisterMetaType< QAbstractSocket::SocketError >();
	qRegisterMetaType< QAbstractSocket::SocketState >();

	qWarning("OpenSSL Support: %d (%s)", QSslSocket::supportsSsl() ? 1 : 0,
	         qPrintable(QSslSocket::sslLibraryVersionString()));

	PalvorSSL::applyCaCertificateFilter();
	const QList< QSslCipher > ciphers = PalvorSSL::ciphersFromOpenSSLCipherString(settings().ssl_ciphers);
	if (ciphers.isEmpty()) {
		qFatal("Invalid 'net/sslciphers' config option. Either the cipher string is invalid or none of the ciphers "
		       "are available:: \"%s\"",
		       qPrintable(settings().ssl_ciphers));
	}
	QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
	configuration.setCiphers(ciphers);
	QSslConfiguration::setDefaultConfiguration(configuration);
	QStringList names;
	for (const QSslCipher &cipher : ciphers) {
		names << cipher.name();
	}
	qWarning("ServerHandler: TLS cipher preference is \"%s\"", qPrintable(names.join(QLatin1String(":"))));

	hQos = loadQoS();
	if (hQos) {
		Connection::sharedQosHandle.store(hQos);
	}
	dwUdpFlow = 0;

	connect(this, &ServerHandler::pingRequested, this, &ServerHandler::sendPingInternal, Qt::QueuedConnection);

	moveToThread(this);
}

ServerHandler::~ServerHandler() {
	wait();
	setConnection(nullptr);
	if (hQos) {
		QOSCloseHandle(hQos);
		QOS_HANDLE expected = hQos;
		Connection::sharedQosHandle.compare_exchange_strong(expected, nullptr);
		hQos = nullptr;
	}
}

ConnectionPtr ServerHandler::connection() const {
	std::lock_guard< std::mutex > lock(m_connectionMutex);
	return m_connection;
}

void ServerHandler::setConnection(const ConnectionPtr &newConnection) {
	std::lock_guard< std::mutex > lock(m_connectionMutex);
	m_connection = newConnection;
}

void ServerHandler::applyServerVersion(std::uint64_t version, const std::optional< QString > &release,
                                       const std::optional< QString > &os, const std::optional< QString > &osVersion) {
	serverVersion = version;
	const std::lock_guard< std::mutex > lock(m_factsMutex);
	pingEncoder->setPeerVersion(version);
	udpDecoder->setPeerVersion(version);
	tunnelDecoder->setPeerVersion(version);
	if (release) {
		serverRelease = *release;
	}
	if (os) {
		serverOs = *os;
	}
	if (osVersion) {
		serverOsVersion = *osVersion;
	}
}

void ServerHandler::setMessageReceiver(QObject *receiver) {
	const std::lock_guard< std::mutex > lock(m_ownerMutex);
	m_messageReceiver = receiver;
}

void ServerHandler::setVoicePacketSink(std::shared_ptr< VoicePacketSink > sink) {
	std::lock_guard< std::mutex > lock(m_sinkMutex);
	m_voiceSink = std::move(sink);
}

std::shared_ptr< VoicePacketSink > ServerHandler::voiceSink() const {
	std::lock_guard< std::mutex > lock(m_sinkMutex);
	return m_voiceSink;
}

void ServerHandler::setRejectTypeSlot(std::atomic< int > *slot) {
	const std::lock_guard< std::mutex > lock(m_ownerMutex);
	m_rejectTypeSlot = slot;
}

void ServerHandler::detachFromOwner() {
	{
		const std::lock_guard< std::mutex > lock(m_ownerMutex);
		m_messageReceiver = nullptr;
		m_rejectTypeSlot = nullptr;
	}
	setVoicePacketSink(nullptr);
}

void ServerHandler::postToReceiver(QEvent *event) {
	// Posted under the lock, so that once detachFromOwner has returned nothing more arrives.
	const std::lock_guard< std::mutex > lock(m_ownerMutex);
	if (m_messageReceiver) {
		QCoreApplication::postEvent(m_messageReceiver, event);
	} else {
		delete event;
	}
}

void ServerHandler::postUserMessage(const QString &text) {
	postToReceiver(new MessageBoxEvent(text));
}

bool ServerHandler::tcpModeForced() const {
	return settings().restrict_to_tcp || settings().proxy_type != Settings::ProxyType::None;
}

QOS_HANDLE ServerHandler::loadQoS() {
	if (!QOSLoadLibrary()) {
		qWarning("ServerHandler: Failed to load qWave.dll, no QoS available");
		return nullptr;
	}
	QOS_VERSION version{1, 0};
	QOS_HANDLE handle = nullptr;
	if (!QOSCreateHandle(&version, &handle)) {
		qWarning("ServerHandler: Failed to create QOS2 handle");
		return nullptr;
	}
	qInfo("ServerHandler: QOS2 loaded");
	return handle;
}

// -- event loops ----------------------------------------------------------------------------------

void ServerHandler::prepareLoop() {
	m_loopState = LoopState::NotStarted;
	m_loopExitRequested = false;
	m_loopExitCode = 0;
}

int ServerHandler::runLoop() {
	if (m_loopExitRequested) {
		m_loopState = LoopState::Finished;
		return m_loopExitCode;
	}
	QEventLoop loop;
	m_loop = &loop;
	m_loopState = LoopState::Running;
	loop.exec();
	m_loop = nullptr;
	m_loopState = LoopState::Finished;
	return m_loopExitCode;
}

void ServerHandler::exitLoop(int code) {
	// Reports that arrive after a loop ended (the teardown's own disconnect) must not end the next.
	if (m_loopState == LoopState::Finished || m_loopExitRequested) {
		return;
	}
	m_loopExitRequested = true;
	m_loopExitCode = code;
	if (m_loop) {
		m_loop->exit(code);
	}
}

// -- thread ---------------------------------------------------------------------------------------

void ServerHandler::run() {
	// The same handler is started again for a reconnect; nothing of the previous run may count.
	m_endReported = false;
	m_disconnectRequested = false;

	// The thread's own database connection, closed when the thread ends.
	m_database = &Database::forCurrentThread(QStringLiteral("ServerHandler"));

	{
		ServerResolver resolver;
		m_resolver = &resolver;
		QObject::connect(&resolver, &ServerResolver::resolved, this, &ServerHandler::hostnameResolved);
		prepareLoop();
		resolver.resolve(qsHost, usPort);
		const int result = runLoop();
		m_resolver = nullptr;
		if (m_disconnectRequested) {
			// Cancelled before any attempt: the end is reported like a requested disconnect.
			reportEnd(QAbstractSocket::UnknownSocketError, QString());
			m_database = nullptr;
			return;
		}
		if (result < 0) {
			qWarning("ServerHandler: failed to resolve hostname");
			emit error(QAbstractSocket::HostNotFoundError, tr("Unable to resolve hostname"));
			m_database = nullptr;
			return;
		}
	}

	int result = 0;
	do {
		saTarget = qlAddresses.takeFirst();
		prepareLoop();
		runAttempt();
		result = runLoop();
		teardownAttempt();
	} while (result == -2 && !qlAddresses.isEmpty() && !m_disconnectRequested);

	if (!m_endReported) {
		// A disconnect request that arrived while an attempt was being given up.
		reportEnd(QAbstractSocket::UnknownSocketError, QString());
	}
	m_database = nullptr;
}

void ServerHandler::hostnameResolved() {
	if (!m_resolver) {
		return;
	}
	const QList< ServerResolverRecord > records = m_resolver->records();
	if (records.isEmpty()) {
		exitLoop(-1);
		return;
	}
	QList< ServerAddress > addresses;
	QHash< ServerAddress, QString > hostNames;
	for (const ServerResolverRecord &record : records) {
		for (const HostAddress &address : record.addresses) {
			const ServerAddress target(address, record.port);
			addresses << target;
			hostNames.insert(target, record.hostname);
		}
	}
	if (addresses.isEmpty()) {
		exitLoop(-1);
		return;
	}
	qlAddresses = addresses;
	qhHostNames = hostNames;
	exitLoop(0);
}

void ServerHandler::runAttempt() {
	qtConnectTimeout = nullptr;
	{
		const std::lock_guard< std::mutex > lock(m_factsMutex);
		qbaServerDigest.clear();
		qlPeerCerts.clear();
		m_sessionProtocol = QSsl::UnknownProtocol;
		bForwardSecrecy = false;
		qscSessionCipher = QSslCipher();
	}
	bStrongCert = true;

	qssSocket = new QSslSocket(this);
	qssSocket->setPeerVerifyName(qhHostNames.value(saTarget));

	const Settings &s = settings();
	if (!s.suppressIdentity && Identity::validate(s.certificate)) {
		qssSocket->setPrivateKey(s.certificate.privateKey);
		qssSocket->setLocalCertificate(s.certificate.certificates.first());
		QSslConfiguration configuration = qssSocket->sslConfiguration();
		QList< QSslCertificate > caCertificates = configuration.caCertificates();
		caCertificates << s.certificate.certificates;
		configuration.setCaCertificates(caCertificates);
		qssSocket->setSslConfiguration(configuration);
	}

	const ConnectionPtr newConnection = std::make_shared< Connection >(nullptr, qssSocket);
	setConnection(newConnection);
	synchronized = false;
	qlSslErrors.clear();

	QObject::connect(qssSocket, &QSslSocket::encrypted, this, &ServerHandler::serverConnectionConnected);
	QObject::connect(qssSocket, &QAbstractSocket::stateChanged, this, &ServerHandler::serverConnectionStateChanged);
	QObject::connect(newConnection.get(), &Connection::connectionClosed, this, &ServerHandler::serverConnectionClosed);
	QObject::connect(newConnection.get(), &Connection::message, this, &ServerHandler::message);
	QObject::connect(newConnection.get(), &Connection::handleSslErrors, this, &ServerHandler::setSslErrors);

	bUdpWorks = false;
	qssSocket->setProtocol(QSsl::TlsV1_0OrLater);
	qssSocket->connectToHost(saTarget.host.toAddress(), saTarget.port, QIODevice::ReadWrite);

	tConnectStart = monotonicMicroseconds();

	m_pingTimer = new QTimer(this);
	QObject::connect(m_pingTimer, &QTimer::timeout, this, &ServerHandler::sendPing);
	m_pingTimer->start(static_cast< int >(scaledDuration(s.ping_interval, m_timeScale)));

	{
		const std::lock_guard< std::mutex > lock(m_ownerMutex);
		if (m_rejectTypeSlot) {
			m_rejectTypeSlot->store(0);
		}
	}

	const std::lock_guard< std::mutex > lock(m_factsMutex);
	tcpPingStats.reset();
	udpPingStats.reset();
	serverVersion = 0;
	serverRelease.clear();
	serverOs.clear();
	serverOsVersion.clear();
}

void ServerHandler::teardownAttempt() {
	{
		std::lock_guard< std::mutex > lock(qmUdp);
		if (qusUdp) {
			if (hQos && dwUdpFlow) {
				if (!QOSRemoveSocketFromFlow(hQos, static_cast< int >(qusUdp->socketDescriptor()), dwUdpFlow, 0)) {
					qWarning("ServerHandler: Failed to remove UDP from QoS. QOSRemoveSocketFromFlow() failed with "
					         "error %lu!",
					         static_cast< unsigned long >(errno));
				}
			}
			dwUdpFlow = 0;
			delete qusUdp;
			qusUdp = nullptr;
		}
	}

	if (m_pingTimer) {
		m_pingTimer->stop();
		delete m_pingTimer;
		m_pingTimer = nullptr;
	}

	ConnectionPtr last = connection();
	if (last) {
		last->disconnectSocket();
	}
	setConnection(nullptr);
	// Other threads hold copies only for the length of one call.
	while (last && last.use_count() > 1) {
		msleep(100);
	}

	delete qssSocket;
	qssSocket = nullptr;
	delete qtConnectTimeout;
	qtConnectTimeout = nullptr;
	last.reset();
}

void ServerHandler::reportEnd(QAbstractSocket::SocketError error, const QString &reason) {
	m_endReported = true;
	emit aboutToDisconnect(error, reason);
	emit disconnected(error, reason);
}

void ServerHandler::disconnect() {
	QCoreApplication::postEvent(this, new ServerHandlerMessageEvent(QByteArray(), TCPMessageType::Ping, false));
}

// -- connection life ------------------------------------------------------------------------------

void ServerHandler::serverConnectionStateChanged(QAbstractSocket::SocketState state) {
	if (state == QAbstractSocket::ConnectingState) {
		delete qtConnectTimeout;
		qtConnectTimeout = new QTimer();
		QObject::connect(qtConnectTimeout, &QTimer::timeout, this, &ServerHandler::serverConnectionTimeoutOnConnect);
		qtConnectTimeout->setSingleShot(true);
		qtConnectTimeout->start(static_cast< int >(scaledDuration(settings().connection_timeout, m_timeScale)));
	} else if (state == QAbstractSocket::ConnectedState && qssSocket) {
		qssSocket->startClientEncryption();
	}
}

void ServerHandler::serverConnectionTimeoutOnConnect() {
	// Reported first, so that the timeout is the attempt's report even when aborting the socket
	// makes it report its own disconnect at once.
	serverConnectionClosed(QAbstractSocket::SocketTimeoutError, tr("Connection timed out"));
	const ConnectionPtr current = connection();
	if (current) {
		current->disconnectSocket();
	}
}

bool ServerHandler::systemStoreTrusts(const QSslCertificate &leaf) const {
	const QByteArray der = leaf.toDer();
	PCCERT_CONTEXT context =
	    CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast< const std::uint8_t * >(der.constData()),
	                                 static_cast< std::uint32_t >(der.size()));
	if (!context) {
		return false;
	}
	static const char *const usages[] = {"1.3.6.1.5.5.7.3.1", "1.3.6.1.4.1.311.10.3.3", "2.16.840.1.113730.4.1"};
	CERT_CHAIN_PARA parameters{};
	parameters.cbSize = sizeof(parameters);
	parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
	parameters.RequestedUsage.Usage.cUsageIdentifier = 3;
	parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
	PCCERT_CHAIN_CONTEXT chain = nullptr;
	const bool built = CertGetCertificateChain(nullptr, context, nullptr, nullptr, &parameters, 0, nullptr, &chain);
	const bool trusted = built && chain && chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
	if (chain) {
		CertFreeCertificateChain(chain);
	}
	CertFreeCertificateContext(context);
	return trusted;
}

void ServerHandler::setSslErrors(const QList< QSslError > &errors) {
	const ConnectionPtr current = connection();
	if (!current) {
		return;
	}
	{
		const std::lock_guard< std::mutex > lock(m_factsMutex);
		qlPeerCerts = qssSocket->peerCertificateChain();
	}
	QList< QSslError > remaining = errors;

	QList< QSslError > storeCheckable;
	for (const QSslError &sslError : errors) {
		if (sslError.error() == QSslError::UnableToGetLocalIssuerCertificate ||
		    sslError.error() == QSslError::SelfSignedCertificateInChain) {
			storeCheckable << sslError;
		}
	}
	const bool storeChecked = !storeCheckable.isEmpty() && !qlPeerCerts.isEmpty();
	if (storeChecked && systemStoreTrusts(qlPeerCerts.first())) {
		for (const QSslError &sslError : storeCheckable) {
			remaining.removeOne(sslError);
		}
	}
	if (storeChecked && remaining.isEmpty()) {
		current->proceedAnyway();
		return;
	}

	bStrongCert = false;
	if (!qlPeerCerts.isEmpty() && m_database) {
		const QString digest = QString::fromLatin1(
		    QCryptographicHash::hash(qlPeerCerts.first().toDer(), QCryptographicHash::Sha1).toHex());
		if (digest == m_database->certificateDigest(qsHost, usPort)) {
			current->proceedAnyway();
			return;
		}
	}
	qlSslErrors = remaining;
}

void ServerHandler::serverConnectionConnected() {
	const ConnectionPtr current = connection();
	if (!current) {
		return;
	}
	iPingsInFlight = 0;
	if (qtConnectTimeout) {
		qtConnectTimeout->stop();
	}

	const Settings &s = settings();
	if (s.use_quality_of_service) {
		current->addQosFlow();
	}

	{
		const std::lock_guard< std::mutex > lock(m_factsMutex);
		bForwardSecrecy = !qssSocket->sslConfiguration().ephemeralServerKey().isNull();
		qlPeerCerts = qssSocket->peerCertificateChain();
		qscSessionCipher = qssSocket->sessionCipher();
		m_sessionProtocol = qssSocket->sessionProtocol();
		if (!qlPeerCerts.isEmpty()) {
			qbaServerDigest =
			    QCryptographicHash::hash(qlPeerCerts.first().publicKey().toDer(), QCryptographicHash::Sha1);
		}
	}
	if (qlPeerCerts.isEmpty()) {
		qCritical("Server must have a certificate. Dropping connection");
		disconnect();
		return;
	}

	bUdpWorks = m_database ? m_database->getUdp(qbaServerDigest) : true;

	PalvorProto::Version version;
	version.set_version_v1(kOwnVersionV1);
	version.set_version_v2(kOwnVersion);
	version.set_release(kReleaseVersion);
	if (!s.hide_os_from_server) {
		version.set_os(osName().toStdString());
		version.set_os_version(osDisplayVersion(true).toStdString());
	}
	sendMessage(version, TCPMessageType::Version);

	PalvorProto::Authenticate authenticate;
	authenticate.set_username(qsUser.toStdString());
	authenticate.set_password(qsPassword.toStdString());
	if (m_database) {
		for (const QString &token : m_database->tokens(qbaServerDigest)) {
			authenticate.add_tokens(token.toStdString());
		}
	}
	authenticate.set_opus(true);
	sendMessage(authenticate, TCPMessageType::Authenticate);

	{
		std::lock_guard< std::mutex > lock(qmUdp);
		setUpUdp();
	}

	emit connected();
}

void ServerHandler::setUpUdp() {
	qhaRemote = HostAddress(qssSocket->peerAddress());
	qhaLocal = HostAddress(qssSocket->localAddress());
	usServerPort = qssSocket->peerPort();
	if (qhaLocal.isNull()) {
		qFatal("ServerHandler: qhaLocal is unexpectedly a null addr");
	}

	qusUdp = new QUdpSocket(this);
	if (settings().force_udp_bind_to_tcp_address) {
		qusUdp->bind(qhaLocal.toAddress(), 0);
	} else if (!qhaRemote.isV4Mapped()) {
		qusUdp->bind(QHostAddress(QHostAddress::AnyIPv6), 0);
	} else {
		qusUdp->bind(QHostAddress(QHostAddress::Any), 0);
	}
	QObject::connect(qusUdp, &QIODevice::readyRead, this, &ServerHandler::udpReady);

	// Datagrams are written with sendto on the descriptor, so that the audio thread never touches
	// the socket object, which belongs to this thread. The destination follows the socket's family.
	std::memset(&m_udpDestination, 0, sizeof(m_udpDestination));
	m_udpDestinationLength = 0;
	const int descriptor = static_cast< int >(qusUdp->socketDescriptor());
	sockaddr_storage local{};
	socklen_t localLength = sizeof(local);
	if (descriptor >= 0 && getsockname(descriptor, reinterpret_cast< sockaddr * >(&local), &localLength) == 0) {
		const HostAddress::Bytes &bytes = qhaRemote.bytes();
		if (local.ss_family == AF_INET && qhaRemote.isV4Mapped()) {
			auto *destination = reinterpret_cast< sockaddr_in * >(&m_udpDestination);
			destination->sin_family = AF_INET;
			destination->sin_port = htons(usServerPort);
			std::memcpy(&destination->sin_addr, bytes.data() + 12, 4);
			m_udpDestinationLength = sizeof(sockaddr_in);
		} else if (local.ss_family == AF_INET6) {
			auto *destination = reinterpret_cast< sockaddr_in6 * >(&m_udpDestination);
			destination->sin6_family = AF_INET6;
			destination->sin6_port = htons(usServerPort);
			std::memcpy(&destination->sin6_addr, bytes.data(), 16);
			m_udpDestinationLength = sizeof(sockaddr_in6);
		}
	}

	const QHostAddress remote = qhaRemote.toAddress();
	if (settings().use_quality_of_service && dwUdpFlow == 0 && !remote.isLoopback() && hQos &&
	    m_udpDestinationLength > 0) {
		QOS_FLOWID flow = 0;
		if (QOSAddSocketToFlow(hQos, descriptor, reinterpret_cast< const sockaddr * >(&m_udpDestination),
		                       QOSTrafficTypeVoice, QOS_NON_ADAPTIVE_FLOW, &flow)) {
			dwUdpFlow = flow;
		} else {
			qWarning("ServerHandler: Failed to add UDP to QOS");
		}
	}
}

void ServerHandler::serverConnectionClosed(QAbstractSocket::SocketError socketError, const QString &reason) {
	const ConnectionPtr current = connection();
	if (!current || current->bClosedReported) {
		return;
	}
	current->bClosedReported = true;

	if (const std::shared_ptr< VoicePacketSink > sink = voiceSink()) {
		sink->invalidateBuffers();
	}

	if (!qlAddresses.isEmpty() && (socketError == QAbstractSocket::ConnectionRefusedError ||
	                               socketError == QAbstractSocket::SocketTimeoutError)) {
		qWarning("ServerHandler: connection attempt to %s:%i failed: %s (%li); trying next server....",
		         qPrintable(saTarget.host.toString(true)), static_cast< int >(saTarget.port), qPrintable(reason),
		         static_cast< long >(socketError));
		exitLoop(-2);
		return;
	}

	reportEnd(socketError, reason);
	exitLoop(0);
}

// -- control messages -----------------------------------------------------------------------------

void ServerHandler::sendMessage(const ::google::protobuf::Message &message, TCPMessageType type) {
	if (QThread::currentThread() == thread()) {
		const ConnectionPtr current = connection();
		if (!current) {
			return;
		}
		QByteArray frame;
		if (!Connection::messageToNetwork(message, type, frame)) {
			qWarning("Sending message to network failed");
			return;
		}
		current->sendMessage(frame);
		return;
	}
	QByteArray frame;
	if (!Connection::messageToNetwork(message, type, frame)) {
		// An empty event would ask the connection to end.
		qWarning("Sending message to network failed");
		return;
	}
	QCoreApplication::postEvent(this, new ServerHandlerMessageEvent(frame, type, false));
}

void ServerHandler::customEvent(QEvent *event) {
	if (event->type() != ServerHandlerMessageEvent::EventType) {
		return;
	}
	const auto *messageEvent = static_cast< ServerHandlerMessageEvent * >(event);
	const ConnectionPtr current = connection();
	if (messageEvent->qbaMsg.isEmpty()) {
		// A disconnect request: it ends the attempt or, before any attempt, the whole run.
		m_disconnectRequested = true;
		exitLoop(0);
		return;
	}
	if (!current) {
		return;
	}
	current->sendMessage(messageEvent->qbaMsg);
	if (messageEvent->bFlush && qssSocket && qssSocket->state() == QAbstractSocket::ConnectedState &&
	    qssSocket->isEncrypted()) {
		qssSocket->flush();
	}
}

void ServerHandler::message(TCPMessageType type, const QByteArray &payload) {
	switch (type) {
	case TCPMessageType::UDPTunnel: {
		const Palvor::Protocol::ByteSpan packet(reinterpret_cast< const std::uint8_t * >(payload.constData()),
		                                        static_cast< std::size_t >(payload.size()));
		if (tunnelDecoder->decode(packet) && tunnelDecoder->decodedType() == Palvor::Protocol::UDPMessageType::Audio) {
			handleVoicePacket(tunnelDecoder->decodedAudio());
		}
		break;
	}
	case TCPMessageType::Ping:
		handlePingReply(payload);
		break;
	default:
		postToReceiver(new ServerHandlerMessageEvent(payload, type, false));
		break;
	}
}

// -- voice ----------------------------------------------------------------------------------------

void ServerHandler::sendVoiceData(const char *data, int length, bool force) {
	std::lock_guard< std::mutex > lock(qmUdp);
	if (!qusUdp || length < 0) {
		return;
	}
	const ConnectionPtr current = connection();
	if (!current) {
		return;
	}
	if (!current->withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.isValid(); })) {
		return;
	}

	if (force || (!tcpModeForced() && bUdpWorks)) {
		const std::size_t needed = static_cast< std::size_t >(length) + kCipherHeaderSize;
		if (m_udpScratch.size() < needed) {
			m_udpScratch.resize(needed);
		}
		const bool encrypted = current->withCipherForVoice([&](CryptStateOCB2 &cipher) {
			return cipher.isValid() && cipher.encrypt(reinterpret_cast< const std::uint8_t * >(data),
			                                          m_udpScratch.data(), static_cast< std::uint32_t >(length));
		});
		if (!encrypted) {
			return;
		}
		if (m_udpDestinationLength > 0) {
			::sendto(static_cast< int >(qusUdp->socketDescriptor()), m_udpScratch.data(), needed, 0,
			         reinterpret_cast< const sockaddr * >(&m_udpDestination), m_udpDestinationLength);
		}
		return;
	}

	// TLS protects the tunnelled packet; it travels unencrypted inside the stream.
	QByteArray frame = frameHeader(TCPMessageType::UDPTunnel, length);
	frame.append(data, length);
	QCoreApplication::postEvent(this, new ServerHandlerMessageEvent(frame, TCPMessageType::UDPTunnel, true));
}

void ServerHandler::udpReady() {
	if (!qusUdp) {
		return;
	}
	char buffer[kMaxDatagramSize];
	while (qusUdp->hasPendingDatagrams()) {
		const qint64 size = qusUdp->pendingDatagramSize();
		if (size < 0) {
			break;
		}
		if (static_cast< std::size_t >(size) > kMaxDatagramSize) {
			qusUdp->readDatagram(nullptr, 0);
			continue;
		}
		QHostAddress sender;
		quint16 senderPort = 0;
		const qint64 length = qusUdp->readDatagram(buffer, sizeof(buffer), &sender, &senderPort);
		if (length < 0) {
			break;
		}
		if (HostAddress(sender) != qhaRemote || senderPort != usServerPort) {
			continue;
		}
		const ConnectionPtr current = connection();
		if (!current || length < kCipherHeaderSize + 1) {
			continue;
		}

		enum class Decryption { NoKey, Failed, Done };
		// Exclusive: decryption updates the counters that other threads read under the shared hold.
		const Decryption decryption = current->withCipherExclusive([&](CryptStateOCB2 &cipher) {
			if (!cipher.isValid()) {
				return Decryption::NoKey;
			}
			return cipher.decrypt(reinterpret_cast< const std::uint8_t * >(buffer), udpDecoder->receiveBuffer(),
			                      static_cast< std::uint32_t >(length))
			           ? Decryption::Done
			           : Decryption::Failed;
		});
		if (decryption == Decryption::NoKey) {
			continue;
		}
		if (decryption == Decryption::Failed) {
			const auto now = static_cast< std::int64_t >(monotonicMicroseconds());
			const std::int64_t spacing = scaledDuration(kResyncMicroseconds, m_timeScale);
			const bool askForResync = current->withCipherExclusive([&](CryptStateOCB2 &cipher) {
				if (now - cipher.lastGoodTime > spacing && now - cipher.lastRequestTime > spacing) {
					cipher.lastRequestTime = now;
					return true;
				}
				return false;
			});
			if (askForResync) {
				sendMessage(PalvorProto::CryptSetup(), TCPMessageType::CryptSetup);
			}
			continue;
		}

		const Palvor::Protocol::ByteSpan plain(udpDecoder->receiveBuffer(),
		                                       static_cast< std::size_t >(length - kCipherHeaderSize));
		if (!udpDecoder->decode(plain)) {
			continue;
		}
		if (udpDecoder->decodedType() == Palvor::Protocol::UDPMessageType::Audio) {
			handleVoicePacket(udpDecoder->decodedAudio());
		} else if (udpDecoder->decodedType() == Palvor::Protocol::UDPMessageType::Ping) {
			handleUdpPing(udpDecoder->decodedPing());
		}
	}
}

void ServerHandler::handleUdpPing(const Palvor::Protocol::PingPacketData &ping) {
	const std::uint64_t elapsed = monotonicMicroseconds() - tConnectStart - ping.timestamp;
	const std::lock_guard< std::mutex > lock(m_factsMutex);
	udpPingStats.add(static_cast< double >(elapsed) / 1000.0);
}

void ServerHandler::handleVoicePacket(const Palvor::Protocol::AudioPacketData &packet) {
	if (packet.codec != Palvor::Protocol::AudioCodec::Opus) {
		// The sender decides how often: logged about once a second.
		static RateLimitedWarning otherCodec;
		otherCodec.warn("Dropping audio packet using invalid codec (not Opus): %d", static_cast< int >(packet.codec));
		return;
	}
	if (const std::shared_ptr< VoicePacketSink > sink = voiceSink()) {
		sink->addSpeechPacket(packet);
	}
}

// -- pings ----------------------------------------------------------------------------------------

void ServerHandler::sendPing() {
	emit pingRequested();
}

void ServerHandler::sendPingInternal() {
	const ConnectionPtr current = connection();
	if (!current || !qssSocket || qssSocket->state() != QAbstractSocket::ConnectedState || !qssSocket->isEncrypted()) {
		return;
	}

	const int limit = settings().max_in_flight_tcp_pings;
	if (limit > 0 && iPingsInFlight >= limit) {
		serverConnectionClosed(QAbstractSocket::UnknownSocketError, tr("Server is not responding to TCP pings"));
		return;
	}

	const std::uint64_t t = monotonicMicroseconds() - tConnectStart;

	if (qusUdp && !tcpModeForced() && bUdpWorks) {
		pingEncoder->setPeerVersion(serverVersion);
		Palvor::Protocol::PingPacketData ping;
		ping.timestamp = t;
		ping.requestExtendedInformation = false;
		const Palvor::Protocol::ByteSpan data = pingEncoder->encodePingPacket(ping);
		if (!data.empty()) {
			sendVoiceData(reinterpret_cast< const char * >(data.data), static_cast< int >(data.size), true);
		}
	}

	PalvorProto::Ping message;
	message.set_timestamp(t);
	current->withCipherForVoice([&](const CryptStateOCB2 &cipher) {
		message.set_good(cipher.good);
		message.set_late(cipher.late);
		message.set_lost(cipher.lost);
		message.set_resync(cipher.resync);
	});
	message.set_udp_packets(static_cast< std::uint32_t >(udpPingStats.count));
	if (udpPingStats.count != 0) {
		message.set_udp_ping_avg(static_cast< float >(udpPingStats.mean()));
		message.set_udp_ping_var(static_cast< float >(udpPingStats.variance));
	}
	message.set_tcp_packets(static_cast< std::uint32_t >(tcpPingStats.count));
	if (tcpPingStats.count != 0) {
		message.set_tcp_ping_avg(static_cast< float >(tcpPingStats.mean()));
		message.set_tcp_ping_var(static_cast< float >(tcpPingStats.variance));
	}
	sendMessage(message, TCPMessageType::Ping);

	++iPingsInFlight;
}

void ServerHandler::handlePingReply(const QByteArray &payload) {
	PalvorProto::Ping message;
	if (!message.ParseFromArray(payload.constData(), payload.size())) {
		return;
	}
	const ConnectionPtr current = connection();
	if (!current) {
		return;
	}

	iPingsInFlight = 0;

	std::uint32_t good = 0;
	std::uint32_t remoteGood = 0;
	current->withCipherExclusive([&](CryptStateOCB2 &cipher) {
		cipher.remoteGood = message.good();
		cipher.remoteLate = message.late();
		cipher.remoteLost = message.lost();
		cipher.remoteResync = message.resync();
		good = cipher.good;
		remoteGood = cipher.remoteGood;
	});

	const std::uint64_t now = monotonicMicroseconds();
	{
		const std::lock_guard< std::mutex > lock(m_factsMutex);
		tcpPingStats.add(static_cast< double >(now - message.timestamp() - tConnectStart) / 1000.0);
	}

	const bool forced = tcpModeForced();
	const auto grace = static_cast< std::uint64_t >(scaledDuration(kUdpGraceMicroseconds, m_timeScale));
	if ((remoteGood == 0 || good == 0) && bUdpWorks && now - tConnectStart > grace) {
		bUdpWorks = false;
		if (!forced) {
			if (remoteGood != 0) {
				postUserMessage(tr("UDP packets cannot be received from the server. Switching to TCP mode."));
			} else if (good != 0) {
				postUserMessage(tr("UDP packets cannot be sent to the server. Switching to TCP mode."));
			} else {
				postUserMessage(
				    tr("UDP packets cannot be sent to or received from the server. Switching to TCP mode."));
			}
			if (m_database) {
				m_database->setUdp(qbaServerDigest, false);
			}
		}
	} else if (!bUdpWorks && remoteGood > 3 && good > 3) {
		bUdpWorks = true;
		if (!forced) {
			postUserMessage(tr("UDP packets can be sent to and received from the server. Switching back to UDP mode."));
			if (m_database) {
				m_database->setUdp(qbaServerDigest, true);
			}
		}
	}
}

#include "moc_ServerHandler.cpp"

QByteArray ServerHandler::serverDigest() const {
	const std::lock_guard< std::mutex > lock(m_factsMutex);
	return qbaServerDigest;
}

ServerHandler::ServerFacts ServerHandler::facts() const {
	ServerFacts facts;
	facts.host = qsHost;
	facts.port = usPort;
	facts.version = serverVersion;
	{
		const std::lock_guard< std::mutex > lock(m_factsMutex);
		facts.release = serverRelease;
		facts.os = serverOs;
		facts.osVersion = serverOsVersion;
		facts.tcpPing = tcpPingStats;
		facts.udpPing = udpPingStats;
		facts.cipherName = qscSessionCipher.name();
		facts.tlsProtocol = m_sessionProtocol;
		facts.forwardSecrecy = bForwardSecrecy;
		facts.chain = qlPeerCerts;
	}
	if (const ConnectionPtr current = connection()) {
		facts.hasConnection = true;
		current->withCipherForVoice([&facts](const CryptState &cipher) {
			facts.good = cipher.good;
			facts.late = cipher.late;
			facts.lost = cipher.lost;
			facts.resync = cipher.resync;
			facts.remoteGood = cipher.remoteGood;
			facts.remoteLate = cipher.remoteLate;
			facts.remoteLost = cipher.remoteLost;
			facts.remoteResync = cipher.remoteResync;
			return 0;
		});
	}
	return facts;
}
