/*
 * Keeps what the local user decided about other users in step between each user object and the
 * database rows keyed by its certificate hash. `apply` reads every kind of row for one user. Each
 * setter first changes the user (or the model, for friend names), so a user without a hash still
 * changes for this session, and only then writes the database.
 */
#include "ui/main/UserLocalMemory.h"

#include "model/ClientUser.h"
#include "model/UserModel.h"
#include "storage/Database.h"

#include <cmath>

void UserLocalMemory::apply(ClientUser *user) const {
	if (!user || user->hash.isEmpty()) {
		return;
	}
	const QString &hash = user->hash;
	const QString friendName = m_database.friendName(hash);
	if (!friendName.isEmpty()) {
		// Through the model, so the row showing the user can follow the change.
		m_model.setFriendName(user, friendName);
	}
	if (m_database.isLocalMuted(hash)) {
		user->setLocalMute(true);
	}
	if (m_database.isLocalIgnored(hash)) {
		user->setLocalIgnore(true);
	}
	if (m_database.isLocalIgnoredTTS(hash)) {
		user->setLocalIgnoreTTS(true);
	}
	const float volume = m_database.userVolume(hash);
	// A stored value that is not a finite, non-negative factor counts as none.
	user->setLocalVolumeAdjustment(std::isfinite(volume) && volume >= 0.0f ? volume : 1.0f);
	const QString nickname = m_database.getUserLocalNickname(hash);
	// An empty nickname from the database becomes a null string on the user.
	user->setLocalNickname(nickname.isEmpty() ? QString() : nickname);
}

bool UserLocalMemory::setFriendName(ClientUser *user, const QString &name) const {
	// Done before the hash check, so even a user who cannot be remembered shows the name now.
	m_model.setFriendName(user, name);
	if (user->hash.isEmpty()) {
		return false;
	}
	// An empty name deletes the friend row rather than storing an empty name.
	if (name.isEmpty()) {
		m_database.removeFriend(user->hash);
	} else {
		m_database.addFriend(name, user->hash);
	}
	return true;
}

bool UserLocalMemory::setLocalMute(ClientUser *user, bool muted) const {
	user->setLocalMute(muted);
	if (user->hash.isEmpty()) {
		return false;
	}
	m_database.setLocalMuted(user->hash, muted);
	return true;
}

bool UserLocalMemory::setLocalIgnore(ClientUser *user, bool ignored) const {
	user->setLocalIgnore(ignored);
	if (user->hash.isEmpty()) {
		return false;
	}
	m_database.setLocalIgnored(user->hash, ignored);
	return true;
}

bool UserLocalMemory::setLocalIgnoreTTS(ClientUser *user, bool ignored) const {
	user->setLocalIgnoreTTS(ignored);
	if (user->hash.isEmpty()) {
		return false;
	}
	m_database.setLocalIgnoredTTS(user->hash, ignored);
	return true;
}

bool UserLocalMemory::setLocalVolume(ClientUser *user, float factor) const {
	// Rejected before the user is touched, so this false, unlike the missing-hash one, means
	// nothing changed at all.
	if (!std::isfinite(factor) || factor < 0.0f) {
		return false;
	}
	user->setLocalVolumeAdjustment(factor);
	if (user->hash.isEmpty()) {
		return false;
	}
	m_database.setUserLocalVolume(user->hash, factor);
	return true;
}

bool UserLocalMemory::setLocalNickname(ClientUser *user, const QString &nickname) const {
	user->setLocalNickname(nickname.isEmpty() ? QString() : nickname);
	if (user->hash.isEmpty()) {
		return false;
	}
	// The user gets a null string for an empty nickname, while the database gets the string
	// exactly as passed.
	m_database.setUserLocalNickname(user->hash, nickname);
	return true;
}
