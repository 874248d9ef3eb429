#ifndef DRENOT_TESTS_UI_MAIN_MAINWINDOWFIXTURE_H_
#define DRENOT_TESTS_UI_MAIN_MAINWINDOWFIXTURE_H_

#include "net/ServerHandler.h"
#include "product/Themes.h"
#include "support/LoggingStateTest.h"
#include "ui/main/MainWindow.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <memory>

/// A main window whose quit question the test answers.
class TestMainWindow : public MainWindow {
public:
	QuitChoice nextAnswer;
	int questionsAsked = 0;

protected:
	QuitChoice askQuitQuestion() override {
		++questionsAsked;
		return nextAnswer;
	}
};

/// A fresh global state with the built-in icon theme; the settings file lives in the temporary home.
class MainWindowFixture : public LoggingStateTest {
protected:
	void SetUp() override {
		LoggingStateTest::SetUp();
		Themes::setSkinSearchPath();
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
	}
	void TearDown() override {
		if (m_handler) {
			m_handler->disconnect();
			m_handler->wait(10000);
			state->serverHandler.reset();
			m_handler.reset();
		}
		LoggingStateTest::TearDown();
	}

	/// Makes the global state hold a running connection attempt: a local listener accepts the TCP
	/// connection and never answers, so the handler's thread keeps running until the test ends.
	void holdConnection() {
		ASSERT_TRUE(m_listener.listen(QHostAddress::LocalHost));
		m_handler = std::make_shared< ServerHandler >();
		m_handler->qsHost = QStringLiteral("127.0.0.1");
		m_handler->usPort = m_listener.serverPort();
		m_handler->qsUser = QStringLiteral("tester");
		state->serverHandler = m_handler;
		m_handler->start();
		ASSERT_TRUE(m_handler->isRunning());
	}

private:
	QTcpServer m_listener;
	std::shared_ptr< ServerHandler > m_handler;
};

#endif
