// Opening "palvor" links: connecting to the server they name, or only moving to their channel when
// already connected there.

#include "ui/main/MainWindow.h"

#include "core/Version.h"
#include "model/Channel.h"
#include "model/ChannelPath.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "platform/MessageBox.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/log/Log.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>

namespace {

// Opens "palvor" links: an optional version query item is checked first, then the link either
// moves the user to the channel named by its path on the current connection or, after asking when
// the server differs, starts a new connection with a username prompted for if none is known.
// openFixedServerUrl is the variant that only ever reaches the built-in server and ignores the
// link's host, credentials and title. Both store the path in desiredChannel, which
// moveToDesiredChannel resolves from the root channel, joins if needed and selects in the tree.
constexpr quint16 kDefaultPort = 64738;
// Lower bound for link versions; versions below it, or above kOwnVersion, are refused with a
// warning.
constexpr std::uint64_t kOldestLinkVersion = 1ULL << 48 | 2ULL << 32;

} // namespace

void MainWindow::openServerUrl(const QUrl &url) {
	const QUrlQuery query(url);
	const QString versionText = query.queryItemValue(QStringLiteral("version"));
	if (!versionText.isEmpty()) {
		const std::uint64_t version = versionFromString(versionText);
		// A zero result marks text that versionFromString could not parse.
		if (version == 0) {
			Log::log(Log::Warning,
			         tr("The provided URL uses an invalid version format: \"%1\"").arg(versionText.toHtmlEscaped()));
			return;
		}
		if (version < kOldestLinkVersion || version > kOwnVersion) {
			Log::log(
			    Log::Warning,
			    tr("This version of Palvor can't handle URLs for Palvor version %1").arg(versionToString(version)));
			return;
		}
	}

	QString host = url.host(QUrl::FullyDecoded);
	const quint16 port = static_cast< quint16 >(url.port(kDefaultPort));
	QString userName = url.userName(QUrl::FullyDecoded);
	QString password = url.password(QUrl::FullyDecoded);
	desiredChannel = url.path(QUrl::FullyDecoded);
	QString displayName =
	    query.hasQueryItem(QStringLiteral("title")) ? query.queryItemValue(QStringLiteral("title")) : QString();

	// The copy of the current handler must be gone before createServerHandler, which waits until
	// it holds the last reference to the old handler.
	if (const ServerHandlerPtr current = g_globalState->serverHandler; current && current->isRunning()) {
		const ClientUser *self = g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
		// The user counts as the same if the link names none, if the own account is registered
		// (userId 0 or above), or if the name equals the current login name; a registered user is
		// thus never reconnected just for a different name.
		const bool sameUser = userName.isEmpty() || (self && self->userId >= 0) || userName == current->qsUser;
		// The port already defaults to kDefaultPort, so a link without a port matches only a
		// connection on that port.
		const bool sameServer = host.isEmpty() || (host == current->qsHost && port == current->usPort);
		if (sameUser && sameServer) {
			// No reconnect is needed: only the channel in desiredChannel is applied.
			moveToDesiredChannel();
			return;
		}
		// A link from a message or a web page must not pull the user off a server unasked.
		if (!sameServer && !agreesToLeaveServer(current->qsHost, current->usPort, host, port)) {
			return;
		}
	}

	if (g_globalState->database) {
		g_globalState->database->findServerCredentials(displayName, userName, password, host, port);
	}

	Settings &settings = g_globalState->settings;
	if (userName.isEmpty()) {
		QString answer = settings.username;
		// The prompt starts with the saved username; cancelling or answering empty aborts without
		// connecting, and an accepted name becomes the new saved username.
		if (!askForText(this, tr("Connecting to %1").arg(url.toString(QUrl::RemovePassword)), tr("Enter username"),
		                QLineEdit::Normal, answer) ||
		    answer.isEmpty()) {
			return;
		}
		userName = answer;
		settings.username = userName;
	}
	if (displayName.isEmpty()) {
		// Without a title the name is built from user and host, e.g. "ann" on host "voice" gives
		// "ann@voice".
		displayName = QStringLiteral("%1@%2").arg(userName, host);
	}

	createServerHandler();
	settings.server_name = displayName;
	startConnection(host, port, userName, password);
}

bool MainWindow::agreesToLeaveServer(const QString &currentHost, quint16 currentPort, const QString &host,
                                     quint16 port) {
	MessageBoxSpec box;
	box.icon = QMessageBox::Question;
	box.title = QStringLiteral("Drenot");
	box.textFormat = Qt::PlainText;
	box.text = tr("You are connected to %1:%2. Disconnect and connect to %3:%4?")
	               .arg(currentHost)
	               .arg(currentPort)
	               .arg(host)
	               .arg(port);
	box.buttons = QMessageBox::Yes | QMessageBox::No;
	// Both Enter and Escape choose No, so the connection is kept unless the user explicitly
	// agrees.
	box.defaultButton = QMessageBox::No;
	box.escapeButton = QMessageBox::No;
	box.parent = this;
	return MessageBox::show(box) == QMessageBox::Yes;
}

void MainWindow::openFixedServerUrl(const QUrl &url) {
	// The link targets the built-in server only with the palvor scheme and either no host or a
	// host and port that isFixedServer accepts.
	const bool targetsFixedServer =
	    url.scheme() == QLatin1String("palvor") &&
	    (url.host().isEmpty() ||
	     Drenot::isFixedServer(url.host(QUrl::FullyDecoded), static_cast< quint16 >(url.port(kDefaultPort))));
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	const bool running = handler && handler->isRunning();
	if (targetsFixedServer) {
		// Only such links replace desiredChannel; otherwise the previously stored channel is kept
		// for the connection started below.
		desiredChannel = url.path(QUrl::FullyDecoded);
		if (running) {
			moveToDesiredChannel();
			return;
		}
	}
	// The link's host, user, password and title are never used: only the built-in server is reached.
	if (!running) {
		connectToFixedServer();
	}
}

void MainWindow::moveToDesiredChannel() {
	const ChannelPathMatch match = findChannelByPath(Channel::get(0), desiredChannel);
	Channel *const current = match.channel;
	const bool found = match.found;

	ClientUser *self = g_globalState->sessionId ? ClientUser::get(g_globalState->sessionId) : nullptr;
	// A found channel is joined only if it is not already the own one, then selected; an unknown
	// path selects the own channel instead, and without an own user nothing is selected.
	if (found && self) {
		if (current != self->channel) {
			if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
				handler->joinChannel(self->session, static_cast< unsigned int >(current->id));
			}
		}
		selectInTree(current);
	} else if (!found && self) {
		selectInTree(self->channel);
	}
	updateMenuPermissions();
}

void MainWindow::selectInTree(const Channel *channel) {
	// A missing model or channel clears the current selection.
	qtvUsers->setCurrentIndex(userModel && channel ? userModel->index(channel) : QModelIndex());
}
