#ifndef DRENOT_AUDIO_RESYNCHRONIZER_H_
#define DRENOT_AUDIO_RESYNCHRONIZER_H_

#include "audio/AudioChunk.h"

#include <deque>
#include <mutex>
#include <string>

/// Pairs each speaker chunk with the microphone chunk that must be cleaned of its echo. The
/// microphone side queues its chunks; every speaker chunk takes the oldest one. A state machine
/// with hysteresis keeps the queue near two chunks: it drops speaker chunks while fewer than two
/// microphone chunks have gathered and drops the oldest microphone chunk once five wait.
///
/// Chunks are heap buffers allocated with new[]; the queue owns a microphone chunk from addMic
/// until it is handed out or dropped. Both sides may call from different threads.
class Resynchronizer {
public:
	Resynchronizer() = default;
	~Resynchronizer();
	Resynchronizer(const Resynchronizer &) = delete;
	Resynchronizer &operator=(const Resynchronizer &) = delete;

	/// Queues a chunk of 480 microphone samples; the queue owns it from now on.
	void addMic(short *mic);
	/// Either the pair (oldest microphone chunk, speaker) or an empty chunk, in which case speaker
	/// has been freed. The caller frees both buffers of a pair after processing it.
	AudioChunk addSpeaker(short *speaker);
	/// Empties the queue and returns to the initial state.
	void reset();
	/// Writes the queue fill to standard output as c, " Echo queue [", five marks, "]\r".
	void printQueue(char c);

	/// The queue text that printQueue writes.
	std::string queueText(char c) const;
	int state() const;
	int queued() const;

	bool debugPrintQueue = false;

private:
	mutable std::mutex m_lock;
	std::deque< short * > m_micQueue;
	int m_state = 0;
};

#endif
