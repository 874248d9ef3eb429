/*
 * Wraps a Speex resampler that converts the input rate to 48000 Hz and writes into the pending
 * buffer that process() cuts into 480-frame blocks.
 */
#include "audio/FrameResampler.h"

#include <speex/speex_resampler.h>

FrameResampler::FrameResampler(unsigned int channels, unsigned int inRate, unsigned int maxFrames)
    : m_channels(channels) {
	int error = 0;
	// Quality level 3. If initialisation fails, m_state stays null; resampleSome then reports all
	// input consumed without writing anything, so process discards that input.
	m_state = speex_resampler_init(channels, inRate, 48000, 3, &error);
	// The output room for one call is ceil(maxFrames * 48000 / inRate). For example, 441 frames at
	// 44100 Hz give 480. An inRate of zero divides by 1 instead.
	const unsigned int outPerCall = static_cast< unsigned int >(
	    (static_cast< unsigned long long >(maxFrames) * 48000ULL + inRate - 1) / (inRate ? inRate : 1));
	// Room for one call's output, plus up to one frame of leftovers below 480, plus 64 frames of
	// slack: (480 + 480 + 64) x channels in the 44100 Hz example.
	m_pending.resize(static_cast< std::size_t >(kFrame + outPerCall + 64) * channels);
}

FrameResampler::~FrameResampler() {
	if (m_state) {
		speex_resampler_destroy(m_state);
	}
}

unsigned int FrameResampler::resampleSome(const float *in, unsigned int frames) {
	if (!m_state) {
		return frames;
	}
	spx_uint32_t inLength = frames;
	// Output room is what remains after the frames still waiting from earlier calls; the resampler
	// writes right after them.
	spx_uint32_t outLength = static_cast< spx_uint32_t >(m_pending.size() / m_channels) - m_pendingFrames;
	float *out = m_pending.data() + m_pendingFrames * m_channels;
	if (m_channels == 1) {
		speex_resampler_process_float(m_state, 0, in, &inLength, out, &outLength);
	} else {
		speex_resampler_process_interleaved_float(m_state, in, &inLength, out, &outLength);
	}
	m_pendingFrames += outLength;
	// A resampler that can take nothing more would stall the loop; the rest is dropped then.
	return inLength > 0 || outLength > 0 ? inLength : frames;
}
