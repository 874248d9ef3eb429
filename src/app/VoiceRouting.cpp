/*
 * Keeps one shared voice route for this object's lifetime. The route is registered with the audio
 * engine at construction; at destruction it is unregistered and emptied of its output and
 * connection.
 */
#include "app/VoiceRouting.h"

#include "audio/Audio.h"
#include "audio/AudioVoiceSink.h"
#include "audio/VoiceRoute.h"
#include "net/ServerHandler.h"

VoiceRouting::VoiceRouting(GlobalState &state) : m_state(state), m_route(std::make_shared< VoiceRoute >()) {
	Audio::setVoiceRoute(m_route);
}

VoiceRouting::~VoiceRouting() {
	Audio::setVoiceRoute(nullptr);
	m_route->setOutput(nullptr);
	m_route->setConnection(nullptr);
}

std::shared_ptr< const VoiceRoute > VoiceRouting::route() const {
	return m_route;
}

void VoiceRouting::startAudio() {
	Audio::start(QString(), QString());
}

void VoiceRouting::stopAudio() {
	Audio::stop();
}

// The sink is set before the route takes the connection, so the route never holds a connection
// without one. Null only clears the route's slot.
void VoiceRouting::useConnection(const ServerHandlerPtr &connection) {
	if (connection) {
		connection->setVoicePacketSink(AudioVoiceSink::createFor(m_state.publishedSettings, m_route));
	}
	m_route->setConnection(connection);
}
