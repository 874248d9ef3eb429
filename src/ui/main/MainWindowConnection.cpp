// The main window's side of a server connection: creating the connection thread, reacting to its
// start and end, asking again after a refusal, offering to pin an unverified certificate, and
// reconnecting.

#include "ui/main/CloseDialog.h"
#include "ui/main/FixedServerHooks.h"
#include "ui/main/MainWindow.h"

#include "ui/admin/UserInformation.h"

#include "audio/AudioInput.h"
#include "branding/Branding.h"
#include "core/TaskList.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ConnectionTimeScale.h"
#include "net/ServerHandler.h"
#include "net/ServerHandlerMessageEvent.h"
#include "platform/MessageBox.h"
#include "plugins/PluginManager.h"
#include "settings/DefaultServer.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcut.h"
#include "storage/Database.h"
#include "ui/admin/ACLEditor.h"
#include "ui/admin/BanEditor.h"
#include "ui/admin/UserEdit.h"
#include "ui/connect/ViewCert.h"
#include "ui/log/Log.h"
#include "ui/main/ControlMessageQueue.h"
#include "ui/main/TalkingUI.h"
#include "ui/widgets/ModalDialog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QTreeView>

#include <algorithm>

namespace {

// The longest wait, in milliseconds, for a connection thread to end: both when replacing a handler
// and after a disconnect report.
constexpr unsigned long kThreadEndWaitMs = 5000;
// The base reconnect delay in milliseconds; reconnectDelay scales it.
constexpr int kReconnectDelayMs = 10000;

} // namespace

void MainWindow::createServerHandler() {
	// This local copy keeps the old handler alive through the method, even after the global
	// pointer is reset.
	ServerHandlerPtr previous = g_globalState->serverHandler;
	if (previous && previous->isRunning()) {
		// Asks the running thread to disconnect, then waits up to kThreadEndWaitMs. If it ends in
		// time, processEvents handles what it queued while the global pointer still names it.
		on_qaServerDisconnect_triggered();
		if (previous->wait(kThreadEndWaitMs)) {
			QCoreApplication::processEvents();
		} else {
			// A connection thread that does not end in time (a server that stalls the close, a
			// resolver that hangs) must not freeze the window. It is cut off from the window and
			// released by its own end; the new attempt starts now.
			qWarning("MainWindow: the previous connection did not end in time; it is released when it does");
			ServerHandler *stalled = previous.get();
			cutOff(*stalled);
			// The pointer is moved into a shared holder that the lambdas capture. The handler
			// therefore lives until its finished signal is delivered, and the last reset runs
			// queued on the GUI thread.
			auto held = std::make_shared< ServerHandlerPtr >(std::move(previous));
			connect(
			    stalled, &QThread::finished, this, [held]() { held->reset(); }, Qt::QueuedConnection);
			// If the thread finished before the connect was made, finished was already emitted
			// unseen, so a reset is posted directly. A second reset on an empty pointer does
			// nothing.
			if (stalled->isFinished()) {
				QMetaObject::invokeMethod(
				    this, [held]() { held->reset(); }, Qt::QueuedConnection);
			}
		}
	}

	// The global pointer is cleared, and listeners told there is no connection, before any new
	// handler exists.
	g_globalState->serverHandler.reset();
	emit connectionChanged(nullptr);
	// Other threads may still hold the old connection for a moment; the last reference is dropped
	// here, on the GUI thread.
	releaseWhenUnshared(previous);

	// The receiver and the reject-type slot are set before the handler is published globally and
	// announced, so no listener sees a half-configured handler.
	ServerHandlerPtr handler = std::make_shared< ServerHandler >();
	handler->setMessageReceiver(this);
	handler->setRejectTypeSlot(&lastRejectType);
	g_globalState->serverHandler = handler;
	// The receiver routes the audio threads to the connection and its received voice to the output.
	emit connectionChanged(handler);

	// The window's slots receive the handler as sender(). reportedByReplacedHandler compares that
	// sender to drop reports from a replaced handler.
	connect(handler.get(), &ServerHandler::connected, this, &MainWindow::serverConnected);
	connect(handler.get(), &ServerHandler::disconnected, this, &MainWindow::serverDisconnected);
	connect(handler.get(), &ServerHandler::error, this, &MainWindow::resolverError);
	if (TalkingUI *talking = g_globalState->talkingUI) {
		connect(handler.get(), &ServerHandler::disconnected, talking, &TalkingUI::on_serverDisconnected);
	}
	// The plugin manager finishes its own connect and disconnect work on the connection thread,
	// before the window hears of either.
	if (PluginManager *plugins = g_globalState->pluginManager) {
		// DirectConnection runs the plugin manager's slots on the emitting thread instead of
		// queuing them to its own.
		connect(handler.get(), &ServerHandler::connected, plugins, &PluginManager::on_serverConnected,
		        Qt::DirectConnection);
		connect(handler.get(), &ServerHandler::aboutToDisconnect, plugins, &PluginManager::on_serverDisconnected,
		        Qt::DirectConnection);
	}
}

void MainWindow::cutOff(ServerHandler &handler) {
	// Nothing it receives or reports from now on belongs to the session that follows: no message,
	// no voice, no rejection reset, no signal. What it posted before still waits in the queue.
	handler.detachFromOwner();
	// Every receiver of these four signals is dropped, not only the window.
	QObject::disconnect(&handler, &ServerHandler::connected, nullptr, nullptr);
	QObject::disconnect(&handler, &ServerHandler::disconnected, nullptr, nullptr);
	QObject::disconnect(&handler, &ServerHandler::error, nullptr, nullptr);
	QObject::disconnect(&handler, &ServerHandler::aboutToDisconnect, nullptr, nullptr);
	// Message events already posted to the window are discarded, together with the queued control
	// messages.
	QCoreApplication::removePostedEvents(this, ServerHandlerMessageEvent::EventType);
	controlMessages->clear();
}

bool MainWindow::reportedByReplacedHandler() const {
	// A report queued by a handler that has been replaced meanwhile; the sender is only compared,
	// since the replaced handler may be gone.
	const QObject *from = sender();
	// A direct call has no sender and counts as coming from the current handler.
	return from && from != g_globalState->serverHandler.get();
}

void MainWindow::startConnection(const QString &host, quint16 port, const QString &userName, const QString &password) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Zeroing the reject type and re-arming retries keeps a refusal from an earlier attempt from
	// steering this one.
	lastRejectType = 0;
	retryServer = true;
	qaServerDisconnect->setEnabled(true);
	logConnecting(host);
	// The target and credentials are written before start(), while the thread is not running. The
	// handler must already exist, for example from createServerHandler.
	handler->qsHost = host;
	handler->usPort = port;
	handler->qsUser = userName;
	handler->qsPassword = password;
	handler->start(QThread::TimeCriticalPriority);
}

void MainWindow::on_qaServerDisconnect_triggered() {
	// A pending reconnect is cancelled along with the disconnect action, since no thread runs
	// during the wait. A running thread is asked to disconnect.
	if (reconnectTimer->isActive()) {
		reconnectTimer->stop();
		qaServerDisconnect->setEnabled(false);
	}
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (handler && handler->isRunning()) {
		handler->disconnect();
	}
}

void MainWindow::serverConnected() {
	if (reportedByReplacedHandler()) {
		return;
	}
	// The session id and root permissions start at 0 for each connection, and the old voice
	// targets are dropped.
	g_globalState->sessionId = 0;
	g_globalState->rootPermissions = 0;
	// Voice-target ids of an earlier connection mean nothing to this one.
	clearTargetPool();

	if (Log *log = g_globalState->log) {
		log->clearIgnore();
		// After clearIgnore, these two log types get an ignore count of 1 << 30 (1073741824).
		log->setIgnoreCount(Log::UserJoinedServer, 1 << 30);
		log->setIgnoreCount(Log::OtherSelfMutedDeafened, 1 << 30);
	}
	Log::log(Log::ServerConnected, tr("Connected."));
	qaServerDisconnect->setEnabled(true);
	qaServerInformation->setEnabled(true);
	qaServerBanList->setEnabled(true);

	// When there is a model, the root is renamed through it so the tree shows the change.
	// Otherwise the fields are set directly. Either way its permissions return to 0.
	if (Channel *root = Channel::get(0)) {
		if (userModel) {
			userModel->renameChannel(root, tr("Root"));
			userModel->setCommentHash(root, QByteArray());
		} else {
			root->name = tr("Root");
			root->descriptionHash.clear();
		}
		root->permissions = 0;
	}
	// Top-level row 0 is shown on connect and hidden again on disconnect.
	qtvUsers->setRowHidden(0, QModelIndex(), false);

	// Message limits return to 5000 and 131072, and the user limit to 0, before being applied to
	// the chat bar.
	g_globalState->serverAllowHtml = true;
	g_globalState->maxMessageLength = 5000;
	g_globalState->maxImageMessageLength = 131072;
	g_globalState->maxUsers = 0;
	applyServerTextLimits();
	enableRecording(true);

	const Settings &settings = g_globalState->settings;
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// A saved mute or deaf state is sent only when one of them is set.
	if (handler && (settings.mute || settings.deaf)) {
		handler->setSelfMuteDeafState(settings.mute, settings.deaf);
	}

	refreshConnectionMenus();
	if (handler) {
		TaskList::addToRecentList(settings.server_name, handler->qsUser, handler->qsHost, handler->usPort);
	}
	qdwMinimalViewNote->setVisible(false);
}

void MainWindow::serverDisconnected(QAbstractSocket::SocketError err, QString reason) {
	if (reportedByReplacedHandler()) {
		return;
	}
	if (g_globalState->channelListenerManager) {
		g_globalState->channelListenerManager->clear();
	}
	g_globalState->sessionId = 0;
	g_globalState->rootPermissions = 0;
	g_globalState->attenuateOthers = false;
	qaServerDisconnect->setEnabled(false);
	qaServerInformation->setEnabled(false);
	qaServerBanList->setEnabled(false);
	// The statistics windows belong to the connection that ended.
	for (UserInformation *dialog : userInformations.values()) {
		dialog->close();
	}
	qtvUsers->setCurrentIndex(QModelIndex());
	qteChat->setEnabled(false);
	updateTrayIcon();

	const ServerHandlerPtr handler = g_globalState->serverHandler;
	if (!handler) {
		return;
	}
	// The end report is the connection thread's last act; once it has finished, a retry below can
	// start it again.
	handler->wait(kThreadEndWaitMs);
	// Copied because answerEnding may change the user name or password through prompts before
	// reconnecting.
	const QString host = handler->qsHost;
	const quint16 port = handler->usPort;
	QString userName = handler->qsUser;
	QString password = handler->qsPassword;

	// Shortcuts are saved under the server digest only for a synchronized session. Server-specific
	// ones are then removed with remove_if and erase, and the engine is remapped only if something
	// was removed.
	if (handler->synchronized && g_globalState->database) {
		QList< Shortcut > &shortcuts = g_globalState->settings.shortcuts;
		g_globalState->database->setShortcuts(handler->qbaServerDigest, shortcuts);
		const auto serverSpecific = std::remove_if(
		    shortcuts.begin(), shortcuts.end(), [](const Shortcut &shortcut) { return shortcut.isServerSpecific(); });
		if (serverSpecific != shortcuts.end()) {
			shortcuts.erase(serverSpecific, shortcuts.end());
			GlobalShortcutEngine::remapIfRunning();
		}
	}
	g_globalState->settings.shortcutsHoldServerBindings = false;

	closeDialog(aclEditor);
	closeDialog(banEditor);
	closeDialog(userEdit);
	closeDialog(tokensDialog);

	// An action may stand in more than one list; each is deleted once.
	QList< QAction * > contextActions = serverContextActions + channelContextActions + userContextActions;
	// Sorting, then unique and erase, leaves each pointer once, so qDeleteAll never deletes an
	// action twice. The lists are cleared afterwards because their entries now dangle.
	std::sort(contextActions.begin(), contextActions.end());
	contextActions.erase(std::unique(contextActions.begin(), contextActions.end()), contextActions.end());
	qDeleteAll(contextActions);
	serverContextActions.clear();
	channelContextActions.clear();
	userContextActions.clear();

	// The server's users, channels and listener entries are gone with the connection; the root stays.
	if (userModel) {
		userModel->removeAll();
	}
	qtvUsers->setRowHidden(0, QModelIndex(), true);
	refreshConnectionMenus();
	enableRecording(false);

	// While the program ends nothing is asked and nothing retried: a box or a prompt opened now would
	// hold the ending up with an event loop of its own.
	const bool ending = g_globalState->quit;

	// Certificate errors come first, then the handshake failure box; anything else is logged.
	// While quitting, both earlier branches are skipped, so the end is only logged. An accepted
	// certificate reconnects at once.
	if (!ending && !handler->qlSslErrors.isEmpty()) {
		if (handleCertificateErrors(host, port)) {
			on_Reconnect_timeout();
		}
	} else if (!ending && err == QAbstractSocket::SslHandshakeFailedError) {
		MessageBoxSpec box;
		box.icon = QMessageBox::Warning;
		box.title = tr("SSL Version mismatch");
		box.text = tr("This server is using an older encryption standard, and is no longer supported by modern "
		              "versions of Palvor.");
		box.parent = this;
		MessageBox::show(box);
	} else {
		if (reason.isEmpty()) {
			Log::log(Log::ServerDisconnected, tr("Disconnected from server."));
		} else {
			Log::log(Log::ServerDisconnected,
			         tr("Server connection failed: %1.").arg(Log::checkedHtml(reason.toHtmlEscaped())));
		}
		if (!ending) {
			answerEnding(reason, host, port, userName, password);
		}
	}

	if (QSystemTrayIcon *tray = findChild< QSystemTrayIcon * >()) {
		tray->setToolTip(Drenot::brand(tr("Palvor -- %1").arg(Drenot::displayVersion())));
	}
	AudioInput::applyBandwidthLimit(-1);
	if (g_globalState->settings.minimal_view) {
		qdwMinimalViewNote->setVisible(true);
	}
}

void MainWindow::answerEnding(const QString &reason, const QString &host, quint16 port, QString userName,
                              QString password) {
	// matched says whether the refusal was recognized; ok says whether the user supplied new
	// values.
	bool matched = true;
	bool ok = false;
	// For the fixed server, matched starts false and only the hooks can set it. Without hooks, ok
	// and matched stay false, which leads to the automatic-retry branch.
	if (Drenot::hasFixedServer()) {
		// The product layer decides about refusals by the built-in server.
		matched = false;
		if (fixedServerHooks) {
			ok = fixedServerHooks->handleReject(this, lastRejectType, reason, retryServer, userName, password, matched);
		}
	} else {
		ok = askAfterReject(lastRejectType, userName, password, matched);
	}
	// A recognized, answered refusal stores the password (unless identity is suppressed), puts the
	// new values on the handler and reconnects immediately.
	if (ok && matched) {
		if (g_globalState->database && !g_globalState->settings.suppressIdentity) {
			g_globalState->database->setPassword(password, host, port, userName);
		}
		qaServerDisconnect->setEnabled(true);
		const ServerHandlerPtr handler = g_globalState->serverHandler;
		handler->qsHost = host;
		handler->usPort = port;
		handler->qsUser = userName;
		handler->qsPassword = password;
		on_Reconnect_timeout();
	} else if (!matched && g_globalState->settings.reconnect_automatically && !reason.isEmpty()) {
		qaServerDisconnect->setEnabled(true);
		if (retryServer) {
			reconnectTimer->start(reconnectDelay());
		}
	}
}

bool MainWindow::askAfterReject(int rejectType, QString &userName, QString &password, bool &matched) {
	QString title;
	QString label;
	bool editsPassword = false;
	switch (rejectType) {
	// Types 2 and 5 ask for a new user name, and types 3 and 4 ask for a password. Any other type
	// sets matched false and returns false without asking; for 2 to 5, matched keeps the caller's
	// value.
	case 2:
		title = tr("Invalid username");
		label = tr("You connected with an invalid username, please try another one.");
		break;
	case 3:
		title = tr("Wrong certificate or password");
		label = tr("Wrong certificate or password for registered user. If you are\n"
		           "certain this user is protected by a password please retry.\n"
		           "Otherwise abort and check your certificate and username.");
		editsPassword = true;
		break;
	case 4:
		title = tr("Wrong password");
		label = tr("Wrong server password for unregistered user account, please try again.");
		editsPassword = true;
		break;
	case 5:
		title = tr("Username in use");
		label = tr("That username is already in use, please try another username.");
		break;
	default:
		matched = false;
		return false;
	}
	// The prompt edits the caller's string through this reference.
	QString &field = editsPassword ? password : userName;
	return askForText(this, title, label, editsPassword ? QLineEdit::Password : QLineEdit::Normal, field);
}

bool MainWindow::handleCertificateErrors(const QString &host, quint16 port) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Every SSL error is logged, even when no certificate can be offered.
	for (const QSslError &sslError : handler->qlSslErrors) {
		Log::log(Log::Warning, tr("SSL Verification failed: %1").arg(sslError.errorString().toHtmlEscaped()));
	}
	// Without a peer certificate there is nothing to store, so the caller does not reconnect.
	if (handler->qlPeerCerts.isEmpty()) {
		return false;
	}

	// The digest is the hex SHA-1 of the first peer certificate's DER form. If the user accepts,
	// this is the value stored for the host and port.
	const QString digest = QString::fromLatin1(
	    QCryptographicHash::hash(handler->qlPeerCerts.first().toDer(), QCryptographicHash::Sha1).toHex());
	QString digestSection = tr("<li>Server certificate digest (SHA-1):\t%1</li>").arg(ViewCert::prettifyDigest(digest));
	const QString stored = g_globalState->database ? g_globalState->database->certificateDigest(host, port) : QString();
	QString baseReason;
	// The wording and the extra digest line depend only on whether a digest is already stored for
	// this host and port.
	if (!stored.isEmpty()) {
		baseReason = tr("<b>WARNING:</b> The server presented a certificate that was different from the stored one.");
		digestSection += tr("<li>Expected certificate digest (SHA-1):\t%1</li>").arg(ViewCert::prettifyDigest(stored));
	} else {
		baseReason = tr("Server presented a certificate which failed verification.");
	}
	QString errorList;
	for (const QSslError &sslError : handler->qlSslErrors) {
		errorList += QStringLiteral("<li>%1</li>").arg(sslError.errorString().toHtmlEscaped());
	}

	MessageBoxSpec box;
	box.icon = QMessageBox::Warning;
	box.title = QStringLiteral("Drenot");
	box.text = tr("<p>%1</p><ul>%2</ul><p>The specific errors with this certificate are:</p><ol>%3</ol>"
	              "<p>Do you wish to accept this certificate anyway?<br />(It will also be stored so you won't be "
	              "asked this again.)</p>")
	               .arg(baseReason, digestSection, errorList);
	box.buttons = QMessageBox::Yes | QMessageBox::No;
	box.defaultButton = QMessageBox::No;
	box.escapeButton = QMessageBox::No;
	box.parent = this;
	box.actionButtonText = tr("&View Certificate");
	QMessageBox::StandardButton answer = MessageBox::show(box);
	// "View Certificate" shows the viewer and then asks again, until Yes, No or Escape is chosen.
	while (answer == MessageBox::ActionButton) {
		viewCertificate();
		answer = MessageBox::show(box);
	}
	if (answer != QMessageBox::Yes) {
		return false;
	}
	// On Yes, the digest is stored and true is returned, so the caller reconnects.
	if (g_globalState->database) {
		g_globalState->database->setCertificateDigest(host, port, digest);
	}
	qaServerDisconnect->setEnabled(true);
	return true;
}

void MainWindow::resolverError(QAbstractSocket::SocketError, QString reason) {
	if (reportedByReplacedHandler()) {
		return;
	}
	if (reason.isEmpty()) {
		Log::log(Log::ServerDisconnected, tr("Server connection failed."));
	} else {
		Log::log(Log::ServerDisconnected,
		         tr("Server connection failed: %1.").arg(Log::checkedHtml(reason.toHtmlEscaped())));
	}
	// The hooks learn whether an automatic retry will follow.
	if (Drenot::hasFixedServer() && fixedServerHooks) {
		fixedServerHooks->reportServerUnreachable(g_globalState->settings.reconnect_automatically && retryServer);
	}
	if (g_globalState->settings.reconnect_automatically) {
		qaServerDisconnect->setEnabled(true);
		if (retryServer) {
			reconnectTimer->start(reconnectDelay());
		}
	}
}

void MainWindow::on_Reconnect_timeout() {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Does nothing while the thread runs, so a timer firing mid-connect, or a second call, cannot
	// start it twice.
	if (!handler || handler->isRunning()) {
		return;
	}
	Log::log(Log::Information, tr("Reconnecting."));
	handler->start(QThread::TimeCriticalPriority);
}

void MainWindow::enableRecording(bool recording) {
	qaRecording->setEnabled(recording);
	g_globalState->recordingAllowed = recording;
	// Forbidding recording also rejects an open recorder dialog.
	if (!recording && voiceRecorderDialog) {
		voiceRecorderDialog->reject();
	}
}

void MainWindow::viewCertificate(bool) {
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// Without a connection, the viewer gets an empty certificate list.
	ViewCert view(handler ? handler->qlPeerCerts : QList< QSslCertificate >(), this);
	runModalDialog(view);
}

bool MainWindow::fixedServerNeedsWelcome() const {
	const Settings &settings = g_globalState->settings;
	// A welcome is needed if the user name is invalid. It is also needed in push-to-talk mode,
	// when both the shortcut engine and the push-to-talk shortcut exist, if no shortcut with that
	// index has buttons; otherwise it is not.
	if (!Drenot::isValidUserName(settings.username)) {
		return true;
	}
	if (settings.transmit_mode != Settings::AudioTransmit::PushToTalk || !GlobalShortcutEngine::engine ||
	    !gsPushToTalk) {
		return false;
	}
	const int index = gsPushToTalk->index();
	return std::none_of(settings.shortcuts.cbegin(), settings.shortcuts.cend(), [index](const Shortcut &shortcut) {
		return shortcut.index == index && !shortcut.buttons.isEmpty();
	});
}

void MainWindow::connectToFixedServer() {
	// Connecting proceeds only if no welcome is needed, or if the hooks' welcome returns true;
	// without hooks it stops.
	if (fixedServerNeedsWelcome() && !(fixedServerHooks && fixedServerHooks->runWelcome(this, false, QString()))) {
		return;
	}
	// Stopping the timer first keeps a pending reconnect from starting a handler that
	// createServerHandler is about to replace.
	reconnectTimer->stop();
	createServerHandler();
	Settings &settings = g_globalState->settings;
	settings.server_name = QStringLiteral("Drenot");
	lastRejectType = 0;
	retryServer = true;
	qaServerDisconnect->setEnabled(true);
	logConnecting(QStringLiteral("Drenot"));
	const ServerHandlerPtr handler = g_globalState->serverHandler;
	handler->qsHost = Drenot::fixedServerHost().trimmed();
	handler->usPort = Drenot::fixedServerPort();
	handler->qsUser = settings.username;
	handler->qsPassword = Drenot::fixedServerPassword();
	handler->start(QThread::TimeCriticalPriority);
}

int MainWindow::reconnectDelay() {
	// kReconnectDelayMs (10000) is scaled by connectionTimeScale and narrowed to int for the
	// timer.
	return static_cast< int >(scaledDuration(kReconnectDelayMs, connectionTimeScale()));
}

void MainWindow::logConnecting(const QString &host) {
	Log::log(Log::Information,
	         tr("Connecting to server %1.").arg(Log::formatSpan(host.toHtmlEscaped(), Log::SpanServer)));
}

void MainWindow::refreshConnectionMenus() {
	// Runs each menu's about-to-show handler, so the actions follow the new connection state
	// without the menus being opened.
	on_qmServer_aboutToShow();
	on_qmSelf_aboutToShow();
	qmChannel_aboutToShow();
	qmUser_aboutToShow();
	on_qmConfig_aboutToShow();
}
