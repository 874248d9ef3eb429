#ifndef DRENOT_TESTS_WEB_WEBFIXTURE_H_
#define DRENOT_TESTS_WEB_WEBFIXTURE_H_

#include "WebTestServer.h"
#include "settings/GlobalState.h"
#include "support/TempEnvironment.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

/// A network access manager that remembers every request it was asked to make.
class RecordingNetworkAccessManager : public QNetworkAccessManager {
public:
	QList< QNetworkRequest > requests;
	int finishedReplies = 0;

	RecordingNetworkAccessManager() {
		connect(this, &QNetworkAccessManager::finished, this, [this]() { ++finishedReplies; });
	}

protected:
	QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
	                             QIODevice *outgoingData) override {
		requests << request;
		return QNetworkAccessManager::createRequest(operation, request, outgoingData);
	}
};

/// A global state with a recording network access manager, and a loopback HTTPS server that the
/// web services are routed to. The server lives for the whole test suite.
class WebFixture : public ::testing::Test {
protected:
	static void SetUpTestSuite() { s_server = new WebTestServer({QStringLiteral("*.drenot-services.invalid")}); }
	static void TearDownTestSuite() {
		delete s_server;
		s_server = nullptr;
	}

	void SetUp() override {
		ASSERT_TRUE(s_server->isRunning());
		m_env.set("DRENOT_TEST_WEB_HOST", s_server->address());
		m_env.set("DRENOT_TEST_WEB_CA", s_server->caFile().toUtf8());
		m_state = std::make_unique< GlobalState >(m_env.path(QStringLiteral("config/drenot_settings.json")));
		g_globalState = m_state.get();
		m_state->settings.language = QStringLiteral("en");
		m_manager = std::make_unique< RecordingNetworkAccessManager >();
		m_state->networkAccessManager = m_manager.get();
		s_server->setRoutes({});
		s_server->takeRequests();
	}

	void TearDown() override {
		// Deferred deletions of fetches and replies run while everything they use still exists.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		m_manager.reset();
		g_globalState = nullptr;
		m_state.reset();
	}

	WebTestServer &server() { return *s_server; }
	Settings &settings() { return m_state->settings; }
	RecordingNetworkAccessManager &manager() { return *m_manager; }
	TempEnvironment &environment() { return m_env; }

private:
	static WebTestServer *s_server;
	TempEnvironment m_env;
	std::unique_ptr< GlobalState > m_state;
	std::unique_ptr< RecordingNetworkAccessManager > m_manager;
};

#endif
