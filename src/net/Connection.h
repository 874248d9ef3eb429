#ifndef DRENOT_NET_CONNECTION_H_
#define DRENOT_NET_CONNECTION_H_

#include "net/CryptStateOCB2.h"
#include "net/FrameReader.h"
#include "net/ProtocolTypes.h"
#include "platform/Qos.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QSslError>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

class QSslSocket;

namespace google {
namespace protobuf {
class Message;
}
} // namespace google

/// The TLS control connection of one connection attempt: cuts the incoming stream into framed
/// messages, writes outgoing frames and owns the attempt's voice cipher.
///
/// Lives on the connection thread. The voice cipher is also used by the audio input thread
/// (encryption) and the GUI thread (key changes, statistics); see `withCipherForVoice`.
class Connection : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Connection)

public:
	/// Takes the socket over as its child. Call on the socket's thread.
	Connection(QObject *parent, QSslSocket *socket);
	~Connection() override;

	/// Builds the frame of a message into `frame`. False, leaving `frame` unchanged, when the message
	/// exceeds the frame limit; false with `frame` cleared when it cannot be serialised.
	static bool messageToNetwork(const ::google::protobuf::Message &message, Palvor::Protocol::TCPMessageType type,
	                             QByteArray &frame);

	/// Writes a frame when it is not empty and the socket is connected.
	void sendMessage(const QByteArray &frame);

	/// Aborts the socket at once (pending output is dropped). When it is already unconnected,
	/// reports the end with `connectionClosed(UnknownSocketError, "")` so that it is still reported.
	void disconnectSocket();

	/// Adds the control socket to a quality-of-service flow (audio-video, non-adaptive) unless it
	/// already has one, the peer is on loopback or no handle is loaded.
	void addQosFlow();

	/// The process-wide quality-of-service handle shared by all connections; null when none.
	static std::atomic< QOS_HANDLE > sharedQosHandle;

	/// The TLS socket, a child of the connection; the handler may delete it before the connection.
	QPointer< QSslSocket > qssSocket;
	FrameReader frameReader;
	QOS_FLOWID dwTcpFlow = 0;
	/// Runs use(cipher) with the attempt's voice cipher held for voice: encryption (audio thread,
	/// under the handler's UDP mutex) and reading the counters or the nonce may run side by side.
	/// Decryption writes the counters, so it holds the cipher exclusively. Returns what use returns.
	template < typename Use > auto withCipherForVoice(Use &&use) const {
		std::shared_lock< std::shared_mutex > lock(m_cryptLock);
		return use(*m_cryptState);
	}
	/// Runs use(cipher) with the voice cipher held exclusively: key and nonce changes, counter
	/// changes. Returns what use returns.
	template < typename Use > auto withCipherExclusive(Use &&use) {
		std::unique_lock< std::shared_mutex > lock(m_cryptLock);
		return use(*m_cryptState);
	}

	/// Keys the voice cipher with the server's key and nonces; false when they are invalid.
	bool setCipherKey(const std::string &key, const std::string &clientNonce, const std::string &serverNonce);
	/// Takes the server's new decryption nonce after a resynchronisation and counts it; false when
	/// the nonce is invalid.
	bool resyncDecryptNonce(const std::string &serverNonce);
	/// The cipher's current encryption nonce, for the server's resynchronisation request.
	std::string cipherEncryptNonce() const;
	/// The end of this connection was handled; moves from false to true once.
	bool bClosedReported = false;

signals:
	void encrypted();
	void connectionClosed(QAbstractSocket::SocketError error, const QString &reason);
	void message(Palvor::Protocol::TCPMessageType type, const QByteArray &payload);
	void handleSslErrors(const QList< QSslError > &errors);

public slots:
	void socketRead();
	void socketError(QAbstractSocket::SocketError error);
	void socketDisconnected();
	void socketSslErrors(const QList< QSslError > &errors);
	void proceedAnyway();

private:
	void disableNagle();

	std::unique_ptr< CryptStateOCB2 > m_cryptState;
	mutable std::shared_mutex m_cryptLock;
};

using ConnectionPtr = std::shared_ptr< Connection >;

#endif
