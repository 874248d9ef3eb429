#ifndef DRENOT_AUDIO_AUDIOVOICESINK_H_
#define DRENOT_AUDIO_AUDIOVOICESINK_H_

#include "net/VoicePacketSink.h"

#include <functional>
#include <memory>

class AudioOutput;
class VoiceRoute;
class PublishedSettings;

/// Where a connection's received voice goes: the speaker's stream in the output mixer. Applies the
/// whisper filter (whispers only from friends while the settings restrict them) and drops voice of
/// unknown sessions or while audio is stopped.
///
/// Thread rules: both calls run on the connection's thread. It reads the settings published last
/// for every packet; they must outlive the sink. `output` is called there and returns a counted
/// reference.
class AudioVoiceSink final : public VoicePacketSink {
public:
	using OutputSource = std::function< std::shared_ptr< AudioOutput >() >;

	AudioVoiceSink(const PublishedSettings &settings, OutputSource output);

	void addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) override;
	void invalidateBuffers() override;

	/// The sink a connection of this process uses: the settings the GUI thread publishes and the
	/// output the route holds.
	static std::shared_ptr< VoicePacketSink > createFor(const PublishedSettings &settings,
	                                                    std::shared_ptr< const VoiceRoute > route);

private:
	const PublishedSettings &m_settings;
	OutputSource m_output;
};

#endif
