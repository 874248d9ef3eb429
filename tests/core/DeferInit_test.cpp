/*
 * Checks the order in which DeferInit objects are initialized and destroyed. Each Recording
 * appends a line to a log owned by the test, and the test compares that log with the expected
 * sequence. Constructing a Recording is enough to register it, since the tests do nothing else
 * before calling the two static runs. The fixture requires g_deferInitRegistry to be null before
 * each test and deletes it afterwards, so no registry carries over from one test to the next.
 */
#include "core/DeferInit.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class Recording : public DeferInit {
public:
	Recording(QString name, QStringList &log, int priority = 0)
	    : DeferInit(priority), m_name(std::move(name)), m_log(log) {}

	void initialize() override { m_log << QStringLiteral("init ") + m_name; }
	void destroy() override { m_log << QStringLiteral("destroy ") + m_name; }

private:
	QString m_name;
	// A reference, so the QStringList must outlive this object; each test declares its log before
	// its Recordings so the log is destroyed last.
	QStringList &m_log;
};

class DeferInitTest : public ::testing::Test {
protected:
	// Nothing else in this binary registers; every test starts and ends without a registry.
	void SetUp() override { ASSERT_EQ(g_deferInitRegistry, nullptr); }
	// The objects of a test are gone by now; only the registry is cleared.
	void TearDown() override {
		delete g_deferInitRegistry;
		g_deferInitRegistry = nullptr;
	}
};

TEST_F(DeferInitTest, WithoutRegistrationsBothRunsDoNothing) {
	DeferInit::runInitializers();
	DeferInit::runDestroyers();
	EXPECT_EQ(g_deferInitRegistry, nullptr);
}

TEST_F(DeferInitTest, NewestRegistrationOfAPriorityRunsFirst) {
	QStringList log;
	Recording asio(QStringLiteral("ASIO"), log);
	Recording wasapi(QStringLiteral("WASAPI"), log);
	Recording lcd(QStringLiteral("LCD"), log);

	DeferInit::runInitializers();
	DeferInit::runDestroyers();

	// All three have priority 0 and were registered ASIO, WASAPI, LCD. Both runs walk them newest
	// first, so LCD leads in init and destroy alike.
	EXPECT_EQ(log,
	          QStringList({"init LCD", "init WASAPI", "init ASIO", "destroy LCD", "destroy WASAPI", "destroy ASIO"}));
}

TEST_F(DeferInitTest, LowerPriorityRunsFirstWhateverTheRegistrationOrder) {
	QStringList log;
	Recording late(QStringLiteral("p10"), log, 10);
	Recording firstZero(QStringLiteral("p0-a"), log, 0);
	Recording early(QStringLiteral("p-5"), log, -5);
	Recording secondZero(QStringLiteral("p0-b"), log, 0);

	DeferInit::runInitializers();
	// -5 comes first, then the two priority-0 objects newest first (p0-b was registered after
	// p0-a), then 10.
	EXPECT_EQ(log, QStringList({"init p-5", "init p0-b", "init p0-a", "init p10"}));
}

TEST_F(DeferInitTest, AfterTheDestroyersTheRegistryIsGoneAndRunsDoNothing) {
	QStringList log;
	Recording only(QStringLiteral("X"), log);
	// runDestroyers without an earlier runInitializers still destroys X and drops the registry, so
	// the later runs find nothing and the log keeps one line.
	DeferInit::runDestroyers();
	EXPECT_EQ(g_deferInitRegistry, nullptr);

	DeferInit::runInitializers();
	DeferInit::runDestroyers();
	EXPECT_EQ(log, QStringList({"destroy X"}));
}

} // namespace
