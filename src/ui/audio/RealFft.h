#ifndef DRENOT_UI_AUDIO_REALFFT_H_
#define DRENOT_UI_AUDIO_REALFFT_H_

#include <complex>
#include <vector>

/// The forward Fourier transform of 320 real samples, unnormalised, in the half-complex layout of
/// FFTPACK: element 0 holds the DC term, elements 2k - 1 and 2k the real and imaginary parts of bin k
/// (k = 1 to 159) and element 319 the Nyquist term. A mixed-radix transform (320 = 2^6 x 5); the
/// tables are made once, and a transform allocates nothing. Not shared between threads.
class RealFft320 {
public:
	static constexpr int kSize = 320;

	RealFft320();

	/// Transforms the 320 values at data in place.
	void forward(float *data);

private:
	void transform(const std::complex< float > *in, std::complex< float > *out, int count, int stride);

	std::vector< std::complex< float > > m_twiddles;
	std::vector< std::complex< float > > m_input;
	std::vector< std::complex< float > > m_output;
};

#endif
