#include "model/ModelItem.h"

#include "model/Channel.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"

#include <QtCore/QCryptographicHash>

ModelItem::ModelItem(ModelItemRegistry &registry, Channel *channel) : registry(registry), channel(channel) {
	registry.itemsByChannel.insert(channel, this);
	parent = channel->parent ? registry.itemsByChannel.value(channel->parent) : nullptr;
}

ModelItem::ModelItem(ModelItemRegistry &registry, ClientUser *user, bool isListener)
    : registry(registry), user(user), isListener(isListener) {
	if (isListener) {
		registry.listenerItemsByUser[user].append(this);
	} else {
		registry.itemsByUser.insert(user, this);
	}
}

ModelItem::ModelItem(const ModelItem &other)
    : registry(other.registry), channel(other.channel), user(other.user), isListener(other.isListener),
      commentSeen(other.commentSeen), parent(other.parent), userCount(other.userCount) {
	if (channel) {
		registry.itemsByChannel.insert(channel, this);
	} else if (isListener) {
		registry.listenerItemsByUser[user].append(this);
	} else {
		registry.itemsByUser.insert(user, this);
	}
}

ModelItem::~ModelItem() {
	if (channel) {
		const auto it = registry.itemsByChannel.constFind(channel);
		if (it != registry.itemsByChannel.constEnd() && it.value() == this) {
			registry.itemsByChannel.erase(it);
		}
	} else if (isListener) {
		// The user's entry stays, possibly empty.
		const auto it = registry.listenerItemsByUser.find(user);
		if (it != registry.listenerItemsByUser.end()) {
			it.value().removeAll(this);
		}
	} else if (user) {
		const auto it = registry.itemsByUser.constFind(user);
		if (it != registry.itemsByUser.constEnd() && it.value() == this) {
			registry.itemsByUser.erase(it);
		}
	}
}

void ModelItem::wipe() {
	userCount = 0;
	if (children.isEmpty()) {
		return;
	}
	// Depth first without recursion: a server may nest channels as deep as it likes.
	QList< ModelItem * > pending = children;
	children.clear();
	userCount = 0;
	QList< ModelItem * > doomed;
	while (!pending.isEmpty()) {
		ModelItem *item = pending.takeLast();
		pending.append(item->children);
		item->children.clear();
		doomed.append(item);
	}
	// Children before parents.
	for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
		delete *it;
	}
}

int ModelItem::rowOfSelf() const {
	if (!parent) {
		return 0;
	}
	// By identity: while an item is being moved, its copy and the original stand side by side under
	// the same parent, and only the pointer tells them apart.
	return parent->children.indexOf(const_cast< ModelItem * >(this));
}

Channel *ModelItem::channelAt(int row) const {
	if (row < 0 || row >= children.size()) {
		return nullptr;
	}
	return children.at(row)->channel;
}

int ModelItem::insertIndex(const Channel *placed) const {
	// The place in the sorted collection is the number of siblings that sort before it.
	int before = 0;
	int nonChannels = 0;
	for (const ModelItem *child : children) {
		if (!child->channel) {
			++nonChannels;
		} else if (child->channel != placed && Channel::lessThan(child->channel, placed)) {
			++before;
		}
	}
	return registry.usersBeforeChannels ? before + nonChannels : before;
}

int ModelItem::insertIndex(const ClientUser *placed, bool placedIsListener) const {
	int channels = 0;
	int listeners = 0;
	int before = 0;
	for (const ModelItem *child : children) {
		if (child->channel) {
			++channels;
			continue;
		}
		if (child->isListener) {
			++listeners;
		}
		if (child->isListener == placedIsListener && child->user != placed && User::lessThan(child->user, placed)) {
			++before;
		}
	}
	int row = before;
	if (!registry.usersBeforeChannels) {
		row += channels;
	}
	if (!placedIsListener) {
		row += listeners;
	}
	return row;
}

QString ModelItem::hash(const ServerHandler *handler) const {
	if (channel) {
		QCryptographicHash sha1(QCryptographicHash::Sha1);
		sha1.addData(channel->name.toUtf8());
		sha1.addData(QString::number(channel->id).toUtf8());
		if (handler && handler->isRunning()) {
			sha1.addData(handler->qsHost.toUtf8());
			sha1.addData(QString::number(handler->usPort).toUtf8());
		}
		return QString::fromLatin1(sha1.result().toHex());
	}
	const QString suffix = isListener ? QStringLiteral("l") : QString();
	if (!user->hash.isEmpty()) {
		return user->hash + suffix;
	}
	return QString::fromLatin1(QCryptographicHash::hash(user->name.toUtf8(), QCryptographicHash::Sha1).toHex()) +
	       suffix;
}
