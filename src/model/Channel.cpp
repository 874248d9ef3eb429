#include "model/Channel.h"

#include "model/ChanACL.h"
#include "model/ClientUser.h"
#include "model/Group.h"
#include "model/ModelLifetime.h"
#include "model/ModelNotifier.h"
#include "settings/GlobalState.h"

#include <QtCore/QStringList>

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

/// The channel registry: channel id to channel. Its lock is held only inside the functions of
/// `Channel` below and no other lock is taken while it is held. A leaky singleton, so that no
/// channel is destroyed during the process's static destruction.
struct ChannelRegistry {
	std::shared_mutex lock;
	QHash< int, ChannelPtr > channels;
};

ChannelRegistry &registry() {
	static ChannelRegistry *instance = new ChannelRegistry();
	return *instance;
}

} // namespace

Channel::FilterRules Channel::FilterRules::current() {
	FilterRules rules;
	if (!g_globalState) {
		return rules;
	}
	rules.filterActive = g_globalState->settings.filter_active;
	rules.hidesEmptyChannels = g_globalState->settings.filter_hides_empty_channel;
	if (g_globalState->sessionId != 0) {
		if (const ClientUser *self = ClientUser::get(g_globalState->sessionId)) {
			rules.localChannel = self->channel;
		}
	}
	return rules;
}

Channel::Channel(int channelId, const QString &channelName) : QObject(nullptr), id(channelId), name(channelName) {}

Channel::~Channel() {
	// `destroy` has emptied these already; whatever is left is still owned here.
	qDeleteAll(QList< ChanACL * >(acl));
	qDeleteAll(QList< Group * >(groups.values()));
}

void Channel::release(Channel *channel) {
	ModelLifetime::deleteOnOwnThread(channel);
}

Channel *Channel::get(int channelId) {
	ChannelRegistry &channels = registry();
	const std::shared_lock< std::shared_mutex > lock(channels.lock);
	const auto it = channels.channels.constFind(channelId);
	return it == channels.channels.constEnd() ? nullptr : it.value().get();
}

ChannelPtr Channel::getShared(int channelId) {
	ChannelRegistry &channels = registry();
	const std::shared_lock< std::shared_mutex > lock(channels.lock);
	return channels.channels.value(channelId);
}

Channel *Channel::add(int channelId, const QString &channelName) {
	ModelLifetime::deleteReleased();

	ChannelPtr channel;
	{
		ChannelRegistry &channels = registry();
		const std::unique_lock< std::shared_mutex > lock(channels.lock);
		if (channels.channels.contains(channelId)) {
			return nullptr;
		}
		channel = ChannelPtr(new Channel(channelId, channelName), &Channel::release);
		channel->m_self = channel;
		channels.channels.insert(channelId, channel);
	}
	// Only the GUI thread moves users, so no `channelEntered` can come before this.
	emit ModelNotifier::instance().channelAdded(channel.get());
	return channel.get();
}

void Channel::remove(Channel *channel) {
	if (!channel) {
		return;
	}
	ModelLifetime::deleteReleased();

	ChannelPtr removed;
	{
		ChannelRegistry &channels = registry();
		const std::unique_lock< std::shared_mutex > lock(channels.lock);
		const auto it = channels.channels.find(channel->id);
		if (it != channels.channels.end() && it.value().get() == channel) {
			removed = std::move(it.value());
			channels.channels.erase(it);
		}
	}
	// The registry's reference goes here, outside the lock; the owner still holds one.
}

void Channel::destroy(Channel *channel) {
	if (!channel) {
		return;
	}
	if (channel->parent) {
		channel->parent->removeChannel(channel);
	}

	// The subtree, breadth first, gathered without recursion.
	std::vector< Channel * > subtree{channel};
	for (std::size_t i = 0; i < subtree.size(); ++i) {
		for (Channel *child : subtree[i]->children) {
			subtree.push_back(child);
		}
	}

	std::vector< ChannelPtr > owned;
	owned.reserve(subtree.size());
	for (Channel *node : subtree) {
		// The users still inside leave with the channel, so no user points at a freed channel.
		const QList< User * > inside = node->users;
		for (User *user : inside) {
			if (auto *clientUser = dynamic_cast< ClientUser * >(user)) {
				ClientUser::destroy(clientUser);
			} else {
				node->removeUser(user);
			}
		}
		// Users that still point here without being listed (removed, not destroyed yet) lose the
		// pointer rather than keep one to a freed channel.
		const QSet< User * > pointing = node->m_pointedFrom;
		for (User *user : pointing) {
			user->channel = nullptr;
		}
		qDeleteAll(QList< ChanACL * >(node->acl));
		node->acl.clear();
		qDeleteAll(QList< Group * >(node->groups.values()));
		node->groups.clear();
		node->unlink(nullptr);
		remove(node);
		// The subtree falls apart, so that no pointer in it refers to a node freed before it.
		node->children.clear();
		node->parent = nullptr;
		owned.push_back(std::move(node->m_self));
	}
	// The last statement: the channels may be freed here, one after the other.
	owned.clear();
}

void Channel::addChannel(Channel *child) {
	child->parent = this;
	children << child;
}

void Channel::removeChannel(Channel *child) {
	child->parent = nullptr;
	children.removeAll(child);
}

void Channel::addClientUser(ClientUser *user) {
	Channel *previous = user->channel;
	if (previous) {
		previous->removeUser(user);
	}
	user->channel = this;
	users << user;
	emit channelEntered(this, previous, user);
}

void Channel::removeUser(User *user) {
	users.removeAll(user);
	emit channelExited(this, user);
}

void Channel::link(Channel *other) {
	if (!other || permanentLinks.contains(other)) {
		return;
	}
	permanentLinks.insert(other);
	++linkCounts[other];
	other->permanentLinks.insert(this);
	++other->linkCounts[this];
}

void Channel::unlink(Channel *other) {
	if (other) {
		permanentLinks.remove(other);
		linkCounts.remove(other);
		other->permanentLinks.remove(this);
		other->linkCounts.remove(this);
		return;
	}
	const QList< Channel * > linked = linkCounts.keys();
	for (Channel *channel : linked) {
		unlink(channel);
	}
}

QSet< Channel * > Channel::allLinks() const {
	Channel *self = const_cast< Channel * >(this);
	QSet< Channel * > reached{self};
	if (linkCounts.isEmpty()) {
		return reached;
	}
	std::vector< Channel * > stack{self};
	while (!stack.empty()) {
		const Channel *channel = stack.back();
		stack.pop_back();
		for (auto it = channel->linkCounts.constBegin(); it != channel->linkCounts.constEnd(); ++it) {
			if (!reached.contains(it.key())) {
				reached.insert(it.key());
				stack.push_back(it.key());
			}
		}
	}
	return reached;
}

bool Channel::isFiltered() const {
	return isFiltered(FilterRules::current());
}

bool Channel::isFiltered(const FilterRules &rules) const {
	if (!rules.filterActive) {
		return false;
	}

	bool pinned = false;
	bool hasUsers = false;
	std::vector< const Channel * > queue{this};
	for (std::size_t i = 0; i < queue.size(); ++i) {
		const Channel *channel = queue[i];
		if (channel == rules.localChannel) {
			return false;
		}
		pinned = pinned || channel->filterMode == ChannelFilterMode::Pin;
		hasUsers = hasUsers || !channel->users.isEmpty();
		for (const Channel *child : channel->children) {
			queue.push_back(child);
		}
	}

	bool hidden = false;
	for (const Channel *channel = this; channel && !hidden; channel = channel->parent) {
		hidden = channel->filterMode == ChannelFilterMode::Hide;
	}

	if (pinned) {
		return false;
	}
	if (hidden) {
		return true;
	}
	return rules.hidesEmptyChannels && !hasUsers;
}

void Channel::setFilterMode(ChannelFilterMode mode) {
	filterMode = mode;
	emit ModelNotifier::instance().channelFilterModeChanged(id, mode);
}

QString Channel::getPath() const {
	// Gathered first and joined once: prepending at every level would copy the path each time.
	QStringList names;
	for (const Channel *channel = this; channel->parent && channel->id != 0; channel = channel->parent) {
		names << channel->name;
	}
	QString path;
	for (auto it = names.crbegin(); it != names.crend(); ++it) {
		path += *it;
		path += QLatin1Char('/');
	}
	return path;
}

bool Channel::lessThan(const Channel *a, const Channel *b) {
	if (a->parent == b->parent) {
		return lessThanAsSiblings(a, b);
	}
	return QString::localeAwareCompare(a->name, b->name) < 0;
}

bool Channel::lessThanAsSiblings(const Channel *a, const Channel *b) {
	if (a->position != b->position) {
		return a->position < b->position;
	}
	return QString::localeAwareCompare(a->name, b->name) < 0;
}

#include "moc_Channel.cpp"
