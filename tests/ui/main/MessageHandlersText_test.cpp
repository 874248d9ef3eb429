/*
 * Tests how the main window turns incoming text messages and permission denials into log lines and
 * speech. Each test builds a protobuf message, passes it to deliver and captures the result with
 * linesOfType or plainLines, so the expected strings fix the exact wording, scope prefix and log
 * type. Before every test the fixture starts a session, so known users such as bob (session 2) and
 * channels such as Lobby and Games are present. Most tests run a table of cases, and each case's
 * name is streamed into any failure message.
 */
#include "MessageHandlerFixture.h"

#include "model/ChanACL.h"

#include <QtCore/QElapsedTimer>

namespace {

// Runs the shared fixture setup and then startSession, so every test here begins inside a live
// session.
class TextMessageTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		startSession();
	}
};

// The scope prefix follows a fixed precedence. A tree target beats a channel target, and a channel
// target beats a session target. Only a message aimed at sessions alone is logged as
// PrivateTextMessage. An actor the client does not know, such as 99, is named Server, and so is a
// message with no actor. The body is sent as bold HTML, but the expected line holds only the plain
// word.
TEST_F(TextMessageTest, ScopeLabelsAndTypesFollowTheTargets) {
	struct Case {
		const char *name;
		unsigned int actor;
		bool tree;
		bool channel;
		bool session;
		Log::MsgType type;
		QString line;
	};
	const Case cases[] = {
	    {"tree wins", 2, true, true, false, Log::TextMessage, QStringLiteral("(Tree) bob: hello")},
	    {"channel", 2, false, true, true, Log::TextMessage, QStringLiteral("(Channel) bob: hello")},
	    {"private", 2, false, false, true, Log::PrivateTextMessage, QStringLiteral("(Private) bob: hello")},
	    {"no target", 2, false, false, false, Log::TextMessage, QStringLiteral("bob: hello")},
	    {"unknown actor", 99, false, true, false, Log::TextMessage, QStringLiteral("(Channel) Server: hello")},
	    {"from the server", 0, false, false, false, Log::TextMessage, QStringLiteral("Server: hello")},
	};
	for (const Case &c : cases) {
		PalvorProto::TextMessage m;
		// The "from the server" case uses 0 to leave the actor field unset instead of setting it
		// to zero.
		if (c.actor) {
			m.set_actor(c.actor);
		}
		if (c.tree) {
			m.add_tree_id(0);
		}
		if (c.channel) {
			m.add_channel_id(1);
		}
		if (c.session) {
			m.add_session(1);
		}
		m.set_message("<b>hello</b>");
		EXPECT_EQ(linesOfType(c.type, [&] { deliver(TCPMessageType::TextMessage, m); }), QStringList{c.line}) << c.name;
	}

	// A locally ignored sender is not heard at all.
	ClientUser::get(2)->setLocalIgnore(true);
	PalvorProto::TextMessage ignored;
	ignored.set_actor(2);
	ignored.set_message("psst");
	// An empty capture means nothing at all was logged for the ignored sender.
	EXPECT_TRUE(plainLines([&] { deliver(TCPMessageType::TextMessage, ignored); }).isEmpty());
}

// With neither setting on, no speech is produced. With only tts_ignore_scope on, the author is
// spoken. With only tts_ignore_author on, the label stands in the author's place. With both on,
// only the text remains. An empty label keeps its colon, giving ": hi there".
TEST_F(TextMessageTest, SpeechLeavesOutWhatTheSettingsSay) {
	struct Case {
		bool scope;
		bool author;
		QString label;
		QString expected;
	};
	const Case cases[] = {
	    {false, false, QStringLiteral("Channel"), QString()},
	    {true, false, QStringLiteral("Channel"), QStringLiteral("bob: hi there")},
	    {false, true, QStringLiteral("Channel"), QStringLiteral("Channel: hi there")},
	    {false, true, QString(), QStringLiteral(": hi there")},
	    {true, true, QStringLiteral("Tree"), QStringLiteral("hi there")},
	};
	for (const Case &c : cases) {
		state->settings.tts_ignore_scope = c.scope;
		state->settings.tts_ignore_author = c.author;
		const QString speech = textMessageSpeech(QStringLiteral("<i>hi</i> there"), QStringLiteral("bob"), c.label);
		EXPECT_EQ(speech, c.expected);
		// Nullness is checked separately because QString's equality treats a null string and an
		// empty one as equal.
		EXPECT_EQ(speech.isNull(), c.expected.isNull());
	}
}

// A 5 MiB body (5 * 1024 * 1024 bytes of 'a') must be handled within 2000 ms. It must also come
// out as one line whose body is the too-large placeholder, so the size rule is what decides the
// outcome.
TEST_F(TextMessageTest, AHugeMessageIsRejectedByTheSizeRuleWithoutAFreeze) {
	state->settings.tts_ignore_scope = true;
	PalvorProto::TextMessage m;
	m.set_actor(2);
	m.add_channel_id(1);
	m.set_message(std::string(5 * 1024 * 1024, 'a'));
	QElapsedTimer timer;
	timer.start();
	const QStringList lines = plainLines([&] { deliver(TCPMessageType::TextMessage, m); });
	EXPECT_LT(timer.elapsed(), 2000);
	ASSERT_EQ(lines.size(), 1);
	EXPECT_EQ(lines.first(), QStringLiteral("(Channel) bob: [[ Text object too large to display ]]"));
}

// Games (channel 2) is marked as having enter restrictions. That makes an Enter-only denial there
// come with the token hint, while a denial of two bits only lists them. Type -1 leaves the type
// unset and yields the generic line. An unknown channel or victim yields no line. The last case
// also expects no line at all.
TEST_F(TextMessageTest, PermissionDenialsAreExplained) {
	Channel::get(2)->hasEnterRestrictions = true;
	struct Case {
		const char *name;
		int type; // -1 absent
		unsigned int permission;
		unsigned int channel;
		unsigned int session;
		const char *reason;
		const char *userName;
		QString line;
	};
	// The expected lines take the permission names from ChanACL::permName, so they follow whatever
	// wording that function gives.
	const QString enter = ChanACL::permName(ChanACL::Enter);
	const QString speak = ChanACL::permName(ChanACL::Speak);
	const Case cases[] = {
	    {"no type, no reason", -1, 0, 0, 0, nullptr, nullptr, QStringLiteral("Permission denied.")},
	    {"text with reason", 0, 0, 0, 0, "a<b", nullptr, QStringLiteral("Denied: a<b.")},
	    {"own, two bits, restricted channel", 1, ChanACL::Enter | ChanACL::Speak, 2, 1, nullptr, nullptr,
	     QStringLiteral("You were denied %1, %2 privileges in Games.").arg(enter, speak)},
	    {"enter a restricted channel", 1, ChanACL::Enter, 2, 1, nullptr, nullptr,
	     QStringLiteral("Unable to %1 into Games - Adding the respective access (password) token might grant you "
	                    "access.")
	         .arg(enter)},
	    {"other user", 1, ChanACL::Speak, 1, 3, nullptr, nullptr,
	     QStringLiteral("cem was denied %1 privileges in Lobby.").arg(speak)},
	    {"unknown channel", 1, ChanACL::Speak, 88, 1, nullptr, nullptr, QString()},
	    {"unknown victim", 1, ChanACL::Speak, 1, 88, nullptr, nullptr, QString()},
	    {"superuser", 2, 0, 0, 0, nullptr, nullptr, QStringLiteral("Denied: Cannot modify SuperUser.")},
	    {"certificate, own", 7, 0, 0, 1, nullptr, nullptr,
	     QStringLiteral("You need a certificate to perform this operation.")},
	    {"certificate, other", 7, 0, 0, 2, nullptr, nullptr, QStringLiteral("bob does not have a certificate.")},
	    {"user name", 8, 0, 0, 0, nullptr, "x<y", QStringLiteral("Invalid username: x<y.")},
	    {"user name absent", 8, 0, 0, 0, nullptr, nullptr, QStringLiteral("Invalid username.")},
	    {"listener limit", 13, 0, 0, 0, nullptr, nullptr,
	     QStringLiteral("You are not allowed to listen to more channels than you currently are.")},
	    {"the pod bay doors stay shut", 5, 0, 0, 0, nullptr, nullptr, QString()},
	};
	for (const Case &c : cases) {
		PalvorProto::PermissionDenied m;
		if (c.type >= 0) {
			m.set_type(static_cast< PalvorProto::PermissionDenied::DenyType >(c.type));
		}
		m.set_permission(c.permission);
		m.set_channel_id(c.channel);
		m.set_session(c.session);
		if (c.reason) {
			m.set_reason(c.reason);
		}
		if (c.userName) {
			m.set_name(c.userName);
		}
		// A null expected line means no PermissionDenied line may appear.
		EXPECT_EQ(linesOfType(Log::PermissionDenied, [&] { deliver(TCPMessageType::PermissionDenied, m); }),
		          c.line.isNull() ? QStringList() : QStringList{c.line})
		    << c.name;
	}
}

// With easterEggTriggered set, an H9K denial answers with a line built from the configured
// username. It leaves enable_tts off and gives the window a non-empty style sheet.
TEST_F(TextMessageTest, ThePodBayDoorsAnswerOnlyAfterTheRequest) {
	state->settings.username = QStringLiteral("Dave");
	state->settings.enable_tts = false;
	state->easterEggTriggered = true;
	PalvorProto::PermissionDenied m;
	m.set_type(PalvorProto::PermissionDenied::H9K);
	EXPECT_EQ(plainLines([&] { deliver(TCPMessageType::PermissionDenied, m); }),
	          QStringList{QStringLiteral("I'm sorry, Dave. I'm afraid I can't do that.")});
	EXPECT_FALSE(state->settings.enable_tts);
	EXPECT_FALSE(window->styleSheet().isEmpty());
}

} // namespace
