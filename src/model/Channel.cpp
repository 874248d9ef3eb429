#include "model/Channel.h"

#include "model/ChanACL.h"
#include "model/ChannelFilterPass.h"
#include "model/ClientUser.h"
#include "model/Group.h"
#include "model/HashRemoval.h"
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
///
/// It holds plain pointers: a registered channel is alive, since its owner's reference goes only
/// in `destroy`, after the channel left the registry. A reader under the lock takes a counted
/// reference of its own (`sharedFromThis`).
struct ChannelRegistry {
	std::shared_mutex lock;
	QHash< int, Channel * > channels;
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
	return channels.channels.value(channelId);
}

ChannelPtr Channel::getShared(int channelId) {
	ChannelRegistry &channels = registry();
	const std::shared_lock< std::shared_mutex > lock(channels.lock);
	Channel *const channel = channels.channels.value(channelId);
	return channel ? channel->sharedFromThis() : ChannelPtr();
}

QList< Channel * > Channel::all() {
	QList< Channel * > result;
	ChannelRegistry &channels = registry();
	const std::shared_lock< std::shared_mutex > lock(channels.lock);
	result.reserve(channels.channels.size());
	for (Channel *channel : qAsConst(channels.channels)) {
		result << channel;
	}
	return result;
}

Channel *Channel::add(int channelId, const QString &channelName) {
	ModelLifetime::deleteReleased();

	ChannelPtr channel;
	{
		ChannelRegistry &channels = registry();
		const std::unique_lock< std::shared_mutex > lock(channels.lock);
		Channel *&entry = channels.channels[channelId];
		if (entry) {
			return nullptr;
		}
		channel = ChannelPtr(new Channel(channelId, channelName), &Channel::release);
		channel->m_self = channel;
		entry = channel.get();
	}
	// Only the GUI thread moves users, so no `channelEntered` can come before this.
	emit ModelNotifier::instance().channelAdded(channel.get());
	return channel.get();
}

void Channel::remove(Channel *channel) {
	if (channel) {
		unregister({channel});
	}
}

void Channel::destroy(Channel *channel) {
	if (!channel) {
		return;
	}
	if (channel->parent) {
		channel->parent->removeChannel(channel);
	}

	// The subtree breadth first, without recursion; each channel is taken apart as it is reached,
	// once its children are queued.
	std::vector< Channel * > subtree{channel};
	for (std::size_t i = 0; i < subtree.size(); ++i) {
		Channel *node = subtree[i];
		subtree.insert(subtree.end(), node->children.cbegin(), node->children.cend());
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
		while (node->m_pointers) {
			*node->m_pointers = nullptr;
		}
		// Mostly empty: a large tree's teardown should not pay for copies of empty containers.
		if (!node->acl.isEmpty()) {
			qDeleteAll(QList< ChanACL * >(node->acl));
			node->acl.clear();
		}
		if (!node->groups.isEmpty()) {
			qDeleteAll(QList< Group * >(node->groups.values()));
			node->groups.clear();
		}
		if (!node->linkCounts.isEmpty()) {
			node->unlink(nullptr);
		}
		// The subtree falls apart, so that no pointer in it refers to a node freed before it.
		node->children.clear();
		node->parent = nullptr;
	}
	unregister(subtree);
	// The last statement: the owner's references go, and each channel may be freed here, one after
	// the other (`reset` clears the member before the channel can be freed).
	for (Channel *node : subtree) {
		node->m_self.reset();
	}
}

void Channel::unregister(const std::vector< Channel * > &channels) {
	ModelLifetime::deleteReleased();
	ChannelRegistry &registered = registry();
	const std::unique_lock< std::shared_mutex > lock(registered.lock);
	for (Channel *channel : channels) {
		removeIfMappedTo(registered.channels, channel->id, channel);
	}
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
	return ChannelFilterPass(this, rules).isFiltered(this);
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
