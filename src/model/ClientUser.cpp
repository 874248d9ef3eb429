#include "model/ClientUser.h"

#include "core/Timer.h"

#include "model/Channel.h"
#include "model/ModelLifetime.h"
#include "model/ModelNotifier.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <mutex>
#include <shared_mutex>

namespace {

/// The user registry: session id to user. Its lock is held only inside the functions of
/// `ClientUser` below and no other lock is taken while it is held. A leaky singleton, so that no
/// user is destroyed during the process's static destruction.
///
/// It holds plain pointers: a registered user is alive, since its owner's reference goes only in
/// `destroy`, after the user left the registry. A reader under the lock takes a counted reference
/// of its own (`sharedFromThis`).
struct UserRegistry {
	std::shared_mutex lock;
	QHash< std::uint32_t, ClientUser * > users;
};

UserRegistry &registry() {
	static UserRegistry *instance = new UserRegistry();
	return *instance;
}

} // namespace

ClientUser::ClientUser(QObject *parent) : QObject(parent) {}

ClientUser::~ClientUser() = default;

void ClientUser::release(ClientUser *user) {
	ModelLifetime::deleteOnOwnThread(user);
}

ClientUser *ClientUser::get(std::uint32_t session) {
	UserRegistry &users = registry();
	const std::shared_lock< std::shared_mutex > lock(users.lock);
	return users.users.value(session);
}

ClientUser *ClientUser::getLocal(std::uint32_t sessionId) {
	return sessionId != 0 ? get(sessionId) : nullptr;
}

ClientUserPtr ClientUser::getShared(std::uint32_t session) {
	UserRegistry &users = registry();
	const std::shared_lock< std::shared_mutex > lock(users.lock);
	ClientUser *const user = users.users.value(session);
	return user ? user->sharedFromThis() : ClientUserPtr();
}

ClientUser *ClientUser::add(std::uint32_t session, QObject *parent) {
	Q_UNUSED(parent);
	ModelLifetime::deleteReleased();

	// A deleter without state: the counted reference's control block holds no function pointer.
	const ClientUserPtr user(new ClientUser(), [](ClientUser *released) { release(released); });
	user->session = session;
	user->m_registered = true;
	user->m_self = user;
	// Connected before any other thread can find the user and emit its signals.
	emit ModelNotifier::instance().userAdded(user.get());

	{
		UserRegistry &users = registry();
		const std::unique_lock< std::shared_mutex > lock(users.lock);
		// A user already registered under the session is replaced; its owner still holds it.
		users.users.insert(session, user.get());
	}
	return user.get();
}

void ClientUser::remove(std::uint32_t session) {
	ModelLifetime::deleteReleased();

	ClientUser *user = nullptr;
	{
		UserRegistry &users = registry();
		const std::unique_lock< std::shared_mutex > lock(users.lock);
		user = users.users.take(session);
	}
	if (!user) {
		return;
	}
	// The channel is left just after the lock is released: no other thread reads a channel's
	// `users`, so this changes nothing they see and keeps `channelExited`'s receivers (which
	// may look users up) from running under the lock.
	if (Channel *channel = user->channel) {
		channel->removeUser(user);
	}
	// The owner's reference keeps the user alive for the receivers (the audio output).
	emit ModelNotifier::instance().userRemoved(user);
}

void ClientUser::destroy(ClientUser *user) {
	if (!user) {
		return;
	}
	if (get(user->session) == user) {
		remove(user->session);
	}
	// A user whose registry entry was replaced is still listed in its channel.
	if (Channel *channel = user->channel; channel && channel->users.contains(user)) {
		channel->removeUser(user);
	}
	user->channel = nullptr;
	// The last statement: the user may be freed here.
	ClientUserPtr self = std::move(user->m_self);
}

QList< ClientUser * > ClientUser::all() {
	QList< ClientUser * > result;
	UserRegistry &users = registry();
	const std::shared_lock< std::shared_mutex > lock(users.lock);
	result.reserve(users.users.size());
	for (ClientUser *user : qAsConst(users.users)) {
		result << user;
	}
	return result;
}

QString ClientUser::getFlagsString() const {
	QStringList flags;
	if (!friendName.isEmpty()) {
		flags << tr("Friend");
	}
	if (userId >= 0) {
		flags << tr("Authenticated");
	}
	if (prioritySpeaker) {
		flags << tr("Priority speaker");
	}
	if (recording) {
		flags << tr("Recording");
	}
	if (mute) {
		flags << tr("Muted (server)");
	}
	if (deaf) {
		flags << tr("Deafened (server)");
	}
	if (localIgnore) {
		flags << tr("Local Ignore (Text messages)");
	}
	if (localIgnoreTTS) {
		flags << tr("Local Ignore (Text-To-Speech)");
	}
	if (localMute) {
		flags << tr("Local Mute");
	}
	if (selfMute) {
		flags << tr("Muted (self)");
	}
	if (selfDeaf) {
		flags << tr("Deafened (self)");
	}
	return flags.join(QStringLiteral(", "));
}

void ClientUser::announceStateChange(ModelNotifier::UserChange change) const {
	// Users outside the registry (loopback, recording) may share a registered user's session.
	if (m_registered) {
		emit ModelNotifier::instance().userStateChanged(session, change);
	}
}

void ClientUser::setTalking(Settings::TalkState state) {
	if (talkState.exchange(state) == state) {
		return;
	}
	talkStateTime = monotonicMicroseconds();
	emit talkingStateChanged();
	announceStateChange(ModelNotifier::UserChange::TalkingState);
}

void ClientUser::setMute(bool value) {
	if (mute == value) {
		return;
	}
	mute = value;
	if (!value) {
		deaf = false;
	}
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setDeaf(bool value) {
	deaf = value;
	if (value) {
		mute = true;
	}
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setSuppress(bool value) {
	if (suppress == value) {
		return;
	}
	suppress = value;
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setLocalIgnore(bool value) {
	if (localIgnore == value) {
		return;
	}
	localIgnore = value;
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setLocalIgnoreTTS(bool value) {
	localIgnoreTTS = value;
}

void ClientUser::setLocalMute(bool value) {
	if (localMute == value) {
		return;
	}
	localMute = value;
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setSelfMute(bool value) {
	selfMute = value;
	if (!value) {
		selfDeaf = false;
	}
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setSelfDeaf(bool value) {
	selfDeaf = value;
	if (value) {
		selfMute = true;
	}
	emit muteDeafStateChanged();
	announceStateChange(ModelNotifier::UserChange::MuteDeafState);
}

void ClientUser::setPrioritySpeaker(bool value) {
	if (prioritySpeaker == value) {
		return;
	}
	prioritySpeaker = value;
	emit prioritySpeakerStateChanged();
	announceStateChange(ModelNotifier::UserChange::PrioritySpeakerState);
}

void ClientUser::setRecording(bool value) {
	if (recording == value) {
		return;
	}
	recording = value;
	emit recordingStateChanged();
	announceStateChange(ModelNotifier::UserChange::RecordingState);
}

void ClientUser::setLocalVolumeAdjustment(float factor) {
	const float old = localVolume.exchange(factor);
	emit localVolumeAdjustmentsChanged(factor, old);
	announceStateChange(ModelNotifier::UserChange::LocalVolumeAdjustments);
}

void ClientUser::setLocalNickname(const QString &nickname) {
	if (nickname == localNickname) {
		return;
	}
	localNickname = nickname;
	emit localNicknameChanged();
	announceStateChange(ModelNotifier::UserChange::LocalNickname);
}

#include "moc_ClientUser.cpp"
