#ifndef DRENOT_AUDIO_FRAMERESAMPLER_H_
#define DRENOT_AUDIO_FRAMERESAMPLER_H_

#include <cstring>
#include <vector>

struct SpeexResamplerState_;

/// Resamples an interleaved float stream to 48000 Hz and cuts the result into frames of exactly
/// 480 sample frames. What the resampler yields beyond a whole frame waits for the next call, so
/// a device whose 10 ms are not a whole number of samples (22050 Hz, 11025 Hz) neither gains nor
/// loses time. Capture thread only; allocates nothing after construction.
class FrameResampler {
public:
	static constexpr unsigned int kFrame = 480;

	/// channels interleaved channels at inRate; calls of process hand over at most maxFrames
	/// sample frames.
	FrameResampler(unsigned int channels, unsigned int inRate, unsigned int maxFrames);
	~FrameResampler();
	FrameResampler(const FrameResampler &) = delete;
	FrameResampler &operator=(const FrameResampler &) = delete;

	/// Resamples frames sample frames of in; calls deliver(const float *block) once for every
	/// complete block of 480 x channels samples.
	template < typename Deliver > void process(const float *in, unsigned int frames, Deliver &&deliver) {
		while (frames > 0) {
			const unsigned int used = resampleSome(in, frames);
			in += used * m_channels;
			frames -= used;
			unsigned int offset = 0;
			while (m_pendingFrames - offset >= kFrame) {
				deliver(m_pending.data() + offset * m_channels);
				offset += kFrame;
			}
			if (offset > 0) {
				m_pendingFrames -= offset;
				std::memmove(m_pending.data(), m_pending.data() + offset * m_channels,
				             m_pendingFrames * m_channels * sizeof(float));
			}
		}
	}

private:
	/// Feeds as much of in as the output room allows; returns the sample frames consumed.
	unsigned int resampleSome(const float *in, unsigned int frames);

	SpeexResamplerState_ *m_state = nullptr;
	unsigned int m_channels;
	std::vector< float > m_pending;
	unsigned int m_pendingFrames = 0;
};

#endif
