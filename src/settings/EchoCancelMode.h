#ifndef DRENOT_SETTINGS_ECHOCANCELMODE_H_
#define DRENOT_SETTINGS_ECHOCANCELMODE_H_

#include <QtGlobal>

/// Acoustic echo cancellation applied to the microphone signal. Stored in the settings file by its
/// spelling ("Disabled", "Speex_MixedChannel", "Speex_Multichannel", "Apple_AEC").
enum class EchoCancelMode : qint32 {
	Disabled = 0,
	SpeexMixedChannel = 1,
	SpeexMultichannel = 2,
	AppleAec = 3,
};

#endif
