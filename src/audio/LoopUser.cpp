/*
 * Simulates loss and jitter for the local loopback user. addFrame, on the capture side, drops a
 * packet at random or stores a copy of it in a LoopbackStore keyed by its due time, in
 * milliseconds since the user was made. fetchFrames, on the output side, hands every packet whose
 * time has passed to the mixer. Both sides share the store, the clocks and the generator under
 * m_packetLock.
 */
#include "audio/LoopUser.h"

#include "audio/AudioOutput.h"
#include "settings/GlobalState.h"

void LoopbackStore::store(const Palvor::Protocol::AudioPacketData &packet, double dueMs) {
	// A packet due at the same time as a stored one overwrites that entry, so the capacity check
	// only runs for a new key.
	auto it = m_entries.find(dueMs);
	if (it == m_entries.end()) {
		if (m_entries.size() >= kCapacity) {
			// QMap keeps keys ascending, so the first entry is the one due earliest and the one
			// evicted.
			m_entries.erase(m_entries.begin());
		}
		it = m_entries.insert(dueMs, Entry());
	}
	Entry &entry = it.value();
	entry.packet = packet;
	entry.payload =
	    QByteArray(reinterpret_cast< const char * >(packet.payload.data), static_cast< int >(packet.payload.size));
	// The span is pointed at the stored copy rather than the caller's bytes, which may be gone by
	// the time the packet is fetched.
	entry.packet.payload =
	    Palvor::Protocol::ByteSpan(reinterpret_cast< const std::uint8_t * >(entry.payload.constData()),
	                               static_cast< std::size_t >(entry.payload.size()));
}

QList< Palvor::Protocol::AudioPacketData > LoopbackStore::takeDue(double nowMs, QList< QByteArray > &payloads) {
	QList< Palvor::Protocol::AudioPacketData > due;
	auto it = m_entries.begin();
	// Keys are ascending, so the walk stops at the first packet still due in the future.
	while (it != m_entries.end() && it.key() <= nowMs) {
		// The byte array moves to the caller's list; its data (and so the span) stays where it is.
		payloads.append(it.value().payload);
		due.append(it.value().packet);
		it = m_entries.erase(it);
	}
	return due;
}

LoopUser::LoopUser() : m_random(std::random_device{}()) {
	name = QStringLiteral("Loopy");
	m_startClock.start();
	m_lastFetch.start();
}

LoopUser::~LoopUser() = default;

LoopUser &LoopUser::instance() {
	static LoopUser *user = new LoopUser();
	return *user;
}

double LoopUser::nextUniform() {
	// 53 random bits scaled into [0, 1): never 1.0, so a loss of 1.0 drops every packet.
	return static_cast< double >(m_random() >> 11) * (1.0 / 9007199254740992.0);
}

void LoopUser::addFrame(const Palvor::Protocol::AudioPacketData &packet, AudioOutput *output) {
	float packetLoss = 0.0f;
	float maxPacketDelay = 0.0f;
	if (g_globalState) {
		const std::shared_ptr< const Settings > settings = g_globalState->publishedSettings.current();
		packetLoss = settings->loopPacketLoss;
		maxPacketDelay = settings->loopMaxDelay;
	}

	std::lock_guard< std::mutex > locker(m_packetLock);
	// The test is strict and the draw is at least 0, so a loss setting of 0 never drops a packet.
	if (nextUniform() < static_cast< double >(packetLoss)) {
		qDebug("Drop");
		return;
	}
	const qint64 sinceFetch = m_lastFetch.elapsed();
	const double now = static_cast< double >(m_startClock.nsecsElapsed()) / 1e6;
	double delay = 0.0;
	// The random delay applies only while fetches keep coming. For example, a maximum of 50 and a
	// draw of 0.3 make the packet due 15 ms from now. After 100 ms without a fetch (an empty store
	// never restarts m_lastFetch), packets are due at once and the output is primed below.
	if (sinceFetch <= 100) {
		delay = static_cast< double >(maxPacketDelay) * nextUniform();
	}
	m_packets.store(packet, now + delay);

	if (m_lastFetch.elapsed() > 100) {
		if (output) {
			Palvor::Protocol::AudioPacketData priming;
			priming.codec = packet.codec;
			output->addSpeechPacket(this, priming);
		}
	}
}

void LoopUser::fetchFrames(AudioOutput &output) {
	std::lock_guard< std::mutex > locker(m_packetLock);
	if (m_packets.isEmpty()) {
		return;
	}
	QList< QByteArray > payloads;
	const QList< Palvor::Protocol::AudioPacketData > due =
	    m_packets.takeDue(static_cast< double >(m_startClock.nsecsElapsed()) / 1e6, payloads);
	for (const Palvor::Protocol::AudioPacketData &packet : due) {
		output.addSpeechPacket(this, packet);
	}
	m_lastFetch.restart();
}

void LoopUser::discardStored() {
	std::lock_guard< std::mutex > locker(m_packetLock);
	m_packets.clear();
}

int LoopUser::storedPackets() const {
	std::lock_guard< std::mutex > locker(m_packetLock);
	return m_packets.size();
}

#include "moc_LoopUser.cpp"
