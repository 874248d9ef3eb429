// The tree's context menus and the Self menu of a window connected to the scripted server, opened
// and chosen from as a person does (the menu opens, an entry is chosen with the keyboard), with
// what the server receives and what the local database keeps checked.

#include "WidgetInput.h"
#include "WindowConnectionTest.h"

#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "platform/MessageBox.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/admin/ACLEditor.h"
#include "ui/admin/UserLocalNicknameDialog.h"
#include "ui/log/Log.h"
#include "ui/log/RichTextEditor.h"
#include "ui/log/TextMessage.h"
#include "ui/main/MainWindow.h"
#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Session id and certificate hash of the first scripted user; the hash is the key the local
// database uses for his stored choices.
constexpr unsigned int kBora = 40;
const QString kBoraHash = QStringLiteral("b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0");

/// Every permission for the own user; Bora in the Lobby with a certificate, a comment and an
/// avatar, server-muted and suppressed; Ceren in Games without a certificate.
QJsonObject menuScript(const QString &boraName = QStringLiteral("Bora")) {
	// Builds the scripted server's start state; boraName lets a test give the first user a name
	// with markup in it.
	return QJsonObject{
	    {"permissions", 0x1F0FFF},
	    {"users", QJsonArray{QJsonObject{{"session", int(kBora)},
	                                     {"name", boraName},
	                                     {"channel_id", 1},
	                                     {"hash", kBoraHash},
	                                     {"comment_hash", "00112233445566778899aabbccddeeff00112233"},
	                                     {"texture_hash", "ffeeddccbbaa99887766554433221100ffeeddcc"},
	                                     {"mute", true},
	                                     {"suppress", true}},
	                         QJsonObject{{"session", 41}, {"name", "Ceren"}, {"channel_id", 2}}}},
	};
}

class ContextMenuSessionTest : public WindowConnectionTest {
protected:
	// The environment is set before openWindow, so the window and the message boxes start with the
	// scripted time scale, answers and log.
	void SetUp() override {
		WindowConnectionTest::SetUp();
		m_env.set("DRENOT_TEST_TIME_SCALE", "0.05");
		// As start-up makes it: the listeners the server reports are kept here.
		m_state->channelListenerManager = std::make_shared< ChannelListenerManager >();
		// Eight scripted yes answers for message boxes, each shown box logged as one JSON line
		// that boxes() reads back.
		m_env.set("DRENOT_TEST_MESSAGEBOX", "yes;yes;yes;yes;yes;yes;yes;yes");
		m_env.set("DRENOT_TEST_MESSAGEBOX_LOG", m_env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		MessageBox::resetScript();
		openWindow();
	}
	// endSession reads m_state, so it has to run before the base class tears the state down.
	void TearDown() override {
		endSession();
		WindowConnectionTest::TearDown();
	}

	void openWindow() {
		// The log is created only when absent; the restart test deletes it and sets it to null so
		// that the next window makes a new one.
		if (!g_globalState->log) {
			g_globalState->log = new Log();
		}
		m_window = std::make_unique< MainWindow >();
		window = m_window.get();
		// The global must point at the current window, because the restart test clears it before
		// destroying the old one.
		g_globalState->mainWindow = window;
		window->resize(800, 600);
		window->show();
		// Making it the active window lets key clicks and popups reach it.
		QApplication::setActiveWindow(window);
	}

	// Disconnects and waits up to 10 s for the handler to finish; without a handler it only
	// processes pending events.
	void endSession() {
		if (const std::shared_ptr< ServerHandler > handler = m_state ? m_state->serverHandler : nullptr) {
			handler->disconnect();
			EXPECT_TRUE(handler->wait(10000));
		}
		QCoreApplication::processEvents();
	}

	std::shared_ptr< ServerHandler > openSession(TestServerProcess &server) {
		pin(server);
		// Connects as user Alev through a URL, as a link would, to the local test server's port.
		window->openUrl(QUrl(QStringLiteral("palvor://Alev@127.0.0.1:%1/").arg(server.port)));
		const std::shared_ptr< ServerHandler > handler = g_globalState->serverHandler;
		// Waits up to 15 s for synchronization. The always-false waitFor then acts as a plain 300
		// ms pause for messages that follow the sync.
		EXPECT_TRUE(handler && waitFor([&] { return handler->synchronized.load(); }, 15000));
		waitFor([] { return false; }, 300);
		return handler;
	}

	/// Opens the menu of the tree row as the talking window does (the row current, the point on
	/// it) and chooses the enabled entry with that text by the keyboard, after whileOpen ran;
	/// false when the menu had no such entry.
	bool chooseFromRow(const QModelIndex &row, const QString &entry, const std::function< void() > &whileOpen = {}) {
		// An invalid row fails the test here rather than opening a menu for nothing.
		if (!row.isValid()) {
			ADD_FAILURE() << "no row for " << entry.toStdString();
			return false;
		}
		window->qtvUsers->setCurrentIndex(row);
		// The menu is opened at the centre of the row, with the row current, as a right click on
		// it would.
		const QPoint point = window->qtvUsers->visualRect(row).center();
		return choose(entry, whileOpen, [&] { window->showTreeContextMenu(point, false); });
	}

	bool chooseFromMenu(QMenu *menu, const QString &entry) {
		return choose(entry, {}, [&] { menu->exec(window->mapToGlobal(QPoint(10, 10))); });
	}

	// open() is expected to run the menu's own event loop and to return only when the menu closes.
	// So the attempt is scheduled before it and fires inside that loop. It retries every 20 ms
	// until a popup is active, runs whileOpen, then presses Return on the first enabled action
	// whose text (with its & mark) matches. Without a match it closes the menu and the result
	// stays false. The shared pointers keep the flag and the lambda alive across the timer hops.
	bool choose(const QString &entry, const std::function< void() > &whileOpen, const std::function< void() > &open) {
		auto chosen = std::make_shared< bool >(false);
		auto attempt = std::make_shared< std::function< void() > >();
		*attempt = [attempt, chosen, entry, whileOpen] {
			auto *menu = qobject_cast< QMenu * >(QApplication::activePopupWidget());
			if (!menu) {
				QTimer::singleShot(20, *attempt);
				return;
			}
			if (whileOpen) {
				whileOpen();
			}
			for (QAction *action : menu->actions()) {
				if (action->text() == entry && action->isEnabled()) {
					menu->setActiveAction(action);
					*chosen = true;
					QTest::keyClick(menu, Qt::Key_Return);
					return;
				}
			}
			menu->close();
		};
		QTimer::singleShot(20, *attempt);
		open();
		return *chosen;
	}

	/// Runs action once a window of type Dialog is open; the dialog handed to it.
	template < typename Dialog > void whenOpen(std::function< void(Dialog &) > action) {
		auto attempt = std::make_shared< std::function< void() > >();
		*attempt = [attempt, action] {
			for (QWidget *widget : QApplication::topLevelWidgets()) {
				if (auto *dialog = qobject_cast< Dialog * >(widget); dialog && dialog->isVisible()) {
					action(*dialog);
					return;
				}
			}
			QTimer::singleShot(20, *attempt);
		};
		QTimer::singleShot(20, *attempt);
	}

	// Rows come from the model for the live user or channel object, so an index reflects whoever
	// holds that session or id now.
	QModelIndex userRow(unsigned int session) const { return window->userModel->index(ClientUser::get(session)); }
	QModelIndex channelRow(int id) const { return window->userModel->index(Channel::get(id)); }

	/// The messages of that name the server received, once there are at least count.
	QList< QJsonObject > received(TestServerProcess &server, const char *name, int count) {
		// Waits up to 5 s for at least count messages but returns however many came. Callers
		// assert the exact size, so both too few and too many fail.
		waitFor([&] { return server.messages(QString::fromLatin1(name)).size() >= count; }, 5000);
		return server.messages(QString::fromLatin1(name));
	}

	// One JSON object per non-empty line; a log that was never written yields an empty list.
	QList< QJsonObject > boxes() {
		QList< QJsonObject > result;
		QFile file(m_env.path(QStringLiteral("boxes.jsonl")));
		if (file.open(QIODevice::ReadOnly)) {
			for (const QByteArray &line : file.readAll().split('\n')) {
				if (!line.isEmpty()) {
					result << QJsonDocument::fromJson(line).object();
				}
			}
		}
		return result;
	}

	MainWindow *window = nullptr;
};

// Expected messages are compared whole, so every field the client sends must be listed here.
QJsonObject fields(std::initializer_list< QPair< QString, QJsonValue > > values) {
	QJsonObject object;
	for (const auto &value : values) {
		object.insert(value.first, value.second);
	}
	return object;
}

/// The script with one more field on the user at that place of its list.
QJsonObject withUserField(QJsonObject script, int user, const QString &key, const QJsonValue &value) {
	QJsonArray users = script.value(QStringLiteral("users")).toArray();
	QJsonObject changed = users.at(user).toObject();
	changed.insert(key, value);
	users.replace(user, changed);
	script.insert(QStringLiteral("users"), users);
	return script;
}

} // namespace

TEST_F(ContextMenuSessionTest, ModerationFromTheUserMenuSendsExactlyWhatItNames) {
	// Three answers for the text prompts, in order: the kick reason, a cancel for the first ban,
	// the reason for the second ban.
	m_env.set("DRENOT_TEST_INPUT", "too loud;<cancel>;spam");
	TestServerProcess &server = startServer({}, menuScript(QStringLiteral("<i>Bora</i>")));
	openSession(server);

	// Each entry with the UserState it sends; muted and suppressed, one message lifts both.
	const struct {
		const char *entry;
		QJsonObject sent;
	} states[] = {
	    {"&Mute", fields({{"session", int(kBora)}, {"mute", false}, {"suppress", false}})},
	    {"Re&gister...", fields({{"session", int(kBora)}, {"user_id", 0}})},
	    {"Reset Commen&t...", fields({{"session", int(kBora)}, {"comment", ""}})},
	    {"Remo&ve Avatar...", fields({{"session", int(kBora)}, {"texture", ""}})},
	    {"M&ove To Own Channel", fields({{"session", int(kBora)}, {"channel_id", 0}})},
	};
	// Counting first lets each entry prove that it sent exactly one new UserState, equal to the
	// expected fields.
	for (const auto &state : states) {
		const int before = server.messages(QStringLiteral("UserState")).size();
		ASSERT_TRUE(chooseFromRow(userRow(kBora), QString::fromUtf8(state.entry))) << state.entry;
		const QList< QJsonObject > sent = received(server, "UserState", before + 1);
		ASSERT_EQ(sent.size(), before + 1) << state.entry;
		EXPECT_EQ(sent.last(), state.sent) << state.entry;
	}

	// The registration question shows the name as text, not as markup.
	const QList< QJsonObject > shown = boxes();
	const auto question = std::find_if(shown.begin(), shown.end(), [](const QJsonObject &box) {
		return box.value("title").toString() == QStringLiteral("Register user <i>Bora</i>");
	});
	ASSERT_NE(question, shown.end());
	const QString text = question->value("text").toString();
	// The markup in the name must appear escaped in the question text.
	EXPECT_TRUE(text.contains(QStringLiteral("register &lt;i&gt;Bora&lt;/i&gt; on the server"))) << text.toStdString();
	EXPECT_FALSE(text.contains(QStringLiteral("<i>Bora</i>")));

	// A kick with a reason, a cancelled ban, then a ban with its reason.
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("&Kick...")));
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("&Ban...")));
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("&Ban...")));
	// The cancelled ban sends nothing, so exactly two removals arrive: the kick, then the ban.
	const QList< QJsonObject > removes = received(server, "UserRemove", 2);
	ASSERT_EQ(removes.size(), 2);
	EXPECT_EQ(removes[0], fields({{"session", int(kBora)}, {"reason", "too loud"}, {"ban", false}}));
	EXPECT_EQ(removes[1], fields({{"session", int(kBora)}, {"reason", "spam"}, {"ban", true}}));
}

TEST_F(ContextMenuSessionTest, ChannelMenuAddsLinksListensAndRemoves) {
	TestServerProcess &server = startServer({}, menuScript());
	openSession(server);

	// A new sub-channel of the Lobby through the editor's add form.
	whenOpen< ACLEditor >([](ACLEditor &editor) {
		editor.qleChannelName->setText(QStringLiteral("Side room"));
		editor.accept();
	});
	ASSERT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("&Add...")));
	const QList< QJsonObject > created = received(server, "ChannelState", 1);
	ASSERT_EQ(created.size(), 1);
	EXPECT_EQ(created[0].value("parent").toInt(), 1);
	EXPECT_EQ(created[0].value("name").toString(), QStringLiteral("Side room"));
	// An editor opened through "&Add..." creates a permanent channel.
	EXPECT_FALSE(created[0].value("temporary").toBool());

	ASSERT_TRUE(chooseFromRow(channelRow(2), QStringLiteral("L&ink")));
	ASSERT_TRUE(chooseFromRow(channelRow(2), QStringLiteral("&Unlink")));
	// The first ChannelState was the creation; the link and unlink follow, both sent for channel
	// 0, the own channel after connecting.
	const QList< QJsonObject > links = received(server, "ChannelState", 3);
	ASSERT_EQ(links.size(), 3);
	EXPECT_EQ(links[1], fields({{"channel_id", 0}, {"links_add", QJsonArray{2}}}));
	EXPECT_EQ(links[2], fields({{"channel_id", 0}, {"links_remove", QJsonArray{2}}}));

	// Listening: the server's echo puts the own listener row below the Lobby, whose menu stops it.
	ASSERT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("&Listen To Channel")));
	ASSERT_TRUE(waitFor([&] {
		return window->userModel->channelListenerIndex(ClientUser::get(g_globalState->sessionId), Channel::get(1))
		    .isValid();
	}));
	// The listener row exists only after the server's echo, which is what the waitFor above waited
	// for.
	const QModelIndex listener =
	    window->userModel->channelListenerIndex(ClientUser::get(g_globalState->sessionId), Channel::get(1));
	ASSERT_TRUE(chooseFromRow(listener, QStringLiteral("&Listen To Channel")));
	QList< QJsonObject > states;
	ASSERT_TRUE(waitFor([&] {
		states = server.messages(QStringLiteral("UserState"));
		return states.size() >= 2 && states.last().contains(QStringLiteral("listening_channel_remove"));
	}));
	// Only the last two UserStates matter: the add from the channel menu and the remove from the
	// listener row.
	states = states.mid(states.size() - 2);
	EXPECT_EQ(states[0].value("listening_channel_add"), QJsonArray{1});
	EXPECT_EQ(states[1].value("listening_channel_remove"), QJsonArray{1});

	ASSERT_TRUE(chooseFromRow(channelRow(4), QStringLiteral("&Remove...")));
	const QList< QJsonObject > removed = received(server, "ChannelRemove", 1);
	ASSERT_EQ(removed.size(), 1);
	EXPECT_EQ(removed[0], fields({{"channel_id", 4}}));
}

TEST_F(ContextMenuSessionTest, AnEmptyChannelMessageIsNotSentAndALeavingUserIsNotActedOn) {
	TestServerProcess &server = startServer({}, menuScript());
	openSession(server);

	// The first dialog is accepted empty; since only one TextMessage arrives below, the empty one
	// was never sent.
	whenOpen< TextMessage >([](TextMessage &dialog) { dialog.accept(); });
	ASSERT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("&Send Message...")));
	whenOpen< TextMessage >([](TextMessage &dialog) {
		dialog.rteMessage->setText(QStringLiteral("hello lobby"), false);
		dialog.accept();
	});
	ASSERT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("&Send Message...")));
	const QList< QJsonObject > texts = received(server, "TextMessage", 1);
	ASSERT_EQ(texts.size(), 1);
	EXPECT_EQ(texts[0].value("message").toString(), QStringLiteral("hello lobby"));

	// Bora leaves while his menu is open and a newcomer gets his session; the chosen kick reaches
	// nobody.
	m_env.set("DRENOT_TEST_INPUT", "bye");
	const auto leaveAndReplace = [this] {
		PalvorProto::UserRemove remove;
		remove.set_session(kBora);
		// Raw control messages feed the removal and then a new user with the same session straight
		// into the window while the menu is open.
		window->dispatchControlMessage(8, QByteArray::fromStdString(remove.SerializeAsString()));
		PalvorProto::UserState newcomer;
		newcomer.set_session(kBora);
		newcomer.set_name("Mallory");
		newcomer.set_channel_id(1);
		window->dispatchControlMessage(9, QByteArray::fromStdString(newcomer.SerializeAsString()));
	};
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("&Kick..."), leaveAndReplace));
	// The join afterwards shows that the server has seen everything sent before it.
	ASSERT_TRUE(chooseFromRow(channelRow(2), QStringLiteral("&Join")));
	ASSERT_TRUE(waitFor([&] {
		const QList< QJsonObject > states = server.messages(QStringLiteral("UserState"));
		return !states.isEmpty() && states.last().value("channel_id").toInt() == 2;
	}));
	EXPECT_TRUE(server.messages(QStringLiteral("UserRemove")).isEmpty());
}

TEST_F(ContextMenuSessionTest, AnAvatarTooLargeOrNoImageIsRefusedWithAMessage) {
	const QString large = m_env.path(QStringLiteral("large.png"));
	const QString small = m_env.path(QStringLiteral("small.png"));
	const QString text = m_env.path(QStringLiteral("notes.png"));
	// 1025 pixels wide is the image expected to be refused for its size, as the warning text
	// checked below shows.
	ASSERT_TRUE(QImage(1025, 8, QImage::Format_RGB32).save(large, "PNG"));
	QImage tiny(16, 16, QImage::Format_RGB32);
	tiny.fill(Qt::red);
	ASSERT_TRUE(tiny.save(small, "PNG"));
	QFile notes(text);
	ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
	notes.write("not a picture");
	notes.close();
	// The file picker answers in order: the large image, the text file named .png, then the small
	// image, one per "Change &Avatar..." choice.
	m_env.set("DRENOT_TEST_FILE", QStringLiteral("%1;%2;%3").arg(large, text, small).toUtf8());
	TestServerProcess &server = startServer({}, menuScript());
	openSession(server);
	const int boxesBefore = boxes().size();

	ASSERT_TRUE(chooseFromMenu(window->qmSelf, QStringLiteral("Change &Avatar...")));
	ASSERT_TRUE(chooseFromMenu(window->qmSelf, QStringLiteral("Change &Avatar...")));
	ASSERT_TRUE(chooseFromMenu(window->qmSelf, QStringLiteral("Change &Avatar...")));
	const auto textures = [&server] {
		QList< QJsonObject > result;
		for (const QJsonObject &state : server.messages(QStringLiteral("UserState"))) {
			if (state.contains(QStringLiteral("texture"))) {
				result << state;
			}
		}
		return result;
	};
	ASSERT_TRUE(waitFor([&] { return !textures().isEmpty(); }));
	ASSERT_EQ(textures().size(), 1) << "only the small image is sent";
	QFile smallFile(small);
	ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
	// The texture is the small file's bytes as hex, so the PNG is expected to be sent as it is on
	// disk.
	EXPECT_EQ(textures()[0].value("texture").toString(), QString::fromLatin1(smallFile.readAll().toHex()));

	const QList< QJsonObject > shown = boxes().mid(boxesBefore);
	// Two boxes for the two refusals: a size warning naming 1025 × 8, then a non-empty message for
	// the file that is not an image.
	ASSERT_EQ(shown.size(), 2);
	EXPECT_TRUE(shown[0].value("text").toString().contains(QStringLiteral("1025 × 8")));
	EXPECT_EQ(shown[0].value("icon").toString(), QStringLiteral("warning"));
	EXPECT_FALSE(shown[1].value("text").toString().isEmpty());

	// The server's echo gives the own user the avatar, which can then be removed.
	ASSERT_TRUE(waitFor([] { return !ClientUser::get(g_globalState->sessionId)->textureHash.isEmpty(); }));
	ASSERT_TRUE(chooseFromMenu(window->qmSelf, QStringLiteral("Remo&ve Avatar")));
	ASSERT_TRUE(waitFor([&] { return textures().size() == 2; }));
	// Removing the avatar sends a texture field that is empty rather than missing.
	EXPECT_EQ(textures()[1].value("texture"), QJsonValue(""));
}

TEST_F(ContextMenuSessionTest, LocalChoicesComeBackAfterAReconnectAndARestart) {
	// Speech must be on for "Disable Te&xt-To-Speech" to be in the menu at all.
	g_globalState->settings.enable_tts = true;
	TestServerProcess &server = startServer({}, menuScript());
	openSession(server);
	// A click towards the loud end of the volume slider while the menu is open, then text-to-speech
	// off for him.
	int decibels = 0;
	const auto louder = [this, &decibels] {
		QSlider *slider = window->userLocalVolumeSlider->volumeSlider;
		// Clicks 3 pixels from the slider's right end while the menu is open; the slider's value
		// is in decibels.
		QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
		decibels = slider->value();
	};
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("Disable Te&xt-To-Speech"), louder));
	ASSERT_GT(decibels, 0);
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("&Local Mute")));
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("Ig&nore Messages")));
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("Add &Friend")));
	whenOpen< UserLocalNicknameDialog >([](UserLocalNicknameDialog &dialog) {
		dialog.qleUserLocalNickname->setText(QStringLiteral("Bee"));
		dialog.qbbUserLocalNickname->button(QDialogButtonBox::Ok)->click();
	});
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("Set Ni&ckname...")));
	// The nickname is applied once its dialog has closed and left the window's list.
	ASSERT_TRUE(waitFor([&] { return window->nicknameDialogs.isEmpty(); }));

	// Ceren has no certificate: her mute holds for this connection and the log says so.
	ASSERT_TRUE(chooseFromRow(userRow(41), QStringLiteral("&Local Mute")));
	// Session 41 has no certificate hash, so the mute holds only in memory; check() expects it
	// gone after a reconnect.
	EXPECT_TRUE(ClientUser::get(41)->localMute);

	const auto check = [&](const char *when) {
		const ClientUser *bora = ClientUser::get(kBora);
		ASSERT_NE(bora, nullptr) << when;
		EXPECT_TRUE(bora->localMute) << when;
		EXPECT_TRUE(bora->localIgnore) << when;
		EXPECT_EQ(bora->friendName.get(), QStringLiteral("Bora")) << when;
		EXPECT_EQ(bora->localNickname, QStringLiteral("Bee")) << when;
		EXPECT_TRUE(bora->localIgnoreTTS) << when;
		// Local volume is a factor derived from the decibels as 2^(dB/6): 6 dB gives 2.0 and 12 dB
		// gives 4.0.
		EXPECT_NEAR(bora->localVolume.load(), std::pow(2.0, decibels / 6.0), 1e-4) << when;
		const ClientUser *ceren = ClientUser::get(41);
		ASSERT_NE(ceren, nullptr) << when;
		EXPECT_FALSE(ceren->localMute) << when;
	};

	// Reconnect with the same window.
	endSession();
	openSession(server);
	check("after a reconnect");

	// Restart: a new window and a newly opened database over the same file, so that only what
	// was written comes back.
	endSession();
	// The global window pointer is cleared before the window is destroyed and the database pointer
	// before the database is. No global then points at a freed object.
	m_state->mainWindow = nullptr;
	m_window.reset();
	delete m_state->log;
	m_state->log = nullptr;
	g_globalState->database = nullptr;
	m_database.reset();
	// A new Database over the same "main" file, so only what was written to disk can come back.
	m_database = std::make_unique< Database >(QStringLiteral("main"));
	g_globalState->database = m_database.get();
	openWindow();
	openSession(server);
	check("after a restart");
	// The stored rows are keyed by the certificate hash, not by session or name.
	EXPECT_TRUE(m_database->isLocalMuted(kBoraHash));
	EXPECT_TRUE(m_database->isLocalIgnored(kBoraHash));
	EXPECT_TRUE(m_database->isLocalIgnoredTTS(kBoraHash));
	EXPECT_NEAR(m_database->userVolume(kBoraHash), std::pow(2.0, decibels / 6.0), 1e-4);
	EXPECT_EQ(m_database->getUserLocalNickname(kBoraHash), QStringLiteral("Bee"));
}

TEST_F(ContextMenuSessionTest, AServerDefinedActionNamesTheCurrentRowWhicheverMenuItComesFrom) {
	QJsonObject script = menuScript();
	// One action for the server, channel and user menus alike.
	script.insert("after_sync", QJsonArray{QJsonObject{
	                                {"type", "ContextActionModify"},
	                                {"fields", QJsonObject{{"action", "poke"}, {"text", "Poke"}, {"context", 7}}}}});
	TestServerProcess &server = startServer({}, script);
	openSession(server);
	// The action arrives after the sync, so the menus offer it only once the window has stored it.
	ASSERT_TRUE(waitFor([&] { return !window->serverContextActions.isEmpty(); }));

	const struct {
		const char *from;
		QModelIndex current;
		bool serverMenu;
		QJsonObject sent;
	} cases[] = {
	    {"server menu on a user row", userRow(kBora), true,
	     fields({{"action", "poke"}, {"session", int(kBora)}, {"channel_id", 1}})},
	    {"server menu on a channel row", channelRow(2), true, fields({{"action", "poke"}, {"channel_id", 2}})},
	    {"user menu", userRow(kBora), false, fields({{"action", "poke"}, {"session", int(kBora)}, {"channel_id", 1}})},
	    {"channel menu", channelRow(3), false, fields({{"action", "poke"}, {"channel_id", 3}})},
	};
	for (const auto &c : cases) {
		const int before = server.messages(QStringLiteral("ContextAction")).size();
		if (c.serverMenu) {
			// The server menu has no row of its own; it acts on the tree's current row, set here.
			window->qtvUsers->setCurrentIndex(c.current);
			ASSERT_TRUE(chooseFromMenu(window->qmServer, QStringLiteral("Poke"))) << c.from;
		} else {
			ASSERT_TRUE(chooseFromRow(c.current, QStringLiteral("Poke"))) << c.from;
		}
		const QList< QJsonObject > sent = received(server, "ContextAction", before + 1);
		ASSERT_EQ(sent.size(), before + 1) << c.from;
		// Compared as compact JSON text, which is readable in failure output; QJsonObject keeps
		// its keys sorted, so field order cannot differ.
		EXPECT_EQ(QJsonDocument(sent.last()).toJson(QJsonDocument::Compact).toStdString(),
		          QJsonDocument(c.sent).toJson(QJsonDocument::Compact).toStdString())
		    << c.from;
	}
}

TEST_F(ContextMenuSessionTest, ChannelEntriesCopyTheLinkFilterAndUnlinkEverything) {
	QJsonObject script = menuScript();
	script.insert(
	    "channels",
	    QJsonArray{
	        QJsonObject{{"channel_id", 0}, {"name", "Hall"}},
	        QJsonObject{{"channel_id", 1}, {"parent", 0}, {"name", "Lobby"}, {"position", 0}},
	        QJsonObject{
	            {"channel_id", 2}, {"parent", 0}, {"name", "Games"}, {"position", 1}, {"links", QJsonArray{1, 3}}},
	        QJsonObject{{"channel_id", 3}, {"parent", 1}, {"name", "Quiet corner"}},
	    });
	TestServerProcess &server = startServer({}, script);
	openSession(server);

	// The link of a channel two levels down: its path below the root, the root's name as title.
	QApplication::clipboard()->clear();
	ASSERT_TRUE(chooseFromRow(channelRow(3), QStringLiteral("&Copy URL")));
	const QMimeData *copied = QApplication::clipboard()->mimeData();
	ASSERT_TRUE(copied && copied->hasUrls());
	const QUrl url = copied->urls().first();
	EXPECT_EQ(url.scheme(), QStringLiteral("palvor"));
	EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
	EXPECT_EQ(url.port(), int(server.port));
	EXPECT_EQ(url.path(), QStringLiteral("/Lobby/Quiet corner"));
	EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("title")), QStringLiteral("Hall"));
	// The plain-text copy is the encoded URL, so pasting as text gives the same link.
	EXPECT_EQ(copied->text(), QString::fromLatin1(url.toEncoded()));

	// Hide and pin: the channel's mode, and the marks the menu shows the next time.
	const struct {
		const char *entry;
		ChannelFilterMode mode;
		const char *hide;
		const char *pin;
	} filters[] = {
	    {"&Hide When Filtering", ChannelFilterMode::Hide, "&Hide When Filtering [x]", "&Pin When Filtering"},
	    {"&Pin When Filtering", ChannelFilterMode::Pin, "&Hide When Filtering", "&Pin When Filtering [x]"},
	    {"&Pin When Filtering", ChannelFilterMode::Normal, "&Hide When Filtering", "&Pin When Filtering"},
	};
	// The third row picks Pin again while Pin is set, which is expected to go back to Normal with
	// neither entry checked.
	for (const auto &f : filters) {
		ASSERT_TRUE(chooseFromRow(channelRow(2), QString::fromUtf8(f.entry))) << f.entry;
		EXPECT_EQ(Channel::get(2)->filterMode, f.mode) << f.entry;
		QStringList shown;
		const auto read = [&shown] {
			for (const QAction *action : QApplication::activePopupWidget()->actions()) {
				shown << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
			}
		};
		// No entry has this text, so read() runs on the open menu and choose() closes it; the
		// false result is ignored on purpose.
		chooseFromRow(channelRow(2), QStringLiteral("(only read)"), read);
		EXPECT_TRUE(shown.contains(QString::fromUtf8(f.hide))) << shown.join('|').toStdString();
		EXPECT_TRUE(shown.contains(QString::fromUtf8(f.pin))) << shown.join('|').toStdString();
	}

	// The channel filter from the Configure menu.
	for (const bool on : {true, false}) {
		ASSERT_TRUE(chooseFromMenu(window->qmConfig, QStringLiteral("Channel &Filter")));
		EXPECT_EQ(g_globalState->settings.filter_active, on);
		EXPECT_EQ(window->qtvUsers->accessibleName(),
		          on ? QStringLiteral("Filtered channels and users") : QStringLiteral("Channels and users"));
	}

	// In Games, whose links all go in one message.
	ASSERT_TRUE(chooseFromRow(channelRow(2), QStringLiteral("&Join")));
	ASSERT_TRUE(waitFor([] { return ClientUser::get(g_globalState->sessionId)->channel == Channel::get(2); }));
	const int before = server.messages(QStringLiteral("ChannelState")).size();
	ASSERT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("U&nlink All")));
	const QList< QJsonObject > states = received(server, "ChannelState", before + 1);
	ASSERT_EQ(states.size(), before + 1);
	EXPECT_EQ(states.last().value("channel_id").toInt(), 2);
	QList< int > removed;
	for (const QJsonValue &id : states.last().value("links_remove").toArray()) {
		removed << id.toInt();
	}
	// Sorted because the order of the removed links in the message is not fixed.
	std::sort(removed.begin(), removed.end());
	EXPECT_EQ(removed, (QList< int >{1, 3}));
}

TEST_F(ContextMenuSessionTest, AnotherUsersCommentIsShownCheckedAndNotForAUserWhoLeft) {
	const QString hostile =
	    QStringLiteral("<b>bold words</b><img src=\"/dev/zero\"><script>alert('x')</script>"
	                   "<a href=\"javascript:alert(1)\">js link</a><a href=\"file:///etc/passwd\">file link</a>"
	                   "<a href=\"https://example.org/\">web link</a>");
	// The hostile comment goes to the user at position 1, session 41, who has no certificate.
	TestServerProcess &server = startServer({}, withUserField(menuScript(), 1, QStringLiteral("comment"), hostile));
	openSession(server);

	ASSERT_TRUE(chooseFromRow(userRow(41), QStringLiteral("Vie&w Comment")));
	TextMessage *view = nullptr;
	ASSERT_TRUE(waitFor([&] {
		for (QWidget *widget : QApplication::topLevelWidgets()) {
			if (auto *shown = qobject_cast< TextMessage * >(widget); shown && shown->isVisible()) {
				view = shown;
			}
		}
		return view != nullptr;
	}));
	EXPECT_EQ(view->windowTitle(), QStringLiteral("View comment on user Ceren"));
	EXPECT_TRUE(view->rteMessage->qteRichText->isReadOnly());
	const QString html = view->rteMessage->qteRichText->toHtml();
	const QString plain = view->rteMessage->qteRichText->toPlainText();
	EXPECT_TRUE(plain.contains(QStringLiteral("bold words"))) << plain.toStdString();
	EXPECT_TRUE(html.contains(QStringLiteral("https://example.org/"))) << html.toStdString();
	// Each of these pieces must be absent from the shown HTML, while the plain text and the web
	// link stay.
	for (const char *gone : {"/dev/zero", "javascript:", "file:", "alert"}) {
		EXPECT_FALSE(html.contains(QLatin1String(gone))) << gone << " in " << html.toStdString();
	}
	view->close();
	// Back in the main window, as a person clicks into it.
	QApplication::setActiveWindow(window);
	waitFor([] { return false; }, 200);

	// Bora (whose comment only his hash names) leaves while his menu is open and a newcomer gets
	// his session: the view asks the server for nobody's comment and opens nothing.
	const auto leaveAndReplace = [this] {
		PalvorProto::UserRemove remove;
		remove.set_session(kBora);
		window->dispatchControlMessage(8, QByteArray::fromStdString(remove.SerializeAsString()));
		PalvorProto::UserState newcomer;
		newcomer.set_session(kBora);
		newcomer.set_name("Mallory");
		newcomer.set_channel_id(1);
		// The newcomer has a 20-byte comment hash of its own, so a request for the newcomer's
		// comment would be counted below.
		newcomer.set_comment_hash(std::string(20, '\x22'));
		window->dispatchControlMessage(9, QByteArray::fromStdString(newcomer.SerializeAsString()));
	};
	const auto commentRequests = [&server] {
		int count = 0;
		for (const QJsonObject &request : server.messages(QStringLiteral("RequestBlob"))) {
			// Only blob requests for a session comment are counted; other blob requests do not
			// change the result.
			count += request.contains(QStringLiteral("session_comment")) ? 1 : 0;
		}
		return count;
	};
	const int requestsBefore = commentRequests();
	ASSERT_TRUE(chooseFromRow(userRow(kBora), QStringLiteral("Vie&w Comment"), leaveAndReplace));
	// The join afterwards shows that the server has seen everything sent before it.
	ASSERT_TRUE(chooseFromRow(channelRow(2), QStringLiteral("&Join")));
	ASSERT_TRUE(waitFor([&] {
		const QList< QJsonObject > states = server.messages(QStringLiteral("UserState"));
		return !states.isEmpty() && states.last().value("channel_id").toInt() == 2;
	}));
	// No new comment request and no visible TextMessage, so the choice made on the departed user
	// opened nothing.
	EXPECT_EQ(commentRequests(), requestsBefore);
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		EXPECT_FALSE(qobject_cast< TextMessage * >(widget) && widget->isVisible());
	}
}

TEST_F(ContextMenuSessionTest, TheChannelEditorSendsAGroupAndAnEntryThatTheServerKeeps) {
	// Bora is registered (id 5) and connected; Zeynep is registered and away. The Lobby has an
	// inherited entry for the admins and an inherited admin group with Bora in it.
	QJsonObject script = withUserField(menuScript(), 0, QStringLiteral("user_id"), 5);
	script.insert(QStringLiteral("registered"),
	              QJsonArray{QJsonObject{{"name", "Zeynep"}, {"user_id", 17}, {"password", "pw"}}});
	script.insert(
	    QStringLiteral("channels"),
	    QJsonArray{QJsonObject{{"channel_id", 0}, {"name", "Root"}},
	               QJsonObject{
	                   {"channel_id", 1},
	                   {"parent", 0},
	                   {"name", "Lobby"},
	                   {"acl", QJsonObject{{"acls", QJsonArray{QJsonObject{{"group", "admin"}, {"grant", 1}}}},
	                                       {"groups", QJsonArray{QJsonObject{{"name", "admin"},
	                                                                         {"inherited_members", QJsonArray{5}}}}}}}},
	               QJsonObject{{"channel_id", 2}, {"parent", 0}, {"name", "Games"}}});
	TestServerProcess &server = startServer({}, script);
	openSession(server);

	const auto openEditor = [&]() -> ACLEditor * {
		// Keeping the previous editor lets the wait below tell a newly opened editor from the old
		// one.
		const QPointer< ACLEditor > before = window->aclEditor;
		EXPECT_TRUE(chooseFromRow(channelRow(1), QStringLiteral("&Edit...")));
		EXPECT_TRUE(waitFor(
		    [&] { return window->aclEditor && window->aclEditor != before && window->aclEditor->isVisible(); }, 5000));
		return window->aclEditor;
	};
	ACLEditor *editor = openEditor();
	ASSERT_TRUE(editor);
	// The editor opens on its second tab.
	EXPECT_EQ(editor->qtwTab->currentIndex(), 1);
	EXPECT_TRUE(editor->windowTitle().endsWith(QStringLiteral(" - Edit Lobby"))) << editor->windowTitle().toStdString();

	// A new group with the connected Bora and Zeynep, whose name the server resolves.
	typeAndReturn(editor->qcbGroupList, QStringLiteral("Mods"));
	for (const char *name : {"bora", "Zeynep"}) {
		QTest::keyClicks(editor->qcbGroupAdd, QString::fromLatin1(name));
		clickLikeAPerson(editor->qpbGroupAddAdd);
	}
	// The scripted server answers with the name as asked; the resolved member is shown upright.
	ASSERT_TRUE(waitFor(
	    [&] {
		    return rowTexts(editor->qlwGroupAdd) == QStringList({"Bora", "zeynep"}) &&
		           editor->qlwGroupAdd->item(1)->data(Qt::UserRole).toInt() == 17;
	    },
	    5000))
	    << rowTexts(editor->qlwGroupAdd).join(',').toStdString();
	// Only the away user's name goes to the server, lower-cased; the connected user is resolved
	// without a query.
	EXPECT_EQ(received(server, "QueryUsers", 1).at(0), fields({{"names", QJsonArray{"zeynep"}}}));

	// An entry that lets the new group speak.
	editor->qtwTab->setCurrentIndex(2);
	clickLikeAPerson(editor->qpbACLAdd);
	typeAndReturn(editor->qcbACLGroup, QStringLiteral("mods"));
	// The row index of the speak permission, used for both allow and deny boxes; it must exist.
	const int speak = editor->permissionRows().indexOf(0x8);
	ASSERT_GE(speak, 0);
	clickLikeAPerson(editor->allowBoxes.at(speak));
	clickLikeAPerson(editor->qdbbButtons->button(QDialogButtonBox::Ok));

	QList< QJsonObject > lists;
	ASSERT_TRUE(waitFor(
	    [&] {
		    lists = server.messages(QStringLiteral("ACL"));
		    // The editor's own query for the ACL is skipped by waiting for a message that is not a
		    // query.
		    return !lists.isEmpty() && !lists.last().value("query").toBool();
	    },
	    5000));
	EXPECT_EQ(
	    lists.last(),
	    fields(
	        {{"channel_id", 1},
	         {"inherit_acls", true},
	         {"groups", QJsonArray{QJsonObject{
	                        {"name", "mods"}, {"inherit", true}, {"inheritable", true}, {"add", QJsonArray{5, 17}}}}},
	         {"acls",
	          QJsonArray{QJsonObject{
	              {"apply_here", true}, {"apply_subs", true}, {"group", "mods"}, {"grant", 8}, {"deny", 0}}}}}));
	// Only the ACL changed, so pressing OK sends no ChannelState.
	EXPECT_TRUE(server.messages(QStringLiteral("ChannelState")).isEmpty());

	// Opened again, the editor shows what the server kept.
	editor = openEditor();
	ASSERT_TRUE(editor);
	typeAndReturn(editor->qcbGroupList, QStringLiteral("mods"));
	// On reopening, the away member's name is not known, so the member shows as "#17".
	EXPECT_EQ(rowTexts(editor->qlwGroupAdd), QStringList({"#17", "Bora"}));
	editor->qtwTab->setCurrentIndex(2);
	EXPECT_EQ(rowTexts(editor->qlwACLs), QStringList({"@all", "@admin", "@mods"}));
	editor->qlwACLs->setCurrentRow(2);
	EXPECT_TRUE(editor->allowBoxes.at(speak)->isChecked());
	EXPECT_FALSE(editor->denyBoxes.at(speak)->isChecked());
}
