#include "model/Channel.h"

#include "model/ClientUser.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

QReadWriteLock Channel::c_qrwlChannels;
QHash< int, Channel * > Channel::c_qhChannels;

Channel::Channel(int channelId, const QString &channelName, QObject *parentObject)
    : QObject(parentObject), id(channelId), name(channelName) {}

Channel::~Channel() {
	// Channels are deleted with their parent; none may stay findable afterwards.
	remove(this);
}

Channel *Channel::get(int channelId) {
	QReadLocker lock(&c_qrwlChannels);
	return c_qhChannels.value(channelId);
}

Channel *Channel::add(int channelId, const QString &channelName) {
	QWriteLocker lock(&c_qrwlChannels);
	if (c_qhChannels.contains(channelId)) {
		return nullptr;
	}
	Channel *channel = new Channel(channelId, channelName);
	c_qhChannels.insert(channelId, channel);
	return channel;
}

void Channel::remove(Channel *channel) {
	QWriteLocker lock(&c_qrwlChannels);
	if (c_qhChannels.value(channel->id) == channel) {
		c_qhChannels.remove(channel->id);
	}
}

void Channel::addChannel(Channel *child) {
	child->parent = this;
	child->setParent(this);
	children << child;
}

void Channel::removeChannel(Channel *child) {
	child->parent = nullptr;
	child->setParent(nullptr);
	children.removeAll(child);
}

void Channel::addClientUser(ClientUser *user) {
	Channel *previous = user->channel;
	if (previous) {
		previous->removeUser(user);
	}
	user->setParent(this);
	user->channel = this;
	users << user;
	emit channelEntered(this, previous, user);
}

void Channel::removeUser(User *user) {
	users.removeAll(user);
	emit channelExited(this, user);
}

QString Channel::getPath() const {
	QString path;
	for (const Channel *channel = this; channel->parent && channel->id != 0; channel = channel->parent) {
		path.prepend(channel->name + QLatin1Char('/'));
	}
	return path;
}

#include "moc_Channel.cpp"
