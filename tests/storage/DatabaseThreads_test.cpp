/*
 * Checks that Database::forCurrentThread gives each thread its own named connection, returns the
 * same object on repeat calls, and closes the connection when the thread ends. It also checks that
 * instances opened in one thread get distinct connection names on the shared file. Two semaphores
 * hold both worker threads inside their lambdas until the main thread has inspected their open
 * connections.
 */
#include "DatabaseFixture.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>

#include <memory>

namespace {

/// What a connection thread saw of its own database.
struct ThreadView {
	QString connectionName;
	// Whether QSqlDatabase knew the connection name while the thread still ran.
	bool registered = false;
	// Whether the Database object belongs to the thread that asked for it.
	bool ownedByThread = false;
	// Whether a second call in the same thread returned the very same object.
	bool sameOnSecondUse = false;
};

} // namespace

TEST_F(DatabaseTest, EachThreadHasItsOwnConnectionClosedWhenItEnds) {
	auto mainDb = open();
	const QByteArray digests[] = {QByteArray::fromHex("01"), QByteArray::fromHex("02")};
	ThreadView views[2];
	QSemaphore ready;
	QSemaphore finish;

	std::unique_ptr< QThread > threads[2];
	for (int i = 0; i < 2; ++i) {
		threads[i].reset(QThread::create([&, i]() {
			Database &db = Database::forCurrentThread(QStringLiteral("ServerHandler"));
			views[i].connectionName = db.connectionName();
			views[i].registered = QSqlDatabase::contains(db.connectionName());
			views[i].ownedByThread = db.thread() == QThread::currentThread();
			views[i].sameOnSecondUse = &Database::forCurrentThread(QStringLiteral("ServerHandler")) == &db;
			db.setUdp(digests[i], false);
			// Both threads hold their connection at the same time.
			ready.release();
			finish.acquire();
		}));
		threads[i]->start();
	}
	// Waits until both threads hold their connections, then compares the names with each other and
	// with the main one.
	ready.acquire(2);
	const QString names[] = {views[0].connectionName, views[1].connectionName};
	EXPECT_NE(names[0], names[1]);
	EXPECT_NE(names[0], mainDb->connectionName());
	EXPECT_NE(names[1], mainDb->connectionName());
	EXPECT_TRUE(QSqlDatabase::contains(names[0]));
	EXPECT_TRUE(QSqlDatabase::contains(names[1]));
	// Lets both threads return, which ends them and must remove their connections.
	finish.release(2);
	for (auto &thread : threads) {
		// A ten-second limit, so a hung thread fails the test instead of blocking it.
		ASSERT_TRUE(thread->wait(10000));
	}

	for (const ThreadView &view : views) {
		EXPECT_TRUE(view.connectionName.startsWith(QStringLiteral("ServerHandler")));
		EXPECT_TRUE(view.registered);
		EXPECT_TRUE(view.ownedByThread);
		EXPECT_TRUE(view.sameOnSecondUse);
		EXPECT_FALSE(QSqlDatabase::contains(view.connectionName)) << "closed when its thread ended";
	}
	// Read through the main connection after each thread wrote false for its digest.
	EXPECT_FALSE(mainDb->getUdp(digests[0]));
	EXPECT_FALSE(mainDb->getUdp(digests[1]));
	EXPECT_TRUE(QSqlDatabase::contains(mainDb->connectionName()));
	EXPECT_TRUE(queryFailures().isEmpty()) << queryFailures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatabaseTest, InstancesOfOneThreadGetDistinctConnections) {
	auto first = open(QStringLiteral("main"));
	auto second = open(QStringLiteral("main"));
	// The first instance takes the requested name; the second gets a different one instead of
	// sharing it.
	EXPECT_EQ(first->connectionName(), QStringLiteral("main"));
	EXPECT_NE(second->connectionName(), first->connectionName());

	second->addFriend(QStringLiteral("Eve"), QStringLiteral("hash-eve"));
	// Both connections use the same file, so a write through one is seen through the other.
	EXPECT_EQ(first->friendName(QStringLiteral("hash-eve")), QStringLiteral("Eve"));
	const QString secondName = second->connectionName();
	second.reset();
	// Destroying an instance removes only its own connection.
	EXPECT_FALSE(QSqlDatabase::contains(secondName));
	EXPECT_EQ(first->friendName(QStringLiteral("hash-eve")), QStringLiteral("Eve"));
}
