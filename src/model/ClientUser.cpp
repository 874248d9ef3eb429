#include "model/ClientUser.h"

#include "model/Channel.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

QReadWriteLock ClientUser::c_qrwlUsers;
QHash< std::uint32_t, ClientUser * > ClientUser::c_qmUsers;

ClientUser::ClientUser(QObject *parent) : QObject(parent) {}

ClientUser::~ClientUser() {
	// A user deleted with its channel must not stay findable.
	QWriteLocker lock(&c_qrwlUsers);
	if (c_qmUsers.value(session) == this) {
		c_qmUsers.remove(session);
	}
}

ClientUser *ClientUser::get(std::uint32_t session) {
	QReadLocker lock(&c_qrwlUsers);
	return c_qmUsers.value(session);
}

ClientUser *ClientUser::add(std::uint32_t session, QObject *parent) {
	QWriteLocker lock(&c_qrwlUsers);
	ClientUser *user = new ClientUser(parent);
	user->session = session;
	c_qmUsers.insert(session, user);
	return user;
}

void ClientUser::remove(std::uint32_t session) {
	QWriteLocker lock(&c_qrwlUsers);
	ClientUser *user = c_qmUsers.take(session);
	if (user && user->channel) {
		user->channel->removeUser(user);
	}
}

QList< ClientUser * > ClientUser::all() {
	QReadLocker lock(&c_qrwlUsers);
	return c_qmUsers.values();
}

#include "moc_ClientUser.cpp"
