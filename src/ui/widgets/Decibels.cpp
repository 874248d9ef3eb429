/*
 * Converts between stored linear gain factors and the whole-decibel values of a volume control, at
 * 6 dB per doubling of the factor.
 */
#include "ui/widgets/Decibels.h"

#include <algorithm>
#include <cmath>

int decibelsForControl(float factor, int lowest, int highest) {
	if (!std::isfinite(factor) || !(factor > 0.0f)) {
		return lowest;
	}
	// For example, factor 0.5 gives -6 and factor 1.5 gives round(3.51) = 4.
	const double decibels = std::round(6.0 * std::log2(static_cast< double >(factor)));
	return static_cast< int >(std::clamp(decibels, static_cast< double >(lowest), static_cast< double >(highest)));
}

float factorFromDecibels(int decibels) {
	return static_cast< float >(std::pow(2.0, decibels / 6.0));
}

float factorForControl(int decibels, float stored, int lowest) {
	// This keeps a muted channel silent rather than turning it into 2^(lowest/6) when the user
	// leaves the control at its floor.
	if (stored == 0.0f && decibels == lowest) {
		return 0.0f;
	}
	return factorFromDecibels(decibels);
}
