#ifndef DRENOT_APP_CAPTURESERVICES_H_
#define DRENOT_APP_CAPTURESERVICES_H_

/// Registers what the capture engine reaches above the audio layer: the main window's mute and
/// deafen actions and its message log, the playback side's cue sounds, the connection's recorder
/// and the loopback user. GUI thread, before the audio engine starts.
void registerCaptureServices();

#endif
