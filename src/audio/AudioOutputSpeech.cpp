/*
 * Turns one speaker's Opus packets into stereo samples at the mixer rate. addPacket copies each
 * payload into a process-wide slot table and queues only the slot number, plus one, in a speex
 * jitter buffer guarded by jitterMutex. prepareSampleBuffer runs once per block on the playback
 * thread. It pulls packets, decodes them or conceals a loss, fades at spurt edges and converts the
 * rate. lastAlive tracks whether the stream still sounds, and updateTalkState mirrors that on the
 * user. A fetched packet frees its own slot after copying; entries the jitter buffer discards free
 * theirs through releasePacketSlot.
 */
#include "audio/AudioOutputSpeech.h"

#include "core/RateLimitedWarning.h"

#include <opus/opus.h>
#include <speex/speex_jitter.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

/// One payload copy waiting in a jitter buffer. A slot is free exactly when its payload is empty.
struct PacketSlot {
	PacketSlot() { payload.reserve(512); }
	std::vector< std::uint8_t > payload;
	bool terminator = false;
	// 0xFF is the value updateTalkState maps to Passive.
	std::uint8_t context = 0xFF;
	float volume = 1.0f;
	bool hasPosition = false;
	float x = 0.0f;
	float y = 0.0f;
	float z = 0.0f;
};

/// The process-wide table of payload copies shared by every stream.
class PacketSlotTable {
public:
	// Starts with 100 free slots; storePacket appends one whenever all are taken, and slots are
	// never removed.
	PacketSlotTable() : entries(100) {}
	static PacketSlotTable &instance() {
		static PacketSlotTable table;
		return table;
	}
	std::mutex mutex;
	std::vector< PacketSlot > entries;
};

// Floats kept beyond one block, matching the buffer's delay headroom.
constexpr unsigned int kHeadroom = 20;

} // namespace

AudioOutputSpeech::AudioOutputSpeech(ClientUser *speaker, unsigned int mixerRate,
                                     Palvor::Protocol::AudioCodec packetCodec, unsigned int extraBufferSize,
                                     int jitterFrames)
    : mixerFrequency(mixerRate), codec(packetCodec), user(speaker),
      m_userRef(speaker ? speaker->sharedFromThis() : ClientUserPtr()) {
	// Every stream is decoded as stereo, so each frame below is two floats.
	stereo = true;
	const unsigned int channels = 2;

	int error = 0;
	// If creation fails, decoder stays null: addPacket then drops every packet, and each decode
	// reports an error and writes silence.
	decoder = opus_decoder_create(static_cast< opus_int32 >(sampleRate), static_cast< int >(channels), &error);
	if (decoder) {
		opus_decoder_ctl(decoder, OPUS_SET_PHASE_INVERSION_DISABLED(1));
	}

	// Room for the longest Opus packet, 120 ms.
	audioBufferSize = sampleRate * 120 / 1000;
	// outputSize is the longest packet converted to the mixer rate, rounded up; capacity adds the
	// extra room the caller asked for.
	outputSize = static_cast< unsigned int >(
	    std::ceil(static_cast< double >(audioBufferSize) * mixerFrequency / static_cast< double >(sampleRate)));
	unsigned int capacity = extraBufferSize + outputSize;
	// From here on these sizes count floats over both channels, not frames.
	audioBufferSize *= channels;
	outputSize *= channels;
	capacity *= channels;
	// frameSize also becomes floats per frame over both channels; frameSizePerChannel keeps the
	// per-channel count used for the fades.
	frameSize *= channels;
	resizeBuffer(capacity);

	// A converter exists only when the rates differ; decoding then writes into resamplerBuffer
	// first.
	if (mixerFrequency != sampleRate) {
		int resamplerError = 0;
		resampler = speex_resampler_init(channels, sampleRate, mixerFrequency, 3, &resamplerError);
		resamplerBuffer.assign(audioBufferSize, 0.0f);
	}

	// The jitter buffer's time unit is stereo floats: timestamps and spans are frame numbers times
	// frameSize.
	jitterBuffer = jitter_buffer_init(static_cast< int >(frameSize));
	// The margin is jitterFrames packets' worth, in the same units.
	spx_int32_t margin = static_cast< spx_int32_t >(jitterFrames) * static_cast< spx_int32_t >(frameSize);
	jitter_buffer_ctl(jitterBuffer, JITTER_BUFFER_SET_MARGIN, &margin);
	// The buffer holds slot numbers, not data, so every entry it discards must free its slot
	// through this callback.
	jitter_buffer_ctl(jitterBuffer, JITTER_BUFFER_SET_DESTROY_CALLBACK,
	                  reinterpret_cast< void * >(&AudioOutputSpeech::releasePacketSlot));

	// Quarter-sine ramps one frame long: fadeIn rises from 0 toward 1, and fadeOut is its mirror.
	// With 4 frames, fadeIn is sin(0), sin(pi/8), sin(pi/4), sin(3pi/8).
	fadeIn.resize(frameSizePerChannel);
	fadeOut.resize(frameSizePerChannel);
	const double mul = M_PI / (2.0 * static_cast< double >(frameSizePerChannel));
	for (unsigned int i = 0; i < frameSizePerChannel; ++i) {
		const float v = static_cast< float >(std::sin(static_cast< double >(i) * mul));
		fadeIn[i] = v;
		fadeOut[frameSizePerChannel - i - 1] = v;
	}
}

AudioOutputSpeech::~AudioOutputSpeech() {
	if (decoder) {
		opus_decoder_destroy(decoder);
	}
	if (resampler) {
		speex_resampler_destroy(resampler);
	}
	{
		// Taken under jitterMutex, like every other use of the jitter buffer.
		std::lock_guard< std::mutex > lock(jitterMutex);
		jitter_buffer_destroy(jitterBuffer);
	}
	// A stream that goes away leaves its speaker marked as passive.
	if (user && user->talkState.load() != Settings::TalkState::Passive) {
		user->setTalking(Settings::TalkState::Passive);
	}
}

// First-fit search for a free slot under the table lock; the returned index stays valid because
// slots are never removed.
int AudioOutputSpeech::storePacket(const Palvor::Protocol::AudioPacketData &packet) {
	PacketSlotTable &table = PacketSlotTable::instance();
	std::lock_guard< std::mutex > lock(table.mutex);
	std::size_t index = 0;
	while (index < table.entries.size() && !table.entries[index].payload.empty()) {
		++index;
	}
	if (index == table.entries.size()) {
		table.entries.emplace_back();
	}
	PacketSlot &slot = table.entries[index];
	// An empty payload would look free, but addPacket never stores one.
	slot.payload.assign(packet.payload.data, packet.payload.data + packet.payload.size);
	slot.terminator = packet.terminator;
	// Only the low byte of target is kept; updateTalkState switches on it.
	slot.context = static_cast< std::uint8_t >(packet.target & 0xFF);
	slot.volume = packet.volumeAdjustment.factor;
	slot.hasPosition = packet.hasPosition;
	if (packet.hasPosition) {
		slot.x = packet.position[0];
		slot.y = packet.position[1];
		slot.z = packet.position[2];
	}
	return static_cast< int >(index);
}

// data is a slot number plus one, as queued by addPacket; 0 and out-of-range values are ignored.
void AudioOutputSpeech::releasePacketSlot(void *data) {
	const std::uintptr_t value = reinterpret_cast< std::uintptr_t >(data);
	PacketSlotTable &table = PacketSlotTable::instance();
	std::lock_guard< std::mutex > lock(table.mutex);
	if (value >= 1 && value - 1 < table.entries.size()) {
		table.entries[value - 1].payload.clear();
	}
}

int AudioOutputSpeech::usedPacketSlots() {
	PacketSlotTable &table = PacketSlotTable::instance();
	std::lock_guard< std::mutex > lock(table.mutex);
	return static_cast< int >(std::count_if(table.entries.begin(), table.entries.end(),
	                                        [](const PacketSlot &slot) { return !slot.payload.empty(); }));
}

void AudioOutputSpeech::addPacket(const Palvor::Protocol::AudioPacketData &packet) {
	std::lock_guard< std::mutex > lock(jitterMutex);
	// Empty packets are ignored before anything is stored.
	if (packet.payload.size == 0 || !packet.payload.data) {
		return;
	}
	const int perChannel = decoder ? opus_decoder_get_nb_samples(decoder, packet.payload.data,
	                                                             static_cast< opus_int32 >(packet.payload.size))
	                               : OPUS_INVALID_PACKET;
	// Counts floats over both channels, which must make whole frames: with frameSize 1920, a
	// packet of 960 frames per channel gives 1920 floats, exactly one frame.
	const int samples = perChannel * 2;
	if (perChannel <= 0 || samples % static_cast< int >(frameSize) != 0) {
		// A peer decides what it sends: a stream of such packets is logged about once a second.
		static RateLimitedWarning undecodable;
		undecodable.warn("AudioOutputSpeech: Dropping Opus audio packet, because its sample count (%d) is not a "
		                 "multiple of our frame size (%d)",
		                 samples, static_cast< int >(frameSize));
		return;
	}
	// Timestamps use the same float units the jitter buffer was created with.
	const spx_uint32_t timestamp = static_cast< spx_uint32_t >(packet.frameNumber * frameSize);
	const spx_uint32_t span = static_cast< spx_uint32_t >(samples);
	if (isPlayedPast(timestamp, span)) {
		return;
	}
	// The slot number plus one, so it is never zero, travels as the data pointer;
	// releasePacketSlot and prepareSampleBuffer subtract the one again.
	const int slot = storePacket(packet);
	JitterBufferPacket jbp{};
	jbp.data = reinterpret_cast< char * >(static_cast< std::uintptr_t >(slot) + 1);
	jbp.len = 0;
	jbp.timestamp = timestamp;
	jbp.span = span;
	jitter_buffer_put(jitterBuffer, &jbp);
}

bool AudioOutputSpeech::isPlayedPast(spx_uint32_t timestamp, spx_uint32_t span) {
	// The jitter buffer refuses a packet that ends more than one delay step before its playback
	// position, and then neither keeps nor releases its data: such a packet must not take a slot.
	// At position 0 it is not playing yet and takes every packet.
	const spx_uint32_t position = jitter_buffer_get_pointer_timestamp(jitterBuffer);
	if (position == 0) {
		return false;
	}
	spx_int32_t step = 0;
	jitter_buffer_ctl(jitterBuffer, JITTER_BUFFER_GET_DELAY_STEP, &step);
	// Example: timestamp 4000, span 1920 and step 960 give end 6880. At position 7000 the
	// difference is -120, so the packet is dropped.
	const spx_uint32_t end = timestamp + span + static_cast< spx_uint32_t >(step);
	// Timestamps wrap around; the difference says which comes first.
	return static_cast< spx_int32_t >(end - position) < 0;
}

void AudioOutputSpeech::zero(float *target, unsigned int count) {
	std::memset(target, 0, count * sizeof(float));
}

bool AudioOutputSpeech::prepareSampleBuffer(unsigned int frameCount) {
	const unsigned int channels = stereo ? 2 : 1;
	const unsigned int need = channels * frameCount;

	// Drops what the previous block used; lastConsume is 0 only before the first call.
	if (lastConsume > 0) {
		const unsigned int keep = bufferFilled > lastConsume ? bufferFilled - lastConsume : 0;
		if (keep > 0) {
			std::memmove(samples.data(), samples.data() + lastConsume, keep * sizeof(float));
		}
		bufferFilled = keep;
	}
	lastConsume = need;

	// When enough is buffered, the block reports the state seen last and leaves the jitter buffer
	// alone.
	if (bufferFilled >= need + kHeadroom) {
		return lastAlive;
	}

	bool nextAlive = lastAlive;
	while (bufferFilled < need + kHeadroom) {
		// Ensures room for the longest decoded packet at the mixer rate plus headroom.
		if (bufferFilled + outputSize + kHeadroom > bufferCapacity) {
			resizeBuffer(bufferFilled + outputSize + kHeadroom);
		}
		float *target = resampler ? resamplerBuffer.data() : samples.data() + bufferFilled;
		unsigned int decoded = frameSize;

		// An ended stream produces silence and stays ended, because nextAlive starts from
		// lastAlive.
		if (!lastAlive) {
			zero(target, frameSize);
		} else {
			spx_uint32_t ts = 0;
			int avail = 0;
			{
				std::lock_guard< std::mutex > lock(jitterMutex);
				ts = jitter_buffer_get_pointer_timestamp(jitterBuffer);
				jitter_buffer_ctl(jitterBuffer, JITTER_BUFFER_GET_AVAILABLE_COUNT, &avail);
			}
			// missCount caps this wait: it ends after 19 blocks, so a speaker whose usual queue
			// length is never reached still starts playing.
			if (user && ts == 0 && avail < static_cast< int >(user->averageAvailable) && ++missCount < 20) {
				// Start of a spurt: wait with silence until about as many packets are queued as this
				// speaker usually has.
				zero(target, frameSize);
			} else {
				// haveFrame means a fetched packet still waits to be decoded, so nothing is
				// fetched.
				if (!haveFrame) {
					JitterBufferPacket jbp{};
					spx_int32_t startOffset = 0;
					std::lock_guard< std::mutex > lock(jitterMutex);
					// The locks nest as jitterMutex first, then the table mutex, the same order
					// addPacket takes through storePacket.
					if (jitter_buffer_get(jitterBuffer, &jbp, static_cast< spx_int32_t >(frameSize), &startOffset) ==
					    JITTER_BUFFER_OK) {
						PacketSlotTable &table = PacketSlotTable::instance();
						std::lock_guard< std::mutex > slotLock(table.mutex);
						missCount = 0;
						// Subtracts the one added in addPacket.
						const std::uintptr_t index = reinterpret_cast< std::uintptr_t >(jbp.data) - 1;
						if (index < table.entries.size()) {
							PacketSlot &slot = table.entries[index];
							hasTerminator = slot.terminator;
							frame.assign(slot.payload.begin(), slot.payload.end());
							haveFrame = true;
							if (slot.hasPosition) {
								position = {{slot.x, slot.y, slot.z}};
							} else {
								position = {{0.0f, 0.0f, 0.0f}};
							}
							volumeAdjustment = slot.volume;
							context = slot.context;
							// The payload has been copied, so the slot is free for the next
							// packet.
							slot.payload.clear();
						}
						// averageAvailable jumps up to any higher queue length and otherwise
						// decays by 1% per fetched packet: 5 queued against an average of 8 gives
						// 7.92.
						if (user) {
							if (static_cast< float >(avail) >= user->averageAvailable) {
								user->averageAvailable = static_cast< float >(avail);
							} else {
								user->averageAvailable *= 0.99f;
							}
						}
					} else {
						// On a miss, the delay estimate is updated and missCount grows; more than
						// 10 misses in a row end the stream after this block.
						jitter_buffer_update_delay(jitterBuffer, &jbp, nullptr);
						++missCount;
						if (missCount > 10) {
							nextAlive = false;
						}
					}
				}
				// ts == 0 means the jitter buffer was not playing yet, so this frame fades in.
				decoded = decodeFrame(target, nextAlive, ts == 0);
			}
		}

		// A locally muted speaker is still clocked through the jitter buffer but written as
		// silence.
		if (user && user->localMute.load()) {
			zero(target, decoded);
		}

		// Decoded frames scaled to the mixer rate and rounded up, as an upper bound on the room
		// needed.
		const unsigned int in = decoded / channels;
		unsigned int out = static_cast< unsigned int >(
		    std::ceil(static_cast< double >(in) * mixerFrequency / static_cast< double >(sampleRate)));
		if (bufferFilled + out * channels > bufferCapacity) {
			resizeBuffer(bufferFilled + out * channels + kHeadroom);
		}
		if (resampler) {
			float *dest = samples.data() + bufferFilled;
			spx_uint32_t inLen = in;
			spx_uint32_t outLen = 0;
			// Once the stream had ended, nothing goes through the converter and the block is
			// silence.
			if (lastAlive) {
				outLen = out;
				if (channels == 2) {
					speex_resampler_process_interleaved_float(resampler, resamplerBuffer.data(), &inLen, dest, &outLen);
				} else {
					speex_resampler_process_float(resampler, 0, resamplerBuffer.data(), &inLen, dest, &outLen);
				}
			}
			if (outLen > 0) {
				// Only what the resampler yielded counts: at rates whose 10 ms are no whole number
				// of samples (22050 Hz: 220.5) it alternates between the two nearest counts, and
				// rounding each frame up would insert a zero sample every other frame.
				out = outLen;
			} else {
				zero(dest, out * channels);
			}
		}
		bufferFilled += out * channels;
	}

	updateTalkState(nextAlive);

	// Returns the state at the start of the block, so the block that fades out still counts as
	// playing and the stream reports its end on the following call.
	const bool wasAlive = lastAlive;
	lastAlive = nextAlive;
	return wasAlive;
}

unsigned int AudioOutputSpeech::decodeFrame(float *target, bool &nextAlive, bool startOfSpurt) {
	const unsigned int channels = stereo ? 2 : 1;
	// The decoder may write up to the longest packet per channel.
	const int maxPerChannel = static_cast< int >(audioBufferSize / channels);
	unsigned int decoded = frameSize;

	if (haveFrame) {
		haveFrame = false;
		int result = 0;
		const unsigned char *data = frame.data();
		// An empty frame is decoded as a lost packet.
		if (frame.empty()) {
			result = decoder ? opus_decode_float(decoder, nullptr, 0, target, maxPerChannel, 0) : OPUS_INVALID_STATE;
		} else if (user && user->localMute.load()) {
			// Counted but not decoded: a locally muted speaker costs no decoding.
			result = opus_packet_get_samples_per_frame(data, 48000);
			const unsigned int floats = static_cast< unsigned int >(std::max(0, result)) * channels;
			zero(target, std::min(floats, audioBufferSize));
		} else {
			result = decoder ? opus_decode_float(decoder, data, static_cast< opus_int32 >(frame.size()), target,
			                                     maxPerChannel, 0)
			                 : OPUS_INVALID_STATE;
		}
		// A failed decode yields one frame of silence.
		if (result < 0) {
			decoded = frameSize;
			zero(target, frameSize);
		} else {
			decoded = static_cast< unsigned int >(result) * channels;
		}

		// levelMax jumps up and decays by 1% per frame, while levelMin jumps down and creeps up by
		// a ten-thousandth of the level. A frame below 1% of the range between them counts as
		// silent.
		bool silent = true;
		if (user) {
			double sum = 0.0;
			for (unsigned int i = 0; i < decoded; ++i) {
				sum += static_cast< double >(target[i]) * target[i];
			}
			const float rms = decoded > 0 ? static_cast< float >(std::sqrt(sum / decoded)) : 0.0f;
			if (rms >= user->levelMax) {
				user->levelMax = rms;
			} else if (rms <= user->levelMin) {
				user->levelMin = rms;
			} else {
				user->levelMax *= 0.99f;
				user->levelMin += rms * 0.0001f;
			}
			silent = rms < user->levelMin + (user->levelMax - user->levelMin) * 0.01f;
		}
		// The delay is re-estimated only after a silent frame with no packet pending.
		if (!haveFrame && silent) {
			std::lock_guard< std::mutex > lock(jitterMutex);
			jitter_buffer_update_delay(jitterBuffer, nullptr, nullptr);
		}
		// A terminator ends the stream, and this frame fades out.
		if (!haveFrame && hasTerminator) {
			nextAlive = false;
		}
	} else {
		// With no packet, the decoder conceals one frame.
		const int result =
		    decoder ? opus_decode_float(decoder, nullptr, 0, target, static_cast< int >(frameSizePerChannel), 0)
		            : OPUS_INVALID_STATE;
		if (result < 0) {
			decoded = frameSize;
			zero(target, frameSize);
		} else {
			decoded = static_cast< unsigned int >(result) * channels;
		}
	}

	// The fade covers at most one frame, even when the packet decoded more.
	const unsigned int fadeFrames = std::min(frameSizePerChannel, decoded / channels);
	if (!nextAlive) {
		for (unsigned int i = 0; i < fadeFrames; ++i) {
			for (unsigned int c = 0; c < channels; ++c) {
				target[i * channels + c] *= fadeOut[i];
			}
		}
	} else if (startOfSpurt) {
		for (unsigned int i = 0; i < fadeFrames; ++i) {
			for (unsigned int c = 0; c < channels; ++c) {
				target[i * channels + c] *= fadeIn[i];
			}
		}
	}

	std::lock_guard< std::mutex > lock(jitterMutex);
	// One tick per decoded frame keeps the jitter buffer's clock in step with what was played: a
	// three-frame packet ticks three times.
	for (unsigned int i = 0; i < decoded / frameSize; ++i) {
		jitter_buffer_tick(jitterBuffer);
	}
	return decoded;
}

void AudioOutputSpeech::updateTalkState(bool nextAlive) {
	if (!user) {
		return;
	}
	// An ended stream forces context back to the passive value.
	if (!nextAlive) {
		context = 0xFF;
	}
	Settings::TalkState state;
	switch (context) {
	case 0xFF:
		state = Settings::TalkState::Passive;
		break;
	case 1:
		state = Settings::TalkState::Shouting;
		break;
	case 2:
		state = Settings::TalkState::Whispering;
		break;
	default:
		state = Settings::TalkState::Talking;
		break;
	}
	// Speech from a locally muted user shows as muted talking.
	if (state != Settings::TalkState::Passive && user->localMute.load()) {
		state = Settings::TalkState::MutedTalking;
	}
	user->setTalking(state);
}

#include "moc_AudioOutputSpeech.cpp"
