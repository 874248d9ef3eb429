#ifndef DRENOT_AUDIO_AUDIO_H_
#define DRENOT_AUDIO_AUDIO_H_

#include <QtCore/QString>

/// Starting and stopping the audio engine.
namespace Audio {

/// Creates and starts the audio input and output on the given devices (empty names: the configured
/// ones) and stores them in the global state. A side whose backend cannot start stays empty.
void start(const QString &input = QString(), const QString &output = QString());

/// Takes the audio input and output out of the global state, waits until no one else holds them
/// and destroys them.
void stop();

} // namespace Audio

#endif
