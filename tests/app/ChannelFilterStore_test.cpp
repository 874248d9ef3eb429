// A channel's filter mode reaches the local database through the model's notifier while a server
// connection exists (`Channel::setFilterMode`).

#include "DatabaseFixture.h"

#include "app/ModelConnections.h"
#include "model/Channel.h"
#include "net/ServerHandler.h"

#include <gtest/gtest.h>

namespace {

// Opens the test database and makes it the global one before the notifier is connected, so the
// channel added afterwards, with id 31, has a database to report to.
class ChannelFilterStoreTest : public DatabaseTest {
protected:
	void SetUp() override {
		DatabaseTest::SetUp();
		db = open();
		g_globalState->database = db.get();
		connectModelNotifier();
		connectModelNotifier(); // a second call changes nothing
		channel = Channel::add(31, QStringLiteral("Filtered"));
		ASSERT_NE(channel, nullptr);
	}
	// Releases in the reverse order of SetUp: the channel goes first, and the global database
	// pointer is cleared before the database it points to is freed.
	void TearDown() override {
		Channel::destroy(channel);
		g_globalState->serverHandler.reset();
		g_globalState->database = nullptr;
		db.reset();
		DatabaseTest::TearDown();
	}

	std::unique_ptr< Database > db;
	Channel *channel = nullptr;
};

TEST_F(ChannelFilterStoreTest, StoredWhileConnected) {
	g_globalState->serverHandler = std::make_shared< ServerHandler >();
	// The filter mode is stored under this 20-byte digest and the channel id, which is why the
	// lookup below passes the same digest and 31.
	g_globalState->serverHandler->qbaServerDigest = QByteArray(20, '\x5A');
	channel->setFilterMode(ChannelFilterMode::Pin);
	EXPECT_EQ(db->getChannelFilterMode(QByteArray(20, '\x5A'), 31), ChannelFilterMode::Pin);
	channel->setFilterMode(ChannelFilterMode::Normal);
	EXPECT_EQ(db->getChannelFilterMode(QByteArray(20, '\x5A'), 31), ChannelFilterMode::Normal);
	EXPECT_TRUE(queryFailures().isEmpty());
}

// With no server handler set, only the in-memory field changes; the table is read straight from
// the file to show that no row was written.
TEST_F(ChannelFilterStoreTest, OnlyTheChannelChangesWithoutAConnection) {
	channel->setFilterMode(ChannelFilterMode::Hide);
	EXPECT_EQ(channel->filterMode, ChannelFilterMode::Hide);
	const QJsonArray rows = sqlite(databaseFile(), QStringLiteral("SELECT * FROM filtered_channels"));
	EXPECT_TRUE(rows.isEmpty());
}

} // namespace
