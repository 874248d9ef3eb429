// How the main window answers the end of a connection: log lines, boxes, prompts, stored rows and
// the reconnect timer, for every kind of ending; and how links steer between servers and channels.

#include "core/OsInfo.h"
#include "identity/Identity.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/Connection.h"
#include "net/ProtocolTypes.h"
#include "net/ServerHandler.h"
#include "platform/MessageBox.h"
#include "platform/ShellIntegration.h"
#include "plugins/PluginManager.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "storage/FavoriteServer.h"
#include "support/LoggingStateTest.h"
#include "ui/connect/ViewCert.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TalkingUI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtWidgets/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <thread>

namespace {

/// The titles of the text prompts answered from the script, as the prompt reports them.
QStringList g_promptTitles;
QtMessageHandler g_previousHandler = nullptr;

// Qt message handler that collects the titles of scripted text prompts and then passes every
// message on to the handler it replaced. For the message ModalDialog: scripted answer to "Invalid
// username", it strips the prefix and the closing quote and records Invalid username.
void recordPrompts(QtMsgType type, const QMessageLogContext &context, const QString &message) {
	const QString prefix = QStringLiteral("ModalDialog: scripted answer to \"");
	if (message.startsWith(prefix)) {
		// chopped(1) drops only the last character, so the title is right only when the message
		// ends with the closing quote.
		g_promptTitles << message.mid(prefix.size()).chopped(1);
	}
	// Forwarding keeps the base fixture's logging working while the prompts are being recorded.
	if (g_previousHandler) {
		g_previousHandler(type, context, message);
	}
}

/// One self-signed certificate for all tests (making a key takes a moment).
const QSslCertificate &serverCertificate() {
	// A function-local static is built once, on the first call, and every test and case after that
	// shares it; only the first certificate of the generated identity is used.
	static const QSslCertificate certificate = Identity::generate(QStringLiteral("Test server")).certificates.first();
	return certificate;
}

// Returns the SHA-1 of the DER encoding as 40 lowercase hex characters, the form the database
// stores and ViewCert::prettifyDigest formats.
QString sha1Of(const QSslCertificate &certificate) {
	return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha1).toHex());
}

// Fixture for the ending and link tests: it points the dialogs, prompts and message boxes at
// scripted answers, gives the shared state a fresh database and listener manager, and ends any
// connection left over from the test.
class MainWindowEndingsTest : public LoggingStateTest {
protected:
	void SetUp() override {
		// The base SetUp runs first, before env and state are used here.
		LoggingStateTest::SetUp();
		env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
		env.set("DRENOT_TEST_DIALOGS", "reject");
		// Message boxes append to this file, which boxes() reads back to see what was shown.
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		MessageBox::resetScript();
		g_promptTitles.clear();
		// The old handler is kept so that recordPrompts can forward to it and TearDown can put it
		// back.
		g_previousHandler = qInstallMessageHandler(recordPrompts);
		state->database = new Database(QStringLiteral("main"));
		state->channelListenerManager = std::make_shared< ChannelListenerManager >();
	}
	void TearDown() override {
		// A started handler is waited for, up to ten seconds, before it is dropped, so that its
		// thread has ended before the database it may use is deleted below.
		if (state->serverHandler) {
			state->serverHandler->wait(10000);
			state->serverHandler.reset();
		}
		delete state->database;
		state->database = nullptr;
		// Undone in the reverse order of SetUp, before the base fixture tears down.
		qInstallMessageHandler(g_previousHandler);
		LoggingStateTest::TearDown();
	}

	/// A handler that has not run, as one looks after its thread ended. Port 1 on loopback refuses
	/// at once, so a retry ends by itself.
	std::shared_ptr< ServerHandler > endedHandler() {
		auto handler = std::make_shared< ServerHandler >();
		// None of these fields is cleared by the window on an ending, so the expectations on
		// qsUser and qsPassword show only what the window itself wrote.
		handler->qsHost = QStringLiteral("127.0.0.1");
		handler->usPort = 1;
		handler->qsUser = QStringLiteral("alice");
		handler->qsPassword = QStringLiteral("old");
		// Stored in the shared state because that is where the window finds the handler it answers
		// for.
		state->serverHandler = handler;
		return handler;
	}

	// Turns each JSON line of the box log into "title | text". A missing file means that no box
	// was shown and gives an empty list; the empty piece after the last newline is skipped.
	QStringList boxes() const {
		QStringList result;
		QFile file(env.path(QStringLiteral("boxes.jsonl")));
		if (file.open(QIODevice::ReadOnly)) {
			for (const QByteArray &line : file.readAll().split('\n')) {
				if (!line.isEmpty()) {
					const QJsonObject box = QJsonDocument::fromJson(line).object();
					result << box.value(QStringLiteral("title")).toString() + QStringLiteral(" | ") +
					              box.value(QStringLiteral("text")).toString();
				}
			}
		}
		return result;
	}

	// first is the log size taken before the action, so only lines written since then are
	// searched; mid past the end gives an empty string.
	QString logSince(int first) const { return state->log->lines().mid(first).join(QLatin1Char('\n')); }
};

// Drives serverDisconnected through one case per kind of ending and checks the prompt, the log
// line, an immediate reconnect, the timer, the disconnect action, the handler's credentials and
// the recording state.
TEST_F(MainWindowEndingsTest, EachKindOfEndingIsExplainedAndAnsweredAsItShouldBe) {
	struct Case {
		const char *name;
		// Stored into window.lastRejectType before the call, as if the server had rejected the
		// session with that type.
		int rejectType;
		QAbstractSocket::SocketError err;
		const char *reason;
		bool reconnectAutomatically;
		bool retryServer;
		// The scripted answer to a text prompt: it becomes the new user name or password,
		// depending on the case, and "<cancel>" cancels the prompt.
		const char *input;
		// Expected.
		const char *logged;
		const char *promptTitle;
		bool reconnectsNow;
		bool timerArmed;
		bool disconnectEnabled;
		const char *user;
		const char *password;
	};
	// Reading across the table: answered prompts reconnect at once and keep the disconnect action
	// enabled; cancelling the prompt ends everything; a full server arms the timer only when both
	// reconnect_automatically and retryServer are set.
	const Case cases[] = {
	    {"own disconnect", 0, QAbstractSocket::RemoteHostClosedError, "", true, true, "", "Disconnected from server.",
	     nullptr, false, false, false, "alice", "old"},
	    {"invalid name", 2, QAbstractSocket::UnknownSocketError, "Invalid username", true, true, "bob",
	     "Server connection failed: Invalid username.", "Invalid username", true, false, true, "bob", "old"},
	    {"wrong user password", 3, QAbstractSocket::UnknownSocketError, "Wrong certificate", true, true, "pw3",
	     "Server connection failed: Wrong certificate.", "Wrong certificate or password", true, false, true, "alice",
	     "pw3"},
	    {"wrong server password", 4, QAbstractSocket::UnknownSocketError, "Wrong server password", true, true, "pw4",
	     "Server connection failed: Wrong server password.", "Wrong password", true, false, true, "alice", "pw4"},
	    {"name in use", 5, QAbstractSocket::UnknownSocketError, "Username already in use", true, true, "alice2",
	     "Server connection failed: Username already in use.", "Username in use", true, false, true, "alice2", "old"},
	    {"name in use, cancelled", 5, QAbstractSocket::UnknownSocketError, "Username already in use", true, true,
	     "<cancel>", "Server connection failed: Username already in use.", "Username in use", false, false, false,
	     "alice", "old"},
	    {"server full", 6, QAbstractSocket::UnknownSocketError, "Server is full", true, true, "",
	     "Server connection failed: Server is full.", nullptr, false, true, true, "alice", "old"},
	    {"server full after a kick", 6, QAbstractSocket::UnknownSocketError, "Server is full", true, false, "",
	     "Server connection failed: Server is full.", nullptr, false, false, true, "alice", "old"},
	    {"server full, no automatic reconnection", 6, QAbstractSocket::UnknownSocketError, "Server is full", false,
	     true, "", "Server connection failed: Server is full.", nullptr, false, false, false, "alice", "old"},
	    {"connection lost", 0, QAbstractSocket::RemoteHostClosedError, "Connection closed <b>", true, true, "",
	     "Server connection failed: Connection closed &lt;b&gt;.", nullptr, false, true, true, "alice", "old"},
	};
	// Each case builds a new window and handler, so no timer or action state carries over between
	// cases.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		env.set("DRENOT_TEST_INPUT", c.input);
		state->settings.reconnect_automatically = c.reconnectAutomatically;
		MainWindow window;
		auto handler = endedHandler();
		// Both fields are set before the call because serverDisconnected reads them to choose the
		// answer.
		window.lastRejectType = c.rejectType;
		window.retryServer = c.retryServer;
		// Taken after the window is built, so lines logged while it starts up are not searched.
		const int first = state->log->lines().size();
		g_promptTitles.clear();

		window.serverDisconnected(c.err, QString::fromUtf8(c.reason));

		// Either exactly one prompt with the expected title, or none when promptTitle is null.
		EXPECT_EQ(g_promptTitles, c.promptTitle ? QStringList{QString::fromUtf8(c.promptTitle)} : QStringList());
		const QString log = logSince(first);
		// In the "connection lost" case the reason "<b>" must come out escaped as &lt;b&gt;.
		EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
		// "Reconnecting." appears only for an immediate reconnect after an answered prompt, never
		// for the timer path, which fires later.
		EXPECT_EQ(log.contains(QStringLiteral("Reconnecting.")), c.reconnectsNow) << log.toStdString();
		EXPECT_EQ(window.reconnectTimer->isActive(), c.timerArmed);
		if (c.timerArmed) {
			// 10000 ms is the delay when no test time scale is set; compare the 500 ms under scale
			// 0.05 further down.
			EXPECT_EQ(window.reconnectTimer->interval(), 10000);
		}
		EXPECT_EQ(window.qaServerDisconnect->isEnabled(), c.disconnectEnabled);
		// For example, "bob" replaces the user and leaves "old" as the password, while "pw3"
		// replaces the password and leaves "alice" as the user.
		EXPECT_EQ(handler->qsUser, QString::fromUtf8(c.user));
		EXPECT_EQ(handler->qsPassword, QString::fromUtf8(c.password));
		// None of these endings may show a message box; only prompts are expected.
		EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
		EXPECT_FALSE(window.qaRecording->isEnabled());
		EXPECT_FALSE(state->recordingAllowed);
		// An immediate reconnect starts the handler's thread against port 1, so it is waited for
		// before the next case replaces it.
		handler->wait(10000);
		state->serverHandler.reset();
	}
}

TEST_F(MainWindowEndingsTest, AConnectionThatComesUpResetsTheLimitsAndJoinsTheRecentServers) {
	// Every value is set away from what a new connection should give, so the expectations below
	// show what serverConnected reset.
	state->settings.server_name = QStringLiteral("Home");
	state->maxUsers = 9;
	state->serverAllowHtml = false;
	state->maxMessageLength = 10;
	state->recordingAllowed = false;
	MainWindow window;
	endedHandler();
	// The row is hidden first so that the test can see serverConnected show it again.
	window.qtvUsers->setRowHidden(0, QModelIndex(), true);
	ShellRecorder::clear();
	// Set before serverConnected runs; the test then expects exactly one recent entry.
	isWindows7OrLater = true;
	const int first = state->log->lines().size();

	window.serverConnected();

	EXPECT_TRUE(logSince(first).contains(QStringLiteral("Connected.")));
	EXPECT_TRUE(window.qaServerDisconnect->isEnabled());
	EXPECT_TRUE(window.qaRecording->isEnabled());
	EXPECT_TRUE(state->recordingAllowed && state->serverAllowHtml);
	// 5000 and 0 are the values a fresh connection starts from, replacing the 10 and 9 set above.
	EXPECT_EQ(state->maxMessageLength, 5000u);
	EXPECT_EQ(state->maxUsers, 0u);
	EXPECT_FALSE(window.qtvUsers->isRowHidden(0, QModelIndex()));
	const QList< ShellRecorder::RecentEntry > recent = ShellRecorder::recentDocuments();
	ASSERT_EQ(recent.size(), 1);
	EXPECT_EQ(recent.first().title, QStringLiteral("Home"));
	EXPECT_TRUE(recent.first().arguments.startsWith(QStringLiteral("palvor://alice@127.0.0.1:1")))
	    << recent.first().arguments.toStdString();
}

TEST_F(MainWindowEndingsTest, TheReconnectDelayFollowsOnlyTheTestTimeScale) {
	// Under scale 0.05, the 10000 ms delay becomes 10000 × 0.05 = 500 ms.
	env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	MainWindow window;
	endedHandler();
	// The same reject type the server-full cases use, which is the case that arms the timer.
	window.lastRejectType = 6;
	window.serverDisconnected(QAbstractSocket::UnknownSocketError, QStringLiteral("Server is full"));
	ASSERT_TRUE(window.reconnectTimer->isActive());
	EXPECT_EQ(window.reconnectTimer->interval(), 500);

	// The timer restarts the same handler with the fields it holds.
	const std::shared_ptr< ServerHandler > handler = state->serverHandler;
	const int first = state->log->lines().size();
	// Bound to the window: a deadline left pending would end a later test's event loop.
	QTimer::singleShot(3000, &window, [] { QCoreApplication::exit(1); });
	// Connected after the window's own slot, and Qt calls slots in the order they were connected,
	// so the window has already logged its reconnect by the time the loop exits with 0; the 3 s
	// deadline exits with 1.
	QObject::connect(window.reconnectTimer, &QTimer::timeout, [] { QCoreApplication::exit(0); });
	EXPECT_EQ(QCoreApplication::exec(), 0);
	EXPECT_TRUE(logSince(first).contains(QStringLiteral("Reconnecting.")));
	// No new handler object is created; the same pointer stays in the state.
	EXPECT_EQ(state->serverHandler, handler);
}

// After the user-in-use reject, the answer "alice2" matches the favourite's user name, and the
// handler's password "secret" must then be saved with that favourite.
TEST_F(MainWindowEndingsTest, ConfirmingANewNameStoresThePasswordOfThatFavourite) {
	FavoriteServer favourite;
	favourite.name = QStringLiteral("Home");
	favourite.hostname = QStringLiteral("127.0.0.1");
	favourite.port = 1;
	favourite.userName = QStringLiteral("alice2");
	state->database->setServers({favourite});
	env.set("DRENOT_TEST_INPUT", "alice2");
	MainWindow window;
	endedHandler()->qsPassword = QStringLiteral("secret");
	window.lastRejectType = 5;
	window.serverDisconnected(QAbstractSocket::UnknownSocketError, QStringLiteral("Username already in use"));

	QString name;
	QString user = QStringLiteral("alice2");
	QString password;
	QString host = QStringLiteral("127.0.0.1");
	// user, host and port select the row; name and password start empty and are filled by the
	// lookup.
	ASSERT_TRUE(state->database->findServerCredentials(name, user, password, host, 1));
	EXPECT_EQ(password, QStringLiteral("secret"));
}

// Runs the certificate path of serverDisconnected: the log explains the TLS error, boxes show the
// digests, and the digest is stored only when the answer is yes.
TEST_F(MainWindowEndingsTest, CertificateProblemsAskWithBothDigestsAndStoreOnlyOnYes) {
	struct Case {
		const char *name;
		bool storedBefore;
		bool chain;
		// Scripted box answers separated by semicolons, one per box shown: "action;View
		// Certificate;yes" gives three boxes.
		const char *answers;
		// Expected.
		int boxCount;
		bool stored;
		bool reconnects;
	};
	const Case cases[] = {
	    {"first use, accepted", false, true, "yes", 1, true, true},
	    {"first use, declined", false, true, "no", 1, false, false},
	    {"changed, viewed twice then accepted", true, true, "action;View Certificate;yes", 3, true, true},
	    {"changed, closed", true, true, "escape", 1, false, false},
	    {"no chain presented", false, false, "yes", 0, false, false},
	};
	// The digest the server presents; oldDigest has the same length but a different value, so a
	// stored digest is seen as changed.
	const QString digest = sha1Of(serverCertificate());
	const QString oldDigest(40, QLatin1Char('a'));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The box log is removed so that each case counts only its own boxes.
		QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
		env.set("DRENOT_TEST_MESSAGEBOX", c.answers);
		// The storedBefore cases hold oldDigest beforehand; the others store an empty string.
		state->database->setCertificateDigest(QStringLiteral("127.0.0.1"), 1, c.storedBefore ? oldDigest : QString());
		MainWindow window;
		auto handler = endedHandler();
		// The handler carries the TLS errors and, when chain is set, the peer chain; with no chain
		// nothing is asked and nothing is stored.
		handler->qlSslErrors = {QSslError(QSslError::SelfSignedCertificate, serverCertificate())};
		if (c.chain) {
			handler->qlPeerCerts = {serverCertificate()};
		}
		const int first = state->log->lines().size();

		window.serverDisconnected(QAbstractSocket::SslInvalidUserDataError, QStringLiteral("TLS failed"));

		const QString log = logSince(first);
		EXPECT_TRUE(log.contains(QStringLiteral("SSL Verification failed: The certificate is self-signed")))
		    << log.toStdString();
		// The certificate path replaces the generic failure line in the log.
		EXPECT_FALSE(log.contains(QStringLiteral("Server connection failed")));
		const QStringList shown = boxes();
		ASSERT_EQ(shown.size(), c.boxCount) << shown.join('\n').toStdString();
		for (const QString &box : shown) {
			EXPECT_TRUE(box.startsWith(QStringLiteral("Drenot | <p>")));
			EXPECT_TRUE(box.contains(QStringLiteral("Server certificate digest (SHA-1):\t") +
			                         ViewCert::prettifyDigest(digest)));
			EXPECT_EQ(box.contains(QStringLiteral("Expected certificate digest (SHA-1):\t") +
			                       ViewCert::prettifyDigest(oldDigest)),
			          c.storedBefore);
			EXPECT_EQ(box.contains(QStringLiteral("<b>WARNING:</b> The server presented a certificate that was "
			                                      "different from the stored one.")),
			          c.storedBefore);
		}
		// The new digest only after yes; otherwise whatever was stored before is left as it was.
		const QString expectedDigest = c.stored ? digest : (c.storedBefore ? oldDigest : QString());
		EXPECT_EQ(state->database->certificateDigest(QStringLiteral("127.0.0.1"), 1), expectedDigest);
		EXPECT_EQ(log.contains(QStringLiteral("Reconnecting.")), c.reconnects);
		// A reconnect after yes happens at once, so the timer is never armed here.
		EXPECT_FALSE(window.reconnectTimer->isActive());
		handler->wait(10000);
		state->serverHandler.reset();
	}
}

TEST_F(MainWindowEndingsTest, AFailedHandshakeOnlyShowsTheVersionBox) {
	MainWindow window;
	endedHandler();
	// A reject type that would normally arm the timer, to show that a failed handshake overrides
	// it.
	window.lastRejectType = 6;
	const int first = state->log->lines().size();
	window.serverDisconnected(QAbstractSocket::SslHandshakeFailedError, QStringLiteral("handshake"));
	ASSERT_EQ(boxes().size(), 1);
	// The single box is the version warning; neither the log line nor the timer follows it.
	EXPECT_TRUE(boxes().first().startsWith(QStringLiteral("SSL Version mismatch | This server is using an older")));
	EXPECT_FALSE(logSince(first).contains(QStringLiteral("Server connection failed")));
	EXPECT_FALSE(window.reconnectTimer->isActive());
}

// Checks resolverError: the failure is logged, with or without a reason, and the timer is armed
// only when reconnect_automatically and retryServer are both set.
TEST_F(MainWindowEndingsTest, AResolverFailureRetriesOnlyWhenAllowed) {
	struct Case {
		const char *reason;
		bool reconnectAutomatically;
		bool retryServer;
		const char *logged;
		bool timerArmed;
	};
	const Case cases[] = {
	    {"Host not found", true, true, "Server connection failed: Host not found.", true},
	    {"", true, true, "Server connection failed.", true},
	    {"Host not found", true, false, "Server connection failed: Host not found.", false},
	    {"Host not found", false, true, "Server connection failed: Host not found.", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.logged);
		state->settings.reconnect_automatically = c.reconnectAutomatically;
		MainWindow window;
		window.retryServer = c.retryServer;
		const int first = state->log->lines().size();
		window.resolverError(QAbstractSocket::HostNotFoundError, QString::fromUtf8(c.reason));
		EXPECT_TRUE(logSince(first).contains(QString::fromUtf8(c.logged))) << logSince(first).toStdString();
		EXPECT_EQ(window.reconnectTimer->isActive(), c.timerArmed);
		// The disconnect action follows reconnect_automatically alone: in the third case,
		// retryServer is false and the action stays enabled.
		EXPECT_EQ(window.qaServerDisconnect->isEnabled(), c.reconnectAutomatically);
	}
}

TEST_F(MainWindowEndingsTest, TheEndClearsListenersContextActionsAndEditorsAndLiftsTheBandwidthLimit) {
	MainWindow window;
	endedHandler();
	// Each piece of session state is set up first, so the expectations can show that the ending
	// cleared it.
	state->maxBandwidth = 72000;
	state->channelListenerManager->addListener(7, 3);
	// QPointer turns null once the action is deleted, which is how the deletion is observed.
	QPointer< QAction > shared = new QAction(QStringLiteral("Poke"), &window);
	QPointer< QAction > own = new QAction(QStringLiteral("Kick"), &window);
	window.serverContextActions = {shared};
	// shared is listed in both menus as well as in the server list, and it must still end up
	// deleted and both lists emptied.
	window.userContextActions = {shared, own};
	QPointer< QDialog > editor = new QDialog(&window);
	window.tokensDialog = editor;

	window.serverDisconnected(QAbstractSocket::RemoteHostClosedError, QString());

	EXPECT_FALSE(state->channelListenerManager->isListening(7, 3));
	EXPECT_TRUE(shared.isNull());
	EXPECT_TRUE(own.isNull());
	EXPECT_TRUE(window.serverContextActions.isEmpty() && window.userContextActions.isEmpty());
	EXPECT_TRUE(editor.isNull());
	EXPECT_EQ(window.tokensDialog, nullptr);
	// -1 marks that no bandwidth limit is in force, replacing the 72000 set above.
	EXPECT_EQ(state->maxBandwidth, -1);
	// After the ending, row 0 of the user view is hidden.
	EXPECT_TRUE(window.qtvUsers->isRowHidden(0, QModelIndex()));
}

// Checks that createServerHandler connects the new handler's signals to the plugin manager and the
// talking window.
TEST_F(MainWindowEndingsTest, ANewHandlerIsWiredToTheTalkingWindowAndThePluginManager) {
	PluginManager plugins;
	state->pluginManager = &plugins;
	MainWindow window;
	// The talking window takes the whole state, so the window and plugin manager are placed in it
	// before the handler is made.
	state->mainWindow = &window;
	TalkingUI talking(*state);
	state->talkingUI = &talking;
	window.createServerHandler();
	const std::shared_ptr< ServerHandler > handler = state->serverHandler;
	ASSERT_TRUE(handler);
	// Direct connections: the plugin manager hears of the connection on the connection thread.
	emit handler->connected();
	EXPECT_TRUE(plugins.serverConnectionActive());
	emit handler->aboutToDisconnect(QAbstractSocket::RemoteHostClosedError, QString());
	EXPECT_FALSE(plugins.serverConnectionActive());
	// An own user with a local listener gives the talking window one container, which the ending
	// must remove.
	ClientUser *self = window.userModel->addUser(7, QStringLiteral("me"));
	state->sessionId = 7;
	state->settings.display_local_listeners = true;
	talking.on_channelListenerAdded(self, Channel::get(0));
	ASSERT_EQ(talking.containers().size(), 1u);
	// The talking window is cleared only after pending events have run, hence the processEvents
	// before the check.
	emit handler->disconnected(QAbstractSocket::RemoteHostClosedError, QString());
	QCoreApplication::processEvents();
	EXPECT_TRUE(talking.containers().empty());
	// The state pointers are cleared before these locals are destroyed at the end of the test.
	state->talkingUI = nullptr;
	state->mainWindow = nullptr;
	state->pluginManager = nullptr;
}

/// Links and the channel walk, with a small tree: Root > Lobby > Quiet corner, Root > "A/B".
class MainWindowLinkTest : public MainWindowEndingsTest {
protected:
	void SetUp() override {
		MainWindowEndingsTest::SetUp();
		// The window is built after the base SetUp, so it sees the scripted test settings.
		window = std::make_unique< MainWindow >();
		addServerTree();
	}

	/// The server's channels and the own user, as a connection would have them.
	void addServerTree() {
		// The channels and the own user go into the window's user model; the own session id 5 is
		// what the channel walk starts from.
		UserModel &model = *window->userModel;
		Channel *root = Channel::get(0);
		lobby = model.addChannel(1, root, QStringLiteral("Lobby"));
		slashed = model.addChannel(2, root, QStringLiteral("A/B"));
		corner = model.addChannel(3, lobby, QStringLiteral("Quiet corner"));
		self = model.addUser(5, QStringLiteral("alice"));
		state->sessionId = 5;
	}
	void TearDown() override {
		// A running handler is told to disconnect before it is waited for, since the silent
		// listener would never end it.
		if (state->serverHandler) {
			state->serverHandler->disconnect();
		}
		if (state->serverHandler) {
			state->serverHandler->wait(10000);
		}
		// Reports already queued from the ended thread reach the window here, while it still
		// exists.
		QCoreApplication::processEvents();
		state->sessionId = 0;
		// The window is destroyed before the base TearDown deletes the database.
		window.reset();
		MainWindowEndingsTest::TearDown();
	}

	/// A connection attempt to a listener that accepts and never answers, so that the handler's
	/// thread runs until the test ends it.
	std::shared_ptr< ServerHandler > runningHandler(const QString &user) {
		// The listener is opened once on a free loopback port and reused by later calls in the
		// same test.
		EXPECT_TRUE(m_silent.isListening() || m_silent.listen(QHostAddress::LocalHost));
		auto handler = std::make_shared< ServerHandler >();
		handler->qsHost = QStringLiteral("127.0.0.1");
		handler->usPort = m_silent.serverPort();
		handler->qsUser = user;
		state->serverHandler = handler;
		handler->start();
		EXPECT_TRUE(handler->isRunning());
		return handler;
	}

	QString linkTo(const QString &credentials, quint16 port, const QString &path) const {
		return QStringLiteral("palvor://") + credentials + QStringLiteral("127.0.0.1:%1%2").arg(port).arg(path);
	}

public:
	// Public so that the test cases can form pointers to these members, as the channel walk test
	// does.
	std::unique_ptr< MainWindow > window;
	QTcpServer m_silent;
	Channel *lobby = nullptr;
	Channel *slashed = nullptr;
	Channel *corner = nullptr;
	ClientUser *self = nullptr;
};

TEST_F(MainWindowLinkTest, TheDesiredChannelWalkMatchesLevelsCaseInsensitivelyAndNamesWithSlashes) {
	struct Case {
		const char *path;
		Channel *MainWindowLinkTest::*expected;
	};
	// Names match case-insensitively level by level; the deepest match wins ("/Lobby/Missing"
	// stops at Lobby); "/a/b" picks the channel named "A/B"; empty segments in "//Lobby//" are
	// skipped.
	const Case cases[] = {
	    {"/lobby/QUIET CORNER", &MainWindowLinkTest::corner},
	    {"/Lobby/Missing", &MainWindowLinkTest::lobby},
	    {"/a/b", &MainWindowLinkTest::slashed},
	    {"//Lobby//", &MainWindowLinkTest::lobby},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		window->desiredChannel = QString::fromUtf8(c.path);
		window->moveToDesiredChannel();
		// this->*c.expected reads the fixture member that the case points to.
		EXPECT_EQ(window->qtvUsers->currentIndex(), window->userModel->index(this->*c.expected));
	}
	// Nothing matches: the own channel (the root) is selected.
	window->qtvUsers->setCurrentIndex(QModelIndex());
	window->desiredChannel = QStringLiteral("/Nowhere");
	window->moveToDesiredChannel();
	EXPECT_EQ(window->qtvUsers->currentIndex(), window->userModel->index(Channel::get(0)));
	// Before the own session is known nothing is selected.
	state->sessionId = 0;
	window->qtvUsers->setCurrentIndex(QModelIndex());
	window->desiredChannel = QStringLiteral("/Lobby");
	window->moveToDesiredChannel();
	EXPECT_FALSE(window->qtvUsers->currentIndex().isValid());
}

TEST_F(MainWindowLinkTest, TheVersionItemGatesLinks) {
	struct Case {
		const char *version;
		const char *refusal;
	};
	// Versions from 1.2.0 through 1.5.3 pass, a fourth number such as .9 does not change that, and
	// an empty version passes; versions below or above that range, and text that is not a version,
	// are refused with a log line.
	const Case cases[] = {
	    {"1.2.0", nullptr},
	    {"1.5.3", nullptr},
	    {"1.5.3.9", nullptr},
	    {"", nullptr},
	    {"1.1.9", "This version of Palvor can't handle URLs for Palvor version 1.1.9"},
	    {"1.5.4", "This version of Palvor can't handle URLs for Palvor version 1.5.4"},
	    {"soon", "The provided URL uses an invalid version format: \"soon\""},
	};
	// Accepted links stop at the cancelled name prompt, so no case connects.
	env.set("DRENOT_TEST_INPUT", "<cancel>");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		g_promptTitles.clear();
		const int first = state->log->lines().size();
		window->openUrl(QUrl(QStringLiteral("palvor://127.0.0.1/?version=%1").arg(QString::fromUtf8(c.version))));
		if (c.refusal) {
			EXPECT_TRUE(logSince(first).contains(QString::fromUtf8(c.refusal))) << logSince(first).toStdString();
			EXPECT_TRUE(g_promptTitles.isEmpty());
		} else {
			// Accepted: without a user name the name prompt comes next (cancelled here).
			EXPECT_EQ(g_promptTitles.size(), 1);
		}
		EXPECT_FALSE(state->serverHandler);
	}
}

TEST_F(MainWindowLinkTest, ALinkWithoutUserAsksForOneAndNamesTheServerAfterIt) {
	state->settings.username = QStringLiteral("previous");
	env.set("DRENOT_TEST_INPUT", "deniz");
	window->openUrl(QUrl(QStringLiteral("palvor://127.0.0.1:1/Lobby")));
	EXPECT_EQ(g_promptTitles, QStringList{QStringLiteral("Connecting to palvor://127.0.0.1:1/Lobby")});
	EXPECT_EQ(state->settings.username, QStringLiteral("deniz"));
	EXPECT_EQ(state->settings.server_name, QStringLiteral("deniz@127.0.0.1"));
	// The link's path is kept as the channel to move to once the connection is up.
	EXPECT_EQ(window->desiredChannel, QStringLiteral("/Lobby"));
	ASSERT_TRUE(state->serverHandler);
	EXPECT_EQ(state->serverHandler->usPort, 1);
	EXPECT_TRUE(state->log->lines().join(QString()).contains(
	    QStringLiteral("Connecting to server <span class='log-server'>127.0.0.1</span>.")));
}

TEST_F(MainWindowLinkTest, AFavouriteFillsWhatTheLinkLeavesOut) {
	FavoriteServer favourite;
	favourite.name = QStringLiteral("Home");
	favourite.hostname = QStringLiteral("127.0.0.1");
	favourite.port = 1;
	favourite.userName = QStringLiteral("fav");
	favourite.password = QStringLiteral("stored");
	state->database->setServers({favourite});
	// Cancelling would stop the connection if a prompt came, so a handler existing afterwards
	// shows that no prompt was asked.
	env.set("DRENOT_TEST_INPUT", "<cancel>");

	window->openUrl(QUrl(QStringLiteral("palvor://127.0.0.1:1/")));

	EXPECT_TRUE(g_promptTitles.isEmpty()) << "the favourite names the user";
	ASSERT_TRUE(state->serverHandler);
	EXPECT_EQ(state->serverHandler->qsUser, QStringLiteral("fav"));
	EXPECT_EQ(state->serverHandler->qsPassword, QStringLiteral("stored"));
	// The server takes the favourite's name, not the user@host form that a prompted link gets.
	EXPECT_EQ(state->settings.server_name, QStringLiteral("Home"));
	EXPECT_TRUE(window->qaServerDisconnect->isEnabled());
}

TEST_F(MainWindowLinkTest, ALinkWhileConnectedMovesOrAsksBeforeLeavingTheServer) {
	struct Case {
		const char *name;
		const char *credentials;
		int portOffset;
		int ownUserId;
		const char *answer;
		// Expected.
		bool asked;
		bool replaced;
	};
	// On the same server a link only moves the own user, unless it names another user while the
	// own user is unregistered (userId -1); another port asks first and replaces only on yes.
	const Case cases[] = {
	    {"same server, no user", "", 0, -1, "", false, false},
	    {"same server, same user", "alice@", 0, -1, "", false, false},
	    {"same server, other user, registered", "bob@", 0, 3, "", false, false},
	    {"same server, other user, unregistered", "bob@", 0, -1, "", false, true},
	    {"other port, declined", "", 1, -1, "no", true, false},
	    {"other port, accepted", "alice@", 1, -1, "yes", true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The previous case's connection ended and took the server's channels and users with it.
		if (!ClientUser::get(5)) {
			addServerTree();
		}
		QFile::remove(env.path(QStringLiteral("boxes.jsonl")));
		env.set("DRENOT_TEST_MESSAGEBOX", c.answer);
		self->userId = c.ownUserId;
		// Only the global state owns the connection, as in the program: replacing it waits until
		// nobody else holds the old one.
		const std::weak_ptr< ServerHandler > current = runningHandler(QStringLiteral("alice"));
		// The raw pointer keeps the old handler's identity for comparison after the weak pointer
		// has expired.
		const ServerHandler *const currentObject = current.lock().get();
		const quint16 port = currentObject->usPort;
		// The selection is cleared so that a move shows up as a valid current index.
		window->qtvUsers->setCurrentIndex(QModelIndex());

		window->openUrl(QUrl(linkTo(QString::fromUtf8(c.credentials), static_cast< quint16 >(port + c.portOffset),
		                            QStringLiteral("/Lobby"))));

		// Only the other-port cases show the confirmation box.
		EXPECT_EQ(boxes().size(), c.asked ? 1 : 0) << boxes().join('\n').toStdString();
		EXPECT_EQ(state->serverHandler.get() != currentObject, c.replaced);
		EXPECT_EQ(current.expired(), c.replaced) << "the replaced connection is destroyed";
		if (!c.replaced) {
			EXPECT_TRUE(state->serverHandler->isRunning());
			// A declined switch neither connects nor moves.
			EXPECT_EQ(window->qtvUsers->currentIndex().isValid(), !c.asked) << "moved only";
		}
		// Whatever connection is left is ended and waited for, so the next case starts without
		// one.
		if (state->serverHandler) {
			state->serverHandler->disconnect();
			EXPECT_TRUE(state->serverHandler->wait(10000));
		}
		// The ended attempts report to the window now, not during the next case.
		QCoreApplication::processEvents();
		state->serverHandler.reset();
	}
}

TEST_F(MainWindowLinkTest, AConnectionCutOffAfterItsGraceTimeNoLongerReachesTheWindow) {
	ASSERT_TRUE(m_silent.listen(QHostAddress::LocalHost));
	window->createServerHandler();
	const std::shared_ptr< ServerHandler > old = state->serverHandler;
	old->qsHost = QStringLiteral("127.0.0.1");
	old->usPort = m_silent.serverPort();
	old->qsUser = QStringLiteral("alice");
	old->start();
	QElapsedTimer clock;
	clock.start();
	// Waits, up to ten seconds, for the old handler to open its connection so that it can be held
	// below.
	while (!old->connection() && clock.elapsed() < 10000) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	// While something else still holds the old attempt's connection, its thread cannot end.
	ConnectionPtr held = old->connection();
	ASSERT_TRUE(held);
	const int linesBefore = state->log->lines().size();

	// What the old thread reported just before the new attempt began is still queued for the window.
	PalvorProto::Reject reject;
	reject.set_type(PalvorProto::Reject::UsernameInUse);
	const QByteArray payload = QByteArray::fromStdString(reject.SerializeAsString());
	// Sent from another thread, so what the window hears of the message and the signal waits in
	// its event queue.
	std::thread([&] {
		old->message(Palvor::Protocol::TCPMessageType::Reject, payload);
		emit old->disconnected(QAbstractSocket::RemoteHostClosedError, QStringLiteral("gone"));
	}).join();

	// Replacing the handler while its connection is held cannot wait for the old thread, so the
	// old thread is cut off and left running.
	window->createServerHandler();
	const std::shared_ptr< ServerHandler > current = state->serverHandler;
	ASSERT_NE(current, old);
	EXPECT_TRUE(old->isRunning()) << "the old thread was cut off, not waited for";
	// It goes on receiving and ends later; none of it may reach the new session.
	old->message(Palvor::Protocol::TCPMessageType::Reject, payload);
	QCoreApplication::processEvents();
	// Releasing the held connection lets the old thread end.
	held.reset();
	EXPECT_TRUE(old->wait(10000));
	QCoreApplication::processEvents();
	// A second round delivers anything the first round queued.
	QCoreApplication::processEvents();

	// The queued reject left lastRejectType at 0, and no rejection, failure or disconnect line
	// appeared in the new session's log.
	EXPECT_EQ(window->lastRejectType.load(), 0);
	const QString log = logSince(linesBefore);
	EXPECT_FALSE(log.contains(QStringLiteral("rejected"))) << log.toStdString();
	EXPECT_FALSE(log.contains(QStringLiteral("Server connection failed"))) << log.toStdString();
	EXPECT_FALSE(log.contains(QStringLiteral("Disconnected from server"))) << log.toStdString();
}

} // namespace
