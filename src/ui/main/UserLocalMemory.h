#ifndef DRENOT_UI_MAIN_USERLOCALMEMORY_H_
#define DRENOT_UI_MAIN_USERLOCALMEMORY_H_

#include <QtCore/QString>

class ClientUser;
class Database;
class UserModel;

/// What the local user decided about other users, kept in the local database by certificate hash:
/// friend names, local mute, ignored messages, ignored speech, volume and nickname. `apply` puts
/// the remembered facts on a user whenever the server describes it; the setters change a user and,
/// when it has a certificate hash, remember the change.
///
/// GUI thread only; a short-lived helper over references that must outlive it.
class UserLocalMemory {
public:
	UserLocalMemory(Database &database, UserModel &model) : m_database(database), m_model(model) {}

	/// Reads the rows of the user's hash and applies them. The three local flags are only ever
	/// switched on here: a flag that is set stays set even when its row has gone. The volume is
	/// always set (1 without a row); the nickname follows the row (none without one). Nothing for
	/// a user without a hash.
	void apply(ClientUser *user) const;

	// Changes made by the local user. Each returns whether the change was remembered: false for a
	// user without a certificate hash, whose change lasts only until the program ends.

	/// An empty name makes the user no friend.
	bool setFriendName(ClientUser *user, const QString &name) const;
	bool setLocalMute(ClientUser *user, bool muted) const;
	bool setLocalIgnore(ClientUser *user, bool ignored) const;
	bool setLocalIgnoreTTS(ClientUser *user, bool ignored) const;
	bool setLocalVolume(ClientUser *user, float factor) const;
	/// An empty nickname removes it.
	bool setLocalNickname(ClientUser *user, const QString &nickname) const;

private:
	Database &m_database;
	UserModel &m_model;
};

#endif
