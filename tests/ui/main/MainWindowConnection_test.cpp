#include "ConnectionFixture.h"

#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QJsonArray>

#include <memory>

namespace {

/// A connection test whose control messages go to a real main window's handlers.
class MainWindowConnectionTest : public ConnectionTest {
protected:
	/// Lets a real main window handle the control messages of the connections made from now on.
	MainWindow &useMainWindow() {
		g_globalState->log = new Log();
		m_window = std::make_unique< MainWindow >();
		g_globalState->mainWindow = m_window.get();
		MainWindow *window = m_window.get();
		m_receiver.dispatch = [window](unsigned int type, const QByteArray &payload) {
			window->dispatchControlMessage(type, payload);
		};
		return *m_window;
	}

	void releaseWindows() override {
		if (m_state) {
			m_state->mainWindow = nullptr;
		}
		m_window.reset();
		if (m_state && m_state->log) {
			delete m_state->log;
			m_state->log = nullptr;
		}
	}

	std::unique_ptr< MainWindow > m_window;
};

} // namespace

TEST_F(MainWindowConnectionTest, KeysTheCipherAndAnswersTheServersNonceMessages) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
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
	EXPECT_EQ(window.voiceTargetCounter, 100);

	// An empty CryptSetup asks for the client's nonce; a lone server nonce is a resynchronisation.
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("CryptSetup")).isEmpty(); }));
	const QJsonObject answer = server.messages(QStringLiteral("CryptSetup")).first();
	EXPECT_EQ(text(answer, "client_nonce").size(), 32) << "16 bytes in hex";
	EXPECT_FALSE(answer.contains(QStringLiteral("key")));
	ASSERT_TRUE(waitFor([&] {
		const ConnectionPtr connection = handler->connection();
		return connection->withCipherForVoice([](const CryptStateOCB2 &cipher) { return cipher.resync == 1; });
	}));

	// Keyed by the window, the cipher carries voice both ways.
	ASSERT_TRUE(waitFor([&] { return cipherKeyed(handler) && goodDatagrams(handler) >= 1; }));
	const QByteArray payload = QByteArrayLiteral("\x08\x81opus-frame");
	sendVoice(*handler, 7, payload);
	ASSERT_TRUE(waitFor([&] { return !m_sink->packets().isEmpty(); }));
	EXPECT_EQ(m_sink->packets().first().payload, payload);
}
