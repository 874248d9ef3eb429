/*
 * Streams one sound file into the output mixer, one block at a time. The constructor accepts only
 * mono or stereo and sets up a rate converter when the file's rate differs from the mixer's.
 * prepareSampleBuffer runs once per block on the playback thread: it drops the floats the previous
 * block used, then calls fill to read and convert until a block plus 20 floats of headroom is
 * ready. filled and consumed count floats in samples, while m_endOfFile and m_soundEnd mark where
 * the file's sound stops. The sample therefore ends with the block that plays its last sound, and
 * finish emits playbackFinished only once.
 */
#include "audio/AudioOutputSample.h"

#include "audio/SoundFile.h"

#include <speex/speex_resampler.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Floats kept beyond one block, matching the delay headroom the mixer may read past the block.
constexpr unsigned int kHeadroom = 20;

/// Input read ahead of resampling; shared by every sample, used only on the playback thread.
std::vector< float > &scratchBuffer() {
	// Grown when too small and never shrunk, so later blocks reuse its memory; because it is
	// shared, fill must stay on the playback thread.
	static std::vector< float > buffer;
	return buffer;
}

} // namespace

AudioOutputSample::AudioOutputSample(SoundFile *file, float volume, bool loopPlayback, unsigned int rate,
                                     unsigned int capacity)
    : outputSampleRate(rate), soundFile(file), loop(loopPlayback), sampleVolume(volume) {
	// A null file leaves the sample unusable, and prepareSampleBuffer ends it at once.
	if (!soundFile) {
		return;
	}
	const int channels = soundFile->channels();
	// Only mono and stereo are mixed; the pointer is cleared so the destructor does not delete the
	// file a second time.
	if (channels != 1 && channels != 2) {
		delete soundFile;
		soundFile = nullptr;
		return;
	}
	stereo = channels == 2;
	// capacity counts frames, so a stereo file doubles it: 960 frames give 1920 floats.
	resizeBuffer(capacity * static_cast< unsigned int >(channels));

	// At equal rates the file is read straight into samples; any other rate needs the converter.
	if (soundFile->sampleRate() != static_cast< int >(outputSampleRate)) {
		int error = 0;
		// A rate of 0 or less cannot be converted, so no converter is attempted.
		resampler = soundFile->sampleRate() > 0
		                ? speex_resampler_init(static_cast< spx_uint32_t >(channels),
		                                       static_cast< spx_uint32_t >(soundFile->sampleRate()), outputSampleRate,
		                                       3, &error)
		                : nullptr;
		// Without a converter the file is dropped, and isUsable then reports false.
		if (!resampler) {
			qWarning("%s", qPrintable(QStringLiteral("Initialize %1 to %2 resampler failed!")
			                              .arg(soundFile->sampleRate())
			                              .arg(outputSampleRate)));
			delete soundFile;
			soundFile = nullptr;
			return;
		}
	}
}

AudioOutputSample::~AudioOutputSample() {
	if (resampler) {
		speex_resampler_destroy(resampler);
	}
	delete soundFile;
}

bool AudioOutputSample::prepareSampleBuffer(unsigned int frameCount) {
	if (!soundFile) {
		// An unusable sample ends at once.
		return finish();
	}
	const unsigned int channels = stereo ? 2 : 1;
	const unsigned int need = frameCount * channels;

	// Floats that were read ahead but not played by the previous block move to the front: filled
	// 1000 and consumed 960 leave 40 floats at index 0.
	const unsigned int keep = filled > consumed ? filled - consumed : 0;
	if (keep > 0 && consumed > 0) {
		std::memmove(samples.data(), samples.data() + consumed, keep * sizeof(float));
	}
	// m_soundEnd indexes samples, so it shifts by the same amount; it clamps at 0 instead of
	// wrapping.
	if (m_endOfFile) {
		m_soundEnd = m_soundEnd > consumed ? m_soundEnd - consumed : 0;
	}
	filled = keep;
	// Records what this block uses, so the next call knows how much to drop.
	consumed = need;

	// Refills only when a block plus headroom is not already buffered.
	if (filled < need + kHeadroom) {
		fill(frameCount);
	}
	// The end of the file often shows in the read-ahead: the sample ends with the block that
	// plays its last sound, not earlier.
	if (m_endOfFile && m_soundEnd <= need) {
		return finish();
	}
	return true;
}

// The finished flag keeps a sample that is polled again after ending from emitting a second time;
// the false result tells the mixer to remove it.
bool AudioOutputSample::finish() {
	if (!finished) {
		finished = true;
		emit playbackFinished();
	}
	return false;
}

void AudioOutputSample::fill(unsigned int frameCount) {
	const unsigned int channels = stereo ? 2 : 1;
	const unsigned int need = frameCount * channels;
	const int fileRate = soundFile->sampleRate();
	// Input frames needed for one output block, rounded up: 480 output frames from a 22050 Hz file
	// at 48000 Hz need ceil(220.5) = 221 frames.
	const auto inputFrames = static_cast< unsigned int >(std::ceil(
	    static_cast< float >(frameCount) * static_cast< float >(fileRate) / static_cast< float >(outputSampleRate)));
	const unsigned int inputSamples = inputFrames * channels;
	std::vector< float > &scratch = scratchBuffer();
	// Only grows the shared scratch; it is never shrunk.
	if (scratch.size() < inputSamples) {
		scratch.resize(inputSamples);
	}

	// Set after a pass that rewound a looping file; a second empty read straight after a rewind
	// means the file holds no sound, so the loop stops instead of spinning.
	bool afterRewind = false;
	while (filled < need + kHeadroom) {
		// Room for one pass: at least a block plus headroom, or one raw read when copying without
		// a converter.
		const unsigned int room = std::max(need + kHeadroom, resampler ? frameCount * channels : inputSamples);
		if (bufferCapacity < filled + room) {
			resizeBuffer(filled + room);
		}
		// With a converter the file goes into scratch first and is then converted into samples;
		// without one it lands directly at filled.
		float *target = resampler ? scratch.data() : samples.data() + filled;
		// A negative read count counts as nothing read.
		auto got = static_cast< unsigned int >(std::max< sf_count_t >(0, soundFile->read(target, inputSamples)));
		const unsigned int sound = got;
		bool rewound = false;
		bool endHere = false;
		if (got < inputSamples) {
			// After a short read the rest is padded with silence, unless this is a looping file
			// that read without error and can rewind; an error, a repeated end or an empty loop
			// pads as well.
			if (m_endOfFile || soundFile->errorNumber() != 0 || !loop || (afterRewind && got == 0)) {
				std::memset(target + got, 0, (inputSamples - got) * sizeof(float));
				got = inputSamples;
				// endHere holds only on the first short read that ends the file, so m_soundEnd is
				// set once.
				endHere = !m_endOfFile;
			} else {
				// Rewinds a looping file: only what was read before the end is used in this pass,
				// and the next pass reads from the start.
				soundFile->seek(0, SEEK_SET);
				rewound = true;
			}
		}
		afterRewind = rewound;

		unsigned int produced = got / channels;
		// outLen is capped at one block of frames, so the converter may leave some input unused.
		if (resampler) {
			spx_uint32_t inLen = got / channels;
			spx_uint32_t outLen = frameCount;
			if (stereo) {
				speex_resampler_process_interleaved_float(resampler, scratch.data(), &inLen, samples.data() + filled,
				                                          &outLen);
			} else {
				speex_resampler_process_float(resampler, 0, scratch.data(), &inLen, samples.data() + filled, &outLen);
			}
			produced = outLen;
			// Input the resampler did not take is read again next time, so none of the sound is lost.
			const unsigned int left = got / channels - inLen;
			// There is no step back after a rewind or at the end, where the file position no
			// longer matches this read.
			if (left > 0 && !rewound && !endHere && !m_endOfFile) {
				soundFile->seek(-static_cast< sf_count_t >(left), SEEK_CUR);
			}
		}
		// m_soundEnd is where real sound stops in samples: the frames actually read, scaled to the
		// output rate and capped by the converter's output. For example, 100 frames from a 24000
		// Hz file at 48000 Hz give 200 frames, so in stereo m_soundEnd is filled + 400.
		if (endHere) {
			m_endOfFile = true;
			const unsigned int soundFrames = sound / channels;
			const unsigned int soundOut =
			    resampler ? std::min(produced, static_cast< unsigned int >(std::ceil(
			                                       static_cast< double >(soundFrames) * outputSampleRate / fileRate)))
			              : soundFrames;
			m_soundEnd = filled + soundOut * channels;
		}
		filled += produced * channels;
		if (m_endOfFile && produced == 0) {
			// The resampler holds the last input back: the rest of the block is silence.
			std::memset(samples.data() + filled, 0, (need + kHeadroom - filled) * sizeof(float));
			filled = need + kHeadroom;
		}
	}
}

// The checks run in order: open, read error, channel count. Each failure warns, frees the file and
// returns null.
SoundFile *AudioOutputSample::loadSoundFile(const QString &fileName) {
	auto *file = new SoundFile(fileName);
	if (!file->isOpen()) {
		qWarning("%s", qPrintable(QStringLiteral("File %1 failed to open").arg(fileName)));
		delete file;
		return nullptr;
	}
	if (file->errorNumber() != 0) {
		qWarning("%s", qPrintable(QStringLiteral("File %1 couldn't be loaded: %2").arg(fileName, file->errorString())));
		delete file;
		return nullptr;
	}
	if (file->channels() < 1 || file->channels() > 2) {
		qWarning("%s", qPrintable(QStringLiteral("File %1 contains %2 Channels, only 1 or 2 are supported.")
		                              .arg(fileName)
		                              .arg(file->channels())));
		delete file;
		return nullptr;
	}
	return file;
}

#include "moc_AudioOutputSample.cpp"
