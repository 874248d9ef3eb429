// The main window's handlers of user states and removals: arrivals, moves, listeners, names, the
// locally remembered facts about a user, flags, avatar and comment, and departures, each with the
// log line that tells the local user what happened.

#include "ui/main/MainWindow.h"

#include "core/RateLimitedWarning.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "net/ServerHandler.h"
#include "net/VolumeAdjustment.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "storage/Database.h"
#include "ui/log/Log.h"
#include "ui/log/SearchDialog.h"
#include "ui/main/ServerMessageWarnings.h"
#include "ui/main/TalkingUI.h"
#include "ui/main/UserLocalMemory.h"

#include <QtCore/QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

/// The three users a user state is about, and where the local user stands.
struct Parties {
	/// Who made the change; null for the server.
	ClientUser *actor = nullptr;
	/// The local user; null before the session is synchronised.
	ClientUser *self = nullptr;
	/// Whom the change concerns.
	ClientUser *target = nullptr;

	/// The target's channel is the local user's channel or linked with it.
	bool selfSeesTarget() const {
		// target is dereferenced without a check, so it must not be null. A null self or either
		// null channel gives false.
		return self && target->channel && self->channel && target->channel->allLinks().contains(self->channel);
	}
	/// The local user sees the target or made the change.
	bool selfSeesChange() const { return selfSeesTarget() || (self && actor == self); }
};

/// A listener volume factor from the server, held to the range the listener slider can set; none
/// for a factor that is negative or not a finite number, which never reaches the mixer.
std::optional< float > listenerFactorFromServer(float factor) {
	// NaN, infinities and negative factors such as -0.5 give no value. Zero passes and is clamped
	// like any other factor.
	if (!std::isfinite(factor) || factor < 0.0f) {
		return std::nullopt;
	}
	return VolumeAdjustment::clampedToControls(factor);
}

QString source(ClientUser *user) {
	return Log::formatClientUser(user, Log::SpanSource);
}
// displayName lets a rename line show the old and the new name for the same user.
QString target(ClientUser *user, const QString &displayName = QString()) {
	return Log::formatClientUser(user, Log::SpanTarget, displayName);
}

} // namespace

void MainWindow::msgUserState(const PalvorProto::UserState &msg) {
	// A state without a session cannot be matched to a user, and without the model nothing can be
	// applied.
	if (!msg.has_session() || !userModel) {
		return;
	}
	Parties who;
	who.actor = msg.has_actor() ? ClientUser::get(msg.actor()) : nullptr;
	// self is null before the session is synchronised, and every log line below is then skipped.
	who.self = ClientUser::getLocal(g_globalState->sessionId);
	who.target = ClientUser::get(msg.session());

	Channel *channel = nullptr;
	if (msg.has_channel_id()) {
		channel = Channel::get(static_cast< int >(msg.channel_id()));
		// An unknown channel id falls back to channel 0, so the user is still moved rather than
		// left where they were.
		if (!channel) {
			// The server decides how often this comes: logged about once a second.
			static RateLimitedWarning unknownChannel;
			unknownChannel.warn("msgUserState(): unknown channel.");
			channel = Channel::get(0);
		}
	}

	// Arrival: the user starts in the root and is put where the server says without a move line.
	if (!who.target) {
		// A state for an unknown session is dropped unless it carries a name, which the user is
		// created with.
		if (!msg.has_name()) {
			return;
		}
		who.target = userModel->addUser(msg.session(), QString::fromStdString(msg.name()));
		if (!who.target) {
			return;
		}
		// The talking window follows the user's talk state and mute and deafen through the one
		// connection it holds to `ModelNotifier::userStateChanged`.
		if (channel && channel != who.target->channel) {
			// The model moves the newcomer directly rather than through applyUserMove, so no move
			// line is logged. Afterwards channel equals user->channel, so the general move further
			// down is skipped.
			userModel->moveUser(who.target, channel);
		}
		if (msg.has_hash()) {
			userModel->setHash(who.target, QString::fromStdString(msg.hash()));
		}
		// An arrival is announced only once the local user exists, and the wording depends on
		// whether the newcomer landed in the local user's channel.
		if (who.self) {
			if (who.target->channel == who.self->channel) {
				Log::log(Log::UserConnectedAndEnteredChannel,
				         tr("%1 connected and entered channel.").arg(source(who.target)));
			} else {
				Log::log(Log::UserJoinedServer, tr("%1 connected.").arg(source(who.target)));
			}
		}
	}
	ClientUser *const user = who.target;

	if (msg.has_user_id()) {
		userModel->setUserId(user, static_cast< int >(msg.user_id()));
	}

	// A known user whose channel changes is moved and logged in applyUserMove, and then the
	// talking window is told.
	if (channel && channel != user->channel) {
		applyUserMove(who.actor, who.self, user, channel);
		if (TalkingUI *talking = g_globalState->talkingUI) {
			talking->on_channelChanged(user);
		}
	}

	// This runs after the move, so the own channel used in its log lines already reflects a move
	// of the local user made by this same message.
	applyListenerChanges(msg, who.self, user);

	if (msg.has_name()) {
		const QString oldName = user->name;
		const QString newName = QString::fromStdString(msg.name());
		if (newName != oldName) {
			userModel->renameUser(user, newName);
			// No rename line is logged when the previous name was a null string.
			if (!oldName.isNull()) {
				if (who.actor == user) {
					Log::log(Log::UserRenamed,
					         tr("%1 renamed to %2.").arg(target(user, oldName), target(user, newName)));
				} else {
					Log::log(Log::UserRenamed,
					         tr("%1 renamed to %2 by %3.")
					             .arg(target(user, oldName), target(user, newName), source(who.actor)));
				}
			}
		}
	}

	// Local memory is applied only when the user has a hash and a database is open. It runs after
	// the name and hash updates above.
	if (!user->hash.isEmpty() && g_globalState->database) {
		UserLocalMemory(*g_globalState->database, *userModel).apply(user);
	}

	// The flags are applied after local memory has been applied to the user.
	applyUserFlags(msg, who.actor, who.self, user);

	// A new hash clears the cached image bytes, so bytes from the old hash are not kept with the
	// new one.
	if (msg.has_texture_hash()) {
		user->textureHash = QByteArray::fromStdString(msg.texture_hash());
		user->texture.clear();
	}
	// The texture is handled after its hash, so when both arrive, the texture decides. Empty bytes
	// clear the hash. Otherwise the hash is recomputed here as the SHA-1 of the bytes, and the
	// bytes are stored in the database under it.
	if (msg.has_texture()) {
		user->texture = QByteArray::fromStdString(msg.texture());
		if (user->texture.isEmpty()) {
			user->textureHash.clear();
		} else {
			user->textureHash = QCryptographicHash::hash(user->texture, QCryptographicHash::Sha1);
			if (g_globalState->database) {
				g_globalState->database->setBlob(user->textureHash, user->texture);
			}
		}
	}
	if (msg.has_comment_hash()) {
		userModel->setCommentHash(user, QByteArray::fromStdString(msg.comment_hash()));
	}
	if (msg.has_comment()) {
		userModel->setComment(user, QString::fromStdString(msg.comment()));
	}
}

void MainWindow::applyUserMove(ClientUser *actor, ClientUser *self, ClientUser *user, Channel *channel) {
	// The old channel is captured before the move for the moved-in-from line.
	Channel *const oldChannel = user->channel;
	userModel->moveUser(user, channel);
	if (!self) {
		return;
	}
	// own is read after the move, so when the local user is the one moved, own is already the new
	// channel.
	Channel *const own = self->channel;
	if (user == self) {
		// The chat bar's target and permissions follow the own channel.
		qtvUserCurrentChanged(QModelIndex(), QModelIndex());
		// The new channel's path is kept in desiredChannel.
		desiredChannel = channel->getPath();
		if (actor == self) {
			Log::log(Log::YouJoinedChannel, tr("You joined %1.").arg(Log::formatChannel(channel)));
		} else {
			Log::log(Log::YouJoinedChannelMoved,
			         tr("You were moved to %1 by %2.").arg(Log::formatChannel(channel), source(actor)));
		}
	} else if (actor == self) {
		// When the local user moves someone, the type is joined if the destination is the own
		// channel and left otherwise, even when neither channel is the own one.
		Log::log(channel == own ? Log::UserJoinedChannel : Log::UserLeftChannel,
		         tr("You moved %1 to %2.").arg(target(user), Log::formatChannel(channel)));
	} else if (channel == own || oldChannel == own) {
		const bool entering = channel == own;
		if (actor == user) {
			if (entering) {
				Log::log(Log::UserJoinedChannel, tr("%1 entered channel.").arg(target(user)));
			} else {
				Log::log(Log::UserLeftChannel, tr("%1 moved to %2.").arg(target(user), Log::formatChannel(channel)));
			}
		} else if (entering) {
			Log::log(Log::UserJoinedChannel,
			         tr("%1 moved in from %2 by %3.")
			             .arg(target(user), oldChannel ? Log::formatChannel(oldChannel) : QString(), source(actor)));
		} else {
			Log::log(Log::UserLeftChannel,
			         tr("%1 moved to %2 by %3.").arg(target(user), Log::formatChannel(channel), source(actor)));
		}
	}
	// This check runs after whichever branch above was taken, including when the moved user is the
	// local user.
	if (channel == own && user->recording) {
		Log::log(Log::UserRecordingStateChanged, tr("%1 is recording").arg(target(user)));
	}
}

void MainWindow::applyListenerChanges(const PalvorProto::UserState &msg, ClientUser *self, ClientUser *user) {
	// Channels the server names but never announced: each kind is logged about once a second.
	static RateLimitedWarning invalidListenedChannel;
	static RateLimitedWarning invalidAdjustedChannel;
	ChannelListenerManager *listeners = g_globalState->channelListenerManager.get();
	// own is null when there is no local user, and then no your-channel lines are logged.
	Channel *const own = self ? self->channel.get() : nullptr;
	for (const std::uint32_t id : msg.listening_channel_add()) {
		Channel *channel = Channel::get(static_cast< int >(id));
		if (!channel) {
			invalidListenedChannel.warn("msgUserState(): Invalid channel ID encountered");
			continue;
		}
		// A listener already recorded is skipped, so a repeated add gives no second signal or log
		// line.
		if (listeners && listeners->isListening(user->session, channel->id)) {
			continue;
		}
		// Without a listener manager, the signal and the log line still fire, but the duplicate
		// check above cannot run.
		if (listeners) {
			listeners->addListener(user->session, channel->id);
		}
		emit userAddedChannelListener(user, channel);
		if (user == self) {
			Log::log(Log::UserStartedListeningToChannel,
			         tr("You started listening to %1").arg(Log::formatChannel(channel)));
		} else if (self && channel == own) {
			Log::log(Log::UserStartedListeningToChannel, tr("%1 started listening to your channel").arg(target(user)));
		}
	}
	for (const std::uint32_t id : msg.listening_channel_remove()) {
		Channel *channel = Channel::get(static_cast< int >(id));
		if (!channel) {
			invalidListenedChannel.warn("msgUserState(): Invalid channel ID encountered");
			continue;
		}
		// Removal has no already-listening check; the signal and log line fire for every listed
		// channel that exists.
		if (listeners) {
			listeners->removeListener(user->session, channel->id);
		}
		emit userRemovedChannelListener(user, channel);
		if (user == self) {
			Log::log(Log::UserStoppedListeningToChannel,
			         tr("You stopped listening to %1").arg(Log::formatChannel(channel)));
		} else if (self && channel == own) {
			Log::log(Log::UserStoppedListeningToChannel, tr("%1 stopped listening to your channel").arg(target(user)));
		}
	}
	for (const auto &adjustment : msg.listening_volume_adjustment()) {
		Channel *channel = Channel::get(static_cast< int >(adjustment.listening_channel()));
		if (!channel) {
			invalidAdjustedChannel.warn("msgUserState(): Invalid channel ID encountered in volume adjustment");
			continue;
		}
		const std::optional< float > factor = listenerFactorFromServer(adjustment.volume_adjustment());
		// Only the local user's own adjustments are stored. Those for other users, and invalid
		// factors, are checked and then dropped.
		if (factor && self && user == self && listeners) {
			listeners->setListenerVolumeAdjustment(user->session, channel->id, VolumeAdjustment::fromFactor(*factor));
		}
	}
}

void MainWindow::applyUserFlags(const PalvorProto::UserState &msg, ClientUser *actor, ClientUser *self,
                                ClientUser *user) {
	// The Parties value is rebuilt here for the visibility checks below.
	Parties who;
	who.actor = actor;
	who.self = self;
	who.target = user;

	if (msg.has_self_mute() || msg.has_self_deaf()) {
		if (msg.has_self_mute()) {
			user->setSelfMute(msg.self_mute());
		}
		if (msg.has_self_deaf()) {
			user->setSelfDeaf(msg.self_deaf());
		}
		// Self mute and deaf changes are logged only for other users whose channel the local user
		// sees.
		if (self && user != self && who.selfSeesTarget()) {
			if (user->selfMute && user->selfDeaf) {
				Log::log(Log::OtherSelfMutedDeafened, tr("%1 is now muted and deafened.").arg(target(user)));
			} else if (user->selfMute) {
				Log::log(Log::OtherSelfMutedDeafened, tr("%1 is now muted.").arg(target(user)));
			} else {
				Log::log(Log::OtherSelfMutedDeafened, tr("%1 is now unmuted.").arg(target(user)));
			}
		}
	}

	if (msg.has_recording()) {
		user->setRecording(msg.recording());
		if (self) {
			if (user == self) {
				Log::log(Log::UserRecordingStateChanged,
				         msg.recording() ? tr("Recording started") : tr("Recording stopped"));
			} else if (who.selfSeesTarget()) {
				Log::log(Log::UserRecordingStateChanged, msg.recording()
				                                             ? tr("%1 started recording.").arg(source(user))
				                                             : tr("%1 stopped recording.").arg(source(user)));
			}
		}
	}

	if (msg.has_priority_speaker()) {
		// logPrioritySpeaker receives the value from before the setter runs. Example: if the old
		// value is true, the status is being revoked and the revoke wording is chosen.
		if (who.selfSeesChange()) {
			logPrioritySpeaker(actor, self, user, user->prioritySpeaker);
		}
		user->setPrioritySpeaker(msg.priority_speaker());
	}

	// All setters run before logServerMute, so the log reads the new mute, deaf and suppress
	// values.
	if (msg.has_mute() || msg.has_deaf() || msg.has_suppress()) {
		if (msg.has_mute()) {
			user->setMute(msg.mute());
		}
		if (msg.has_deaf()) {
			user->setDeaf(msg.deaf());
		}
		if (msg.has_suppress()) {
			user->setSuppress(msg.suppress());
		}
		if (who.selfSeesChange()) {
			logServerMute(msg, actor, self, user);
			if (user == self) {
				// The signal is raised only when the local user's own server mute state may have
				// changed.
				emit ownServerMuteChanged();
			}
		}
	}
}

void MainWindow::logPrioritySpeaker(ClientUser *actor, ClientUser *self, ClientUser *user, bool wasSet) {
	// The five branches cover self on self, self on other, other on self, other on own, and other
	// on other, in that order of priority.
	if (actor == self && user == self) {
		Log::log(Log::UserMutedYou,
		         wasSet ? tr("You revoked your priority speaker status.") : tr("You assumed priority speaker status."));
	} else if (actor == self) {
		Log::log(Log::UserMutedByYou, wasSet ? tr("You revoked priority speaker status for %1.").arg(target(user))
		                                     : tr("You gave priority speaker status to %1.").arg(target(user)));
	} else if (user == self) {
		Log::log(Log::UserMutedByYou, wasSet ? tr("%1 revoked your priority speaker status.").arg(source(actor))
		                                     : tr("%1 gave you priority speaker status.").arg(source(actor)));
	} else if (actor == user) {
		Log::log(Log::UserMutedOther, wasSet ? tr("%1 revoked own priority speaker status.").arg(source(actor))
		                                     : tr("%1 assumed priority speaker status.").arg(source(actor)));
	} else {
		Log::log(Log::UserMutedOther,
		         wasSet ? tr("%1 revoked priority speaker status for %2.").arg(source(actor), target(user))
		                : tr("%1 gave priority speaker status to %2.").arg(source(actor), target(user)));
	}
}

void MainWindow::logServerMute(const PalvorProto::UserState &msg, ClientUser *actor, ClientUser *self,
                               ClientUser *user) {
	// Each Line is one log sentence. lines collects them in order, and the wording is then chosen
	// by who acted on whom.
	enum Line { MutedDeafened, UnmutedUndeafened, Muted, Unmuted, Undeafened, Suppressed, Unsuppressed };
	QList< Line > lines;
	const bool both = msg.has_mute() && msg.has_deaf();
	// A combined sentence is used only when mute and deaf both arrived and agree. Example: mute
	// true and deaf false gives Muted for mute; for deaf only Undeafened exists, so a deaf of true
	// adds nothing.
	if (both && user->mute && user->deaf) {
		lines << MutedDeafened;
	} else if (both && !user->mute && !user->deaf) {
		lines << UnmutedUndeafened;
	} else {
		if (msg.has_mute()) {
			lines << (user->mute ? Muted : Unmuted);
		}
		if (msg.has_deaf() && !user->deaf) {
			lines << Undeafened;
		}
	}
	if (msg.has_suppress()) {
		lines << (user->suppress ? Suppressed : Unsuppressed);
	}

	// When the same message carries a channel id, the local user's unsuppress line names no actor,
	// and suppress lines about others are skipped.
	const bool moved = msg.has_channel_id();
	for (const Line line : lines) {
		if (user == self) {
			QString text;
			switch (line) {
			case MutedDeafened:
				text = tr("You were muted and deafened by %1.").arg(source(actor));
				break;
			case UnmutedUndeafened:
				text = tr("You were unmuted and undeafened by %1.").arg(source(actor));
				break;
			case Muted:
				text = tr("You were muted by %1.").arg(source(actor));
				break;
			case Unmuted:
				text = tr("You were unmuted by %1.").arg(source(actor));
				break;
			case Undeafened:
				text = tr("You were undeafened by %1.").arg(source(actor));
				break;
			case Suppressed:
				text = tr("You were suppressed.");
				break;
			case Unsuppressed:
				text = moved ? tr("You were unsuppressed.") : tr("You were unsuppressed by %1.").arg(source(actor));
				break;
			}
			Log::log(Log::UserMutedYou, text);
		} else if (actor == self) {
			QString text;
			switch (line) {
			case MutedDeafened:
				text = tr("You muted and deafened %1.").arg(target(user));
				break;
			case UnmutedUndeafened:
				text = tr("You unmuted and undeafened %1.").arg(target(user));
				break;
			case Muted:
				text = tr("You muted %1.").arg(target(user));
				break;
			case Unmuted:
				text = tr("You unmuted %1.").arg(target(user));
				break;
			case Undeafened:
				text = tr("You undeafened %1.").arg(target(user));
				break;
			case Suppressed:
				text = moved ? QString() : tr("You suppressed %1.").arg(target(user));
				break;
			case Unsuppressed:
				text = moved ? QString() : tr("You unsuppressed %1.").arg(target(user));
				break;
			}
			// A null text marks a skipped line, as for suppress changes that came with a move.
			if (!text.isNull()) {
				Log::log(Log::UserMutedByYou, text);
			}
		} else {
			QString text;
			switch (line) {
			case MutedDeafened:
				text = tr("%1 muted and deafened by %2.").arg(target(user), source(actor));
				break;
			case UnmutedUndeafened:
				text = tr("%1 unmuted and undeafened by %2.").arg(target(user), source(actor));
				break;
			case Muted:
				text = tr("%1 muted by %2.").arg(target(user), source(actor));
				break;
			case Unmuted:
				text = tr("%1 unmuted by %2.").arg(target(user), source(actor));
				break;
			case Undeafened:
				text = tr("%1 undeafened by %2.").arg(target(user), source(actor));
				break;
			case Suppressed:
				text = moved ? QString() : tr("%1 suppressed by %2.").arg(target(user), source(actor));
				break;
			case Unsuppressed:
				text = moved ? QString() : tr("%1 unsuppressed by %2.").arg(target(user), source(actor));
				break;
			}
			if (!text.isNull()) {
				Log::log(Log::UserMutedOther, text);
			}
		}
	}
}

void MainWindow::msgUserRemove(const PalvorProto::UserRemove &msg) {
	// An unknown session is reported through the shared rate-limited warning, and nothing else is
	// done.
	ClientUser *victim = ClientUser::get(msg.session());
	if (!victim) {
		ServerMessageWarnings::unknownVictim(msg.session());
		return;
	}
	ClientUser *actor = msg.has_actor() ? ClientUser::get(msg.actor()) : nullptr;
	ClientUser *self = ClientUser::getLocal(g_globalState->sessionId);
	// Without a local user there is no one to word the lines for, so the removal is dropped, model
	// included.
	if (!self) {
		ServerMessageWarnings::outsideSession(g_globalState->sessionId);
		return;
	}
	// A missing reason gives an empty string. The reason is escaped because it goes into HTML log
	// text.
	const QString reason = QString::fromStdString(msg.reason()).toHtmlEscaped();
	if (victim == self) {
		// A kicked or banned user does not knock again by itself.
		retryServer = false;
		Log::log(Log::UserKickedYouOrByYou,
		         msg.ban() ? tr("You were kicked and banned from the server by %1: %2.").arg(source(actor), reason)
		                   : tr("You were kicked from the server by %1: %2.").arg(source(actor), reason));
	} else if (msg.has_actor()) {
		const Log::MsgType type = actor == self ? Log::UserKickedYouOrByYou : Log::UserKicked;
		Log::log(
		    type,
		    msg.ban()
		        ? tr("%3 was kicked and banned from the server by %1: %2.").arg(source(actor), reason, target(victim))
		        : tr("%3 was kicked from the server by %1: %2.").arg(source(actor), reason, target(victim)));
	} else if (Parties{actor, self, victim}.selfSeesTarget()) {
		Log::log(Log::UserLeftChannelAndDisconnected, tr("%1 left channel and disconnected.").arg(source(victim)));
	} else {
		Log::log(Log::UserLeftServer, tr("%1 disconnected.").arg(source(victim)));
	}
	// The local user is never taken out of the model here.
	if (userModel && victim != self) {
		// The session number is copied before removeUser, so the calls below do not read the
		// victim.
		const std::uint32_t session = victim->session;
		userModel->removeUser(victim);
		if (ChannelListenerManager *listeners = g_globalState->channelListenerManager.get()) {
			listeners->forgetUser(session);
		}
		if (TalkingUI *talking = g_globalState->talkingUI) {
			// The queued call runs after this handler returns, and the lambda holds only the
			// pointer and the session number.
			QMetaObject::invokeMethod(
			    talking, [talking, session] { talking->on_clientDisconnected(session); }, Qt::QueuedConnection);
		}
		if (searchDialog) {
			searchDialog->on_clientDisconnected(session);
		}
	}
}
