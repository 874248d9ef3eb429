#include "ui/audio/RealFft.h"

#include <cmath>

RealFft320::RealFft320() : m_twiddles(kSize), m_input(kSize), m_output(kSize) {
	for (int k = 0; k < kSize; ++k) {
		const double angle = -2.0 * M_PI * k / kSize;
		m_twiddles[k] =
		    std::complex< float >(static_cast< float >(std::cos(angle)), static_cast< float >(std::sin(angle)));
	}
}

void RealFft320::transform(const std::complex< float > *in, std::complex< float > *out, int count, int stride) {
	if (count % 2 == 0) {
		// Decimation in time: the even samples, then the odd ones, joined by the butterflies.
		const int half = count / 2;
		transform(in, out, half, stride * 2);
		transform(in + stride, out + half, half, stride * 2);
		for (int k = 0; k < half; ++k) {
			const std::complex< float > even = out[k];
			const std::complex< float > odd = m_twiddles[k * stride] * out[k + half];
			out[k] = even + odd;
			out[k + half] = even - odd;
		}
		return;
	}
	// The odd factor (5): a plain transform; its roots are every stride-th of the table.
	for (int k = 0; k < count; ++k) {
		std::complex< float > sum = 0.0f;
		for (int j = 0; j < count; ++j) {
			sum += in[j * stride] * m_twiddles[((j * k) % count) * stride];
		}
		out[k] = sum;
	}
}

void RealFft320::forward(float *data) {
	for (int i = 0; i < kSize; ++i) {
		m_input[i] = std::complex< float >(data[i], 0.0f);
	}
	transform(m_input.data(), m_output.data(), kSize, 1);
	data[0] = m_output[0].real();
	for (int k = 1; k < kSize / 2; ++k) {
		data[2 * k - 1] = m_output[k].real();
		data[2 * k] = m_output[k].imag();
	}
	data[kSize - 1] = m_output[kSize / 2].real();
}
