#include "audio/AudioVoiceSink.h"

#include "audio/AudioOutput.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"

AudioVoiceSink::AudioVoiceSink(const Settings &settings, OutputSource output)
    : m_settings(settings), m_output(std::move(output)) {}

void AudioVoiceSink::addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) {
	const ClientUserPtr speaker = ClientUser::getShared(packet.senderSession);
	const std::shared_ptr< AudioOutput > output = m_output ? m_output() : nullptr;
	if (!speaker || !output) {
		return;
	}
	if (!acceptsVoice(packet, m_settings.restrict_whispers_to_friends, speaker->friendName.get())) {
		return;
	}
	output->addSpeechPacket(speaker.get(), packet);
}

void AudioVoiceSink::invalidateBuffers() {
	if (const std::shared_ptr< AudioOutput > output = m_output ? m_output() : nullptr) {
		output->invalidateAllBuffers();
	}
}

std::shared_ptr< VoicePacketSink > AudioVoiceSink::createForGlobalState() {
	if (!g_globalState) {
		return nullptr;
	}
	GlobalState *state = g_globalState;
	return std::make_shared< AudioVoiceSink >(state->settings, [state]() { return state->audioOutput; });
}
