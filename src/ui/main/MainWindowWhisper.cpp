// Whisper and shout: the held targets, their resolution and the pool of voice-target ids.
#include "ui/main/MainWindow.h"

#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/main/SignalCurry.h"

#include <QtCore/QTimer>
#include <QtWidgets/QTreeView>

#include <iterator>

using Palvor::Protocol::TCPMessageType;

namespace {

/// The first pool id and the number of ids; the stamp counter restarts above every initial stamp.
constexpr int kFirstTargetId = 1;
// Ids 1 to 5 form the pool. resetTargetPool stamps each id with its own value (1..5), and stamps
// from updateTarget start at 101, so any id used since the reset ranks newer than every untouched
// one.
constexpr int kTargetIdCount = 5;
constexpr int kInitialUseCounter = 100;
/// An allocation withdraws the id this far down the least-recently-used order, so that the most
/// recently defined lists keep their definitions.
constexpr int kWithdrawRank = 3;

// A variant holding any other type yields a default-constructed target rather than a failure, so
// the release path still runs, looking up that default target.
ShortcutTarget toShortcutTarget(const QVariant &data) {
	if (data.userType() == qMetaTypeId< ShortcutTarget >()) {
		return data.value< ShortcutTarget >();
	}
	return ShortcutTarget();
}

// Builds the definition of one id. A user target contributes only its sessions; a channel target
// contributes its channel id, plus the children, links and group fields only when they are set. An
// empty list yields a message with just the id, which updateTarget sends to withdraw an id.
PalvorProto::VoiceTarget voiceTargetMessage(int id, const QList< ShortcutTarget > &targets) {
	PalvorProto::VoiceTarget message;
	message.set_id(static_cast< unsigned int >(id));
	for (const ShortcutTarget &target : targets) {
		PalvorProto::VoiceTarget_Target *entry = message.add_targets();
		if (target.users) {
			for (unsigned int session : target.sessions) {
				entry->add_session(session);
			}
			continue;
		}
		entry->set_channel_id(static_cast< unsigned int >(target.channel));
		if (target.includeChildren) {
			entry->set_children(true);
		}
		if (target.includeLinks) {
			entry->set_links(true);
		}
		if (!target.group.isEmpty()) {
			entry->set_group(target.group.toStdString());
		}
	}
	return message;
}

// With no server handler the message is dropped without notice, while the caller still updates
// targetIds.
void sendVoiceTarget(const PalvorProto::VoiceTarget &message) {
	if (const ServerHandlerPtr handler = g_globalState->serverHandler) {
		handler->sendMessage(message, TCPMessageType::VoiceTarget);
	}
}

} // namespace

// Each id starts with a stamp equal to itself, so the first allocation takes id 1, the next id 2,
// and so on; the counter starts above all of them.
void MainWindow::resetTargetPool() {
	targetIds.clear();
	targetIdUse.clear();
	for (int id = kFirstTargetId; id < kFirstTargetId + kTargetIdCount; ++id) {
		targetIdUse.insert(id, id);
	}
	targetUseCounter = kInitialUseCounter;
}

// Unlike resetTargetPool this leaves the use map empty, so updateTarget falls back to voice target
// 0 until the pool is reset again.
void MainWindow::clearTargetPool() {
	targetIds.clear();
	targetIdUse.clear();
}

// Decodes a target's channel number: 0 and above is a real channel id, -1 the root, -2 the parent
// of the own channel, -3 the own channel, -4 to -11 the own channel's sub-channels with index
// -id-4 (-6 gives index 2), and -12 and below the parent's sub-channels with index -id-12. Null
// before a session id is known, or when a needed user, channel or model is missing.
Channel *MainWindow::mapChannel(int id) const {
	const unsigned int session = g_globalState->sessionId;
	if (session == 0) {
		return nullptr;
	}
	if (id >= 0) {
		return Channel::get(id);
	}
	if (id == -1) {
		return Channel::get(0);
	}
	ClientUser *self = ClientUser::get(session);
	Channel *own = self ? self->channel.get() : nullptr;
	if (!own) {
		return nullptr;
	}
	if (id == -2) {
		return own->parent;
	}
	if (id == -3) {
		return own;
	}
	if (!userModel) {
		return nullptr;
	}
	if (id >= -11) {
		return userModel->getSubChannel(own, -id - 4);
	}
	return own->parent ? userModel->getSubChannel(own->parent, -id - 12) : nullptr;
}

// A press either joins or toggles a link while the matching modifier is held, or adds the target
// and counts one more push-to-talk holder. A release is always deferred by ptt_hold milliseconds
// through a SignalCurry that carries the binding's data to whisperReleased.
void MainWindow::on_gsWhisper_triggered(bool down, QVariant data) {
	ShortcutTarget target = toShortcutTarget(data);

	if (!down) {
		// The release takes effect after the hold time; it always removes this binding's target.
		auto *curry = new SignalCurry(data, true, this);
		connect(curry, &SignalCurry::called, this, &MainWindow::whisperReleased);
		QTimer::singleShot(static_cast< int >(g_globalState->settings.ptt_hold), curry, &SignalCurry::call);
		return;
	}

	const ServerHandlerPtr handler = g_globalState->serverHandler;
	// The modifier checks are callables that may be unset. User-list targets never join or link,
	// and these two branches neither add a target nor count a push-to-talk holder.
	if (!target.users && joinModifierHeld && joinModifierHeld()) {
		Channel *channel = mapChannel(target.channel);
		if (channel && handler) {
			handler->joinChannel(g_globalState->sessionId, static_cast< unsigned int >(channel->id));
		}
		return;
	}
	if (!target.users && linkModifierHeld && linkModifierHeld()) {
		ClientUser *self = ClientUser::get(g_globalState->sessionId);
		Channel *own = self ? self->channel.get() : nullptr;
		Channel *other = own ? mapChannel(target.channel) : nullptr;
		if (other && handler) {
			const auto ownId = static_cast< unsigned int >(own->id);
			const auto otherId = static_cast< unsigned int >(other->id);
			// Toggles the permanent link: an existing link from the own channel to the mapped one
			// is removed, otherwise one is added. own is non-null here because other is only
			// looked up when own exists.
			if (own->permanentLinks.contains(other)) {
				handler->removeChannelLink(ownId, otherId);
			} else {
				handler->addChannelLink(ownId, otherId);
			}
		}
		return;
	}

	// The target must be in the held set before updateTarget resolves it.
	addTarget(&target);
	updateTarget();
	++g_globalState->pushToTalkCount;
}

void MainWindow::whisperReleased(QVariant data) {
	ShortcutTarget target = toShortcutTarget(data);
	if (g_globalState->pushToTalkCount > 0) {
		--g_globalState->pushToTalkCount;
	}
	removeTarget(&target);
	updateTarget();
}

// Keeps a hold count per distinct target, so when two bindings with equal targets are held at
// once, the target stays active until both are released.
void MainWindow::addTarget(ShortcutTarget *target) {
	++heldTargets[*target];
}

// A target that is not held is ignored. A count of one erases the entry, so an empty map means
// nothing is held.
void MainWindow::removeTarget(ShortcutTarget *target) {
	auto it = heldTargets.find(*target);
	if (it == heldTargets.end()) {
		return;
	}
	if (it.value() <= 1) {
		heldTargets.erase(it);
	} else {
		--it.value();
	}
}

// Recomputes the voice target from all held targets. Each is resolved into concrete sessions or a
// real channel id, and the resolved list is mapped to a pool id already defined on the server, or
// a new definition is sent when the list is new. The result is 0 when nothing is held or the pool
// is not ready, and -1 when targets are held but none resolves.
void MainWindow::updateTarget() {
	GlobalState &state = *g_globalState;
	// The previous value is recorded on every call, even when the result turns out unchanged.
	state.previousVoiceTarget = state.voiceTarget.load();

	if (heldTargets.isEmpty()) {
		state.voiceTargetWithoutPosition = false;
		state.voiceTarget = 0;
		return;
	}

	bool withoutPosition = false;
	QList< ShortcutTarget > list;
	// The tree's current row is read once, so every current-selection target in the loop resolves
	// against the same row.
	const QModelIndex current = qtvUsers ? qtvUsers->currentIndex() : QModelIndex();
	for (auto it = heldTargets.cbegin(); it != heldTargets.cend(); ++it) {
		const ShortcutTarget &held = it.key();
		// Positional audio is left out when any held target asks for it, even a target that
		// resolves to nothing below.
		withoutPosition = withoutPosition || held.ignorePositionalAudio;

		// The resolved copy clears group, flags and the positional setting and then fills only
		// what applies. This way held targets that resolve to the same concrete targets compare
		// equal as targetIds keys.
		ShortcutTarget resolved;
		resolved.currentSelection = held.currentSelection;
		resolved.users = held.users;
		resolved.channel = -3;
		resolved.group.clear();
		resolved.includeLinks = false;
		resolved.includeChildren = false;
		resolved.ignorePositionalAudio = false;

		if (held.currentSelection) {
			ClientUser *user = userModel ? userModel->getUser(current) : nullptr;
			// A user row wins, and only a non-user row is tried as a channel; a channel resolved
			// this way carries links and children but never a group.
			Channel *channel = (userModel && !user) ? userModel->getChannel(current) : nullptr;
			if (channel) {
				resolved.users = false;
				resolved.channel = channel->id;
				resolved.includeLinks = held.includeLinks;
				resolved.includeChildren = held.includeChildren;
				list.append(resolved);
			} else if (user) {
				resolved.users = true;
				resolved.sessions.append(user->session);
				list.append(resolved);
			}
		} else if (held.users) {
			// Names are user hashes. Hashes of users not currently in the model are skipped, and a
			// list with no known user adds nothing.
			for (const QString &hash : held.userNames) {
				ClientUser *user = userModel ? userModel->usersByHash.value(hash) : nullptr;
				if (user) {
					resolved.sessions.append(user->session);
				}
			}
			if (!resolved.sessions.isEmpty()) {
				list.append(resolved);
			}
		} else if (Channel *channel = mapChannel(held.channel)) {
			resolved.includeLinks = held.includeLinks;
			resolved.includeChildren = held.includeChildren;
			resolved.channel = channel->id;
			resolved.group = held.group;
			list.append(resolved);
		}
	}

	if (list.isEmpty()) {
		state.voiceTarget = -1;
		return;
	}
	if (targetIdUse.size() < kWithdrawRank) {
		// Not synchronised yet: no id can be defined, so voice goes to the own channel.
		state.voiceTargetWithoutPosition = false;
		state.voiceTarget = 0;
		return;
	}

	// The counter advances on every resolution past this point, whether the id below is reused or
	// newly allocated.
	++targetUseCounter;
	// 0 can mean not found because pool ids start at 1. A list matches only when its resolved
	// targets come in the same order, and that order follows the held map's iteration.
	int id = targetIds.value(list, 0);
	if (id == 0) {
		// Least recently used first; for equal stamps the higher id wins.
		QMap< int, int > byStamp;
		for (auto it = targetIdUse.cbegin(); it != targetIdUse.cend(); ++it) {
			byStamp.insert(it.value(), it.key());
		}
		// byStamp is ordered by stamp, so its first value is the least recently used id; right
		// after resetTargetPool that is id 1.
		id = byStamp.first();
		sendVoiceTarget(voiceTargetMessage(id, list));
		targetIds.insert(list, id);

		// The id at rank kWithdrawRank (the third entry) loses its definition if a list still
		// points at it; 0 stands for none, which no pool id uses. Traced from a fresh pool, with
		// each call resolving a new list: the first list takes id 1 and would release 3, the
		// second takes 2 and would release 4, and the third takes 3 and would release 5, none of
		// which is defined yet. The fourth takes 4 and releases id 1, whose list is erased and
		// emptied on the server.
		const int release =
		    byStamp.size() >= kWithdrawRank ? std::next(byStamp.cbegin(), kWithdrawRank - 1).value() : 0;
		if (release != 0) {
			for (auto it = targetIds.begin(); it != targetIds.end(); ++it) {
				if (it.value() == release) {
					targetIds.erase(it);
					sendVoiceTarget(voiceTargetMessage(release, {}));
					break;
				}
			}
		}
	}
	// Stamping both reused and new ids moves the current id to the most recently used end.
	targetIdUse.insert(id, targetUseCounter);

	state.voiceTargetWithoutPosition = withoutPosition;
	state.voiceTarget = id;
}
