#ifndef DRENOT_APP_SOCKETRPC_H_
#define DRENOT_APP_SOCKETRPC_H_

#include "app/SocketRPCRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QLocalSocket>

#include <memory>

class QLocalServer;

/// One accepted connection of the remote control. Each complete XML document that arrives is one
/// request; it is executed on the GUI thread and answered with one "reply" document. A connection
/// may carry any number of requests, and a request may arrive in any number of pieces.
class SocketRPCClient : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(SocketRPCClient)

public:
	SocketRPCClient(QLocalSocket *socket, QObject *parent);
	~SocketRPCClient() override;

	/// The reply to one request document; empty when the document holds no element (no reply is
	/// sent then).
	static QByteArray processRequest(const QByteArray &document);

public slots:
	void disconnected();
	void error(QLocalSocket::LocalSocketError socketError);
	void readyRead();

private:
	void processXml(const QByteArray &document);

	QLocalSocket *m_socket;
	SocketRPCRequestReader m_reader;
};

/// The local remote-control service of the running instance, and the client that talks to it.
///
/// The socket is private to the user: it lives in $XDG_RUNTIME_DIR when that is set, else in the
/// folder "Drenot-<user id>" of the temporary folder, which is created with mode 0700 and used only
/// while it is a real folder of this user with that mode. Only the owner may open the socket; the
/// service drops a peer whose user id differs from ours, and the client sends nothing to a service
/// that runs as another user. A stale socket that nobody answers is removed before listening.
class SocketRPC : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(SocketRPC)

public:
	/// Where the socket of a name lives for the current user.
	struct Location {
		/// Empty when there is no private place for it.
		QString path;
		/// Why there is none.
		QString problem;
	};

	/// How one request went.
	struct Outcome {
		enum class Result {
			/// The running instance replied "succeeded" true.
			Succeeded,
			/// It replied, but not with success.
			NotCarriedOut,
			/// There is no private place for the socket.
			NoPrivateFolder,
			/// Nobody accepted the connection within the limit.
			NoInstance,
			/// The process serving the socket runs as another user; nothing was sent.
			ForeignPeer,
			/// No reply arrived within the limit.
			NoReply,
			/// The reply holds no "reply" element with a "succeeded" element.
			UnreadableReply,
		};
		Result result = Result::NoInstance;
		/// One sentence for the user about what happened (the socket path, the other user id, ...).
		QString explanation;
	};

	explicit SocketRPC(const QString &serverName, QObject *parent = nullptr);
	~SocketRPC() override;

	/// Whether the service is listening.
	bool isListening() const;

	/// The socket location that serves a name for the current user; creates the private folder
	/// when it is needed and missing.
	static Location socketLocation(const QString &serverName);
	/// The socket path of socketLocation(); empty when there is none.
	static QString socketPath(const QString &serverName);

	/// Sends one request to the instance serving the name and waits for its reply (at most 1000 ms
	/// to connect, then 2000 ms for the reply). The reply's "succeeded" flag; false on any failure.
	static bool send(const QString &serverName, const QString &action,
	                 const QMap< QString, QVariant > &parameters = QMap< QString, QVariant >());
	/// What send() does, telling how it went.
	static Outcome request(const QString &serverName, const QString &action,
	                       const QMap< QString, QVariant > &parameters = QMap< QString, QVariant >());

	/// The request document that send() writes.
	static QByteArray requestDocument(const QString &action, const QMap< QString, QVariant > &parameters);

public slots:
	void newConnection();

private:
	bool listen(const QString &path);

	std::unique_ptr< QLocalServer > m_server;
};

/// The "palvor" URL of the own position on a server: the connection's host, port and user name, the
/// channel path below the root (each name preceded by "/") and the query item version=1.2.0.
QUrl positionUrl(const QString &host, quint16 port, const QString &userName, const QStringList &channelPath);

#endif
