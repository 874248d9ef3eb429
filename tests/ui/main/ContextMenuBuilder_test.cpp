/*
 * Tests ContextMenuBuilder on ContextMenuFacts values alone, with no server. Each case starts from
 * session(kind), applies its change lambda, fills the window's user, channel or listener menu, and
 * compares the menu as flattened by entries() with an expected list. User and channel cases call
 * applyPermissions after the fill, so the enabled states in their lists come from that second
 * call; listener cases only fill. One window serves every case and each expected list is the whole
 * menu, so the test relies on each fill replacing what the previous case left.
 */
#include "MainWindowFixture.h"

#include "ui/main/ContextMenuBuilder.h"
#include "ui/main/MenuLabel.h"
#include "ui/widgets/ListenerVolumeSlider.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds to MainWindowFixture only entries(), which turns a menu into strings that a test can
// compare in one EXPECT_EQ.
class ContextMenuBuilderTest : public MainWindowFixture {
protected:
	/// The menu's entries: the text, "-" for a separator, "<label>" and "<slider>" for the volume
	/// label and slider, a sub-menu by its title, with " (off)" when disabled and " [x]" when
	/// checked.
	static QStringList entries(const QMenu &menu, const MainWindow &window) {
		QStringList result;
		// Walks the actions in menu order, so the expected lists also fix the order and the
		// separators between groups.
		for (const QAction *action : menu.actions()) {
			QString text;
			// Separators skip the suffixes below, so a separator is always just "-".
			if (action->isSeparator()) {
				result << QStringLiteral("-");
				continue;
			}
			// The volume label and both sliders are matched by pointer against the window's own
			// members, so they render as fixed tokens whatever text their actions carry.
			if (action == window.localVolumeLabel) {
				text = QStringLiteral("<label>");
			} else if (action == window.userLocalVolumeSlider || action == window.listenerVolumeSlider) {
				text = QStringLiteral("<slider>");
			} else if (action->menu()) {
				text = action->menu()->title();
			} else {
				text = action->text();
			}
			// " (off)" is added before " [x]", so a disabled, checked entry reads "&Mute (off)
			// [x]", as in the second user case.
			if (!action->isEnabled()) {
				text += QStringLiteral(" (off)");
			}
			if (action->isChecked()) {
				text += QStringLiteral(" [x]");
			}
			result << text;
		}
		return result;
	}
};

// The target of the menu; None means neither a user nor a channel, and Listener is the own user's
// listener row.
enum class Kind { User, OwnUser, Channel, Listener, None };

// The permission mask every case starts with for the channel, the root and the home channel.
constexpr std::uint32_t kAll = 0x1F0FFF;
// What the test server grants an ordinary user: traverse, enter, speak, whisper, text message.
constexpr std::uint32_t kPlain = 0x30E;
// Server versions in the encoding that ContextMenuFacts::serverVersion holds, named by release;
// v1_2_2 comes from ServerVersions instead.
constexpr std::uint64_t v1_2_1 = 0x1000200010000ULL;
constexpr std::uint64_t v1_3_0 = 0x1000300000000ULL;
constexpr std::uint64_t v1_5_0 = 0x1000500000000ULL;

/// A connected session on a 1.5.0 server with the target in another channel, certified, not
/// registered, no friend; every permission (none without a channel) unless a case says otherwise.
ContextMenuFacts session(Kind kind) {
	ContextMenuFacts f;
	f.connected = true;
	f.serverVersion = v1_5_0;
	// One chained assignment gives all three permission masks kAll; cases that need different
	// rights overwrite them.
	f.rootPermissions = f.permissions = f.homePermissions = kAll;
	f.hasSelf = true;
	// Listener counts as the own user: userIsSelf is true for OwnUser and Listener, and only User
	// is in another channel.
	if (kind == Kind::User || kind == Kind::OwnUser || kind == Kind::Listener) {
		f.hasUser = true;
		f.userIsSelf = kind != Kind::User;
		f.userElsewhere = kind == Kind::User;
		f.userHasCertificate = true;
		f.userName = QStringLiteral("Bora");
	}
	// For None, rootPermissions and homePermissions keep kAll. That is why "&Edit..." stays
	// enabled in the "no channel" case, which zeroes homePermissions itself.
	if (kind != Kind::None) {
		f.hasChannel = true;
	} else {
		f.permissions = 0;
	}
	return f;
}

// One table row: name is printed on failure, kind picks the baseline, change edits it, expected is
// what entries() must return.
struct Case {
	const char *name;
	Kind kind;
	std::function< void(ContextMenuFacts &) > change;
	QStringList expected;
};

} // namespace

// Runs every user-menu case: the target, its rights, the server version, registration, the view
// and speech settings each add, remove or disable entries.
TEST_F(ContextMenuBuilderTest, EntriesFollowTargetPermissionsVersionRegistrationViewAndSpeech) {
	MainWindow window;
	const Case cases[] = {
	    {"another user with every permission",
	     Kind::User,
	     [](ContextMenuFacts &) {},
	     {"&Join User's Channel",
	      "M&ove To Own Channel",
	      "-",
	      "&Kick...",
	      "&Ban...",
	      "&Mute",
	      "&Deafen",
	      "&Priority Speaker",
	      "&Local Mute",
	      "Ig&nore Messages",
	      "-",
	      "<label>",
	      "<slider>",
	      "-",
	      "Set Ni&ckname...",
	      "Vie&w Comment (off)",
	      "Reset Commen&t... (off)",
	      "Remo&ve Avatar... (off)",
	      "&Send Message...",
	      "&Information",
	      "-",
	      "Re&gister...",
	      "-",
	      "Add &Friend"}},
	    {"another user in the own channel, muted and suppressed, locally muted, speech on, no rights",
	     Kind::User,
	     [](ContextMenuFacts &f) {
		     // Being in the own channel drops the "&Join User's Channel" and "M&ove To Own
		     // Channel" entries that the first case shows.
		     f.userElsewhere = false;
		     // With kPlain, the server moderation entries turn off while "&Local Mute" and
		     // "Ig&nore Messages" stay usable.
		     f.rootPermissions = f.permissions = f.homePermissions = kPlain;
		     f.userServerMuted = f.userSuppressed = f.userLocalMute = true;
		     // enableTts adds "Disable Te&xt-To-Speech" right after "Ig&nore Messages".
		     f.enableTts = true;
		     // A registered target gets no "Re&gister..." entry, unlike the first case.
		     f.userRegistered = true;
	     },
	     {"&Mute (off) [x]", "&Deafen (off)", "&Priority Speaker (off)", "&Local Mute [x]", "Ig&nore Messages",
	      "Disable Te&xt-To-Speech", "-", "<label>", "<slider>", "-", "Set Ni&ckname...", "Vie&w Comment (off)",
	      "Reset Commen&t... (off)", "Remo&ve Avatar... (off)", "&Send Message...", "&Information", "-",
	      "Add &Friend"}},
	    {"an old server lets Move reset comments and avatars, and knows no priority speaker",
	     Kind::User,
	     [](ContextMenuFacts &f) {
		     f.serverVersion = ServerVersions::v1_2_2;
		     f.rootPermissions = 0x20;
		     f.permissions = 0x4;
		     f.userHasComment = f.userHasAvatar = true;
		     // Without a certificate, the registration and friend entries at the end of the list
		     // are gone.
		     f.userHasCertificate = false;
	     },
	     {"&Join User's Channel", "M&ove To Own Channel", "-", "&Mute (off)", "&Deafen (off)", "&Local Mute",
	      "Ig&nore Messages", "-", "<label>", "<slider>", "-", "Set Ni&ckname...", "Vie&w Comment", "Reset Commen&t...",
	      "Remo&ve Avatar...", "&Send Message... (off)", "&Information"}},
	    {"a 1.4 server wants Reset User Content for that, and 1.2.1 has no information",
	     Kind::User,
	     [](ContextMenuFacts &f) {
		     // On v1_2_1 the list ends at "&Send Message...", with no "&Information" entry.
		     f.serverVersion = v1_2_1;
		     f.rootPermissions = 0x20;
		     f.userHasComment = true;
		     f.userHasCertificate = false;
	     },
	     {"&Join User's Channel", "M&ove To Own Channel", "-", "&Mute", "&Deafen", "&Local Mute", "Ig&nore Messages",
	      "-", "<label>", "<slider>", "-", "Set Ni&ckname...", "Vie&w Comment", "Reset Commen&t...",
	      "Remo&ve Avatar... (off)", "&Send Message..."}},
	    {"on 1.5 Move alone does not reset a comment",
	     Kind::User,
	     [](ContextMenuFacts &f) {
		     f.rootPermissions = 0x20;
		     f.userHasComment = true;
		     f.userHasCertificate = false;
		     // Staying in the own channel removes Join and Move, so the same root rights no longer
		     // reach the reset entries.
		     f.userElsewhere = false;
	     },
	     {"&Mute", "&Deafen", "&Priority Speaker", "&Local Mute", "Ig&nore Messages", "-", "<label>", "<slider>", "-",
	      "Set Ni&ckname...", "Vie&w Comment", "Reset Commen&t... (off)", "Remo&ve Avatar... (off)", "&Send Message...",
	      "&Information"}},
	    {"the own user with plain rights and speech on",
	     Kind::OwnUser,
	     [](ContextMenuFacts &f) {
		     f.rootPermissions = f.permissions = f.homePermissions = kPlain;
		     f.enableTts = true;
	     },
	     {"&Mute (off)", "&Deafen (off)", "&Priority Speaker (off)", "&Local Mute (off)", "Ig&nore Messages (off)",
	      "Disable Te&xt-To-Speech (off)", "Set Ni&ckname... (off)", "&Change Comment...", "&Send Message...",
	      "&Information", "-", "M&ute Self", "D&eafen Self"}},
	    {"the own user, server-muted, may register and has an old friend name; minimal view",
	     Kind::OwnUser,
	     [](ContextMenuFacts &f) {
		     f.rootPermissions = 0x80000 | 0x10;
		     f.permissions = 0x10;
		     f.selfServerMuted = true;
		     f.userServerMuted = true;
		     // The friend name differs from the user name, so both "&Update Friend" and "&Remove
		     // Friend" appear; in the case below, the names match and only removal is offered.
		     f.friendName = QStringLiteral("Bora the elder");
		     // minimalView appends the four window sub-menus after a separator.
		     f.minimalView = true;
	     },
	     {"&Mute [x]",
	      "&Deafen (off)",
	      "&Priority Speaker",
	      "&Local Mute (off)",
	      "Ig&nore Messages (off)",
	      "Set Ni&ckname... (off)",
	      "&Change Comment...",
	      "&Send Message... (off)",
	      "&Information",
	      "-",
	      "Re&gister...",
	      "-",
	      "&Update Friend",
	      "&Remove Friend",
	      "-",
	      "M&ute Self",
	      "D&eafen Self",
	      "-",
	      "S&erver",
	      "&Self",
	      "C&onfigure",
	      "&Help"}},
	    {"a registered friend under the same name: only removal",
	     Kind::User,
	     [](ContextMenuFacts &f) {
		     f.userRegistered = true;
		     f.friendName = QStringLiteral("Bora");
		     f.userElsewhere = false;
		     f.rootPermissions = 0;
	     },
	     {"&Mute", "&Deafen", "&Priority Speaker", "&Local Mute", "Ig&nore Messages", "-", "<label>", "<slider>", "-",
	      "Set Ni&ckname...", "Vie&w Comment (off)", "Reset Commen&t... (off)", "Remo&ve Avatar... (off)",
	      "&Send Message...", "&Information", "-", "&Remove Friend"}},
	    {"no user",
	     Kind::None,
	     [](ContextMenuFacts &) {},
	     {"&Kick... (off)", "&Ban... (off)", "&Mute (off)", "&Deafen (off)", "&Priority Speaker (off)",
	      "&Local Mute (off)", "Ig&nore Messages (off)", "Set Ni&ckname... (off)", "Vie&w Comment (off)",
	      "Reset Commen&t... (off)", "Remo&ve Avatar... (off)", "&Send Message... (off)", "&Information (off)"}},
	};
	// Each case builds fresh facts from session(), so no change leaks into the next case, and uses
	// a new builder over the same window.
	for (const Case &c : cases) {
		ContextMenuFacts facts = session(c.kind);
		c.change(facts);
		ContextMenuBuilder builder(window);
		// Fill first, then apply permissions; in the reverse order the fill would decide the
		// enabled states the expectations check.
		builder.fillUserMenu(*window.qmUser, facts);
		builder.applyPermissions(facts);
		EXPECT_EQ(entries(*window.qmUser, window), c.expected) << c.name;
	}
}

// Checks the channel menu against listening, filter mode, root or home position and rights, then
// the listener-row menu for the own user and for another user.
TEST_F(ContextMenuBuilderTest, ChannelAndListenerEntriesFollowTheirTargets) {
	MainWindow window;
	const Case channelCases[] = {
	    {"a channel listened to and pinned, every permission",
	     Kind::Channel,
	     [](ContextMenuFacts &f) {
		     f.listening = true;
		     // The filter mode checks exactly one of the two filter entries; Hide in the third
		     // case checks the other one.
		     f.filterMode = ChannelFilterMode::Pin;
	     },
	     {"&Join", "&Listen To Channel [x]", "-", "&Add...", "&Edit...", "&Remove...", "-", "L&ink", "&Unlink",
	      "U&nlink All", "-", "&Copy URL", "&Send Message...", "-", "&Hide When Filtering", "&Pin When Filtering [x]"}},
	    {"the own channel at the root of a 1.3 server, plain rights",
	     Kind::Channel,
	     [](ContextMenuFacts &f) {
		     f.serverVersion = v1_3_0;
		     // The root that is also the home channel shows no "&Join" or "&Listen To Channel", so
		     // the menu opens on a separator.
		     f.channelIsRoot = f.channelIsHome = true;
		     f.rootPermissions = f.permissions = f.homePermissions = kPlain;
	     },
	     {"-", "&Add... (off)", "&Edit... (off)", "&Remove... (off)", "-", "L&ink (off)", "&Unlink (off)",
	      "U&nlink All (off)", "-", "&Copy URL", "&Send Message..."}},
	    {"linking needs the right on both ends; the root's editor follows the root's Write ACL",
	     Kind::Channel,
	     [](ContextMenuFacts &f) {
		     f.permissions = 0x80 | 0x4;
		     f.homePermissions = kPlain;
		     f.rootPermissions = 0x1;
		     // Linking needs the right in both the target and the home channel; here home has only
		     // kPlain, so "L&ink" is off while unlinking stays on.
		     f.filterMode = ChannelFilterMode::Hide;
	     },
	     {"&Join", "&Listen To Channel", "-", "&Add... (off)", "&Edit...", "&Remove... (off)", "-", "L&ink (off)",
	      "&Unlink", "U&nlink All", "-", "&Copy URL", "&Send Message... (off)", "-", "&Hide When Filtering [x]",
	      "&Pin When Filtering"}},
	    {"no channel",
	     Kind::None,
	     [](ContextMenuFacts &f) { f.homePermissions = 0; },
	     {"-", "&Add... (off)", "&Edit...", "&Remove... (off)", "-", "L&ink (off)", "&Unlink (off)",
	      "U&nlink All (off)", "-", "&Copy URL (off)", "&Send Message... (off)"}},
	};
	for (const Case &c : channelCases) {
		ContextMenuFacts facts = session(c.kind);
		c.change(facts);
		ContextMenuBuilder builder(window);
		builder.fillChannelMenu(*window.qmChannel, facts);
		builder.applyPermissions(facts);
		EXPECT_EQ(entries(*window.qmChannel, window), c.expected) << c.name;
	}

	// The own row offers volume and listening; another user's row offers only a disabled
	// placeholder.
	const Case listenerCases[] = {
	    {"the own listener row",
	     Kind::Listener,
	     [](ContextMenuFacts &f) { f.listening = true; },
	     {"<label>", "<slider>", "-", "&Listen To Channel [x]"}},
	    {"another user's listener row",
	     Kind::Listener,
	     [](ContextMenuFacts &f) { f.userIsSelf = false; },
	     {"No action available... (off)"}},
	};
	for (const Case &c : listenerCases) {
		ContextMenuFacts facts = session(c.kind);
		c.change(facts);
		// Listener menus get no applyPermissions call, so only the fill decides their entries.
		ContextMenuBuilder(window).fillListenerMenu(*window.qmListener, facts);
		EXPECT_EQ(entries(*window.qmListener, window), c.expected) << c.name;
	}
}
