#ifndef DRENOT_MODEL_CLIENTUSER_H_
#define DRENOT_MODEL_CLIENTUSER_H_

#include "model/ModelNotifier.h"
#include "model/User.h"
#include "settings/Settings.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

class ClientUser;
class ModelItem;

/// A counted reference to a user: while it is held the user object stays alive, also after the GUI
/// thread removed it from the registry.
using ClientUserPtr = std::shared_ptr< ClientUser >;

/// The client's object for one connected user: a `User` with the local additions and
/// the signals through which the client learns of changes, registered by session id.
///
/// Ownership and lifetime. `add` makes the user and holds it in a counted reference, the owner's,
/// which `destroy` drops (the owner's deletion) after the user left the registry; readers take
/// references of their own (`getShared`, `sharedFromThis`). The object is freed when the last
/// reference goes, on the GUI thread (`ModelLifetime`), so a reader on another
/// thread that holds a `ClientUserPtr` never sees it freed. The user is not made a
/// QObject child of its creator or its channel: a QObject parent would delete it whatever other
/// threads hold. Users of other kinds (the loopback and recording users) are made with the
/// constructor of their subclass, are not registered and are owned by whoever makes them.
///
/// Thread rules:
/// - The registry (`add`, `remove`, `destroy`) is changed on the GUI thread only; its lock is
///   private and held only inside these functions.
/// - `get` may be called on any thread, but only the GUI thread may dereference what it returns
///   (the pointer stays valid there until the GUI thread destroys the user). Other threads use
///   `getShared`, or `sharedFromThis` on a user the GUI thread hands them.
/// - Fields are the GUI thread's, except those marked: `talkState` and `talkStateTime` (written
///   by the audio threads through `setTalking`), `localVolume`, `localMute` and
///   `User::prioritySpeaker` (atomic: the audio output reads them), `User::mute` and
///   `User::suppress` (atomic: the capture thread reads them of the own user), `friendName` (read as a copy by
///   the connection thread), and `levelMin`, `levelMax`, `averageAvailable` (the audio output
///   thread's own).
class ClientUser : public QObject, public User, public std::enable_shared_from_this< ClientUser > {
	Q_OBJECT
	Q_DISABLE_COPY(ClientUser)

public:
	/// A user with every field at its initial value, not registered; for the subclasses that are
	/// not part of the registry (loopback user, recording user).
	explicit ClientUser(QObject *parent = nullptr);

	/// Any thread. The user with this session, null when there is none. See the thread rules for
	/// who may dereference it.
	static ClientUser *get(std::uint32_t session);
	/// Any thread, with `get`'s rules. The local user, whose session is sessionId once the session
	/// is synchronised; null before, while sessionId is 0, also when the server gave a user session 0.
	static ClientUser *getLocal(std::uint32_t sessionId);
	/// Any thread. A counted reference to the user with this session, null when there is none.
	static ClientUserPtr getShared(std::uint32_t session);
	/// GUI thread. Makes a user for the session and registers it, replacing an entry already present
	/// under that session (the caller adds a session only once). `parent` is the creator (the tree
	/// model); it does not own the user (see above). `ModelNotifier::userAdded` is emitted before
	/// the user becomes findable.
	static ClientUser *add(std::uint32_t session, QObject *parent);
	/// GUI thread. Takes the session out of the registry and the user out of its channel's `users`
	/// (its `channel` stays set), then emits `ModelNotifier::userRemoved` with the lock released.
	/// Nothing for a session that is not registered. The user stays alive until `destroy`.
	static void remove(std::uint32_t session);
	/// GUI thread. The owner's deletion of a user made by `add`: removes it when it is still
	/// registered, clears `channel` and drops the owner's reference. The object is freed once no
	/// other thread holds a reference to it; the caller must not use the pointer afterwards.
	static void destroy(ClientUser *user);
	/// GUI thread. Every registered user, in no particular order.
	static QList< ClientUser * > all();

	/// Any thread. A counted reference to this user; null for a user not made by `add`.
	ClientUserPtr sharedFromThis() { return weak_from_this().lock(); }

	/// The comma-separated list of the user's states, in a fixed order; empty when none applies.
	QString getFlagsString() const;

	// The fields are ordered so that they leave no padding: with thousands of users on a server,
	// a smaller object is a smaller allocation each.
	/// Gain applied locally to the user's voice (1 = unchanged). Read by the audio output thread.
	std::atomic< float > localVolume{1.0f};
	/// Written on the audio threads through `setTalking`.
	std::atomic< Settings::TalkState > talkState{Settings::TalkState::Passive};
	/// Nickname the local user gave this user.
	QString localNickname;
	/// Monotonic microseconds of the last change of `talkState`.
	std::atomic< std::uint64_t > talkStateTime{0};
	/// Text messages are ignored locally.
	bool localIgnore = false;
	/// Text messages are not spoken.
	bool localIgnoreTTS = false;
	/// The voice is muted locally. Read by the audio output thread.
	std::atomic< bool > localMute{false};

private:
	// Declared among the public fields, where it fills what would be padding.
	/// Made by `add`: its state changes are announced through `ModelNotifier`. Set before any
	/// other thread can find the user and never changed after.
	bool m_registered = false;

public:
	/// The speech level bounds and the average jitter-buffer fill, kept by the user's speech stream
	/// on the audio output thread.
	float levelMin = 0.0f;
	float levelMax = 0.0f;
	float averageAvailable = 0.0f;
	/// Name in the local friend list; empty = not a friend. Read as a copy by the connection thread.
	GuardedText friendName;

public slots:
	/// Any thread (the audio threads). Nothing when state is the current one; otherwise stores it
	/// with the monotonic time and emits `talkingStateChanged` on the calling thread.
	void setTalking(Settings::TalkState state);
	void setMute(bool mute);
	void setDeaf(bool deaf);
	void setSuppress(bool suppress);
	void setLocalIgnore(bool ignore);
	void setLocalIgnoreTTS(bool ignoreTTS);
	void setLocalMute(bool mute);
	void setSelfMute(bool mute);
	void setSelfDeaf(bool deaf);
	void setPrioritySpeaker(bool prioritySpeaker);
	void setRecording(bool recording);
	void setLocalVolumeAdjustment(float factor);
	void setLocalNickname(const QString &nickname);

signals:
	// Emitted only by the setters above, each followed by `ModelNotifier::userStateChanged`.
	void talkingStateChanged();
	void muteDeafStateChanged();
	void prioritySpeakerStateChanged();
	void recordingStateChanged();
	void localVolumeAdjustmentsChanged(float newFactor, float oldFactor);
	void localNicknameChanged();

protected:
	/// Only through `destroy` (users made by `add`) or a subclass's destructor.
	~ClientUser() override;

private:
	/// The deleter of the counted references.
	static void release(ClientUser *user);
	/// After each of the six state signals: `ModelNotifier::userStateChanged` on the same thread,
	/// for a user made by `add`.
	void announceStateChange(ModelNotifier::UserChange change) const;

	/// The owner's reference of a user made by `add`; dropped by `destroy`.
	ClientUserPtr m_self;
	/// The user's item in the user tree (`UserItemIndex`); GUI thread.
	mutable ModelItem *m_treeItem = nullptr;

	friend class UserItemIndex;
};

#endif
