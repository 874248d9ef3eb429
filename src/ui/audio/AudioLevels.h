#ifndef DRENOT_UI_AUDIO_AUDIOLEVELS_H_
#define DRENOT_UI_AUDIO_AUDIOLEVELS_H_

/// The one integer scale, 0 to 32767, that level bars and voice-activity thresholds share.
namespace AudioLevels {

/// The whole scale.
constexpr int kFullScale = 32767;
/// Scale units per decibel: -96 dB is 0, 0 dB is the full scale.
constexpr float kPerDecibel = 341.3229f;

/// The automatic gain's target level (the setting loudness) as far as the audio input page can set
/// it: an amplification of at most 40 down to none.
constexpr int kMinimumLoudness = 500;
constexpr int kMaximumLoudness = 20000;

/// A threshold fraction (vad_min, vad_max) or a speech probability, 0 to 1.
inline int fromFraction(float fraction) {
	return static_cast< int >(fraction * static_cast< float >(kFullScale) + 0.5f);
}

/// A level in dBFS (-96 to 0).
inline int fromDecibels(float decibels) {
	return static_cast< int >((decibels + 96.0f) * kPerDecibel + 0.5f);
}

/// What a speech-detection bar shows for the last frame: the speech probability when voice
/// activity is detected by signal-to-noise ratio, else the clean level.
inline int speechDetection(bool signalToNoise, float speechProbability, float cleanLevelDb) {
	return signalToNoise ? fromFraction(speechProbability) : fromDecibels(cleanLevelDb);
}

} // namespace AudioLevels

#endif
