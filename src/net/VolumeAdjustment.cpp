/*
 * Converts gain factors to whole decibels, six per doubling. Factors that arrive from outside are
 * bounded to the client's own control range of -30 to +30 dB, a factor of 1/32 to 32.
 */
#include "net/VolumeAdjustment.h"

#include <algorithm>
#include <cmath>

VolumeAdjustment VolumeAdjustment::fromFactor(float factor) {
	VolumeAdjustment adjustment;
	adjustment.factor = factor;
	adjustment.decibels = InvalidDecibels;
	if (factor > 0.0f) {
		const float decibels = static_cast< float >(6.0 * static_cast< double >(std::log2(factor)));
		// Example: a factor of 2 gives exactly 6 dB. A factor giving 6.05 dB rounds to 6, while
		// one giving 5.95 dB is marked invalid.
		if (std::fabs(decibels - std::trunc(decibels)) < 0.1f) {
			adjustment.decibels = static_cast< std::int32_t >(std::lround(decibels));
		}
	}
	return adjustment;
}

VolumeAdjustment VolumeAdjustment::fromOutsideFactor(float factor) {
	if (!(factor > 0.0f) || !std::isfinite(factor)) {
		return VolumeAdjustment();
	}
	return fromFactor(clampedToControls(factor));
}

float VolumeAdjustment::clampedToControls(float factor) {
	static const float lowest = std::exp2(static_cast< float >(kMinimumDecibels) / 6.0f);
	static const float highest = std::exp2(static_cast< float >(kMaximumDecibels) / 6.0f);
	return std::clamp(factor, lowest, highest);
}
