/*
 * Builds the table of echo-cancellation choices, each with a translated name and description, that
 * the audio settings pages offer.
 */
#include "audio/EchoCancelOption.h"

#include <QtCore/QObject>

const std::array< EchoCancelOption, 4 > &echoCancelOptions() {
	// A function-local static is initialised once, on the first call, and C++ makes that
	// initialisation thread-safe. The tr() texts are translated in the language active at that
	// moment, so a later language change does not refresh them. Entries must stay in
	// EchoCancelMode number order, because callers index the array by mode.
	static const std::array< EchoCancelOption, 4 > options = {
	    EchoCancelOption{EchoCancelMode::Disabled, QObject::tr("Disabled"),
	                     QObject::tr("Echo cancellation is disabled.")},
	    EchoCancelOption{EchoCancelMode::SpeexMixedChannel, QObject::tr("Mixed echo cancellation (speex)"),
	                     QObject::tr("Mixed has low CPU impact, but only works well if your speakers are equally "
	                                 "loud and equidistant from the microphone.")},
	    EchoCancelOption{EchoCancelMode::SpeexMultichannel, QObject::tr("Multichannel echo cancellation (speex)"),
	                     QObject::tr("Multichannel echo cancellation provides much better echo cancellation, but "
	                                 "at a higher CPU cost. Multichannel echo cancellation requires more CPU, so "
	                                 "you should try mixed first.")},
	    EchoCancelOption{EchoCancelMode::AppleAec, QObject::tr("EXPERIMENTAL: Acoustic echo cancellation (Apple)."),
	                     QObject::tr("The support for this option is experimental only! This option works best "
	                                 "when using built-in microphone and speaker.")},
	};
	// The returned reference stays valid until the program exits.
	return options;
}
