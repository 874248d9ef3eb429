// Synthesises the program's built-in notification sounds and transmission cues: short sequences
// of soft tones, written as Ogg Vorbis files into the folder given as the only argument.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sample rate of every file written, and the unit for converting seconds to sample counts.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

/// One tone: start and length in seconds, frequency in Hz, peak level.
struct Tone {
	double start;
	double length;
	double frequency;
	double level;
};

struct Sound {
	const char *name;
	std::vector< Tone > tones;
};

std::vector< float > render(const std::vector< Tone > &tones) {
	double end = 0.0;
	for (const Tone &tone : tones) {
		end = std::max(end, tone.start + tone.length);
	}
	// The buffer runs to the latest tone end plus 20 ms of silence; e.g. "on" ends at 0.14 s, so
	// it holds 0.16 × 48000 = 7680 samples.
	std::vector< float > pcm(static_cast< std::size_t >((end + 0.02) * kRate), 0.0f);
	for (const Tone &tone : tones) {
		const auto first = static_cast< std::size_t >(tone.start * kRate);
		const auto count = static_cast< std::size_t >(tone.length * kRate);
		// Overlapping tones are summed, and samples past the buffer end are dropped.
		for (std::size_t i = 0; i < count && first + i < pcm.size(); ++i) {
			const double t = static_cast< double >(i) / kRate;
			// A 5 ms rise and an exponential fall keep the edges free of clicks.
			const double attack = std::min(1.0, t / 0.005);
			// The exponential falls to e^-4 (about 0.018) of the peak by the tone's end, and the
			// last 5 ms also ramp linearly to zero.
			const double release = std::exp(-4.0 * t / tone.length) * std::min(1.0, (tone.length - t) / 0.005);
			// A second harmonic at a quarter amplitude is added. Dividing by 1.25 keeps one tone's
			// peak at or below its level.
			const double wave =
			    std::sin(2.0 * kPi * tone.frequency * t) + 0.25 * std::sin(4.0 * kPi * tone.frequency * t);
			pcm[first + i] += static_cast< float >(tone.level * attack * release * wave / 1.25);
		}
	}
	return pcm;
}

/// A voice-like test signal: a 120 Hz buzz shaped by two vowel formants, spoken in syllables.
std::vector< float > renderVoice(double seconds) {
	std::vector< float > pcm(static_cast< std::size_t >(seconds * kRate), 0.0f);
	const double formants[][2] = {{730.0, 1090.0}, {270.0, 2290.0}, {530.0, 1840.0}};
	for (std::size_t i = 0; i < pcm.size(); ++i) {
		const double t = static_cast< double >(i) / kRate;
		// Syllables last 0.25 s. The envelope is a half sine over the first 0.2 s and zero for the
		// last 50 ms, and every fourth syllable is silent, so 3 s holds 12 syllables with 9
		// voiced.
		const int syllable = static_cast< int >(t / 0.25);
		const double phase = t - syllable * 0.25;
		const double envelope = std::sin(kPi * std::min(1.0, phase / 0.2)) * (syllable % 4 == 3 ? 0.0 : 1.0);
		// Pitch wobbles by ±4% at 1.5 Hz.
		const double pitch = 120.0 * (1.0 + 0.04 * std::sin(2.0 * kPi * 1.5 * t));
		// Vowels cycle through the three formant pairs, one per syllable.
		const double *formant = formants[syllable % 3];
		double value = 0.0;
		// Sums harmonics below 4 kHz only, e.g. 33 of them at 120 Hz.
		for (int h = 1; h * pitch < 4000.0; ++h) {
			const double f = h * pitch;
			// Each harmonic is weighted by two resonance peaks centred on the formants, 150 and
			// 200 Hz wide, the second at half height.
			const double weight = 1.0 / (1.0 + std::pow((f - formant[0]) / 150.0, 2)) +
			                      0.5 / (1.0 + std::pow((f - formant[1]) / 200.0, 2));
			value += weight * std::sin(2.0 * kPi * f * t);
		}
		pcm[i] = static_cast< float >(envelope * value);
	}
	// Peaks at half of full scale, leaving headroom for the mixer.
	float peak = 0.0f;
	for (const float v : pcm) {
		peak = std::max(peak, std::fabs(v));
	}
	if (peak > 0.0f) {
		for (float &v : pcm) {
			v *= 0.5f / peak;
		}
	}
	return pcm;
}

// Writes mono 48 kHz Ogg Vorbis and returns true only when every sample was written.
bool write(const std::string &path, const std::vector< float > &pcm) {
	SF_INFO info{};
	info.samplerate = kRate;
	info.channels = 1;
	info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (!file) {
		// With a null handle, sf_strerror reports why the open failed.
		std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
		return false;
	}
	const sf_count_t written = sf_write_float(file, pcm.data(), static_cast< sf_count_t >(pcm.size()));
	sf_close(file);
	return written == static_cast< sf_count_t >(pcm.size());
}

} // namespace

int main(int argc, char **argv) {
	// Usage errors exit with 2. A write failure exits with 1 at once, leaving later files
	// unwritten.
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
		return 2;
	}
	const std::vector< Sound > sounds = {
	    {"on", {{0.0, 0.06, 660.0, 0.5}, {0.06, 0.08, 880.0, 0.5}}},
	    {"off", {{0.0, 0.06, 880.0, 0.5}, {0.06, 0.08, 660.0, 0.5}}},
	    {"Critical", {{0.0, 0.15, 440.0, 0.6}, {0.18, 0.15, 440.0, 0.6}, {0.36, 0.3, 330.0, 0.6}}},
	    {"PermissionDenied", {{0.0, 0.12, 392.0, 0.5}, {0.12, 0.2, 311.0, 0.5}}},
	    {"SelfMutedDeafened", {{0.0, 0.1, 587.0, 0.4}, {0.1, 0.12, 494.0, 0.4}}},
	    {"ServerConnected", {{0.0, 0.1, 523.0, 0.45}, {0.1, 0.1, 659.0, 0.45}, {0.2, 0.2, 784.0, 0.45}}},
	    {"ServerDisconnected", {{0.0, 0.1, 784.0, 0.45}, {0.1, 0.1, 659.0, 0.45}, {0.2, 0.2, 523.0, 0.45}}},
	    {"TextMessage", {{0.0, 0.08, 1047.0, 0.35}, {0.1, 0.12, 1319.0, 0.35}}},
	    {"UserJoinedChannel", {{0.0, 0.1, 698.0, 0.35}, {0.1, 0.14, 932.0, 0.35}}},
	    {"UserLeftChannel", {{0.0, 0.1, 932.0, 0.35}, {0.1, 0.14, 698.0, 0.35}}},
	    {"UserMutedYouOrByYou", {{0.0, 0.16, 466.0, 0.4}}},
	    {"UserKickedYouOrByYou", {{0.0, 0.1, 523.0, 0.5}, {0.12, 0.1, 415.0, 0.5}, {0.24, 0.2, 349.0, 0.5}}},
	    {"RecordingStateChanged", {{0.0, 0.08, 740.0, 0.35}, {0.12, 0.08, 740.0, 0.35}}},
	};
	const std::string folder = argv[1];
	for (const Sound &sound : sounds) {
		if (!write(folder + "/" + sound.name + ".ogg", render(sound.tones))) {
			return 1;
		}
	}
	// The looping voice sample of the audio tuning wizard.
	return write(folder + "/wb_male.oga", renderVoice(3.0)) ? 0 : 1;
}
