#include "audio/AudioInput.h"

AudioInput::AudioInput() = default;

AudioInput::~AudioInput() = default;

void AudioInput::initializeMixer() {
	micLength = micFrequency > 0 ? micFrequency / 100 : 480;
}

void AudioInput::addMic(const void *data, unsigned int frames) {
	Q_UNUSED(data);
	m_micFrames.fetch_add(frames, std::memory_order_relaxed);
}

void AudioInput::addEcho(const void *data, unsigned int frames) {
	Q_UNUSED(data);
	m_echoFrames.fetch_add(frames, std::memory_order_relaxed);
}

#include "moc_AudioInput.cpp"
