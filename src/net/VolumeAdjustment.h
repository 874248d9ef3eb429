#ifndef DRENOT_NET_VOLUMEADJUSTMENT_H_
#define DRENOT_NET_VOLUMEADJUSTMENT_H_

#include <cstdint>

/// A gain as a factor (1 = unchanged) together with its whole-decibel equivalent. It
/// lives in the model, below the connection, because the listener registry stores it too.
class VolumeAdjustment {
public:
	/// Marks a factor that is no whole number of decibels.
	static constexpr std::int32_t InvalidDecibels = 2147483647;
	/// The range of the client's own volume controls, in decibels (a factor of 2 per 6 dB).
	static constexpr int kMinimumDecibels = -30;
	static constexpr int kMaximumDecibels = 30;

	float factor = 1.0f;
	std::int32_t decibels = 0;

	/// decibels = 6 * log2(factor) when that lies within 0.1 of a whole number on the side toward
	/// zero, else InvalidDecibels (also for factors of 0 or less).
	static VolumeAdjustment fromFactor(float factor);
	/// A factor that came from outside, bounded to what the client's own controls can set: a factor
	/// of 0 or less (or one that is not a number) means no adjustment.
	static VolumeAdjustment fromOutsideFactor(float factor);
	/// A finite factor held to the range of the client's own volume controls.
	static float clampedToControls(float factor);

	bool operator==(const VolumeAdjustment &other) const {
		return factor == other.factor && decibels == other.decibels;
	}
	bool operator!=(const VolumeAdjustment &other) const { return !(*this == other); }
};

#endif // DRENOT_NET_VOLUMEADJUSTMENT_H_
