/*
 * Pairs microphone and speaker chunks for echo cancellation. addMic queues microphone buffers and
 * raises m_state, and addSpeaker takes the oldest one for each speaker chunk and steps the state
 * back through kAfterPair. Every change to the queue and state happens under m_lock. Debug
 * printing runs after the lock is released, because queueText locks again through queued.
 */
#include "audio/Resynchronizer.h"

#include <cstdio>
#include <string>

Resynchronizer::~Resynchronizer() {
	for (short *chunk : m_micQueue) {
		delete[] chunk;
	}
}

void Resynchronizer::addMic(short *mic) {
	bool dropped = false;
	{
		std::lock_guard< std::mutex > locker(m_lock);
		m_micQueue.push_back(mic);
		// From empty, a mic chunk moves the state from 0 to 1, and a second one to 3 (two queued).
		// A speaker chunk then moves it to 2, with one queued, and the next speaker chunk to 0. At
		// the top, the fifth chunk moves 5 to 7. In 7 and 6 each new chunk pushes out the oldest,
		// and only a speaker chunk from 6 (to 4) ends the dropping.
		switch (m_state) {
		case 0:
			m_state = 1;
			break;
		case 1:
		case 2:
			m_state = 3;
			break;
		case 3:
			m_state = 4;
			break;
		case 4:
			m_state = 5;
			break;
		case 5:
			m_state = 7;
			break;
		default:
			// 6 and 7: too many chunks wait; the oldest one goes.
			delete[] m_micQueue.front();
			m_micQueue.pop_front();
			dropped = true;
			break;
		}
	}
	if (debugPrintQueue) {
		if (dropped) {
			qDebug("Resynchronizer::addMic(): dropped microphone chunk due to overflow");
		}
		printQueue('+');
	}
}

AudioChunk Resynchronizer::addSpeaker(short *speaker) {
	AudioChunk result;
	bool dropped = false;
	{
		std::lock_guard< std::mutex > locker(m_lock);
		static constexpr int kAfterPair[8] = {0, 1, 0, 2, 3, 4, 4, 6};
		// States 0 and 1 mean fewer than two chunks have gathered since the queue was last empty,
		// so the speaker chunk is freed unpaired.
		if (m_state <= 1) {
			delete[] speaker;
			dropped = true;
		} else {
			result.mic = m_micQueue.front();
			result.speaker = speaker;
			m_micQueue.pop_front();
			m_state = kAfterPair[m_state];
		}
	}
	if (debugPrintQueue) {
		if (dropped) {
			qDebug("Resynchronizer::addSpeaker(): dropped speaker chunk due to underflow");
		}
		printQueue('-');
	}
	return result;
}

void Resynchronizer::reset() {
	if (debugPrintQueue) {
		qDebug("Resetting echo queue");
	}
	std::lock_guard< std::mutex > locker(m_lock);
	m_state = 0;
	for (short *chunk : m_micQueue) {
		delete[] chunk;
	}
	m_micQueue.clear();
}

std::string Resynchronizer::queueText(char c) const {
	const int length = queued();
	std::string text(1, c);
	text += " Echo queue [";
	// Five marks suffice: the state machine never lets more than five chunks wait.
	for (int i = 0; i < 5; ++i) {
		text += i < length ? '#' : ' ';
	}
	text += "]\r";
	return text;
}

void Resynchronizer::printQueue(char c) {
	const std::string text = queueText(c);
	std::fputs(text.c_str(), stdout);
	std::fflush(stdout);
}

int Resynchronizer::state() const {
	std::lock_guard< std::mutex > locker(m_lock);
	return m_state;
}

int Resynchronizer::queued() const {
	std::lock_guard< std::mutex > locker(m_lock);
	return static_cast< int >(m_micQueue.size());
}
