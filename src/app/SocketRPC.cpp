/*
 * Serves and sends small XML requests over a local socket between instances of the same user.
 * SocketRPC finds a socket path and listens there, accepting only peers with the same effective
 * user id. Each accepted socket gets a SocketRPCClient that feeds incoming bytes to a reader and
 * answers each complete document with a "reply" document. request is the sending side: it
 * connects, checks the peer's user id, writes one document and reads the "succeeded" element of
 * the reply. Requests act on the global state's main window and settings, or post an open-URL
 * event to the window.
 */
#include "app/SocketRPC.h"

#include "app/ConnectionAccess.h"
#include "core/PostedEvents.h"
#include "core/Timer.h"
#include "platform/PrivateFolder.h"
#include "settings/GlobalState.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtWidgets/QAction>
#include <QtXml/QDomDocument>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 2000;
constexpr int kProbeTimeoutMs = 200;

/// The user id of the process at the other end of a connected local socket; false when the system
/// cannot tell.
bool peerUid(const QLocalSocket &socket, uid_t &uid) {
	// A socket without a descriptor has no peer to ask, so the caller treats the identity as
	// unknown.
	const qintptr fd = socket.socketDescriptor();
	if (fd < 0) {
		return false;
	}
	struct ucred credentials {};
	socklen_t length = sizeof(credentials);
	// A short answer from SO_PEERCRED counts as unknown too, not as user id 0.
	if (getsockopt(static_cast< int >(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
	    length != sizeof(credentials)) {
		return false;
	}
	uid = credentials.uid;
	return true;
}

/// Pushes the checkable action so that its handler applies the wanted state.
void triggerWithCheckedState(QAction *action, bool checked) {
	// trigger() flips a checkable action, so the handler sees the opposite of checked; callers
	// pass the inverse of the state they want.
	action->setChecked(checked);
	action->trigger();
}

void applySelfParameters(const QMap< QString, QString > &parameters) {
	MainWindow *window = g_globalState->mainWindow;
	Settings &settings = g_globalState->settings;
	const auto has = [&](const char *name) { return parameters.contains(QLatin1String(name)); };
	const auto value = [&](const char *name) {
		return SocketRPCRequest::isTrue(parameters.value(QLatin1String(name)));
	};

	if (window) {
		// Acts only when the request differs from the stored state: mute=true while unmuted sets
		// the action unchecked, and trigger checks it, so the handler mutes.
		if (has("mute") && value("mute") != settings.mute) {
			triggerWithCheckedState(window->qaAudioMute, !value("mute"));
		}
		if (has("unmute") && value("unmute") == settings.mute) {
			triggerWithCheckedState(window->qaAudioMute, value("unmute"));
		}
		if (has("togglemute")) {
			const bool v = value("togglemute");
			// The checked value always equals settings.mute (v when they match, !v otherwise), so
			// toggling flips the current state whatever value was sent.
			triggerWithCheckedState(window->qaAudioMute, v == settings.mute ? v : !v);
		}
		if (has("deaf") && value("deaf") != settings.deaf) {
			triggerWithCheckedState(window->qaAudioDeaf, !value("deaf"));
		}
		if (has("undeaf") && value("undeaf") == settings.deaf) {
			triggerWithCheckedState(window->qaAudioDeaf, value("undeaf"));
		}
		if (has("toggledeaf")) {
			const bool v = value("toggledeaf");
			triggerWithCheckedState(window->qaAudioDeaf, v == settings.deaf ? v : !v);
		}
	}
	// These steps run even without a window; the push-to-talk times are in microseconds from the
	// monotonic clock.
	if (has("starttalking")) {
		g_globalState->previousVoiceTarget = 0;
		const std::uint64_t now = monotonicMicroseconds();
		// The interval is measured from the previous start; at the very first start it spans from
		// the initial value of lastPushToTalkTime.
		g_globalState->pushToTalkInterval = now - g_globalState->lastPushToTalkTime;
		g_globalState->lastPushToTalkTime = now;
		++g_globalState->pushToTalkCount;
	}
	if (has("stoptalking")) {
		g_globalState->previousVoiceTarget = 0;
		if (g_globalState->pushToTalkCount > 0 && window) {
			// The release fires ptt_hold milliseconds later on the window, and is skipped when no
			// start was ever counted.
			QTimer::singleShot(static_cast< int >(settings.ptt_hold), window, &MainWindow::pttReleased);
		}
	}
}

} // namespace

// Unlike the restart URL, the port is always written and a version query is added. Channel names
// are joined with a leading slash each, so ["Lobby","Games"] gives the path "/Lobby/Games" and an
// empty list gives no path.
QUrl positionUrl(const QString &host, quint16 port, const QString &userName, const QStringList &channelPath) {
	QUrl url;
	url.setScheme(QStringLiteral("palvor"));
	url.setHost(host);
	url.setPort(port);
	url.setUserName(userName);
	QString path;
	for (const QString &name : channelPath) {
		path += QLatin1Char('/') + name;
	}
	url.setPath(path);
	url.setQuery(QStringLiteral("version=1.2.0"));
	return url;
}

// The client becomes the socket's parent, so deleting the client also deletes the socket.
SocketRPCClient::SocketRPCClient(QLocalSocket *socket, QObject *parent) : QObject(parent), m_socket(socket) {
	m_socket->setParent(this);
	connect(m_socket, &QLocalSocket::disconnected, this, &SocketRPCClient::disconnected);
	connect(m_socket, &QLocalSocket::errorOccurred, this, &SocketRPCClient::error);
	connect(m_socket, &QLocalSocket::readyRead, this, &SocketRPCClient::readyRead);
}

SocketRPCClient::~SocketRPCClient() = default;

void SocketRPCClient::disconnected() {
	// Deferred so the client is not destroyed inside the socket's own signal.
	deleteLater();
}

void SocketRPCClient::error(QLocalSocket::LocalSocketError) {}

void SocketRPCClient::readyRead() {
	const QByteArray received = m_socket->readAll();
	// Fed one byte at a time, so one read may complete several documents or end part-way through
	// one that the reader keeps for the next read.
	for (const char byte : received) {
		switch (m_reader.feed(byte)) {
		case SocketRPCRequestReader::Result::NeedMore:
			break;
		case SocketRPCRequestReader::Result::Complete:
			processXml(m_reader.takeDocument());
			// If handling the request closed the socket, the rest of the bytes are dropped.
			if (m_socket->state() != QLocalSocket::ConnectedState) {
				return;
			}
			break;
		case SocketRPCRequestReader::Result::Malformed:
			qWarning("Malformed %d", m_reader.errorCode());
			// A malformed stream ends the connection; the resulting disconnect deletes the client.
			m_socket->abort();
			return;
		}
	}
}

void SocketRPCClient::processXml(const QByteArray &document) {
	const QByteArray reply = processRequest(document);
	// An unparsable document gets no reply at all, not a failure reply.
	if (!reply.isEmpty()) {
		m_socket->write(reply);
		m_socket->flush();
	}
}

QByteArray SocketRPCClient::processRequest(const QByteArray &document) {
	const std::optional< SocketRPCRequest > request = SocketRPCRequest::parse(document);
	if (!request) {
		return QByteArray();
	}

	const QMap< QString, QString > &parameters = request->parameters;
	QMap< QString, QString > reply;
	// The reqid is echoed back unchanged so the sender can match replies to requests.
	if (parameters.contains(QStringLiteral("reqid"))) {
		reply.insert(QStringLiteral("reqid"), parameters.value(QStringLiteral("reqid")));
	}

	bool succeeded = false;
	const QString &name = request->name;
	if (name == QLatin1String("focus")) {
		if (MainWindow *window = g_globalState ? g_globalState->mainWindow : nullptr) {
			window->show();
			window->raise();
			window->activateWindow();
		}
		// Focus counts as carried out even when no window exists to raise.
		succeeded = true;
	} else if (name == QLatin1String("self")) {
		if (g_globalState) {
			applySelfParameters(parameters);
		}
		succeeded = true;
	} else if (name == QLatin1String("url")) {
		// The reply carries this instance's own position link when it has one, whether or not href
		// was sent.
		if (const std::optional< QUrl > own = ownPositionUrl()) {
			reply.insert(QStringLiteral("href"), QString::fromUtf8(own->toEncoded()));
		}
		succeeded = true;
		if (parameters.contains(QStringLiteral("href"))) {
			const QUrl url(parameters.value(QStringLiteral("href")));
			// Only a valid palvor link succeeds; it is still reported as succeeded when no window
			// exists to receive it.
			succeeded = url.isValid() && url.scheme() == QLatin1String("palvor");
			if (succeeded && g_globalState && g_globalState->mainWindow) {
				QCoreApplication::postEvent(g_globalState->mainWindow, new OpenURLEvent(url));
			}
		}
	}

	reply.insert(QStringLiteral("succeeded"), succeeded ? QStringLiteral("true") : QStringLiteral("false"));
	return socketRPCElementDocument(QStringLiteral("reply"), reply);
}

SocketRPC::SocketRPC(const QString &serverName, QObject *parent)
    : QObject(parent), m_server(std::make_unique< QLocalServer >()) {
	// The socket file is made accessible only to this user.
	m_server->setSocketOptions(QLocalServer::UserAccessOption);
	const Location location = socketLocation(serverName);
	if (location.path.isEmpty()) {
		qWarning("SocketRPC: %s", qUtf8Printable(location.problem));
	}
	// Without a usable path or a free socket the object stays without a server, and isListening
	// reports false.
	if (location.path.isEmpty() || !listen(location.path)) {
		qWarning("SocketRPC: Listen failed");
		m_server.reset();
		return;
	}
	connect(m_server.get(), &QLocalServer::newConnection, this, &SocketRPC::newConnection);
}

SocketRPC::~SocketRPC() = default;

bool SocketRPC::isListening() const {
	return m_server && m_server->isListening();
}

bool SocketRPC::listen(const QString &path) {
	// Listening with access options replaces whatever file is at the path, so an instance that
	// still answers there must be found first; a socket that nobody answers is left over and goes.
	if (QFileInfo::exists(path)) {
		QLocalSocket probe;
		probe.connectToServer(path);
		// A live instance at the path makes listen fail, leaving its socket in place; a file that
		// no one answers within 200 ms is removed first.
		if (probe.waitForConnected(kProbeTimeoutMs)) {
			return false;
		}
		QLocalServer::removeServer(path);
	}
	return m_server->listen(path);
}

SocketRPC::Location SocketRPC::socketLocation(const QString &serverName) {
	Location location;
	const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
	if (!runtimeDir.isEmpty()) {
		// XDG_RUNTIME_DIR is used directly when set.
		location.path = QDir(runtimeDir).absoluteFilePath(serverName);
		return location;
	}
	// The shared temporary folder is open to every user: a name there could be taken first by
	// someone else, so the socket goes into a folder that only this user can enter.
	const QString folder =
	    QDir(QDir::tempPath()).absoluteFilePath(QStringLiteral("Drenot-%1").arg(static_cast< qulonglong >(geteuid())));
	// With a temporary path of /tmp and effective user id 1000, the socket goes to
	// /tmp/Drenot-1000/<serverName>; if that folder cannot be made private, the path stays empty
	// and problem says why.
	const PrivateFolderCheck check = ensurePrivateFolder(folder);
	if (!check.usable) {
		location.problem = check.problem;
		return location;
	}
	location.path = QDir(folder).absoluteFilePath(serverName);
	return location;
}

QString SocketRPC::socketPath(const QString &serverName) {
	return socketLocation(serverName).path;
}

void SocketRPC::newConnection() {
	while (QLocalSocket *socket = m_server->nextPendingConnection()) {
		uid_t uid = 0;
		const bool known = peerUid(*socket, uid);
		// Same rule as on the sending side: an unknown or different user id is refused and that
		// socket is discarded.
		if (!known || uid != geteuid()) {
			// -1: the system could not tell who is at the other end.
			qWarning("SocketRPC: Refused a connection from user id %lld", known ? static_cast< long long >(uid) : -1LL);
			socket->abort();
			socket->deleteLater();
			continue;
		}
		// Parented to the server object, so any client still open is deleted with it.
		new SocketRPCClient(socket, this);
	}
}

QByteArray SocketRPC::requestDocument(const QString &action, const QMap< QString, QVariant > &parameters) {
	QMap< QString, QString > children;
	for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
		// Every value is turned into a string by QVariant::toString before it becomes an element.
		children.insert(it.key(), it.value().toString());
	}
	return socketRPCElementDocument(action, children);
}

bool SocketRPC::send(const QString &serverName, const QString &action, const QMap< QString, QVariant > &parameters) {
	return request(serverName, action, parameters).result == Outcome::Result::Succeeded;
}

SocketRPC::Outcome SocketRPC::request(const QString &serverName, const QString &action,
                                      const QMap< QString, QVariant > &parameters) {
	using Result = Outcome::Result;
	// Each return names its cause in order of the steps: no folder, no instance within 1 s, a
	// foreign peer, no reply within 2 s, an unreadable reply, a refusal, or success.
	const auto outcome = [](Result result, const QString &explanation) { return Outcome{result, explanation}; };

	const Location location = socketLocation(serverName);
	if (location.path.isEmpty()) {
		return outcome(Result::NoPrivateFolder, location.problem);
	}
	QLocalSocket socket;
	socket.connectToServer(location.path, QIODevice::ReadWrite);
	if (!socket.waitForConnected(kConnectTimeoutMs)) {
		return outcome(Result::NoInstance, QStringLiteral("no running instance answers at %1").arg(location.path));
	}
	// The request may carry a link with its password; it goes to no one but this user's instance.
	uid_t uid = 0;
	const bool known = peerUid(socket, uid);
	// Checked after connecting but before writing, so nothing reaches a socket served by another
	// user.
	if (!known || uid != geteuid()) {
		socket.abort();
		const QString who = known ? QStringLiteral("user id %1").arg(static_cast< qulonglong >(uid))
		                          : QStringLiteral("a user the system cannot name");
		return outcome(Result::ForeignPeer,
		               QStringLiteral("the socket %1 is served by %2, not by this user; nothing was sent")
		                   .arg(location.path, who));
	}
	socket.write(requestDocument(action, parameters));
	socket.flush();
	if (!socket.waitForReadyRead(kReplyTimeoutMs)) {
		return outcome(
		    Result::NoReply,
		    QStringLiteral("the running instance did not reply within %1 seconds").arg(kReplyTimeoutMs / 1000));
	}

	QDomDocument reply;
	// A reply that fails to parse leaves an empty document, which the missing succeeded element
	// below reports as unreadable.
	reply.setContent(socket.readAll(), false);
	const QDomElement succeeded =
	    reply.firstChildElement(QStringLiteral("reply")).firstChildElement(QStringLiteral("succeeded"));
	if (succeeded.isNull()) {
		return outcome(Result::UnreadableReply, QStringLiteral("the running instance's reply could not be read"));
	}
	if (!SocketRPCRequest::isTrue(succeeded.text())) {
		return outcome(Result::NotCarriedOut, QStringLiteral("the running instance refused it"));
	}
	return outcome(Result::Succeeded, QString());
}

#include "moc_SocketRPC.cpp"
