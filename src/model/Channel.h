#ifndef DRENOT_MODEL_CHANNEL_H_
#define DRENOT_MODEL_CHANNEL_H_

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>
#include <QtCore/QString>

#include <cstdint>

class ClientUser;
class User;

/// One channel of the server's tree, registered by id; the root has id 0.
///
/// Children are owned by their parent channel; the registry only finds channels and can be read
/// from any thread, while the GUI thread changes it.
class Channel : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(Channel)

public:
	Channel(int id, const QString &name, QObject *parent = nullptr);
	~Channel() override;

	/// The channel with this id, null when there is none.
	static Channel *get(int id);
	/// Creates and registers a channel without parent; null when the id is already taken.
	static Channel *add(int id, const QString &name);
	/// Takes the channel out of the registry; the caller deletes it.
	static void remove(Channel *channel);

	void addChannel(Channel *child);
	void removeChannel(Channel *child);
	/// Moves the user into this channel, out of the one it was in.
	void addClientUser(ClientUser *user);
	/// Takes the user out of this channel's list; the user's own channel pointer stays.
	void removeUser(User *user);

	/// The names from below the root down to this channel, each followed by "/"; empty for the root.
	QString getPath() const;

	int id = 0;
	int position = 0;
	bool temporary = false;
	Channel *parent = nullptr;
	QString name;
	QString description;
	QByteArray descriptionHash;
	QList< Channel * > children;
	QList< User * > users;
	std::uint32_t maxUsers = 0;
	/// The local user's permissions here as the server last reported them; 0 while unknown.
	std::uint32_t permissions = 0;

signals:
	void channelEntered(const Channel *newChannel, const Channel *previousChannel, const User *user);
	void channelExited(const Channel *channel, const User *user);

private:
	static QReadWriteLock c_qrwlChannels;
	static QHash< int, Channel * > c_qhChannels;
};

#endif
