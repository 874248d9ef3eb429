/*
 * Wraps one TLS socket. Socket signals are forwarded to the connection's slots, and incoming bytes
 * pass through frameReader and come out as message signals. Each way the socket ends (error,
 * disconnect, oversized frame, or a disconnect request on an unconnected socket) is reported
 * through connectionClosed. Outgoing messages are framed by messageToNetwork and written by
 * sendMessage. The voice cipher is reached only through withCipherExclusive and
 * withCipherForVoice, which take the shared mutex in unique or shared mode.
 */
#include "net/Connection.h"

#include <QtCore/QMetaType>
#include <QtCore/QtDebug>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslSocket>

#include <google/protobuf/message.h>

#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// Starts null, and while it stays null addQosFlow does nothing.
std::atomic< QOS_HANDLE > Connection::sharedQosHandle{nullptr};

Connection::Connection(QObject *parent, QSslSocket *socket)
    : QObject(parent), qssSocket(socket), m_cryptState(std::make_unique< CryptStateOCB2 >()) {
	qssSocket->setParent(this);

	static std::once_flag registerOnce;
	// Registering the metatype lets a socket error travel through queued connections. call_once
	// ensures this happens once per process, even when connections are built on several threads.
	std::call_once(registerOnce, [] { qRegisterMetaType< QAbstractSocket::SocketError >(); });

	// Small control messages and tunnelled voice leave at once. A socket that is not connected yet
	// has no descriptor; it gets the option as soon as it connects.
	disableNagle();
	connect(qssSocket, &QAbstractSocket::connected, this, &Connection::disableNagle);

	connect(qssSocket, &QAbstractSocket::errorOccurred, this, &Connection::socketError);
	connect(qssSocket, &QSslSocket::encrypted, this, &Connection::encrypted);
	connect(qssSocket, &QIODevice::readyRead, this, &Connection::socketRead);
	connect(qssSocket, &QAbstractSocket::disconnected, this, &Connection::socketDisconnected);
	connect(qssSocket, QOverload< const QList< QSslError > & >::of(&QSslSocket::sslErrors), this,
	        &Connection::socketSslErrors);
}

Connection::~Connection() {
	// Once the socket is gone its descriptor may belong to another socket; its marks went with it.
	const QOS_HANDLE handle = sharedQosHandle.load();
	if (dwTcpFlow && handle && qssSocket) {
		// The removal runs while the socket still holds its descriptor, before the child socket is
		// destroyed along with this object.
		if (!QOSRemoveSocketFromFlow(handle, static_cast< int >(qssSocket->socketDescriptor()), dwTcpFlow, 0)) {
			qWarning("Connection: Failed to remove flow from QoS");
		}
	}
}

void Connection::disableNagle() {
	const qintptr descriptor = qssSocket->socketDescriptor();
	if (descriptor >= 0) {
		const int enable = 1;
		setsockopt(static_cast< int >(descriptor), IPPROTO_TCP, TCP_NODELAY, &enable, sizeof(enable));
	}
}

bool Connection::messageToNetwork(const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type,
                                  QByteArray &frame) {
	// The header is bytes 0 to 5: byte 0 is zero, byte 1 is the low byte of the type, and bytes 2
	// to 5 are the payload length, big-endian. A 300-byte payload gives the length bytes 00 00 01
	// 2C. The size check comes before the resize, so an oversized message leaves the frame
	// untouched.
	const std::size_t size = message.ByteSizeLong();
	if (size > FrameReader::MaxPayloadLength) {
		return false;
	}
	frame.resize(static_cast< int >(size) + FrameReader::HeaderSize);
	auto *bytes = reinterpret_cast< unsigned char * >(frame.data());
	bytes[0] = 0;
	bytes[1] = static_cast< unsigned char >(static_cast< unsigned int >(type) & 0xFF);
	bytes[2] = static_cast< unsigned char >((size >> 24) & 0xFF);
	bytes[3] = static_cast< unsigned char >((size >> 16) & 0xFF);
	bytes[4] = static_cast< unsigned char >((size >> 8) & 0xFF);
	bytes[5] = static_cast< unsigned char >(size & 0xFF);
	if (!message.SerializeToArray(bytes + FrameReader::HeaderSize, static_cast< int >(size))) {
		qWarning("Failed to serialize protobuf message");
		frame.clear();
		return false;
	}
	return true;
}

void Connection::sendMessage(const QByteArray &frame) {
	// Empty frames, such as those left by a failed messageToNetwork, are dropped. Frames are also
	// dropped while the socket is not connected; nothing is queued for later.
	if (!frame.isEmpty() && qssSocket->state() == QAbstractSocket::ConnectedState) {
		qssSocket->write(frame);
	}
}

void Connection::disconnectSocket() {
	// An unconnected socket has nothing to abort and would report nothing, so the end is signalled
	// directly.
	if (qssSocket->state() != QAbstractSocket::UnconnectedState) {
		qssSocket->abort();
	} else {
		emit connectionClosed(QAbstractSocket::UnknownSocketError, QString());
	}
}

void Connection::addQosFlow() {
	const QOS_HANDLE handle = sharedQosHandle.load();
	// A non-zero dwTcpFlow means a flow already exists, so repeated calls add nothing.
	if (dwTcpFlow || !handle || qssSocket->peerAddress().isLoopback()) {
		return;
	}
	QOS_FLOWID flow = 0;
	if (QOSAddSocketToFlow(handle, static_cast< int >(qssSocket->socketDescriptor()), nullptr, QOSTrafficTypeAudioVideo,
	                       QOS_NON_ADAPTIVE_FLOW, &flow)) {
		dwTcpFlow = flow;
	} else {
		qWarning("Connection: Failed to add flow to QOS");
	}
}

void Connection::socketRead() {
	const FrameReader::Result result =
	    frameReader.read(*qssSocket, [this](std::uint8_t type, const QByteArray &payload) {
		    // Called once for each complete frame, with the type taken from the frame header.
		    emit message(static_cast< Palvor::Protocol::TCPMessageType >(type), payload);
	    });
	if (result == FrameReader::Result::FrameTooLarge) {
		qWarning("Host tried to send huge packet");
		// The end carries its reason; the socket's own report of the abort that follows is not
		// taken as the end any more.
		emit connectionClosed(QAbstractSocket::UnknownSocketError,
		                      tr("The server sent a message larger than %1 bytes").arg(FrameReader::MaxPayloadLength));
		disconnectSocket();
	}
}

void Connection::socketError(QAbstractSocket::SocketError error) {
	emit connectionClosed(error, qssSocket->errorString());
}

void Connection::socketDisconnected() {
	emit connectionClosed(QAbstractSocket::UnknownSocketError, QString());
}

void Connection::socketSslErrors(const QList< QSslError > &errors) {
	emit handleSslErrors(errors);
}

void Connection::proceedAnyway() {
	qssSocket->ignoreSslErrors();
}

bool Connection::setCipherKey(const std::string &key, const std::string &clientNonce, const std::string &serverNonce) {
	return withCipherExclusive([&](CryptStateOCB2 &cipher) { return cipher.setKey(key, clientNonce, serverNonce); });
}

bool Connection::resyncDecryptNonce(const std::string &serverNonce) {
	return withCipherExclusive([&](CryptStateOCB2 &cipher) {
		// The resync counter is raised before the nonce is checked, so a rejected nonce is counted
		// too.
		++cipher.resync;
		return cipher.setDecryptNonce(serverNonce);
	});
}

std::string Connection::cipherEncryptNonce() const {
	// Reading the nonce needs only the shared lock, so it can run alongside encryption on the
	// audio thread.
	return withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.encryptNonce(); });
}

#include "moc_Connection.cpp"
