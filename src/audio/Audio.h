#ifndef DRENOT_AUDIO_AUDIO_H_
#define DRENOT_AUDIO_AUDIO_H_

#include <QtCore/QString>

#include <functional>
#include <memory>

/// Starting and stopping the audio engine (GUI thread). An empty name stands for the system stored
/// in the settings; a side that no backend can create stays empty and the program runs without it.
class AudioInputServices;
class AudioOutput;
class VoiceRoute;

namespace Audio {

/// GUI thread, at start-up: what every capture object created from now on uses to reach the
/// layers above the audio engine (see AudioInputServices). Null restores the do-nothing default.
void setInputServices(std::shared_ptr< AudioInputServices > services);
/// The registered services (never null).
std::shared_ptr< AudioInputServices > inputServices();

/// GUI thread, at start-up: called with every playback object created from now on, before its
/// thread starts, to connect its signals above the audio engine. Empty connects nothing.
void setOutputConnector(std::function< void(AudioOutput &) > connector);

/// GUI thread, at start-up: the route every capture and playback object created from now on
/// sends to and feeds (see VoiceRoute). start and stop set and clear its output slot, whoever
/// calls them; the caller sets and clears the connection slot. Null gives each new object an
/// empty route.
void setVoiceRoute(std::shared_ptr< VoiceRoute > route);
/// GUI thread: the registered route (null when none is), for objects that hand it to the threads
/// they start, such as the recorder.
std::shared_ptr< const VoiceRoute > voiceRoute();

/// Publishes the settings as they are now, creates the capture side through the input registry
/// and starts its thread at the highest priority.
void startInput(const QString &input = QString());

/// Takes the capture side out of the global state, waits until no other thread holds it and
/// destroys it (its destructor ends the thread).
void stopInput();

/// Publishes the settings as they are now, creates the playback side through the output registry
/// and starts its thread at high priority; the voice route plays through it from then on.
void startOutput(const QString &output = QString());

/// Takes the playback side out of the global state and the voice route, waits until no other
/// thread holds it and destroys it.
void stopOutput();

/// Starts the capture side, then the playback side.
void start(const QString &input = QString(), const QString &output = QString());

/// Takes both sides out of the global state (output first), waits until no other thread holds
/// either and destroys the input, then the output.
void stop();

} // namespace Audio

#endif
