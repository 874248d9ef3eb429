#ifndef DRENOT_AUDIO_INPUTSAMPLEFORMAT_H_
#define DRENOT_AUDIO_INPUTSAMPLEFORMAT_H_

/// Sample format of a capture stream: signed 16-bit, or 32-bit float in -1..1.
enum class InputSampleFormat { Int16 = 0, Float32 = 1 };

#endif
