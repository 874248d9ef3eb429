#ifndef DRENOT_MODEL_CHANNELLISTENERMANAGER_H_
#define DRENOT_MODEL_CHANNELLISTENERMANAGER_H_

#include "net/VolumeAdjustment.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

/// Registry of which users listen to which channels, and of the local user's listener volume per
/// channel. One instance, owned by the global state.
///
/// Thread rules: the GUI thread writes (`addListener`, `removeListener`,
/// `setListenerVolumeAdjustment`, `clear`); any thread reads (the audio output thread, the GUI
/// thread, the talking window), always getting copies. The two locks are private, every function
/// takes exactly one of them and never calls out while holding it, so there is no lock order; the
/// signal is emitted with no lock held, so a receiver may call back into the manager.
class ChannelListenerManager : public QObject {
	Q_OBJECT
	Q_DISABLE_COPY(ChannelListenerManager)

public:
	ChannelListenerManager();
	~ChannelListenerManager() override;

	/// Records that the session listens to the channel; adding a pair twice changes nothing.
	void addListener(std::uint32_t session, std::int32_t channelId);
	/// Forgets the pair; nothing when it is not registered.
	void removeListener(std::uint32_t session, std::int32_t channelId);
	/// Forgets every pair of the session and its listener volumes, without signals: the user has
	/// left, and a newcomer the server gives the same session starts with none.
	void forgetUser(std::uint32_t session);
	/// Whether the session listens to the channel.
	bool isListening(std::uint32_t session, std::int32_t channelId) const;
	/// A copy of the channels the session listens to; empty when none.
	QSet< std::int32_t > getListenedChannelsForUser(std::uint32_t session) const;

	/// Stores the local listener volume of the pair and emits `localVolumeAdjustmentsChanged` when
	/// the factor changed (1.0 counting as the old factor of a pair never set).
	void setListenerVolumeAdjustment(std::uint32_t session, std::int32_t channelId, const VolumeAdjustment &volume);
	/// The stored volume of the pair, or factor 1.0 at 0 dB.
	VolumeAdjustment getListenerVolumeAdjustment(std::uint32_t session, std::int32_t channelId) const;

	/// Forgets every pair, then every volume (without signals).
	void clear();

signals:
	/// The local listener volume of a channel changed from oldFactor to newFactor.
	void localVolumeAdjustmentsChanged(uint channelId, float newFactor, float oldFactor);

private:
	using Pair = std::pair< std::uint32_t, std::int32_t >;
	struct PairHash {
		std::size_t operator()(const Pair &pair) const noexcept {
			return std::hash< std::uint64_t >()(std::uint64_t(pair.first) << 32 | std::uint32_t(pair.second));
		}
	};

	/// Guards the two listener maps, which always describe the same pairs from both sides.
	mutable std::shared_mutex m_listenerLock;
	QHash< std::uint32_t, QSet< std::int32_t > > m_listenedChannels;
	QHash< std::int32_t, QSet< std::uint32_t > > m_listeningUsers;

	/// Guards the volume map, which holds only pairs whose volume was set.
	mutable std::shared_mutex m_volumeLock;
	std::unordered_map< Pair, VolumeAdjustment, PairHash > m_listenerVolumes;
};

#endif
