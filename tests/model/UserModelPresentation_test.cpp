/*
 * Exercises how UserModel shows users, channels and channel listeners to views: flag-column icons,
 * decorations, fonts, tooltips, accessible text and What's This tables. It also checks how the
 * model encodes drag payloads and rejects bad drops. The fixture registers root channel 0,
 * installs a GlobalState with its own database as the global state, and builds the model with
 * FakeServices answering its dialogs, HTML checks and screen-reader text. Tests change settings,
 * the session id and user fields directly, then read the model back through data(), so each
 * expectation shows which state the model consults at the moment of the call.
 */
#include "core/LogDispatch.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/ModelLifetime.h"
#include "model/UserModel.h"
#include "model/UserTreeServices.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"

#include "TempEnvironment.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// Answers the model's questions as scripted and records what it asked.
class FakeServices : public UserTreeServices {
public:
	// Records the question and returns the scripted answer, so drag tests can both refuse a drop
	// and check the exact wording asked.
	bool askYesNo(const QString &text) override {
		questions << text;
		return answerYes;
	}
	void showCritical(const QString &text) override { criticals << text; }
	// Prefixes "[valid]" instead of sanitising, so a test can tell which text went through the
	// rich-text check and that it went through once.
	QString validHtml(const QString &html) const override { return QStringLiteral("[valid]") + html; }
	// The "reader " prefix marks text that came from the services rather than from the model
	// itself.
	QString userToText(const ClientUser *user) const override { return QStringLiteral("reader ") + user->name; }
	QString userToDescription(const ClientUser *) const override { return QStringLiteral("user states"); }
	QString channelToText(const Channel *channel) const override { return QStringLiteral("reader ") + channel->name; }
	QString channelToDescription(const Channel *) const override { return QStringLiteral("channel states"); }
	QFont windowFont() const override { return font; }

	// Starts as false, so an Ask drag mode refuses unless a test changes it.
	bool answerYes = false;
	QStringList questions;
	QStringList criticals;
	QFont font;
};

class UserTreeModelTest : public ::testing::Test {
protected:
	// Root channel 0 must exist before any model is made, because tests hang their channels below
	// Channel::get(0). Draining the deferred log messages here leaves only this test's messages
	// for DragModesAskLogOrRefuse to compare.
	void SetUp() override {
		Channel::add(0, QStringLiteral("Root"));
		registerUserTreeIcons();
		g_globalState = &state;
		ownDatabase = std::make_unique< Database >(QStringLiteral("presentation"));
		state.database = ownDatabase.get();
		LogDispatch::takeDeferred();
	}
	// Runs setup in reverse: the tester goes before the model it watches, and the model before the
	// channel tree it shows. Released objects are deleted before the database and the global state
	// pointer go away.
	void TearDown() override {
		tester.reset();
		model.reset();
		Channel::destroy(Channel::get(0));
		ModelLifetime::deleteReleased();
		state.database = nullptr;
		ownDatabase.reset();
		g_globalState = nullptr;
	}

	// usersBeforeChannels is written into the settings before the model is built. Each call
	// replaces any earlier model and tester.
	UserModel &make(bool usersBeforeChannels = false) {
		state.settings.display_users_before_channels = usersBeforeChannels;
		model = std::make_unique< UserModel >(state);
		model->setServices(&services);
		// Fatal mode turns any break of QAbstractItemModel's rules during the test into an
		// immediate failure.
		tester = std::make_unique< QAbstractItemModelTester >(model.get(),
		                                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
		return *model;
	}

	/// The cache keys of the icons a row's column 1 lists.
	QList< qint64 > flagKeys(const QModelIndex &index) const {
		QList< qint64 > keys;
		// Column 1 of a row returns its flag icons as a list of variants; comparing cache keys
		// tells which of the model's icons were used and in what order.
		for (const QVariant &icon : model->data(index.sibling(index.row(), 1)).toList()) {
			keys << qvariant_cast< QIcon >(icon).cacheKey();
		}
		return keys;
	}
	qint64 decorationKey(const QModelIndex &index) const {
		return qvariant_cast< QIcon >(model->data(index, Qt::DecorationRole)).cacheKey();
	}

	TempEnvironment env;
	GlobalState state;
	std::unique_ptr< Database > ownDatabase;
	FakeServices services;
	std::unique_ptr< UserModel > model;
	std::unique_ptr< QAbstractItemModelTester > tester;
};

QByteArray pngOfWidth(int width) {
	// Only the width varies between calls; the fixed height of 4 and the fill just make an image
	// that Qt can encode as PNG into memory.
	QImage image(width, 4, QImage::Format_RGB32);
	image.fill(Qt::red);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

} // namespace

TEST_F(UserTreeModelTest, UserFlagIconsFollowTheStatesInOrder) {
	UserModel &m = make();
	const UserTreeIcons &i = m.icons();
	// Session 1 is the local user, so the users added below (11 upward) all count as remote; this
	// keeps push-to-mute off their rows later.
	state.sessionId = 1;
	struct Case {
		const char *what;
		std::function< void(ClientUser &) > setUp;
		QList< const QIcon * > expected;
		QList< const QIcon * > listener;
	};
	// Each case lists the icons expected on the user's row and on the same user's listener row. A
	// listener row shows the server-mute icon even when nothing is set, and carries over only
	// recording and the deafen icons from the user.
	const QList< Case > cases{
	    {"nothing", [](ClientUser &) {}, {}, {&i.mutedServer}},
	    {"comment seen, priority, recording",
	     [](ClientUser &u) {
		     u.commentHash = "abc";
		     u.prioritySpeaker = true;
		     u.recording = true;
	     },
	     {&i.commentSeen, &i.prioritySpeaker, &i.recording},
	     {&i.recording, &i.mutedServer}},
	    {"every mute and deafen state",
	     [](ClientUser &u) {
		     u.mute = u.deaf = u.suppress = u.selfMute = u.selfDeaf = true;
		     u.localMute = true;
		     u.localIgnore = true;
	     },
	     {&i.mutedServer, &i.mutedSuppressed, &i.mutedSelf, &i.mutedLocal, &i.ignoredText, &i.deafenedServer,
	      &i.deafenedSelf},
	     {&i.mutedServer, &i.deafenedServer, &i.deafenedSelf}},
	    {"registered friend",
	     [](ClientUser &u) {
		     u.userId = 0;
		     u.friendName = QStringLiteral("Pal");
	     },
	     {&i.authenticated, &i.friendIcon},
	     {&i.mutedServer}},
	};
	int session = 10;
	for (const Case &c : cases) {
		++session;
		// Each case gets its own user and its own listened channel under the root, both numbered
		// with the case's session (11, 12, 13, 14).
		ClientUser *user = m.addUser(session, QStringLiteral("U%1").arg(session));
		Channel *listened = m.addChannel(session, Channel::get(0), QStringLiteral("L%1").arg(session));
		c.setUp(*user);
		// The listener is added after setUp, so the listener row reflects the already changed
		// user.
		m.addChannelListener(user, listened);
		QList< qint64 > expected;
		for (const QIcon *icon : c.expected) {
			expected << icon->cacheKey();
		}
		EXPECT_EQ(flagKeys(m.index(user)), expected) << c.what;
		expected.clear();
		for (const QIcon *icon : c.listener) {
			expected << icon->cacheKey();
		}
		EXPECT_EQ(flagKeys(m.channelListenerIndex(user, listened)), expected) << c.what << " (listener)";
	}

	// An unseen comment shows the other icon.
	ClientUser *commented = ClientUser::get(12);
	// Session 12 is the user from the second case, whose commentHash was set. Clearing its item's
	// commentSeen switches the first flag from the seen-comment icon to the plain comment icon.
	static_cast< ModelItem * >(m.index(commented).internalPointer())->commentSeen = false;
	EXPECT_EQ(flagKeys(m.index(commented)).value(0), i.comment.cacheKey());

	// Push-to-mute shows on the local user only.
	ClientUser *self = m.addUser(1, QStringLiteral("Self"));
	// Self is session 1, matching state.sessionId, so only its row gets the push-to-mute icon;
	// user 11 from the first case stays without flags.
	state.pushToMute = true;
	EXPECT_EQ(flagKeys(m.index(self)), QList< qint64 >{i.pushToMute.cacheKey()});
	EXPECT_EQ(flagKeys(m.index(ClientUser::get(11))), QList< qint64 >{});
}

TEST_F(UserTreeModelTest, DecorationFontAndScreenReaderRoles) {
	UserModel &m = make();
	const UserTreeIcons &i = m.icons();
	ClientUser *self = m.addUser(1, QStringLiteral("Self"));
	ClientUser *other = m.addUser(2, QStringLiteral("Other"));
	Channel *lobby = m.addChannel(5, Channel::get(0), QStringLiteral("Lobby"));
	m.addChannelListener(other, lobby);
	state.sessionId = 1;

	struct Case {
		Settings::TalkState state;
		bool selfMute;
		const QIcon *local;
		const QIcon *remote;
	};
	// The last case shows self-mute overriding the talk state only for the local user: with
	// selfMute and Talking, self shows talkingOff while other still shows talkingOn.
	for (const Case &c : {Case{Settings::TalkState::Passive, false, &i.talkingOff, &i.talkingOff},
	                      Case{Settings::TalkState::Talking, false, &i.talkingOn, &i.talkingOn},
	                      Case{Settings::TalkState::Whispering, false, &i.talkingWhisper, &i.talkingWhisper},
	                      Case{Settings::TalkState::Shouting, false, &i.talkingAlt, &i.talkingAlt},
	                      Case{Settings::TalkState::MutedTalking, false, &i.talkingMuted, &i.talkingMuted},
	                      Case{Settings::TalkState::Talking, true, &i.talkingOff, &i.talkingOn}}) {
		// Both users get the same state, so any difference in the result comes only from which one
		// is the local user.
		self->talkState = c.state;
		other->talkState = c.state;
		self->selfMute = other->selfMute = c.selfMute;
		EXPECT_EQ(decorationKey(m.index(self)), c.local->cacheKey()) << static_cast< int >(c.state);
		EXPECT_EQ(decorationKey(m.index(other)), c.remote->cacheKey()) << static_cast< int >(c.state);
	}
	const QModelIndex listener = m.channelListenerIndex(other, lobby);
	// The listener row shows the listener icon rather than its owner's talk state.
	EXPECT_EQ(decorationKey(listener), i.listener.cacheKey());
	// Column 1 carries no decoration; its icons come through DisplayRole as a list.
	EXPECT_FALSE(m.data(m.index(self, 1), Qt::DecorationRole).isValid());

	// The local user's row switches bold; listener rows are italic; other rows carry no font.
	services.font.setBold(false);
	EXPECT_TRUE(qvariant_cast< QFont >(m.data(m.index(self), Qt::FontRole)).bold());
	services.font.setBold(true);
	EXPECT_FALSE(qvariant_cast< QFont >(m.data(m.index(self), Qt::FontRole)).bold());
	EXPECT_FALSE(m.data(m.index(other), Qt::FontRole).isValid());
	EXPECT_TRUE(qvariant_cast< QFont >(m.data(listener, Qt::FontRole)).italic());

	EXPECT_EQ(m.data(m.index(other), Qt::AccessibleTextRole).toString(), QStringLiteral("reader Other"));
	// Listener rows use a fixed accessible text and name their owner in the description, using the
	// services' userToText.
	EXPECT_EQ(m.data(listener, Qt::AccessibleTextRole).toString(), QStringLiteral("Channel Listener"));
	EXPECT_EQ(m.data(listener, Qt::AccessibleDescriptionRole).toString(),
	          QStringLiteral("This channel listener belongs to reader Other"));
	EXPECT_EQ(m.data(m.index(lobby), Qt::AccessibleDescriptionRole).toString(), QStringLiteral("channel states"));
}

TEST_F(UserTreeModelTest, ChannelRowsShowCountLinksAndFlags) {
	UserModel &m = make();
	const UserTreeIcons &i = m.icons();
	Channel *lobby = m.addChannel(5, Channel::get(0), QStringLiteral("Lobby"));
	Channel *linked = m.addChannel(6, Channel::get(0), QStringLiteral("Linked"));
	Channel *far = m.addChannel(7, Channel::get(0), QStringLiteral("Far"));
	ClientUser *self = m.addUser(1, QStringLiteral("Self"));
	m.moveUser(self, lobby);
	for (int s = 2; s <= 4; ++s) {
		m.moveUser(m.addUser(s, QStringLiteral("U%1").arg(s)), linked);
	}

	state.settings.display_user_count = true;
	// With display_user_count on, a channel holding users gets its count appended: three users,
	// sessions 2 to 4, were moved into Linked. The empty channel Far keeps its bare name.
	EXPECT_EQ(m.data(m.index(linked)).toString(), QStringLiteral("Linked (3)"));
	EXPECT_EQ(m.data(m.index(far)).toString(), QStringLiteral("Far"));
	state.settings.display_user_count = false;
	EXPECT_EQ(m.data(m.index(linked)).toString(), QStringLiteral("Linked"));

	// Before the session is known nothing counts as linked.
	m.linkChannels(lobby, {linked});
	EXPECT_EQ(decorationKey(m.index(lobby)), i.channel.cacheKey());
	state.sessionId = 1;
	// After the session is set, recheckLinks lets the model work the links out again. Lobby, which
	// holds Self, becomes active, Linked becomes linked, and the unlinked Far stays plain.
	m.recheckLinks();
	EXPECT_EQ(decorationKey(m.index(lobby)), i.channelActive.cacheKey());
	EXPECT_EQ(decorationKey(m.index(linked)), i.channelLinked.cacheKey());
	EXPECT_EQ(decorationKey(m.index(far)), i.channel.cacheKey());
	services.font = QFont();
	const QFont home = qvariant_cast< QFont >(m.data(m.index(lobby), Qt::FontRole));
	// The local user's own channel is bold and italic with a default window font; the linked
	// channel is not bold.
	EXPECT_TRUE(home.bold());
	EXPECT_TRUE(home.italic());
	EXPECT_FALSE(qvariant_cast< QFont >(m.data(m.index(linked), Qt::FontRole)).bold());
	EXPECT_FALSE(m.data(m.index(far), Qt::FontRole).isValid());

	far->descriptionHash = "d";
	far->filterMode = ChannelFilterMode::Pin;
	far->hasEnterRestrictions = true;
	far->localUserCanEnter = false;
	// Each flag needs its own state: a description hash with an unseen comment gives the comment
	// icon, Pin gives the pin icon, and restrictions the user cannot pass give the closed lock, in
	// that order.
	static_cast< ModelItem * >(m.index(far).internalPointer())->commentSeen = false;
	EXPECT_EQ(flagKeys(m.index(far)),
	          (QList< qint64 >{i.comment.cacheKey(), i.pin.cacheKey(), i.lockLocked.cacheKey()}));
	// Switching to Hide and allowing entry swaps in the filter and open-lock icons, and clearing
	// the hash drops the comment icon.
	far->filterMode = ChannelFilterMode::Hide;
	far->localUserCanEnter = true;
	far->descriptionHash.clear();
	EXPECT_EQ(flagKeys(m.index(far)), (QList< qint64 >{i.filter.cacheKey(), i.lockUnlocked.cacheKey()}));
	// Without a connection the root has no background.
	EXPECT_FALSE(m.data(m.index(Channel::get(0)), Qt::BackgroundRole).isValid());
}

TEST_F(UserTreeModelTest, FlagsByColumn) {
	UserModel &m = make();
	ClientUser *user = m.addUser(2, QStringLiteral("U"));
	const Qt::ItemFlags movable = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
	// The invalid index, which stands for the space outside all rows, only accepts drops.
	EXPECT_EQ(m.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
	EXPECT_EQ(m.flags(m.index(user)), movable | Qt::ItemIsSelectable);
	// Column 1 takes part in drags and drops but cannot be selected.
	EXPECT_EQ(m.flags(m.index(user, 1)), movable);
	EXPECT_EQ(m.flags(m.index(Channel::get(0))), movable | Qt::ItemIsSelectable);
	// Each role checked returns an invalid variant for the invalid index.
	for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::WhatsThisRole), int(Qt::FontRole)}) {
		EXPECT_FALSE(m.data(QModelIndex(), role).isValid()) << role;
	}
}

TEST_F(UserTreeModelTest, TooltipsEscapeNamesAndValidateComments) {
	UserModel &m = make();
	ClientUser *user = m.addUser(2, QStringLiteral("<img src=\"http://x/\">Eve"));
	Channel *lobby = m.addChannel(5, Channel::get(0), QStringLiteral("<b>Lobby</b>"));

	const QString name = m.data(m.index(user), Qt::ToolTipRole).toString();
	// Names are HTML-escaped in tooltips, so markup in a user or channel name shows as text.
	EXPECT_FALSE(name.contains(QStringLiteral("<img"))) << name.toStdString();
	EXPECT_TRUE(name.contains(QStringLiteral("&lt;img"))) << name.toStdString();
	EXPECT_TRUE(m.data(m.index(lobby), Qt::ToolTipRole).toString().contains(QStringLiteral("&lt;b&gt;Lobby")));
	// A user's flag-column tooltip is the string getFlagsString builds; channel flag columns have
	// no tooltip.
	EXPECT_EQ(m.data(m.index(user, 1), Qt::ToolTipRole).toString(), user->getFlagsString());
	EXPECT_FALSE(m.data(m.index(lobby, 1), Qt::ToolTipRole).isValid());

	// A comment goes through the rich-text check and is then seen.
	user->commentHash = "c1";
	user->comment = QStringLiteral("<a href=\"file:///etc\">x</a>");
	auto *item = static_cast< ModelItem * >(m.index(user).internalPointer());
	// Marking the comment unseen first shows that reading the tooltip is what marks it seen.
	item->commentSeen = false;
	EXPECT_EQ(m.data(m.index(user), Qt::ToolTipRole).toString(), QStringLiteral("[valid]") + user->comment);
	EXPECT_TRUE(static_cast< ModelItem * >(m.index(user).internalPointer())->commentSeen);

	// A comment known only by its hash is asked for and the tooltip stays empty meanwhile.
	user->comment.clear();
	user->commentHash = "c2";
	// The click flag is set beforehand to show that this tooltip request both consumes it and
	// records session 2 as pending.
	m.commentRequestedByClick = true;
	EXPECT_FALSE(m.data(m.index(user), Qt::ToolTipRole).isValid());
	EXPECT_EQ(m.pendingCommentSession, 2u);
	EXPECT_FALSE(m.commentRequestedByClick);
	// A cached blob answers at once.
	state.database->setBlob("c2", QByteArrayLiteral("cached"));
	EXPECT_EQ(m.data(m.index(user), Qt::ToolTipRole).toString(), QStringLiteral("[valid]cached"));
	EXPECT_EQ(m.pendingCommentSession, 0u);

	lobby->descriptionHash = "d1";
	// Channel descriptions follow the same scheme: a hash with no text gives no tooltip and
	// records channel 5 as pending, and once the text is present the pending id goes back to -1.
	EXPECT_FALSE(m.data(m.index(lobby), Qt::ToolTipRole).isValid());
	EXPECT_EQ(m.pendingDescriptionChannel, 5);
	lobby->description = QStringLiteral("<p>Welcome</p>");
	EXPECT_EQ(m.data(m.index(lobby), Qt::ToolTipRole).toString(), QStringLiteral("[valid]<p>Welcome</p>"));
	EXPECT_EQ(m.pendingDescriptionChannel, -1);
}

TEST_F(UserTreeModelTest, LongOutsideNamesAreCutForDisplayAndKeptWhole) {
	UserModel &m = make();
	// A name of more than five million characters, including a line break, shows that display text
	// is cut while the stored name is left unchanged.
	const QString huge = QStringLiteral("line\nbreak ") + QString(5 * 1024 * 1024, QLatin1Char('n'));
	ClientUser *user = m.addUser(2, huge);
	const struct {
		const char *name;
		QString shown;
	} cases[] = {
	    {"row", m.data(m.index(user), Qt::DisplayRole).toString()},
	    {"tooltip", m.data(m.index(user), Qt::ToolTipRole).toString()},
	};
	for (const auto &c : cases) {
		// Both the row and the tooltip stay under 512 characters, keep the start with the line
		// break turned into a space, and mark the cut with an ellipsis (U+2026).
		EXPECT_LT(c.shown.size(), 512) << c.name;
		EXPECT_TRUE(c.shown.contains(QStringLiteral("line break nnn"))) << c.name;
		EXPECT_TRUE(c.shown.contains(QChar(0x2026))) << c.name;
	}
	// Only the presentation is cut; the user's own name stays whole.
	EXPECT_EQ(user->name, huge);
	// A short name is shown as it is.
	user->name = QStringLiteral("Alice");
	EXPECT_EQ(m.data(m.index(user), Qt::DisplayRole).toString(), QStringLiteral("Alice"));
}

TEST_F(UserTreeModelTest, AvatarWidthIsScaledToAtMost128) {
	UserModel &m = make();
	ClientUser *user = m.addUser(2, QStringLiteral("U"));
	user->textureHash = "t";
	struct Case {
		int width;
		const char *attribute;
	};
	// Widths up to 128 get no width attribute. Wider images get a width that matches dividing by
	// the smallest whole factor that reaches 128 or less: 129/2 = 64, 256/2 = 128, 257/3 = 85,
	// 300/3 = 100.
	for (const Case &c : {Case{128, "\" />"}, Case{129, "\" width=\"64\" />"}, Case{256, "\" width=\"128\" />"},
	                      Case{257, "\" width=\"85\" />"}, Case{300, "\" width=\"100\" />"}}) {
		user->texture = pngOfWidth(c.width);
		// The avatar's bytes come from outside: the tooltip is checked like any outside rich text.
		const QString checked = m.data(m.index(user), Qt::ToolTipRole).toString();
		ASSERT_TRUE(checked.startsWith(QStringLiteral("[valid]"))) << c.width;
		// mid(7) skips the "[valid]" prefix added by FakeServices::validHtml.
		const QString tip = checked.mid(7);
		EXPECT_TRUE(tip.startsWith(QStringLiteral("<img src=\"data:;base64,"))) << c.width;
		EXPECT_TRUE(tip.endsWith(QLatin1String(c.attribute))) << c.width << " " << tip.right(30).toStdString();
		// The base64 text is percent-encoded: no "+", "/" or "=" remains.
		const QString data = tip.mid(23, tip.size() - 23 - int(strlen(c.attribute)));
		EXPECT_FALSE(data.contains(QLatin1Char('+')) || data.contains(QLatin1Char('/')) ||
		             data.contains(QLatin1Char('=')));
	}
	// With a comment, avatar and comment stand side by side, checked as one text.
	user->texture = pngOfWidth(10);
	user->commentHash = "c";
	user->comment = QStringLiteral("hi");
	const QString tip = m.data(m.index(user), Qt::ToolTipRole).toString();
	// With a comment, the avatar and comment form a two-cell table, and the whole table goes
	// through validHtml once.
	EXPECT_TRUE(tip.startsWith(QStringLiteral("[valid]<table><tr><td valign=\"top\"><img src=\"data:;base64,")));
	EXPECT_TRUE(tip.endsWith(QStringLiteral("</td><td>hi</td></tr></table>")));
	// Bytes that are no image give no avatar.
	user->texture = QByteArrayLiteral("not an image");
	// Texture bytes that do not decode as an image leave only the comment.
	EXPECT_EQ(m.data(m.index(user), Qt::ToolTipRole).toString(), QStringLiteral("[valid]hi"));
}

TEST_F(UserTreeModelTest, WhatsThisTablesFillTheirRowsInOrder) {
	UserModel &m = make();
	ClientUser *user = m.addUser(2, QStringLiteral("U"));
	// A user's column-0 What's This text starts with the talk-state table, whose first row pairs
	// the talking icon with its meaning.
	const QString userTable = m.data(m.index(user), Qt::WhatsThisRole).toString();
	EXPECT_TRUE(userTable.startsWith(QStringLiteral("This is a user connected to the server. The icon to the left of "
	                                                "the user indicates whether or not they are talking:<table><tr>"
	                                                "<td><img src=\"skin:talking_on.svg\" height=64 /></td><td "
	                                                "valign=\"middle\">Talking to your channel.</td></tr>")));
	EXPECT_TRUE(userTable.endsWith(QStringLiteral("everything you say in this channel.</td></tr></table>")));
	const QString channelFlags = m.data(m.index(Channel::get(0), 1), Qt::WhatsThisRole).toString();
	EXPECT_TRUE(channelFlags.startsWith(QStringLiteral(
	    "This shows the flags the channel has, if any:<table><tr><td><img src=\"skin:comment.svg\" height=64 /></td>"
	    "<td valign=\"middle\">Channel has a new comment set (click to show)</td></tr>")));
	// No '%' may remain, which shows every placeholder in the table was filled.
	EXPECT_FALSE(channelFlags.contains(QLatin1Char('%')));
	const QString userFlags = m.data(m.index(user, 1), Qt::WhatsThisRole).toString();
	EXPECT_TRUE(userFlags.contains(QStringLiteral("text-missing.svg\" height=64 /></td><td "
	                                              "valign=\"middle\">Ignoring Text Messages</td></tr></table>")));
	EXPECT_FALSE(userFlags.contains(QLatin1Char('%')));
}

namespace {

// Builds drop data by hand so tests can feed dropMimeData any bytes under any type; the caller
// owns the result, here through unique_ptr.
QMimeData *payload(const QByteArray &bytes, const QString &type = QStringLiteral("palvor/dragentry")) {
	auto *data = new QMimeData();
	data->setData(type, bytes);
	return data;
}

} // namespace

TEST_F(UserTreeModelTest, DragPayloadHasOneRecordPerRow) {
	UserModel &m = make();
	// A session whose bytes all differ makes the byte order visible in the payload.
	ClientUser *user = m.addUser(0x01020304u, QStringLiteral("U"));
	Channel *lobby = m.addChannel(7, Channel::get(0), QStringLiteral("Lobby"));
	m.addChannelListener(user, lobby);
	EXPECT_EQ(m.mimeTypes(), QStringList{QStringLiteral("palvor/dragentry")});
	EXPECT_EQ(m.supportedDropActions(), Qt::MoveAction);
	std::unique_ptr< QMimeData > data(
	    m.mimeData({m.index(user), m.index(lobby), QModelIndex(), m.channelListenerIndex(user, lobby)}));
	// Each valid index gives a five-byte record: a flag byte, then the id with the most
	// significant byte first. That is 00 then 01020304 for the user, 01 then 00000007 for Lobby,
	// and the listener row again as the user. The invalid index adds nothing.
	EXPECT_EQ(data->data(QStringLiteral("palvor/dragentry")), QByteArray::fromHex("00010203040100000007"
	                                                                              "0001020304"));
}

TEST_F(UserTreeModelTest, CraftedOrRefusedDropsDoNothing) {
	UserModel &m = make();
	m.addUser(2, QStringLiteral("U"));
	Channel *lobby = m.addChannel(7, Channel::get(0), QStringLiteral("Lobby"));
	state.settings.user_drag_mode = Settings::ChannelDragMode::Move;
	state.settings.channel_drag_mode = Settings::ChannelDragMode::Move;
	const QModelIndex target = m.index(lobby);
	struct Case {
		const char *what;
		QByteArray bytes;
		QString type;
	};
	// Every malformed payload is rejected: a foreign type, no bytes, four bytes, six bytes, a flag
	// byte other than 0 or 1, or an id that names no user or channel. None of them may reach a
	// question or an error dialog.
	const QList< Case > cases{
	    {"foreign type", QByteArray::fromHex("0000000002"), QStringLiteral("text/plain")},
	    {"empty", QByteArray(), QStringLiteral("palvor/dragentry")},
	    {"short", QByteArray::fromHex("01000000"), QStringLiteral("palvor/dragentry")},
	    {"overlong", QByteArray::fromHex("000000000200"), QStringLiteral("palvor/dragentry")},
	    {"flag byte not 0 or 1", QByteArray::fromHex("0700000007"), QStringLiteral("palvor/dragentry")},
	    {"unknown session", QByteArray::fromHex("00ffffffff"), QStringLiteral("palvor/dragentry")},
	    {"unknown channel", QByteArray::fromHex("01ffffffff"), QStringLiteral("palvor/dragentry")},
	    {"unknown channel id 1000", QByteArray::fromHex("01000003e8"), QStringLiteral("palvor/dragentry")},
	};
	for (const Case &c : cases) {
		std::unique_ptr< QMimeData > data(payload(c.bytes, c.type));
		EXPECT_FALSE(m.dropMimeData(data.get(), Qt::MoveAction, -1, -1, target)) << c.what;
	}
	EXPECT_TRUE(services.questions.isEmpty());
	EXPECT_TRUE(services.criticals.isEmpty());

	// A channel dropped on itself is handled without a word.
	std::unique_ptr< QMimeData > self(payload(QByteArray::fromHex("0100000007")));
	// Lobby, id 7, dropped onto its own row is accepted while both drag modes are Move.
	EXPECT_TRUE(m.dropMimeData(self.get(), Qt::MoveAction, -1, -1, target));
}

TEST_F(UserTreeModelTest, DragModesAskLogOrRefuse) {
	UserModel &m = make();
	m.addUser(2, QStringLiteral("U"));
	Channel *lobby = m.addChannel(7, Channel::get(0), QStringLiteral("Lobby"));
	m.addChannel(8, Channel::get(0), QStringLiteral("Other"));
	std::unique_ptr< QMimeData > user(payload(QByteArray::fromHex("0000000002")));
	std::unique_ptr< QMimeData > channel(payload(QByteArray::fromHex("0100000008")));
	const QModelIndex target = m.index(lobby);
	using Mode = Settings::ChannelDragMode;

	// In Ask mode a "no" answer refuses the drop, after asking with the user-specific wording.
	state.settings.user_drag_mode = Mode::Ask;
	services.answerYes = false;
	EXPECT_FALSE(m.dropMimeData(user.get(), Qt::MoveAction, -1, -1, target));
	EXPECT_EQ(services.questions, QStringList{QStringLiteral("Are you sure you want to drag this user?")});

	// DoNothing refuses without a dialog and leaves a deferred log message, for users and channels
	// alike; the out-of-range mode value 9 is refused and logged as unknown.
	state.settings.user_drag_mode = Mode::DoNothing;
	EXPECT_FALSE(m.dropMimeData(user.get(), Qt::MoveAction, -1, -1, target));
	state.settings.channel_drag_mode = Mode::DoNothing;
	EXPECT_FALSE(m.dropMimeData(channel.get(), Qt::MoveAction, -1, -1, target));
	state.settings.channel_drag_mode = static_cast< Mode >(9);
	EXPECT_FALSE(m.dropMimeData(channel.get(), Qt::MoveAction, -1, -1, target));
	state.settings.channel_drag_mode = Mode::Ask;
	EXPECT_FALSE(m.dropMimeData(channel.get(), Qt::MoveAction, -1, -1, target));
	EXPECT_EQ(services.questions.last(), QStringLiteral("Are you sure you want to drag this channel?"));

	QStringList logged;
	// Each deferred message is reduced to its type as a number and its console text, the form the
	// expectation below compares.
	for (const auto &message : LogDispatch::takeDeferred()) {
		logged << QStringLiteral("%1 %2").arg(int(message.type)).arg(message.console);
	}
	// Only the DoNothing and unknown-mode drops log; the Ask refusals add nothing to the log.
	EXPECT_EQ(
	    logged,
	    (QStringList{QStringLiteral("3 You have User Dragging set to \"Do Nothing\" so the user wasn't moved."),
	                 QStringLiteral("3 You have Channel Dragging set to \"Do Nothing\" so the channel wasn't moved."),
	                 QStringLiteral("1 Unknown Channel Drag mode in UserModel::dropMimeData.")}));
}
