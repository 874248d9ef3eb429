/*
 * Checks that records dropped on the main window's user tree become UserState and ChannelState
 * requests to a scripted test server, and that pressing Return on a channel or reading a missing
 * comment also sends requests. Each test starts a server and connects a real main window through
 * connectAndSync. It then feeds hand-built records to the model through drop and reads back what
 * the server recorded with userRequests or channelRequests. Requests arrive asynchronously, so
 * each test waits until the expected count is reached and then pauses briefly before comparing, so
 * that any extra request also shows up.
 */
#include "WindowConnectionTest.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UserView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMimeData>
#include <QtTest/QTest>

#include <memory>

namespace {

/// The drops of a real main window's tree, connected to the scripted server.
class UserTreeDropTest : public WindowConnectionTest {
protected:
	/// Connects and waits for the session to be synchronised.
	UserModel &connectAndSync(TestServerProcess &server) {
		pin(server);
		// useMainWindow has to run before connectTo, because its dispatcher only applies to
		// connections made after it.
		MainWindow &window = useMainWindow();
		m_handler = connectTo(server);
		// Waits both for the handler's synchronized flag and for the local session's ClientUser to
		// exist, so the tree already holds the server's users and channels before any drop.
		EXPECT_TRUE(
		    waitFor([&] { return m_handler->synchronized.load() && ClientUser::get(g_globalState->sessionId); }));
		return *window.userModel;
	}

	/// Drops the payload and returns what the model answered.
	bool drop(const QByteArray &bytes, const QModelIndex &parent, int row = -1, int column = -1) {
		// The payload goes under the palvor/dragentry format. Row and column default to -1, which
		// in Qt's dropMimeData means a drop onto parent itself rather than between its children.
		QMimeData data;
		data.setData(QStringLiteral("palvor/dragentry"), bytes);
		return m_window->userModel->dropMimeData(&data, Qt::MoveAction, row, column, parent);
	}

	// Builds one record: a kind byte (1 for a channel, 0 for a user) followed by the id, most
	// significant byte first. For example, record(true, 3) gives the five bytes 01 00 00 00 03,
	// and record(false, 0x01020304) gives 00 01 02 03 04.
	static QByteArray record(bool channel, quint32 id) {
		QByteArray bytes(1, channel ? '\1' : '\0');
		for (int shift = 24; shift >= 0; shift -= 8) {
			bytes.append(static_cast< char >((id >> shift) & 0xFF));
		}
		return bytes;
	}

	/// The channel_id, parent and position of the recorded ChannelState requests ("-" for none).
	static QStringList channelRequests(const TestServerProcess &server) {
		// Each ChannelState becomes "id parent position", with "-" for an absent field. A request
		// carrying only channel_id 2 and position 41 reads "2 - 41".
		QStringList lines;
		for (const QJsonObject &m : server.messages(QStringLiteral("ChannelState"))) {
			const auto field = [&m](const char *key) {
				return m.contains(QLatin1String(key)) ? QString::number(m.value(QLatin1String(key)).toInt())
				                                      : QStringLiteral("-");
			};
			lines << QStringLiteral("%1 %2 %3").arg(field("channel_id"), field("parent"), field("position"));
		}
		return lines;
	}

	// Each UserState becomes "session channel_id". An absent channel_id reads as 0 through toInt,
	// so it looks the same as a move to the root.
	static QStringList userRequests(const TestServerProcess &server) {
		QStringList lines;
		for (const QJsonObject &m : server.messages(QStringLiteral("UserState"))) {
			lines << QStringLiteral("%1 %2")
			             .arg(m.value(QStringLiteral("session")).toInt())
			             .arg(m.value(QStringLiteral("channel_id")).toInt());
		}
		return lines;
	}

	// Kept so that finish can close the session at the end of each test.
	std::shared_ptr< ServerHandler > m_handler;
};

// The four root children sit at positions 0, 1, 50 and 60. This leaves no gap between Oscar and
// Charlie but room below Delta. Inner sits under Oscar and has no position.
const QJsonArray OrderedChannels{
    QJsonObject{{"channel_id", 0}, {"name", "Root"}},
    QJsonObject{{"channel_id", 1}, {"parent", 0}, {"name", "Oscar"}, {"position", 0}},
    QJsonObject{{"channel_id", 2}, {"parent", 0}, {"name", "Charlie"}, {"position", 1}},
    QJsonObject{{"channel_id", 3}, {"parent", 0}, {"name", "Delta"}, {"position", 50}},
    QJsonObject{{"channel_id", 5}, {"parent", 0}, {"name", "Echo"}, {"position", 60}},
    QJsonObject{{"channel_id", 6}, {"parent", 1}, {"name", "Inner"}},
};

} // namespace

TEST_F(UserTreeDropTest, UserDropsAskTheServerToMoveTheUser) {
	TestServerProcess &server = startServer();
	UserModel &model = connectAndSync(server);
	// The expected requests below assume the Move drag mode for users.
	g_globalState->settings.user_drag_mode = Settings::ChannelDragMode::Move;
	ClientUser *bora = nullptr;
	ClientUser *ceren = nullptr;
	for (ClientUser *user : ClientUser::all()) {
		if (user->name == QLatin1String("Bora")) {
			bora = user;
		} else if (user->name == QLatin1String("Ceren")) {
			ceren = user;
		}
	}
	ASSERT_TRUE(bora && ceren);
	// Counts the UserState requests already recorded while connecting, so only those caused by the
	// drops are compared.
	const int before = userRequests(server).size();

	// Dropping on a channel, on a user standing in channel 2, and below the tree give 2, 2 and the
	// root 0, as the expected list shows.
	EXPECT_TRUE(drop(record(false, bora->session), model.index(Channel::get(2))));
	EXPECT_TRUE(drop(record(false, bora->session), model.index(ceren)));
	EXPECT_TRUE(drop(record(false, bora->session), QModelIndex()));
	// Only the first record counts; crafted payloads send nothing.
	EXPECT_FALSE(drop(record(false, 0xFFFFFF), model.index(Channel::get(2))));
	// A record cut to three bytes is rejected without a request.
	EXPECT_FALSE(drop(record(false, bora->session).left(3), model.index(Channel::get(2))));
	// With two records, only Bora's is used, giving "b 4".
	EXPECT_TRUE(drop(record(false, bora->session) + record(false, ceren->session), model.index(Channel::get(4))));

	const QString b = QString::number(bora->session);
	const QStringList expected{b + " 2", b + " 2", b + " 0", b + " 4"};
	// After four new requests arrive, the short wait lets a fifth, unexpected one show up and fail
	// the equality below.
	ASSERT_TRUE(waitFor([&] { return userRequests(server).size() >= before + 4; }));
	QTest::qWait(100);
	EXPECT_EQ(userRequests(server).mid(before), expected);
	finish(m_handler);
}

TEST_F(UserTreeDropTest, ChannelDropsSendPositionsAndMakeRoom) {
	TestServerProcess &server = startServer({}, QJsonObject{{"channels", OrderedChannels}});
	UserModel &model = connectAndSync(server);
	// Channel drops only move channels in the Move mode, which the expected list assumes.
	g_globalState->settings.channel_drag_mode = Settings::ChannelDragMode::Move;
	const QModelIndex root = model.index(Channel::get(0));
	const int charlieRow = model.index(Channel::get(2)).row();
	// Dropping at charlieRow under the root therefore puts Delta between Oscar and Charlie.
	ASSERT_EQ(model.index(Channel::get(1)).row(), charlieRow - 1) << "Oscar stands above Charlie";

	// Delta between Oscar (0) and Charlie (1): no gap, so Charlie and Echo move down by 40 first.
	EXPECT_TRUE(drop(record(true, 3), root, charlieRow, 0));
	// Echo onto Oscar's row: under Oscar at position 0.
	EXPECT_TRUE(drop(record(true, 5), model.index(Channel::get(1))));
	// A channel onto itself, an unknown channel, a short record: nothing.
	EXPECT_TRUE(drop(record(true, 5), model.index(Channel::get(5))));
	EXPECT_FALSE(drop(record(true, 77), root, charlieRow, 0));
	EXPECT_FALSE(drop(record(true, 3).left(4), root, charlieRow, 0));
	// Inner below the tree: to the root at 0.
	EXPECT_TRUE(drop(record(true, 6), QModelIndex()));

	// Order traced: Charlie goes from 1 to 41 and Echo from 60 to 100, and both keep their parent
	// ("-"). Then Delta goes to 20, between Oscar's 0 and Charlie's 41. Echo then moves under
	// Oscar, and Inner goes to the root.
	const QStringList expected{QStringLiteral("2 - 41"), QStringLiteral("5 - 100"), QStringLiteral("3 - 20"),
	                           QStringLiteral("5 1 0"), QStringLiteral("6 0 0")};
	ASSERT_TRUE(waitFor([&] { return channelRequests(server).size() >= expected.size(); }));
	QTest::qWait(100);
	EXPECT_EQ(channelRequests(server), expected);
	finish(m_handler);
}

TEST_F(UserTreeDropTest, NoRoomLeftShowsTheBoxAndSendsNothing) {
	QJsonArray channels = OrderedChannels;
	// Echo sits 7 below the largest 32-bit int (2147483647), so shifting it down by 40 would
	// overflow. The test therefore expects the drop to fail with no shifting requests.
	channels.replace(4, QJsonObject{{"channel_id", 5}, {"parent", 0}, {"name", "Echo"}, {"position", 2147483640}});
	TestServerProcess &server = startServer({}, QJsonObject{{"channels", channels}});
	// Message boxes are written to boxes.jsonl, which the test reads back after the drop.
	m_env.set("DRENOT_TEST_MESSAGEBOX_LOG", m_env.path(QStringLiteral("boxes.jsonl")).toUtf8());
	UserModel &model = connectAndSync(server);
	g_globalState->settings.channel_drag_mode = Settings::ChannelDragMode::Move;
	const QModelIndex root = model.index(Channel::get(0));
	EXPECT_FALSE(drop(record(true, 3), root, model.index(Channel::get(2)).row(), 0));
	// A marker request shows when everything before it has arrived.
	EXPECT_TRUE(drop(record(true, 6), QModelIndex()));
	ASSERT_TRUE(waitFor([&] { return !channelRequests(server).isEmpty(); }));
	QTest::qWait(100);
	// Only the marker request arrived, so the failed drop sent no shifts.
	EXPECT_EQ(channelRequests(server), QStringList{QStringLiteral("6 0 0")});
	QFile boxes(m_env.path(QStringLiteral("boxes.jsonl")));
	ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
	EXPECT_TRUE(boxes.readAll().contains("Cannot perform this movement automatically, please reset the numeric "
	                                     "sorting indicators or adjust it manually."));
	finish(m_handler);
}

TEST_F(UserTreeDropTest, ReturnOnAChannelAsksToJoinIt) {
	TestServerProcess &server = startServer();
	UserModel &model = connectAndSync(server);
	UserView *view = m_window->qtvUsers;
	view->setCurrentIndex(model.index(Channel::get(2)));
	QTest::keyClick(view, Qt::Key_Return);
	// A join asks the server for a UserState with the local session and channel 2.
	const QString expected = QStringLiteral("%1 2").arg(g_globalState->sessionId.load());
	ASSERT_TRUE(waitFor([&] { return userRequests(server).contains(expected); }));
	// The server moves the local user there.
	EXPECT_TRUE(waitFor([&] { return ClientUser::get(g_globalState->sessionId)->channel.get() == Channel::get(2); }));
	finish(m_handler);
}

TEST_F(UserTreeDropTest, AMissingCommentIsAskedForFromTheServer) {
	TestServerProcess &server = startServer();
	UserModel &model = connectAndSync(server);
	ClientUser *bora = nullptr;
	for (ClientUser *user : ClientUser::all()) {
		if (user->name == QLatin1String("Bora")) {
			bora = user;
		}
	}
	ASSERT_TRUE(bora);
	// An empty comment with a known hash makes the comment something that must be fetched from the
	// server.
	bora->comment.clear();
	bora->commentHash = QByteArrayLiteral("0123456789abcdef0123");
	// The tooltip has no value while the fetch is pending, and the model records whose comment it
	// awaits.
	EXPECT_FALSE(model.data(model.index(bora), Qt::ToolTipRole).isValid());
	EXPECT_EQ(model.pendingCommentSession, bora->session);
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("RequestBlob")).isEmpty(); }));
	QTest::qWait(100);
	const QList< QJsonObject > requests = server.messages(QStringLiteral("RequestBlob"));
	// Even after the extra wait there is exactly one request, so reading the tooltip asked only
	// once.
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests.first().value(QStringLiteral("session_comment")).toArray(),
	          QJsonArray{static_cast< int >(bora->session)});
	// The request may carry session_texture only if that list is empty; only the comment is asked
	// for.
	EXPECT_FALSE(requests.first().contains(QStringLiteral("session_texture")) &&
	             !requests.first().value(QStringLiteral("session_texture")).toArray().isEmpty());
	finish(m_handler);
}
