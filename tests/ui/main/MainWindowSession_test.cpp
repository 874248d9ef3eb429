// A main window connected through its own link handling to the scripted server, used as a person
// uses it: keys into the chat bar, hovering and activating rows of the tree, tool-bar buttons and
// the menus, with what the server receives checked.

#include "WindowConnectionTest.h"

#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/log/RichTextEditor.h"
#include "ui/log/TextMessage.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QHelpEvent>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

#include <functional>
#include <memory>

namespace {

// Bora's session number. It is used in the script, to find Bora's row, to check the session field
// of private messages and as the recipient of the notes in the menu test.
constexpr unsigned int kBora = 40;
const char *const kBoraComment = "Hello from <b>Bora</b>";

// Wraps one protocol message in the form the script expects: its type name and its fields.
QJsonObject message(const char *type, const QJsonObject &fields) {
	return QJsonObject{{"type", type}, {"fields", fields}};
}

/// Bora (with a comment the server hands out on request) and the own user in the root channel.
QJsonObject sessionScript(const QJsonObject &serverConfig = {}) {
	// Only the SHA-1 hex of the comment goes out with Bora's user entry. The text itself comes
	// only in the reply that the rule gives to a RequestBlob, which lets the tests check that the
	// client asks for it.
	const QString hash =
	    QString::fromLatin1(QCryptographicHash::hash(QByteArray(kBoraComment), QCryptographicHash::Sha1).toHex());
	QJsonObject script{
	    {"users",
	     QJsonArray{QJsonObject{{"session", int(kBora)}, {"name", "Bora"}, {"channel_id", 0}, {"comment_hash", hash}}}},
	    {"rules", QJsonArray{QJsonObject{{"on", "RequestBlob"},
	                                     {"reply", QJsonArray{message("UserState", {{"session", int(kBora)},
	                                                                                {"comment", kBoraComment}})}}}}},
	};
	// An empty config adds no server_config key.
	if (!serverConfig.isEmpty()) {
		script.insert(QStringLiteral("server_config"), serverConfig);
	}
	return script;
}

class MainWindowSessionTest : public WindowConnectionTest {
protected:
	void SetUp() override {
		WindowConnectionTest::SetUp();
		m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
		// The window makes its own connections, so it receives their messages itself.
		g_globalState->log = new Log();
		// This fixture builds the window itself, with a fresh Log in the global state. It makes
		// the window the active one so that key clicks and focus changes land in it.
		m_window = std::make_unique< MainWindow >();
		window = m_window.get();
		g_globalState->mainWindow = window;
		window->resize(800, 600);
		window->show();
		window->activateWindow();
		QApplication::setActiveWindow(window);
	}
	void TearDown() override {
		// Runs only when a session was opened: it disconnects and waits up to 10 s for the handler
		// to stop. It then processes the events left queued before the base fixture tears down the
		// rest.
		if (const std::shared_ptr< ServerHandler > handler = m_state ? m_state->serverHandler : nullptr) {
			handler->disconnect();
			EXPECT_TRUE(handler->wait(10000));
		}
		QCoreApplication::processEvents();
		WindowConnectionTest::TearDown();
	}

	/// Opens a link to the server as the user would and waits for the session to start.
	std::shared_ptr< ServerHandler > openSession(TestServerProcess &server) {
		pin(server);
		// The connection goes through the window's own link handling, so the new handler is then
		// found in the global state.
		window->openUrl(QUrl(QStringLiteral("palvor://Alev@127.0.0.1:%1/").arg(server.port)));
		const std::shared_ptr< ServerHandler > handler = g_globalState->serverHandler;
		EXPECT_TRUE(handler);
		// Waits up to 15 s. The handler check skips the wait when openUrl created no handler.
		EXPECT_TRUE(handler && waitFor([&] { return handler->synchronized.load(); }, 15000));
		// The ServerConfig after the sync and the permission answers.
		waitFor([] { return false; }, 300);
		return handler;
	}

	/// Runs action once a modal dialog of type Dialog is open; the dialog handed to it.
	template < typename Dialog > void whenModal(std::function< void(Dialog &) > action) {
		// The function holds a shared pointer to itself, so the copy handed to each timer can
		// schedule the next attempt. It retries every 20 ms until the active modal widget is a
		// Dialog.
		auto attempt = std::make_shared< std::function< void() > >();
		*attempt = [attempt, action] {
			if (auto *dialog = qobject_cast< Dialog * >(QApplication::activeModalWidget())) {
				action(*dialog);
			} else {
				QTimer::singleShot(20, *attempt);
			}
		};
		// This must be scheduled before the caller opens the dialog. A modal dialog runs its own
		// event loop and the opening call returns only after the dialog closes, so the timer fires
		// inside that loop.
		QTimer::singleShot(20, *attempt);
	}

	QStringList sentTexts(TestServerProcess &server) const {
		QStringList texts;
		for (const QJsonObject &m : server.messages(QStringLiteral("TextMessage"))) {
			texts << text(m, "message");
		}
		return texts;
	}

	// Returns the row of the user with the given session in the window's user model.
	QModelIndex rowOf(unsigned int session) const { return window->userModel->index(ClientUser::get(session)); }

	MainWindow *window = nullptr;
};

TEST_F(MainWindowSessionTest, TheChatBarOpensWithTheSessionAndSendsWhatIsTyped) {
	TestServerProcess &server = startServer({}, sessionScript());
	// Before the session the chat bar is disabled.
	ASSERT_FALSE(window->qteChat->isEnabled());
	openSession(server);

	ChatbarTextEdit *chat = window->findChild< ChatbarTextEdit * >(QStringLiteral("qteChat"));
	ASSERT_NE(chat, nullptr);
	EXPECT_TRUE(chat->isEnabled());
	EXPECT_EQ(chat->placeholder().toStdString(), "<center>Type message to channel 'Root' here</center>");

	// F6 from the log reaches the chat bar; then keys as the user types them.
	window->qteLog->setFocus();
	// Key clicks go to the window so that its own F6 handling moves the focus.
	QTest::keyClick(window, Qt::Key_F6);
	ASSERT_EQ(QApplication::focusWidget(), chat);
	QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hello *there*"));
	QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
	ASSERT_TRUE(waitFor([&] { return !sentTexts(server).isEmpty(); }));
	EXPECT_EQ(sentTexts(server).first().toStdString(), "hello <i>there</i>") << "sent as markdown";
	// The message goes to the own channel, the root (0).
	EXPECT_EQ(server.messages(QStringLiteral("TextMessage")).first().value("channel_id").toArray(), QJsonArray{0});
	EXPECT_TRUE(chat->toPlainText().isEmpty());

	// A pasted image goes out at once, within the server's image limit.
	QImage image(64, 64, QImage::Format_RGB32);
	image.fill(Qt::darkCyan);
	QApplication::clipboard()->setImage(image);
	// Ctrl+V on the chat bar with an image in the clipboard sends it at once, without Return. The
	// message starts with a line break and an inline data image.
	QTest::keyClick(chat, Qt::Key_V, Qt::ControlModifier);
	ASSERT_TRUE(waitFor([&] { return sentTexts(server).size() == 2; }));
	EXPECT_TRUE(sentTexts(server).last().startsWith(QStringLiteral("<br /><img src=\"data:image/")))
	    << sentTexts(server).last().left(60).toStdString();

	// F6 goes on to the tree and back round to the log.
	QTest::keyClick(window, Qt::Key_F6);
	EXPECT_EQ(QApplication::focusWidget(), window->qtvUsers);
	QTest::keyClick(window, Qt::Key_F6);
	EXPECT_EQ(QApplication::focusWidget(), window->qteLog);
}

TEST_F(MainWindowSessionTest, TheChatBarFollowsTheOwnUserIntoAnotherChannel) {
	QJsonObject script = sessionScript();
	// After the sync the script moves "$session" to channel 1. The placeholder naming 'Lobby'
	// shows that it is the own user who moved.
	script.insert(QStringLiteral("after_sync"),
	              QJsonArray{message("UserState", {{"session", "$session"}, {"channel_id", 1}})});
	TestServerProcess &server = startServer({}, script);
	openSession(server);
	ASSERT_TRUE(waitFor([&] { return window->qteChat->placeholder().contains(QStringLiteral("'Lobby'")); }))
	    << window->qteChat->placeholder().toStdString();
	EXPECT_TRUE(window->qteChat->isEnabled());
}

TEST_F(MainWindowSessionTest, AServerWithoutHtmlGetsNoImagesFromTheChatBar) {
	TestServerProcess &server = startServer({}, sessionScript(QJsonObject{{"allow_html", false}}));
	openSession(server);
	ChatbarTextEdit *chat = window->qteChat;
	ASSERT_TRUE(chat->isEnabled());
	chat->setFocus();
	QImage image(16, 16, QImage::Format_RGB32);
	image.fill(Qt::red);
	QApplication::clipboard()->setImage(image);
	QTest::keyClick(chat, Qt::Key_V, Qt::ControlModifier);
	QTest::keyClick(chat, Qt::Key_Return);
	// This is a fixed 500 ms wait, because an absence can only be checked after the send has had
	// time to happen.
	waitFor([] { return false; }, 500);
	EXPECT_TRUE(sentTexts(server).isEmpty());
	EXPECT_TRUE(
	    g_globalState->log->lines().join('\n').contains(QStringLiteral("This server does not allow sending images.")));
}

TEST_F(MainWindowSessionTest, TheSessionStartWiresTheOwnUserTheTrayAndTheToolBar) {
	TestServerProcess &server = startServer({}, sessionScript());
	// Turned on before the session, so the talking change below is expected to set
	// attenuateOthers.
	g_globalState->settings.attenuate_external_applications_on_talk = true;
	openSession(server);

	// Enabled after the session start, before any menu was opened.
	for (QAction *action : {window->qaServerInformation, window->qaSelfComment}) {
		QWidget *button = window->qtIconToolbar->widgetForAction(action);
		ASSERT_NE(button, nullptr);
		EXPECT_TRUE(button->isEnabled()) << action->objectName().toStdString();
	}
	// The tray tooltip names the own channel.
	EXPECT_EQ(window->trayIcon->toolTip().toStdString(), "Drenot: Root");

	// The own user's talking reaches the tray and the attenuation flags.
	ClientUser *self = ClientUser::get(g_globalState->sessionId);
	ASSERT_NE(self, nullptr);
	self->setTalking(Settings::TalkState::Talking);
	// cacheKey compares icon identity, so the tray must show exactly the window's own talking
	// icon.
	EXPECT_EQ(window->trayIcon->icon().cacheKey(), window->iconTalkingOn.cacheKey());
	EXPECT_TRUE(g_globalState->attenuateOthers);
	self->setTalking(Settings::TalkState::Passive);
	EXPECT_EQ(window->trayIcon->icon().cacheKey(), window->iconTalkingOff.cacheKey());
	EXPECT_FALSE(g_globalState->attenuateOthers);
}

TEST_F(MainWindowSessionTest, AHoveredCommentIsFetchedAndShown) {
	TestServerProcess &server = startServer({}, sessionScript());
	openSession(server);
	const QModelIndex bora = rowOf(kBora);
	ASSERT_TRUE(bora.isValid());
	// A point inside Bora's row, offset from its corner so that it falls on the row's text rather
	// than its edge.
	const QPoint at = window->qtvUsers->visualRect(bora).topLeft() + QPoint(30, 4);
	// A synthetic tooltip event, as hovering would produce, carrying the local and global
	// positions of the same point.
	QHelpEvent hover(QEvent::ToolTip, at, window->qtvUsers->viewport()->mapToGlobal(at));
	QApplication::sendEvent(window->qtvUsers->viewport(), &hover);

	// The client holds only the hash, so the tooltip first asks for the comment and appears once
	// the reply has arrived.
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("RequestBlob")).isEmpty(); }));
	ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
	EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Bora"))) << QToolTip::text().toStdString();
	EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Hello from"))) << QToolTip::text().toStdString();
	QToolTip::hideText();
}

TEST_F(MainWindowSessionTest, ReturnOnAUserOpensTheMessageDialogAndSendsToThem) {
	TestServerProcess &server = startServer({}, sessionScript());
	openSession(server);
	window->qtvUsers->setCurrentIndex(rowOf(kBora));
	window->qtvUsers->setFocus();
	QString title;
	whenModal< TextMessage >([&title](TextMessage &dialog) {
		title = dialog.windowTitle();
		dialog.rteMessage->setText(QStringLiteral("just for you"));
		dialog.accept();
	});
	// Return on the selected user row opens a modal message dialog. whenModal fills and accepts it
	// inside that dialog's loop, so this call returns only afterwards.
	QTest::keyClick(window->qtvUsers, Qt::Key_Return);

	EXPECT_EQ(title.toStdString(), "Sending message to Bora");
	ASSERT_TRUE(waitFor([&] { return !sentTexts(server).isEmpty(); }));
	EXPECT_TRUE(sentTexts(server).first().contains(QStringLiteral("just for you")));
	EXPECT_EQ(server.messages(QStringLiteral("TextMessage")).first().value("session").toArray(),
	          QJsonArray{int(kBora)});
}

TEST_F(MainWindowSessionTest, ACommentAskedForItsViewOpensWhenItArrives) {
	TestServerProcess &server = startServer({}, sessionScript());
	openSession(server);
	// contextUser is set directly instead of through a right click on the row.
	window->contextUser = ClientUser::get(kBora);
	window->qaUserCommentView->trigger();
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("RequestBlob")).isEmpty(); }));

	TextMessage *view = nullptr;
	// The view is a non-modal TextMessage child of the window. It is found by its title once the
	// comment has arrived.
	ASSERT_TRUE(waitFor([&] {
		for (TextMessage *open : window->findChildren< TextMessage * >()) {
			if (open->isVisible() && open->windowTitle() == QLatin1String("View comment on user Bora")) {
				view = open;
			}
		}
		return view != nullptr;
	}));
	EXPECT_TRUE(view->rteMessage->qteRichText->toPlainText().contains(QStringLiteral("Hello from Bora")));
	EXPECT_TRUE(view->rteMessage->qteRichText->isReadOnly());
	view->close();
}

TEST_F(MainWindowSessionTest, TheCommentButtonEditsAndSendsTheOwnComment) {
	TestServerProcess &server = startServer({}, sessionScript());
	openSession(server);
	whenModal< TextMessage >([](TextMessage &dialog) {
		dialog.rteMessage->setText(QStringLiteral("Away until noon"));
		dialog.accept();
	});
	// A click on the own-comment toolbar button. The dialog's text is then expected in a UserState
	// comment.
	QTest::mouseClick(window->qtIconToolbar->widgetForAction(window->qaSelfComment), Qt::LeftButton);
	ASSERT_TRUE(waitFor([&] {
		for (const QJsonObject &m : server.messages(QStringLiteral("UserState"))) {
			if (text(m, "comment").contains(QStringLiteral("Away until noon"))) {
				return true;
			}
		}
		return false;
	}));
}

TEST_F(MainWindowSessionTest, TheTreeKeepsItsRowsWhileAMenuOfTheMenuBarIsOpen) {
	// While a menu is open the server goes on: each menu's note makes it announce a new channel with
	// a new user in it and change Bora, as other clients' actions would. Sessions 60 and 61 are
	// nobody's: the server gives the own user the one after Bora's.
	QJsonObject script = sessionScript();
	QJsonArray rules = script.value(QStringLiteral("rules")).toArray();
	// Builds a rule in which a TextMessage whose message equals note gets three replies: a new
	// channel under the root, a new user in it, and a change to Bora's self_mute.
	const auto updatesOn = [](const char *note, int channel, const char *channelName, int session, const char *userName,
	                          bool boraMuted) {
		return QJsonObject{
		    {"on", "TextMessage"},
		    {"match", QJsonObject{{"message", note}}},
		    {"reply",
		     QJsonArray{message("ChannelState", {{"channel_id", channel}, {"parent", 0}, {"name", channelName}}),
		                message("UserState", {{"session", session}, {"name", userName}, {"channel_id", channel}}),
		                message("UserState", {{"session", int(kBora)}, {"self_mute", boraMuted}})}}};
	};
	rules.append(updatesOn("qmServer open", 20, "Aside", 60, "Deniz", true));
	rules.append(updatesOn("qmSelf open", 21, "Beyond", 61, "Esra", false));
	script.insert(QStringLiteral("rules"), rules);
	TestServerProcess &server = startServer({}, script);
	const std::shared_ptr< ServerHandler > handler = openSession(server);
	ASSERT_TRUE(handler);
	window->qtvUsers->expandAll();
	// Collects the names of rows that are actually shown, meaning not hidden and with a non-empty
	// visual rect, walking the whole model depth first. Children of collapsed rows are still
	// walked but have empty rects, so they are left out.
	const auto rowsShown = [this] {
		QStringList shown;
		std::function< void(const QModelIndex &) > walk = [&](const QModelIndex &parent) {
			for (int row = 0; row < window->userModel->rowCount(parent); ++row) {
				const QModelIndex index = window->userModel->index(row, 0, parent);
				if (!window->qtvUsers->isRowHidden(row, parent) && !window->qtvUsers->visualRect(index).isEmpty()) {
					shown << index.data().toString();
				}
				walk(index);
			}
		};
		walk(QModelIndex());
		return shown;
	};
	// The rows shown before any menu opens. Each step's result becomes the next step's
	// expectation.
	QStringList expected = rowsShown();
	ASSERT_TRUE(expected.contains(QStringLiteral("Bora")));
	// When this directory is set, a screenshot is saved there for each open menu.
	const QString output = qEnvironmentVariable("DRENOT_TEST_OUTPUT_DIR");

	struct Step {
		QMenu *menu;
		unsigned int newcomer;
		QStringList newRows;
	};
	const Step steps[] = {
	    {window->qmServer, 60, {QStringLiteral("Aside"), QStringLiteral("Deniz")}},
	    {window->qmSelf, 61, {QStringLiteral("Beyond"), QStringLiteral("Esra")}},
	};
	for (const Step &step : steps) {
		QMenu *menu = step.menu;
		SCOPED_TRACE(menu->objectName().toStdString());
		// Opened as the user does: a click on its title in the menu bar.
		QTest::mouseClick(window->menubar, Qt::LeftButton, {},
		                  window->menubar->actionGeometry(menu->menuAction()).center());
		ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == menu; }));
		EXPECT_EQ(rowsShown(), expected);

		// Sent while the menu is open. The text "<menu name> open" matches one of the two rules,
		// so for example "qmServer open" makes the server add Aside and Deniz and mute Bora.
		handler->sendUserTextMessage(kBora, menu->objectName() + QStringLiteral(" open"));
		// Waits up to 10 s for the new user to exist in the client.
		ASSERT_TRUE(waitFor([&] { return ClientUser::get(step.newcomer) != nullptr; }, 10000));
		// Until the window has laid out and painted what came, with the menu still open.
		waitFor([] { return false; }, 200);
		// The menu must still be open, which shows the tree was updated underneath it.
		ASSERT_EQ(QApplication::activePopupWidget(), menu);
		const QStringList shown = rowsShown();
		for (const QString &row : expected + step.newRows) {
			EXPECT_TRUE(shown.contains(row)) << row.toStdString() << " missing from " << shown.join(", ").toStdString();
		}
		// Runs only with an output directory and a screen. Window id 0 grabs the whole screen.
		if (!output.isEmpty() && window->screen()) {
			// Until the window system has shown and painted the menu.
			waitFor([] { return false; }, 500);
			QDir().mkpath(output);
			window->screen()->grabWindow(0).save(QDir(output).filePath(menu->objectName() + QStringLiteral(".png")));
		}
		menu->close();
		// Closing the menu leaves the rows as they were while it was open.
		EXPECT_EQ(rowsShown(), shown);
		expected = shown;
	}
}

} // namespace
