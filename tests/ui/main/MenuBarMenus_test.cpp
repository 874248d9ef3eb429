// The Server, Self and Configure menus of the menu bar as they open: what they enable for the
// session, and the Configure toggles chosen from them.

#include "MessageHandlerFixture.h"

#include "model/ChanACL.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/main/ContextMenuBuilder.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <functional>
#include <memory>

namespace {

// Adds a shown window over a session whose own user carries a certificate hash, and helpers that
// open menu bar menus as a user would.
class MenuBarMenusTest : public MessageHandlersTest {
protected:
	void SetUp() override {
		MessageHandlersTest::SetUp();
		// The own user with a certificate, which the server names only when the user appears.
		addChannel(1, 0, "Lobby");
		// Delivered before startSession, which adds the same channel and user again without a
		// hash.
		addUser(1, "me", 1, QStringLiteral("a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1"));
		startSession();
		window->show();
		// The mouse click in open needs the menu bar laid out on screen.
		ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	}

	/// Opens the menu from the menu bar, reads its entries ("text", " (off)" when disabled, " [x]"
	/// when checked, "-" for a separator) and chooses the entry named choose, if any, by the
	/// keyboard; else closes it.
	QStringList open(QMenu *menu, const QString &choose = QString()) {
		// The callback reschedules itself, so it holds the shared function it lives in. The list
		// is shared so entries written from the timer reach the caller.
		auto shown = std::make_shared< QStringList >();
		auto attempt = std::make_shared< std::function< void() > >();
		*attempt = [attempt, shown, menu, choose] {
			// The timer is armed before the click because the menu may open only while the click
			// is being handled. Until the menu is the active popup, the check repeats every 20 ms.
			if (QApplication::activePopupWidget() != menu) {
				QTimer::singleShot(20, *attempt);
				return;
			}
			QAction *chosen = nullptr;
			for (QAction *action : menu->actions()) {
				if (action->isSeparator()) {
					*shown << QStringLiteral("-");
					continue;
				}
				*shown << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")) +
				              (action->isChecked() ? QStringLiteral(" [x]") : QString());
				// Matches the whole text including the ampersand. If two entries share the text,
				// the last one is chosen.
				if (!choose.isEmpty() && action->text() == choose) {
					chosen = action;
				}
			}
			if (chosen) {
				menu->setActiveAction(chosen);
				// Return triggers the action as a keyboard user would, which also closes the menu.
				QTest::keyClick(menu, Qt::Key_Return);
			} else {
				menu->close();
			}
		};
		QTimer::singleShot(20, *attempt);
		QTest::mouseClick(window->menubar, Qt::LeftButton, {},
		                  window->menubar->actionGeometry(menu->menuAction()).center());
		// Waits at most 100 × 20 ms for the popup to close. A menu that never opened yields an
		// empty list.
		for (int i = 0; i < 100 && QApplication::activePopupWidget() != nullptr; ++i) {
			QTest::qWait(20);
		}
		return *shown;
	}

	// Keeps, in menu order, each entry equal to one of the texts or that text followed by a space.
	// For example, "&Ban List (off)" matches "&Ban List" but "&Ban Lists" would not.
	static QStringList entriesOf(const QStringList &shown, const QStringList &texts) {
		QStringList result;
		for (const QString &entry : shown) {
			for (const QString &text : texts) {
				if (entry == text || entry.startsWith(text + QLatin1Char(' '))) {
					result << entry;
				}
			}
		}
		return result;
	}

	/// Separators the menu still owns: those in it and any it lost track of.
	static int ownedSeparators(const QMenu &menu) {
		int count = 0;
		// Counting children rather than actions() also catches separators taken out of the menu
		// but never deleted.
		for (const QAction *action : menu.findChildren< QAction * >(QString(), Qt::FindDirectChildrenOnly)) {
			count += action->isSeparator() ? 1 : 0;
		}
		return count;
	}
};

TEST_F(MenuBarMenusTest, ConfigureTogglesTextToSpeechAndKeepsOneCopyOfEachEntry) {
	// Starting from off gives a baseline listing with no tick.
	state->settings.enable_tts = false;
	const QStringList first = open(window->qmConfig);
	EXPECT_EQ(first.join(QLatin1Char('|')).toStdString(),
	          "&Settings|&Audio Wizard...|&Certificate Wizard...|-|&Text-To-Speech|-|&Minimal View|Channel &Filter|"
	          "Talking &UI");

	// The tick is the setting, and the next opening shows what the setting holds.
	open(window->qmConfig, QStringLiteral("&Text-To-Speech"));
	EXPECT_TRUE(state->settings.enable_tts);
	EXPECT_TRUE(open(window->qmConfig).contains(QStringLiteral("&Text-To-Speech [x]")));
	open(window->qmConfig, QStringLiteral("&Text-To-Speech"));
	// Each choice flips the stored setting, and the tick only shows after a reopen.
	EXPECT_FALSE(state->settings.enable_tts);

	// The shortcut flips the setting; the menu follows when it opens.
	emit window->gsAudioTTS->triggered(true, QVariant());
	EXPECT_TRUE(open(window->qmConfig).contains(QStringLiteral("&Text-To-Speech [x]")));
	// The second trigger turns the setting off again, so every later listing should equal the
	// first.
	emit window->gsAudioTTS->triggered(true, QVariant());

	// Five openings in a row check that rebuilding on each opening adds no duplicate entries.
	for (int i = 0; i < 5; ++i) {
		EXPECT_EQ(open(window->qmConfig).join(QLatin1Char('|')).toStdString(),
		          first.join(QLatin1Char('|')).toStdString());
	}
	// Two is the number of separators in the first listing.
	EXPECT_EQ(ownedSeparators(*window->qmConfig), 2) << "every rebuild's separators are gone with it";
}

TEST_F(MenuBarMenusTest, ServerAndSelfEntriesFollowTheSessionPermissionsAndVersion) {
	// server and self hold the expected entries as entriesOf returns them, with their suffixes.
	struct Case {
		const char *name;
		bool connected;
		std::uint32_t rootPermissions;
		std::uint64_t version;
		int userId;
		bool avatar, prioritySpeaker;
		QStringList server, self;
	};
	// Bare texts without suffixes, which entriesOf matches against.
	const QStringList serverEntries{"&Information", "&Access Tokens", "Registered &Users", "&Ban List"};
	const QStringList selfEntries{"&Priority Speaker", "&Change Comment...", "Change &Avatar...", "Remo&ve Avatar",
	                              "Re&gister..."};
	const Case cases[] = {
	    {"not connected",
	     false,
	     ChanACL::All,
	     ServerVersions::v1_2_3,
	     -1,
	     true,
	     true,
	     {"&Information (off)", "&Access Tokens (off)", "Registered &Users", "&Ban List"},
	     {"&Priority Speaker (off)", "&Change Comment... (off)", "Change &Avatar... (off)", "Remo&ve Avatar (off)",
	      "Re&gister... (off)"}},
	    {"no rights",
	     true,
	     0,
	     ServerVersions::v1_2_3,
	     -1,
	     false,
	     false,
	     {"&Information", "&Access Tokens", "Registered &Users (off)", "&Ban List (off)"},
	     {"&Priority Speaker (off)", "&Change Comment...", "Change &Avatar...", "Remo&ve Avatar (off)",
	      "Re&gister... (off)"}},
	    {"ban, register self, mute",
	     true,
	     ChanACL::Ban | ChanACL::RegisterSelf | ChanACL::MuteDeafen,
	     ServerVersions::v1_2_3,
	     -1,
	     true,
	     true,
	     {"&Information", "&Access Tokens", "Registered &Users (off)", "&Ban List"},
	     {"&Priority Speaker [x]", "&Change Comment...", "Change &Avatar...", "Remo&ve Avatar", "Re&gister..."}},
	    {"write access, registered, old server",
	     true,
	     ChanACL::WriteACL,
	     ServerVersions::v1_2_2,
	     7,
	     false,
	     true,
	     {"&Information", "&Access Tokens", "Registered &Users", "&Ban List"},
	     {"&Priority Speaker (off)", "&Change Comment...", "Change &Avatar...", "Remo&ve Avatar (off)",
	      "Re&gister... (off)"}},
	    {"register user only",
	     true,
	     ChanACL::RegisterUser,
	     ServerVersions::v1_2_3,
	     -1,
	     false,
	     false,
	     {"&Information", "&Access Tokens", "Registered &Users", "&Ban List (off)"},
	     {"&Priority Speaker (off)", "&Change Comment...", "Change &Avatar...", "Remo&ve Avatar (off)",
	      "Re&gister... (off)"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The own user as the server describes it; the session as its start left it.
		PalvorProto::UserState self = stateOf(1);
		// -1 wraps to the largest 32-bit value.
		self.set_user_id(static_cast< std::uint32_t >(c.userId));
		// A non-empty 20-byte hash when the case has an avatar, empty otherwise.
		self.set_texture_hash(c.avatar ? std::string(20, '\x33') : std::string());
		self.set_priority_speaker(c.prioritySpeaker);
		deliver(self);
		// Session id 0 is how the "not connected" case is expressed.
		state->sessionId = c.connected ? 1 : 0;
		state->rootPermissions = c.rootPermissions;
		handler().serverVersion = c.version;

		// The state is set before each opening, so every case checks what the menus read when they
		// open.
		EXPECT_EQ(entriesOf(open(window->qmServer), serverEntries).join(QLatin1Char('|')).toStdString(),
		          c.server.join(QLatin1Char('|')).toStdString());
		EXPECT_EQ(entriesOf(open(window->qmSelf), selfEntries).join(QLatin1Char('|')).toStdString(),
		          c.self.join(QLatin1Char('|')).toStdString());
	}
}

} // namespace
