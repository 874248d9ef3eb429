/*
 * Tests the loopback path. `LoopbackStore` holds copies of packets keyed by due time and returns
 * the ones that are due. `LoopUser` drops or delays packets as the published `loopPacketLoss` and
 * `loopMaxDelay` settings say, and hands them to an output when `fetchFrames` runs. The fixture
 * installs a `GlobalState` as `g_globalState` and publishes the settings before each `LoopUser` is
 * built. The `CollectingOutput` records what reaches the output, with a copy of each payload. Each
 * packet's payload spells its frame number, so a delivered packet can be checked against the frame
 * it claims to be.
 */
#include "audio/AudioOutput.h"
#include "audio/LoopUser.h"
#include "settings/GlobalState.h"

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using Palvor::Protocol::AudioCodec;
using Palvor::Protocol::AudioPacketData;
using Palvor::Protocol::ByteSpan;

/// An audio output that keeps the packets it is handed.
class CollectingOutput : public AudioOutput {
public:
	struct Received {
		const ClientUser *user;
		AudioPacketData packet;
		QByteArray payload;
	};
	// The packet's payload span points into the caller's buffer, so the bytes are copied while the
	// packet is still valid. The lock keeps this list consistent with `received()`.
	void addSpeechPacket(ClientUser *user, const AudioPacketData &packet) override {
		std::lock_guard< std::mutex > guard(m_lock);
		m_received.push_back({user, packet,
		                      QByteArray(reinterpret_cast< const char * >(packet.payload.data),
		                                 static_cast< int >(packet.payload.size))});
	}
	// Returns a copy taken under the lock, so the caller can iterate it without holding the lock.
	std::vector< Received > received() {
		std::lock_guard< std::mutex > guard(m_lock);
		return m_received;
	}

private:
	std::mutex m_lock;
	std::vector< Received > m_received;
};

// The payload is the frame number written three times; for example, frame 12 gives "121212". The
// packet's span points into `bytes`, so the next call with the same buffer overwrites what this
// packet's span refers to.
AudioPacketData packetNumber(std::uint64_t frame, QByteArray &bytes) {
	bytes = QByteArray::number(static_cast< qulonglong >(frame)).repeated(3);
	AudioPacketData packet;
	packet.codec = AudioCodec::Opus;
	packet.frameNumber = frame;
	packet.target = 0;
	packet.payload =
	    ByteSpan(reinterpret_cast< const std::uint8_t * >(bytes.constData()), static_cast< std::size_t >(bytes.size()));
	return packet;
}

TEST(LoopbackStore, DeliversDuePacketsEarliestFirstWithTheirOwnPayloadCopy) {
	LoopbackStore store;
	QByteArray bytes;
	store.store(packetNumber(3, bytes), 30.0);
	store.store(packetNumber(1, bytes), 10.0);
	// The packet due at 30 and the one due at 10 were stored before this overwrite. Only the
	// store's own copy can still read "111".
	bytes.fill('x'); // the store keeps its own copy
	store.store(packetNumber(2, bytes), 20.0);
	store.store(packetNumber(9, bytes), 20.0); // replaces the packet due at the same time
	QList< QByteArray > payloads;
	// With a due time of 25, the packets due at 10 and 20 are returned, earliest first. The packet
	// due at 30 stays. `payloads` is passed in and is still alive when the returned spans are
	// read.
	const QList< AudioPacketData > due = store.takeDue(25.0, payloads);
	ASSERT_EQ(due.size(), 2);
	EXPECT_EQ(due[0].frameNumber, 1u);
	EXPECT_EQ(
	    QByteArray(reinterpret_cast< const char * >(due[0].payload.data), static_cast< int >(due[0].payload.size)),
	    QByteArray("111"));
	EXPECT_EQ(due[1].frameNumber, 9u);
	EXPECT_EQ(store.size(), 1);
}

TEST(LoopbackStore, IsBoundedAndDropsThePacketDueFirst) {
	LoopbackStore store;
	QByteArray bytes;
	// Due times 0, 1, 2, … mean the earliest-due packet is the one dropped each time the store is
	// full. The 50 overflow drops remove frames 0 to 49.
	for (int i = 0; i < LoopbackStore::kCapacity + 50; ++i) {
		store.store(packetNumber(static_cast< std::uint64_t >(i), bytes), i);
	}
	EXPECT_EQ(store.size(), LoopbackStore::kCapacity);
	QList< QByteArray > payloads;
	const QList< AudioPacketData > due = store.takeDue(1e9, payloads);
	ASSERT_EQ(due.size(), LoopbackStore::kCapacity);
	EXPECT_EQ(due.front().frameNumber, 50u);
	EXPECT_EQ(due.back().frameNumber, static_cast< std::uint64_t >(LoopbackStore::kCapacity + 49));
}

class LoopUserTest : public ::testing::Test {
protected:
	void SetUp() override {
		state = std::make_unique< GlobalState >();
		g_globalState = state.get();
		output = std::make_shared< CollectingOutput >();
	}
	void TearDown() override {
		// The global pointer is cleared before the state is destroyed, so it never points at a
		// freed object.
		g_globalState = nullptr;
		state.reset();
	}
	/// Adds count packets, fetching after every tenth as the mixer would; returns the frame numbers
	/// delivered to the output for the loop user.
	std::vector< std::uint64_t > run(LoopUser &user, int count) {
		QByteArray bytes;
		for (int i = 0; i < count; ++i) {
			user.addFrame(packetNumber(static_cast< std::uint64_t >(i), bytes), output.get());
			// Fetches after every tenth packet (i = 9, 19, …). The last fetch below collects what
			// is left.
			if (i % 10 == 9) {
				user.fetchFrames(*output);
			}
		}
		user.fetchFrames(*output);
		std::vector< std::uint64_t > frames;
		for (const auto &r : output->received()) {
			// A pause of 100 ms between two fetches (a slow machine) primes the stream with an
			// empty packet; it is no packet of the loop.
			if (r.payload.isEmpty()) {
				continue;
			}
			EXPECT_EQ(r.user, &user);
			EXPECT_EQ(r.payload, QByteArray::number(static_cast< qulonglong >(r.packet.frameNumber)).repeated(3));
			frames.push_back(r.packet.frameNumber);
		}
		return frames;
	}
	std::unique_ptr< GlobalState > state;
	std::shared_ptr< CollectingOutput > output;
};

TEST_F(LoopUserTest, LossDecidesHowManyReturnAndTheyReturnInOrder) {
	struct Case {
		float loss;
		int minimum, maximum;
	};
	const Case cases[] = {{0.0f, 2000, 2000}, {0.5f, 850, 1150}, {1.0f, 0, 0}};
	for (const Case &c : cases) {
		// A new output for each case, so the counts do not include the previous case.
		output = std::make_shared< CollectingOutput >();
		state->settings.loopPacketLoss = c.loss;
		state->settings.loopMaxDelay = 0.0f;
		state->publishSettings();
		LoopUser user;
		EXPECT_EQ(user.name, QStringLiteral("Loopy"));
		const std::vector< std::uint64_t > frames = run(user, 2000);
		EXPECT_GE(static_cast< int >(frames.size()), c.minimum) << "loss " << c.loss;
		EXPECT_LE(static_cast< int >(frames.size()), c.maximum) << "loss " << c.loss;
		EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << "loss " << c.loss;
		EXPECT_EQ(user.storedPackets(), 0);
	}
}

TEST_F(LoopUserTest, DelayedPacketsWaitUntilDue) {
	state->settings.loopPacketLoss = 0.0f;
	// With a maximum delay of 200, fewer than 40 of the 50 packets are due at once. After a 250 ms
	// wait, all of them are delivered.
	state->settings.loopMaxDelay = 200.0f;
	state->publishSettings();
	LoopUser user;
	QByteArray bytes;
	for (int i = 0; i < 50; ++i) {
		user.addFrame(packetNumber(static_cast< std::uint64_t >(i), bytes), output.get());
	}
	user.fetchFrames(*output);
	const std::size_t early = output->received().size();
	EXPECT_LT(early, 40u) << "most packets are due later";
	QThread::msleep(250);
	user.fetchFrames(*output);
	EXPECT_EQ(output->received().size(), 50u);
}

TEST_F(LoopUserTest, WhileNothingFetchesEachPacketPrimesTheStream) {
	state->settings.loopPacketLoss = 0.0f;
	state->settings.loopMaxDelay = 1000.0f;
	state->publishSettings();
	LoopUser user;
	// Waiting 120 ms without a fetch, longer than the 100 ms pause in `run`, makes each new packet
	// first send a priming packet to the output.
	QThread::msleep(120);
	QByteArray bytes;
	AudioPacketData packet = packetNumber(5, bytes);
	packet.codec = AudioCodec::CELT_Beta;
	user.addFrame(packet, output.get());
	user.addFrame(packetNumber(6, bytes), output.get());
	const auto received = output->received();
	// Both received entries are priming packets. Each is empty, has frame number 0 and no
	// terminator, and uses the codec of the packet that triggered it.
	ASSERT_EQ(received.size(), 2u);
	EXPECT_EQ(received[0].packet.codec, AudioCodec::CELT_Beta);
	EXPECT_EQ(received[0].packet.frameNumber, 0u);
	EXPECT_TRUE(received[0].payload.isEmpty());
	EXPECT_FALSE(received[0].packet.terminator);
	EXPECT_EQ(received[1].packet.codec, AudioCodec::Opus);
	// Stored without delay: both are due at once.
	user.fetchFrames(*output);
	EXPECT_EQ(output->received().size(), 4u);
}

TEST_F(LoopUserTest, WithoutOutputPacketsStayStored) {
	state->settings.loopPacketLoss = 0.0f;
	state->settings.loopMaxDelay = 0.0f;
	state->publishSettings();
	LoopUser user;
	QThread::msleep(120);
	QByteArray bytes;
	// No output to prime while audio is stopped; the packet waits for the next fetch.
	user.addFrame(packetNumber(1, bytes), nullptr);
	EXPECT_EQ(user.storedPackets(), 1);
	EXPECT_TRUE(output->received().empty());
}

} // namespace
