#ifndef DRENOT_MODEL_USER_H_
#define DRENOT_MODEL_USER_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class Channel;

/// What the server says about one connected user.
class User {
public:
	User() = default;
	virtual ~User() = default;
	User(const User &) = delete;
	User &operator=(const User &) = delete;

	/// The server's session id; the key of the user registry.
	std::uint32_t session = 0;
	/// Registered user id on the server; -1 while not registered.
	std::int32_t userId = -1;
	QString name;
	QString comment;
	QByteArray commentHash;
	/// Hexadecimal SHA-1 of the user's certificate; empty without one.
	QString hash;
	bool mute = false;
	bool deaf = false;
	bool suppress = false;
	bool selfMute = false;
	bool selfDeaf = false;
	bool prioritySpeaker = false;
	bool recording = false;
	/// The channel the user is in; not owned.
	Channel *channel = nullptr;
	QByteArray texture;
	QByteArray textureHash;
};

#endif
