/*
 * Tests the ChannelListenerManager, which keeps the set of channels each user listens to and a
 * volume adjustment per user and channel pair. The fixture connects to
 * localVolumeAdjustmentsChanged and records every emission as a (channel, new factor, old factor)
 * tuple, so each test can check exactly which changes were announced. The tests cover adding and
 * removing pairs, default volumes for unknown pairs, which updates signal, clearing everything,
 * forgetting one user, and receivers that call back into the manager from inside the signal.
 */
#include "model/ChannelListenerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

class ChannelListenerManagerTest : public ::testing::Test {
protected:
	using Change = std::tuple< uint, float, float >;

	void SetUp() override {
		// The lambda has no context object, so Qt calls it directly while the signal is emitted
		// and the entry is recorded before the setter returns.
		QObject::connect(&manager, &ChannelListenerManager::localVolumeAdjustmentsChanged,
		                 [this](uint channel, float newFactor, float oldFactor) {
			                 changes.emplace_back(channel, newFactor, oldFactor);
		                 });
	}

	ChannelListenerManager manager;
	std::vector< Change > changes;
};

TEST_F(ChannelListenerManagerTest, PairsNeverAddedAreNotListening) {
	EXPECT_FALSE(manager.isListening(1, 2));
	EXPECT_TRUE(manager.getListenedChannelsForUser(1).isEmpty());
}

TEST_F(ChannelListenerManagerTest, PairsAreKeptFromBothSides) {
	manager.addListener(1, 10);
	manager.addListener(1, 11);
	manager.addListener(2, 10);
	// A repeated add must not create a second entry; the later removal of (1, 10) clears it with
	// one call.
	manager.addListener(1, 10); // twice: nothing new
	EXPECT_TRUE(manager.isListening(1, 10));
	EXPECT_TRUE(manager.isListening(1, 11));
	EXPECT_TRUE(manager.isListening(2, 10));
	EXPECT_FALSE(manager.isListening(2, 11));
	// The result holds only user 1's channels; user 2's listening to 10 does not appear.
	EXPECT_EQ(manager.getListenedChannelsForUser(1), (QSet< std::int32_t >{10, 11}));

	manager.removeListener(1, 10);
	EXPECT_FALSE(manager.isListening(1, 10));
	EXPECT_TRUE(manager.isListening(2, 10));
	EXPECT_EQ(manager.getListenedChannelsForUser(1), QSet< std::int32_t >{11});

	// Removing what is not registered changes nothing.
	manager.removeListener(1, 10);
	// An unknown user and channel pair is ignored and does not disturb the pairs already stored.
	manager.removeListener(7, 70);
	EXPECT_TRUE(manager.isListening(1, 11));
	EXPECT_TRUE(manager.isListening(2, 10));
}

TEST_F(ChannelListenerManagerTest, APairNeverSetHasFactorOneAtZeroDecibels) {
	// A pair with no stored adjustment reads as factor 1.0 and 0 dB.
	const VolumeAdjustment volume = manager.getListenerVolumeAdjustment(1, 2);
	EXPECT_EQ(volume.factor, 1.0f);
	EXPECT_EQ(volume.decibels, 0);
}

TEST_F(ChannelListenerManagerTest, OnlyAChangedFactorSignals) {
	manager.setListenerVolumeAdjustment(1, 5, VolumeAdjustment::fromFactor(0.5f));
	// The identical second update emits nothing, so changes holds one entry whose old factor is
	// the default 1.0.
	manager.setListenerVolumeAdjustment(1, 5, VolumeAdjustment::fromFactor(0.5f));
	EXPECT_EQ(changes, std::vector< Change >{Change(5, 0.5f, 1.0f)});
	EXPECT_EQ(manager.getListenerVolumeAdjustment(1, 5), VolumeAdjustment::fromFactor(0.5f));
	// Another pair is not touched.
	EXPECT_EQ(manager.getListenerVolumeAdjustment(1, 6).factor, 1.0f);

	changes.clear();
	manager.setListenerVolumeAdjustment(1, 5, VolumeAdjustment::fromFactor(2.0f));
	// Setting pair (1, 6) to 1.0 equals its default, so no signal comes for it; only the change of
	// channel 5 from 0.5 to 2.0 is recorded.
	manager.setListenerVolumeAdjustment(1, 6, VolumeAdjustment::fromFactor(1.0f));
	EXPECT_EQ(changes, std::vector< Change >{Change(5, 2.0f, 0.5f)});
}

TEST_F(ChannelListenerManagerTest, AnUnorderedFactorCountsAsAChange) {
	// NaN compares unequal to everything, itself included, so storing the same NaN twice still
	// counts as a change each time.
	const float nan = std::numeric_limits< float >::quiet_NaN();
	VolumeAdjustment odd;
	odd.factor = nan;
	manager.setListenerVolumeAdjustment(1, 5, odd);
	manager.setListenerVolumeAdjustment(1, 5, odd);
	ASSERT_EQ(changes.size(), 2u);
	EXPECT_TRUE(std::isnan(std::get< 1 >(changes[1])));
	// The second emission reports NaN as both the new factor and the old one, the value stored by
	// the first call.
	EXPECT_TRUE(std::isnan(std::get< 2 >(changes[1])));
}

TEST_F(ChannelListenerManagerTest, ClearForgetsEverythingWithoutSignals) {
	manager.addListener(1, 10);
	manager.setListenerVolumeAdjustment(1, 10, VolumeAdjustment::fromFactor(0.25f));
	changes.clear();
	// clear drops pairs and volumes without emitting any volume signal.
	manager.clear();
	EXPECT_TRUE(changes.empty());
	EXPECT_FALSE(manager.isListening(1, 10));
	EXPECT_TRUE(manager.getListenedChannelsForUser(1).isEmpty());
	EXPECT_EQ(manager.getListenerVolumeAdjustment(1, 10).factor, 1.0f);
	// The old factor after a clear is 1.0 again.
	manager.setListenerVolumeAdjustment(1, 10, VolumeAdjustment::fromFactor(0.25f));
	// After the clear the old factor reported is the default 1.0 rather than the 0.25 stored
	// before.
	EXPECT_EQ(changes, std::vector< Change >{Change(10, 0.25f, 1.0f)});
}

TEST_F(ChannelListenerManagerTest, ForgettingAUserLeavesEveryoneElsesPairsAndVolumes) {
	manager.addListener(1, 10);
	manager.addListener(1, 11);
	manager.addListener(2, 10);
	manager.setListenerVolumeAdjustment(1, 10, VolumeAdjustment::fromFactor(0.25f));
	manager.setListenerVolumeAdjustment(2, 10, VolumeAdjustment::fromFactor(0.5f));
	changes.clear();
	// Forgetting user 1 removes its pairs and volumes silently and leaves user 2's pair at 0.5.
	manager.forgetUser(1);
	EXPECT_TRUE(changes.empty());
	EXPECT_FALSE(manager.isListening(1, 10));
	EXPECT_FALSE(manager.isListening(1, 11));
	EXPECT_TRUE(manager.getListenedChannelsForUser(1).isEmpty());
	EXPECT_EQ(manager.getListenerVolumeAdjustment(1, 10).factor, 1.0f);
	EXPECT_TRUE(manager.isListening(2, 10));
	EXPECT_EQ(manager.getListenerVolumeAdjustment(2, 10).factor, 0.5f);
	// A session never seen is nothing to forget.
	manager.forgetUser(9);
	EXPECT_TRUE(manager.isListening(2, 10));
}

TEST_F(ChannelListenerManagerTest, AReceiverMayCallBackIntoTheManager) {
	VolumeAdjustment seen;
	// A second receiver that reads the volume back inside the signal sees the new factor 2.0, so
	// the value is stored before the signal goes out.
	QObject::connect(&manager, &ChannelListenerManager::localVolumeAdjustmentsChanged,
	                 [this, &seen](uint channel, float, float) {
		                 seen = manager.getListenerVolumeAdjustment(1, static_cast< std::int32_t >(channel));
	                 });
	manager.setListenerVolumeAdjustment(1, 3, VolumeAdjustment::fromFactor(2.0f));
	EXPECT_EQ(seen.factor, 2.0f);
}

} // namespace
