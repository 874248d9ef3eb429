#ifndef DRENOT_AUDIO_LOOPUSER_H_
#define DRENOT_AUDIO_LOOPUSER_H_

#include "model/ClientUser.h"
#include "net/ProtocolTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <cstdint>
#include <mutex>
#include <random>

class AudioOutput;

/// Packets waiting for their due time, earliest first. A packet stored under the due time of
/// another replaces it. The store holds at most `kCapacity` packets (two seconds of the shortest
/// packets); storing into a full store drops the packet due first. Not thread-safe: the owner
/// locks.
class LoopbackStore {
public:
	static constexpr int kCapacity = 200;

	struct Entry {
		Palvor::Protocol::AudioPacketData packet;
		/// The payload's own copy; packet.payload points into it.
		QByteArray payload;
	};

	/// Stores a copy of the packet, payload bytes included, due at dueMs.
	void store(const Palvor::Protocol::AudioPacketData &packet, double dueMs);
	/// Removes and returns every packet due at nowMs or earlier, earliest first.
	QList< Palvor::Protocol::AudioPacketData > takeDue(double nowMs, QList< QByteArray > &payloads);
	bool isEmpty() const { return m_entries.isEmpty(); }
	void clear() { m_entries.clear(); }
	int size() const { return m_entries.size(); }

private:
	QMap< double, Entry > m_entries;
};

/// The user "Loopy" that plays the own outgoing voice back in local loopback mode, with the loss
/// and the random delay of the run-time settings: the capture side hands it every packet, and its
/// speech stream fetches the due ones into the mixer as if they came from the network.
///
/// Threads: `addFrame` on the capture thread, `fetchFrames` on the output thread inside the mixer;
/// one private lock serialises them (the mixer's intake is called with it held).
class LoopUser : public ClientUser {
	Q_OBJECT
	Q_DISABLE_COPY(LoopUser)
public:
	LoopUser();
	~LoopUser() override;

	/// The one loopback user of the process, made on first use.
	static LoopUser &instance();

	/// Capture thread: drops the packet with the probability of the loss setting, otherwise stores a
	/// copy, delayed at random while the stream fetches. While nothing fetched for 100 ms the output
	/// (when there is one) gets an empty packet of the codec, which makes it create this user's
	/// stream.
	void addFrame(const Palvor::Protocol::AudioPacketData &packet, AudioOutput *output);
	/// Output thread, inside the mix of output: hands every due packet to it.
	void fetchFrames(AudioOutput &output);

	/// Output thread, while local loop mode is off: forgets the packets still held.
	void discardStored();

	/// Packets stored and not yet delivered (any thread).
	int storedPackets() const;

private:
	/// Uniform in [0, 1).
	double nextUniform();

	mutable std::mutex m_packetLock;
	LoopbackStore m_packets;
	QElapsedTimer m_startClock;
	QElapsedTimer m_lastFetch;
	std::mt19937_64 m_random;
};

#endif
