/*
 * Builds the user, channel and listener context menus from a ContextMenuFacts snapshot, using the
 * actions and sub-menus that the main window owns. Each fill method clears the menu, adds actions
 * in a fixed order with separators, then sets check marks and some enabled states.
 * applyPermissions sets the remaining enabled states from the permission bits and runs on its own.
 * Permission tests go through has, which passes when any bit of the mask is set, so a holder of
 * 0x1 passes every mask that includes it.
 */
#include "ui/main/ContextMenuBuilder.h"

#include "ui/main/MainWindow.h"
#include "ui/main/MenuLabel.h"
#include "ui/widgets/ListenerVolumeSlider.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

namespace {

/// Write ACL (0x1) stands for every permission; each mask below names it with the permission.
bool has(std::uint32_t permissions, std::uint32_t mask) {
	// True when any bit of the mask is set, not all of them: has(0x1, 0x30001) and has(0x20000,
	// 0x30001) both hold.
	return (permissions & mask) != 0;
}

void addAll(QMenu &menu, const QList< QAction * > &actions) {
	for (QAction *action : actions) {
		menu.addAction(action);
	}
}

} // namespace

// Adds the four window menus only in the minimal view; in any other view the menu is left as it
// is.
void ContextMenuBuilder::addWindowMenus(QMenu &menu, const ContextMenuFacts &facts) const {
	if (!facts.minimalView) {
		return;
	}
	menu.addSeparator();
	menu.addMenu(m_window.qmServer);
	menu.addMenu(m_window.qmSelf);
	menu.addMenu(m_window.qmConfig);
	menu.addMenu(m_window.qmHelp);
}

// Sections depend on who the target is: another user, the own user, or no user at all. The enabled
// states for mute, deafen, priority speaker, text message and information come from
// applyPermissions, not from here.
void ContextMenuBuilder::fillUserMenu(QMenu &menu, const ContextMenuFacts &f) const {
	MainWindow &w = m_window;
	menu.clear();
	const bool other = f.hasUser && !f.userIsSelf;

	// Join and move are offered only when both users exist and sit in different channels.
	if (f.hasSelf && other && f.userElsewhere) {
		addAll(menu, {w.qaUserJoin, w.qaUserMove});
		menu.addSeparator();
	}
	if (has(f.rootPermissions, 0x30001)) {
		menu.addAction(w.qaUserKick);
	}
	if (has(f.rootPermissions, 0x20001)) {
		menu.addAction(w.qaUserBan);
	}
	addAll(menu, {w.qaUserMute, w.qaUserDeaf});
	// serverVersion is 0 while unknown, so this and every other version test fails until the
	// version is known; a 1.2.2 server gives 0x1000200020000, below v1_2_3, and gets no priority
	// speaker entry.
	if (f.connected && f.serverVersion >= ServerVersions::v1_2_3) {
		menu.addAction(w.qaUserPrioritySpeaker);
	}
	addAll(menu, {w.qaUserLocalMute, w.qaUserLocalIgnore});
	if (f.enableTts) {
		menu.addAction(w.qaUserLocalIgnoreTTS);
	}

	if (other) {
		menu.addSeparator();
		menu.addAction(w.localVolumeLabel);
		// The slider exists only when the window built its user tree, so a null slider is skipped.
		if (w.userLocalVolumeSlider) {
			menu.addAction(w.userLocalVolumeSlider);
		}
		menu.addSeparator();
		addAll(menu, {w.qaUserLocalNickname, w.qaUserCommentView, w.qaUserCommentReset, w.qaUserTextureReset,
		              w.qaUserTextMessage});
	} else if (f.hasUser) {
		addAll(menu, {w.qaUserLocalNickname, w.qaSelfComment, w.qaUserTextMessage});
		w.qaSelfComment->setEnabled(f.hasSelf);
	} else {
		addAll(menu, {w.qaUserLocalNickname, w.qaUserCommentView, w.qaUserCommentReset, w.qaUserTextureReset,
		              w.qaUserTextMessage});
	}

	if (f.connected && f.serverVersion >= ServerVersions::v1_2_2) {
		menu.addAction(w.qaUserInformation);
	}

	// Registering oneself and registering another user are checked against different masks; a
	// target that is already registered or has no certificate gets no entry either way.
	const std::uint32_t registerMask = f.userIsSelf ? 0x80001 : 0x40001;
	if (f.hasUser && !f.userRegistered && f.userHasCertificate && has(f.rootPermissions, registerMask)) {
		menu.addSeparator();
		menu.addAction(w.qaUserRegister);
	}

	// The friend section needs a certificate and is skipped only for the own user who is not a
	// friend yet. An existing friend gets Update only when the stored friend name differs from the
	// current name, e.g. stored "alpha" for a user now called "beta".
	if (f.hasUser && f.userHasCertificate && (!f.friendName.isEmpty() || !f.userIsSelf)) {
		menu.addSeparator();
		if (f.friendName.isEmpty()) {
			menu.addAction(w.qaUserFriendAdd);
		} else {
			if (f.friendName != f.userName) {
				menu.addAction(w.qaUserFriendUpdate);
			}
			menu.addAction(w.qaUserFriendRemove);
		}
	}

	if (f.hasUser && f.userIsSelf) {
		menu.addSeparator();
		addAll(menu, {w.qaAudioMute, w.qaAudioDeaf});
	}

	// The window menus and the window's extra user actions come after all of the user's own
	// sections.
	addWindowMenus(menu, f);
	if (!w.userContextActions.isEmpty()) {
		menu.addSeparator();
		addAll(menu, w.userContextActions);
	}

	// These only act on another user, so they are disabled for the own user and without a target,
	// even where the menu shows them.
	for (QAction *action : {w.qaUserKick, w.qaUserBan, w.qaUserLocalNickname, w.qaUserLocalMute, w.qaUserLocalIgnore,
	                        w.qaUserLocalIgnoreTTS}) {
		action->setEnabled(other);
	}
	// Which mask allows resetting a comment or avatar depends on the server's version; each reset
	// is enabled only when there is a comment or avatar to reset.
	const std::uint32_t resetMask = f.serverVersion >= ServerVersions::v1_4_0 ? 0x100001 : 0x21;
	const bool mayReset = f.hasUser && has(f.rootPermissions, resetMask);
	w.qaUserCommentReset->setEnabled(mayReset && f.userHasComment);
	w.qaUserTextureReset->setEnabled(mayReset && f.userHasAvatar);
	w.qaUserCommentView->setEnabled(f.hasUser && f.userHasComment);

	// Check marks reflect the target and are all cleared without one; mute shows as checked when
	// the user is server-muted or suppressed.
	w.qaUserMute->setChecked(f.hasUser && (f.userServerMuted || f.userSuppressed));
	w.qaUserDeaf->setChecked(f.hasUser && f.userServerDeaf);
	w.qaUserPrioritySpeaker->setChecked(f.hasUser && f.userPrioritySpeaker);
	w.qaUserLocalMute->setChecked(f.hasUser && f.userLocalMute);
	w.qaUserLocalIgnore->setChecked(f.hasUser && f.userLocalIgnore);
	w.qaUserLocalIgnoreTTS->setChecked(f.hasUser && f.userLocalIgnoreTTS);
}

// The channel actions are listed whether or not there is a target. Joining is left out for the own
// channel, listening needs a 1.4.0 server, and hide and pin are left out for the root channel.
void ContextMenuBuilder::fillChannelMenu(QMenu &menu, const ContextMenuFacts &f) const {
	MainWindow &w = m_window;
	menu.clear();
	if (f.hasChannel && !f.channelIsHome) {
		menu.addAction(w.qaChannelJoin);
	}
	if (f.hasChannel && f.connected && f.serverVersion >= ServerVersions::v1_4_0) {
		menu.addAction(w.qaChannelListen);
		w.qaChannelListen->setChecked(f.listening);
	}
	menu.addSeparator();
	addAll(menu, {w.qaChannelAdd, w.qaChannelACL, w.qaChannelRemove});
	menu.addSeparator();
	addAll(menu, {w.qaChannelLink, w.qaChannelUnlink, w.qaChannelUnlinkAll});
	menu.addSeparator();
	addAll(menu, {w.qaChannelCopyURL, w.qaChannelSendMessage});
	if (f.hasChannel && !f.channelIsRoot) {
		menu.addSeparator();
		addAll(menu, {w.qaChannelHide, w.qaChannelPin});
	}
	addWindowMenus(menu, f);
	if (!w.channelContextActions.isEmpty()) {
		menu.addSeparator();
		addAll(menu, w.channelContextActions);
	}
	w.qaChannelHide->setChecked(f.hasChannel && f.filterMode == ChannelFilterMode::Hide);
	w.qaChannelPin->setChecked(f.hasChannel && f.filterMode == ChannelFilterMode::Pin);
}

// Listener entries offer something only for the own user's listeners; for anyone else the menu
// holds just the disabled placeholder.
void ContextMenuBuilder::fillListenerMenu(QMenu &menu, const ContextMenuFacts &f) const {
	MainWindow &w = m_window;
	menu.clear();
	if (!f.hasUser || !f.userIsSelf) {
		menu.addAction(w.noActionAvailable);
		return;
	}
	menu.addAction(w.localVolumeLabel);
	// The volume slider and the listen toggle need the channel the listener is in; without one
	// only the label shows.
	if (f.hasChannel) {
		menu.addAction(w.listenerVolumeSlider);
		menu.addSeparator();
		menu.addAction(w.qaChannelListen);
		w.qaChannelListen->setChecked(f.listening);
	}
}

// Sets only enabled states, from the target channel's permissions p, the own channel's home and
// the root permissions. Linking needs the bit in both channels, unlinking in either: with p 0x80
// and home 0, Link is disabled but Unlink is enabled.
void ContextMenuBuilder::applyPermissions(const ContextMenuFacts &f) const {
	MainWindow &w = m_window;
	const std::uint32_t p = f.permissions;
	const std::uint32_t home = f.homePermissions;
	const bool user = f.hasUser;
	const bool other = user && !f.userIsSelf;
	const bool moderate = user && has(p, 0x11);

	// For the own user, mute and deafen here are enabled only while a server mute, suppression or
	// deafening is in place.
	w.qaUserMute->setEnabled(moderate && (other || f.selfServerMuted || f.selfSuppressed));
	w.qaUserDeaf->setEnabled(moderate && (other || f.selfServerDeaf));
	w.qaUserPrioritySpeaker->setEnabled(moderate);
	w.qaUserTextMessage->setEnabled(user && has(p, 0x201));
	// Information is always enabled for the own user; for anyone else it needs the root mask or
	// the channel mask.
	w.qaUserInformation->setEnabled(user && (has(f.rootPermissions, 0x40001) || has(p, 0x5) || f.userIsSelf));

	w.qaChannelJoin->setEnabled(has(p, 0x5));
	w.qaChannelAdd->setEnabled(has(p, 0x441));
	w.qaChannelRemove->setEnabled(has(p, 0x1));
	w.qaChannelACL->setEnabled(has(p, 0x1) || has(f.rootPermissions, 0x1));
	w.qaChannelLink->setEnabled(has(p, 0x81) && has(home, 0x81));
	w.qaChannelUnlink->setEnabled(has(p, 0x81) || has(home, 0x81));
	w.qaChannelUnlinkAll->setEnabled(has(p, 0x81));
	// Copying the URL, hiding and pinning need only a target channel, no permission.
	for (QAction *action : {w.qaChannelCopyURL, w.qaChannelHide, w.qaChannelPin}) {
		action->setEnabled(f.hasChannel);
	}
	w.qaChannelSendMessage->setEnabled(has(p, 0x201));
}
