/*
 * Mixes every buffered stream into the device's output block: per-user speech streams and cue or
 * sound-file samples, with samples stored under a null user key. The buffers live in a multi-hash
 * guarded by a shared mutex; the mixing thread and packet producers read it under the shared lock.
 * A buffer is removed only by marking it invalidated (exactly one caller wins the mark) and then
 * emitting bufferInvalidated; handleInvalidatedBuffer erases and deletes it under the exclusive
 * lock. initializeMixer must run after the backend sets channelCount, sampleFormat and
 * mixerFrequency. Until it reports ready, packets are dropped and samples wait. Each block reads
 * one settings snapshot.
 */
#include "audio/AudioOutput.h"

#include "audio/AudioOutputBuffer.h"
#include "audio/AudioOutputSample.h"
#include "audio/AudioOutputSpeech.h"
#include "audio/InputDownMix.h"
#include "audio/LoopUser.h"
#include "audio/PositionalDataSource.h"
#include "audio/SoundFile.h"
#include "audio/VoiceRecorder.h"
#include "audio/VoiceRoute.h"
#include "core/LogDispatch.h"
#include "core/Timer.h"
#include "model/Channel.h"
#include "model/ChannelListenerManager.h"
#include "model/ClientUser.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

/// Attenuation of everybody else while a priority speaker talks: -18 dB.
const float kPrioritySpeakerAttenuation = std::pow(10.0f, -0.9f);
// Sample rate reported to plugins with every fetched source and every finished block.
constexpr unsigned int kPluginSampleRate = 48000;
// Servers reporting at least this version send a volume adjustment with each packet. Older servers
// fall back to the local channel-listener adjustment.
constexpr std::uint64_t kVersionWithVolumeAdjustment = 1ULL << 48 | 5ULL << 32;

// A speaker's direction relative to the listener, keyed by a single channel-mask bit. x is the
// left-right axis used for stereo panning.
struct SpeakerPlacement {
	unsigned int mask;
	float x;
	float y;
	float z;
};

// Looked up by exact mask equality. A device channel whose mask is not here is silenced.
const SpeakerPlacement kSpeakerPlacements[] = {
    {0x1, -0.5f, 0.0f, 1.0f},     {0x2, 0.5f, 0.0f, 1.0f},      {0x4, 0.0f, 0.0f, 1.0f},
    {0x8, 0.0f, 0.0f, 0.0f},      {0x10, -0.5f, 0.0f, -1.0f},   {0x20, 0.5f, 0.0f, -1.0f},
    {0x40, -0.25f, 0.0f, 1.0f},   {0x80, 0.25f, 0.0f, 1.0f},    {0x100, 0.0f, 0.0f, -1.0f},
    {0x200, -1.0f, 0.0f, 0.0f},   {0x400, 1.0f, 0.0f, 0.0f},    {0x800, 0.0f, 1.0f, 1.0f},
    {0x1000, -0.5f, 1.0f, 1.0f},  {0x2000, 0.0f, 1.0f, 1.0f},   {0x4000, 0.5f, 1.0f, 1.0f},
    {0x8000, -0.5f, 1.0f, -1.0f}, {0x10000, 0.0f, 1.0f, -1.0f}, {0x20000, 0.5f, 1.0f, -1.0f},
};

float length3(const float *v) {
	return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void normalize3(float *v) {
	const float len = length3(v);
	// A zero vector is left as it is instead of being divided by zero.
	if (len > 0.0f) {
		v[0] /= len;
		v[1] /= len;
		v[2] /= len;
	}
}

} // namespace

/// The listener's orientation for one block: the world direction of every speaker.
struct AudioOutput::Listener {
	// Set only when computeListener succeeds. Otherwise every buffer takes the plain, unpositioned
	// path.
	bool valid = false;
	std::array< float, 3 > cameraPosition{{0.0f, 0.0f, 0.0f}};
};

AudioOutput::AudioOutput() : m_route(std::make_shared< VoiceRoute >()), m_blockSettings(publishedSettings()) {
	// Removal and position changes are applied in these slots under the exclusive lock, never
	// inside mix's shared lock.
	connect(this, &AudioOutput::bufferInvalidated, this, &AudioOutput::handleInvalidatedBuffer);
	connect(this, &AudioOutput::bufferPositionChanged, this, &AudioOutput::handlePositionedBuffer);
}

AudioOutput::AudioOutput(const PublishedSettings &published) : AudioOutput() {
	// Settings from this source take precedence over the global state.
	m_published = &published;
	m_blockSettings = published.current();
}

AudioOutput::~AudioOutput() {
	// Stops the mixing loop and waits for the thread to end before the table is torn down.
	bRunning.store(false);
	wait();
	// No other thread reaches the table any more: the buffers go at once.
	QList< AudioOutputBuffer * > all;
	{
		std::unique_lock< std::shared_mutex > lock(m_bufferLock);
		all = m_buffers.values();
		m_buffers.clear();
	}
	qDeleteAll(all);
}

// Source order: the source given to the constructor, then the global state, then a built-in
// default set.
std::shared_ptr< const Settings > AudioOutput::publishedSettings() const {
	if (m_published) {
		return m_published->current();
	}
	if (g_globalState) {
		return g_globalState->publishedSettings.current();
	}
	static const PublishedSettings defaults;
	return defaults.current();
}

std::vector< unsigned int > AudioOutput::channelMasks() const {
	// Empty while initializeMixer is rewriting the masks.
	return m_masksReady.load() ? m_masks : std::vector< unsigned int >();
}

void AudioOutput::setPositionalDataSource(std::shared_ptr< PositionalDataSource > source) {
	std::atomic_store(&m_positionalSource, std::move(source));
}

void AudioOutput::setRoute(std::shared_ptr< const VoiceRoute > route) {
	// A null route is replaced by an empty one, so m_route is never null.
	m_route = route ? std::move(route) : std::make_shared< VoiceRoute >();
}

int AudioOutput::bufferCount() const {
	std::shared_lock< std::shared_mutex > lock(m_bufferLock);
	return m_buffers.size();
}

void AudioOutput::insertBuffer(const ClientUser *user, AudioOutputBuffer *buffer) {
	std::unique_lock< std::shared_mutex > lock(m_bufferLock);
	m_buffers.insert(user, buffer);
}

QList< AudioOutputBuffer * > AudioOutput::buffersOf(const ClientUser *user) const {
	std::shared_lock< std::shared_mutex > lock(m_bufferLock);
	return m_buffers.values(user);
}

// The masks are published behind m_masksReady so channelMasks never returns a half-written list.
// Speaker positions, volumes and panning are then rebuilt for channelCount channels.
void AudioOutput::initializeMixer(const unsigned int *channelMasks, int count) {
	m_masksReady.store(false);
	m_masks.assign(channelMasks, channelMasks + count);
	m_masksReady.store(true);

	m_blockSettings = publishedSettings();
	const Settings &settings = *m_blockSettings;
	speakerPositions.assign(channelCount * 3, 0.0f);
	speakerVolumes.assign(channelCount, 1.0f);
	speakerPositional.assign(channelCount, false);
	stereoPanning.assign(channelCount * 2, 0.0f);

	if (channelCount > 1) {
		for (unsigned int i = 0; i < channelCount; ++i) {
			// Channels beyond the given masks get mask 0. No entry has mask 0, so these channels
			// are silenced.
			const unsigned int mask = i < m_masks.size() ? m_masks[i] : 0;
			float *s = &speakerPositions[i * 3];
			const auto *placement = std::find_if(std::begin(kSpeakerPlacements), std::end(kSpeakerPlacements),
			                                     [mask](const SpeakerPlacement &p) { return p.mask == mask; });
			if (placement == std::end(kSpeakerPlacements)) {
				speakerVolumes[i] = 0.0f;
				qWarning("AudioOutput: Unknown speaker %d: %08x", static_cast< int >(i), mask);
				continue;
			}
			speakerPositional[i] = true;
			s[0] = placement->x;
			s[1] = placement->y;
			s[2] = placement->z;
		}
		// Headphone mode keeps only the left-right component. Channels centred at x = 0 are muted.
		if (settings.use_headphone_mode) {
			for (unsigned int i = 0; i < channelCount; ++i) {
				float *s = &speakerPositions[i * 3];
				s[1] = 0.0f;
				s[2] = 0.0f;
				if (s[0] == 0.0f) {
					speakerVolumes[i] = 0.0f;
				}
			}
		}
		for (unsigned int i = 0; i < channelCount; ++i) {
			float *s = &speakerPositions[i * 3];
			// Positions are normalised before panning. For (0.5, 0, 1), x becomes about 0.447,
			// giving left 0.276 and right 0.724. A silenced channel keeps the zero vector and pans
			// 0.5/0.5.
			normalize3(s);
			stereoPanning[i * 2] = (1.0f - s[0]) * 0.5f;
			stereoPanning[i * 2 + 1] = (1.0f + s[0]) * 0.5f;
		}
	} else if (channelCount == 1) {
		stereoPanning[0] = 0.5f;
		stereoPanning[1] = 0.5f;
	}

	// Bytes per output frame. For example, stereo float gives 4 × 2 = 8.
	sampleSize = (sampleFormat == OutputSampleFormat::Float32 ? 4u : 2u) * channelCount;
	qWarning("AudioOutput: Initialized %d channel %d hz mixer", static_cast< int >(channelCount),
	         static_cast< int >(mixerFrequency.load()));
	if (settings.enable_positional_audio && channelCount == 1) {
		LogDispatch::logOrDefer(LogDispatch::Warning, tr("Positional audio cannot work with mono output devices!"));
	}
	// Ready only with at least one channel and a known frequency. addSpeechPacket and playSample
	// wait on this flag.
	m_mixerReady.store(channelCount > 0 && mixerFrequency.load() > 0);
}

std::vector< float > AudioOutput::speakerLayout() const {
	// The mixer's set-up writes the directions before it reports itself ready.
	if (!m_mixerReady.load()) {
		return {};
	}
	return speakerPositions;
}

bool AudioOutput::computeListener(Listener &listener) {
	const Settings &settings = blockSettings();
	const std::shared_ptr< PositionalDataSource > source = std::atomic_load(&m_positionalSource);
	PositionalListenerData data;
	// Positional placement needs the setting, more than one channel, a source and fresh data from
	// it.
	if (!settings.enable_positional_audio || channelCount <= 1 || !source || !source->fetchPositionalData(data)) {
		return false;
	}
	// Non-finite plugin vectors would poison every gain: no placement this block.
	if (!Palvor::Protocol::allFinite(data.cameraPosition) || !Palvor::Protocol::allFinite(data.cameraFront) ||
	    !Palvor::Protocol::allFinite(data.cameraTop)) {
		return false;
	}
	float front[3] = {data.cameraFront[0], data.cameraFront[1], data.cameraFront[2]};
	float top[3] = {data.cameraTop[0], data.cameraTop[1], data.cameraTop[2]};
	// A zero front vector falls back to looking along +z with +y up.
	if (front[0] == 0.0f && front[1] == 0.0f && front[2] == 0.0f) {
		front[2] = 1.0f;
		top[0] = 0.0f;
		top[1] = 1.0f;
		top[2] = 0.0f;
	} else {
		normalize3(front);
		if (top[0] == 0.0f && top[1] == 0.0f && top[2] == 0.0f) {
			top[1] = 1.0f;
		} else {
			normalize3(top);
		}
		// w is the cosine between top and front. Above 0.5 (under 60 degrees apart), top is
		// rebuilt from front's azimuth and elevation. Between 0.01 and 0.5, front's share is
		// removed from top, keeping it perpendicular.
		const float w = top[0] * front[0] + top[1] * front[1] + top[2] * front[2];
		if (std::fabs(w) > 0.5f) {
			const float azimuth = (front[0] == 0.0f && front[2] == 0.0f) ? 0.0f : std::atan2(front[2], front[0]);
			const float elevation = std::acos(std::clamp(front[1], -1.0f, 1.0f)) - static_cast< float >(M_PI) / 2.0f;
			top[0] = std::cos(azimuth) * std::sin(elevation);
			top[1] = std::cos(elevation);
			top[2] = std::sin(azimuth) * std::sin(elevation);
		} else if (std::fabs(w) > 0.01f) {
			top[0] -= front[0] * w;
			top[1] -= front[1] * w;
			top[2] -= front[2] * w;
			normalize3(top);
		}
	}
	// right = top × front completes the listener's basis.
	const float right[3] = {top[1] * front[2] - top[2] * front[1], top[2] * front[0] - top[0] * front[2],
	                        top[0] * front[1] - top[1] * front[0]};
	for (unsigned int s = 0; s < channelCount; ++s) {
		const float *p = &speakerPositions[s * 3];
		for (int k = 0; k < 3; ++k) {
			// Turns each speaker's listener-relative direction into world coordinates for
			// mixPositional's dot products.
			m_speakerWorld[s * 3 + k] = right[k] * p[0] + top[k] * p[1] + front[k] * p[2];
		}
	}
	listener.cameraPosition = data.cameraPosition;
	listener.valid = true;
	return true;
}

float AudioOutput::speechVolume(const AudioOutputSpeech &speech, std::uint64_t serverVersion,
                                bool prioritySpeakerActive) const {
	ClientUser *user = speech.user;
	if (!user) {
		// Buffers without a user play at full volume.
		return 1.0f;
	}
	float volume = user->localVolume.load();
	if (serverVersion >= kVersionWithVolumeAdjustment) {
		volume *= speech.volumeAdjustment;
	} else if (speech.context == 3 && g_globalState && g_globalState->channelListenerManager) {
		if (const std::shared_ptr< Channel > channel = user->channel.shared()) {
			const ChannelListenerManager &listeners = *g_globalState->channelListenerManager;
			if (listeners.isListening(g_globalState->sessionId, channel->id)) {
				volume *= listeners.getListenerVolumeAdjustment(g_globalState->sessionId, channel->id).factor;
			}
		}
	}
	// While a priority speaker talks, everyone else except whisperers is lowered by 18 dB.
	if (prioritySpeakerActive && user->talkState.load() != Settings::TalkState::Whispering &&
	    !user->prioritySpeaker.load()) {
		volume *= kPrioritySpeakerAttenuation;
	}
	return volume;
}

// Adds one buffer to every interleaved output channel. Stereo sources are spread with the
// channel's panning pair, and mono sources are added with the gain alone.
void AudioOutput::mixPlain(const AudioOutputBuffer &buffer, float volume, float *target,
                           unsigned int frameCount) const {
	const float *in = buffer.samples.data();
	for (unsigned int s = 0; s < channelCount; ++s) {
		const float gain = volume * m_speakerGain[s];
		if (buffer.stereo) {
			const float left = stereoPanning[s * 2] * gain;
			const float right = stereoPanning[s * 2 + 1] * gain;
			for (unsigned int i = 0; i < frameCount; ++i) {
				target[i * channelCount + s] += in[i * 2] * left + in[i * 2 + 1] * right;
			}
		} else {
			for (unsigned int i = 0; i < frameCount; ++i) {
				target[i * channelCount + s] += in[i] * gain;
			}
		}
	}
}

void AudioOutput::mixPositional(AudioOutputBuffer &buffer, float volume, const Listener &listener, float *target,
                                unsigned int frameCount) {
	const Settings &settings = blockSettings();
	float d[3] = {buffer.position[0] - listener.cameraPosition[0], buffer.position[1] - listener.cameraPosition[1],
	              buffer.position[2] - listener.cameraPosition[2]};
	const float len = length3(d);
	if (len > 0.0f) {
		d[0] /= len;
		d[1] /= len;
		d[2] /= len;
	}
	// Per-channel ramp state is reset when the channel count changes. A value of -1 means the
	// first block starts at its target gain without a ramp.
	if (buffer.channelVolumes.size() != channelCount) {
		buffer.channelVolumes.assign(channelCount, -1.0f);
		buffer.channelOffsets.assign(channelCount, 0);
	}
	const float minimumVolume = settings.minimum_volume;
	const float minimumDistance = settings.minimum_distance;
	const float maximumDistance = settings.maximum_distance;
	// Beyond maximum_distance with no minimum volume, every channel is silent.
	const bool audible = minimumVolume > 0.0f || len < maximumDistance;
	const float *in = buffer.samples.data();

	for (unsigned int s = 0; s < channelCount; ++s) {
		const float *w = &m_speakerWorld[s * 3];
		const float dot = speakerPositional[s] ? d[0] * w[0] + d[1] * w[1] + d[2] * w[2] : 1.0f;
		float gain = 0.0f;
		if (audible) {
			const float h = (dot + 1.0f) * 0.5f;
			// Direction gain runs from 0.25 for a speaker facing away from the source to 1.0 for
			// one pointing at it.
			gain = h + (1.0f - h) * 0.25f;
			if (len < 0.01f) {
				gain = 1.0f;
			} else if (minimumVolume > 0.99f) {
				gain = std::min(gain + settings.bloom, 1.0f);
			} else if (len < minimumDistance) {
				gain = std::min(gain + (1.0f - len / minimumDistance) * settings.bloom, 1.0f);
			} else if (len < maximumDistance) {
				// Falls off exponentially from 1 at minimum_distance to max(0.005, minimum_volume)
				// at maximum_distance. With minimum_volume 0.1, halfway gives 10^-0.5 ≈ 0.316.
				gain *= std::pow(10.0f, std::log10(std::max(0.005f, minimumVolume)) * (len - minimumDistance) /
				                            (maximumDistance - minimumDistance));
			} else {
				gain *= minimumVolume;
			}
			gain *= m_speakerGain[s] * volume;
		}
		float old = buffer.channelVolumes[s];
		if (old < 0.0f) {
			old = gain;
		}
		// Gain moves linearly across the block from the previous block's value, so there is no
		// step at block edges.
		const float step = (gain - old) / static_cast< float >(frameCount);
		buffer.channelVolumes[s] = gain;

		// Delay of 0 to 20 samples: 0 when the speaker faces away (dot -1) and 20 when it faces
		// the source (dot 1). The delay is also ramped across the block.
		const int offset = static_cast< int >((dot + 1.0f) * 20.0f * 0.5f);
		const int oldOffset = buffer.channelOffsets[s];
		const float offsetStep = static_cast< float >(offset - oldOffset) / static_cast< float >(frameCount);
		buffer.channelOffsets[s] = offset;

		// Channels silent in both this block and the last are skipped.
		if (old < 1e-8f && gain < 1e-8f) {
			continue;
		}
		for (unsigned int i = 0; i < frameCount; ++i) {
			const unsigned int k =
			    static_cast< unsigned int >(std::clamp(static_cast< int >(oldOffset + offsetStep * i), 0, 20));
			const float value = buffer.stereo ? in[k + 2 * i] * 0.5f + in[k + 2 * i + 1] * 0.5f : in[k + i];
			target[i * channelCount + s] += value * (old + step * static_cast< float >(i));
		}
	}
}

// Fills out with one block and returns true only when a source was played or a plugin changed the
// block. Otherwise, for 16-bit output, out is left unwritten.
bool AudioOutput::mix(void *out, unsigned int frameCount) {
	m_blockSettings = publishedSettings();
	const Settings &settings = *m_blockSettings;
	// A near-zero master volume skips the whole block, loopback delivery and invalidation
	// included.
	if (settings.volume < 0.01f) {
		return false;
	}
	// Held for the whole block, so the connection does not go away under the mix.
	const std::shared_ptr< ServerHandler > handler = m_route->connection();
	const std::uint64_t serverVersion = handler ? handler->serverVersion.load() : 0;

	// The loopback user's due packets reach its stream before the stream is read. Called without
	// the table lock: the loopback user holds its own lock while it hands packets to the table.
	if (settings.loopMode == Settings::LoopMode::Local) {
		LoopUser::instance().fetchFrames(*this);
	} else {
		// Held back when local loop mode ended: played at the next local session they would be stale.
		LoopUser::instance().discardStored();
	}
	const std::shared_ptr< VoiceRecorder > recorder =
	    handler ? std::atomic_load(&handler->recorder) : std::shared_ptr< VoiceRecorder >();
	const ClientUser *recordUser = recorder ? recorder->getRecordUser() : nullptr;

	// Member vectors are reused from block to block to avoid allocating in the audio callback.
	m_mixList.clear();
	m_removeList.clear();
	bool prioritySpeakerActive = false;
	bool modified = false;
	bool played = false;
	{
		std::shared_lock< std::shared_mutex > lock(m_bufferLock);
		for (auto it = m_buffers.cbegin(); it != m_buffers.cend(); ++it) {
			AudioOutputBuffer *buffer = it.value();
			// An announced buffer may belong to a user that is already gone.
			if (buffer->m_invalidationPending.load()) {
				continue;
			}
			// A buffer that cannot supply this block has ended. It is collected for removal.
			if (!buffer->prepareSampleBuffer(frameCount)) {
				m_removeList.push_back(buffer);
				continue;
			}
			const ClientUser *user = it.key();
			// Locally muted users are skipped but kept in the table.
			if (user && user->localMute.load()) {
				continue;
			}
			m_mixList.emplace_back(user, buffer);
			if (user && user->prioritySpeaker.load()) {
				prioritySpeakerActive = true;
			}
		}
		if (g_globalState && g_globalState->prioritySpeakerAttenuation) {
			prioritySpeakerActive = true;
		}

		const std::size_t values = static_cast< std::size_t >(frameCount) * channelCount;
		if (m_mixBuffer.size() < values) {
			m_mixBuffer.resize(values);
		}
		// Float devices are mixed directly into out. 16-bit devices are mixed into m_mixBuffer and
		// converted at the end.
		float *target = sampleFormat == OutputSampleFormat::Float32 ? static_cast< float * >(out) : m_mixBuffer.data();
		std::memset(target, 0, values * sizeof(float));

		if (!m_mixList.empty()) {
			if (m_speakerWorld.size() < channelCount * 3) {
				m_speakerWorld.resize(channelCount * 3);
			}
			if (m_speakerGain.size() < channelCount) {
				m_speakerGain.resize(channelCount);
			}
			for (unsigned int s = 0; s < channelCount; ++s) {
				m_speakerGain[s] = settings.volume * speakerVolumes[s];
			}
			Listener listener;
			// The return value is not needed: listener.valid carries the result.
			computeListener(listener);
			if (recorder) {
				recorder->markBlockStart();
			}
			const bool mixDown = recorder && recorder->config().mixDownMode;
			std::shared_ptr< float[] > recordMix;

			for (const auto &entry : m_mixList) {
				AudioOutputBuffer *buffer = entry.second;
				const auto *speech = qobject_cast< AudioOutputSpeech * >(buffer);
				const auto *sample = speech ? nullptr : qobject_cast< AudioOutputSample * >(buffer);
				float volume = 1.0f;
				if (speech) {
					volume = speechVolume(*speech, serverVersion, prioritySpeakerActive);
				} else if (sample) {
					volume = sample->sampleVolume;
				}
				if (recorder && speech && speech->user) {
					// The recorder takes every speaker's voice in mono at the volume it plays with;
					// in mix-down mode one summed block follows the sources.
					std::shared_ptr< float[] > mono(new float[frameCount]);
					const float *in = buffer->samples.data();
					for (unsigned int i = 0; i < frameCount; ++i) {
						mono[i] = (buffer->stereo ? (in[i * 2] + in[i * 2 + 1]) * 0.5f : in[i]) * volume;
					}
					if (!mixDown) {
						recorder->addBuffer(entry.first, mono, static_cast< int >(frameCount));
					} else if (!recordMix) {
						recordMix = mono;
					} else {
						for (unsigned int i = 0; i < frameCount; ++i) {
							recordMix[i] += mono[i];
						}
					}
				}
				// The own voice under the recorder's user is recorded, never played.
				if (recordUser && entry.first == recordUser) {
					continue;
				}
				played = true;
				const bool isSpeech = speech && speech->user;
				const unsigned int sourceChannels = (speech && buffer->stereo) ? 2 : 1;
				emit audioSourceFetched(buffer->samples.data(), frameCount, sourceChannels, kPluginSampleRate, isSpeech,
				                        speech ? static_cast< const ClientUser * >(speech->user) : nullptr);

				// A position of exactly (0, 0, 0) counts as unpositioned.
				const bool positioned =
				    buffer->position[0] != 0.0f || buffer->position[1] != 0.0f || buffer->position[2] != 0.0f;
				if (listener.valid && positioned) {
					mixPositional(*buffer, volume, listener, target, frameCount);
				} else {
					mixPlain(*buffer, volume, target, frameCount);
				}
			}
			if (mixDown && recordMix) {
				recorder->addBuffer(nullptr, recordMix, static_cast< int >(frameCount));
			}
		}

		// Plugins see the finished block and may change it, reporting this through modified.
		emit audioOutputAboutToPlay(target, frameCount, channelCount, kPluginSampleRate, &modified);

		if (modified || played) {
			if (sampleFormat == OutputSampleFormat::Float32) {
				for (std::size_t i = 0; i < values; ++i) {
					target[i] = std::clamp(target[i], -1.0f, 1.0f);
				}
			} else {
				// A plug-in may have left values that are not numbers; they become silence.
				convertToShorts(target, static_cast< short * >(out), static_cast< unsigned int >(values));
			}
		}
		// Keeps only the buffers whose mark this call set, so each is announced once.
		m_removeList.erase(std::remove_if(m_removeList.begin(), m_removeList.end(),
		                                  [](AudioOutputBuffer *buffer) { return !markInvalidated(*buffer); }),
		                   m_removeList.end());
	}

	// Announced after the shared lock is released, because the slot takes the exclusive lock.
	for (AudioOutputBuffer *buffer : m_removeList) {
		emit bufferInvalidated(buffer);
	}
	return modified || played;
}

bool AudioOutput::markInvalidated(AudioOutputBuffer &buffer) {
	// True only for the first caller. Later calls find the flag already set.
	return !buffer.m_invalidationPending.exchange(true);
}

// Feeds a packet to the user's speech stream, creating the stream or replacing it on a codec
// change. Packets arriving before the mixer is ready are dropped.
void AudioOutput::addSpeechPacket(ClientUser *user, const Palvor::Protocol::AudioPacketData &packet) {
	if (!m_mixerReady.load()) {
		return;
	}
	// Values from the network that are not finite never reach the mix.
	if (!std::isfinite(packet.volumeAdjustment.factor) ||
	    (packet.hasPosition && !Palvor::Protocol::allFinite(packet.position))) {
		return;
	}

	AudioOutputSpeech *stale = nullptr;
	{
		std::shared_lock< std::shared_mutex > lock(m_bufferLock);
		auto *speech = qobject_cast< AudioOutputSpeech * >(m_buffers.value(user, nullptr));
		// Fast path under the shared lock: same codec and not being removed.
		if (speech && speech->codec == packet.codec && !speech->m_invalidationPending.load()) {
			speech->addPacket(packet);
			return;
		}
		if (speech && markInvalidated(*speech)) {
			stale = speech;
		}
	}
	if (stale) {
		emit bufferInvalidated(stale);
	}

	// Waits for the backend to report a frequency while the thread is running. The packet is
	// dropped if the thread stops first.
	while (mixerFrequency.load() == 0 && isActive()) {
		QThread::yieldCurrentThread();
	}
	if (mixerFrequency.load() == 0) {
		return;
	}

	AudioOutputSpeech *replaced = nullptr;
	{
		std::unique_lock< std::shared_mutex > lock(m_bufferLock);
		// The jitter buffer size is read from the current settings at stream creation.
		auto *speech = new AudioOutputSpeech(user, mixerFrequency.load(), packet.codec, extraBufferSize,
		                                     publishedSettings()->jitter_buffer_size);
		// A stream of this user still in the table (a codec change) is released here: once it is
		// out of the table nothing else can reach it.
		auto it = m_buffers.find(user);
		if (it != m_buffers.end()) {
			replaced = static_cast< AudioOutputSpeech * >(it.value());
			m_buffers.erase(it);
		}
		m_buffers.insert(user, speech);
		speech->addPacket(packet);
	}
	// Deleted outside the lock. It is already out of the table.
	delete replaced;
}

void AudioOutput::removeUserBuffer(const ClientUser *user) {
	AudioOutputBuffer *buffer = nullptr;
	{
		std::shared_lock< std::shared_mutex > lock(m_bufferLock);
		// QMultiHash::value returns only the user's most recently inserted buffer.
		AudioOutputBuffer *found = m_buffers.value(user, nullptr);
		if (found && markInvalidated(*found)) {
			buffer = found;
		}
	}
	if (buffer) {
		emit bufferInvalidated(buffer);
	}
}

void AudioOutput::stopSample(AudioOutputSample *sample) {
	bool announce = false;
	{
		std::shared_lock< std::shared_mutex > lock(m_bufferLock);
		// Only a pointer still in the table is dereferenced: an ended sample may be gone already.
		// The mark is set under the lock, so the sample cannot be deleted before it is announced.
		for (auto it = m_buffers.constFind(nullptr); it != m_buffers.cend() && it.key() == nullptr; ++it) {
			if (it.value() == sample) {
				announce = !sample->m_invalidationPending.exchange(true);
				break;
			}
		}
	}
	if (announce) {
		emit bufferInvalidated(sample);
	}
}

// Marks and announces every buffer still unmarked. Removal happens later in
// handleInvalidatedBuffer.
void AudioOutput::invalidateAllBuffers() {
	QList< AudioOutputBuffer * > pending;
	{
		std::shared_lock< std::shared_mutex > lock(m_bufferLock);
		// Read-only under the shared lock: a non-const walk would detach the shared hash, a write
		// the mixing thread races with.
		for (AudioOutputBuffer *buffer : qAsConst(m_buffers)) {
			if (buffer && !buffer->m_invalidationPending.exchange(true)) {
				pending.append(buffer);
			}
		}
	}
	for (AudioOutputBuffer *buffer : pending) {
		emit bufferInvalidated(buffer);
	}
}

void AudioOutput::handleInvalidatedBuffer(AudioOutputBuffer *buffer) {
	AudioOutputBuffer *removed = nullptr;
	{
		std::unique_lock< std::shared_mutex > lock(m_bufferLock);
		for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
			// Only a buffer whose invalidation was announced: a stale announcement for a freed
			// address must not hit a newer buffer there.
			if (it.value() == buffer && buffer->m_invalidationPending.load()) {
				removed = buffer;
				m_buffers.erase(it);
				break;
			}
		}
	}
	delete removed;
}

void AudioOutput::handlePositionedBuffer(AudioOutputBuffer *buffer, float x, float y, float z) {
	// Non-finite positions and buffers no longer in the table are ignored.
	if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
		return;
	}
	std::unique_lock< std::shared_mutex > lock(m_bufferLock);
	for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
		if (it.value() == buffer) {
			buffer->position = {{x, y, z}};
			break;
		}
	}
}

AudioOutputSample *AudioOutput::playSample(const QString &fileName, float volume, bool loop) {
	SoundFile *file = AudioOutputSample::loadSoundFile(fileName);
	if (!file) {
		return nullptr;
	}
	const std::uint64_t start = monotonicMicroseconds();
	bool timedOut = false;
	// Waits up to one second for the mixer to be ready. The file is released on timeout or if the
	// thread stops.
	while (!m_mixerReady.load() && isActive()) {
		if (monotonicMicroseconds() - start > 1000000) {
			timedOut = true;
			break;
		}
		QThread::yieldCurrentThread();
	}
	if (timedOut) {
		qWarning("AudioOutput: playSample() timed out after 1 second: device not ready");
		delete file;
		return nullptr;
	}
	if (!m_mixerReady.load()) {
		delete file;
		return nullptr;
	}
	std::unique_lock< std::shared_mutex > lock(m_bufferLock);
	auto *sample = new AudioOutputSample(file, volume, loop, mixerFrequency.load(), extraBufferSize);
	// An unusable sample is never inserted, so the caller gets null.
	if (!sample->isUsable()) {
		// Set-up failed (and said why): nothing is added.
		delete sample;
		return nullptr;
	}
	// Samples use the null key so that stopSample and the mix can find them without a user.
	m_buffers.insert(nullptr, sample);
	return sample;
}

#include "moc_AudioOutput.cpp"
