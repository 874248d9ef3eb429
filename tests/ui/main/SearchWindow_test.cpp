// The search window as the main window opens it and keeps it current, and a search that joins a
// channel on the scripted test server.

#include "MessageHandlerFixture.h"
#include "WindowConnectionTest.h"

#include "model/UserModel.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/log/SearchDialog.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QScreen>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

class SearchWindowTest : public MessageHandlersTest {
protected:
	// Every test starts from the session set up by startSession(), which runs after the base
	// fixture's setup.
	void SetUp() override {
		MessageHandlersTest::SetUp();
		startSession();
	}

	// Triggers the search action, which shows or hides the window, and returns the dialog the main
	// window holds.
	Search::SearchDialog &openSearch() {
		window->qaSearch->trigger();
		EXPECT_NE(window->searchDialog, nullptr);
		return *window->searchDialog;
	}

	// Column 1 holds the name as HTML, so it is turned back into plain text. A user named "<b>x
	// game" then compares equal to its own name.
	QStringList found() const {
		QStringList names;
		for (const Search::SearchResultItem *row : window->searchDialog->results()) {
			names << QTextDocumentFragment::fromHtml(row->data(1, Qt::DisplayRole).toString()).toPlainText();
		}
		return names;
	}
};

TEST_F(SearchWindowTest, TheActionItsKeyAndTheGlobalShortcutToggleTheWindow) {
	// A known spot for the main window lets the search window's default placement at its corner be
	// checked exactly.
	window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(50, 60));
	window->show();
	ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
	EXPECT_EQ(window->searchDialog, nullptr) << "made on first use";

	Search::SearchDialog &search = openSearch();
	EXPECT_TRUE(search.isVisible());
	EXPECT_TRUE(search.isWindow());
	EXPECT_TRUE(search.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
	EXPECT_EQ(search.windowTitle(), QStringLiteral("Search"));
	// Placed at the main window's corner, as no position was stored.
	EXPECT_EQ(search.pos(), window->pos());
	window->qaSearch->trigger();
	EXPECT_FALSE(search.isVisible());

	// Ctrl+F toggles the window just as the action does.
	QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
	ASSERT_TRUE(search.isVisible());
	ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
	// The key works in the search window too.
	QTest::keyClick(search.searchField, Qt::Key_F, Qt::ControlModifier);
	EXPECT_FALSE(search.isVisible());

	// Only a press (true) toggles the window; a release (false) leaves it as it is.
	emit window->gsToggleSearch->triggered(true, QVariant());
	EXPECT_TRUE(search.isVisible());
	emit window->gsToggleSearch->triggered(false, QVariant());
	EXPECT_TRUE(search.isVisible());
	emit window->gsToggleSearch->triggered(true, QVariant());
	EXPECT_FALSE(search.isVisible());
	EXPECT_EQ(window->searchDialog, &search) << "one window for the main window's life";
}

// A stored position on the primary screen's available area is used as is, in place of the main
// window's corner.
TEST_F(SearchWindowTest, AStoredPositionIsUsedWhenItLiesOnAScreen) {
	const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
	state->settings.search_window_position = screen.topLeft() + QPoint(30, 40);
	EXPECT_EQ(openSearch().pos(), screen.topLeft() + QPoint(30, 40));
}

// Typing "e" finds two users and two channels. Removing session 3 and channel 3 takes "cem" and
// "Corner" out of the results, and a disconnect then clears the list.
TEST_F(SearchWindowTest, RowsGoWhenTheirUserOrChannelGoesAndWhenTheConnectionEnds) {
	window->createServerHandler();
	Search::SearchDialog &search = openSearch();
	QTest::keyClicks(search.searchField, QStringLiteral("e"));
	// One-letter matches: the earlier match first, then by name.
	EXPECT_EQ(found(), (QStringList{"cem", "me", "Games", "Corner"}));

	PalvorProto::UserRemove gone;
	gone.set_session(3);
	deliver(TCPMessageType::UserRemove, gone);
	PalvorProto::ChannelRemove removed;
	removed.set_channel_id(3);
	deliver(TCPMessageType::ChannelRemove, removed);
	EXPECT_EQ(found(), (QStringList{"me", "Games"}));

	emit state->serverHandler->disconnected(QAbstractSocket::RemoteHostClosedError, QString());
	// Pending events are processed so that any reaction arriving through the event loop has run
	// before the list is read.
	QApplication::processEvents();
	EXPECT_TRUE(found().isEmpty());
}

// Fills the tree with names that hold HTML, a muted user and a talking and a whispering user. It
// checks the rows and then saves a picture of the window, named after the platform.
TEST_F(SearchWindowTest, Screenshot) {
	addChannel(4, 0, "Community Hub");
	addChannel(5, 4, "Gaming Lounge");
	addUser(6, "Gamze", 5);
	addUser(7, "<img src=\"/dev/zero\"> gamer", 2);
	addUser(8, "<b>x game", 2);
	PalvorProto::UserState muted = stateOf(6);
	muted.set_self_mute(true);
	deliver(muted);
	ClientUser::get(7)->setTalking(Settings::TalkState::Talking);
	ClientUser::get(8)->setTalking(Settings::TalkState::Whispering);
	window->show();
	Search::SearchDialog &search = openSearch();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
	QTest::keyClicks(search.searchField, QStringLiteral("gam"));
	// Down moves the selection onto a row, so a current item exists for the check below.
	QTest::keyClick(search.searchField, Qt::Key_Down);
	QApplication::processEvents();

	EXPECT_EQ(found(), (QStringList{"Games", "Gaming Lounge", "Gamze", "<b>x game", "<img src=\"/dev/zero\"> gamer"}));
	// The list, the field and the rows are there and readable.
	EXPECT_TRUE(search.searchResultTree->isVisible());
	EXPECT_EQ(search.searchField->text(), QStringLiteral("gam"));
	ASSERT_NE(search.searchResultTree->currentItem(), nullptr);
	for (Search::SearchResultItem *row : search.results()) {
		const QRect rect = search.searchResultTree->visualItemRect(row);
		// Each row is taller than one line of text because it shows both the name and the path.
		EXPECT_GT(rect.height(), QFontMetrics(search.searchResultTree->font()).height()) << "name and path";
		EXPECT_TRUE(search.searchResultTree->viewport()->rect().contains(rect.topLeft()));
	}

	QDir folder(QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	if (qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")) {
		folder = QDir(QDir::tempPath());
	}
	ASSERT_TRUE(folder.mkpath(QStringLiteral("talking")));
	const QString platform = QGuiApplication::platformName();
	const QImage shot = search.grab().toImage();
	ASSERT_FALSE(shot.isNull());
	EXPECT_TRUE(shot.save(folder.filePath(QStringLiteral("talking/search-window-%1.png").arg(platform))));
}

/// The main window against the scripted server.
class SearchJoinTest : public WindowConnectionTest {};

TEST_F(SearchJoinTest, EnterOnAFoundUserJoinsTheirChannel) {
	m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
	TestServerProcess &server = startServer();
	pin(server);
	MainWindow &window = useMainWindow();
	auto handler = connectTo(server);
	// Waits until the handler has synchronized with a session id and then until the own user sits
	// in a channel, so a later move can be seen as a change.
	ASSERT_TRUE(waitFor([&] { return handler->synchronized.load() && g_globalState->sessionId != 0; }));
	const unsigned int self = g_globalState->sessionId;
	ASSERT_TRUE(waitFor([&] { return ClientUser::getLocal(self) && ClientUser::getLocal(self)->channel; }));

	window.show();
	window.qaSearch->trigger();
	Search::SearchDialog &search = *window.searchDialog;
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
	// Only one user matches "cer". Return on that user hides the window and asks the server to
	// move the own user into their channel.
	QTest::keyClicks(search.searchField, QStringLiteral("cer"));
	ASSERT_EQ(search.results().size(), 1);
	QTest::keyClick(search.searchField, Qt::Key_Return);
	EXPECT_FALSE(search.isVisible());

	// The server is asked to move the own user into Ceren's channel, and does.
	const auto joins = [&] {
		QList< QJsonObject > moves;
		for (const QJsonObject &m : server.messages(QStringLiteral("UserState"))) {
			if (static_cast< unsigned int >(m.value(QStringLiteral("session")).toInt()) == self &&
			    m.contains(QStringLiteral("channel_id"))) {
				moves << m;
			}
		}
		return moves;
	};
	ASSERT_TRUE(waitFor([&] { return !joins().isEmpty(); }));
	// The first move names channel 2, and the local user then arrives there.
	EXPECT_EQ(joins().first().value(QStringLiteral("channel_id")).toInt(), 2);
	EXPECT_TRUE(waitFor([&] { return ClientUser::getLocal(self)->channel == Channel::get(2); }));
	finish(handler);
}

} // namespace
