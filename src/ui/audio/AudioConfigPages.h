#ifndef DRENOT_UI_AUDIO_AUDIOCONFIGPAGES_H_
#define DRENOT_UI_AUDIO_AUDIOCONFIGPAGES_H_

#include "ui/config/ConfigRegistrar.h"

/// Registers the Audio Input (1000) and Audio Output (1010) pages, the first two of the settings
/// dialog. Called once by the composition root, which keeps the registrations for the rest of the
/// run.
ConfigPageRegistrations registerAudioConfigPages();

#endif
