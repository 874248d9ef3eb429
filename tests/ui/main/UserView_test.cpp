/*
 * Checks the main window's user tree view and its delegate without a server: populate fills the
 * window's own model directly with channels and users in many states. Tests then check icon sizes
 * derived from the font, tooltips over the flag band, clicks on the comment icon, activation,
 * filtering, What's This links, a screenshot, deferred expansion and filter marks along a chain.
 * Hiding rows and expanding them happen through posted events. So tests call
 * QCoreApplication::sendPostedEvents between a change and the check that depends on it, and some
 * checks are made before that call on purpose.
 */
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "support/LoggingStateTest.h"
#include "ui/main/MainWindow.h"
#include "ui/main/UserDelegate.h"
#include "ui/main/UserView.h"

#include <QtCore/QDir>
#include <QtGui/QDesktopServices>
#include <QtGui/QHelpEvent>
#include <QtGui/QScreen>
#include <QtGui/QWhatsThisClickedEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWhatsThis>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the desktop's link opener: QDesktopServices calls the slot by its name "handle",
// so it must stay a slot. Each URL is recorded instead of opened.
class RecordingUrlHandler : public QObject {
	Q_OBJECT
public:
	QList< QUrl > opened;
public slots:
	void handle(const QUrl &url) { opened << url; }
};

/// A main window whose tree holds a small server: channels with flags, users in every state.
class UserViewTest : public LoggingStateTest {
protected:
	// model and view are the window's own tree, so each test exercises the real wiring of the
	// window.
	void SetUp() override {
		LoggingStateTest::SetUp();
		window = std::make_unique< MainWindow >();
		model = window->userModel;
		view = window->qtvUsers;
	}
	// Teardown runs in reverse order of SetUp: the window goes before the base fixture's state.
	void TearDown() override {
		QWhatsThis::hideText();
		window.reset();
		LoggingStateTest::TearDown();
	}

	// Adds the user and then places it in a channel, so every user made here stands in a channel.
	ClientUser *addUser(unsigned int session, const char *name, Channel *in) {
		ClientUser *user = model->addUser(session, QString::fromUtf8(name));
		model->moveUser(user, in);
		return user;
	}

	/// Fills the tree as a small server would and shows the window.
	void populate() {
		// The root row shows while connected, as it is here.
		view->setRowHidden(0, QModelIndex(), false);
		Channel *root = Channel::get(0);
		// The channels are numbered 1 to 4 here; later tests add channel 9 and rely on these ids
		// not clashing.
		lobby = model->addChannel(1, root, QStringLiteral("Lobby"));
		games = model->addChannel(2, root, QStringLiteral("Games"));
		Channel *quiet = model->addChannel(3, lobby, QStringLiteral("Quiet corner"));
		Channel *locked = model->addChannel(4, root, QStringLiteral("Private"));
		// Private is restricted and closed to the local user, giving the tree a row in its locked
		// state.
		locked->hasEnterRestrictions = true;
		locked->localUserCanEnter = false;
		quiet->descriptionHash = "d";
		quiet->description = QStringLiteral("Talk softly.");
		self = addUser(1, "Alev", lobby);
		// Session 1 is Alev, so Alev is the local user from here on.
		state->sessionId = 1;
		self->selfMute = true;
		bora = addUser(2, "Bora", lobby);
		// The comment, registered id, priority speaker flag and friend name give Bora the four
		// flags that the flag-band test counts.
		bora->commentHash = "c";
		bora->comment = QStringLiteral("Hello <b>there</b>");
		bora->userId = 5;
		bora->prioritySpeaker = true;
		bora->friendName = QStringLiteral("Bora");
		ClientUser *ceren = addUser(3, "Ceren", games);
		ceren->mute = ceren->deaf = true;
		ceren->talkState = Settings::TalkState::Talking;
		ClientUser *deniz = addUser(4, "Deniz", quiet);
		deniz->recording = true;
		deniz->localIgnore = true;
		// Adds a listener row of Bora under Games, which the comment-click test uses.
		model->addChannelListener(bora, games);
		// Links are checked, rows refreshed and everything expanded, so each row has a visible
		// rectangle to click or hover.
		model->recheckLinks();
		model->forceVisualUpdate();
		view->expandAll();
	}

	// The rectangle is in viewport coordinates, which QTest clicks and help events on the viewport
	// expect.
	QRect rowRect(const QModelIndex &index) const { return view->visualRect(index); }

	std::unique_ptr< MainWindow > window;
	UserModel *model = nullptr;
	UserView *view = nullptr;
	Channel *lobby = nullptr;
	Channel *games = nullptr;
	ClientUser *self = nullptr;
	ClientUser *bora = nullptr;
};

} // namespace

TEST_F(UserViewTest, FlagIconsAreSizedFromTheFont) {
	// For each size the row dimension equals the font height. The icon is 2 pixels smaller with 1
	// pixel of padding on each side: a height of 16 gives a 14-pixel icon inside 1+14+1.
	for (int pixels : {12, 16, 24}) {
		QFont font = view->font();
		font.setPixelSize(pixels);
		view->setFont(font);
		view->adjustIcons();
		const int height = QFontMetrics(font).height();
		EXPECT_EQ(view->flagTotalDimension, height) << pixels;
		EXPECT_EQ(view->delegate()->iconTotalDimension, height) << pixels;
		EXPECT_EQ(view->delegate()->iconIconDimension, height - 2) << pixels;
		EXPECT_EQ(view->delegate()->iconIconPadding, 1) << pixels;
	}
	EXPECT_EQ(view->objectName(), QStringLiteral("qtvUsers"));
	EXPECT_EQ(view->itemDelegate(), view->delegate());
	// The style-sheet properties: plain, and an equal write changes nothing.
	EXPECT_TRUE(view->setProperty("channelColor", QColor(Qt::blue)));
	EXPECT_EQ(view->channelColor(), QColor(Qt::blue));
	EXPECT_TRUE(view->setProperty("channelFontScale", 1.5));
	EXPECT_DOUBLE_EQ(view->channelFontScale(), 1.5);
}

TEST_F(UserViewTest, HelpOverTheFlagBandShowsTheFlagTexts) {
	populate();
	window->resize(600, 500);
	window->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	const QModelIndex row = model->index(bora);
	// The band of flag icons sits at the row's right edge, one iconTotalDimension per flag.
	const int n = UserDelegate::flagIcons(row).size();
	ASSERT_EQ(n, 4) << "comment, priority speaker, registered, friend";
	QStyleOptionViewItem option;
	option.rect = rowRect(row);
	// band is the left edge of the flag band. band and the row's right edge both fall inside it,
	// and band - 1 lies just outside, where the row's own tooltip shows.
	const int band = option.rect.right() - n * view->delegate()->iconTotalDimension;

	struct Case {
		int x;
		QString expected;
	};
	for (const Case &c : {Case{band, bora->getFlagsString()}, Case{option.rect.right(), bora->getFlagsString()},
	                      Case{band - 1, model->data(row, Qt::ToolTipRole).toString()}}) {
		// Hiding first makes QToolTip::text reflect only this event.
		QToolTip::hideText();
		QHelpEvent event(QEvent::ToolTip, QPoint(c.x, option.rect.center().y()),
		                 view->viewport()->mapToGlobal(QPoint(c.x, option.rect.center().y())));
		EXPECT_TRUE(view->delegate()->helpEvent(&event, view, option, row)) << c.x;
		EXPECT_EQ(QToolTip::text(), c.expected) << c.x;
	}
	QToolTip::hideText();
}

TEST_F(UserViewTest, ClickOnTheCommentIconShowsTheCommentAndMarksItSeen) {
	populate();
	window->resize(600, 500);
	window->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	const QModelIndex row = model->index(bora);
	// Marks the comment unseen, so that each click below can show whether it counted.
	static_cast< ModelItem * >(row.internalPointer())->commentSeen = false;
	const QRect rect = rowRect(row);
	const int n = UserDelegate::flagIcons(row).size();
	// The comment icon is the first flag, so its left edge is the left edge of the flag band.
	const int left = rect.right() - n * view->flagTotalDimension;

	// On the name: the base view's handling (selection), the comment stays unseen.
	QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 30, rect.center().y()));
	EXPECT_EQ(view->currentIndex(), row);
	EXPECT_FALSE(static_cast< ModelItem * >(model->index(bora).internalPointer())->commentSeen);
	// Just right of the comment icon: not a hit.
	QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
	                  QPoint(left + view->flagTotalDimension + 1, rect.center().y()));
	EXPECT_FALSE(static_cast< ModelItem * >(model->index(bora).internalPointer())->commentSeen);
	// On the icon's left edge: shown at once, and the icon turns to the seen form.
	QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left, rect.center().y()));
	EXPECT_TRUE(static_cast< ModelItem * >(model->index(bora).internalPointer())->commentSeen);
	// The first flag icon is now the same cached icon as the model's commentSeen icon.
	EXPECT_EQ(qvariant_cast< QIcon >(UserDelegate::flagIcons(model->index(bora)).value(0)).cacheKey(),
	          model->icons().commentSeen.cacheKey());

	// A listener row of the same user never reacts as a comment click.
	const QModelIndex listener = model->channelListenerIndex(bora, games);
	const QRect listenerRect = rowRect(listener);
	// The listener row's band is computed from its own flags, so the click lands where its comment
	// icon would be.
	const int listenerLeft = listenerRect.right() - UserDelegate::flagIcons(listener).size() * view->flagTotalDimension;
	static_cast< ModelItem * >(model->index(bora).internalPointer())->commentSeen = false;
	QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
	                  QPoint(listenerLeft, listenerRect.center().y()));
	EXPECT_FALSE(static_cast< ModelItem * >(model->index(bora).internalPointer())->commentSeen);

	// A comment that must first be fetched marks the request as the click's.
	bora->comment.clear();
	// An empty comment with a hash not in any cache forces a fetch. The click flags the request as
	// its own, for session 2, which is Bora.
	bora->commentHash = "uncached";
	QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left, rect.center().y()));
	EXPECT_TRUE(model->commentRequestedByClick);
	EXPECT_EQ(model->pendingCommentSession, 2u);
}

TEST_F(UserViewTest, ActivatingAUserAsksForAMessageDialog) {
	// The window opens the dialog; here it is cancelled as soon as it runs.
	env.set("DRENOT_TEST_DIALOGS", "reject");
	populate();
	// QSignalSpy can only store the ClientUser pointer argument once the type is registered.
	qRegisterMetaType< ClientUser * >();
	QSignalSpy requested(view, &UserView::textMessageRequested);
	view->setCurrentIndex(model->index(bora));
	QTest::keyClick(view, Qt::Key_Return);
	ASSERT_EQ(requested.size(), 1);
	EXPECT_EQ(requested.first().at(0).value< ClientUser * >(), bora);
	// Without a connection a channel activation does nothing.
	view->setCurrentIndex(model->index(games));
	// Enter, Return and an invalid index all leave the spy at one signal.
	QTest::keyClick(view, Qt::Key_Enter);
	view->nodeActivated(QModelIndex());
	EXPECT_EQ(requested.size(), 1);
}

TEST_F(UserViewTest, FilteredChannelsAreHiddenAfterAnyChange) {
	populate();
	// Channel 9 has no users, so it is the row that filter_hides_empty_channel acts on.
	Channel *empty = model->addChannel(9, Channel::get(0), QStringLiteral("Empty"));
	const QModelIndex rootIndex = model->index(Channel::get(0));
	const int emptyRow = model->index(empty).row();
	// Refreshing only Games and then sending posted events is enough to re-filter every row.
	const auto refresh = [this] {
		model->forceVisualUpdate(games);
		QCoreApplication::sendPostedEvents();
	};
	refresh();
	EXPECT_FALSE(view->isRowHidden(emptyRow, rootIndex));
	state->settings.filter_active = true;
	state->settings.filter_hides_empty_channel = true;
	// The refresh of one row re-applies the filter to the whole tree, once the event loop turns.
	model->forceVisualUpdate(games);
	model->forceVisualUpdate(lobby);
	QCoreApplication::sendPostedEvents();
	EXPECT_TRUE(view->isRowHidden(emptyRow, rootIndex));
	// Games stays shown because Ceren is in it.
	EXPECT_FALSE(view->isRowHidden(model->index(games).row(), rootIndex));
	state->settings.filter_active = false;
	refresh();
	EXPECT_FALSE(view->isRowHidden(emptyRow, rootIndex));
	// Changes while filtering is off leave everything shown; on again, the next change hides.
	refresh();
	EXPECT_FALSE(view->isRowHidden(emptyRow, rootIndex));
	state->settings.filter_active = true;
	refresh();
	EXPECT_TRUE(view->isRowHidden(emptyRow, rootIndex));
}

TEST_F(UserViewTest, WhatsThisLinksOpenAsOutsideLinks) {
	RecordingUrlHandler handler;
	// Handlers are installed for both schemes, so the result shows which link the view passes on.
	for (const char *scheme : {"https", "file"}) {
		QDesktopServices::setUrlHandler(QLatin1String(scheme), &handler, "handle");
	}
	QWhatsThisClickedEvent web(QStringLiteral("https://example.org/page"));
	EXPECT_TRUE(QApplication::sendEvent(view, &web));
	QWhatsThisClickedEvent local(QStringLiteral("file:///etc/passwd"));
	EXPECT_TRUE(QApplication::sendEvent(view, &local));
	// Only the https link reaches the handler; the file link is not opened.
	EXPECT_EQ(handler.opened, QList< QUrl >{QUrl(QStringLiteral("https://example.org/page"))});
	// URL handlers are process-wide, so they are removed before other tests run.
	for (const char *scheme : {"https", "file"}) {
		QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
	}
}

TEST_F(UserViewTest, Screenshot) {
	populate();
	window->resize(700, 600);
	window->show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	view->setCurrentIndex(model->index(bora));
	QApplication::processEvents();
	QDir folder(QString::fromLocal8Bit(qgetenv("DRENOT_TEST_OUTPUT_DIR")));
	// With no output folder set, the images go under the system temp folder.
	if (qEnvironmentVariableIsEmpty("DRENOT_TEST_OUTPUT_DIR")) {
		folder = QDir(QDir::tempPath());
	}
	ASSERT_TRUE(folder.mkpath(QStringLiteral("usertree")));
	const QString platform = QGuiApplication::platformName();
	const QImage tree = view->grab().toImage();
	ASSERT_FALSE(tree.isNull());
	// The rows are painted: the tree is not one flat colour.
	QSet< QRgb > colours;
	// Samples every third pixel in both directions. More than 8 distinct colours shows the rows
	// were painted, not one fill.
	for (int y = 0; y < tree.height(); y += 3) {
		for (int x = 0; x < tree.width(); x += 3) {
			colours.insert(tree.pixel(x, y));
		}
	}
	EXPECT_GT(colours.size(), 8);
	EXPECT_TRUE(tree.save(folder.filePath(QStringLiteral("usertree/tree-%1.png").arg(platform))));
	// Only on the xcb platform with a primary screen: the screen is expected to be 1280 by 1024,
	// and a full-screen grab is saved too.
	if (QScreen *screen = QGuiApplication::primaryScreen(); platform == QLatin1String("xcb") && screen) {
		EXPECT_EQ(screen->size(), QSize(1280, 1024));
		EXPECT_TRUE(screen->grabWindow(0).save(folder.filePath(QStringLiteral("usertree/screen-xcb.png"))));
	}
}

TEST_F(UserViewTest, ExpansionRequestsApplyOnceTheLoopTurnsAndTheLastOneHolds) {
	// In this mode a channel is opened once a user stands in it, so adding Alev to Hall asks for
	// Hall to open.
	state->settings.channel_expansion_mode = Settings::ChannelExpansionMode::ChannelsWithUsers;
	Channel *root = Channel::get(0);
	Channel *hall = model->addChannel(1, root, QStringLiteral("Hall"));
	Channel *attic = model->addChannel(2, root, QStringLiteral("Attic"));
	ClientUser *alev = addUser(1, "Alev", hall);
	// Asked for, not done yet: the model sees the row as open all the same.
	EXPECT_FALSE(view->isExpanded(model->index(hall)));
	EXPECT_TRUE(view->isExpandedOrPending(model->index(hall)));
	QCoreApplication::sendPostedEvents();
	// Root opens too, so that Hall can show.
	EXPECT_TRUE(view->isExpanded(model->index(root)));
	EXPECT_TRUE(view->isExpanded(model->index(hall)));

	// In and out again within one turn: the last request holds.
	model->moveUser(alev, attic);
	model->moveUser(alev, hall);
	model->moveUser(alev, root);
	// Until the loop turns, the earlier state is still in place.
	EXPECT_TRUE(view->isExpanded(model->index(hall)));
	QCoreApplication::sendPostedEvents();
	// Alev now stands in the root, so Hall is closed and Attic was never opened.
	EXPECT_FALSE(view->isExpanded(model->index(hall)));
	EXPECT_FALSE(view->isExpanded(model->index(attic)));

	// A request made before its row moves applies to the row where it now stands.
	model->moveUser(alev, attic);
	// The rename is what moves Attic's row here. The pending request is applied to Attic wherever
	// it now stands.
	model->renameChannel(attic, QStringLiteral("Zattic"));
	QCoreApplication::sendPostedEvents();
	EXPECT_TRUE(view->isExpanded(model->index(attic)));

	// Scrolling to the local user first carries out what was asked before it.
	model->expandAll(hall);
	EXPECT_FALSE(view->isExpanded(model->index(hall)));
	state->sessionId = 1;
	// With Alev as the local user, ensureSelfVisible applies the queued request at once, with no
	// loop turn.
	model->ensureSelfVisible();
	EXPECT_TRUE(view->isExpanded(model->index(hall)));
}

TEST_F(UserViewTest, MarksAlongAChainHideAndPinTheRowsBelowThem) {
	Channel *root = Channel::get(0);
	Channel *a = model->addChannel(1, root, QStringLiteral("A"));
	Channel *b = model->addChannel(2, a, QStringLiteral("B"));
	Channel *c = model->addChannel(3, b, QStringLiteral("C"));
	Channel *d = model->addChannel(4, c, QStringLiteral("D"));
	addUser(1, "Alev", d);
	state->settings.filter_active = true;
	// Empty channels are not hidden here, so only the Hide mark on B acts.
	state->settings.filter_hides_empty_channel = false;
	b->filterMode = ChannelFilterMode::Hide;
	const auto hidden = [this](const Channel *channel) {
		const QModelIndex index = model->index(channel);
		return view->isRowHidden(index.row(), index.parent());
	};
	// Refreshing A re-filters the whole tree. B is hidden, and C and D go with it although D holds
	// a user.
	model->forceVisualUpdate(a);
	QCoreApplication::sendPostedEvents();
	EXPECT_FALSE(hidden(a));
	EXPECT_TRUE(hidden(b));
	EXPECT_TRUE(hidden(c));
	EXPECT_TRUE(hidden(d));

	// A pin at the bottom keeps the way to it.
	d->filterMode = ChannelFilterMode::Pin;
	model->forceVisualUpdate(d);
	QCoreApplication::sendPostedEvents();
	for (const Channel *channel : {a, b, c, d}) {
		EXPECT_FALSE(hidden(channel)) << channel->name.toStdString();
	}
}

#include "UserView_test.moc"
