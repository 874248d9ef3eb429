#ifndef DRENOT_AUDIO_ECHOCANCELOPTION_H_
#define DRENOT_AUDIO_ECHOCANCELOPTION_H_

#include "settings/EchoCancelMode.h"

#include <QtCore/QString>

#include <array>

/// One choice of acoustic echo cancellation as the audio pages offer it.
struct EchoCancelOption {
	EchoCancelMode id;
	QString name;
	QString description;
};

/// The four echo-cancellation options, indexed by their EchoCancelMode number. Built once, on
/// first use, with the texts translated at that moment.
const std::array< EchoCancelOption, 4 > &echoCancelOptions();

#endif
