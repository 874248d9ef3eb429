#ifndef DRENOT_APP_CAPTURESERVICES_H_
#define DRENOT_APP_CAPTURESERVICES_H_

#include <memory>

class VoiceRoute;

/// Registers what the capture engine reaches above the audio layer: the main window's mute and
/// deafen actions and its message log, the playback side's cue sounds, the connection's recorder
/// and the loopback user; the cue sounds and the own voice go to the output that route holds.
/// GUI thread, before the audio engine starts.
void registerCaptureServices(std::shared_ptr< const VoiceRoute > route);

#endif
