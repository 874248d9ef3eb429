// The tree's user menu as the talking and search windows open it: for the user picked there,
// whatever row of the tree lies under the pointer.

#include "MessageHandlerFixture.h"

#include "model/ChannelListenerManager.h"
#include "model/UserModel.h"
#include "ui/log/SearchDialog.h"
#include "ui/main/TalkingUI.h"
#include "ui/main/TalkingUIComponent.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

#include <functional>
#include <memory>

namespace {

constexpr unsigned int kBob = 2;
constexpr unsigned int kCem = 3;

/// What an open menu showed: its entries with their states, and whose volume its slider edits.
struct ShownMenu {
	QStringList entries;
	unsigned int sliderSession = 0;
};

class TreeMenuFromWindowsTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		state->channelListenerManager = std::make_shared< ChannelListenerManager >();
		talking = std::make_unique< TalkingUI >(*state);
		state->talkingUI = talking.get();
		// The tree shows the server's channels once the connection is there.
		window->serverConnected();
		// As startSession, but Bob has a certificate, a comment and the server's mute; Cem has none
		// of these.
		addChannel(1, 0, "Lobby");
		addChannel(2, 0, "Games");
		addChannel(3, 1, "Corner");
		addUser(1, "me", 1);
		addUser(kBob, "bob", 2, QStringLiteral("b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0"));
		addUser(kCem, "cem", 2);
		state->sessionId = 1;
		PalvorProto::UserState bob = stateOf(kBob);
		bob.set_mute(true);
		bob.set_comment_hash(std::string(20, '\x11'));
		deliver(bob);

		window->move(QPoint(40, 40));
		window->resize(700, 500);
		window->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
		window->qtvUsers->expandAll();
		QApplication::processEvents();
	}
	void TearDown() override {
		state->talkingUI = nullptr;
		talking.reset();
		MessageHandlersTest::TearDown();
	}

	QTreeView &tree() const { return *window->qtvUsers; }
	QRect rowRect(unsigned int session) const {
		return tree().visualRect(window->userModel->index(ClientUser::get(session)));
	}
	/// The centre of the user's tree row on the screen.
	QPoint rowOnScreen(unsigned int session) const { return tree().viewport()->mapToGlobal(rowRect(session).center()); }
	ClientUser *userOnScreenAt(const QPoint &global) const {
		return window->userModel->getUser(tree().indexAt(tree().viewport()->mapFromGlobal(global)));
	}

	/// Runs open, which opens a menu and waits in it, and reads that menu before closing it.
	ShownMenu readMenu(const std::function< void() > &open) {
		auto shown = std::make_shared< ShownMenu >();
		auto attempt = std::make_shared< std::function< void() > >();
		auto done = std::make_shared< bool >(false);
		*attempt = [this, attempt, shown, done] {
			if (*done) {
				return;
			}
			auto *menu = qobject_cast< QMenu * >(QApplication::activePopupWidget());
			if (!menu) {
				QTimer::singleShot(20, *attempt);
				return;
			}
			for (const QAction *action : menu->actions()) {
				if (action->isSeparator()) {
					shown->entries << QStringLiteral("-");
					continue;
				}
				if (action == window->userLocalVolumeSlider) {
					shown->sliderSession = window->userLocalVolumeSlider->clientSession;
				}
				shown->entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")) +
				                      (action->isChecked() ? QStringLiteral(" [x]") : QString());
			}
			menu->close();
		};
		QTimer::singleShot(20, *attempt);
		open();
		// The windows ask for the menu queued: it opens in the event loop after their event.
		for (int i = 0; i < 50 && shown->entries.isEmpty(); ++i) {
			QTest::qWait(20);
		}
		*done = true;
		return *shown;
	}

	/// The menu a right click on the user's own tree row opens.
	ShownMenu rightClickOnRow(unsigned int session) {
		return readMenu([&] {
			const QPoint at = tree().viewport()->mapTo(window.get(), rowRect(session).center());
			QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
		});
	}

	/// A window moved so that its point `local` lies at the global point.
	static void placeOver(QWidget &topLevel, const QPoint &local, const QPoint &global) {
		topLevel.move(topLevel.pos() + global - topLevel.mapToGlobal(local));
		QApplication::processEvents();
	}

	std::unique_ptr< TalkingUI > talking;
};

TEST_F(TreeMenuFromWindowsTest, TheMenuIsForTheUserPickedThereNotTheRowUnderThePointer) {
	const ShownMenu bobsMenu = rightClickOnRow(kBob);
	const ShownMenu cemsMenu = rightClickOnRow(kCem);
	ASSERT_TRUE(bobsMenu.entries.contains(QStringLiteral("&Mute [x]")));
	ASSERT_TRUE(bobsMenu.entries.contains(QStringLiteral("Add &Friend")));
	ASSERT_NE(bobsMenu.entries, cemsMenu.entries) << "the two users' menus must tell them apart";
	EXPECT_EQ(bobsMenu.sliderSession, kBob);

	struct Case {
		const char *from;
		std::function< void() > open;
	};
	const Case cases[] = {
	    {"search window",
	     [&] {
		     window->qaSearch->trigger();
		     Search::SearchDialog &search = *window->searchDialog;
		     ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
		     QTest::keyClicks(search.searchField, QStringLiteral("bob"));
		     ASSERT_EQ(search.results().size(), 1);
		     // The field hands the key to the list, queued.
		     QTest::keyClick(search.searchField, Qt::Key_Down);
		     QApplication::processEvents();
		     ASSERT_EQ(window->userModel->getSelectedUser(), ClientUser::get(kBob));
		     QTreeWidget &list = *search.searchResultTree;
		     const QPoint onResult = list.visualItemRect(search.results().first()).center();
		     placeOver(search, list.viewport()->mapTo(&search, onResult), rowOnScreen(kCem));
		     ASSERT_EQ(userOnScreenAt(list.viewport()->mapToGlobal(onResult)), ClientUser::get(kCem));
		     QTest::mouseClick(search.windowHandle(), Qt::RightButton, Qt::NoModifier,
		                       list.viewport()->mapTo(&search, onResult));
	     }},
	    {"talking window",
	     [&] {
		     ClientUser::get(kBob)->setTalking(Settings::TalkState::Talking);
		     window->qaTalkingUIToggle->trigger();
		     ASSERT_TRUE(QTest::qWaitForWindowExposed(talking.get()));
		     QApplication::processEvents();
		     const QWidget *row = talking->findUser(kBob)->widget();
		     const QPoint onRow = row->mapTo(talking.get(), row->rect().center());
		     placeOver(*talking, onRow, rowOnScreen(kCem));
		     ASSERT_EQ(userOnScreenAt(talking->mapToGlobal(onRow)), ClientUser::get(kCem));
		     QTest::mouseClick(talking->windowHandle(), Qt::RightButton, Qt::NoModifier, onRow);
	     }},
	};
	for (const Case &c : cases) {
		window->qtvUsers->setCurrentIndex(window->userModel->index(Channel::get(1)));
		const ShownMenu shown = readMenu(c.open);
		EXPECT_EQ(shown.entries.join(QLatin1Char('|')).toStdString(),
		          bobsMenu.entries.join(QLatin1Char('|')).toStdString())
		    << c.from;
		EXPECT_EQ(shown.sliderSession, kBob) << c.from;
	}
}

} // namespace
