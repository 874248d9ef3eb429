// The talking window as the program drives it: the main window's handlers make the users and wire
// their signals, talk states come from another thread as the audio threads send them.

#include "ManualCountdownClock.h"
#include "MessageHandlerFixture.h"

#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "ui/config/ConfigDialog.h"
#include "ui/main/TalkingUI.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <thread>

namespace {

/// A main window that records the context menus asked of it (the menus themselves are its own).
class MenuRecordingWindow : public MainWindow {
	Q_OBJECT
public:
	/// The tree's current user at each request; null for a channel row.
	QList< ClientUser * > menuUsers;

public slots:
	void showTreeContextMenu(const QPoint &, bool usePositionForGettingContext) {
		EXPECT_FALSE(usePositionForGettingContext);
		menuUsers << userModel->getSelectedUser();
	}
};

QString plain(const QString &html) {
	return QTextDocumentFragment::fromHtml(html).toPlainText();
}

class TalkingUITest : public MessageHandlersTest {
protected:
	std::unique_ptr< MainWindow > makeWindow() override { return std::make_unique< MenuRecordingWindow >(); }

	void SetUp() override {
		MessageHandlersTest::SetUp();
		state->channelListenerManager = std::make_shared< ChannelListenerManager >();
		state->settings.silent_user_lifetime = 10;
		// Start-up makes the window after the main window and connects what the window cannot.
		talking = std::make_unique< TalkingUI >(*state, &clock);
		state->talkingUI = talking.get();
		wireAsStartUp();
		startSession();
	}
	void TearDown() override {
		state->talkingUI = nullptr;
		talking.reset();
		MessageHandlersTest::TearDown();
	}

	void wireAsStartUp() {
		QObject::connect(window.get(), &MainWindow::serverSynchronized, talking.get(),
		                 &TalkingUI::on_serverSynchronized);
		QObject::connect(window.get(), &MainWindow::userAddedChannelListener, talking.get(),
		                 &TalkingUI::on_channelListenerAdded);
		QObject::connect(window.get(), &MainWindow::userRemovedChannelListener, talking.get(),
		                 &TalkingUI::on_channelListenerRemoved);
		QObject::connect(state->channelListenerManager.get(), &ChannelListenerManager::localVolumeAdjustmentsChanged,
		                 talking.get(), &TalkingUI::on_channelListenerLocalVolumeAdjustmentChanged);
	}

	MenuRecordingWindow &menuWindow() { return static_cast< MenuRecordingWindow & >(*window); }

	/// The user's talk state changes on another thread, as the audio threads change it.
	void talk(unsigned int session, Settings::TalkState talkState) {
		ClientUser *user = ClientUser::get(session);
		ASSERT_NE(user, nullptr) << session;
		std::thread([user, talkState] { user->setTalking(talkState); }).join();
		QCoreApplication::processEvents();
	}

	/// Lets the lifetimes run for the time, then the event loop remove what expired.
	void elapse(int milliseconds) {
		clock.advance(milliseconds);
		QCoreApplication::processEvents();
	}

	/// The window's boxes as "title|row,row", in display order; the row texts as shown.
	QStringList describe() const {
		QStringList boxes;
		QLayout *layout = talking->layout();
		int index = 0;
		for (const auto &box : talking->containers()) {
			// The widgets stand in the order of the boxes.
			EXPECT_EQ(layout->itemAt(index++)->widget(), box->widget());
			QStringList rows;
			for (const auto &entry : box->entries()) {
				rows << plain(entry->displayText());
			}
			boxes << box->name() + QLatin1Char('|') + rows.join(QLatin1Char(','));
		}
		return boxes;
	}

	TalkingUIUser *row(unsigned int session) const { return talking->findUser(session); }

	/// A click at the centre of the widget, delivered through the window system's path.
	void click(const QWidget *target, Qt::MouseButton button = Qt::LeftButton) {
		const QPoint at = target->mapTo(talking.get(), target->rect().center());
		clickAt(at, button);
	}
	void clickAt(const QPoint &at, Qt::MouseButton button = Qt::LeftButton) {
		QTest::mouseClick(talking->windowHandle(), button, Qt::NoModifier, at);
		QCoreApplication::processEvents();
	}

	void showWindow() {
		window->qaTalkingUIToggle->trigger();
		ASSERT_TRUE(talking->isVisible());
		ASSERT_TRUE(QTest::qWaitForWindowExposed(talking.get()));
	}

	ManualCountdownClock clock;
	std::unique_ptr< TalkingUI > talking;
};

TEST_F(TalkingUITest, TalkingUsersAppearInTheBoxOfTheirChannel) {
	EXPECT_TRUE(describe().isEmpty());
	talk(3, Settings::TalkState::Whispering);
	talk(2, Settings::TalkState::Talking);
	EXPECT_EQ(describe(), QStringList{"/Root/Games|bob,cem"});
	// The local user's box comes first, the local user in bold.
	talk(1, Settings::TalkState::Talking);
	EXPECT_EQ(describe(), (QStringList{"/Root/Lobby|me", "/Root/Games|bob,cem"}));
	EXPECT_TRUE(row(1)->displayText().startsWith(QLatin1String("<b>")));
	EXPECT_FALSE(row(2)->displayText().contains(QLatin1String("<b>")));

	// Each row shows its talk state.
	const struct {
		Settings::TalkState state;
		const char *icon;
	} icons[] = {{Settings::TalkState::Talking, "talking_on.svg"},
	             {Settings::TalkState::Whispering, "talking_whisper.svg"},
	             {Settings::TalkState::Shouting, "talking_alt.svg"},
	             {Settings::TalkState::MutedTalking, "talking_muted.svg"},
	             {Settings::TalkState::Passive, "talking_off.svg"}};
	for (const auto &c : icons) {
		talk(2, c.state);
		const QPixmap shown = row(2)->iconLabel().pixmap(Qt::ReturnByValue);
		ASSERT_FALSE(shown.isNull());
		const int size = talking->iconSize();
		EXPECT_EQ(shown.size(), QSize(size, size));
		EXPECT_EQ(shown.toImage(), QIcon(QStringLiteral("skin:") + QLatin1String(c.icon)).pixmap(size, size).toImage())
		    << c.icon;
		EXPECT_EQ(row(2)->talkingState(), c.state);
	}
}

TEST_F(TalkingUITest, SilentRowsExpireAfterTheLifetimeUnlessTheSettingsKeepThem) {
	talk(2, Settings::TalkState::Talking);
	talk(2, Settings::TalkState::Passive);
	elapse(9999);
	ASSERT_NE(row(2), nullptr);
	elapse(1);
	EXPECT_EQ(row(2), nullptr);
	EXPECT_TRUE(describe().isEmpty()) << "the emptied box goes too";

	// Talking again within the lifetime keeps the row; it counts down again from the next silence.
	talk(2, Settings::TalkState::Talking);
	talk(2, Settings::TalkState::Passive);
	elapse(6000);
	talk(2, Settings::TalkState::Shouting);
	elapse(60000);
	ASSERT_NE(row(2), nullptr);
	talk(2, Settings::TalkState::Passive);
	elapse(9000);
	ASSERT_NE(row(2), nullptr);
	elapse(1000);
	EXPECT_EQ(row(2), nullptr);

	struct Case {
		bool usersAlwaysVisible;
		bool localStaysVisible;
		unsigned int session;
		bool stays;
	};
	const Case cases[] = {
	    {true, false, 2, true}, {false, true, 1, true}, {false, true, 2, false}, {false, false, 1, false}};
	for (const Case &c : cases) {
		state->settings.users_always_visible = c.usersAlwaysVisible;
		state->settings.local_user_stays_visible = c.localStaysVisible;
		talk(c.session, Settings::TalkState::Talking);
		talk(c.session, Settings::TalkState::Passive);
		elapse(100000);
		EXPECT_EQ(row(c.session) != nullptr, c.stays) << c.usersAlwaysVisible << c.localStaysVisible << c.session;
		talking->on_serverDisconnected();
	}
}

TEST_F(TalkingUITest, SettingsAreAppliedAgainAndATalkingRowNeverExpires) {
	addChannel(4, 0, "Community Hub");
	addChannel(5, 4, "Gaming Lounge");
	addUser(6, "dan", 5);
	talk(6, Settings::TalkState::Talking);
	talk(2, Settings::TalkState::Talking);
	EXPECT_EQ(describe(), (QStringList{"/Root/Games|bob", "Com...ub/Gaming Lounge|dan"}));
	const int iconSize = talking->iconSize();
	const QString fontSheet = talking->containers().front()->widget()->styleSheet();

	Settings &settings = state->settings;
	settings.channel_hierarchy_depth = 0;
	settings.abbreviate_current_channel_name = true;
	settings.max_channel_name_length = 8;
	settings.relative_font_size = 50;
	settings.silent_user_lifetime = 1;
	talking->on_settingsChanged();
	// New titles, and the boxes sorted by them.
	EXPECT_EQ(describe(), (QStringList{"Gam...ge|dan", "Games|bob"}));
	EXPECT_EQ(talking->iconSize(), std::max(1, iconSize / 2));
	EXPECT_EQ(row(2)->iconLabel().pixmap(Qt::ReturnByValue).width(), talking->iconSize());
	EXPECT_NE(talking->containers().front()->widget()->styleSheet(), fontSheet);
	const QFont font = talking->font();
	const int half = std::max(1, (font.pixelSize() > 0 ? font.pixelSize() : font.pointSize()) / 2);
	EXPECT_TRUE(
	    talking->containers().front()->widget()->styleSheet().contains(QStringLiteral("font-size: %1").arg(half)))
	    << talking->containers().front()->widget()->styleSheet().toStdString();

	// Rows whose users talk stay however long the new lifetime is; silent ones go after it.
	elapse(60000);
	ASSERT_NE(row(2), nullptr);
	ASSERT_NE(row(6), nullptr);
	talk(2, Settings::TalkState::Passive);
	elapse(999);
	ASSERT_NE(row(2), nullptr);
	elapse(1);
	EXPECT_EQ(row(2), nullptr);

	// Every user gets a row, and none expires.
	settings.users_always_visible = true;
	talking->on_settingsChanged();
	for (unsigned int session : {1u, 2u, 3u, 6u}) {
		EXPECT_NE(row(session), nullptr) << session;
	}
	elapse(60000);
	EXPECT_EQ(describe().size(), 3);
	// Back off: the silent rows count down from now, the talking one stays.
	settings.users_always_visible = false;
	talking->on_settingsChanged();
	elapse(1000);
	EXPECT_EQ(describe(), QStringList{"Gam...ge|dan"});
}

TEST_F(TalkingUITest, ApplyInTheSettingsDialogReachesTheWindow) {
	talk(2, Settings::TalkState::Talking);
	ASSERT_NE(row(2), nullptr);
	const int iconSize = talking->iconSize();
	state->settings.relative_font_size = 50;
	bool applied = false;
	QTimer::singleShot(0, window.get(), [&] {
		auto *dialog = qobject_cast< ConfigDialog * >(QApplication::activeModalWidget());
		ASSERT_NE(dialog, nullptr) << "Configure > Settings runs the dialog modally";
		auto *buttons = dialog->findChild< QDialogButtonBox * >(QStringLiteral("dialogButtonBox"));
		QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
		applied = talking->iconSize() == std::max(1, iconSize / 2);
		dialog->reject();
	});
	window->qaConfigDialog->trigger();
	EXPECT_TRUE(applied) << "the talking window follows Apply while the dialog is still open";
	EXPECT_EQ(row(2)->iconLabel().pixmap(Qt::ReturnByValue).width(), talking->iconSize());
}

TEST_F(TalkingUITest, TheSelectionFollowsTheTreeBothWays) {
	talk(2, Settings::TalkState::Talking);
	talk(3, Settings::TalkState::Talking);
	showWindow();
	QItemSelectionModel *selection = window->qtvUsers->selectionModel();

	// The tree selects: the row is marked.
	window->qtvUsers->setCurrentIndex(window->userModel->index(ClientUser::get(2)));
	EXPECT_TRUE(row(2)->widget()->property("selected").toBool());
	ASSERT_NE(dynamic_cast< const UserSelection * >(talking->currentSelection()), nullptr);

	// A click selects in the tree, once: no echo back and forth.
	QSignalSpy changes(selection, &QItemSelectionModel::currentChanged);
	click(row(3)->widget());
	EXPECT_EQ(window->userModel->getSelectedUser(), ClientUser::get(3));
	EXPECT_EQ(changes.size(), 1);
	EXPECT_TRUE(row(3)->widget()->property("selected").toBool());
	EXPECT_FALSE(row(2)->widget()->property("selected").toBool());

	// A click on the box outside its rows selects the channel.
	const QWidget *box = talking->findContainer(2)->widget();
	clickAt(box->mapTo(talking.get(), QPoint(box->width() / 2, 3)));
	EXPECT_EQ(window->userModel->getSelectedChannel(), Channel::get(2));
	ASSERT_NE(dynamic_cast< const ChannelSelection * >(talking->currentSelection()), nullptr);

	// A user without a row selected in the tree: nothing is selected here.
	window->qtvUsers->setCurrentIndex(window->userModel->index(ClientUser::get(1)));
	EXPECT_EQ(talking->currentSelection(), nullptr);

	// A right click on a row opens the tree's menu for that user; on empty space it clears the
	// selection and opens nothing.
	click(row(2)->widget(), Qt::RightButton);
	QCoreApplication::processEvents();
	EXPECT_EQ(menuWindow().menuUsers, QList< ClientUser * >{ClientUser::get(2)});
	clickAt(QPoint(1, 1), Qt::RightButton);
	QCoreApplication::processEvents();
	EXPECT_EQ(talking->currentSelection(), nullptr);
	EXPECT_EQ(menuWindow().menuUsers.size(), 1);

	// The selected row goes: so does its selection.
	click(row(3)->widget());
	PalvorProto::UserRemove gone;
	gone.set_session(3);
	deliver(TCPMessageType::UserRemove, gone);
	QCoreApplication::processEvents();
	EXPECT_EQ(row(3), nullptr);
	const auto *left = dynamic_cast< const UserSelection * >(talking->currentSelection());
	EXPECT_TRUE(!left || left->session() != 3u);
}

TEST_F(TalkingUITest, RowsFollowMovesRenamesDeparturesAndTheConnection) {
	talk(2, Settings::TalkState::Talking);
	PalvorProto::UserState move = stateOf(2, 2);
	move.set_channel_id(1);
	deliver(move);
	EXPECT_EQ(describe(), QStringList{"/Root/Lobby|bob"});

	// A new name shows with the next talk state, in a fresh row sorted by it.
	talk(3, Settings::TalkState::Talking);
	PalvorProto::UserState rename = stateOf(2, 2);
	rename.set_name("zoe");
	deliver(rename);
	talk(2, Settings::TalkState::Whispering);
	EXPECT_EQ(describe(), (QStringList{"/Root/Games|cem", "/Root/Lobby|zoe"}));

	PalvorProto::UserRemove gone;
	gone.set_session(2);
	deliver(TCPMessageType::UserRemove, gone);
	QCoreApplication::processEvents();
	EXPECT_EQ(describe(), QStringList{"/Root/Games|cem"});

	// The end of the connection empties the window.
	window->createServerHandler();
	emit state->serverHandler->disconnected(QAbstractSocket::RemoteHostClosedError, QString());
	QCoreApplication::processEvents();
	EXPECT_TRUE(describe().isEmpty());
}

TEST_F(TalkingUITest, ATalkStateStillQueuedWhenItsUserLeftAddsNoRow) {
	// The audio thread's change waits in the event queue while the server removes the user.
	ClientUser *bob = ClientUser::get(2);
	ASSERT_NE(bob, nullptr);
	std::thread([bob] { bob->setTalking(Settings::TalkState::Talking); }).join();
	PalvorProto::UserRemove gone;
	gone.set_session(2);
	window->dispatchControlMessage(static_cast< unsigned int >(TCPMessageType::UserRemove),
	                               QByteArray::fromStdString(gone.SerializeAsString()));
	QCoreApplication::processEvents();
	EXPECT_EQ(row(2), nullptr);
	EXPECT_TRUE(describe().isEmpty());

	// The users who stay still show.
	talk(3, Settings::TalkState::Talking);
	EXPECT_EQ(describe(), QStringList{"/Root/Games|cem"});
}

TEST_F(TalkingUITest, ALocalVolumeSetInTheUserMenuShowsInTheRow) {
	talk(2, Settings::TalkState::Talking);
	talk(3, Settings::TalkState::Talking);
	EXPECT_EQ(plain(row(2)->displayText()), QStringLiteral("bob"));

	// The menu for bob, filled as it is about to show, and a click at the loud end of its slider.
	window->qtvUsers->setCurrentIndex(window->userModel->index(ClientUser::get(2)));
	emit window->qmUser->aboutToShow();
	QSlider *slider = window->userLocalVolumeSlider->volumeSlider;
	QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
	const int decibels = slider->value();
	ASSERT_GT(decibels, 0);
	// The row is rich text, which shows the three spaces before the adjustment as one.
	EXPECT_EQ(plain(row(2)->displayText()).simplified(), QStringLiteral("bob |+%1|").arg(decibels));
	EXPECT_EQ(plain(row(3)->displayText()), QStringLiteral("cem"));
}

TEST_F(TalkingUITest, StatusIconsShowMuteAndDeafen) {
	// A user muted before the row is made shows it at once.
	PalvorProto::UserState muted = stateOf(3);
	muted.set_self_mute(true);
	deliver(muted);
	talk(3, Settings::TalkState::Talking);
	const int size = talking->iconSize();
	ASSERT_TRUE(row(3)->statusLabel().isVisibleTo(row(3)->widget()));
	EXPECT_EQ(row(3)->statusLabel().pixmap(Qt::ReturnByValue).size(), QSize(size, size));

	talk(2, Settings::TalkState::Talking);
	EXPECT_FALSE(row(2)->statusLabel().isVisibleTo(row(2)->widget()));
	PalvorProto::UserState server = stateOf(2, 1);
	server.set_deaf(true);
	deliver(server);
	// Server muted and server deafened (deafening mutes).
	ASSERT_TRUE(row(2)->statusLabel().isVisibleTo(row(2)->widget()));
	EXPECT_EQ(row(2)->statusLabel().pixmap(Qt::ReturnByValue).size(), QSize(2 * size, size));
	EXPECT_GE(row(2)->widget()->layout()->indexOf(const_cast< QLabel * >(&row(2)->statusLabel())), 0);
	server.set_deaf(false);
	server.set_mute(false);
	deliver(server);
	EXPECT_FALSE(row(2)->statusLabel().isVisibleTo(row(2)->widget()));
	EXPECT_LT(row(2)->widget()->layout()->indexOf(const_cast< QLabel * >(&row(2)->statusLabel())), 0);
}

TEST_F(TalkingUITest, LocalListenersShowAfterTheUsersOfTheirBox) {
	state->settings.display_local_listeners = true;
	talk(2, Settings::TalkState::Talking);
	PalvorProto::UserState listen = stateOf(1, 1);
	listen.add_listening_channel_add(2);
	deliver(listen);
	talk(3, Settings::TalkState::Talking);
	EXPECT_EQ(describe(), QStringList{"/Root/Games|bob,cem,me"});
	const TalkingUIEntry *listener = talking->findContainer(2)->getEntry(1, TalkingUIEntryType::Listener);
	ASSERT_NE(listener, nullptr);
	EXPECT_TRUE(listener->displayText().startsWith(QLatin1String("<i>")));

	// Another user's listening shows nothing; the setting off shows nothing.
	PalvorProto::UserState other = stateOf(3, 3);
	other.add_listening_channel_add(1);
	deliver(other);
	EXPECT_EQ(talking->findContainer(1), nullptr);

	// After synchronisation the listeners are made again from the registry.
	emit window->serverSynchronized();
	EXPECT_EQ(describe(), QStringList{"/Root/Games|bob,cem,me"});

	PalvorProto::UserState stop = stateOf(1, 1);
	stop.add_listening_channel_remove(2);
	deliver(stop);
	EXPECT_EQ(describe(), QStringList{"/Root/Games|bob,cem"});
}

TEST_F(TalkingUITest, OutsideNamesAreShownAsText) {
	const QString names[] = {QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("<b>x"),
	                         QStringLiteral("a & b")};
	addUser(7, names[0].toUtf8().constData(), 2);
	addUser(8, names[1].toUtf8().constData(), 2);
	addUser(9, names[2].toUtf8().constData(), 2);
	addChannel(6, 0, "Tea & <i>cake</i>");
	PalvorProto::UserState move = stateOf(9);
	move.set_channel_id(6);
	deliver(move);
	for (unsigned int session : {7u, 8u, 9u}) {
		talk(session, Settings::TalkState::Talking);
	}
	showWindow();
	for (unsigned int session : {7u, 8u, 9u}) {
		const QString text = row(session)->displayText();
		EXPECT_EQ(plain(text), names[session - 7]);
		EXPECT_FALSE(text.contains(QLatin1String("<img")));
		EXPECT_FALSE(text.contains(QLatin1String("<b>")));
	}
	// A box title is plain text; its "&" is a character, not a shortcut mark.
	const auto *box = static_cast< const QGroupBox * >(talking->findContainer(6)->widget());
	EXPECT_EQ(box->title(), QStringLiteral("/Root/Tea && <i>cake</i>"));
	EXPECT_EQ(talking->findContainer(6)->name(), QStringLiteral("/Root/Tea & <i>cake</i>"));
	EXPECT_FALSE(talking->grab().isNull());
}

TEST_F(TalkingUITest, TheToggleShowsAndHidesTheWindowAndKeepsTheChoice) {
	EXPECT_FALSE(talking->isVisible());
	window->qaTalkingUIToggle->trigger();
	EXPECT_TRUE(talking->isVisible());
	EXPECT_TRUE(state->settings.display_talkingui);
	window->qaTalkingUIToggle->trigger();
	EXPECT_FALSE(talking->isVisible());
	EXPECT_FALSE(state->settings.display_talkingui);
}

TEST_F(TalkingUITest, Screenshot) {
	addChannel(4, 0, "Community Hub");
	addChannel(5, 4, "Gaming Lounge");
	addUser(6, "Deniz", 5);
	addUser(7, "<img src=\"/dev/zero\">", 5);
	addUser(8, "Ece <b>x", 2);
	PalvorProto::UserState muted = stateOf(3);
	muted.set_self_mute(true);
	deliver(muted);
	PalvorProto::UserState deafened = stateOf(8, 1);
	deafened.set_deaf(true);
	deliver(deafened);
	talk(1, Settings::TalkState::Talking);
	talk(2, Settings::TalkState::Whispering);
	talk(3, Settings::TalkState::MutedTalking);
	talk(6, Settings::TalkState::Shouting);
	talk(7, Settings::TalkState::Talking);
	talk(8, Settings::TalkState::Talking);
	talk(8, Settings::TalkState::Passive);
	showWindow();
	QApplication::processEvents();

	EXPECT_EQ(describe(), (QStringList{"/Root/Lobby|me", "/Root/Games|Ece <b>x,bob,cem",
	                                   "Com...ub/Gaming Lounge|<img src=\"/dev/zero\">,Deniz"}));
	// Every box and row is on the window, readable: inside it, with a name and an icon.
	const QRect inside = talking->rect();
	for (const auto &box : talking->containers()) {
		EXPECT_TRUE(box->widget()->isVisible());
		EXPECT_TRUE(inside.contains(QRect(box->widget()->mapTo(talking.get(), QPoint(0, 0)), box->widget()->size())));
		for (const auto &entry : box->entries()) {
			EXPECT_TRUE(entry->widget()->isVisible());
			EXPECT_GT(entry->widget()->height(), 0);
			EXPECT_FALSE(entry->iconLabel().pixmap(Qt::ReturnByValue).isNull());
		}
	}
	EXPECT_TRUE(row(3)->statusLabel().isVisible());
	EXPECT_TRUE(row(8)->statusLabel().isVisible());

	QDir folder(QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	if (qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")) {
		folder = QDir(QDir::tempPath());
	}
	ASSERT_TRUE(folder.mkpath(QStringLiteral("talking")));
	const QString platform = QGuiApplication::platformName();
	const QImage shot = talking->grab().toImage();
	ASSERT_FALSE(shot.isNull());
	EXPECT_TRUE(shot.save(folder.filePath(QStringLiteral("talking/talking-window-%1.png").arg(platform))));
	if (QScreen *screen = QGuiApplication::primaryScreen(); platform == QLatin1String("xcb") && screen) {
		EXPECT_TRUE(screen->grabWindow(0).save(folder.filePath(QStringLiteral("talking/screen-xcb.png"))));
	}
}

} // namespace

#include "TalkingUI_test.moc"
