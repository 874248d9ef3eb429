// The user tree's context menus: which one a right click opens, the facts they are built from and
// the enabled states the server's permissions decide.

#include "ui/main/MainWindow.h"

#include "model/ChanACL.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/ModelItem.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"
#include "ui/log/ChatbarTextEdit.h"
#include "ui/main/ContextMenuBuilder.h"
#include "ui/widgets/ListenerVolumeSlider.h"
#include "ui/widgets/UserLocalVolumeSlider.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

#include <cmath>

namespace {

// Connection is judged only by a nonzero session id, so a missing global state also counts as not
// connected.
bool isConnected() {
	return g_globalState && g_globalState->sessionId != 0;
}

// Row data is read through the index's internal pointer as a ModelItem, so this check is only made
// on valid indexes from the user model.
bool isListenerRow(const QModelIndex &index) {
	return index.isValid() && static_cast< const ModelItem * >(index.internalPointer())->isListener;
}

} // namespace

// A right click on the tree always takes the row under the pointer as the target.
void MainWindow::on_qtvUsers_customContextMenuRequested(const QPoint &pos) {
	showTreeContextMenu(pos, true);
}

// Picks one of three menus (listener, user or channel) from the row. Each menu is shown with a
// blocking exec, so the context fields set here stay in place while a chosen action runs and are
// cleared once the menu closes.
void MainWindow::showTreeContextMenu(const QPoint &pos, bool fromPosition) {
	if (!userModel) {
		return;
	}
	QModelIndex index = qtvUsers->indexAt(pos);
	if (index.isValid() && fromPosition) {
		qtvUsers->setCurrentIndex(index);
	} else {
		index = qtvUsers->currentIndex();
	}
	ClientUser *user = userModel->getUser(index);
	Channel *channel = index.isValid() ? userModel->getChannel(index) : nullptr;
	// Only a right click on the tree targets the row under the point; the talking and search
	// windows pass the pointer's place over their own window, which may lie over any other row.
	contextPosition = fromPosition ? pos : QPoint();
	const QPoint globalPos = qtvUsers->viewport()->mapToGlobal(pos);

	// A listener row sits under its channel, so the channel comes from the parent index rather
	// than from the row itself.
	if (isListenerRow(index)) {
		if (index.parent().isValid()) {
			contextChannel = userModel->getChannel(index.parent());
		}
		contextUser.clear();
		qmListener->exec(globalPos);
		contextUser.clear();
		contextChannel.clear();
	} else if (user) {
		contextUser.clear();
		// From a right click the user is left unset and only contextPosition names the target;
		// other callers store the current row's user explicitly.
		if (!fromPosition) {
			contextUser = user;
		}
		qmUser->exec(globalPos);
		contextUser.clear();
	} else {
		contextChannel.clear();
		// As with users, a channel is stored explicitly only when the menu was not opened from a
		// position.
		if (!fromPosition && channel) {
			contextChannel = channel;
		}
		qmChannel->exec(globalPos);
		contextChannel.clear();
	}
	// Reset so that menu code running later does not see a stale point.
	contextPosition = QPoint();
}

// Returns the held user only while a lookup of its session still gives that same object, else
// null.
ClientUser *MainWindow::getContextMenuUser() const {
	ClientUser *user = contextUser.data();
	// A user who left may still be alive while something holds it; the session may then belong to
	// a newcomer already.
	return user && ClientUser::get(user->session) == user ? user : nullptr;
}

// Same check as for users, by channel id: a channel replaced under the same id yields null.
Channel *MainWindow::getContextMenuChannel() const {
	Channel *channel = contextChannel.data();
	return channel && Channel::get(channel->id) == channel ? channel : nullptr;
}

// Builds a snapshot of settings, own state and target state for the menu builder; without global
// state every fact keeps its default.
ContextMenuFacts MainWindow::menuFacts(const MenuTarget &target) {
	ContextMenuFacts facts;
	if (!g_globalState) {
		return facts;
	}
	const Settings &settings = g_globalState->settings;
	facts.minimalView = settings.minimal_view;
	facts.enableTts = settings.enable_tts;
	facts.connected = isConnected();
	facts.rootPermissions = g_globalState->rootPermissions;
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		facts.serverVersion = handler->serverVersion.load();
	}

	ClientUser *self = facts.connected ? ClientUser::get(g_globalState->sessionId) : nullptr;
	Channel *home = self ? self->channel.get() : nullptr;
	facts.hasSelf = self != nullptr;
	if (self) {
		facts.selfServerMuted = self->mute;
		facts.selfSuppressed = self->suppress;
		facts.selfServerDeaf = self->deaf;
	}

	if (ClientUser *user = target.user) {
		facts.hasUser = true;
		facts.userIsSelf = user == self;
		// Needs a known own user: when disconnected, userElsewhere stays false even if the target
		// sits in some channel.
		facts.userElsewhere = self && user->channel.get() != home;
		// A negative user id marks an unregistered user.
		facts.userRegistered = user->userId >= 0;
		facts.userHasCertificate = !user->hash.isEmpty();
		facts.userName = user->name;
		facts.friendName = user->friendName.get();
		facts.userHasComment = !user->commentHash.isEmpty();
		facts.userHasAvatar = !user->textureHash.isEmpty();
		facts.userServerMuted = user->mute;
		facts.userSuppressed = user->suppress;
		facts.userServerDeaf = user->deaf;
		facts.userPrioritySpeaker = user->prioritySpeaker;
		facts.userLocalMute = user->localMute;
		facts.userLocalIgnore = user->localIgnore;
		facts.userLocalIgnoreTTS = user->localIgnoreTTS;
	}
	if (Channel *channel = target.channel) {
		facts.hasChannel = true;
		facts.channelIsRoot = channel->parent == nullptr;
		facts.channelIsHome = channel == home;
		facts.filterMode = channel->filterMode;
		facts.permissions = knownPermissions(channel);
		if (self && g_globalState->channelListenerManager) {
			facts.listening = g_globalState->channelListenerManager->isListening(self->session, channel->id);
		}
	}
	// With no own user the home permissions are 0, so checks against the own channel fail.
	facts.homePermissions = home ? knownPermissions(home) : 0;
	return facts;
}

void MainWindow::qmUser_aboutToShow() {
	const MenuTarget target = updateContextMenuTarget();
	// The volume slider is only set up for other users; while disconnected the compared session is
	// 0.
	if (target.user && target.user->session != (g_globalState ? g_globalState->sessionId.load() : 0) &&
	    userLocalVolumeSlider) {
		userLocalVolumeSlider->clientSession = target.user->session;
		userLocalVolumeSlider->updateSliderValue(target.user->localVolume);
	}
	ContextMenuBuilder(*this).fillUserMenu(*qmUser, menuFacts(target));
	// The menu is filled first; updateMenuPermissions then recomputes target and facts to set
	// enabled states.
	updateMenuPermissions();
}

void MainWindow::qmChannel_aboutToShow() {
	const MenuTarget target = updateContextMenuTarget();
	ContextMenuBuilder(*this).fillChannelMenu(*qmChannel, menuFacts(target));
	updateMenuPermissions();
}

void MainWindow::qmListener_aboutToShow() {
	const MenuTarget target = updateContextMenuTarget();
	Channel *channel = getContextMenuChannel();
	// The listener menu pairs the target user with the channel stored for the listener row, not
	// with the target's own channel.
	const ContextMenuFacts facts = menuFacts({target.user, channel});
	// The slider is loaded only when the listener row is the own user's, since the lookup uses the
	// own session id.
	if (facts.userIsSelf && channel && g_globalState->channelListenerManager) {
		listenerVolumeSlider->channel = channel;
		const float factor =
		    g_globalState->channelListenerManager->getListenerVolumeAdjustment(g_globalState->sessionId, channel->id)
		        .factor;
		listenerVolumeSlider->updateSliderValue(factor);
	}
	ContextMenuBuilder(*this).fillListenerMenu(*qmListener, facts);
}

void MainWindow::updateMenuPermissions() {
	if (!g_globalState) {
		return;
	}
	const MenuTarget target = updateContextMenuTarget();
	const ContextMenuFacts facts = menuFacts(target);
	ContextMenuBuilder(*this).applyPermissions(facts);

	// The chat bar writes to the selected user or channel when the settings say so, else to the
	// own channel.
	bool chat = false;
	if (facts.connected) {
		if (g_globalState->settings.use_selected_item_as_chatbar_target && (target.user || target.channel)) {
			// Either bit is enough: a channel granting WriteACL but not TextMessage still enables
			// the chat bar.
			chat = (facts.permissions & (ChanACL::TextMessage | ChanACL::WriteACL)) != 0;
		} else {
			chat = facts.hasSelf && (facts.homePermissions & (ChanACL::TextMessage | ChanACL::WriteACL)) != 0;
		}
	}
	// While disconnected the chat bar is always disabled.
	qteChat->setEnabled(chat);
}
