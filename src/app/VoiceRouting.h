#ifndef DRENOT_APP_VOICEROUTING_H_
#define DRENOT_APP_VOICEROUTING_H_

#include "settings/GlobalState.h"

#include <memory>

class VoiceRoute;

/// The composition root's hold on the voice route (see VoiceRoute): it registers the route with
/// the audio engine, starts and stops audio with the route's output set and cleared around it, and
/// follows the main window's connection into the route, giving each new connection the sink that
/// takes its received voice into the route's output. GUI thread only.
class VoiceRouting {
public:
	explicit VoiceRouting(GlobalState &state);
	~VoiceRouting();

	VoiceRouting(const VoiceRouting &) = delete;
	VoiceRouting &operator=(const VoiceRouting &) = delete;

	std::shared_ptr< const VoiceRoute > route() const;

	/// Starts capture and playback, then routes voice to the new output.
	void startAudio();
	/// Takes the output out of the route, then stops audio (which waits until no other thread holds
	/// either side).
	void stopAudio();
	/// The window's connection from now on; null when it lets go of one.
	void useConnection(const ServerHandlerPtr &connection);

private:
	GlobalState &m_state;
	std::shared_ptr< VoiceRoute > m_route;
};

#endif
