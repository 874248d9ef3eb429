/*
 * Keeps listener pairs in two mirrored hashes, session to channels and channel to sessions, so
 * that a lookup from either side is one probe. Per-pair volumes live in a separate map under a
 * lock of their own. Each writer updates both listener hashes under one exclusive hold of the
 * listener lock, so readers never see a pair on one side only. Functions that touch both areas
 * take the locks one after the other, never nested.
 */
#include "model/ChannelListenerManager.h"

#include <iterator>
#include <mutex>

ChannelListenerManager::ChannelListenerManager() : QObject(nullptr) {
	m_listenerVolumes.max_load_factor(1.0f);
}

ChannelListenerManager::~ChannelListenerManager() = default;

void ChannelListenerManager::addListener(std::uint32_t session, std::int32_t channelId) {
	const std::unique_lock< std::shared_mutex > lock(m_listenerLock);
	// `operator[]` creates an empty set on first use; inserting into a set makes a repeated pair a
	// no-op.
	m_listenedChannels[session].insert(channelId);
	m_listeningUsers[channelId].insert(session);
}

void ChannelListenerManager::removeListener(std::uint32_t session, std::int32_t channelId) {
	const std::unique_lock< std::shared_mutex > lock(m_listenerLock);
	const auto channels = m_listenedChannels.find(session);
	if (channels != m_listenedChannels.end()) {
		// Emptied sets stay in the hashes; `isListening` and the copy getter treat an empty set as
		// no listeners.
		channels->remove(channelId);
	}
	const auto sessions = m_listeningUsers.find(channelId);
	if (sessions != m_listeningUsers.end()) {
		sessions->remove(session);
	}
}

void ChannelListenerManager::forgetUser(std::uint32_t session) {
	{
		const std::unique_lock< std::shared_mutex > lock(m_listenerLock);
		// `take` removes the session's entry and returns its channels, so only the sets of
		// channels it listened to are probed on the other side.
		const QSet< std::int32_t > channels = m_listenedChannels.take(session);
		for (const std::int32_t channelId : channels) {
			const auto sessions = m_listeningUsers.find(channelId);
			if (sessions != m_listeningUsers.end()) {
				sessions->remove(session);
			}
		}
	}
	// Taken only after the listener lock is released. The map is keyed by pair, so every entry has
	// to be visited to find the session's.
	const std::unique_lock< std::shared_mutex > lock(m_volumeLock);
	for (auto it = m_listenerVolumes.begin(); it != m_listenerVolumes.end();) {
		it = it->first.first == session ? m_listenerVolumes.erase(it) : std::next(it);
	}
}

bool ChannelListenerManager::isListening(std::uint32_t session, std::int32_t channelId) const {
	const std::shared_lock< std::shared_mutex > lock(m_listenerLock);
	const auto sessions = m_listeningUsers.constFind(channelId);
	return sessions != m_listeningUsers.constEnd() && sessions->contains(session);
}

QSet< std::int32_t > ChannelListenerManager::getListenedChannelsForUser(std::uint32_t session) const {
	QSet< std::int32_t > copy;
	const std::shared_lock< std::shared_mutex > lock(m_listenerLock);
	const auto channels = m_listenedChannels.constFind(session);
	if (channels != m_listenedChannels.constEnd()) {
		// A copy of its own: an implicitly shared one would let the writer change the data in place
		// once it saw the reader's reference go, without any ordering between the two.
		copy.reserve(channels->size());
		for (const std::int32_t channel : *channels) {
			copy.insert(channel);
		}
	}
	return copy;
}

void ChannelListenerManager::setListenerVolumeAdjustment(std::uint32_t session, std::int32_t channelId,
                                                         const VolumeAdjustment &volume) {
	// 1.0 stands for a pair never set, so setting a new pair to factor 1.0 emits nothing.
	float oldFactor = 1.0f;
	{
		const std::unique_lock< std::shared_mutex > lock(m_volumeLock);
		const Pair pair(session, channelId);
		const auto it = m_listenerVolumes.find(pair);
		if (it != m_listenerVolumes.end()) {
			oldFactor = it->second.factor;
			it->second = volume;
		} else {
			m_listenerVolumes.emplace(pair, volume);
		}
	}
	// Unequal or unordered (a NaN on either side counts as a change).
	if (!(oldFactor == volume.factor)) {
		// Emitted after the lock's scope has ended, so a receiver may call back into the manager.
		emit localVolumeAdjustmentsChanged(static_cast< uint >(channelId), volume.factor, oldFactor);
	}
}

VolumeAdjustment ChannelListenerManager::getListenerVolumeAdjustment(std::uint32_t session,
                                                                     std::int32_t channelId) const {
	// A function-local static is initialised once, so each miss only copies it.
	static const VolumeAdjustment unchanged = VolumeAdjustment::fromFactor(1.0f);
	const std::shared_lock< std::shared_mutex > lock(m_volumeLock);
	const auto it = m_listenerVolumes.find(Pair(session, channelId));
	return it == m_listenerVolumes.end() ? unchanged : it->second;
}

void ChannelListenerManager::clear() {
	{
		const std::unique_lock< std::shared_mutex > lock(m_listenerLock);
		m_listenedChannels.clear();
		m_listeningUsers.clear();
	}
	// The listener hashes are cleared before the volumes, each under its own lock, so a reader
	// between the two steps can still see volumes of pairs no longer listened to.
	const std::unique_lock< std::shared_mutex > lock(m_volumeLock);
	m_listenerVolumes.clear();
}

#include "moc_ChannelListenerManager.cpp"
