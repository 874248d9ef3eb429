/*
 * Drives a real main window over a live connection to the scripted test server and checks what
 * reaches the server when the user whispers, uses the join and link modifiers, and sends chat.
 * Each test starts the server and calls synchronise, which pins the server, builds the window and
 * connects. The test then calls window slots directly and polls the server's recorded messages
 * with waitFor, since the sends go out asynchronously. voiceTargets and serverIds turn the
 * server's JSON records into short lists that are easy to compare. Each test ends with
 * finish(handler).
 */
#include "WindowConnectionTest.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/log/Log.h"
#include "ui/main/MainWindow.h"

#include <QtCore/QJsonArray>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

/// A real main window against the scripted test server.
class MainWindowSendingTest : public WindowConnectionTest {
protected:
	/// Connects and waits for the session; the test fails when it does not come.
	std::shared_ptr< ServerHandler > synchronise(TestServerProcess &server) {
		pin(server);
		useMainWindow();
		auto handler = connectTo(server);
		// Both conditions must hold: the handler's synchronized flag and a nonzero own session id
		// in the global state. EXPECT rather than ASSERT lets the handler still be returned for
		// finish.
		EXPECT_TRUE(waitFor([&] { return handler->synchronized.load() && g_globalState->sessionId != 0; }));
		return handler;
	}

	/// The VoiceTarget messages the server received, each as "id: targets" with a target as its
	/// channel id and flags.
	QStringList voiceTargets(const TestServerProcess &server) const {
		QStringList result;
		// The result keeps the order that messages() gives, and the tests compare it against the
		// send order. A message with an empty targets array becomes "id:" with nothing after the
		// colon, which is how a withdrawn id appears.
		for (const QJsonObject &message : server.messages(QStringLiteral("VoiceTarget"))) {
			QStringList targets;
			for (const QJsonValue &value : message.value(QStringLiteral("targets")).toArray()) {
				const QJsonObject target = value.toObject();
				// Example: channel 1 with children set and links unset gives "1+children", so a
				// message with id 5 becomes "5:1+children".
				QString text = QString::number(target.value(QStringLiteral("channel_id")).toInt());
				if (target.value(QStringLiteral("children")).toBool()) {
					text += QStringLiteral("+children");
				}
				if (target.value(QStringLiteral("links")).toBool()) {
					text += QStringLiteral("+links");
				}
				targets << text;
			}
			result << QStringLiteral("%1:%2").arg(message.value(QStringLiteral("id")).toInt()).arg(targets.join(','));
		}
		return result;
	}

	/// The ids the server holds definitions for, after the last VoiceTarget.
	QList< int > serverIds(const TestServerProcess &server) const {
		QList< int > ids;
		// Each voice_targets record replaces the whole list, so only the last one counts. With no
		// such record the result is empty.
		for (const QJsonObject &record : server.records()) {
			if (record.value(QStringLiteral("event")).toString() == QLatin1String("voice_targets")) {
				ids.clear();
				for (const QJsonValue &id : record.value(QStringLiteral("ids")).toArray()) {
					ids << id.toInt();
				}
			}
		}
		return ids;
	}

	// A press and then a release with the same target, as a key tap would give. The waitFor result
	// is not checked here, so callers check what follows themselves.
	void whisper(const ShortcutTarget &target) {
		m_window->on_gsWhisper_triggered(true, QVariant::fromValue(target));
		m_window->on_gsWhisper_triggered(false, QVariant::fromValue(target));
		// The release runs after the hold time (0 here), through the event loop.
		waitFor([&] { return m_window->heldTargets.isEmpty(); });
	}
};

// Clearing users makes this a channel target. The children and links flags become the "+children"
// and "+links" suffixes that voiceTargets writes.
ShortcutTarget channelTarget(int channel, bool children = false, bool links = false) {
	ShortcutTarget target;
	target.users = false;
	target.channel = channel;
	target.includeChildren = children;
	target.includeLinks = links;
	return target;
}

} // namespace

TEST_F(MainWindowSendingTest, SixNewListsCycleThePoolAndWithdrawTheThirdInLine) {
	TestServerProcess &server = startServer();
	auto handler = synchronise(server);
	// With a hold time of 0 the release is handled on a later pass of the event loop, so the wait
	// inside each iteration ends the previous whisper before the next press.
	m_state->settings.ptt_hold = 0;

	const ShortcutTarget targets[] = {
	    channelTarget(0), channelTarget(1),       channelTarget(2),
	    channelTarget(3), channelTarget(1, true), channelTarget(2, false, true),
	};
	QList< int > ids;
	for (const ShortcutTarget &target : targets) {
		m_window->on_gsWhisper_triggered(true, QVariant::fromValue(target));
		// Read while the key is still held, this is the id the press picked. After the release it
		// falls back to 0, as checked below.
		ids << m_state->voiceTarget;
		m_window->on_gsWhisper_triggered(false, QVariant::fromValue(target));
		ASSERT_TRUE(waitFor([&] { return m_window->heldTargets.isEmpty(); }));
		EXPECT_EQ(m_state->voiceTarget, 0);
	}
	// Five ids are handed out in turn. The sixth new list wraps back to 1, which was withdrawn
	// earlier and so is free.
	EXPECT_EQ(ids, (QList< int >{1, 2, 3, 4, 5, 1}));

	// Trace: ids 1 to 4 are defined for channels 0 to 3, and defining the fourth withdraws 1 with
	// an empty list. The fifth list takes 5 and withdraws 2, and the sixth takes the free id 1 and
	// withdraws 3. After each new list, at most three definitions stay on the server.
	const QStringList expected{
	    "1:0", "2:1", "3:2", "4:3", "1:", "5:1+children", "2:", "1:2+links", "3:",
	};
	// The wait is for at least the expected count, and the comparison after it is exact, so an
	// extra message fails the comparison.
	ASSERT_TRUE(waitFor([&] { return voiceTargets(server).size() >= expected.size(); }));
	EXPECT_EQ(voiceTargets(server), expected);
	ASSERT_TRUE(waitFor([&] {
		return serverIds(server) == QList< int >({1, 4, 5});
	})) << "the three most recent lists stay defined on the server";

	// A list that still has its definition is used again without a word to the server.
	m_window->on_gsWhisper_triggered(true, QVariant::fromValue(targets[3]));
	// These are the same targets as the fourth list, so its still-defined id 4 is reused and no
	// VoiceTarget goes out.
	EXPECT_EQ(m_state->voiceTarget, 4);
	m_window->on_gsWhisper_triggered(false, QVariant::fromValue(targets[3]));
	ASSERT_TRUE(waitFor([&] { return m_window->heldTargets.isEmpty(); }));
	// A new list afterwards proves the server has seen everything sent before it.
	whisper(channelTarget(0, true, true));
	// Two more messages are expected: the new definition and one withdrawal. After the re-press
	// the recency order is 5, 1, 4, so the new list takes the free id 2 and 5 is withdrawn.
	ASSERT_TRUE(waitFor([&] { return voiceTargets(server).size() >= expected.size() + 2; }));
	const QStringList after = voiceTargets(server).mid(expected.size());
	EXPECT_EQ(after, (QStringList{"2:0+children+links", "5:"})) << "the re-press refreshed id 4, so 5 is third in line";
	finish(handler);
}

TEST_F(MainWindowSendingTest, JoinAndLinkModifiersMoveAndToggleLinks) {
	TestServerProcess &server = startServer();
	auto handler = synchronise(server);
	bool join = false;
	bool link = false;
	// The window reads the modifiers through these hooks, so the test sets them by flipping local
	// flags instead of holding keys.
	m_window->joinModifierHeld = [&join] { return join; };
	m_window->linkModifierHeld = [&link] { return link; };

	// Joining the Lobby (1): the server moves the own user there.
	join = true;
	// With join held, the whisper becomes a move. The wait below succeeds only once the server has
	// moved the own user to channel 1.
	whisper(channelTarget(1));
	join = false;
	ClientUser *self = ClientUser::get(m_state->sessionId);
	ASSERT_NE(self, nullptr);
	ASSERT_TRUE(waitFor([&] { return self->channel && self->channel->id == 1; }));

	// Games (2) is linked with the Lobby: unlink it. Quiet corner (3) is not: link it.
	link = true;
	// Link changes apply to the own channel, now 1. Channel 2 is already linked and is removed,
	// then channel 3 is added, in that order.
	whisper(channelTarget(2));
	whisper(channelTarget(3));
	link = false;
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("ChannelState")).size() >= 2; }));
	const QList< QJsonObject > changes = server.messages(QStringLiteral("ChannelState"));
	EXPECT_EQ(changes.at(0), (QJsonObject{{"channel_id", 1}, {"links_remove", QJsonArray{2}}}));
	EXPECT_EQ(changes.at(1), (QJsonObject{{"channel_id", 1}, {"links_add", QJsonArray{3}}}));
	EXPECT_TRUE(server.messages(QStringLiteral("VoiceTarget")).isEmpty()) << "modifiers never whisper";
	finish(handler);
}

TEST_F(MainWindowSendingTest, ChatGoesOutPlainOrAsMarkdownAndIsEchoed) {
	TestServerProcess &server = startServer();
	auto handler = synchronise(server);
	// A chat bar owned by the window is installed so that sendChatbarText has one to clear. It is
	// set to "draft" before each send.
	auto *chat = new ChatbarTextEdit(m_window.get());
	m_window->qteChat = chat;
	Channel *root = Channel::get(0);
	ASSERT_NE(root, nullptr);

	struct Case {
		QString text;
		bool plain;
		QString html;
	};
	// Plain text is escaped with its whitespace kept: each space of a run becomes &nbsp;, each of
	// \r\n, \r and \n becomes one <br>, and <, > and & become entities. With plain false the text
	// is read as markdown, yet raw HTML in it is still escaped.
	const Case cases[] = {
	    {"two  spaces", true, "two&nbsp;&nbsp;spaces"},
	    {"a\r\nb\rc\nd", true, "a<br>b<br>c<br>d"},
	    {"<b>&", true, "&lt;b&gt;&amp;"},
	    {"**bold** <i>", false, "<b>bold</b> &lt;i&gt;"},
	    {"100% %1 done", true, "100%&nbsp;%1&nbsp;done"},
	};
	for (const Case &c : cases) {
		chat->setPlainText(QStringLiteral("draft"));
		m_window->sendChatbarText(c.text, c.plain);
		EXPECT_TRUE(chat->toPlainText().isEmpty());
		// The section from the first "] " to the end drops the line's leading stamp. The rest must
		// be exactly the recipient label followed by the HTML.
		EXPECT_EQ(m_state->log->lines().last().section(QStringLiteral("] "), 1),
		          QStringLiteral("To ") + Log::formatChannel(root) + QStringLiteral(": ") + c.html)
		    << "the message is filled in once, its % signs stay";
	}
	const int count = static_cast< int >(sizeof(cases) / sizeof(cases[0]));
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("TextMessage")).size() >= count; }));
	const QList< QJsonObject > sent = server.messages(QStringLiteral("TextMessage"));
	for (int i = 0; i < count; ++i) {
		EXPECT_EQ(text(sent.at(i), "message"), cases[i].html);
		// With nothing selected, the message goes to the own channel, the root (0), and never as a
		// tree message.
		EXPECT_EQ(sent.at(i).value(QStringLiteral("channel_id")).toArray(), QJsonArray{0});
		EXPECT_FALSE(sent.at(i).contains(QStringLiteral("tree_id")));
	}
	// Only after the session's end: the window's queued permission answers still reach the chat bar.
	finish(handler);
	m_window->qteChat = nullptr;
}

TEST_F(MainWindowSendingTest, TheSelectedItemChoosesTheRecipientWhenAskedTo) {
	TestServerProcess &server = startServer();
	auto handler = synchronise(server);
	ClientUser *bora = nullptr;
	// Bora arrives with the session's users, so polling ClientUser::all waits until that user
	// exists.
	ASSERT_TRUE(waitFor([&] {
		for (ClientUser *user : ClientUser::all()) {
			if (user->name == QLatin1String("Bora")) {
				bora = user;
			}
		}
		return bora != nullptr;
	}));
	QTreeView *tree = m_window->qtvUsers;
	UserModel *model = m_window->userModel;

	struct Case {
		bool option;
		QModelIndex selected;
		QString to;
	};
	// The option decides the recipient. When it is off, a selected Bora still means the own
	// channel. When it is on, a selected other user gets a private message, the own user falls
	// back to the own channel, a selected channel is used as it is, and no selection means the own
	// channel.
	const Case cases[] = {
	    {false, model->index(bora), "channel 0"},
	    {true, model->index(bora), "user"},
	    {true, model->index(ClientUser::get(m_state->sessionId)), "channel 0"},
	    {true, model->index(Channel::get(2)), "channel 2"},
	    {true, QModelIndex(), "channel 0"},
	};
	for (const Case &c : cases) {
		m_state->settings.use_selected_item_as_chatbar_target = c.option;
		tree->setCurrentIndex(c.selected);
		m_window->sendChatbarMessage(QStringLiteral("hi"));
	}
	const int count = static_cast< int >(sizeof(cases) / sizeof(cases[0]));
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("TextMessage")).size() >= count; }));
	const QList< QJsonObject > sent = server.messages(QStringLiteral("TextMessage"));
	for (int i = 0; i < count; ++i) {
		SCOPED_TRACE(i);
		const QJsonObject &message = sent.at(i);
		if (cases[i].to == QLatin1String("user")) {
			EXPECT_EQ(message.value(QStringLiteral("session")).toArray(),
			          QJsonArray{static_cast< int >(bora->session)});
			EXPECT_FALSE(message.contains(QStringLiteral("channel_id")));
		} else {
			// The label "channel N" carries the expected id: section(' ', 1) of "channel 2" gives
			// 2.
			const int channel = cases[i].to.section(' ', 1).toInt();
			EXPECT_EQ(message.value(QStringLiteral("channel_id")).toArray(), QJsonArray{channel});
			EXPECT_FALSE(message.contains(QStringLiteral("session")));
		}
	}
	// This counts on one log line per send. Five sends put the second case, the one to Bora,
	// fourth from the end, with Bora written in the target span format.
	EXPECT_TRUE(
	    m_state->log->lines()
	        .at(m_state->log->lines().size() - 4)
	        .contains(QStringLiteral("To ") + Log::formatClientUser(bora, Log::SpanTarget) + QStringLiteral(": hi")));
	finish(handler);
}

TEST_F(MainWindowSendingTest, ShortcutsSendTheirTextOrTheEscapedClipboard) {
	TestServerProcess &server = startServer();
	auto handler = synchronise(server);
	// A release never sends, and a press with empty text sends nothing, so only two messages
	// arrive, as the exact size check below confirms.
	m_window->on_gsSendTextMessage_triggered(false, QStringLiteral("ignored on release"));
	m_window->on_gsSendTextMessage_triggered(true, QString());
	m_window->on_gsSendTextMessage_triggered(true, QStringLiteral("<i>as is</i>"));
	QApplication::clipboard()->setText(QStringLiteral("<b>x</b> y"));
	m_window->on_gsSendClipboardTextMessage_triggered(false, QVariant());
	m_window->on_gsSendClipboardTextMessage_triggered(true, QVariant());
	ASSERT_TRUE(waitFor([&] { return server.messages(QStringLiteral("TextMessage")).size() >= 2; }));
	const QList< QJsonObject > sent = server.messages(QStringLiteral("TextMessage"));
	ASSERT_EQ(sent.size(), 2);
	EXPECT_EQ(text(sent.at(0), "message"), QStringLiteral("<i>as is</i>"));
	// Clipboard text is escaped like plain chat text, with its space turned into &nbsp;, whereas
	// the shortcut's own text went out unchanged.
	EXPECT_EQ(text(sent.at(1), "message"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;&nbsp;y"));
	finish(handler);
}

TEST_F(MainWindowSendingTest, NothingIsSentBeforeTheSession) {
	TestServerProcess &server = startServer();
	pin(server);
	useMainWindow();
	auto *chat = new ChatbarTextEdit(m_window.get());
	m_window->qteChat = chat;
	chat->setPlainText(QStringLiteral("early"));
	// Before any connection exists the text is dropped, yet the chat bar is still cleared.
	m_window->sendChatbarText(QStringLiteral("early"), true);
	EXPECT_TRUE(chat->toPlainText().isEmpty()) << "the chat bar is cleared all the same";
	auto handler = connectTo(server);
	ASSERT_TRUE(waitFor([&] { return handler->synchronized.load() && g_globalState->sessionId != 0; }));
	m_window->sendChatbarText(QStringLiteral("late"), true);
	ASSERT_TRUE(waitFor([&] { return !server.messages(QStringLiteral("TextMessage")).isEmpty(); }));
	// The first TextMessage being "late" shows that "early" never went out, not even as a send
	// held back until the session began.
	EXPECT_EQ(text(server.messages(QStringLiteral("TextMessage")).first(), "message"), QStringLiteral("late"));
	// Permission answers still queued reach the chat bar while the session ends.
	finish(handler);
	m_window->qteChat = nullptr;
}
