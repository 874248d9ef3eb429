#ifndef DRENOT_UI_WIDGETS_DECIBELS_H_
#define DRENOT_UI_WIDGETS_DECIBELS_H_

/// A stored gain factor shown in whole decibels on a control from lowest to highest: 6·log2(factor)
/// rounded to the nearest integer (halves away from zero) and kept within the range. A factor of 0,
/// a negative or a non-finite one shows as lowest (never as minus infinity).
int decibelsForControl(float factor, int lowest, int highest);

/// The gain factor of a decibel value: 2 to the power (decibels / 6).
float factorFromDecibels(int decibels);

/// The gain factor to store for the decibels a control shows, given the factor stored before: a
/// stored 0 (silence) that the control still shows as lowest stays 0; any other value is
/// factorFromDecibels.
float factorForControl(int decibels, float stored, int lowest);

#endif
