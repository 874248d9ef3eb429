/*
 * Gives every mixer source its sample store: resizing zero-fills new floats and keeps
 * bufferCapacity equal to the size.
 */
#include "audio/AudioOutputBuffer.h"

AudioOutputBuffer::AudioOutputBuffer() = default;

AudioOutputBuffer::~AudioOutputBuffer() = default;

void AudioOutputBuffer::resizeBuffer(unsigned int count) {
	samples.resize(count, 0.0f);
	bufferCapacity = count;
}

#include "moc_AudioOutputBuffer.cpp"
