/*
 * Passes each received voice packet to the speaker's stream in the current output, after looking
 * up the sender's session and applying the whisper filter; createFor binds the output getter to a
 * VoiceRoute.
 */
#include "audio/AudioVoiceSink.h"

#include "audio/AudioOutput.h"
#include "audio/VoiceRoute.h"
#include "model/ClientUser.h"
#include "settings/PublishedSettings.h"

AudioVoiceSink::AudioVoiceSink(const PublishedSettings &settings, OutputSource output)
    : m_settings(settings), m_output(std::move(output)) {}

void AudioVoiceSink::addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) {
	const ClientUserPtr speaker = ClientUser::getShared(packet.senderSession);
	// The speaker and the output are both held as shared pointers for the whole call, so neither
	// can go away while the packet is handed over.
	const std::shared_ptr< AudioOutput > output = m_output ? m_output() : nullptr;
	if (!speaker || !output) {
		return;
	}
	// The restriction flag is read from the latest published settings for each packet, so a change
	// applies from the next packet on.
	if (!acceptsVoice(packet, m_settings.current()->restrict_whispers_to_friends, speaker->friendName.get())) {
		return;
	}
	output->addSpeechPacket(speaker.get(), packet);
}

void AudioVoiceSink::invalidateBuffers() {
	if (const std::shared_ptr< AudioOutput > output = m_output ? m_output() : nullptr) {
		output->invalidateAllBuffers();
	}
}

std::shared_ptr< VoicePacketSink > AudioVoiceSink::createFor(const PublishedSettings &settings,
                                                             std::shared_ptr< const VoiceRoute > route) {
	if (!route) {
		return nullptr;
	}
	// The lambda captures a copy of the route's shared pointer, which keeps the route alive as
	// long as the sink.
	return std::make_shared< AudioVoiceSink >(settings, [route]() { return route->output(); });
}
