#include "audio/AudioOutput.h"

#include <cstring>

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() = default;

std::vector< unsigned int > AudioOutput::channelMasks() const {
	return m_masksReady.load() ? m_masks : std::vector< unsigned int >();
}

void AudioOutput::initializeMixer(const unsigned int *channelMasks, int count) {
	m_masksReady.store(false);
	m_masks.assign(channelMasks, channelMasks + count);
	m_masksReady.store(true);
}

bool AudioOutput::mix(void *out, unsigned int frameCount) {
	// No source is attached to this mixer: the block is silence.
	const std::size_t bytes = sampleFormat == OutputSampleFormat::Float32 ? sizeof(float) : sizeof(short);
	std::memset(out, 0, static_cast< std::size_t >(frameCount) * channelCount * bytes);
	return false;
}

// Speech intake used by the loopback and recording users: no speech stream is kept yet.
void AudioOutput::addSpeechPacket(const ClientUser *, const Palvor::Protocol::AudioPacketData &) {}

void AudioOutput::removeUserBuffer(const ClientUser *) {}

#include "moc_AudioOutput.cpp"
