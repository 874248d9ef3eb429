#ifndef DRENOT_MODEL_CLIENTUSER_H_
#define DRENOT_MODEL_CLIENTUSER_H_

#include "model/User.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>

/// The client's object for one connected user, registered by session id.
///
/// The registry can be read from any thread (incoming voice, audio threads); only the GUI thread
/// adds and removes users. It does not own them: their QObject parent (first the creator, then the
/// channel they are in) does.
class ClientUser : public QObject, public User {
	Q_OBJECT
	Q_DISABLE_COPY(ClientUser)

public:
	explicit ClientUser(QObject *parent = nullptr);
	~ClientUser() override;

	/// The user with this session, null when there is none.
	static ClientUser *get(std::uint32_t session);
	/// Creates and registers a user for the session, owned by parent.
	static ClientUser *add(std::uint32_t session, QObject *parent);
	/// Takes the session out of the registry and out of its channel; the caller deletes the user.
	static void remove(std::uint32_t session);
	/// Every registered user, for tear-down.
	static QList< ClientUser * > all();

	float localVolume = 1.0f;
	QString localNickname;

signals:
	void talkingStateChanged();
	void muteDeafStateChanged();
	void prioritySpeakerStateChanged();
	void recordingStateChanged();
	void localVolumeAdjustmentsChanged(float newFactor, float oldFactor);
	void localNicknameChanged();

private:
	static QReadWriteLock c_qrwlUsers;
	static QHash< std::uint32_t, ClientUser * > c_qmUsers;
};

#endif
