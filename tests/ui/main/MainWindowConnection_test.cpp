/*
 * Runs a real MainWindow against a scripted test server process and checks what its handlers do
 * with a session. The tests cover keying the voice cipher and answering nonce messages, building
 * the user tree from scripted user and channel states, and moving channel-bound shortcuts into the
 * database when the session ends. Each test sets a time scale, starts and pins a server with a
 * JSON script, takes the main window from useMainWindow, connects, and then polls with waitFor.
 * The fixture adds an item-model tester, which releaseWindows drops before the base class releases
 * the windows.
 */
#include "WindowConnectionTest.h"

#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "settings/ChannelTarget.h"
#include "storage/Database.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QJsonArray>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

/// A connection test whose control messages go to a real main window's handlers.
class MainWindowConnectionTest : public WindowConnectionTest {
protected:
	void releaseWindows() override {
		// The tester watches the window's user model, so it has to go before the windows that own
		// that model.
		m_tester.reset();
		WindowConnectionTest::releaseWindows();
	}

	std::unique_ptr< QAbstractItemModelTester > m_tester;
};

/// The user tree as indented lines: one per row, two spaces per level.
QStringList treeLines(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex(), int depth = 0) {
	// Walks the tree depth first, parent before children, reading column 0 only; a user at depth 2
	// comes out as "    Ali".
	QStringList lines;
	for (int row = 0; row < model.rowCount(parent); ++row) {
		const QModelIndex index = model.index(row, 0, parent);
		lines << QString(depth * 2, QLatin1Char(' ')) + model.data(index).toString();
		lines << treeLines(model, index, depth + 1);
	}
	return lines;
}

QJsonObject message(const char *type, const QJsonObject &fields) {
	// A scripted server message: its type name plus the fields to send.
	return QJsonObject{{"type", type}, {"fields", fields}};
}

} // namespace

TEST_F(MainWindowConnectionTest, KeysTheCipherAndAnswersTheServersNonceMessages) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	// The server sends these two messages once the session is synchronised.
	const QJsonObject script{{"after_sync", QJsonArray({"CryptRequest", "CryptResync"})}};
	TestServerProcess &server = startServer({}, script);
	pin(server);
	MainWindow &window = useMainWindow();
	auto handler = connectTo(server);

	// The session start reaches the window's handlers: the server's version and the session.
	ASSERT_TRUE(waitFor([&] { return handler->synchronized.load(); }));
	EXPECT_NE(handler->serverVersion.load(), 0u);
	EXPECT_FALSE(handler->serverRelease.isEmpty());
	EXPECT_NE(g_globalState->sessionId, 0u);
	EXPECT_EQ(window.targetUseCounter, 100);

	// An empty CryptSetup asks for the client's nonce; a lone server nonce is a resynchronisation.
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("CryptSetup")).isEmpty(); }));
	const QJsonObject answer = server.messages(QStringLiteral("CryptSetup")).first();
	EXPECT_EQ(text(answer, "client_nonce").size(), 32) << "16 bytes in hex";
	// The client answers only with its nonce and never sends a key back.
	EXPECT_FALSE(answer.contains(QStringLiteral("key")));
	ASSERT_TRUE(waitFor([&] {
		const ConnectionPtr connection = handler->connection();
		return connection->withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.resync == 1; });
	}));

	// Keyed by the window, the cipher carries voice both ways.
	ASSERT_TRUE(waitFor([&] { return cipherKeyed(handler) && goodDatagrams(handler) >= 1; }));
	const QByteArray payload = QByteArrayLiteral("\x08\x81opus-frame");
	// Voice travels in datagrams, which a loaded machine may drop: a packet goes out again until
	// its echo has come back.
	std::uint64_t frame = 7;
	ASSERT_TRUE(waitFor([&] {
		// A packet is sent on every tenth poll, at frames 7, 17, 27 and so on, which leaves time
		// for an echo before the next send; each send carries a new frame number.
		if (frame % 10 == 7) {
			sendVoice(*handler, frame, payload);
		}
		++frame;
		return !m_sink->packets().isEmpty();
	}));
	// Only the payload is compared, since any one of the resent frames may be the one that came
	// back.
	EXPECT_EQ(m_sink->packets().first().payload, payload);
}

TEST_F(MainWindowConnectionTest, TheUserTreeFollowsAScriptedSessionAndEmptiesOnDisconnect) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	// Present at sync: Bora in channel 1 and Ceren in channel 2.
	const QJsonArray users{QJsonObject{{"session", 40}, {"name", "Bora"}, {"channel_id", 1}},
	                       QJsonObject{{"session", 41}, {"name", "Ceren"}, {"channel_id", 2}}};
	// Session 50 joins as Deniz in channel 3, moves to 2, is renamed Ali, and listens to 1 and 4,
	// then stops listening to 4. Channel 3 moves under 2, channel 4 becomes Aardvark with position
	// -1, the own session goes to channel 1, and Ceren leaves.
	const QJsonArray afterSync{
	    message("UserState", {{"session", 50}, {"name", "Deniz"}, {"channel_id", 3}}),
	    message("UserState", {{"session", 50}, {"channel_id", 2}}),
	    message("UserState", {{"session", 50}, {"name", "Ali"}}),
	    message("UserState", {{"session", 50}, {"listening_channel_add", QJsonArray{1, 4}}}),
	    message("ChannelState", {{"channel_id", 3}, {"parent", 2}}),
	    message("ChannelState", {{"channel_id", 4}, {"name", "Aardvark"}, {"position", -1}}),
	    message("UserState", {{"session", 50}, {"listening_channel_remove", QJsonArray{4}}}),
	    message("UserState", {{"session", "$session"}, {"channel_id", 1}}),
	    message("UserRemove", {{"session", 41}}),
	    QJsonObject{{"action", "sleep"}, {"seconds", 2}},
	    QJsonObject{{"action", "disconnect"}},
	};
	TestServerProcess &server = startServer({}, QJsonObject{{"users", users}, {"after_sync", afterSync}});
	pin(server);
	// Installed before useMainWindow, so the window that is built next already has a listener
	// manager.
	m_state->channelListenerManager = std::make_shared< ChannelListenerManager >();
	MainWindow &window = useMainWindow();
	ASSERT_NE(window.userModel, nullptr);
	// Fatal mode aborts at the first inconsistency the model reports during any of the scripted
	// updates.
	m_tester = std::make_unique< QAbstractItemModelTester >(window.userModel,
	                                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
	EXPECT_EQ(window.qtvUsers->model(), window.userModel);
	auto handler = connectTo(server);
	// This link is what lets a server-side disconnect reach the window and empty the tree.
	QObject::connect(handler.get(), &ServerHandler::disconnected, &window, &MainWindow::serverDisconnected);

	// Listener entries first, then users, then channels by position and name.
	const QStringList expected{
	    "Root", "  Aardvark", "  Lobby", "    Ali", "    Alev", "    Bora", "  Games", "    Ali", "    Quiet corner",
	};
	ASSERT_TRUE(waitFor([&] { return treeLines(*window.userModel) == expected; }))
	    << treeLines(*window.userModel).join('\n').toStdString();
	EXPECT_TRUE(window.qtvUsers->isExpanded(window.userModel->index(Channel::get(1))))
	    << "the channel the own user moved to is shown open";
	EXPECT_EQ(ClientUser::get(41), nullptr);

	// The server ends the session: only the root stays.
	ASSERT_TRUE(waitFor([&] { return !m_reports.first()->disconnected.isEmpty(); }, 10000));
	ASSERT_TRUE(waitFor([&] { return treeLines(*window.userModel) == QStringList{"Root"}; }));
	EXPECT_TRUE(ClientUser::all().isEmpty());
	// Channel 0 is the root that stays; none of the scripted channels remain under it.
	EXPECT_TRUE(Channel::get(0)->children.isEmpty());
}

TEST_F(MainWindowConnectionTest, AChannelBindingMadeOfflineIsKeptInTheFileThenByTheNextServer) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	// The server holds the session briefly, then ends it.
	const QJsonArray afterSync{QJsonObject{{"action", "sleep"}, {"seconds", 1}}, QJsonObject{{"action", "disconnect"}}};
	TestServerProcess &server = startServer({}, QJsonObject{{"after_sync", afterSync}});
	pin(server);
	MainWindow &window = useMainWindow();
	Shortcut listen;
	listen.index = 23;
	// A shortcut bound to channel 1, made before any server is known.
	listen.data = QVariant::fromValue(ChannelTarget(1));
	Settings &live = m_state->settings;
	live.shortcuts = {listen};
	EXPECT_FALSE(live.shortcutsHoldServerBindings) << "disconnected, the file keeps every binding";

	auto handler = connectTo(server);
	QObject::connect(handler.get(), &ServerHandler::disconnected, &window, &MainWindow::serverDisconnected);
	ASSERT_TRUE(waitFor([&] { return handler->synchronized.load(); }));
	EXPECT_TRUE(live.shortcutsHoldServerBindings) << "the file leaves the server's bindings out";
	// While the flag is set, the live list keeps the binding unchanged.
	EXPECT_EQ(live.shortcuts, QList< Shortcut >{listen});

	// The session ends: the binding goes to this server's rows and leaves the list.
	ASSERT_TRUE(waitFor([&] { return !m_reports.first()->disconnected.isEmpty(); }, 10000));
	ASSERT_TRUE(waitFor([&] { return !live.shortcutsHoldServerBindings; }));
	EXPECT_TRUE(live.shortcuts.isEmpty());
	// The binding is filed under this server's digest, so the next connection to the same server
	// can find it again.
	EXPECT_EQ(m_database->shortcuts(handler->qbaServerDigest), QList< Shortcut >{listen});
}
