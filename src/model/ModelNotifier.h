#ifndef DRENOT_MODEL_MODELNOTIFIER_H_
#define DRENOT_MODEL_MODELNOTIFIER_H_

#include "storage/ChannelFilterMode.h"

#include <QtCore/QObject>

class Channel;
class ClientUser;

/// What the model tells the layers above it without including them: the plug-in
/// manager connects to new channels' signals and hears users' talk states, the talking window and
/// the user tree follow users' states, the audio output drops a leaving user's speech buffer, the
/// local database keeps a channel's filter mode.
///
/// One process-wide instance. Every signal but `userStateChanged` is emitted on the GUI thread; connect with
/// `Qt::DirectConnection`, so that the receiver has acted before the model goes on. No registry lock is held while a
/// signal is emitted, so receivers may call the model.
class ModelNotifier : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ModelNotifier)

public:
	static ModelNotifier &instance();

	/// Which state of a user `userStateChanged` reports: one value per state signal of `ClientUser`.
	enum class UserChange {
		TalkingState,
		MuteDeafState,
		PrioritySpeakerState,
		RecordingState,
		LocalVolumeAdjustments,
		LocalNickname,
	};
	Q_ENUM(UserChange)

signals:
	/// A user made by `ClientUser::add`, emitted before it enters the registry, so that a receiver
	/// can connect to its signals before any other thread can find it.
	void userAdded(ClientUser *user);
	/// A user taken out of the registry by `ClientUser::remove`, after the registry lock was
	/// released; the user is alive during the call. The audio engine calls
	/// `AudioOutput::removeUserBuffer` (user) from here.
	void userRemoved(ClientUser *user);
	/// A channel made by `Channel::add`, emitted right after it was registered. The plug-in manager
	/// connects its `channelEntered` and `channelExited` here (direct connections).
	void channelAdded(Channel *channel);
	/// `Channel::setFilterMode` stored a mode. The receiver stores it in the local database when a
	/// server connection exists (`Database::setChannelFilterMode` with the server's digest).
	void channelFilterModeChanged(int channelId, ChannelFilterMode mode);
	/// A registered user's talking, mute and deafen, priority speaker, recording, local volume or
	/// local nickname state changed: emitted right after each of `ClientUser`'s six state signals,
	/// on the thread that emitted it (the talking state changes on the audio threads), with the
	/// signal it follows. One connection here serves every user, where one per user and signal
	/// would cost more memory than the user itself: the user tree refreshes the user's row, the
	/// talking window follows talk states, mute and deafen and local volumes, the plug-in manager
	/// hands talk states on. Receivers on another thread get it queued and look the session up
	/// again: the user may be gone.
	void userStateChanged(uint session, ModelNotifier::UserChange change);

private:
	ModelNotifier();
};

#endif
