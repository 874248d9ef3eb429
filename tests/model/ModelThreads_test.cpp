// The registries shared across threads: readers on other threads look users,
// channels and listeners up while the GUI thread changes them. These tests are also run under
// ThreadSanitizer (selected by the "Threads" in their names).

#include "ModelFixture.h"

#include "model/ChannelListenerManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>
#include <vector>

namespace {

class ModelThreads : public ModelTest {};

/// What a connection or audio thread does with a user: it copies the reference, reads what it may
/// read, sets the talk state, and follows the user to the channel.
int readUser(std::uint32_t session) {
	const ClientUserPtr user = ClientUser::getShared(session);
	if (!user) {
		return 0;
	}
	int seen = static_cast< int >(user->session == session);
	seen += static_cast< int >(user->localVolume > 0.0f);
	seen += static_cast< int >(user->localMute || user->prioritySpeaker);
	seen += static_cast< int >(user->friendName.isEmpty());
	user->setTalking(user->talkState == Settings::TalkState::Talking ? Settings::TalkState::Passive
	                                                                 : Settings::TalkState::Talking);
	if (const ChannelPtr channel = user->channel.shared()) {
		seen += static_cast< int >(channel->id >= 0);
		seen += static_cast< int >(channel->hasEnterRestrictions && channel->localUserCanEnter);
	}
	return seen;
}

TEST_F(ModelThreads, AReaderKeepsARemovedUserAndItsChannelAlive) {
	Channel *top = channel(300, "Top");
	ClientUser *user = this->user(30, "held", top);
	const std::shared_ptr< int > userGone = watchDestruction(user);
	const std::shared_ptr< int > channelGone = watchDestruction(top);
	QThread *const gui = QThread::currentThread();
	std::atomic< bool > deletedOnGui{true};
	QObject::connect(user, &QObject::destroyed,
	                 [gui, &deletedOnGui] { deletedOnGui = deletedOnGui && QThread::currentThread() == gui; });

	std::promise< void > holding;
	std::promise< void > removed;
	std::shared_future< void > removedSignal = removed.get_future().share();
	QString nameSeen;
	int idSeen = -1;
	std::thread reader([&] {
		ClientUserPtr heldUser = ClientUser::getShared(30);
		ChannelPtr heldChannel = heldUser ? heldUser->channel.shared() : nullptr;
		holding.set_value();
		removedSignal.wait();
		// The GUI thread has removed and destroyed both; the references still hold them.
		if (heldUser && heldChannel) {
			nameSeen = heldUser->name;
			idSeen = heldChannel->id;
			heldUser->setTalking(Settings::TalkState::Talking);
		}
		// The last references go here, on this thread; the objects go to the GUI thread.
	});

	holding.get_future().wait();
	Channel::destroy(top);
	EXPECT_EQ(ClientUser::get(30), nullptr);
	EXPECT_EQ(Channel::get(300), nullptr);
	EXPECT_EQ(*userGone, 0);
	EXPECT_EQ(*channelGone, 0);
	removed.set_value();
	reader.join();

	EXPECT_EQ(nameSeen, QStringLiteral("held"));
	EXPECT_EQ(idSeen, 300);
	// Handed over, not deleted on the reader's thread; the application's event loop deletes them.
	EXPECT_EQ(*userGone, 0);
	EXPECT_EQ(*channelGone, 0);
	QCoreApplication::processEvents();
	EXPECT_EQ(*userGone, 1);
	EXPECT_EQ(*channelGone, 1);
	EXPECT_TRUE(deletedOnGui);
	EXPECT_EQ(ModelLifetime::deleteReleased(), 0);
}

TEST_F(ModelThreads, LookupsWhileTheGuiThreadAddsMovesAndRemoves) {
	constexpr int kRounds = 2000;
	constexpr int kChannels = 16;
	constexpr std::uint32_t kSessions = 32;
	constexpr int kFirstChannel = 400;

	Channel *root = channel(0, "Root");
	std::atomic< bool > stop{false};
	std::atomic< long > reads{0};
	std::atomic< int > started{0};
	std::atomic< long > passes{0};
	std::vector< std::thread > readers;
	for (int r = 0; r < 2; ++r) {
		readers.emplace_back([&stop, &reads, &started, &passes, r] {
			long seen = 0;
			++started;
			// At least one pass, however the threads are scheduled.
			do {
				++passes;
				for (std::uint32_t session = 1; session <= kSessions; ++session) {
					seen += readUser(session);
					// The plain look-ups may be called on any thread; only the GUI thread
					// dereferences what they return.
					seen += ClientUser::get(session) ? 1 : 0;
				}
				for (int id = kFirstChannel; id < kFirstChannel + kChannels; ++id) {
					if (const ChannelPtr channel = Channel::getShared(id)) {
						seen += channel->id == id ? 1 : 0;
					}
					seen += Channel::get(id + r) ? 1 : 0;
				}
			} while (!stop.load());
			reads += seen;
		});
	}

	while (started.load() < 2) {
		std::this_thread::yield();
	}
	std::mt19937 random(14);
	int created = 0;
	auto destroyed = std::make_shared< std::atomic< int > >(0);
	auto track = [&created, destroyed](QObject *object) {
		++created;
		QObject::connect(object, &QObject::destroyed, [destroyed] { ++*destroyed; });
	};
	for (int round = 0; round < kRounds; ++round) {
		// Channels come and go (with the users inside them), hang below each other and link.
		const int id = kFirstChannel + static_cast< int >(random() % kChannels);
		if (Channel *existing = Channel::get(id)) {
			const unsigned int action = random() % 3;
			Channel *other = Channel::get(kFirstChannel + static_cast< int >(random() % kChannels));
			if (action == 0) {
				Channel::destroy(existing);
			} else if (action == 1) {
				// A move below another channel, never below the channel itself or its subtree.
				bool below = false;
				for (Channel *above = other; above; above = above->parent) {
					below = below || above == existing;
				}
				Channel *target = other && !below ? other : root;
				if (existing->parent) {
					existing->parent->removeChannel(existing);
				}
				target->addChannel(existing);
			} else {
				existing->hasEnterRestrictions = !existing->hasEnterRestrictions;
				existing->localUserCanEnter = random() % 2 == 0;
				if (other && other != existing) {
					existing->link(other);
				}
			}
		} else {
			Channel *made = Channel::add(id, QStringLiteral("c%1").arg(id));
			track(made);
			Channel *parent = Channel::get(kFirstChannel + static_cast< int >(random() % kChannels));
			bool below = false;
			for (Channel *above = parent; above; above = above->parent) {
				below = below || above == made;
			}
			(parent && !below ? parent : root)->addChannel(made);
		}

		// Users arrive, move, change and leave.
		for (int step = 0; step < 4; ++step) {
			const std::uint32_t session = 1 + random() % kSessions;
			ClientUser *user = ClientUser::get(session);
			if (!user) {
				user = ClientUser::add(session, nullptr);
				track(user);
				user->name = QStringLiteral("u%1").arg(session);
				root->addClientUser(user);
			} else if (random() % 4 == 0) {
				ClientUser::remove(session);
				ClientUser::destroy(user);
				continue;
			}
			if (Channel *target = Channel::get(kFirstChannel + static_cast< int >(random() % kChannels))) {
				target->addClientUser(user);
			}
			user->setLocalMute(random() % 2 == 0);
			user->setPrioritySpeaker(random() % 2 == 0);
			user->setLocalVolumeAdjustment(0.5f + static_cast< float >(random() % 4));
			user->friendName = random() % 2 == 0 ? QString() : QStringLiteral("friend");
		}
		if (round % 50 == 0) {
			QCoreApplication::processEvents();
		}
	}

	stop = true;
	for (std::thread &reader : readers) {
		reader.join();
	}
	EXPECT_GE(passes.load(), 2);

	// Everything goes; whatever a reader released last is deleted here, on the GUI thread.
	Channel::destroy(root);
	ModelLifetime::deleteReleased();
	EXPECT_TRUE(ClientUser::all().isEmpty());
	for (int id = kFirstChannel; id < kFirstChannel + kChannels; ++id) {
		EXPECT_EQ(Channel::get(id), nullptr);
	}
	EXPECT_EQ(destroyed->load(), created);
}

TEST_F(ModelThreads, ListenerReadersWhileTheGuiThreadWrites) {
	ChannelListenerManager manager;
	std::atomic< int > emitted{0};
	QObject::connect(&manager, &ChannelListenerManager::localVolumeAdjustmentsChanged,
	                 [&emitted](uint, float, float) { ++emitted; });
	std::atomic< bool > stop{false};
	std::atomic< bool > started{false};
	std::atomic< long > seen{0};
	std::thread reader([&] {
		long count = 0;
		started = true;
		do {
			for (std::int32_t channel = 0; channel < 8; ++channel) {
				count += manager.isListening(1, channel) ? 1 : 0;
				count += manager.getListenerVolumeAdjustment(1, channel).factor > 0.0f ? 1 : 0;
			}
			count += manager.getListenedChannelsForUser(1).size();
		} while (!stop.load());
		seen += count;
	});

	while (!started.load()) {
		std::this_thread::yield();
	}
	for (int round = 0; round < 20000; ++round) {
		const std::int32_t channel = round % 8;
		if (round % 3 == 0) {
			manager.removeListener(1, channel);
		} else {
			manager.addListener(1, channel);
		}
		manager.setListenerVolumeAdjustment(1, channel, VolumeAdjustment::fromFactor(round % 2 ? 0.5f : 2.0f));
		if (round % 5000 == 0) {
			manager.clear();
		}
	}
	stop = true;
	reader.join();
	EXPECT_GT(seen.load(), 0);
	EXPECT_GT(emitted.load(), 0);
}

} // namespace
