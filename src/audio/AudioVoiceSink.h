#ifndef DRENOT_AUDIO_AUDIOVOICESINK_H_
#define DRENOT_AUDIO_AUDIOVOICESINK_H_

#include "net/VoicePacketSink.h"

#include <functional>
#include <memory>

class AudioOutput;
class VoiceRoute;
struct Settings;

/// Where a connection's received voice goes: the speaker's stream in the output mixer. Applies the
/// whisper filter (whispers only from friends while the settings restrict them) and drops voice of
/// unknown sessions or while audio is stopped.
///
/// Thread rules: both calls run on the connection's thread. `settings` is read there without a lock
/// and must outlive the sink; `output` is called there and returns a counted reference.
class AudioVoiceSink final : public VoicePacketSink {
public:
	using OutputSource = std::function< std::shared_ptr< AudioOutput >() >;

	AudioVoiceSink(const Settings &settings, OutputSource output);

	void addSpeechPacket(const Palvor::Protocol::AudioPacketData &packet) override;
	void invalidateBuffers() override;

	/// The sink a connection of this process uses: the live settings and the output the route holds.
	static std::shared_ptr< VoicePacketSink > createFor(const Settings &settings,
	                                                    std::shared_ptr< const VoiceRoute > route);

private:
	const Settings &m_settings;
	OutputSource m_output;
};

#endif
