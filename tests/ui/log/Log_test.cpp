#include "settings/GlobalState.h"
#include "support/TempEnvironment.h"
#include "ui/log/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

class LogTest : public ::testing::Test {
protected:
	void SetUp() override {
		Log::processDeferredLogs(); // start from an empty queue
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
	}
	void TearDown() override {
		delete state->log;
		state->log = nullptr;
		g_globalState = nullptr;
		state.reset();
	}

	TempEnvironment env;
	std::unique_ptr< GlobalState > state;
};

TEST_F(LogTest, MessagesBeforeTheLogWaitAndReplayInOrder) {
	Log::log(Log::Information, QStringLiteral("first"));
	Log::log(Log::Warning, QStringLiteral("second"));
	EXPECT_EQ(Log::deferredCount(), 2);

	state->log = new Log();
	Log::processDeferredLogs();
	EXPECT_EQ(Log::deferredCount(), 0);
	ASSERT_EQ(state->log->lines().size(), 2);
	EXPECT_TRUE(state->log->lines().at(0).endsWith(QStringLiteral("first")));
	EXPECT_TRUE(state->log->lines().at(1).endsWith(QStringLiteral("second")));
}

TEST_F(LogTest, OtherThreadsPostToTheGuiThread) {
	state->log = new Log();
	QThread *worker = QThread::create([] { Log::log(Log::Information, QStringLiteral("from a worker")); });
	worker->start();
	worker->wait();
	delete worker;
	EXPECT_TRUE(state->log->lines().isEmpty());
	QCoreApplication::processEvents();
	ASSERT_EQ(state->log->lines().size(), 1);
	EXPECT_TRUE(state->log->lines().at(0).endsWith(QStringLiteral("from a worker")));
}

TEST_F(LogTest, TypesWithoutTheConsoleFlagWriteNoLine) {
	state->settings.messageFlags[Log::Information] = Log::LogHighlight;
	state->log = new Log();
	Log::log(Log::Information, QStringLiteral("hidden"));
	EXPECT_TRUE(state->log->lines().isEmpty());
}

} // namespace
