#ifndef DRENOT_AUDIO_INPUTDOWNMIX_H_
#define DRENOT_AUDIO_INPUTDOWNMIX_H_

#include "audio/InputSampleFormat.h"

#include <cstdint>

/// Turns frames interleaved samples of a capture device into one float per frame in -1..1.
using InputMixer = void (*)(float *out, const void *in, unsigned int frames, unsigned int channels, std::uint64_t mask);

/// The down-mix for a stream: with every channel selected the plain average of the channels
/// (one function per count from 1 to 8, a general one beyond), otherwise the average of the
/// channels whose bit (index mod 64) is set in mask. A mask that selects none of the device's
/// channels gives silence.
InputMixer chooseInputMixer(unsigned int channels, InputSampleFormat format, std::uint64_t mask);

/// Copies frames x channels interleaved samples into out as floats in -1..1 (16-bit samples are
/// divided by 32768).
void copyInterleavedToFloat(float *out, const void *in, unsigned int frames, unsigned int channels,
                            InputSampleFormat format);

/// Converts floats in -1..1 to 16-bit samples: times 32768, clamped to -32768..32767, truncated
/// toward zero. A value that is not a number becomes 0.
void convertToShorts(const float *in, short *out, unsigned int count);

#endif
